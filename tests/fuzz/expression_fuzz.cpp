// Any expression text compiles or is refused with a message, and whatever
// compiles evaluates or fails with a message: never a crash, however deep.
//
// An input that starts with '!' is a recipe for a deep or long expression,
// so that a few bytes reach depths random text never does:
//   '!' COUNT-HIGH COUNT-LOW SCALE PREFIX '\0' MIDDLE '\0' SUFFIX
// gives PREFIX repeated N times, MIDDLE, then SUFFIX repeated N times, where
// N = COUNT * (SCALE % 64 + 1), up to about four million: "(" and ")" nest
// brackets, "-" chains unary minus, "1+" chains operators, "Get(" nests calls.
// Any other input is the expression text itself.
#include "labels/fill/expression.h"

#include <cstdint>
#include <exception>

using namespace guias;

namespace {

// Answers every reference with a text, a number or nothing, by its length.
class AnyValues final : public ExpressionContext {
 public:
  QVariant get(const QString& name) override {
    if (name.size() % 3 == 0) return QVariant();
    return name.size() % 3 == 1 ? QVariant(name) : QVariant(name.size());
  }
  std::optional<QVariant> identifier(const QString& name) override {
    if (name.startsWith(u'x')) return std::nullopt;
    return get(name);
  }
};

QString utf8(const std::uint8_t* data, std::size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The expression a recipe describes (see above).
QString fromRecipe(const std::uint8_t* data, std::size_t size) {
  const qsizetype times = ((qsizetype(data[1]) << 8) | data[2]) * (data[3] % 64 + 1);
  const QList<QByteArray> parts =
      QByteArray(reinterpret_cast<const char*>(data) + 4, static_cast<qsizetype>(size - 4)).split('\0');
  const QString prefix = QString::fromUtf8(parts.value(0));
  const QString middle = QString::fromUtf8(parts.value(1));
  const QString suffix = QString::fromUtf8(parts.value(2));
  // Bounded so that one input stays within the fuzzer's memory.
  constexpr qsizetype maxCharacters = 16 << 20;
  if ((prefix.size() + suffix.size()) * times > maxCharacters) return middle;
  return prefix.repeated(times) + middle + suffix.repeated(times);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = size >= 4 && data[0] == '!' ? fromRecipe(data, size) : utf8(data, size);
  AnyValues values;
  try {
    const std::unique_ptr<Expression> expression = Expression::compile(text, values);
    if (expression) expression->evaluate(values);
  } catch (const std::exception&) {
  }
  return 0;
}
