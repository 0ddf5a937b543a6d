#include "labels/print/print_outcome.h"

#include <algorithm>
#include <limits>

namespace guias {

void PrintOutcome::addProblems(int page, const QStringList& texts) {
  for (const QString& text : texts) {
    const PageProblem problem{page, text};
    // Kept by page, so only the page's own problems are looked through: copies
    // draw a page again, and its problems are kept once.
    const auto [first, after] =
        std::equal_range(problems.begin(), problems.end(), problem,
                         [](const PageProblem& a, const PageProblem& b) { return a.page < b.page; });
    if (std::find(first, after, problem) == after) problems.insert(after, problem);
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
