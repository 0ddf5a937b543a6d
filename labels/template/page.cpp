#include "labels/template/page.h"

#include <QPageSize>

namespace {

constexpr int A4PaperSize = 9;

}  // namespace

TfrxReportPage::TfrxReportPage() { SetPaperSize(A4PaperSize); }

void TfrxReportPage::SetPaperWidth(double Millimetres) {
  FPaperWidth = RoundTo8Decimals(Millimetres);
  FPaperSize = CustomPaperSize;
  UpdateDimensions();
}

void TfrxReportPage::SetPaperHeight(double Millimetres) {
  FPaperHeight = RoundTo8Decimals(Millimetres);
  FPaperSize = CustomPaperSize;
  UpdateDimensions();
}

void TfrxReportPage::SetPaperSize(int Code) {
  FPaperSize = Code;
  if (Code >= CustomPaperSize) return;
  // The paper table is the printing system's, keyed by the same codes.
  const QPageSize::PageSizeId Id = QPageSize::id(Code);
  if (Id == QPageSize::Custom) return;
  const QSizeF Size = QPageSize(Id).size(QPageSize::Millimeter);
  const bool Landscape = Orientation == poLandscape;
  FPaperWidth = Landscape ? Size.height() : Size.width();
  FPaperHeight = Landscape ? Size.width() : Size.height();
  UpdateDimensions();
}

void TfrxReportPage::SetDefaults() {
  LeftMargin = TopMargin = RightMargin = BottomMargin = 10;
  SetPaperSize(A4PaperSize);
}

void TfrxReportPage::UpdateDimensions() {
  SetWidth(static_cast<double>(RoundHalfEven(FPaperWidth * UnitsPerMm)));
  SetHeight(static_cast<double>(RoundHalfEven(FPaperHeight * UnitsPerMm)));
}

TfrxDataPage::TfrxDataPage() {
  SetWidth(1000);
  SetHeight(1000);
}
