#pragma once

#include "rows/row_source.h"

#include <vector>

namespace guias {

// One item row given on the command line instead of read from the database.
class ValuesRowSource final : public RowSource {
 public:
  // Columns in the order given; a column that was not given does not exist.
  explicit ValuesRowSource(const QList<QPair<QString, QString>>& values);

  QString name() const override { return QStringLiteral("Values"); }
  bool active() const override { return true; }
  void open() override {}
  int fieldCount() const override { return static_cast<int>(m_fields.size()); }
  const FieldDef& fieldDef(int index) const override { return m_fields[index]; }
  int findField(const QString& name) const override;
  QVariant fieldValue(int index) const override;
  // The one row is always the current one.
  int recordCount() const override { return 1; }
  int recNo() const override { return 0; }
  void moveTo(int visibleRow) override;
  void first() override { m_eof = false; }
  void next() override { m_eof = true; }
  bool eof() const override { return m_eof; }

 private:
  std::vector<FieldDef> m_fields;
  std::vector<QString> m_values;
  bool m_eof = false;
};

}  // namespace guias
