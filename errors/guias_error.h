#pragma once

#include <stdexcept>

namespace guias {

// The base of the errors this program raises. Besides its message (what(), in
// UTF-8) each names its kind: the word the box of an error that escapes
// start-up shows before the message ("EDatabaseError"). The kind is data the
// class gives, not its C++ name, so renaming a class changes nothing a user reads.
class GuiasError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* kind() const noexcept = 0;
};

}  // namespace guias
