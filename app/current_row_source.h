#pragma once

#include "rows/row_source.h"

namespace guias {

// The current row of another row source as a source of one row: a fill walks
// it without moving the other's current row. No row when the other has none.
class CurrentRowSource final : public RowSource {
 public:
  explicit CurrentRowSource(RowSource& rows) : m_rows(rows) {}

  QString name() const override { return m_rows.name(); }
  bool active() const override { return m_rows.active(); }
  void open() override {}
  int fieldCount() const override { return m_rows.fieldCount(); }
  const FieldDef& fieldDef(int index) const override { return m_rows.fieldDef(index); }
  int findField(const QString& name) const override { return m_rows.findField(name); }
  QVariant fieldValue(int index) const override;
  int recordCount() const override { return hasRow() ? 1 : 0; }
  int recNo() const override { return hasRow() ? 0 : -1; }
  void moveTo(int) override { m_eof = !hasRow(); }
  void first() override { m_eof = !hasRow(); }
  void next() override { m_eof = true; }
  bool eof() const override { return m_eof; }

  // The current row's values, in column order; empty when there is no row.
  QVariantList values() const;

 private:
  bool hasRow() const { return m_rows.active() && m_rows.recNo() >= 0; }

  RowSource& m_rows;
  bool m_eof = true;
};

}  // namespace guias
