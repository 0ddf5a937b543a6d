#pragma once

#include "labels/template/color.h"
#include "labels/template/component.h"
#include "labels/template/data_set.h"
#include "labels/template/frame.h"

enum TfrxAlign { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient };
enum TfrxShiftMode { smDontShift, smAlways, smWhenOverlapped };
enum TfrxStretchMode { smDontStretch, smActualHeight, smMaxHeight };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TfrxHAlign { haLeft, haRight, haCenter, haBlock };
enum TfrxVAlign { vaTop, vaBottom, vaCenter };

// An object that is drawn on a page: background, frame and a data binding.
// Drawing itself lives with the page drawing (labels/render), which reads
// these properties.
class TfrxView : public TfrxReportComponent {
public:
  // Expands bracketed expressions in TagStr and URL.
  void GetData() override;

  // The dataset named by DataSetName, when it exists.
  TfrxDataSet* DataSet() const { return FDataSetLink.DataSet(*this); }
  void SetDataSet(TfrxDataSet* DataSet) { FDataSetLink.SetDataSet(DataSet); }
  const QString& DataSetName() const { return FDataSetLink.DataSetName(); }
  void SetDataSetName(const QString& Name) { FDataSetLink.SetDataSetName(Name); }
  // Bound to data: a dataset and a column.
  bool IsDataField() const { return DataSet() && !DataField.isEmpty(); }

  void GetFillData(TfrxFillData& Data) const override;
  void SetFillData(const TfrxFillData& Data) override;
  bool operator==(const TfrxView&) const = default;
  // Takes over the data binding of Other (a copy that lost its own).
  void CopyDataBinding(const TfrxView& Other);

  TfrxAlign Align = baNone;
  TColor Color = clNone;
  TBrushStyle BrushStyle = bsSolid;
  TfrxFrame Frame;
  TfrxShiftMode ShiftMode = smAlways;
  bool Printable = true;
  QString DataField;
  QString TagStr;
  QString URL;
  QString Hint;

protected:
  TfrxView() = default;
  TfrxView(const TfrxView&) = default;
  TfrxView& operator=(const TfrxView&) = default;

  // Drops DataSet, DataSetName and DataField.
  void ClearDataBinding();
  // The report's value of Expression, as text.
  QString CalcText(const QString& Expression) const;

private:
  TfrxDataSetLink FDataSetLink;
};

// A view that could grow with its contents. Nothing on the label grows.
class TfrxStretcheable : public TfrxView {
public:
  TfrxStretchMode StretchMode = smDontStretch;

  bool operator==(const TfrxStretcheable&) const = default;

protected:
  TfrxStretcheable() = default;
  TfrxStretcheable(const TfrxStretcheable&) = default;
  TfrxStretcheable& operator=(const TfrxStretcheable&) = default;
};
