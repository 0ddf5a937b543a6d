#pragma once

#include "labels/template/component.h"
#include "labels/template/data_set.h"

#include <typeinfo>

namespace guias {

// A horizontal strip of a page that carries objects; the fill places one
// instance of it per row. A band paints nothing itself.
class Band : public ReportComponent {
 public:
  bool allowSplit = false;
  Band* child = nullptr;  // a child band; the label has none
  bool keepChild = false;
  QString outlineText;
  bool stretched = false;
  bool startNewPage = false;
  bool printChildIfInvisible = false;

  bool operator==(const Band&) const = default;

 protected:
  Band() = default;
  Band(const Band&) = default;
  Band& operator=(const Band&) = default;
};

// A band repeated for every row of its dataset.
class DataBand : public Band {
 public:
  DataSet* dataSet() const { return m_dataSetLink.dataSet(*this); }
  void setDataSet(DataSet* dataSet) { m_dataSetLink.setDataSet(dataSet); }
  const QString& dataSetName() const { return m_dataSetLink.dataSetName(); }
  void setDataSetName(const QString& name) { m_dataSetLink.setDataSetName(name); }

  int columns = 0;
  double columnWidth = 0;
  double columnGap = 0;
  bool footerAfterEach = false;
  bool keepFooter = false;
  bool keepHeader = false;
  bool keepTogether = false;
  bool printIfDetailEmpty = false;
  // Above 0: at most this many instances (and that many without a dataset).
  int rowCount = 0;

  bool operator==(const DataBand&) const = default;

 protected:
  DataBand() = default;
  DataBand(const DataBand&) = default;
  DataBand& operator=(const DataBand&) = default;

 private:
  DataSetLink m_dataSetLink;
};

// The top-level data band.
class MasterData final : public DataBand {
  GUIAS_COMPONENT_CLASS(MasterData, "TfrxMasterData")
  MasterData() = default;

  bool sameAs(const Component& other) const override {
    return typeid(other) == typeid(MasterData) && *this == static_cast<const MasterData&>(other);
  }
  bool operator==(const MasterData&) const = default;
};

}  // namespace guias
