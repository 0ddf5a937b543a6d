#pragma once

#include <QString>
#include <stdexcept>

// An error raised by the label engine. The message travels as UTF-8 in what().
class EfrxError : public std::runtime_error {
public:
  explicit EfrxError(const QString& Message) : std::runtime_error(Message.toStdString()) {}
  QString Message() const { return QString::fromUtf8(what()); }
};
