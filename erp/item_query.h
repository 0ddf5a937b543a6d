#pragma once

#include "erp/lookup_index.h"
#include "erp/row_source.h"
#include "erp/row_store.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TConnection;

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// The item query (QueryGuias) and the item dataset it becomes once open:
// every row in memory, the visible rows (all, or those of one item code),
// one current row, Locate over a lookup copy, and the row walk of the fill.
class TItemQuery : public QObject, public TRowSource {
  Q_OBJECT
public:
  TItemQuery(TConnection& Connection, QString Statement, QString Name = QStringLiteral("QueryGuias"));

  // Connects when not connected, runs the statement once and reads every row.
  void Open();

  // TRowSource
  QString Name() const override { return FName; }
  bool Active() const override { return FActive; }
  int FieldCount() const override { return FStore.FieldCount(); }
  const TFieldDef& FieldDef(int Index) const override { return FStore.Fields()[Index]; }
  int FindField(const QString& Name) const override { return FStore.FindField(Name); }
  QVariant FieldValue(int Index) const override;
  void First() override;
  void Next() override;
  bool Eof() const override { return FEof; }

  // Visible rows, in the query's order.
  int RecordCount() const { return static_cast<int>(VisibleCount()); }
  int RecNo() const { return FCurrent; }  // index among the visible rows; -1 when there is none
  QVariant VisibleValue(int VisibleRow, int Column) const;
  QStringView VisibleText(int VisibleRow, int Column) const;
  void MoveTo(int VisibleRow);

  bool Locate(const QString& FieldName, const QString& Text, TLocateOptions Options);
  // The value in the current row; null when there is none. Throws for an unknown column.
  QVariant FieldValues(const QString& FieldName) const;
  void RestrictToItemCode(const QString& ItemCode);
  void ClearRestriction();
  bool Restricted() const { return FRestriction.has_value(); }

  const TRowStore& Store() const { return FStore; }

signals:
  // The visible rows changed: opened, restricted or restriction cleared.
  void RowsChanged();
  // The current row moved; Centre asks the grid to show it mid-way (after a Locate match).
  void CurrentChanged(int VisibleRow, bool Centre);

private:
  void Load();
  [[noreturn]] void Fail(const QString& Message) const;
  std::size_t VisibleCount() const;
  int RowOf(int VisibleRow) const;
  std::optional<int> VisibleIndexOf(int Row) const;
  void SetCurrent(int VisibleRow, bool Centre);
  void ShowFromTop();
  void Restrict(std::optional<QString> ItemCode);

  TConnection& FConnection;
  QString FStatement;
  QString FName;
  bool FActive = false;
  TRowStore FStore;
  std::optional<QString> FRestriction;
  std::vector<int> FVisible;  // row numbers while restricted
  int FCurrent = -1;
  bool FEof = true;
  std::unique_ptr<TLookupIndex> FLookup;
};
