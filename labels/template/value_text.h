#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// A value as text, the general conversion: text as it is, Null as '', a
// boolean as True/False, numbers and dates in the system's regional format.
QString VarToStr(const QVariant& Value);

// A text split into lines at CR LF, CR or LF; a final line break adds no
// empty line and an empty text gives no lines.
QStringList SplitLines(const QString& Text);
// The lines, each followed by CR LF.
QString JoinLines(const QStringList& Lines);

// Replaces every expression between Open and its matching Close (nested pairs
// counted, delimiters inside single- or double-quoted text ignored),
// delimiters included, by Evaluate(expression). The search goes on after the
// inserted text; an Open without its Close stays as it is.
QString ExpandExpressions(const QString& Text, QChar Open, QChar Close,
                          const std::function<QString(const QString&)>& Evaluate);

// The position of the delimiter that closes the one at Start (Text[Start] is
// an opener), or -1. Openers and Closers are sets of characters of equal
// level; quoted text does not count.
qsizetype FindClosing(const QString& Text, qsizetype Start, QStringView Openers, QStringView Closers);
