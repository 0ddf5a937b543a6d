#include "app/line_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace guias {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool LineEdit::refuses(const QString& typed) const {
  if (!m_numbersOnly || typed.isEmpty()) return false;
  return !std::all_of(typed.begin(), typed.end(), isDigit);
}

// A Ctrl or Ctrl+Shift chord whose text is a letter or a control character is a
// command (Ctrl+A arrives as "a" on some platforms, as "\x01" on others): the line
// edit never types it. Alt, AltGr and Super/Meta chords do type their text.
bool LineEdit::isCommand(const QKeyEvent& event) {
  const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
  const bool ctrlChord = held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier);
  const QString text = event.text();
  const bool formatCharacter = !text.isEmpty() && text.front().category() == QChar::Other_Format;
  return ctrlChord && !formatCharacter;
}

void LineEdit::keyPressEvent(QKeyEvent* event) {
  // Editing keys carry no text or a control character (Backspace, Tab, Delete);
  // everything else that carries text would be typed.
  const QString typed = event->text();
  const bool control = !typed.isEmpty() && typed.front().category() == QChar::Other_Control;
  if (!control && !isCommand(*event) && refuses(typed)) {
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
