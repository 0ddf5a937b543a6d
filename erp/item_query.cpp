#include "erp/item_query.h"

#include "erp/connection.h"
#include "erp/database_error.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

std::vector<TFieldDef> FieldsOf(const QSqlRecord& Record) {
  std::vector<TFieldDef> Fields;
  for (int I = 0; I < Record.count(); ++I) {
    const QSqlField F = Record.field(I);
    Fields.push_back({F.name(), static_cast<QMetaType::Type>(F.metaType().id()), F.length()});
  }
  return Fields;
}

}  // namespace

TItemQuery::TItemQuery(TConnection& Connection, QString Statement, QString Name)
    : FConnection(Connection), FStatement(std::move(Statement)), FName(std::move(Name)) {}

void TItemQuery::Fail(const QString& Message) const { throw EDatabaseError(FName + QStringLiteral(": ") + Message); }

void TItemQuery::Open() {
  if (FActive) return;
  if (!FConnection.Connected()) FConnection.Open();
  Load();
  FActive = true;
  ShowFromTop();
}

void TItemQuery::Load() {
  QSqlQuery Query(FConnection.Database());
  Query.setForwardOnly(true);
  const auto ClientError = [&] {
    const QSqlError E = Query.lastError();
    const QString Text = E.databaseText().trimmed().isEmpty() ? E.driverText() : E.databaseText();
    return EDatabaseError(FConnection.Sanitized(Text.trimmed()));
  };
  if (!Query.exec(FStatement)) throw ClientError();
  TRowStore Store;
  Store.SetFields(FieldsOf(Query.record()));
  while (Query.next()) {
    for (int I = 0; I < Store.FieldCount(); ++I) Store.AppendCell(I, Query.value(I));
    Store.EndRow();
  }
  if (Query.lastError().isValid()) throw ClientError();
  FStore = std::move(Store);
}

std::size_t TItemQuery::VisibleCount() const {
  if (!FActive) return 0;
  return FRestriction ? FVisible.size() : static_cast<std::size_t>(FStore.RowCount());
}

int TItemQuery::RowOf(int VisibleRow) const { return FRestriction ? FVisible[VisibleRow] : VisibleRow; }

std::optional<int> TItemQuery::VisibleIndexOf(int Row) const {
  if (!FRestriction) return Row;
  for (std::size_t I = 0; I < FVisible.size(); ++I)
    if (FVisible[I] == Row) return static_cast<int>(I);
  return std::nullopt;
}

QVariant TItemQuery::VisibleValue(int VisibleRow, int Column) const {
  return FStore.Value(RowOf(VisibleRow), Column);
}

QStringView TItemQuery::VisibleText(int VisibleRow, int Column) const {
  return FStore.Text(RowOf(VisibleRow), Column);
}

QVariant TItemQuery::FieldValue(int Index) const {
  if (FCurrent < 0 || Index < 0 || Index >= FieldCount()) return QVariant();
  return VisibleValue(FCurrent, Index);
}

void TItemQuery::SetCurrent(int VisibleRow, bool Centre) {
  FCurrent = VisibleRow;
  FEof = VisibleRow < 0;
  emit CurrentChanged(VisibleRow, Centre);
}

void TItemQuery::ShowFromTop() {
  emit RowsChanged();
  SetCurrent(VisibleCount() > 0 ? 0 : -1, false);
}

void TItemQuery::MoveTo(int VisibleRow) {
  if (VisibleRow >= 0 && VisibleRow < RecordCount()) SetCurrent(VisibleRow, false);
}

void TItemQuery::First() { SetCurrent(VisibleCount() > 0 ? 0 : -1, false); }

void TItemQuery::Next() {
  if (FCurrent + 1 < RecordCount()) {
    SetCurrent(FCurrent + 1, false);
  } else {
    FEof = true;
  }
}

bool TItemQuery::Locate(const QString& FieldName, const QString& Text, TLocateOptions Options) {
  if (!FActive) Fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
  try {
    const int Column = FindField(FieldName);
    if (Column < 0) return false;
    if (!FLookup || FLookup->Column() != Column) FLookup = std::make_unique<TLookupIndex>(FStore, Column);
    const bool Partial = Options.testFlag(loPartialKey) && !Text.isEmpty();
    const std::optional<int> Row = Options.testFlag(loCaseInsensitive)
                                       ? FLookup->FindFirstIgnoringCase(Text, Partial)
                                       : FLookup->FindFirst(Text, Partial);
    const std::optional<int> Visible = Row ? VisibleIndexOf(*Row) : std::nullopt;
    if (!Visible) return false;
    SetCurrent(*Visible, true);
    return true;
  } catch (const std::exception&) {
    return false;  // any failure inside the match counts as no match
  }
}

QVariant TItemQuery::FieldValues(const QString& FieldName) const {
  const int Column = FActive ? FindField(FieldName) : -1;
  if (Column < 0) Fail(QStringLiteral("Field '%1' not found").arg(FieldName));
  return FieldValue(Column);
}

void TItemQuery::Restrict(std::optional<QString> ItemCode) {
  FRestriction = std::move(ItemCode);
  FVisible.clear();
  FLookup.reset();
  if (FRestriction) {
    const int Column = FindField(QStringLiteral("ItemCode"));
    for (int Row = 0; Column >= 0 && Row < FStore.RowCount(); ++Row)
      if (!FStore.IsNull(Row, Column) && FStore.Text(Row, Column) == *FRestriction) FVisible.push_back(Row);
  }
  ShowFromTop();
}

void TItemQuery::RestrictToItemCode(const QString& ItemCode) {
  if (FRestriction == ItemCode) return;
  Restrict(ItemCode);
}

void TItemQuery::ClearRestriction() {
  if (!FRestriction) return;
  Restrict(std::nullopt);
}
