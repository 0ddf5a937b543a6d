#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// One column of a row source, as the query described it.
struct TFieldDef {
  QString Name;
  QMetaType::Type Type = QMetaType::QString;  // the type the driver reported
  int Size = -1;                              // declared length in characters, -1 when unknown
};

// The rows a report reads: a column list, a current row and a walk over the
// visible rows in their order. The item dataset implements it; the label fill
// reads through it and knows nothing else of the database.
class TRowSource {
public:
  virtual ~TRowSource() = default;

  virtual QString Name() const = 0;
  virtual bool Active() const = 0;

  virtual int FieldCount() const = 0;
  virtual const TFieldDef& FieldDef(int Index) const = 0;
  // The column's index, names compared ignoring case; -1 when there is none.
  virtual int FindField(const QString& Name) const = 0;
  // The value of column Index in the current row: text, or null when the
  // value is null or there is no current row.
  virtual QVariant FieldValue(int Index) const = 0;

  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;
};
