#include "platform/canvas.h"

int TCanvas::TextWidth(const QString& Text) {
  const std::vector<int> Cumulative = CumulativeAdvances(Text);
  return Cumulative.empty() ? 0 : Cumulative.back();
}

std::vector<int> AdvancesFromCumulative(const std::vector<int>& Cumulative) {
  std::vector<int> Advances(Cumulative.size());
  int Previous = 0;
  for (size_t i = 0; i < Cumulative.size(); ++i) {
    Advances[i] = Cumulative[i] - Previous;
    Previous = Cumulative[i];
  }
  return Advances;
}
