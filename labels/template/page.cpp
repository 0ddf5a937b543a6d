/*
 * Keeps a report page's paper size, paper code and object size in step. Setting a width or height
 * marks the paper custom. Setting a standard code looks the paper up in Qt's page-size table by
 * its Windows paper code, swapped for landscape. Each path that changes the paper ends in
 * updateDimensions, which sets Width and Height to the paper in report units, rounded half to
 * even. Orientation is read only when a code is set, so changing it later does not swap the paper.
 */
#include "labels/template/page.h"

#include <QPageSize>

namespace guias {

namespace {

constexpr int a4PaperSize = 9;

}  // namespace

ReportPage::ReportPage() { setPaperSize(a4PaperSize); }

void ReportPage::setPaperWidth(double millimetres) {
  m_paperWidth = roundTo8Decimals(millimetres);
  m_paperSize = customPaperSize;
  updateDimensions();
}

void ReportPage::setPaperHeight(double millimetres) {
  m_paperHeight = roundTo8Decimals(millimetres);
  m_paperSize = customPaperSize;
  updateDimensions();
}

void ReportPage::setPaperSize(int code) {
  m_paperSize = code;
  // Custom codes keep the stored width and height and recompute nothing.
  if (code >= customPaperSize) return;
  // The paper table is the printing system's, keyed by the same codes.
  const QPageSize::PageSizeId id = QPageSize::id(code);
  // A code the table does not know is stored, but the paper stays as it was.
  if (id == QPageSize::Custom) return;
  const QSizeF size = QPageSize(id).size(QPageSize::Millimeter);
  const bool landscape = orientation == PrinterOrientation::Landscape;
  m_paperWidth = landscape ? size.height() : size.width();
  m_paperHeight = landscape ? size.width() : size.height();
  updateDimensions();
}

void ReportPage::setDefaults() {
  leftMargin = topMargin = rightMargin = bottomMargin = 10;
  setPaperSize(a4PaperSize);
}

void ReportPage::updateDimensions() {
  // 100 mm is 377.953 report units, stored as Width 378.
  setWidth(static_cast<double>(roundHalfEven(m_paperWidth * unitsPerMm)));
  setHeight(static_cast<double>(roundHalfEven(m_paperHeight * unitsPerMm)));
}

DataPage::DataPage() {
  setWidth(1000);
  setHeight(1000);
}

}  // namespace guias
