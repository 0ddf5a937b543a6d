#pragma once

#include <QString>
#include <ostream>

// Readable QStrings in test failures: the text in double quotes, as UTF-8.
// GoogleTest finds a printer by argument-dependent lookup, so it stands in the
// namespace of QString, the global one. Include this header in every source of
// a test program that compares QStrings, so that all of them print alike.
void PrintTo(const QString& text, std::ostream* out);
