#pragma once

#include <QString>

namespace guias {

// What the system asks of a modal message box: a caption, a text, an icon and
// a single OK button. The window uses a QMessageBox; tests record the boxes.
enum class MessageIcon { Error, Warning, Information };

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual void show(const QString& caption, const QString& text, MessageIcon icon) = 0;
};

}  // namespace guias
