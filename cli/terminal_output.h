#pragma once

#include <QString>
#include <cstdio>

namespace guias {

// Text for the terminal with its control characters written out (ESC as
// \x1b, a line break as \n): a settings key, a file name or a driver's message
// cannot move the cursor, recolour the terminal or start a line of its own.
QString escapedControls(const QString& text);

// From here on, every line that the process writes through C's stderr (Qt's
// own messages, libpng, fontconfig) comes out behind Prefix, its control
// characters written out. Returns a stream onto standard error as it was,
// for lines that carry the prefix already or need none.
FILE* prefixStandardError(const char* prefix);

}  // namespace guias
