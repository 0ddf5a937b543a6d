#pragma once

#include "labels/template/report.h"

#include <memory>

namespace guias {

// The built-in label (labelReport): one 100 × 50 mm page with one master-data
// band over the dataset "labelDataset", carrying the item description, a
// Code 39 barcode, the caption "CODIGO:" and the item code.
//
// The dataset is bound by name, so it may be created before or after the
// report; a fill needs it to exist.
std::unique_ptr<Report> createLabelReport();

// The names of the label's objects.
namespace LabelNames {
inline constexpr auto report = "frxReport1";
inline constexpr auto dataPage = "Data";
inline constexpr auto page = "Page1";
inline constexpr auto band = "MasterData1";
inline constexpr auto barCode = "BarCode2";
inline constexpr auto description = "frxDBDataset1DESCRIPCIO";
inline constexpr auto itemCode = "Memo2";
inline constexpr auto caption = "Memo3";
inline constexpr auto dataSet = "frxDBDataset1";
}  // namespace LabelNames

}  // namespace guias
