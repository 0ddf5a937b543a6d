#pragma once

#include "labels/template/color.h"
#include "labels/template/component.h"
#include "labels/template/data_set.h"
#include "labels/template/frame.h"
#include "units/units.h"

#include <QImage>

namespace guias {

enum class PrinterOrientation { Portrait, Landscape };
enum class DuplexMode { None, Vertical, Horizontal, Simplex };

// Paper-size code of a custom size given by paperWidth and paperHeight.
inline constexpr int customPaperSize = 256;
// Bin value that means the printer's own default paper source.
inline constexpr int defaultBin = 7;

class Page : public Component {
 protected:
  Page() = default;
  Page(const Page&) = default;
  Page& operator=(const Page&) = default;
};

// A printed page: paper, margins and the bands on it. Paper sizes and margins
// are in millimetres; the page object's own Width and Height are the paper in
// report units, rounded.
class ReportPage final : public Page {
  GUIAS_COMPONENT_CLASS(ReportPage, "TfrxReportPage")
  // A4 portrait (code 9), no margins.
  ReportPage();

  double paperWidth() const { return m_paperWidth; }
  double paperHeight() const { return m_paperHeight; }
  int paperSize() const { return m_paperSize; }
  // Stores the value rounded to 8 decimals, sets PaperSize to 256 and
  // recomputes Width and Height.
  virtual void setPaperWidth(double millimetres);
  virtual void setPaperHeight(double millimetres);
  // A standard code (below 256) takes its paper from the paper table,
  // swapped for landscape; 256 and above change nothing else.
  virtual void setPaperSize(int code);
  // 10 mm margins and A4, for a page made interactively; the label's page is never given them.
  virtual void setDefaults();

  // The area the fill lays bands out in, in report units, from the unrounded
  // paper and margins: 377.953 × 188.9765 for the label.
  double layoutWidth() const { return (m_paperWidth - leftMargin - rightMargin) * unitsPerMm; }
  double layoutHeight() const { return (m_paperHeight - topMargin - bottomMargin) * unitsPerMm; }

  // The page's own dataset and the number of times it runs without one.
  DataSet* dataSet() const { return m_dataSetLink.dataSet(*this); }
  void setDataSet(DataSet* dataSet) { m_dataSetLink.setDataSet(dataSet); }
  const QString& dataSetName() const { return m_dataSetLink.dataSetName(); }
  void setDataSetName(const QString& name) { m_dataSetLink.setDataSetName(name); }

  PrinterOrientation orientation = PrinterOrientation::Portrait;
  double leftMargin = 0;
  double topMargin = 0;
  double rightMargin = 0;
  double bottomMargin = 0;
  bool mirrorMargins = false;
  int columns = 0;
  double columnWidth = 0;
  int pageCount = 1;
  bool printIfEmpty = true;
  bool titleBeforeHeader = true;
  bool resetPageNumbers = false;
  bool printOnPreviousPage = false;
  bool endlessHeight = false;
  bool endlessWidth = false;
  int bin = defaultBin;
  int binOtherPages = defaultBin;
  DuplexMode duplex = DuplexMode::None;
  Color color = clNone;
  Frame frame;
  QImage backPicture;
  bool backPictureVisible = true;
  bool backPicturePrintable = true;

 private:
  void updateDimensions();

  double m_paperWidth = 0;
  double m_paperHeight = 0;
  int m_paperSize = 0;
  DataSetLink m_dataSetLink;
};

// A container for data components; empty on the label.
class DataPage final : public Page {
  GUIAS_COMPONENT_CLASS(DataPage, "TfrxDataPage")
  DataPage();
};

}  // namespace guias
