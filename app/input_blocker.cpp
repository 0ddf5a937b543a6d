#include "app/input_blocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool IsUserInput(QEvent::Type Type) {
  switch (Type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

}  // namespace

TInputBlocker::TInputBlocker(QWidget& Window) : FWindow(Window) {
  QCoreApplication::instance()->installEventFilter(this);
}

TInputBlocker::~TInputBlocker() { QCoreApplication::instance()->removeEventFilter(this); }

bool TInputBlocker::eventFilter(QObject* Watched, QEvent* Event) {
  if (!IsUserInput(Event->type()) || !Watched->isWidgetType()) return false;
  const QWidget* Target = static_cast<QWidget*>(Watched);
  if (Target->window() != &FWindow) return false;
  Event->ignore();
  return true;
}
