#include "erp/item_query.h"

#include "erp/connection.h"
#include "erp/database_error.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace guias {

namespace {

std::vector<FieldDef> fieldsOf(const QSqlRecord& record) {
  std::vector<FieldDef> fields;
  for (int i = 0; i < record.count(); ++i) {
    const QSqlField f = record.field(i);
    fields.push_back({f.name(), static_cast<QMetaType::Type>(f.metaType().id()), f.length()});
  }
  return fields;
}

}  // namespace

ItemQuery::ItemQuery(Connection& connection, QString statement, QString name)
    : m_connection(connection), m_statement(std::move(statement)), m_name(std::move(name)) {}

void ItemQuery::fail(const QString& message) const { throw DatabaseError(m_name + QStringLiteral(": ") + message); }

void ItemQuery::open() {
  if (m_active) return;
  if (!m_connection.connected()) m_connection.open();
  load();
  m_active = true;
  showFromTop();
}

void ItemQuery::load() {
  QSqlQuery query(m_connection.database());
  query.setForwardOnly(true);
  const auto clientError = [&] {
    const QSqlError e = query.lastError();
    const QString text = e.databaseText().trimmed().isEmpty() ? e.driverText() : e.databaseText();
    return DatabaseError(m_connection.sanitized(text.trimmed()));
  };
  if (!query.exec(m_statement)) throw clientError();
  RowStore store;
  store.setFields(fieldsOf(query.record()));
  while (query.next()) {
    for (int i = 0; i < store.fieldCount(); ++i) store.appendCell(i, query.value(i));
    store.endRow();
  }
  if (query.lastError().isValid()) throw clientError();
  m_store = std::move(store);
}

std::size_t ItemQuery::visibleCount() const {
  if (!m_active) return 0;
  return m_restriction ? m_visible.size() : static_cast<std::size_t>(m_store.rowCount());
}

int ItemQuery::rowOf(int visibleRow) const { return m_restriction ? m_visible[visibleRow] : visibleRow; }

std::optional<int> ItemQuery::visibleIndexOf(int row) const {
  if (!m_restriction) return row;
  for (std::size_t i = 0; i < m_visible.size(); ++i)
    if (m_visible[i] == row) return static_cast<int>(i);
  return std::nullopt;
}

QVariant ItemQuery::visibleValue(int visibleRow, int column) const { return m_store.value(rowOf(visibleRow), column); }

QStringView ItemQuery::visibleText(int visibleRow, int column) const { return m_store.text(rowOf(visibleRow), column); }

QVariant ItemQuery::fieldValue(int index) const {
  if (m_current < 0 || index < 0 || index >= fieldCount()) return QVariant();
  return visibleValue(m_current, index);
}

void ItemQuery::setCurrent(int visibleRow, bool centre) {
  m_current = visibleRow;
  m_eof = visibleRow < 0;
  emit currentChanged(visibleRow, centre);
}

void ItemQuery::showFromTop() {
  emit rowsChanged();
  setCurrent(visibleCount() > 0 ? 0 : -1, false);
}

void ItemQuery::moveTo(int visibleRow) {
  if (visibleRow >= 0 && visibleRow < recordCount()) setCurrent(visibleRow, false);
}

void ItemQuery::first() { setCurrent(visibleCount() > 0 ? 0 : -1, false); }

void ItemQuery::next() {
  if (m_current + 1 < recordCount()) {
    setCurrent(m_current + 1, false);
  } else {
    m_eof = true;
  }
}

bool ItemQuery::locate(const QString& fieldName, const QString& text, LocateOptions options) {
  if (!m_active) fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
  try {
    const int column = findField(fieldName);
    if (column < 0) return false;
    if (!m_lookup || m_lookup->column() != column) m_lookup = std::make_unique<LookupIndex>(m_store, column);
    const QString key = LookupIndex::keyOf(text);
    const bool partial = options.testFlag(LocateOption::PartialKey) && !key.isEmpty();
    const std::optional<int> row = m_lookup->findFirst(key, partial);
    const std::optional<int> visible = row ? visibleIndexOf(*row) : std::nullopt;
    if (!visible) return false;
    setCurrent(*visible, true);
    return true;
  } catch (const std::exception&) {
    return false;  // any failure inside the match counts as no match
  }
}

QVariant ItemQuery::fieldValues(const QString& fieldName) const {
  const int column = m_active ? findField(fieldName) : -1;
  if (column < 0) fail(QStringLiteral("Field '%1' not found").arg(fieldName));
  return fieldValue(column);
}

void ItemQuery::restrict(std::optional<QString> itemCode) {
  m_restriction = std::move(itemCode);
  m_visible.clear();
  m_lookup.reset();
  if (m_restriction) {
    const int column = findField(QStringLiteral("ItemCode"));
    for (int row = 0; column >= 0 && row < m_store.rowCount(); ++row)
      if (!m_store.isNull(row, column) && LookupIndex::sameKey(m_store.text(row, column), *m_restriction))
        m_visible.push_back(row);
  }
  showFromTop();
}

void ItemQuery::restrictToItemCode(const QString& itemCode) {
  if (m_restriction && LookupIndex::sameKey(*m_restriction, itemCode)) return;
  restrict(itemCode);
}

void ItemQuery::clearRestriction() {
  if (!m_restriction) return;
  restrict(std::nullopt);
}

}  // namespace guias
