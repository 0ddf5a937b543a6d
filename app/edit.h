#pragma once

#include <QLineEdit>

// A single-line edit with the NumbersOnly setting: while it is on, every typed
// character that is not a digit 0-9 is refused. The text already in the box is
// never touched, and pasted text goes in as it is.
class TEdit : public QLineEdit {
  Q_OBJECT
public:
  using QLineEdit::QLineEdit;

  bool NumbersOnly() const { return FNumbersOnly; }
  // Takes effect for the next keystroke.
  void SetNumbersOnly(bool On) { FNumbersOnly = On; }

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void inputMethodEvent(QInputMethodEvent* Event) override;

private:
  bool Refuses(const QString& Typed) const;

  bool FNumbersOnly = false;
};
