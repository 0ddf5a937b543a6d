// Any expression text compiles or is refused with a message, and whatever
// compiles evaluates or fails with a message: never a crash.
#include "labels/fill/expression.h"

#include <cstdint>
#include <exception>

namespace {

// Answers every reference with a text, a number or nothing, by its length.
class TAnyValues final : public TfrxExpressionContext {
public:
  QVariant Get(const QString& Name) override {
    if (Name.size() % 3 == 0) return QVariant();
    return Name.size() % 3 == 1 ? QVariant(Name) : QVariant(Name.size());
  }
  std::optional<QVariant> Identifier(const QString& Name) override {
    if (Name.startsWith(u'x')) return std::nullopt;
    return Get(Name);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
  TAnyValues Values;
  try {
    const std::unique_ptr<TfrxExpression> Expression = TfrxExpression::Compile(Text, Values);
    if (Expression) Expression->Evaluate(Values);
  } catch (const std::exception&) {
  }
  return 0;
}
