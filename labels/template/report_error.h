#pragma once

#include "errors/guias_error.h"

#include <QString>

namespace guias {

// An error raised by the label engine. The message travels as UTF-8 in what().
class ReportError : public GuiasError {
 public:
  explicit ReportError(const QString& message) : GuiasError(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
  const char* kind() const noexcept override { return "EfrxError"; }
};

}  // namespace guias
