#pragma once

#include "labels/template/color.h"
#include "labels/template/component.h"
#include "labels/template/data_set.h"
#include "labels/template/frame.h"

namespace guias {

enum class Align { None, Left, Right, Center, Width, Bottom, Client };
enum class ShiftMode { DontShift, Always, WhenOverlapped };
enum class StretchMode { DontStretch, ActualHeight, MaxHeight };
enum class BrushStyle { Solid, Clear, Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagCross };
enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };

// An object that is drawn on a page: background, frame and a data binding.
// Drawing itself lives with the page drawing (labels/render), which reads
// these properties.
class View : public ReportComponent {
 public:
  // Expands bracketed expressions in tagStr and URL.
  void getData() override;

  // The dataset named by dataSetName, when it exists.
  DataSet* dataSet() const { return m_dataSetLink.dataSet(*this); }
  void setDataSet(DataSet* dataSet) { m_dataSetLink.setDataSet(dataSet); }
  const QString& dataSetName() const { return m_dataSetLink.dataSetName(); }
  void setDataSetName(const QString& name) { m_dataSetLink.setDataSetName(name); }
  // Bound to data: a dataset and a column.
  bool isDataField() const { return dataSet() && !dataField.isEmpty(); }

  void getFillData(FillData& data) const override;
  void setFillData(const FillData& data) override;
  bool operator==(const View&) const = default;
  // Takes over the data binding of Other (a copy that lost its own).
  void copyDataBinding(const View& other);

  Align align = Align::None;
  Color color = clNone;
  BrushStyle brushStyle = BrushStyle::Solid;
  Frame frame;
  ShiftMode shiftMode = ShiftMode::Always;
  bool printable = true;
  QString dataField;
  QString tagStr;
  QString url;
  QString hint;

 protected:
  View() = default;
  View(const View&) = default;
  View& operator=(const View&) = default;

  // Drops DataSet, dataSetName and dataField.
  void clearDataBinding();
  // The report's value of Expression, as text.
  QString calcText(const QString& expression) const;

 private:
  DataSetLink m_dataSetLink;
};

// A view that could grow with its contents. Nothing on the label grows.
class Stretcheable : public View {
 public:
  StretchMode stretchMode = StretchMode::DontStretch;

  bool operator==(const Stretcheable&) const = default;

 protected:
  Stretcheable() = default;
  Stretcheable(const Stretcheable&) = default;
  Stretcheable& operator=(const Stretcheable&) = default;
};

}  // namespace guias
