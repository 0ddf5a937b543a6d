#pragma once

#include <QString>
#include <stdexcept>

namespace guias {

// A value that cannot become the type asked for: a null item code read as text.
class VariantTypeCastError : public std::runtime_error {
 public:
  VariantTypeCastError(const QString& from, const QString& to)
      : std::runtime_error(
            QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(from, to).toStdString()) {}
};

// A text that is not the number it should be.
class ConvertError : public std::runtime_error {
 public:
  explicit ConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The copies text as a signed 32-bit integer: leading blanks, an optional sign,
// then digits, nothing else. Throws EConvertError "'%s' is not a valid integer value".
int strToInt(const QString& text);

}  // namespace guias
