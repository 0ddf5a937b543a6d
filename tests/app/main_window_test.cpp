/*
 * Checks the main window built by WindowFixture over three items. It compares the named controls
 * against a fixed table of order, class, geometry and text, and checks the title, size, fonts and
 * palette. It also covers the state the window starts in without running a handler, the dataset
 * the label report reads, and where the window shows itself and where the focus goes. The
 * remaining tests cover the desktopCentre arithmetic, the Tab stops at the radio buttons, and the
 * message boxes raised when the server cannot be reached or the query fails.
 */
#include "app/desktop_centre.h"
#include "app/item_grid.h"
#include "app/line_edit.h"
#include "tests/app/app_fixture.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTcpServer>
#include <QTest>

namespace guias {

namespace {

const WindowFixture::Rows items = {
    {"A1", "Tuerca M6", "8400000000059"},
    {"A2", "Tornillo M8", "8400000000058"},
    {"A3", "Arandela", "7701234567890"},
};

struct ControlCase {
  const char* name;
  const char* kind;
  QRect geometry;
  QString text;  // caption or text; empty for the grid
};

// The window's definition, written out from the layout it must have.
const ControlCase controls[] = {
    {"Label1", "QLabel", {16, 240, 36, 13}, "Buscar:"},
    {"Label2", "QLabel", {395, 29, 47, 13}, "Cantidad:"},
    {"Button1", "QPushButton", {526, 17, 147, 25}, "Imprimir"},
    {"Edit1", "guias::LineEdit", {58, 237, 647, 18}, ""},
    {"RadioButton1", "guias::RadioButton", {75, 271, 71, 17}, "Por código"},
    {"RadioButton2", "guias::RadioButton", {208, 271, 97, 17}, "Por descripción"},
    {"DBGrid2", "guias::ItemGrid", {12, 48, 697, 161}, ""},
    {"RadioButton3", "guias::RadioButton", {352, 271, 217, 17}, "Por código de barras"},
    {"Edit2", "guias::LineEdit", {448, 24, 65, 18}, "1"},
};

// Tries QLabel, then QAbstractButton (which covers both push and radio buttons), then QLineEdit.
// Any other widget, such as the grid, gives an empty string, which matches the empty text of its
// row in controls.
QString textOf(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  return {};
}

TEST(MainWindow, ControlsStandInDefinitionOrderWithTheirKindPlaceAndText) {
  WindowFixture w(items);
  QStringList children;
  // Only named widget children are kept, so unnamed helpers do not disturb the comparison; the
  // order is the order of children().
  for (QObject* c : w.form().children())
    if (c->isWidgetType() && !c->objectName().isEmpty()) children << c->objectName();
  QStringList expected;
  for (const ControlCase& c : controls) expected << QLatin1String(c.name);
  EXPECT_EQ(children, expected);

  for (const ControlCase& c : controls) {
    auto* widget = w.form().findChild<QWidget*>(QLatin1String(c.name));
    ASSERT_NE(widget, nullptr) << c.name;
    // For the program's own classes, className includes the namespace, as in "guias::LineEdit" in
    // the table.
    EXPECT_STREQ(widget->metaObject()->className(), c.kind) << c.name;
    EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
    EXPECT_EQ(textOf(widget), c.text) << c.name;
  }
}

TEST(MainWindow, WindowSettings) {
  WindowFixture w(items);
  MainWindow& f = w.form();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Impresión de Guias desde SAP"));
  EXPECT_EQ(f.size(), QSize(717, 312));
  EXPECT_EQ(f.font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(f.font().pixelSize(), 11);
  // Tahoma itself, or Wine's metric-compatible one (scripts/install-deps.sh installs it).
  EXPECT_EQ(QFontInfo(f.font()).family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(f.itemGrid->horizontalHeader()->font().pixelSize(), 11);
  EXPECT_EQ(f.palette().color(QPalette::Window), f.palette().color(QPalette::Button));
  for (LineEdit* e : {f.searchEdit, f.copiesEdit}) {
    EXPECT_FALSE(e->hasFrame());
    EXPECT_EQ(e->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
  }
  EXPECT_TRUE(f.copiesEdit->alignment() & Qt::AlignRight);
  EXPECT_FALSE(f.printButton->isDefault());
  EXPECT_FALSE(f.printButton->autoDefault());
}

TEST(MainWindow, InitialStateRunsNoHandler) {
  WindowFixture w(items);
  MainWindow& f = w.form();
  EXPECT_TRUE(w.boxes().shown().empty());
  EXPECT_TRUE(f.barcodeModeButton->isChecked());
  EXPECT_FALSE(f.codeModeButton->isChecked() || f.descriptionModeButton->isChecked());
  EXPECT_EQ(f.searchEdit->text(), QString());
  // A search step run by the settings would have switched this on.
  EXPECT_FALSE(f.searchEdit->numbersOnly());
  EXPECT_TRUE(f.copiesEdit->numbersOnly());
  EXPECT_EQ(f.copiesEdit->text(), QStringLiteral("1"));
  EXPECT_EQ(f.itemGrid->model()->rowCount(), 3);
  EXPECT_EQ(w.currentRow(), 0);
}

// prepareReport runs while the query is restricted to A2, so one page is expected. The page count
// is read after the restriction has been cleared.
TEST(MainWindow, TheLabelReportReadsTheItemDatasetThroughItsReportDataset) {
  WindowFixture w(items);
  MainWindow& f = w.form();
  EXPECT_EQ(f.labelReport->getDataset(QStringLiteral("frxDBDataset1")), f.labelDataset.get());
  f.itemQuery->restrictToItemCode(QStringLiteral("A2"));
  f.labelReport->prepareReport(true);
  f.itemQuery->clearRestriction();
  EXPECT_EQ(f.labelReport->previewPages().getCount(), 1);
  EXPECT_TRUE(w.boxes().shown().empty()) << w.boxes().texts().join(u'|').toStdString();
}

TEST(MainWindow, ShowingCentresOnTheDesktopAndFocusesTheSearchBox) {
  WindowFixture w(items);
  w.showActive();
  // virtualGeometry spans every screen, so the window is centred on the whole desktop and not only
  // on the primary screen.
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  EXPECT_EQ(w.form().frameGeometry().topLeft(), desktopCentre(desktop, w.form().frameGeometry().size()));
  EXPECT_EQ(QApplication::focusWidget(), w.form().searchEdit);

  // Centring happens once: a moved window stays where it was put.
  w.form().move(5, 7);
  // Hiding and showing the window again must not bring it back to the centre from (5, 7).
  w.form().hide();
  w.form().show();
  EXPECT_EQ(w.form().pos(), QPoint(5, 7));
}

// Each showing runs onShown: the focus is back in the search box even when the
// user had left it in another control before the window was hidden.
TEST(MainWindow, ShowingTheWindowAgainFocusesTheSearchBoxAgain) {
  WindowFixture w(items);
  w.showActive();
  // The focus is left first in the grid and then in the copies box before hiding, and the text
  // typed after showing again must land in the search box.
  for (QWidget* elsewhere : std::initializer_list<QWidget*>{w.form().itemGrid, w.form().copiesEdit}) {
    elsewhere->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    w.form().hide();
    w.showActive();
    EXPECT_EQ(QApplication::focusWidget(), w.form().searchEdit) << elsewhere->objectName().toStdString();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("84"));
    EXPECT_EQ(w.form().searchEdit->text(), QStringLiteral("84"));
    w.form().searchEdit->clear();
  }
}

struct CentreCase {
  const char* name;
  QRect desktop;
  QSize window;
  QPoint expected;
};
void PrintTo(const CentreCase& testCase, std::ostream* out) { *out << testCase.name; }

class DesktopCentreTest : public testing::TestWithParam<CentreCase> {};

// In OneScreen, the expected point is 1024 / 2 - 733 / 2 = 512 - 366 = 146 and 768 / 2 - 351 / 2 =
// 384 - 175 = 209, with halves rounded down. A window larger than the desktop goes to the
// desktop's top-left corner, even when that corner is offset.
TEST_P(DesktopCentreTest, HalvesByIntegerDivisionAndKeepsToTheTopLeftEdge) {
  EXPECT_EQ(desktopCentre(GetParam().desktop, GetParam().window), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopCentreTest,
    testing::Values(CentreCase{"OneScreen", {0, 0, 1024, 768}, {733, 351}, {512 - 366, 384 - 175}},
                    CentreCase{"TwoScreensSideBySide", {0, 0, 3840, 1080}, {733, 351}, {1920 - 366, 540 - 175}},
                    CentreCase{
                        "ScreenLeftOfPrimary", {-1280, 0, 3200, 1024}, {717, 312}, {-1280 + 1600 - 358, 512 - 156}},
                    CentreCase{"LargerThanDesktop", {0, 0, 640, 480}, {800, 600}, {0, 0}},
                    CentreCase{"LargerThanOffsetDesktop", {-100, -50, 640, 480}, {800, 600}, {-100, -50}}),
    [](const testing::TestParamInfo<CentreCase>& info) { return std::string(info.param.name); });

// Sets the focus on start, then presses Tab the given number of times and records the name of the
// focused widget after each press; start itself is not in the list.
QStringList tabWalk(QWidget* start, int steps) {
  QStringList visited;
  start->setFocus();
  for (int i = 0; i < steps; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  return visited;
}

TEST(MainWindow, TabOrderStopsOnlyAtTheCheckedRadioButton) {
  WindowFixture w(items);
  w.showActive();
  MainWindow& f = w.form();
  // In the grid, Tab moves between its columns, so each walk starts past it or ends at it.
  EXPECT_EQ(tabWalk(f.barcodeModeButton, 3), (QStringList{"Edit2", "Button1", "Edit1"}));
  EXPECT_EQ(tabWalk(f.searchEdit, 1), QStringList{"DBGrid2"});

  // Once RadioButton1 is the checked button, it gains a stop between the search box and the grid,
  // and the walk from the copies box reaches it right after Edit1.
  f.codeModeButton->click();
  EXPECT_EQ(tabWalk(f.searchEdit, 2), (QStringList{"RadioButton1", "DBGrid2"}));
  EXPECT_EQ(tabWalk(f.copiesEdit, 3), (QStringList{"Button1", "Edit1", "RadioButton1"}));
  f.descriptionModeButton->click();
  EXPECT_EQ(tabWalk(f.searchEdit, 2), (QStringList{"RadioButton2", "DBGrid2"}));
}

TEST(MainWindow, ResizingLeavesEveryControlInPlace) {
  WindowFixture w(items);
  w.showActive();
  // Both an explicit resize and a maximise are tried, and processEvents lets them take effect
  // before the geometry is read.
  w.form().resize(1200, 800);
  w.form().showMaximized();
  QApplication::processEvents();
  for (const ControlCase& c : controls)
    EXPECT_EQ(w.form().findChild<QWidget*>(QLatin1String(c.name))->geometry(), c.geometry) << c.name;
}

// Settings pointing at a SQL Server on a loopback port where nothing listens.
QString unreachableServerSettings(const QTemporaryDir& dir) {
  // Listens on a port the system picks, then closes it at once, so the settings name a loopback
  // port that was free a moment earlier.
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 closedPort = probe.serverPort();
  probe.close();
  const QString path = dir.filePath(QStringLiteral("guias.ini"));
  QFile ini(path);
  EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("[Connection]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=%1\nUser=sa\nEncrypt=off\n")
                .arg(closedPort)
                .toUtf8());
  return path;
}

TEST(MainWindow, UnreachableServerShowsTwoBoxesThenAnEmptyGridAndAClosedDatasetOnEverySearch) {
  // This test builds TestWindow directly, without WindowFixture, so it makes sure the application
  // exists itself.
  ensureApplication();
  RecordedErrorBox errors;
  RecordingMessageBox& boxes = errors.boxes;
  QTemporaryDir dir;
  TestWindow f(boxes, unreachableServerSettings(dir));
  ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u'|').toStdString();
  for (const auto& b : boxes.shown()) {
    EXPECT_FALSE(b.text.isEmpty());
    EXPECT_EQ(b.caption, QStringLiteral("guias_app_tests"));
  }
  EXPECT_EQ(f.itemGrid->model()->rowCount(), 0);
  EXPECT_EQ(f.itemGrid->model()->columnCount(), 0);

  boxes.clear();
  // Typing "8" and then "4" runs two searches, and the first Backspace, which leaves "8", runs a
  // third. The second Backspace empties the box and runs none, hence three copies of the
  // closed-dataset text.
  QTest::keyClicks(f.searchEdit, QStringLiteral("84"));
  QTest::keyClick(f.searchEdit, Qt::Key_Backspace);
  QTest::keyClick(f.searchEdit, Qt::Key_Backspace);  // empty text: no search, no box
  const QString closed = QStringLiteral("QueryGuias: Cannot perform this operation on a closed dataset.");
  EXPECT_EQ(boxes.texts(), QStringList(3, closed));
  // The failed run had already switched numbersOnly on: a letter is now refused.
  QTest::keyClicks(f.searchEdit, QStringLiteral("a"));
  EXPECT_EQ(f.searchEdit->text(), QString());

  // The copies box runs the same search step while the search box holds text.
  QTest::keyClicks(f.searchEdit, QStringLiteral("7"));
  boxes.clear();
  // Typing in the copies box repeats the search for the "7" already in the search box, which
  // raises exactly one box.
  QTest::keyClicks(f.copiesEdit, QStringLiteral("2"));
  EXPECT_EQ(boxes.texts(), QStringList{closed});
}

TEST(MainWindow, FailingQueryShowsOneBoxAndLeavesTheGridEmpty) {
  // The query names a column that the table lacks, so it fails when the window opens.
  WindowFixture w(items, QStringLiteral("SELECT NoSuchColumn FROM OITM"));
  ASSERT_EQ(w.boxes().shown().size(), 1u);
  EXPECT_FALSE(w.boxes().shown()[0].text.isEmpty());
  EXPECT_FALSE(w.form().itemQuery->active());
  EXPECT_EQ(w.form().itemGrid->model()->rowCount(), 0);
}

}  // namespace

}  // namespace guias
