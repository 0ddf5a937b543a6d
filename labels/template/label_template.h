#pragma once

#include "labels/template/report.h"

#include <memory>

// The built-in label (frxReport1): one 100 × 50 mm page with one master-data
// band over the dataset "frxDBDataset1", carrying the item description, a
// Code 39 barcode, the caption "CODIGO:" and the item code.
//
// The dataset is bound by name, so it may be created before or after the
// report; a fill needs it to exist.
std::unique_ptr<TfrxReport> CreateLabelReport();

// The names of the label's objects.
namespace LabelNames {
inline constexpr auto Report = "frxReport1";
inline constexpr auto DataPage = "Data";
inline constexpr auto Page = "Page1";
inline constexpr auto Band = "MasterData1";
inline constexpr auto BarCode = "BarCode2";
inline constexpr auto Description = "frxDBDataset1DESCRIPCIO";
inline constexpr auto ItemCode = "Memo2";
inline constexpr auto Caption = "Memo3";
inline constexpr auto DataSet = "frxDBDataset1";
}  // namespace LabelNames
