#pragma once

#include "labels/template/color.h"
#include "labels/template/component.h"
#include "labels/template/data_set.h"
#include "labels/template/frame.h"
#include "labels/template/units.h"

#include <QImage>

enum TPrinterOrientation { poPortrait, poLandscape };
enum TfrxDuplexMode { dmNone, dmVertical, dmHorizontal, dmSimplex };

// Paper-size code of a custom size given by PaperWidth and PaperHeight.
inline constexpr int CustomPaperSize = 256;
// Bin value that means the printer's own default paper source.
inline constexpr int DefaultBin = 7;

class TfrxPage : public TfrxComponent {
protected:
  TfrxPage() = default;
  TfrxPage(const TfrxPage&) = default;
  TfrxPage& operator=(const TfrxPage&) = default;
};

// A printed page: paper, margins and the bands on it. Paper sizes and margins
// are in millimetres; the page object's own Width and Height are the paper in
// report units, rounded.
class TfrxReportPage final : public TfrxPage {
  FRX_COMPONENT_CLASS(TfrxReportPage, "TfrxReportPage")
  // A4 portrait (code 9), no margins.
  TfrxReportPage();

  double PaperWidth() const { return FPaperWidth; }
  double PaperHeight() const { return FPaperHeight; }
  int PaperSize() const { return FPaperSize; }
  // Stores the value rounded to 8 decimals, sets PaperSize to 256 and
  // recomputes Width and Height.
  virtual void SetPaperWidth(double Millimetres);
  virtual void SetPaperHeight(double Millimetres);
  // A standard code (below 256) takes its paper from the paper table,
  // swapped for landscape; 256 and above change nothing else.
  virtual void SetPaperSize(int Code);
  // 10 mm margins and A4, for a page made interactively; the label's page is never given them.
  virtual void SetDefaults();

  // The area the fill lays bands out in, in report units, from the unrounded
  // paper and margins: 377.953 × 188.9765 for the label.
  double LayoutWidth() const { return (FPaperWidth - LeftMargin - RightMargin) * UnitsPerMm; }
  double LayoutHeight() const { return (FPaperHeight - TopMargin - BottomMargin) * UnitsPerMm; }

  // The page's own dataset and the number of times it runs without one.
  TfrxDataSet* DataSet() const { return FDataSetLink.DataSet(*this); }
  void SetDataSet(TfrxDataSet* DataSet) { FDataSetLink.SetDataSet(DataSet); }
  const QString& DataSetName() const { return FDataSetLink.DataSetName(); }
  void SetDataSetName(const QString& Name) { FDataSetLink.SetDataSetName(Name); }

  TPrinterOrientation Orientation = poPortrait;
  double LeftMargin = 0;
  double TopMargin = 0;
  double RightMargin = 0;
  double BottomMargin = 0;
  bool MirrorMargins = false;
  int Columns = 0;
  double ColumnWidth = 0;
  int PageCount = 1;
  bool PrintIfEmpty = true;
  bool TitleBeforeHeader = true;
  bool ResetPageNumbers = false;
  bool PrintOnPreviousPage = false;
  bool EndlessHeight = false;
  bool EndlessWidth = false;
  int Bin = DefaultBin;
  int BinOtherPages = DefaultBin;
  TfrxDuplexMode Duplex = dmNone;
  TColor Color = clNone;
  TfrxFrame Frame;
  QImage BackPicture;
  bool BackPictureVisible = true;
  bool BackPicturePrintable = true;

private:
  void UpdateDimensions();

  double FPaperWidth = 0;
  double FPaperHeight = 0;
  int FPaperSize = 0;
  TfrxDataSetLink FDataSetLink;
};

// A container for data components; empty on the label.
class TfrxDataPage final : public TfrxPage {
  FRX_COMPONENT_CLASS(TfrxDataPage, "TfrxDataPage")
  TfrxDataPage();
};
