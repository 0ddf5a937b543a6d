/*
 * Scans XML bytes for what the reader refuses: text not in UTF-8, or a declared encoding outside
 * UTF-8, ASCII and Latin-1; a document type declaration that declares attributes or never closes;
 * and an element with more than maxAttributes attributes. A Cursor walks the bytes and counts
 * newlines, so each problem carries the line where its element or declaration starts. Comments,
 * CDATA, processing instructions and end tags are stepped over whole, and quoted values are
 * skipped so an '=' or '>' inside them is not counted.
 */
#include "labels/layout/markup_scan.h"

#include <QByteArrayView>

namespace guias {

namespace {

// Walks the bytes, counting lines.
class Cursor {
 public:
  explicit Cursor(const QByteArray& bytes) : m_bytes(bytes) {}

  bool atEnd() const { return m_at >= m_bytes.size(); }
  // Callers check atEnd() first; peek has no guard of its own.
  char peek() const { return m_bytes.at(m_at); }
  bool startsWith(QByteArrayView text) const { return QByteArrayView(m_bytes).sliced(m_at).startsWith(text); }
  // Every newline passed is counted here, which is what keeps line() right; it never goes past the
  // end.
  void step(qsizetype count = 1) {
    for (; count > 0 && !atEnd(); --count)
      if (m_bytes.at(m_at++) == '\n') ++m_line;
  }
  // Steps past the next End; false when the bytes end first.
  bool skipPast(QByteArrayView end) {
    while (!atEnd()) {
      if (startsWith(end)) {
        step(end.size());
        return true;
      }
      step();
    }
    return false;
  }
  // Steps past a quoted value starting at the quote under the cursor.
  bool skipQuoted() {
    const char quote = peek();
    step();
    while (!atEnd() && peek() != quote) step();
    step();
    // False when the bytes end before the closing quote: after the loop the cursor is at the end
    // only if the quote was missing or was the very last byte.
    return !atEnd() || m_bytes.endsWith(quote);
  }
  qint64 line() const { return m_line; }
  qsizetype at() const { return m_at; }
  const QByteArray& bytes() const { return m_bytes; }

 private:
  const QByteArray& m_bytes;
  qsizetype m_at = 0;
  qint64 m_line = 1;
};

bool isNameEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

// The encoding the XML declaration names, empty when it names none.
QByteArray declaredEncoding(const QByteArray& xml) {
  if (!xml.startsWith("<?xml")) return {};
  const QByteArray declaration = xml.left(xml.indexOf("?>"));
  const qsizetype name = declaration.indexOf("encoding");
  if (name < 0) return {};
  qsizetype at = declaration.indexOf('=', name);
  // The condition does the walking: it stops on the first quote after the '=', or at the end of
  // the declaration.
  while (at >= 0 && ++at < declaration.size() && declaration.at(at) != '"' && declaration.at(at) != '\'') {
  }
  if (at < 0 || at >= declaration.size()) return {};
  const qsizetype end = declaration.indexOf(declaration.at(at), at + 1);
  // An unclosed quote takes the rest of the declaration; e.g. encoding='UTF-8' gives "utf-8".
  return declaration.mid(at + 1, end < 0 ? -1 : end - at - 1).trimmed().toLower();
}

QString encodingProblem(const QByteArray& xml) {
  if (xml.startsWith("\xfe\xff") || xml.startsWith("\xff\xfe"))
    return QStringLiteral("it is in UTF-16 or UTF-32; only UTF-8 is supported");
  if (xml.contains('\0')) return QStringLiteral("it holds a NUL byte; only UTF-8 text is supported");
  // A UTF-8 byte order mark is passed over so the declaration after it is still found.
  const QByteArray encoding = declaredEncoding(xml.startsWith("\xef\xbb\xbf") ? xml.mid(3) : xml);
  if (!encoding.isEmpty() && encoding != "utf-8" && encoding != "utf8" && encoding != "us-ascii" &&
      encoding != "ascii" && encoding != "iso-8859-1" && encoding != "latin1")
    return QStringLiteral("the encoding \"%1\" is not supported; only UTF-8 is")
        .arg(QString::fromLatin1(encoding.left(40)));
  return {};
}

// Steps over the document type declaration, its internal subset included;
// the cursor is on "<!". Empty when it closes; else why the scan cannot go on.
QString skipDoctype(Cursor& at) {
  const QString unclosed = QStringLiteral("the document type declaration does not close");
  // Tracks the internal subset: a '>' inside [ ... ] ends a declaration in it, not the document
  // type declaration.
  int brackets = 0;
  at.step(2);
  while (!at.atEnd()) {
    const char c = at.peek();
    if (c == '"' || c == '\'') {
      if (!at.skipQuoted()) return unclosed;
    } else if (at.startsWith("<!--")) {
      if (!at.skipPast("-->")) return unclosed;
    } else if (at.startsWith("<?")) {
      if (!at.skipPast("?>")) return unclosed;
    } else if (at.startsWith("<!ATTLIST")) {
      // Default attributes declared here would be added to elements unseen by the count.
      return QStringLiteral("attribute declarations (<!ATTLIST>) are not supported");
    } else {
      if (c == '[') ++brackets;
      if (c == ']') --brackets;
      at.step();
      if (c == '>' && brackets <= 0) return {};
    }
  }
  return unclosed;
}

}  // namespace

MarkupProblem scanMarkup(const QByteArray& xml, int maxAttributes) {
  if (const QString problem = encodingProblem(xml); !problem.isEmpty()) return {problem, {}, 1};
  Cursor at(xml);
  while (!at.atEnd()) {
    if (at.peek() != '<') {
      at.step();
    } else if (at.startsWith("<!--")) {
      at.skipPast("-->");
    } else if (at.startsWith("<![CDATA[")) {
      at.skipPast("]]>");
    } else if (at.startsWith("<?")) {
      at.skipPast("?>");
    } else if (at.startsWith("<!")) {
      const qint64 line = at.line();
      if (const QString problem = skipDoctype(at); !problem.isEmpty())
        return {problem, QStringLiteral("!DOCTYPE"), line};
    } else if (at.startsWith("</")) {
      at.skipPast(">");
    } else {
      const qint64 line = at.line();
      at.step();
      const qsizetype nameStart = at.at();
      while (!at.atEnd() && !isNameEnd(at.peek())) at.step();
      // At most 100 bytes of the name are kept for the message.
      const QString name = QString::fromUtf8(xml.mid(nameStart, std::min<qsizetype>(at.at() - nameStart, 100)));
      int attributes = 0;
      while (!at.atEnd() && at.peek() != '>') {
        if (at.peek() == '"' || at.peek() == '\'') {
          at.skipQuoted();
        } else {
          // Each '=' outside quotes counts as one attribute; e.g. with maxAttributes 256, the
          // 257th '=' returns the problem with the element's name and starting line.
          if (at.peek() == '=' && ++attributes > maxAttributes)
            return {QStringLiteral("an element may have at most %1 attributes").arg(maxAttributes), name, line};
          at.step();
        }
      }
      // Steps over the '>' that ends the start tag.
      at.step();
    }
  }
  return {};
}

}  // namespace guias
