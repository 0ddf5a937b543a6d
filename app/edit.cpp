#include "app/edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

bool TEdit::Refuses(const QString& Typed) const {
  if (!FNumbersOnly || Typed.isEmpty()) return false;
  return std::any_of(Typed.begin(), Typed.end(), [](QChar C) { return C < u'0' || C > u'9'; });
}

void TEdit::keyPressEvent(QKeyEvent* Event) {
  // Only typed characters are filtered: editing keys and Ctrl/Alt commands
  // (paste among them) carry no printable text of their own.
  const QString Typed = Event->text();
  const bool Command = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool Printable = !Typed.isEmpty() && Typed.front().isPrint();
  if (!Command && Printable && Refuses(Typed)) {
    Event->accept();
    return;
  }
  QLineEdit::keyPressEvent(Event);
}

void TEdit::inputMethodEvent(QInputMethodEvent* Event) {
  if (Refuses(Event->commitString())) {
    Event->accept();
    return;
  }
  QLineEdit::inputMethodEvent(Event);
}
