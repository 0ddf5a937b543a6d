/*
 * Parses text as a signed 32-bit integer, throwing ConvertError on anything else.
 */
#include "app/print_command_errors.h"

#include <limits>

namespace guias {

int strToInt(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const qsizetype firstDigit = i;
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // Allows one past int max so that -2147483648 passes; a larger value breaks out with i short
    // of the end, which fails validity, and long long never overflows.
    if (value > std::numeric_limits<int>::max() + 1LL) break;
  }
  if (negative) value = -value;
  const bool valid = i == text.size() && i > firstDigit && value >= std::numeric_limits<int>::min() &&
                     value <= std::numeric_limits<int>::max();
  if (!valid) throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return static_cast<int>(value);
}

}  // namespace guias
