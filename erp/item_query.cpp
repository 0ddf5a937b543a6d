/*
 * Reads the item statement's rows into an in-memory RowStore, then serves them as a dataset with
 * one current row and an optional restriction to one item code. open() connects when needed;
 * load() refuses a statement that is not read-only, opens a transaction, reads every row and rolls
 * the transaction back. Rows come straight from SQLite when the connection has a SQLite handle,
 * else through a forward-only QSqlQuery; each row is checked against the time limit, the row size
 * and the memory limit, and the lookup copies are told how far the rows have come. Once open,
 * locate, restrict and rowsOfItemCodes search the lookup copies, and while restricted m_visible
 * maps visible rows to store rows.
 */
#include "erp/item_query.h"

#include "erp/connection.h"
#include "erp/database_error.h"
#include "erp/load_time_limit.h"
#include "erp/read_only_statement.h"
#include "erp/sqlite_call_bounds.h"
#include "erp/sqlite_guard.h"
#include "erp/sqlite_rows.h"

#include <sqlite3.h>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <new>

namespace guias {

namespace {

// Each column's name, type id and length as the driver reports them, in column order.
std::vector<FieldDef> fieldsOf(const QSqlRecord& record) {
  std::vector<FieldDef> fields;
  for (int i = 0; i < record.count(); ++i) {
    const QSqlField f = record.field(i);
    fields.push_back({f.name(), static_cast<QMetaType::Type>(f.metaType().id()), f.length()});
  }
  return fields;
}

// The row the ODBC driver holds, counted as the store will take it: a
// character of text or a byte of a blob each.
qint64 rowBytes(const QSqlQuery& query, int columns) {
  qint64 bytes = 0;
  for (int i = 0; i < columns; ++i) {
    const QVariant value = query.value(i);
    // Only text and blobs count; numbers, dates and nulls add nothing. For example, the text
    // "A100" and a 3-byte blob count 7.
    if (value.typeId() == QMetaType::QString) bytes += static_cast<const QString*>(value.constData())->size();
    if (value.typeId() == QMetaType::QByteArray) bytes += static_cast<const QByteArray*>(value.constData())->size();
  }
  return bytes;
}

QString clientMessage(const QSqlError& e) {
  // The server's own text when it holds anything but blanks, else the driver's: a databaseText of
  // only spaces falls back to driverText.
  const QString text = e.databaseText().trimmed().isEmpty() ? e.driverText() : e.databaseText();
  return text.trimmed();
}

}  // namespace

ItemQuery::ItemQuery(Connection& connection, QString statement, QString name)
    : m_connection(connection),
      m_statement(std::move(statement)),
      m_name(std::move(name)),
      m_lookups(std::make_unique<LookupCopies>(m_store)) {}

// Every message starts with the query's name, as in "QueryGuias: The statement ...".
void ItemQuery::fail(const QString& message) const { throw DatabaseError(m_name + QStringLiteral(": ") + message); }

void ItemQuery::open() {
  // An active query is not read again by a second open().
  if (m_active) return;
  if (!m_connection.connected()) m_connection.open();
  load();
  // Set only after load() returns, so a load that throws leaves the dataset closed and
  // visibleCount() at 0.
  m_active = true;
  showFromTop();
}

// The statement runs in a transaction that is always rolled back, so that
// nothing it might do is ever committed: the statement check keeps out what
// writes, and this catches whatever a server's dialect lets past it.
void ItemQuery::load() {
  // The check comes before any transaction is opened, so a refused statement is never run.
  if (const QString problem = readOnlyStatementProblem(m_statement, m_connection.settings().statementDialect());
      !problem.isEmpty())
    fail(QStringLiteral("The statement ") + problem);
  QSqlDatabase db = m_connection.database();
  if (!db.transaction())
    throw DatabaseError(m_connection.sanitized(
        QStringLiteral("The item query cannot be run in a transaction that is rolled back afterwards: ") +
        clientMessage(db.lastError())));
  try {
    readRows();
  } catch (...) {
    // The rollback's own result is passed over here: the exception rethrown is the one the read
    // raised.
    db.rollback();
    // A failed load leaves an empty store, not the rows read so far.
    discardRows();
    throw;
  }
  // Even when every row was read, a rollback that fails discards them, and open() never marks the
  // dataset active.
  if (!db.rollback()) {
    discardRows();
    throw DatabaseError(m_connection.sanitized(QStringLiteral("The item query's transaction cannot be rolled back: ") +
                                               clientMessage(db.lastError())));
  }
}

// The copies go first: their worker reads the rows.
void ItemQuery::discardRows() {
  m_lookups.reset();
  // The store is replaced whole, which also sets its row count back to 0.
  m_store = RowStore();
  // A fresh LookupCopies over the empty store, so m_lookups exists after a discard.
  m_lookups = std::make_unique<LookupCopies>(m_store);
}

// Names in m_lookupColumns turned into column numbers in the order given, dropping unknown names
// and repeats: ItemCode, Missing, ItemCode gives {0} when ItemCode is column 0.
std::vector<int> ItemQuery::lookupColumns() const {
  std::vector<int> columns;
  for (const QString& name : m_lookupColumns)
    if (const int column = findField(name); column >= 0 && std::find(columns.begin(), columns.end(), column) == columns.end())
      columns.push_back(column);
  return columns;
}

// Into m_store, in place, for the lookup copies to follow: every so many rows
// they are told how far the rows have come. With Qt's SQLite driver the rows
// are read straight from SQLite (see SqliteRows), each row's size known
// before it is copied; with any other, through the query.
void ItemQuery::readRows() {
  // Rows of any earlier load go before the new ones are read.
  discardRows();
  if (sqlite3* handle = sqliteHandle(m_connection.database())) return readSqliteRows(handle);
  QSqlQuery query(m_connection.database());
  // Forward-only, so the driver need not keep rows already passed.
  query.setForwardOnly(true);
  LoadTimeLimit limit(m_connection.database(), loadTimeLimit());  // after the query: it goes first
  const auto clientError = [&] { return DatabaseError(m_connection.sanitized(clientMessage(query.lastError()))); };
  const bool ran = query.exec(m_statement);
  // Checked before ran, so a statement that fails once the limit has passed is reported as over
  // time rather than by the driver's text.
  if (limit.expired()) fail(timeLimitText());
  if (!ran) throw clientError();
  limit.watch(query);
  // Checked before startRows sets any fields.
  if (query.record().count() > maxColumns) fail(columnsText(query.record().count()));
  startRows(fieldsOf(query.record()));
  const auto nextRow = [&] {
    if (!query.next()) return false;
    // The row's size is checked before any of its cells is copied into the store.
    checkRowBytes(rowBytes(query, m_store.fieldCount()));
    for (int i = 0; i < m_store.fieldCount(); ++i) m_store.appendCell(i, query.value(i));
    m_store.endRow();
    return true;
  };
  readEachRow(nextRow, limit);
  // next() returns false both at the end and on an error; lastError tells them apart.
  if (query.lastError().isValid()) throw clientError();
  // The count includes the rows after the last full stretch, which rowsArrived never reported.
  m_lookups->rowsComplete(m_store.rowCount());
}

void ItemQuery::readSqliteRows(sqlite3* handle) {
  LoadTimeLimit limit(m_connection.database(), loadTimeLimit());
  SqliteRows rows(handle, m_statement);  // after the limit: it goes first
  if (limit.expired()) fail(timeLimitText());
  // SQLite's limit errors are checked before valid(), so they get the message naming the limit
  // instead of SQLite's own text.
  if (const QString limit = sqliteLimitText(rows); !limit.isEmpty()) fail(limit);
  if (!rows.valid()) throw DatabaseError(m_connection.sanitized(rows.error()));
  if (rows.columnCount() > maxColumns) fail(columnsText(rows.columnCount()));
  // One row is stepped before the fields are set, and fields() is told whether a row came. The
  // lambda copies the row already stepped and steps the next: with two rows, step gives true, row
  // 1 is copied and step gives true, row 2 is copied and step gives false, and the next call ends
  // the loop.
  bool stepped = rows.step();
  startRows(rows.fields(stepped));
  const auto nextRow = [&] {
    if (!stepped) return false;
    checkRowBytes(rows.rowBytes());
    rows.appendRow(m_store);
    stepped = rows.step();
    return true;
  };
  readEachRow(nextRow, limit);
  // An error can end the last step, so the limits and the error are checked again once the loop is
  // over.
  if (const QString limit = sqliteLimitText(rows); !limit.isEmpty()) fail(limit);
  if (!rows.error().isEmpty()) throw DatabaseError(m_connection.sanitized(rows.error()));
  m_lookups->rowsComplete(m_store.rowCount());
}

void ItemQuery::startRows(std::vector<FieldDef> fields) {
  m_store.setFields(std::move(fields));
  // The copies are rebuilt only now that the columns are known; follow() starts those named by
  // setLookupColumns building while the rows arrive.
  m_lookups = std::make_unique<LookupCopies>(m_store);  // one copy for each column now known
  m_lookups->follow(lookupColumns());
}

void ItemQuery::readEachRow(const std::function<bool()>& nextRow, LoadTimeLimit& limit) {
  try {
    while (nextRow()) {
      checkLimits(m_store, limit);
      // Called at stretchRows, 2×stretchRows and so on; the rows after the last full stretch are
      // reported by rowsComplete.
      if (m_store.rowCount() % LookupCopies::stretchRows == 0) m_lookups->rowsArrived(m_store.rowCount());
    }
  } catch (const std::bad_alloc&) {
    // Read before discardRows sets the count back to 0; discarding first frees the memory the
    // message needs.
    const int rows = m_store.rowCount();
    discardRows();
    fail(memoryText(rows, false));
  }
  // The final nextRow, the one that returned false, may itself have run past the limit.
  if (limit.expired()) fail(timeLimitText());
}

// For an error at one of SQLite's limits, a message that names it; else empty.
QString ItemQuery::sqliteLimitText(const SqliteRows& rows) const {
  // The low byte of an extended SQLite result code is its primary code.
  switch (rows.errorCode() & 0xff) {
    case SQLITE_NOMEM:
      return QStringLiteral(
                 "The item query needs more than the %1 MB SQLite may take for it (its cache, sorts and temporary "
                 "tables); make Query/Statement in the settings file %2 sort or group fewer or shorter rows")
          .arg(maxSqliteHeapBytes / (1024 * 1024))
          .arg(settingsFile());
    case SQLITE_TOOBIG:
      return QStringLiteral(
                 "The item query makes a text, blob or statement larger than the %1 MB SQLite may; make "
                 "Query/Statement in the settings file %2 read shorter columns")
          .arg(maxSqliteValueBytes / (1024 * 1024))
          .arg(settingsFile());
    case callRefused:
      return QStringLiteral(
                 "The item query's statement makes a call that could outlast its time limit: %1; change "
                 "Query/Statement in the settings file %2")
          .arg(rows.error(), settingsFile());
    default:
      return {};
  }
}

// The whole load, first row to last. An ODBC driver is given half: the other
// half bounds the wait for the server to confirm the cancel (the driver
// drops the connection after it). SQLite stops at once.
std::chrono::milliseconds ItemQuery::loadTimeLimit() const {
  const ConnectionSettings& settings = m_connection.settings();
  // With Query/Timeout 30: 30000 ms for SQLite, 15000 ms for an ODBC driver.
  return std::chrono::milliseconds(settings.queryTimeoutSeconds * (settings.usesSQLite() ? 1000 : 500));
}

// After every row: one row can take a long time or many megabytes.
void ItemQuery::checkLimits(const RowStore& store, LoadTimeLimit& limit) const {
  if (limit.expired()) fail(timeLimitText());
  // Passing true words the message as reaching the program's bound, not as running out of memory.
  if (store.memoryBytes() > m_memoryLimit) fail(memoryText(store.rowCount(), true));
}

// Before the row is copied into the store, which takes up to twice its
// bytes (UTF-16).
void ItemQuery::checkRowBytes(qint64 bytes) const {
  // Rows of up to 16 MB are taken only while room is left for them.
  if (bytes > maxRowBytes)
    fail(QStringLiteral("One row of the item list holds %1 MB, more than the %2 MB a row may; make Query/Statement "
                        "in the settings file %3 read shorter columns")
             .arg(bytes / (1024 * 1024))
             .arg(maxRowBytes / (1024 * 1024))
             .arg(settingsFile()));
  // A row counted at 8 MB may take 16 MB in the store, so it is refused once the store holds more
  // than the limit less 16 MB.
  if (m_store.memoryBytes() + std::size_t(bytes) * 2 > m_memoryLimit) fail(memoryText(m_store.rowCount(), true));
}

QString ItemQuery::columnsText(int columns) const {
  return QStringLiteral(
             "The item query gives %1 columns, more than the %2 the item list may hold; make "
             "Query/Statement in the settings file %3 name the columns the label uses")
      .arg(columns)
      .arg(maxColumns)
      .arg(settingsFile());
}

QString ItemQuery::settingsFile() const {
  const QString& path = m_connection.settings().path;
  // No path recorded: the message names where a settings file would be looked for.
  return path.isEmpty() ? ConnectionSettings::defaultPath() : path;
}

QString ItemQuery::timeLimitText() const {
  const int seconds = m_connection.settings().queryTimeoutSeconds;
  // With Query/Timeout 25 the ODBC text reads "12.5 s, half of Query/Timeout (25 s; ...)".
  const QString limit = m_connection.settings().usesSQLite()
                            ? QStringLiteral("its time limit of %1 s (Query/Timeout)").arg(seconds)
                            : QStringLiteral(
                                  "its time limit of %1 s, half of Query/Timeout (%2 s; the other half is kept for "
                                  "cancelling it), and was cancelled")
                                  .arg(QString::number(seconds / 2.0))
                                  .arg(seconds);
  return QStringLiteral(
             "The item query did not end within %1; raise Query/Timeout in the settings file %2 if "
             "reading the items takes longer")
      .arg(limit, settingsFile());
}

QString ItemQuery::memoryText(int rows, bool atBound) const {
  const QString what =
      atBound
          ? QStringLiteral("is larger than the %1 MB this program holds in memory").arg(m_memoryLimit / (1024 * 1024))
          : QStringLiteral("does not fit in the memory left");
  return QStringLiteral(
             "The item list %1 (%2 rows read); make Query/Statement in the settings file %3 read "
             "fewer rows or shorter columns")
      .arg(what)
      .arg(rows)
      .arg(settingsFile());
}

std::size_t ItemQuery::visibleCount() const {
  // A closed dataset shows no rows, even with rows in the store.
  if (!m_active) return 0;
  return m_restriction ? m_visible.size() : static_cast<std::size_t>(m_store.rowCount());
}

// No bounds check: visibleRow must lie in [0, recordCount()).
int ItemQuery::rowOf(int visibleRow) const { return m_restriction ? m_visible[visibleRow] : visibleRow; }

std::optional<int> ItemQuery::visibleIndexOf(int row) const {
  if (!m_restriction) return row;
  // m_visible is ascending, so a binary search finds the row: with {3, 7, 12}, row 7 gives 1 and
  // row 8 gives nothing.
  const auto found = std::lower_bound(m_visible.begin(), m_visible.end(), row);  // in query order
  if (found == m_visible.end() || *found != row) return std::nullopt;
  return static_cast<int>(found - m_visible.begin());
}

QVariant ItemQuery::visibleValue(int visibleRow, int column) const { return m_store.value(rowOf(visibleRow), column); }

QStringView ItemQuery::visibleText(int visibleRow, int column) const { return m_store.text(rowOf(visibleRow), column); }

QVariant ItemQuery::fieldValue(int index) const {
  // No current row, or a column out of range, gives a null QVariant.
  if (m_current < 0 || index < 0 || index >= fieldCount()) return QVariant();
  return visibleValue(m_current, index);
}

void ItemQuery::setCurrent(int visibleRow, bool centre) {
  m_current = visibleRow;
  // m_eof follows the current row: true exactly when it is -1.
  m_eof = visibleRow < 0;
  emit currentChanged(visibleRow, centre);
}

void ItemQuery::showFromTop() {
  emit rowsChanged();
  setCurrent(visibleCount() > 0 ? 0 : -1, false);
}

void ItemQuery::moveTo(int visibleRow) {
  // A row out of range is passed over: no move, no signal.
  if (visibleRow >= 0 && visibleRow < recordCount()) setCurrent(visibleRow, false);
}

void ItemQuery::first() { setCurrent(visibleCount() > 0 ? 0 : -1, false); }

void ItemQuery::next() {
  if (m_current + 1 < recordCount()) {
    setCurrent(m_current + 1, false);
  } else {
    // At the last visible row the current row stays and no signal is sent; only eof() turns true.
    m_eof = true;
  }
}

bool ItemQuery::locate(const QString& fieldName, const QString& text, LocateOptions options) {
  // Outside the try, so a closed dataset throws instead of answering false.
  if (!m_active) fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
  try {
    const int column = findField(fieldName);
    if (column < 0) return false;
    const QString key = LookupIndex::keyOf(text);
    // An empty key with PartialKey is matched whole, not as a prefix that every row would match.
    const bool partial = options.testFlag(LocateOption::PartialKey) && !key.isEmpty();
    const std::optional<int> row = m_lookups->of(column).findFirst(key, partial);
    // The match is a store row; one hidden by the restriction counts as no match and leaves the
    // current row where it was.
    const std::optional<int> visible = row ? visibleIndexOf(*row) : std::nullopt;
    if (!visible) return false;
    setCurrent(*visible, true);
    return true;
  } catch (const std::exception&) {
    return false;  // any failure inside the match counts as no match
  }
}

void ItemQuery::prepareLookups(const QStringList& fieldNames) {
  if (!m_active) return;
  std::vector<int> columns;
  for (const QString& name : fieldNames)
    if (const int column = findField(name); column >= 0) columns.push_back(column);
  m_lookups->prepare(columns);
}

bool ItemQuery::lookupReady(const QString& fieldName) const {
  // A closed dataset or an unknown name reads as not ready.
  const int column = m_active ? findField(fieldName) : -1;
  return column >= 0 && m_lookups->ready(column);
}

QVariant ItemQuery::fieldValues(const QString& fieldName) const {
  const int column = m_active ? findField(fieldName) : -1;
  // A closed dataset also gives "not found", since its column is -1.
  if (column < 0) fail(QStringLiteral("Field '%1' not found").arg(fieldName));
  return fieldValue(column);
}

void ItemQuery::restrict(std::optional<QString> itemCode) {
  m_restriction = std::move(itemCode);
  m_visible.clear();
  if (m_restriction) {
    const int column = findField(QStringLiteral("ItemCode"));
    // With no ItemCode column the restriction still holds but shows no rows.
    if (column >= 0) m_visible = m_lookups->of(column).findAll(LookupIndex::keyOf(*m_restriction));
  }
  showFromTop();
}

void ItemQuery::restrictToItemCode(const QString& itemCode) {
  // The same code (as LookupIndex compares keys) changes nothing: no rowsChanged, and the current
  // row stays.
  if (m_restriction && LookupIndex::sameKey(*m_restriction, itemCode)) return;
  restrict(itemCode);
}

std::vector<std::vector<int>> ItemQuery::rowsOfItemCodes(const QStringList& itemCodes) {
  const int column = m_active ? findField(QStringLiteral("ItemCode")) : -1;
  // Closed, or no ItemCode column: one empty list for each code.
  if (column < 0) return std::vector<std::vector<int>>(itemCodes.size());
  std::vector<QString> keys;
  for (const QString& code : itemCodes) keys.push_back(LookupIndex::keyOf(code));
  // Until the copy is ready, one pass over the store serves every key.
  if (!m_lookups->ready(column)) return LookupIndex::scanFor(m_store, column, keys);
  std::vector<std::vector<int>> rows;
  for (const QString& key : keys) rows.push_back(m_lookups->of(column).findAll(key));
  return rows;
}

void ItemQuery::clearRestriction() {
  // Not restricted: nothing is emitted and the current row stays.
  if (!m_restriction) return;
  restrict(std::nullopt);
}

}  // namespace guias
