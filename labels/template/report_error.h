#pragma once

#include <QString>
#include <stdexcept>

namespace guias {

// An error raised by the label engine. The message travels as UTF-8 in what().
class ReportError : public std::runtime_error {
 public:
  explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace guias
