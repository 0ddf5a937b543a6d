/*
 * Runs and their running end entries are kept side by side. at() finds an entry's run by binary
 * search over the ends, then finds its page as the remainder within that run's length.
 */
#include "labels/print/page_sequence.h"

#include <QRegularExpression>
#include <algorithm>

namespace guias {

PageSequence PageSequence::parse(const QString& text) {
  PageSequence sequence;
  static const QRegularExpression range(QStringLiteral("^\\s*(\\d+)\\s*(?:-\\s*(\\d+)\\s*)?$"));
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = range.match(part);
    if (!match.hasMatch()) continue;
    const int first = match.captured(1).toInt();
    const int last = match.captured(2).isEmpty() ? first : match.captured(2).toInt();
    sequence.append(first, last);
  }
  return sequence;
}

void PageSequence::append(int first, int last, long long times) {
  if (last < first || times < 1) return;
  const long long length = static_cast<long long>(last) - first + 1;
  m_runs.push_back({first, length});
  // For pages 3-5 three times, appended after 4 entries, the length is 3 and the end becomes 4 + 9
  // = 13.
  m_ends.push_back(size() + length * times);
}

int PageSequence::at(long long entry) const {
  const auto end = std::upper_bound(m_ends.begin(), m_ends.end(), entry);
  if (end == m_ends.end()) return 0;
  const auto run = static_cast<size_t>(end - m_ends.begin());
  const long long start = run == 0 ? 0 : m_ends[run - 1];
  // For entry 10 in that run, start is 4 and the offset is 6; 6 % 3 = 0, so the page is 3.
  return m_runs[run].first + static_cast<int>((entry - start) % m_runs[run].length);
}

}  // namespace guias
