#pragma once

#include "platform/message_box.h"

// A modal QMessageBox over the active window, with one OK button.
class TQtMessageBox final : public TMessageBox {
public:
  void Show(const QString& Caption, const QString& Text, TMsgIcon Icon) override;
};
