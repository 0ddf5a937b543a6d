// Any expression text compiles or is refused with a message, and whatever
// compiles evaluates or fails with a message: never a crash.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  AnyValues values;
  try {
    const std::unique_ptr<Expression> expression = Expression::compile(text, values);
    if (expression) expression->evaluate(values);
  } catch (const std::exception&) {
  }
  return 0;
}
