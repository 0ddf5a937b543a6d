#pragma once

#include <QString>
#include <vector>

namespace guias {

// A symbol as a grid of modules, dark or light: one row for a linear symbol
// (its bars and spaces, each module one narrow width), several for a matrix
// symbol, whose modules are square. Quiet zones are not part of it.
struct ModuleSymbol {
  int columns = 0;
  int rows = 0;
  bool matrix = false;
  std::vector<bool> dark;  // row by row
  QString text;            // the human-readable line of a linear symbol

  bool isDark(int row, int column) const { return dark[static_cast<std::size_t>(row) * columns + column]; }
};

}  // namespace guias
