/*
 * Shows a caption and text in a modal box with one OK button over the active window; any icon but
 * Warning or Information shows as Critical.
 */
#include "platform/qt/qt_message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace guias {

void QtMessageBox::show(const QString& caption, const QString& text, MessageIcon icon) {
  QMessageBox::Icon shape = QMessageBox::Critical;
  if (icon == MessageIcon::Warning) shape = QMessageBox::Warning;
  if (icon == MessageIcon::Information) shape = QMessageBox::Information;
  QMessageBox box(shape, caption, text, QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

}  // namespace guias
