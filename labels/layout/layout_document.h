#pragma once

#include "labels/template/report.h"

#include <QString>
#include <memory>

namespace guias {

// Reads the gLabels 3 document at Path (XML, gzip-compressed or not) into a
// label report shaped like the built-in one: one page the size of the
// document's sheet, one master-data band over the dataset "frxDBDataset1",
// and on it one object per document object, in the document's order. Merge
// fields name columns of the item query; a column the query lacks is the
// fill's "Field not found" error, as on the built-in label.
//
// Whatever the document holds that this program would not draw as the
// designer does (several labels per sheet, shadows, colours taken from
// fields, mixed fonts in one text, turns other than quarter turns, ...) is
// refused: throws LayoutError naming the file, the element and its line.
std::unique_ptr<Report> readLayoutDocument(const QString& path);

}  // namespace guias
