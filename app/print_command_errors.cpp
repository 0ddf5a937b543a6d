#include "app/print_command_errors.h"

#include <limits>

int StrToInt(const QString& Text) {
  qsizetype I = 0;
  while (I < Text.size() && Text[I] == u' ') ++I;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == u'+' || Text[I] == u'-')) Negative = Text[I++] == u'-';
  const qsizetype FirstDigit = I;
  long long Value = 0;
  for (; I < Text.size() && Text[I] >= u'0' && Text[I] <= u'9'; ++I) {
    Value = Value * 10 + (Text[I].unicode() - u'0');
    if (Value > std::numeric_limits<int>::max() + 1LL) break;
  }
  if (Negative) Value = -Value;
  const bool Valid = I == Text.size() && I > FirstDigit && Value >= std::numeric_limits<int>::min() &&
                     Value <= std::numeric_limits<int>::max();
  if (!Valid) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
  return static_cast<int>(Value);
}
