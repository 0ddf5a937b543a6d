#pragma once

#include "labels/template/report_error.h"

namespace guias {

// A label layout document that cannot be read, or that asks for something
// this program does not draw. The message names the file.
class LayoutError : public ReportError {
 public:
  using ReportError::ReportError;
  // The kind this error has always shown.
  const char* kind() const noexcept override { return "guias::LayoutError"; }
};

}  // namespace guias
