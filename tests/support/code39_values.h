#pragma once

#include <QString>
#include <vector>

namespace guias {

// Made-up barcode values over the whole Code 39 data set (digits, capitals,
// space and - . $ / + %), 1 to 20 characters, the same on every run. The
// first ones hold each sign and the shortest and longest lengths; the rest
// come from a seeded generator. No value starts or ends with a space.
std::vector<QString> code39Values(int count);

}  // namespace guias
