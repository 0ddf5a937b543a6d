#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace guias {

// A value as text, the general conversion: text as it is, Null as '', a
// boolean as True/False, numbers and dates in the system's regional format.
QString varToStr(const QVariant& value);

// A text split into lines at CR LF, CR or LF; a final line break adds no
// empty line and an empty text gives no lines.
QStringList splitLines(const QString& text);
// The lines, each followed by CR LF.
QString joinLines(const QStringList& lines);

// Replaces every expression between Open and its matching Close (nested pairs
// counted, delimiters inside single- or double-quoted text ignored),
// delimiters included, by Evaluate(expression). The search goes on after the
// inserted text; an Open without its Close stays as it is. Inserted, when
// given, receives where each inserted text stands in the result (start, length).
QString expandExpressions(const QString& text, QChar open, QChar close,
                          const std::function<QString(const QString&)>& evaluate,
                          std::vector<std::pair<qsizetype, qsizetype>>* inserted = nullptr);

// The position of the delimiter that closes the one at Start (Text[Start] is
// an opener), or -1. Openers and Closers are sets of characters of equal
// level; quoted text does not count.
qsizetype findClosing(const QString& text, qsizetype start, QStringView openers, QStringView closers);

}  // namespace guias
