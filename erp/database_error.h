#pragma once

#include <QString>
#include <stdexcept>

namespace guias {

// An error raised by the data layer. The message travels as UTF-8 in what();
// errors of a data component already begin with the component's name.
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const QString& message);
  QString message() const;
};

}  // namespace guias
