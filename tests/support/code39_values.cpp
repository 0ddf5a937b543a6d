/*
 * Builds count Code 39 test strings: ten fixed values covering digits, every symbol character and
 * spaces, then pseudo-random ones of 1 to 20 characters from the 43-character set. A fixed seed
 * makes the list the same on every run. The last step cuts the list to count, so a count under ten
 * gives a prefix of the fixed values.
 */
#include "tests/support/code39_values.h"

#include <cstdint>

namespace guias {

namespace {

const char dataSet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr std::uint32_t dataSetSize = sizeof dataSet - 1;

// A small linear congruential generator, so the values do not depend on the
// standard library's distributions.
class Seeded {
 public:
  explicit Seeded(std::uint32_t seed) : m_state(seed) {}
  std::uint32_t below(std::uint32_t bound) {
    m_state = m_state * 1664525u + 1013904223u;
    // The low eight bits of the state are dropped before the modulo.
    return (m_state >> 8) % bound;
  }

 private:
  std::uint32_t m_state;
};

}  // namespace

std::vector<QString> code39Values(int count) {
  std::vector<QString> values = {
      QStringLiteral("7501234567890"),
      QStringLiteral("AB-12.5/X+%"),
      QStringLiteral("PZA 100"),
      QStringLiteral("$19.99"),
      QStringLiteral("%"),
      QStringLiteral("A/B+C%D$E"),
      QStringLiteral("0"),
      QStringLiteral("ZZZZZZZZZZZZZZZZZZZZ"),
      QStringLiteral("1 2 3 $ / + %"),
      QStringLiteral("-.-.-"),
  };
  Seeded random(39);
  while (static_cast<int>(values.size()) < count) {
    const std::uint32_t length = 1 + random.below(20);
    QString value;
    for (std::uint32_t i = 0; i < length; ++i) {
      const bool edge = i == 0 || i + 1 == length;
      char c = dataSet[random.below(dataSetSize)];
      while (edge && c == ' ') c = dataSet[random.below(dataSetSize)];
      value += QLatin1Char(c);
    }
    values.push_back(value);
  }
  values.resize(static_cast<size_t>(count));
  return values;
}

}  // namespace guias
