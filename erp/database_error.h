#pragma once

#include <QString>
#include <stdexcept>

// An error raised by the data layer. The message travels as UTF-8 in what();
// errors of a data component already begin with the component's name.
class EDatabaseError : public std::runtime_error {
public:
  explicit EDatabaseError(const QString& Message);
  QString Message() const;
};
