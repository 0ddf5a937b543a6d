#pragma once

#include <QString>
#include <stdexcept>

// A value that cannot become the type asked for: a null item code read as text.
class EVariantTypeCastError : public std::runtime_error {
public:
  EVariantTypeCastError(const QString& From, const QString& To)
      : std::runtime_error(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                               .arg(From, To)
                               .toStdString()) {}
};

// A text that is not the number it should be.
class EConvertError : public std::runtime_error {
public:
  explicit EConvertError(const QString& Message) : std::runtime_error(Message.toStdString()) {}
};

// The copies text as a signed 32-bit integer: leading blanks, an optional sign,
// then digits, nothing else. Throws EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString& Text);
