#pragma once

#include "erp/row_source.h"

#include <vector>

// One item row given on the command line instead of read from the database.
class TValuesRowSource final : public TRowSource {
public:
  // Columns in the order given; a column that was not given does not exist.
  explicit TValuesRowSource(const QList<QPair<QString, QString>>& Values);

  QString Name() const override { return QStringLiteral("Values"); }
  bool Active() const override { return true; }
  int FieldCount() const override { return static_cast<int>(FFields.size()); }
  const TFieldDef& FieldDef(int Index) const override { return FFields[Index]; }
  int FindField(const QString& Name) const override;
  QVariant FieldValue(int Index) const override;
  void First() override { FEof = false; }
  void Next() override { FEof = true; }
  bool Eof() const override { return FEof; }

private:
  std::vector<TFieldDef> FFields;
  std::vector<QString> FValues;
  bool FEof = false;
};
