#include "app/line_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace guias {

bool LineEdit::refuses(const QString& typed) const {
  if (!m_numbersOnly || typed.isEmpty()) return false;
  return std::any_of(typed.begin(), typed.end(), [](QChar c) { return c < u'0' || c > u'9'; });
}

void LineEdit::keyPressEvent(QKeyEvent* event) {
  // Only typed characters are filtered: editing keys and Ctrl/Alt commands
  // (paste among them) carry no printable text of their own.
  const QString typed = event->text();
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool printable = !typed.isEmpty() && typed.front().isPrint();
  if (!command && printable && refuses(typed)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void LineEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (refuses(event->commitString())) {
    event->accept();
    return;
  }
  QLineEdit::inputMethodEvent(event);
}

}  // namespace guias
