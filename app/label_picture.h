#pragma once

#include "app/current_row_source.h"
#include "labels/template/variables.h"

#include <QImage>
#include <QStringList>
#include <memory>

namespace guias {

class DbDataSet;
class Report;
class TextDrawer;

// The label of the current item as a printer receives it: the label filled
// from that one row, drawn at the printer's resolution and made one bit a
// pixel. Works on a copy of the label, so the report that prints is never
// touched; the fill reads the rows through the label's dataset, lent for the
// fill and given back. It has a text drawer and variables of its own (none
// set), so a picture never shares drawing state with a print.
class LabelPicture {
 public:
  struct Frame {
    QImage dots;                // Format_Mono, at the resolution asked for; null when no page was made
    QStringList problems;  // met while drawing: why a symbol is not drawn, as printing reports it
  };

  LabelPicture(const Report& label, DbDataSet& dataSet, RowSource& items);
  ~LabelPicture();
  LabelPicture(const LabelPicture&) = delete;
  LabelPicture& operator=(const LabelPicture&) = delete;

  // The current row's values: the same values make the same picture.
  QVariantList rowValues() const { return m_row.values(); }
  // Fills and draws the label of the current row at Dpi (the same across and
  // down). Never lets the window process messages meanwhile.
  Frame draw(int dpi);

 private:
  void fill();

  Variables m_variables;
  std::unique_ptr<TextDrawer> m_textDrawer;
  std::unique_ptr<Report> m_label;
  DbDataSet& m_dataSet;
  CurrentRowSource m_row;
};

}  // namespace guias
