#pragma once

namespace guias {

// Once the process holds the database password (the settings were read, or
// GUIAS_PASSWORD is in its environment), a crash must not leave it in a core
// file: this makes the process non-dumpable (which also keeps other processes
// of the user from reading its memory) and its core size limit zero. It
// cannot be undone, and is harmless to call again.
void forbidCoreDumps();

}  // namespace guias
