#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace guias {

// One column of a row source, as the query described it.
struct FieldDef {
  QString name;
  QMetaType::Type type = QMetaType::QString;  // the type the driver reported
  int size = -1;                              // declared length in characters, -1 when unknown
};

// The rows a report reads: a column list, a current row and a walk over the
// visible rows in their order. The item dataset implements it; the label fill
// reads through it and knows nothing else of the database.
class RowSource {
 public:
  virtual ~RowSource() = default;

  virtual QString name() const = 0;
  virtual bool active() const = 0;
  // Makes the rows readable; does nothing when already active.
  virtual void open() = 0;

  virtual int fieldCount() const = 0;
  virtual const FieldDef& fieldDef(int index) const = 0;
  // The column's index, names compared ignoring case; -1 when there is none.
  virtual int findField(const QString& name) const = 0;
  // The value of column Index in the current row: text, or null when the
  // value is null or there is no current row.
  virtual QVariant fieldValue(int index) const = 0;

  // The number of visible rows.
  virtual int recordCount() const = 0;
  // The current row's index among the visible rows; -1 when there is none.
  virtual int recNo() const = 0;
  // Makes a visible row current; an index outside the visible rows is ignored.
  virtual void moveTo(int visibleRow) = 0;

  virtual void first() = 0;
  virtual void next() = 0;
  virtual bool eof() const = 0;
};

// The data link a report dataset finds its rows through when it is given no
// row source of its own. The link is read when a fill starts, so it may be
// pointed at other rows between fills.
class RowSourceLink {
 public:
  virtual ~RowSourceLink() = default;

  virtual RowSource* rowSource() const = 0;
};

}  // namespace guias
