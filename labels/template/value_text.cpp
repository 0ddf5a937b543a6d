/*
 * Text helpers for values and templates. varToStr converts values for display, and splitLines and
 * joinLines convert between text and lines. expandExpressions replaces bracketed expressions by
 * calling findClosing at each opener it finds.
 */
#include "labels/template/value_text.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace guias {

namespace {

// Group separators are off, so 1234.5 prints as "1234.5" rather than with a thousands mark; the
// decimal separator still follows the system. A fresh locale is built on each call.
QLocale regionalFormat() {
  QLocale locale = QLocale::system();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

}  // namespace

QString varToStr(const QVariant& value) {
  // Checked before the type switch, so a null value of any type gives empty text.
  if (value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::QString:
      return value.toString();
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
      // Up to 15 significant digits in the shortest form: 0.1 gives "0.1" and 1e20 gives "1e+20".
      return regionalFormat().toString(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
      return regionalFormat().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
      return regionalFormat().toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
      return regionalFormat().toString(value.toDateTime(), QLocale::ShortFormat);
    default:
      return value.toString();
  }
}

QStringList splitLines(const QString& text) {
  if (text.isEmpty()) return {};
  // Only the sign matters: 0 when an LF exists, otherwise the position of a CR or -1. For "abc"
  // this gives -1.
  const qsizetype lineBreak = text.indexOf(u'\n') < 0 ? text.indexOf(u'\r') : 0;
  if (lineBreak < 0) return QStringList{text};  // the common case: one line, shared
  QStringList lines;
  qsizetype start = 0;
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(start, i - start);
    // CR LF counts as one break: "a\r\nb" gives "a" and "b".
    if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // A trailing break adds no empty line ("a\n" gives one line), but "a\n\n" gives "a" and "".
  if (start < size) lines << text.mid(start);
  return lines;
}

QString joinLines(const QStringList& lines) {
  QString result;
  // The last line also gets CR LF, so joining the lines of "a\nb" gives "a\r\nb\r\n".
  for (const QString& line : lines) result += line + QStringLiteral("\r\n");
  return result;
}

qsizetype findClosing(const QString& text, qsizetype start, QStringView openers, QStringView closers) {
  // The character at start must be an opener, which lifts the level to 1 before any closer is
  // counted.
  int level = 0;
  QChar quote;
  for (qsizetype i = start; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (openers.contains(c)) {
      ++level;
    } else if (closers.contains(c)) {
      if (--level == 0) return i;
    }
  }
  // -1 when the openers never balance, including when a quote is never closed.
  return -1;
}

QString expandExpressions(const QString& text, QChar open, QChar close,
                          const std::function<QString(const QString&)>& evaluate,
                          std::vector<std::pair<qsizetype, qsizetype>>* inserted) {
  QString result = text;
  const QString openers(open), closers(close);
  qsizetype from = 0;
  for (;;) {
    const qsizetype start = result.indexOf(open, from);
    if (start < 0) break;
    const qsizetype end = findClosing(result, start, openers, closers);
    // Every opener after an unmatched one counts as nested inside it, so the rest of the text is
    // left unexpanded.
    if (end < 0) break;
    const QString value = evaluate(result.mid(start + 1, end - start - 1));
    result.replace(start, end - start + 1, value);
    if (inserted) inserted->emplace_back(start, value.size());
    // The scan resumes after the inserted value, so brackets returned by evaluate are not expanded
    // again.
    from = start + value.size();
  }
  return result;
}

}  // namespace guias
