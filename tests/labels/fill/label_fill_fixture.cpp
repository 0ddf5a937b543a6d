#include "tests/labels/fill/label_fill_fixture.h"

#include "labels/template/band.h"

TLabelFill::TLabelFill(const TRows& Rows, bool OpenItems)
    : Db(Rows),
      Connection(TConnectionSettings::SQLiteFile(Db.Path())),
      QueryGuias(Connection, QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY rowid")),
      EnlaceSAP(&QueryGuias) {
  if (OpenItems) QueryGuias.Open();
  NameAsLabelDataSet(frxDBDataset1);
  frxDBDataset1.DataSource = &EnlaceSAP;
  Report = CreateLabelReport();
  Engine = &InstallEngine(*Report);
}

TLabelPage TLabelFill::Page(int Index) {
  TLabelPage Result;
  const auto Built = Report->PreviewPages().GetPage(Index);
  Result.Bands = static_cast<int>(Built->Objects().size());
  if (Result.Bands == 0) return Result;
  const TfrxComponent* Band = Built->Objects().front();
  Result.BandTop = Band->Top();
  for (const TfrxComponent* Object : Band->Objects()) {
    if (auto* Code = dynamic_cast<const TfrxBarCodeView*>(Object)) Result.BarCode = Code->Text;
    auto* Memo = dynamic_cast<const TfrxMemoView*>(Object);
    if (!Memo) continue;
    if (Memo->Name() == QLatin1String("frxDBDataset1DESCRIPCIO")) Result.Description = Memo->Memo;
    if (Memo->Name() == QLatin1String("Memo2")) Result.ItemCode = Memo->Memo;
    if (Memo->Name() == QLatin1String("Memo3")) Result.Caption = Memo->Memo;
  }
  return Result;
}

std::vector<TLabelPage> TLabelFill::Pages() {
  std::vector<TLabelPage> Result;
  for (int I = 0; I < Report->PreviewPages().GetCount(); ++I) Result.push_back(Page(I));
  return Result;
}
