#pragma once

#include "labels/template/component.h"
#include "labels/template/data_set.h"

#include <typeinfo>

// A horizontal strip of a page that carries objects; the fill places one
// instance of it per row. A band paints nothing itself.
class TfrxBand : public TfrxReportComponent {
public:
  bool AllowSplit = false;
  TfrxBand* Child = nullptr;  // a child band; the label has none
  bool KeepChild = false;
  QString OutlineText;
  bool Stretched = false;
  bool StartNewPage = false;
  bool PrintChildIfInvisible = false;

  bool operator==(const TfrxBand&) const = default;

protected:
  TfrxBand() = default;
  TfrxBand(const TfrxBand&) = default;
  TfrxBand& operator=(const TfrxBand&) = default;
};

// A band repeated for every row of its dataset.
class TfrxDataBand : public TfrxBand {
public:
  TfrxDataSet* DataSet() const { return FDataSetLink.DataSet(*this); }
  void SetDataSet(TfrxDataSet* DataSet) { FDataSetLink.SetDataSet(DataSet); }
  const QString& DataSetName() const { return FDataSetLink.DataSetName(); }
  void SetDataSetName(const QString& Name) { FDataSetLink.SetDataSetName(Name); }

  int Columns = 0;
  double ColumnWidth = 0;
  double ColumnGap = 0;
  bool FooterAfterEach = false;
  bool KeepFooter = false;
  bool KeepHeader = false;
  bool KeepTogether = false;
  bool PrintIfDetailEmpty = false;
  // Above 0: at most this many instances (and that many without a dataset).
  int RowCount = 0;

  bool operator==(const TfrxDataBand&) const = default;

protected:
  TfrxDataBand() = default;
  TfrxDataBand(const TfrxDataBand&) = default;
  TfrxDataBand& operator=(const TfrxDataBand&) = default;

private:
  TfrxDataSetLink FDataSetLink;
};

// The top-level data band.
class TfrxMasterData final : public TfrxDataBand {
  FRX_COMPONENT_CLASS(TfrxMasterData, "TfrxMasterData")
  TfrxMasterData() = default;

  bool SameAs(const TfrxComponent& Other) const override {
    return typeid(Other) == typeid(TfrxMasterData) && *this == static_cast<const TfrxMasterData&>(Other);
  }
  bool operator==(const TfrxMasterData&) const = default;
};
