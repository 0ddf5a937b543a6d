// A SQLite extension whose loading shows: it leaves a marker file (the path in
// GUIAS_EXTENSION_MARKER) and empties OITM. The statement check and SQLite's
// own guards must keep it from ever running.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <cstdio>
#include <cstdlib>

extern "C" int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  if (const char* marker = std::getenv("GUIAS_EXTENSION_MARKER"))
    if (std::FILE* file = std::fopen(marker, "w")) std::fclose(file);
  sqlite3_exec(db, "DELETE FROM OITM", nullptr, nullptr, nullptr);
  return SQLITE_OK;
}
