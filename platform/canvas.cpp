#include "platform/canvas.h"

namespace guias {

int Canvas::textWidth(const QString& text) {
  const std::vector<int> cumulative = cumulativeAdvances(text);
  return cumulative.empty() ? 0 : cumulative.back();
}

std::vector<int> advancesFromCumulative(const std::vector<int>& cumulative) {
  std::vector<int> advances(cumulative.size());
  int previous = 0;
  for (size_t i = 0; i < cumulative.size(); ++i) {
    advances[i] = cumulative[i] - previous;
    previous = cumulative[i];
  }
  return advances;
}

}  // namespace guias
