#include "app/radio_button.h"

TRadioButton::TRadioButton(const QString& Text, QWidget* Parent) : QRadioButton(Text, Parent) {
  setFocusPolicy(Qt::ClickFocus);
  connect(this, &QAbstractButton::toggled, this,
          [this](bool Checked) { setFocusPolicy(Checked ? Qt::StrongFocus : Qt::ClickFocus); });
}
