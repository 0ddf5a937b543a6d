#pragma once

#include <QString>
#include <vector>

namespace guias {

// The page numbers of a job in the order they print, held as runs of
// consecutive pages each repeated some number of times: a job of a million
// copies of a few labels takes as little memory as one copy. Empty means every
// page, once.
class PageSequence {
 public:
  // Page numbers from text such as "1,3-5": numbers from 1, in the order
  // given; what is not a number or a range is left out.
  static PageSequence parse(const QString& text);

  // Appends the pages First to Last (numbers from 1), Times over; nothing
  // when Last is below First or Times below 1.
  void append(int first, int last, long long times = 1);

  bool empty() const { return m_runs.empty(); }
  long long size() const { return m_ends.empty() ? 0 : m_ends.back(); }
  // The page number at Entry, from 0 to size() - 1.
  int at(long long entry) const;

 private:
  struct Run {
    int first;
    long long length;  // pages in one pass
  };
  std::vector<Run> m_runs;
  std::vector<long long> m_ends;  // entries up to the end of each run
};

}  // namespace guias
