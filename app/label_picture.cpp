/*
 * Makes one printer-resolution picture of the label for the current row. draw first fills the
 * label's own copy: it lends m_row to the shared DbDataSet for the fill and gives back what the
 * dataset held before, even when the fill throws. It then rasterises page 0 of the preview pages.
 * The page's paper size in millimetres becomes pixels at Dpi, and the report's own units are
 * scaled by Dpi over reportPixelsPerInch.
 */
#include "app/label_picture.h"

#include "labels/fill/db_data_set.h"
#include "labels/fill/engine.h"
#include "labels/render/page_draw.h"
#include "labels/render/text_drawer.h"
#include "labels/template/page.h"
#include "labels/template/report.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/raster_page.h"
#include "units/units.h"

namespace guias {

LabelPicture::LabelPicture(const Report& label, DbDataSet& dataSet, RowSource& items)
    : m_textDrawer(std::make_unique<TextDrawer>()), m_label(label.snapshot()), m_dataSet(dataSet), m_row(items) {
  installEngine(*m_label, m_variables);
  // Errors of the fill are the print's to show; the window processes no
  // message in the middle of a picture.
  m_label->engineOptions.enableThreadSafe = true;
  m_label->bindDatasets();
}

LabelPicture::~LabelPicture() = default;

void LabelPicture::fill() {
  RowSource* const lent = m_dataSet.dataSet;
  m_dataSet.dataSet = &m_row;
  try {
    m_label->prepareReport(true);
  } catch (...) {
    m_dataSet.dataSet = lent;
    throw;
  }
  m_dataSet.dataSet = lent;
}

LabelPicture::Frame LabelPicture::draw(int dpi) {
  fill();
  Frame frame;
  PreviewPages& pages = m_label->previewPages();
  const std::unique_ptr<ReportPage> page = pages.getPage(0);
  // With no page, or a page of empty size, the Frame's dots stay null and it lists no problems.
  if (!page) return frame;
  const QSize pixels(mmToPixels(page->paperWidth(), dpi), mmToPixels(page->paperHeight(), dpi));
  if (pixels.isEmpty()) return frame;
  RasterPage::refuseOversize(pixels, dpi);
  RasterPage raster(pixels, dpi);
  {
    // The canvas goes out of scope before the dots are taken from the raster.
    QtCanvas canvas(raster.painter(), /*printer=*/true);
    const double scale = static_cast<double>(dpi) / reportPixelsPerInch;
    frame.problems = drawPage(pages, 0, canvas, DeviceMapping{scale, scale, 0, 0}, {*m_textDrawer, m_variables});
  }
  frame.dots = raster.dots();
  return frame;
}

}  // namespace guias
