#include "labels/template/value_text.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace {

QLocale RegionalFormat() {
  QLocale Locale = QLocale::system();
  Locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return Locale;
}

}  // namespace

QString VarToStr(const QVariant& Value) {
  if (Value.isNull()) return {};
  switch (Value.typeId()) {
    case QMetaType::QString:
      return Value.toString();
    case QMetaType::Bool:
      return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
      return RegionalFormat().toString(Value.toDouble(), 'g', 15);
    case QMetaType::QDate:
      return RegionalFormat().toString(Value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
      return RegionalFormat().toString(Value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
      return RegionalFormat().toString(Value.toDateTime(), QLocale::ShortFormat);
    default:
      return Value.toString();
  }
}

QStringList SplitLines(const QString& Text) {
  if (Text.isEmpty()) return {};
  const qsizetype Break = Text.indexOf(u'\n') < 0 ? Text.indexOf(u'\r') : 0;
  if (Break < 0) return QStringList{Text};  // the common case: one line, shared
  QStringList Lines;
  qsizetype Start = 0;
  const qsizetype Size = Text.size();
  for (qsizetype I = 0; I < Size; ++I) {
    const QChar C = Text[I];
    if (C != u'\r' && C != u'\n') continue;
    Lines << Text.mid(Start, I - Start);
    if (C == u'\r' && I + 1 < Size && Text[I + 1] == u'\n') ++I;
    Start = I + 1;
  }
  if (Start < Size) Lines << Text.mid(Start);
  return Lines;
}

QString JoinLines(const QStringList& Lines) {
  QString Result;
  for (const QString& Line : Lines) Result += Line + QStringLiteral("\r\n");
  return Result;
}

qsizetype FindClosing(const QString& Text, qsizetype Start, QStringView Openers, QStringView Closers) {
  int Level = 0;
  QChar Quote;
  for (qsizetype I = Start; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (!Quote.isNull()) {
      if (C == Quote) Quote = QChar();
    } else if (C == u'\'' || C == u'"') {
      Quote = C;
    } else if (Openers.contains(C)) {
      ++Level;
    } else if (Closers.contains(C)) {
      if (--Level == 0) return I;
    }
  }
  return -1;
}

QString ExpandExpressions(const QString& Text, QChar Open, QChar Close,
                          const std::function<QString(const QString&)>& Evaluate) {
  QString Result = Text;
  const QString Openers(Open), Closers(Close);
  qsizetype From = 0;
  for (;;) {
    const qsizetype Start = Result.indexOf(Open, From);
    if (Start < 0) break;
    const qsizetype End = FindClosing(Result, Start, Openers, Closers);
    if (End < 0) break;
    const QString Value = Evaluate(Result.mid(Start + 1, End - Start - 1));
    Result.replace(Start, End - Start + 1, Value);
    From = Start + Value.size();
  }
  return Result;
}
