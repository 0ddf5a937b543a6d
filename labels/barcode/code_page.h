#pragma once

#include <QString>
#include <string>

namespace guias {

// The barcode encodes 8-bit characters of the system's code page, which for
// the ERP's Spanish Windows clients is Windows-1252. A character without an
// 8-bit form becomes "?".
std::string toSystemCodePage(const QString& text);
QString fromSystemCodePage(const std::string& text);

}  // namespace guias
