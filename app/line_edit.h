#pragma once

#include <QLineEdit>

namespace guias {

// A single-line edit with the numbersOnly setting: while it is on, every typed
// character that is not a digit 0-9 is refused, whatever modifier is held.
// Editing keys and shortcuts work as always, the text already in the box is
// never touched, and pasted text goes in as it is.
class LineEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;

  bool numbersOnly() const { return m_numbersOnly; }
  // Takes effect for the next keystroke.
  void setNumbersOnly(bool on) { m_numbersOnly = on; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  static bool isCommand(const QKeyEvent& event);
  bool refuses(const QString& typed) const;

  bool m_numbersOnly = false;
};

}  // namespace guias
