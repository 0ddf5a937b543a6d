/*
 * Records each box shown, in call order. Each list accessor walks that record and takes one field,
 * or caption and text joined by a colon and a space, so their entries line up by index with
 * shown().
 */
#include "tests/support/recording_message_box.h"

namespace guias {

void RecordingMessageBox::show(const QString& caption, const QString& text, MessageIcon icon) {
  m_shown.push_back({caption, text, icon});
}

QStringList RecordingMessageBox::captions() const {
  QStringList result;
  for (const Shown& box : m_shown) result << box.caption;
  return result;
}

QStringList RecordingMessageBox::texts() const {
  QStringList result;
  for (const Shown& box : m_shown) result << box.text;
  return result;
}

QStringList RecordingMessageBox::captionedTexts() const {
  QStringList result;
  for (const Shown& box : m_shown) result << box.caption + QStringLiteral(": ") + box.text;
  return result;
}

std::vector<MessageIcon> RecordingMessageBox::icons() const {
  std::vector<MessageIcon> result;
  for (const Shown& box : m_shown) result.push_back(box.icon);
  return result;
}

}  // namespace guias
