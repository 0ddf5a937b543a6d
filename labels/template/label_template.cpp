#include "labels/template/label_template.h"

#include "labels/template/band.h"
#include "labels/template/barcode_view.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"

namespace {

// Objects are made with their class defaults, given the label's values, then
// attached (in this order, as the definition has it).
template <class T>
T* Attach(std::unique_ptr<T> Object, TfrxComponent* Parent) {
  Object->SetParent(Parent);
  return Object.release();
}

TfrxFont ArialFont(int Height, TFontStyles Style = {}) {
  TfrxFont Font;
  Font.Name = QStringLiteral("Arial");
  Font.Height = Height;
  Font.Color = clBlack;
  Font.Charset = DEFAULT_CHARSET;
  Font.Style = Style;
  return Font;
}

std::unique_ptr<TfrxReportPage> MakePage() {
  auto Page = std::make_unique<TfrxReportPage>();
  Page->SetName(QString::fromLatin1(LabelNames::Page));
  Page->SetPaperWidth(100);
  Page->SetPaperHeight(50);
  Page->SetPaperSize(CustomPaperSize);
  return Page;
}

std::unique_ptr<TfrxMasterData> MakeBand() {
  auto Band = std::make_unique<TfrxMasterData>();
  Band->SetName(QString::fromLatin1(LabelNames::Band));
  Band->SetBounds(0, 18.89765, 377.953, 158.74026);
  Band->SetDataSetName(QString::fromLatin1(LabelNames::DataSet));
  Band->RowCount = 0;
  return Band;
}

std::unique_ptr<TfrxBarCodeView> MakeBarCode() {
  auto BarCode = std::make_unique<TfrxBarCodeView>();
  BarCode->SetName(QString::fromLatin1(LabelNames::BarCode));
  BarCode->SetBounds(18.89765, 37.7953, 129, 86.92915827);
  BarCode->BarType = bcCode39;
  BarCode->Expression = QStringLiteral("<frxDBDataset1.\"CODEBARS\">");
  BarCode->Text = QStringLiteral("12345678");
  BarCode->Rotation = 0;
  BarCode->WideBarRatio = 2.0;
  BarCode->Zoom = 1.0;
  BarCode->SetFont(ArialFont(-11));
  return BarCode;
}

std::unique_ptr<TfrxMemoView> MakeBoundMemo(const char* Name, QRectF Bounds, const QString& Field,
                                            const TfrxFont& Font) {
  auto Memo = std::make_unique<TfrxMemoView>();
  Memo->SetName(QString::fromLatin1(Name));
  Memo->SetBounds(Bounds.x(), Bounds.y(), Bounds.width(), Bounds.height());
  Memo->SetDataSetName(QString::fromLatin1(LabelNames::DataSet));
  Memo->DataField = Field;
  Memo->Memo = QStringList{QStringLiteral("[frxDBDataset1.\"%1\"]").arg(Field)};
  Memo->SetParentFont(false);
  Memo->SetFont(Font);
  return Memo;
}

std::unique_ptr<TfrxMemoView> MakeCaption() {
  auto Memo = std::make_unique<TfrxMemoView>();
  Memo->SetName(QString::fromLatin1(LabelNames::Caption));
  Memo->SetBounds(11.33859, 136.06308, 64.25201, 18.89765);
  Memo->Memo = QStringList{QStringLiteral("CODIGO:")};
  return Memo;
}

}  // namespace

std::unique_ptr<TfrxReport> CreateLabelReport() {
  auto Report = std::make_unique<TfrxReport>();
  Report->SetName(QString::fromLatin1(LabelNames::Report));
  Report->ScriptLanguage = QStringLiteral("PascalScript");
  Report->ScriptText = QStringList{QStringLiteral("begin"), QString(), QStringLiteral("end.")};
  Report->AddDataset(QString::fromLatin1(LabelNames::DataSet));
  Report->DotMatrixReport = false;
  Report->PrintOptions.Printer = QStringLiteral("Default");
  Report->PrintOptions.PrintOnSheet = 0;

  auto Data = std::make_unique<TfrxDataPage>();
  Data->SetName(QString::fromLatin1(LabelNames::DataPage));
  Data->SetWidth(1000);
  Data->SetHeight(1000);
  Attach(std::move(Data), Report.get());

  TfrxReportPage* Page = Attach(MakePage(), Report.get());
  TfrxMasterData* Band = Attach(MakeBand(), Page);
  Attach(MakeBarCode(), Band);
  Attach(MakeBoundMemo(LabelNames::Description, {18.89765, 7.55906, 340.1577, 34.01577}, QStringLiteral("ItemName"),
                       ArialFont(-11)),
         Band);
  Attach(MakeBoundMemo(LabelNames::ItemCode, {83.14966, 136.06308, 207.87415, 18.89765}, QStringLiteral("ItemCode"),
                       ArialFont(-13, fsBold)),
         Band);
  Attach(MakeCaption(), Band);
  return Report;
}
