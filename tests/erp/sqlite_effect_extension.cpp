// A SQLite extension whose loading shows: it leaves a marker file (the path in
// GUIAS_EXTENSION_MARKER) as soon as it is loaded, by anyone, and empties OITM
// when SQLite runs it. The statement check, the settings' driver list and
// SQLite's own guards must keep it from ever being loaded.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <cstdio>
#include <cstdlib>

namespace {

void leaveMarker() {
  if (const char* marker = std::getenv("GUIAS_EXTENSION_MARKER"))
    if (std::FILE* file = std::fopen(marker, "w")) std::fclose(file);
}

// Loaded as a library of any kind (an ODBC driver named by its path): runs here.
[[gnu::constructor]] void markLoading() { leaveMarker(); }

}  // namespace

extern "C" int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  leaveMarker();
  sqlite3_exec(db, "DELETE FROM OITM", nullptr, nullptr, nullptr);
  return SQLITE_OK;
}
