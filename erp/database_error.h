#pragma once

#include "errors/guias_error.h"

#include <QString>

namespace guias {

// An error raised by the data layer. The message travels as UTF-8 in what();
// errors of a data component already begin with the component's name.
class DatabaseError : public GuiasError {
 public:
  explicit DatabaseError(const QString& message);
  QString message() const;
  const char* kind() const noexcept override { return "EDatabaseError"; }
};

}  // namespace guias
