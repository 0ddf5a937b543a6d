/*
 * Presents a RowSource to the report engine as a CustomDbDataSet. initialize chooses the row
 * source. open, reached lazily through ensureOpen from every reader, opens it, builds a
 * case-insensitively sorted column list and saves the current row when the range starts or ends
 * there. first, next and eof walk the rows inside the range, and finalize moves back to the saved
 * row. Column lookups use binary search over m_columns. A missing name is recorded in the report's
 * error list rather than thrown, except in getDisplayText when the list is empty.
 */
#include "labels/fill/db_data_set.h"

#include "labels/template/custom_engine.h"
#include "labels/template/label_template.h"
#include "labels/template/report.h"
#include "labels/template/report_error.h"
#include "labels/template/value_text.h"
#include "rows/row_source.h"

#include <algorithm>

namespace guias {

namespace {

// Text columns longer than the longest fixed-length text the server knows
// (4000 wide characters) are long-text columns.
constexpr int maxShortTextLength = 4000;

// Byte arrays are always long; a string column counts as long only above 4000, so a size of
// exactly 4000 is short.
bool isLongColumn(const FieldDef& def) {
  return def.type == QMetaType::QByteArray || (def.type == QMetaType::QString && def.size > maxShortTextLength);
}

bool lessIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

}  // namespace

// An explicit dataSet wins over the dataSource link; m_initialized is cleared so the next read
// opens again and rebuilds the columns.
void DbDataSet::initialize() {
  m_ds = dataSet;
  if (!m_ds && dataSource) m_ds = dataSource->rowSource();
  if (!m_ds) throw ReportError(QStringLiteral("DataSet %1 is not connected to data").arg(name()));
  // The item dataset never closes while a fill runs, so the column list is
  // built once per run, at Open.
  m_eof = false;
  m_initialized = false;
}

// Puts the item dataset's cursor back on the row saved at open, so a fill with a Current range
// leaves the selection where it was.
void DbDataSet::finalize() {
  if (m_ds && m_savedRow >= 0) m_ds->moveTo(m_savedRow);
  m_savedRow = -1;
  if (closeDataSource) close();
  m_initialized = false;
}

// Returns early once initialized, so repeated ensureOpen calls do not rebuild the list or move the
// saved row.
void DbDataSet::open() {
  if (m_initialized) return;
  if (!m_ds) initialize();
  m_initialized = true;
  m_ds->open();
  buildColumnList();
  // -1 means no saved row; first and next test for it before using the row.
  m_savedRow = (rangeBegin == RangeBegin::Current || rangeEnd == RangeEnd::Current) ? m_ds->recNo() : -1;
}

// Clearing the flag is enough: the next read goes through open again and rebuilds the column list.
void DbDataSet::close() {
  // The item dataset stays open for the window's life; there is nothing to close.
  m_initialized = false;
}

void DbDataSet::ensureOpen() {
  if (!m_initialized) open();
}

// An inactive source leaves the list empty. Without aliases every field is listed under its own
// name. Otherwise each line is "Alias=Field", a line without '=' is its own alias, and an alias
// starting with '-' is left out: "Price=UNIT_PRICE" lists Price at UNIT_PRICE's index.
void DbDataSet::buildColumnList() {
  m_columns.clear();
  if (!m_ds->active()) return;
  const auto add = [this](const QString& name, int index) {
    const auto at = std::lower_bound(m_columns.begin(), m_columns.end(), name,
                                     [](const Column& c, const QString& n) { return lessIgnoringCase(c.name, n); });
    // Names equal but for case keep the first one added.
    if (at != m_columns.end() && at->name.compare(name, Qt::CaseInsensitive) == 0) return;
    m_columns.insert(at, {name, index});
  };
  if (fieldAliases.isEmpty()) {
    for (int i = 0; i < m_ds->fieldCount(); ++i) add(m_ds->fieldDef(i).name, i);
    return;
  }
  for (const QString& line : fieldAliases) {
    const qsizetype equals = line.indexOf(u'=');
    const QString alias = equals < 0 ? line : line.left(equals);
    const QString field = equals < 0 ? line : line.mid(equals + 1);
    // findField may give -1 for an unknown field; the alias is still listed, and findColumn then
    // returns -1, so it reads as not found.
    if (!alias.startsWith(u'-')) add(alias, m_ds->findField(field));
  }
}

// Uses the same case-insensitive ordering the list was built with, which lower_bound requires.
int DbDataSet::findColumn(const QString& name) const {
  const auto at = std::lower_bound(m_columns.begin(), m_columns.end(), name,
                                   [](const Column& c, const QString& n) { return lessIgnoringCase(c.name, n); });
  if (at == m_columns.end() || at->name.compare(name, Qt::CaseInsensitive) != 0) return -1;
  return at->index;
}

// Example: user name labelDataset and index Price give labelDataset."Price", the form
// Engine::resolveName splits at its ." pair.
QString DbDataSet::quotedName(const QString& index) const { return userName() + QStringLiteral(".\"") + index + u'"'; }

void DbDataSet::reportError(const QString& text) const {
  // Without a report reference the error is dropped silently.
  if (!reportRef) return;
  const CustomEngine* engine = reportRef->engine();
  const QString object = engine ? engine->curObject : QString();
  reportRef->errors().add(object.isEmpty() ? text : object + QStringLiteral(": ") + text);
}

void DbDataSet::first() {
  ensureOpen();
  // With RangeBegin::Current the walk starts on the row saved at open instead of the first row.
  if (rangeBegin == RangeBegin::Current && m_savedRow >= 0)
    m_ds->moveTo(m_savedRow);
  else
    m_ds->first();
  m_eof = false;
  m_counter = 0;
}

void DbDataSet::next() {
  ensureOpen();
  m_eof = false;
  // With RangeEnd::Current, reaching the saved row ends the walk without moving, so the saved row
  // is the last one read.
  if (rangeEnd == RangeEnd::Current && m_savedRow >= 0 && m_ds->recNo() == m_savedRow) {
    m_eof = true;
    return;
  }
  m_ds->next();
  ++m_counter;
  // With rangeEndCount 3, first is at counter 0, and three calls here bring it to 3, so exactly
  // rows 0, 1 and 2 are visited.
  if (rangeEnd == RangeEnd::Count && m_counter >= rangeEndCount) m_eof = true;
}

bool DbDataSet::eof() {
  ensureOpen();
  // The counter test repeats here so that a rangeEndCount of 0 reads as eof right after first,
  // before any next.
  return m_ds->eof() || m_eof || (rangeEnd == RangeEnd::Count && m_counter >= rangeEndCount);
}

QVariant DbDataSet::getValue(const QString& index) {
  ensureOpen();
  const int column = findColumn(index);
  // A missing column yields a null QVariant plus an error entry, and the fill goes on.
  if (column < 0) {
    reportError(QStringLiteral("Field not found: ") + quotedName(index));
    return QVariant();
  }
  // The rows hold text, numbers as the driver gave them, or null: the value
  // goes out as it is.
  return m_ds->fieldValue(column);
}

QString DbDataSet::getDisplayText(const QString& index) {
  ensureOpen();
  // An inactive source shows the field's quoted name in place of a value.
  if (!m_ds->active()) return quotedName(index);
  // An empty list with an active source falls back to the source's own field lookup, and there a
  // missing field throws instead of being logged.
  if (m_columns.empty()) {
    const int column = m_ds->findField(index);
    if (column < 0) throw ReportError(m_ds->name() + QStringLiteral(": Field '%1' not found").arg(index));
    return varToStr(m_ds->fieldValue(column));
  }
  const int column = findColumn(index);
  // The error text itself becomes the display text, so the missing field shows on the label.
  if (column < 0) {
    const QString text = QStringLiteral("Field not found: ") + quotedName(index);
    reportError(text);
    return text;
  }
  return varToStr(m_ds->fieldValue(column));
}

FieldType DbDataSet::getFieldType(const QString& index) {
  ensureOpen();
  const int column = findColumn(index);
  // An unknown column reads as Numeric, with no error logged.
  if (column < 0) return FieldType::Numeric;
  switch (m_ds->fieldDef(column).type) {
    case QMetaType::QString:
    case QMetaType::QChar:
      return FieldType::String;
    case QMetaType::Bool:
      return FieldType::Boolean;
    default:
      return FieldType::Numeric;
  }
}

bool DbDataSet::isBlobField(const QString& index) {
  ensureOpen();
  const int column = findColumn(index);
  return column >= 0 && isLongColumn(m_ds->fieldDef(column));
}

void DbDataSet::assignBlobTo(const QString& index, QStringList& lines) {
  ensureOpen();
  const int column = findColumn(index);
  // A missing column leaves Lines as it was.
  if (column < 0) return;
  const QVariant value = m_ds->fieldValue(column);
  // Byte arrays are decoded with the local 8-bit codec; any other value goes through varToStr.
  const QString text =
      value.typeId() == QMetaType::QByteArray ? QString::fromLocal8Bit(value.toByteArray()) : varToStr(value);
  lines = splitLines(text);
}

void DbDataSet::getFieldList(QStringList& list) {
  ensureOpen();
  list.clear();
  // Names come out in the list's sorted order and as aliases, not source field names.
  for (const Column& c : m_columns) list << c.name;
}

int DbDataSet::recordCount() {
  ensureOpen();
  // Counts all of the source's rows; the begin and end range settings do not change it.
  return m_ds->recordCount();
}

// Sets both the name and the user name, so Dataset."Field" expressions and quotedName use the same
// label dataset name.
void nameAsLabelDataSet(DbDataSet& dataSet) {
  dataSet.setName(QString::fromLatin1(LabelNames::dataSet));
  dataSet.setUserName(QString::fromLatin1(LabelNames::dataSet));
}

}  // namespace guias
