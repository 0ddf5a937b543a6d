/*
 * Checks that a LineEdit set to numbers only takes typed digits and refuses every other typed
 * character, whatever modifier is held, while its editing shortcuts, cursor keys, Tab and pasting
 * keep working. Each KeyCase is a run of key clicks, the text expected after it, and whether the
 * focus should end on the second box. DigitsOnlyTest builds a fresh DigitsOnlyBox for each case,
 * sends every click to whichever widget has the focus at that moment, then checks the text and
 * where the focus went.
 */
#include "app/line_edit.h"
#include "tests/app/app_fixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace guias {

namespace {

// One key press; the modifiers default to none, so a case lists them only where they matter.
struct Click {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

struct KeyCase {
  const char* name;
  std::vector<Click> clicks;
  QString expectedText;
  // True when the last click must leave the focus on the box after the digits-only one, as Tab
  // does.
  bool focusLeaves = false;
};
// Lets googletest show a failing case by its name rather than by its raw bytes.
void PrintTo(const KeyCase& testCase, std::ostream* out) { *out << testCase.name; }

// A digits-only box holding "12" with the cursor at its end and the focus,
// "ab" on the clipboard, and a second box after it in the tab order.
class DigitsOnlyBox {
 public:
  DigitsOnlyBox() {
    auto* layout = new QVBoxLayout(&m_window);
    layout->addWidget(m_edit = new LineEdit);
    layout->addWidget(m_next = new QLineEdit);
    m_edit->setNumbersOnly(true);
    m_edit->setText(QStringLiteral("12"));
    // The clipboard is set for every case, so the paste cases have known non-digit text to insert.
    QApplication::clipboard()->setText(QStringLiteral("ab"));
    m_window.show();
    QApplication::setActiveWindow(&m_window);
    m_edit->setFocus();
  }
  // Waits until the window is active, because key clicks sent before then may not reach the
  // focused box.
  bool active() { return QTest::qWaitForWindowActive(&m_window); }
  LineEdit& edit() { return *m_edit; }
  QWidget* next() const { return m_next; }

 private:
  QWidget m_window;
  LineEdit* m_edit = nullptr;
  QLineEdit* m_next = nullptr;
};

class DigitsOnlyTest : public testing::TestWithParam<KeyCase> {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
};

TEST_P(DigitsOnlyTest, TypesDigitsOnlyWhileShortcutsAndPastingWork) {
  const KeyCase& testCase = GetParam();
  DigitsOnlyBox box;
  ASSERT_TRUE(box.active());
  // Each click goes to the widget that has the focus at that moment, so a click after a Tab would
  // reach the second box rather than the edit.
  for (const Click& click : testCase.clicks) QTest::keyClick(QApplication::focusWidget(), click.key, click.modifiers);
  EXPECT_EQ(box.edit().text(), testCase.expectedText);
  EXPECT_EQ(QApplication::focusWidget() == box.next(), testCase.focusLeaves);
}

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;
// Qt reports AltGr as the group switch modifier.
constexpr Qt::KeyboardModifiers altGr = Qt::GroupSwitchModifier;
constexpr Qt::KeyboardModifiers super = Qt::MetaModifier;

// The lambda names each test after its case. In ctrl_c_copies, Ctrl+A selects "12", Ctrl+C copies
// it, End drops the selection and leaves the cursor at the end, and Ctrl+V appends the copy,
// giving "1212". In ctrl_x_cuts, the cut leaves the box empty and two pastes give "1212".
INSTANTIATE_TEST_SUITE_P(
    LineEdit, DigitsOnlyTest,
    testing::Values(
        // Text that is not a digit goes nowhere, whatever is held.
        KeyCase{"letter", {{Qt::Key_B}}, "12"}, KeyCase{"shift_letter", {{Qt::Key_B, shift}}, "12"},
        KeyCase{"alt_letter", {{Qt::Key_B, alt}}, "12"}, KeyCase{"altgr_letter", {{Qt::Key_B, altGr}}, "12"},
        KeyCase{"ctrl_alt_letter", {{Qt::Key_Q, ctrl | alt}}, "12"},
        KeyCase{"super_letter", {{Qt::Key_B, super}}, "12"},
        KeyCase{"alt_shift_letter", {{Qt::Key_A, alt | shift}}, "12"},
        KeyCase{"super_shift_letter", {{Qt::Key_A, super | shift}}, "12"},
        KeyCase{"ctrl_super_letter", {{Qt::Key_A, ctrl | super}}, "12"},
        KeyCase{"ctrl_letter_that_is_no_shortcut", {{Qt::Key_B, ctrl}}, "12"},
        KeyCase{"alt_space", {{Qt::Key_Space, alt}}, "12"},
        KeyCase{"altgr_punctuation", {{Qt::Key_Minus, altGr}}, "12"},
        KeyCase{"super_period", {{Qt::Key_Period, super}}, "12"},
        // Digits go in, whatever is held.
        KeyCase{"alt_digit", {{Qt::Key_3, alt}}, "123"}, KeyCase{"altgr_digit", {{Qt::Key_3, altGr}}, "123"},
        KeyCase{"keypad_digit", {{Qt::Key_3, Qt::KeypadModifier}}, "123"},
        // Shortcuts and editing keys.
        KeyCase{"ctrl_a_selects_all", {{Qt::Key_A, ctrl}, {Qt::Key_9}}, "9"},
        KeyCase{"ctrl_c_copies", {{Qt::Key_A, ctrl}, {Qt::Key_C, ctrl}, {Qt::Key_End}, {Qt::Key_V, ctrl}}, "1212"},
        KeyCase{"ctrl_x_cuts", {{Qt::Key_A, ctrl}, {Qt::Key_X, ctrl}, {Qt::Key_V, ctrl}, {Qt::Key_V, ctrl}}, "1212"},
        KeyCase{"ctrl_z_undoes", {{Qt::Key_3}, {Qt::Key_Z, ctrl}}, "12"},
        KeyCase{"ctrl_shift_z_redoes", {{Qt::Key_3}, {Qt::Key_Z, ctrl}, {Qt::Key_Z, ctrl | shift}}, "123"},
        KeyCase{"home", {{Qt::Key_Home}, {Qt::Key_9}}, "912"},
        KeyCase{"home_then_end", {{Qt::Key_Home}, {Qt::Key_End}, {Qt::Key_9}}, "129"},
        KeyCase{"left", {{Qt::Key_Left}, {Qt::Key_9}}, "192"},
        KeyCase{"right", {{Qt::Key_Home}, {Qt::Key_Right}, {Qt::Key_9}}, "192"},
        KeyCase{"shift_home_selects", {{Qt::Key_Home, shift}, {Qt::Key_9}}, "9"},
        KeyCase{"backspace", {{Qt::Key_Backspace}}, "1"}, KeyCase{"delete", {{Qt::Key_Home}, {Qt::Key_Delete}}, "2"},
        KeyCase{"tab_moves_the_focus_on", {{Qt::Key_Tab}}, "12", true},
        // Pasted text goes in as it is.
        KeyCase{"ctrl_v_pastes_letters", {{Qt::Key_V, ctrl}}, "12ab"},
        KeyCase{"shift_insert_pastes_letters", {{Qt::Key_Insert, shift}}, "12ab"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace guias
