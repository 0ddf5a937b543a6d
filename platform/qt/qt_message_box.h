#pragma once

#include "platform/message_box_service.h"

namespace guias {

// A modal QMessageBox over the active window, with one OK button.
class QtMessageBox final : public MessageBoxService {
 public:
  void show(const QString& caption, const QString& text, MessageIcon icon) override;
};

}  // namespace guias
