/*
 * Presents a TRowSource to the report engine as a TfrxCustomDBDataSet. Initialize chooses FDS.
 * Open, reached lazily through EnsureOpen, opens a TItemQuery that is not active, builds a
 * case-insensitively sorted column list and saves the current row when the range starts or ends
 * there. Row position and count are read only through TItemQuery. For any other TRowSource,
 * CurrentRow is -1, MoveToRow does nothing and RecordCount is 0. Missing columns go to the
 * report's error list, except in GetDisplayText when the list is empty.
 */
#include "labels/fill/db_dataset.h"

#include "erp/data_source.h"
#include "erp/item_query.h"
#include "erp/row_source.h"
#include "labels/template/custom_engine.h"
#include "labels/template/frx_error.h"
#include "labels/template/label_template.h"
#include "labels/template/report.h"
#include "labels/template/value_text.h"

#include <algorithm>

namespace {

// Text columns longer than the longest fixed-length text the server knows
// (4000 wide characters) are long-text columns.
constexpr int MaxShortTextLength = 4000;

// A byte array is always long; a string is long only above 4000, so exactly 4000 stays short.
bool IsLongColumn(const TFieldDef& Def) {
  return Def.Type == QMetaType::QByteArray || (Def.Type == QMetaType::QString && Def.Size > MaxShortTextLength);
}

bool LessIgnoringCase(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; }

}  // namespace

void TfrxDBDataset::Initialize() {
  FDS = DataSet;
  // DataSet takes priority; DataSource is used only when it has a dataset of its own.
  if (!FDS && DataSource && DataSource->DataSet()) FDS = DataSource->DataSet();
  if (!FDS) throw EfrxError(QStringLiteral("DataSet %1 is not connected to data").arg(Name()));
  // The item dataset never closes while a fill runs, so the column list is
  // built once per run, at Open.
  FEof = false;
  // Clearing FInitialized makes the next EnsureOpen run Open and rebuild the columns.
  FInitialized = false;
}

void TfrxDBDataset::Finalize() {
  // Returns the query's cursor to the row saved at Open; for a non-query source FSavedRow is
  // already -1.
  if (FDS && FSavedRow >= 0) MoveToRow(FSavedRow);
  FSavedRow = -1;
  if (CloseDataSource) Close();
  FInitialized = false;
}

void TfrxDBDataset::Open() {
  // Makes Open idempotent until Close, Finalize or Initialize clears the flag.
  if (FInitialized) return;
  if (!FDS) Initialize();
  FInitialized = true;
  // Only a TItemQuery is opened here; any other inactive source stays inactive, which leaves the
  // column list empty.
  if (!FDS->Active()) {
    if (auto* Query = dynamic_cast<TItemQuery*>(FDS)) Query->Open();
  }
  BuildColumnList();
  // For a non-query source CurrentRow gives -1, so a Current begin falls back to First and a
  // Current end never stops the walk early.
  FSavedRow = (RangeBegin == rbCurrent || RangeEnd == reCurrent) ? CurrentRow() : -1;
}

void TfrxDBDataset::Close() {
  // The item dataset stays open for the window's life; there is nothing to close.
  FInitialized = false;
}

void TfrxDBDataset::EnsureOpen() {
  if (!FInitialized) Open();
}

// Without aliases each field is listed under its own name. Otherwise lines read "Alias=Field", a
// line without '=' names both, and aliases starting with '-' are hidden: "-Cost=COST" is skipped.
// Names equal but for case keep the first entry.
void TfrxDBDataset::BuildColumnList() {
  FColumns.clear();
  if (!FDS->Active()) return;
  const auto Add = [this](const QString& Name, int Index) {
    const auto At = std::lower_bound(FColumns.begin(), FColumns.end(), Name,
                                     [](const TColumn& C, const QString& N) { return LessIgnoringCase(C.Name, N); });
    if (At != FColumns.end() && At->Name.compare(Name, Qt::CaseInsensitive) == 0) return;
    FColumns.insert(At, {Name, Index});
  };
  if (FieldAliases.isEmpty()) {
    for (int I = 0; I < FDS->FieldCount(); ++I) Add(FDS->FieldDef(I).Name, I);
    return;
  }
  for (const QString& Line : FieldAliases) {
    const qsizetype Equals = Line.indexOf(u'=');
    const QString Alias = Equals < 0 ? Line : Line.left(Equals);
    const QString Field = Equals < 0 ? Line : Line.mid(Equals + 1);
    // An alias for an unknown field is stored with index -1, so FindColumn reports it as not
    // found.
    if (!Alias.startsWith(u'-')) Add(Alias, FDS->FindField(Field));
  }
}

// Binary search with the ordering Add inserts by; -1 for a name not listed.
int TfrxDBDataset::FindColumn(const QString& Name) const {
  const auto At = std::lower_bound(FColumns.begin(), FColumns.end(), Name,
                                   [](const TColumn& C, const QString& N) { return LessIgnoringCase(C.Name, N); });
  if (At == FColumns.end() || At->Name.compare(Name, Qt::CaseInsensitive) != 0) return -1;
  return At->Index;
}

// Builds UserName."Index", the same form the engine parses for dataset fields.
QString TfrxDBDataset::QuotedName(const QString& Index) const {
  return UserName() + QStringLiteral(".\"") + Index + u'"';
}

void TfrxDBDataset::ReportError(const QString& Text) const {
  // With no report reference the error is dropped.
  if (!ReportRef) return;
  const TfrxCustomEngine* Engine = ReportRef->Engine();
  const QString Object = Engine ? Engine->CurObject : QString();
  ReportRef->Errors().Add(Object.isEmpty() ? Text : Object + QStringLiteral(": ") + Text);
}

// -1 means the position is unknown; Open then stores no saved row.
int TfrxDBDataset::CurrentRow() const {
  const auto* Query = dynamic_cast<const TItemQuery*>(FDS);
  return Query ? Query->RecNo() : -1;
}

void TfrxDBDataset::MoveToRow(int Row) {
  if (auto* Query = dynamic_cast<TItemQuery*>(FDS)) Query->MoveTo(Row);
}

void TfrxDBDataset::First() {
  EnsureOpen();
  // With RangeBegin == rbCurrent the walk starts on the saved row instead of the first.
  if (RangeBegin == rbCurrent && FSavedRow >= 0)
    MoveToRow(FSavedRow);
  else
    FDS->First();
  FEof = false;
  FCounter = 0;
}

void TfrxDBDataset::Next() {
  EnsureOpen();
  FEof = false;
  // With reCurrent, arriving on the saved row ends the walk without moving past it.
  if (RangeEnd == reCurrent && FSavedRow >= 0 && CurrentRow() == FSavedRow) {
    FEof = true;
    return;
  }
  FDS->Next();
  ++FCounter;
  // With RangeEndCount 2: First is counter 0, then two calls to Next reach 2 and set eof, so two
  // rows are read.
  if (RangeEnd == reCount && FCounter >= RangeEndCount) FEof = true;
}

bool TfrxDBDataset::Eof() {
  EnsureOpen();
  // The count test is repeated so that RangeEndCount 0 is eof right after First.
  return FDS->Eof() || FEof || (RangeEnd == reCount && FCounter >= RangeEndCount);
}

QVariant TfrxDBDataset::GetValue(const QString& Index) {
  EnsureOpen();
  const int Column = FindColumn(Index);
  // A missing column gives a null QVariant and an error entry; no exception.
  if (Column < 0) {
    ReportError(QStringLiteral("Field not found: ") + QuotedName(Index));
    return QVariant();
  }
  // The rows hold text, numbers as the driver gave them, or null: the value
  // goes out as it is.
  return FDS->FieldValue(Column);
}

QString TfrxDBDataset::GetDisplayText(const QString& Index) {
  EnsureOpen();
  // An inactive source shows the quoted field name as its text.
  if (!FDS->Active()) return QuotedName(Index);
  if (FColumns.empty()) {
    const int Column = FDS->FindField(Index);
    // With an empty column list the source's own field lookup is used, and a miss throws.
    if (Column < 0) throw EfrxError(FDS->Name() + QStringLiteral(": Field '%1' not found").arg(Index));
    return VarToStr(FDS->FieldValue(Column));
  }
  const int Column = FindColumn(Index);
  if (Column < 0) {
    const QString Text = QStringLiteral("Field not found: ") + QuotedName(Index);
    ReportError(Text);
    // Returns the error text, so the missing field shows up in the printed text.
    return Text;
  }
  return VarToStr(FDS->FieldValue(Column));
}

TfrxFieldType TfrxDBDataset::GetFieldType(const QString& Index) {
  EnsureOpen();
  const int Column = FindColumn(Index);
  // An unknown column is typed Numeric, silently.
  if (Column < 0) return fftNumeric;
  switch (FDS->FieldDef(Column).Type) {
    case QMetaType::QString:
    case QMetaType::QChar:
      return fftString;
    case QMetaType::Bool:
      return fftBoolean;
    default:
      return fftNumeric;
  }
}

bool TfrxDBDataset::IsBlobField(const QString& Index) {
  EnsureOpen();
  const int Column = FindColumn(Index);
  return Column >= 0 && IsLongColumn(FDS->FieldDef(Column));
}

void TfrxDBDataset::AssignBlobTo(const QString& Index, QStringList& Lines) {
  EnsureOpen();
  const int Column = FindColumn(Index);
  if (Column < 0) return;
  const QVariant Value = FDS->FieldValue(Column);
  // Byte arrays are decoded with the local 8-bit codec, other values by VarToStr; a missing column
  // leaves Lines unchanged.
  const QString Text = Value.typeId() == QMetaType::QByteArray ? QString::fromLocal8Bit(Value.toByteArray())
                                                               : VarToStr(Value);
  Lines = SplitLines(Text);
}

void TfrxDBDataset::GetFieldList(QStringList& List) {
  EnsureOpen();
  List.clear();
  // Lists aliases in sorted order, not the source's field names.
  for (const TColumn& C : FColumns) List << C.Name;
}

int TfrxDBDataset::RecordCount() {
  EnsureOpen();
  const auto* Query = dynamic_cast<const TItemQuery*>(FDS);
  // Only a TItemQuery can count its rows; any other source reports 0.
  return Query ? Query->RecordCount() : 0;
}

// Name and user name both become the label dataset name the label's expressions use.
void NameAsLabelDataSet(TfrxDBDataset& DataSet) {
  DataSet.SetName(QString::fromLatin1(LabelNames::DataSet));
  DataSet.SetUserName(QString::fromLatin1(LabelNames::DataSet));
}
