#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace guias {

// The SQLite connection under Qt's SQLite driver; null for any other driver
// or a connection that is not open.
sqlite3* sqliteHandle(const QSqlDatabase& database);

// SQLite's own guards on an open connection of Qt's SQLite driver, behind
// the statement check and the read-only open: the connection refuses to
// write (PRAGMA query_only), loads no extension (neither through the C
// interface nor the SQL function load_extension), lets the file's views and
// triggers call only functions without side effects (trusted_schema off),
// keeps the defensive mode on, takes no text or row longer than
// maxSqliteValueBytes, keeps its temporary storage in memory within
// maxSqliteHeapBytes, sets SQLite's other limits low (columns, nesting,
// statement length) and bounds the work of one function call (see
// boundSqliteCalls). Why one cannot be set, as the end of a sentence; empty when
// all are (or the driver is not SQLite's).
QString guardSqlite(const QSqlDatabase& database);

// The longest text, blob or row SQLite builds for the item query.
constexpr int maxSqliteValueBytes = 16 * 1024 * 1024;
// The most memory SQLite may take for the item query: its cache, its sorts,
// its temporary tables (the rows read are held elsewhere, see ItemQuery).
constexpr long long maxSqliteHeapBytes = 256LL * 1024 * 1024;

}  // namespace guias
