#include "labels/print/print_outcome.h"

#include <algorithm>
#include <limits>

namespace guias {

void PrintOutcome::addProblems(int page, const QStringList& texts) {
  for (const QString& text : texts) {
    const PageProblem problem{page, text};
    // Copies draw a page again: its problems are kept once.
    if (std::find(problems.begin(), problems.end(), problem) != problems.end()) continue;
    const auto after = std::upper_bound(problems.begin(), problems.end(), page,
                                        [](int value, const PageProblem& p) { return value < p.page; });
    problems.insert(after, problem);
  }
}

QStringList PrintOutcome::problemTexts(int firstPage, int pageCount) const {
  QStringList texts;
  const long long end = static_cast<long long>(firstPage) + pageCount;
  for (const PageProblem& problem : problems)
    if (problem.page >= firstPage && problem.page < end && !texts.contains(problem.text)) texts << problem.text;
  return texts;
}

QStringList PrintOutcome::problemTexts() const { return problemTexts(0, std::numeric_limits<int>::max()); }

}  // namespace guias
