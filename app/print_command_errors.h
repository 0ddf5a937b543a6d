#pragma once

#include "errors/guias_error.h"

#include <QString>

namespace guias {

// A value that cannot become the type asked for: a null item code read as text.
class VariantTypeCastError : public GuiasError {
 public:
  VariantTypeCastError(const QString& from, const QString& to)
      : GuiasError(
            QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(from, to).toStdString()) {}
  const char* kind() const noexcept override { return "EVariantTypeCastError"; }
};

// A text that is not the number it should be.
class ConvertError : public GuiasError {
 public:
  explicit ConvertError(const QString& message) : GuiasError(message.toStdString()) {}
  const char* kind() const noexcept override { return "EConvertError"; }
};

// The copies text as a signed 32-bit integer: leading blanks, an optional sign,
// then digits, nothing else. Throws ConvertError "'%s' is not a valid integer value".
int strToInt(const QString& text);

}  // namespace guias
