#include "cli/terminal_output.h"

#include <unistd.h>
#include <QByteArray>

namespace guias {

namespace {

// A line longer than this is cut into lines of its own: what a library
// writes without a line break is not kept without end.
constexpr qsizetype longestLine = 4096;

QString escaped(char16_t c) {
  switch (c) {
    case u'\n':
      return QStringLiteral("\\n");
    case u'\r':
      return QStringLiteral("\\r");
    case u'\t':
      return QStringLiteral("\\t");
    default:
      return c < 0x80 ? QStringLiteral("\\x%1").arg(unsigned{c}, 2, 16, QChar(u'0'))
                      : QStringLiteral("\\u%1").arg(unsigned{c}, 4, 16, QChar(u'0'));
  }
}

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

// The lines written through the replaced stderr, on their way to descriptor 2.
struct PrefixedLines {
  QByteArray prefix;
  QByteArray pending;  // the start of a line not yet ended

  void writeLine(const QByteArray& line) {
    QByteArray out = escapedControls(QString::fromUtf8(line)).toUtf8();
    if (!out.startsWith(prefix)) out.prepend(prefix);
    out += '\n';
    for (qsizetype done = 0; done < out.size();) {
      const ssize_t written = ::write(STDERR_FILENO, out.constData() + done, static_cast<size_t>(out.size() - done));
      if (written <= 0) return;
      done += written;
    }
  }

  void take(const char* data, size_t size) {
    pending.append(data, static_cast<qsizetype>(size));
    for (qsizetype end; (end = pending.indexOf('\n')) >= 0 || pending.size() >= longestLine;) {
      const qsizetype length = end >= 0 ? end : longestLine;
      writeLine(pending.left(length));
      pending.remove(0, end >= 0 ? length + 1 : length);
    }
  }

  void flush() {
    if (!pending.isEmpty()) writeLine(pending);
    pending.clear();
  }
};

PrefixedLines* lines = nullptr;

ssize_t writeLines(void* cookie, const char* data, size_t size) {
  static_cast<PrefixedLines*>(cookie)->take(data, size);
  return static_cast<ssize_t>(size);
}

}  // namespace

QString escapedControls(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    if (isControl(c.unicode()))
      result += escaped(c.unicode());
    else
      result += c;
  }
  return result;
}

FILE* prefixStandardError(const char* prefix) {
  FILE* const original = stderr;
  if (lines) return original;
  lines = new PrefixedLines{prefix, {}};  // lives as long as the process writes
  cookie_io_functions_t functions = {};
  functions.write = writeLines;
  FILE* prefixed = ::fopencookie(lines, "w", functions);
  if (!prefixed) return original;
  std::setvbuf(prefixed, nullptr, _IONBF, 0);
  // A last line without its line break still comes out.
  std::atexit([] { lines->flush(); });
  stderr = prefixed;  // glibc's stderr is a variable that may be set
  return original;
}

}  // namespace guias
