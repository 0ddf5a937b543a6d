#pragma once

#include "platform/message_box_service.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace guias {

// A message box that shows nothing and remembers every box asked of it, in
// order.
class RecordingMessageBox final : public MessageBoxService {
 public:
  struct Shown {
    QString caption;
    QString text;
    MessageIcon icon;
  };

  void show(const QString& caption, const QString& text, MessageIcon icon) override;

  const std::vector<Shown>& shown() const { return m_shown; }
  QStringList captions() const;
  QStringList texts() const;
  // Each box as "caption: text".
  QStringList captionedTexts() const;
  std::vector<MessageIcon> icons() const;
  void clear() { m_shown.clear(); }

 private:
  std::vector<Shown> m_shown;
};

}  // namespace guias
