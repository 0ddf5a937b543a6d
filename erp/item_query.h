#pragma once

#include "erp/lookup_copies.h"
#include "erp/lookup_index.h"
#include "erp/row_store.h"
#include "rows/row_source.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace guias {

class Connection;
class LoadTimeLimit;
class SqliteRows;

// Every comparison ignores letter case (see LookupIndex), so CaseInsensitive
// changes nothing; it is accepted for the callers that pass it.
enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// The item query (itemQuery) and the item dataset it becomes once open:
// every row in memory, the visible rows (all, or those of one item code),
// one current row, Locate over lookup copies, and the row walk of the fill.
// Locate, its order and the restriction compare texts as LookupIndex does.
// The lookup copies describe the whole list, which never changes once open:
// they are kept through the restriction and its clearing.
class ItemQuery : public QObject, public RowSource {
  Q_OBJECT
 public:
  ItemQuery(Connection& connection, QString statement, QString name = QStringLiteral("QueryGuias"));

  // RowSource
  QString name() const override { return m_name; }
  bool active() const override { return m_active; }
  // Connects when not connected, runs the statement once and reads every row,
  // within Query/Timeout and the memory limit (maxListBytes unless lowered).
  void open() override;
  int fieldCount() const override { return m_store.fieldCount(); }
  const FieldDef& fieldDef(int index) const override { return m_store.fields()[index]; }
  int findField(const QString& name) const override { return m_store.findField(name); }
  QVariant fieldValue(int index) const override;
  void first() override;
  void next() override;
  bool eof() const override { return m_eof; }
  // Visible rows, in the query's order.
  int recordCount() const override { return static_cast<int>(visibleCount()); }
  int recNo() const override { return m_current; }
  void moveTo(int visibleRow) override;

  QVariant visibleValue(int visibleRow, int column) const;
  QStringView visibleText(int visibleRow, int column) const;

  bool locate(const QString& fieldName, const QString& text, LocateOptions options);
  // Builds the lookup copies of these columns on worker threads, in this
  // order, so that the first Locate in each finds its copy ready (or, until
  // it is, searches what is sorted and reads the rest). Once per open
  // dataset; unknown names and a closed dataset are passed over.
  void prepareLookups(const QStringList& fieldNames);
  // The columns whose lookup copies open() builds while the rows arrive, on
  // the core the load leaves idle, a stretch of each in turn. A Locate before
  // a copy is finished searches its sorted stretches and reads the rows after
  // them, so it answers at once and as the finished copy will. Set before
  // open; unknown names are passed over.
  void setLookupColumns(const QStringList& fieldNames) { m_lookupColumns = fieldNames; }
  bool lookupReady(const QString& fieldName) const;
  // The value in the current row; null when there is none. Throws for an unknown column.
  QVariant fieldValues(const QString& fieldName) const;
  void restrictToItemCode(const QString& itemCode);
  // The rows of each code, as restrictToItemCode would show them (store rows,
  // query order), without ordering the item codes for it when their lookup
  // copy is not there: one pass over the rows serves every code.
  std::vector<std::vector<int>> rowsOfItemCodes(const QStringList& itemCodes);
  void clearRestriction();
  bool restricted() const { return m_restriction.has_value(); }

  const RowStore& store() const { return m_store; }

  // The most memory the rows may take (see RowStore::memoryBytes): about seven
  // million items of the usual size. A load that reaches it stops with a
  // message, as does one that finds no memory left before.
  static constexpr std::size_t maxListBytes = std::size_t(1) << 30;
  // The most columns the item query may give, checked before any row is read.
  static constexpr int maxColumns = 512;
  // The most bytes one row may hold as the database gives it, checked before
  // the store copies it: with SQLite its UTF-8 text and blobs, before anything
  // of the row is copied; with ODBC its characters and bytes as the driver
  // holds the row.
  static constexpr qint64 maxRowBytes = 16 * 1024 * 1024;
  // A lower bound than maxListBytes, for a caller that has less to spare.
  void setMemoryLimit(std::size_t bytes) { m_memoryLimit = std::min(bytes, maxListBytes); }

 signals:
  // The visible rows changed: opened, restricted or restriction cleared.
  void rowsChanged();
  // The current row moved; Centre asks the grid to show it mid-way (after a Locate match).
  void currentChanged(int visibleRow, bool centre);

 private:
  void load();
  void readRows();
  void readSqliteRows(sqlite3* handle);
  void startRows(std::vector<FieldDef> fields);
  void readEachRow(const std::function<bool()>& nextRow, LoadTimeLimit& limit);
  QString sqliteLimitText(const SqliteRows& rows) const;
  std::vector<int> lookupColumns() const;
  void discardRows();
  [[noreturn]] void fail(const QString& message) const;
  std::chrono::milliseconds loadTimeLimit() const;
  void checkLimits(const RowStore& store, LoadTimeLimit& limit) const;
  void checkRowBytes(qint64 bytes) const;
  QString columnsText(int columns) const;
  QString settingsFile() const;
  QString timeLimitText() const;
  QString memoryText(int rows, bool atBound) const;
  std::size_t visibleCount() const;
  int rowOf(int visibleRow) const;
  std::optional<int> visibleIndexOf(int row) const;
  void setCurrent(int visibleRow, bool centre);
  void showFromTop();
  void restrict(std::optional<QString> itemCode);

  Connection& m_connection;
  QString m_statement;
  QString m_name;
  bool m_active = false;
  RowStore m_store;
  std::size_t m_memoryLimit = maxListBytes;
  QStringList m_lookupColumns;
  std::optional<QString> m_restriction;
  std::vector<int> m_visible;  // row numbers while restricted
  int m_current = -1;
  bool m_eof = true;
  // After m_store, which it reads: it goes (and its worker stops) first.
  std::unique_ptr<LookupCopies> m_lookups;
};

}  // namespace guias
