#include "platform/qt/qt_message_box.h"

#include <QApplication>
#include <QMessageBox>

void TQtMessageBox::Show(const QString& Caption, const QString& Text, TMsgIcon Icon) {
  QMessageBox::Icon Shape = QMessageBox::Critical;
  if (Icon == TMsgIcon::miWarning) Shape = QMessageBox::Warning;
  if (Icon == TMsgIcon::miInformation) Shape = QMessageBox::Information;
  QMessageBox Box(Shape, Caption, Text, QMessageBox::Ok, QApplication::activeWindow());
  Box.exec();
}
