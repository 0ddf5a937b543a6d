/*
 * Tests for the label-printing window TForm1, built by TWindowFixture over three item rows, with
 * every message box it shows recorded for inspection. They check the controls against a
 * written-out table of order, class, geometry and text, then the window settings and an initial
 * state that runs no handler. Further tests cover the report's dataset, centring on first show, a
 * tab order that depends on the checked radio button, and fixed control placement. The last two
 * build the window against an unreachable server or a failing query and check the boxes and the
 * empty grid that follow.
 */
#include "app/db_grid.h"
#include "app/desktop_centre.h"
#include "app/edit.h"
#include "tests/app/app_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Rows fed to each fixture-built window; the initial-state test expects the grid to show all three
// with the first one current.
const TWindowFixture::TRows Items = {
    {"A1", "Tuerca M6", "8400000000059"},
    {"A2", "Tornillo M8", "8400000000058"},
    {"A3", "Arandela", "7701234567890"},
};

// One expected control: object name, the exact meta-object class name, geometry relative to the
// form, and text.
struct TControlCase {
  const char* Name;
  const char* Kind;
  QRect Geometry;
  QString Text;  // caption or text; empty for the grid
};

// The window's definition, written out from the layout it must have.
const TControlCase Controls[] = {
    {"Label1", "QLabel", {16, 240, 36, 13}, "Buscar:"},
    {"Label2", "QLabel", {395, 29, 47, 13}, "Cantidad:"},
    {"Button1", "QPushButton", {526, 17, 147, 25}, "Imprimir"},
    {"Edit1", "TEdit", {58, 237, 647, 18}, ""},
    {"RadioButton1", "TRadioButton", {75, 271, 71, 17}, "Por código"},
    {"RadioButton2", "TRadioButton", {208, 271, 97, 17}, "Por descripción"},
    {"DBGrid2", "TDBGrid", {12, 48, 697, 161}, ""},
    {"RadioButton3", "TRadioButton", {352, 271, 217, 17}, "Por código de barras"},
    {"Edit2", "TEdit", {448, 24, 65, 18}, "1"},
};

// QAbstractButton covers both the push button and the radio buttons; a widget matching none of the
// casts, such as the grid, yields an empty string, which is why the grid rows in Controls carry
// "".
QString TextOf(QWidget* W) {
  if (auto* L = qobject_cast<QLabel*>(W)) return L->text();
  if (auto* B = qobject_cast<QAbstractButton*>(W)) return B->text();
  if (auto* E = qobject_cast<QLineEdit*>(W)) return E->text();
  return {};
}

// Only named widget children are collected, so unnamed helper children are ignored; children()
// keeps the order in which objects were parented, so this demands the controls be created in the
// table's order.
TEST(Form1, ControlsStandInDefinitionOrderWithTheirKindPlaceAndText) {
  TWindowFixture W(Items);
  QStringList Children;
  for (QObject* C : W.Form().children())
    if (C->isWidgetType() && !C->objectName().isEmpty()) Children << C->objectName();
  QStringList Expected;
  for (const TControlCase& C : Controls) Expected << QLatin1String(C.Name);
  EXPECT_EQ(Children, Expected);

  for (const TControlCase& C : Controls) {
    auto* Widget = W.Form().findChild<QWidget*>(QLatin1String(C.Name));
    // Stops the test here, because the checks below would dereference a null widget.
    ASSERT_NE(Widget, nullptr) << C.Name;
    EXPECT_STREQ(Widget->metaObject()->className(), C.Kind) << C.Name;
    EXPECT_EQ(Widget->geometry(), C.Geometry) << C.Name;
    EXPECT_EQ(TextOf(Widget), C.Text) << C.Name;
  }
}

TEST(Form1, WindowSettings) {
  TWindowFixture W(Items);
  TForm1& F = W.Form();
  EXPECT_EQ(F.windowTitle(), QStringLiteral("Impresión de Guias desde SAP"));
  EXPECT_EQ(F.size(), QSize(717, 312));
  EXPECT_EQ(F.font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(F.font().pixelSize(), 11);
  // Tahoma itself, or Wine's metric-compatible one (scripts/install-deps.sh installs it).
  EXPECT_EQ(QFontInfo(F.font()).family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(F.DBGrid2->horizontalHeader()->font().pixelSize(), 11);
  // The form's background must match the button colour rather than the default window colour.
  EXPECT_EQ(F.palette().color(QPalette::Window), F.palette().color(QPalette::Button));
  // Both frameless edits must keep the application's own base colour.
  for (TEdit* E : {F.Edit1, F.Edit2}) {
    EXPECT_FALSE(E->hasFrame());
    EXPECT_EQ(E->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
  }
  EXPECT_TRUE(F.Edit2->alignment() & Qt::AlignRight);
  EXPECT_FALSE(F.Button1->isDefault());
  EXPECT_FALSE(F.Button1->autoDefault());
}

// Building the window must not fire any change handler: no box appears, and Edit1 stays without
// NumbersOnly.
TEST(Form1, InitialStateRunsNoHandler) {
  TWindowFixture W(Items);
  TForm1& F = W.Form();
  EXPECT_TRUE(W.Boxes().Shown().empty());
  EXPECT_TRUE(F.RadioButton3->isChecked());
  EXPECT_FALSE(F.RadioButton1->isChecked() || F.RadioButton2->isChecked());
  EXPECT_EQ(F.Edit1->text(), QString());
  // A search step run by the settings would have switched this on.
  EXPECT_FALSE(F.Edit1->NumbersOnly());
  EXPECT_TRUE(F.Edit2->NumbersOnly());
  EXPECT_EQ(F.Edit2->text(), QStringLiteral("1"));
  EXPECT_EQ(F.DBGrid2->model()->rowCount(), 3);
  EXPECT_EQ(W.CurrentRow(), 0);
}

TEST(Form1, TheLabelReportReadsTheItemDatasetThroughItsReportDataset) {
  TWindowFixture W(Items);
  TForm1& F = W.Form();
  EXPECT_EQ(F.frxReport1->GetDataset(QStringLiteral("frxDBDataset1")), F.frxDBDataset1.get());
  // With the dataset restricted to one item code, the prepared report must come out as exactly one
  // page; the restriction is lifted right after preparing.
  F.QueryGuias->RestrictToItemCode(QStringLiteral("A2"));
  F.frxReport1->PrepareReport(true);
  F.QueryGuias->ClearRestriction();
  EXPECT_EQ(F.frxReport1->PreviewPages().GetCount(), 1);
  EXPECT_TRUE(W.Boxes().Shown().empty()) << W.Boxes().Texts().join(u'|').toStdString();
}

TEST(Form1, ShowingCentresOnTheDesktopAndFocusesTheSearchBox) {
  TWindowFixture W(Items);
  // The expected top-left comes from the whole virtual desktop, spanning every screen, and from
  // the frame size including decorations.
  W.ShowActive();
  const QRect Desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  EXPECT_EQ(W.Form().frameGeometry().topLeft(), DesktopCentre(Desktop, W.Form().frameGeometry().size()));
  EXPECT_EQ(QApplication::focusWidget(), W.Form().Edit1);

  // Centring happens once: a moved window stays where it was put.
  W.Form().move(5, 7);
  // Hiding and showing again must not re-run the centring.
  W.Form().hide();
  W.Form().show();
  EXPECT_EQ(W.Form().pos(), QPoint(5, 7));
}

struct TCentreCase {
  const char* Name;
  QRect Desktop;
  QSize Window;
  QPoint Expected;
};

class DesktopCentreTest : public testing::TestWithParam<TCentreCase> {};

// Example OneScreen: 1024/2=512 minus 733/2=366 gives x=146, and 768/2=384 minus 351/2=175 gives
// y=209. For ScreenLeftOfPrimary, -1280+1600-358 gives x=-38. The larger-than cases would go
// negative, for example 320-400=-80, and are held at the desktop's top-left instead.
TEST_P(DesktopCentreTest, HalvesByIntegerDivisionAndKeepsToTheTopLeftEdge) {
  EXPECT_EQ(DesktopCentre(GetParam().Desktop, GetParam().Window), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopCentreTest,
    testing::Values(TCentreCase{"OneScreen", {0, 0, 1024, 768}, {733, 351}, {512 - 366, 384 - 175}},
                    TCentreCase{"TwoScreensSideBySide", {0, 0, 3840, 1080}, {733, 351}, {1920 - 366, 540 - 175}},
                    TCentreCase{"ScreenLeftOfPrimary", {-1280, 0, 3200, 1024}, {717, 312}, {-1280 + 1600 - 358, 512 - 156}},
                    TCentreCase{"LargerThanDesktop", {0, 0, 640, 480}, {800, 600}, {0, 0}},
                    TCentreCase{"LargerThanOffsetDesktop", {-100, -50, 640, 480}, {800, 600}, {-100, -50}}),
    [](const testing::TestParamInfo<TCentreCase>& Info) { return std::string(Info.param.Name); });

// Focuses Start, then sends Tab to whichever widget holds focus and records where focus lands
// after each press; Start itself is not in the result. The tests call it only after ShowActive,
// because focus changes need a shown, active window.
QStringList TabWalk(QWidget* Start, int Steps) {
  QStringList Visited;
  Start->setFocus();
  for (int I = 0; I < Steps; ++I) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Visited << QApplication::focusWidget()->objectName();
  }
  return Visited;
}

TEST(Form1, TabOrderStopsOnlyAtTheCheckedRadioButton) {
  TWindowFixture W(Items);
  W.ShowActive();
  TForm1& F = W.Form();
  // In the grid, Tab moves between its columns, so each walk starts past it or ends at it.
  EXPECT_EQ(TabWalk(F.RadioButton3, 3), (QStringList{"Edit2", "Button1", "Edit1"}));
  EXPECT_EQ(TabWalk(F.Edit1, 1), QStringList{"DBGrid2"});

  // Once RadioButton1 is checked it becomes the stop between Edit1 and the grid, and RadioButton3
  // drops out of the chain.
  F.RadioButton1->click();
  EXPECT_EQ(TabWalk(F.Edit1, 2), (QStringList{"RadioButton1", "DBGrid2"}));
  EXPECT_EQ(TabWalk(F.Edit2, 3), (QStringList{"Button1", "Edit1", "RadioButton1"}));
  F.RadioButton2->click();
  EXPECT_EQ(TabWalk(F.Edit1, 2), (QStringList{"RadioButton2", "DBGrid2"}));
}

TEST(Form1, ResizingLeavesEveryControlInPlace) {
  TWindowFixture W(Items);
  W.ShowActive();
  W.Form().resize(1200, 800);
  W.Form().showMaximized();
  // Delivers the pending resize and maximize events before geometry is read; controls with fixed
  // geometry must not move.
  QApplication::processEvents();
  for (const TControlCase& C : Controls)
    EXPECT_EQ(W.Form().findChild<QWidget*>(QLatin1String(C.Name))->geometry(), C.Geometry) << C.Name;
}

// Settings pointing at a SQL Server on a loopback port where nothing listens.
QString UnreachableServerSettings(const QTemporaryDir& Dir) {
  // Listening on an OS-chosen loopback port and closing it at once yields a port that is very
  // unlikely to have a listener.
  QTcpServer Probe;
  EXPECT_TRUE(Probe.listen(QHostAddress::LocalHost));
  const quint16 ClosedPort = Probe.serverPort();
  Probe.close();
  const QString Path = Dir.filePath(QStringLiteral("guias.ini"));
  QFile Ini(Path);
  EXPECT_TRUE(Ini.open(QIODevice::WriteOnly));
  // Settings file read by the TForm1 constructor; the connection attempt to this port is expected
  // to fail.
  Ini.write(QStringLiteral("[Connection]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=%1\nUser=sa\nEncrypt=off\n")
                .arg(ClosedPort)
                .toUtf8());
  return Path;
}

TEST(Form1, UnreachableServerShowsTwoBoxesThenAnEmptyGridAndAClosedDatasetOnEverySearch) {
  EnsureApplication();
  TRecordingMessageBox Boxes;
  QTemporaryDir Dir;
  // The constructor itself connects and opens the query, so both failure boxes have appeared
  // before the next line runs.
  TForm1 F(UnreachableServerSettings(Dir));
  ASSERT_EQ(Boxes.Shown().size(), 2u) << Boxes.Texts().join(u'|').toStdString();
  for (const auto& B : Boxes.Shown()) {
    EXPECT_FALSE(B.Text.isEmpty());
    EXPECT_EQ(B.Caption, QStringLiteral("guias_app_tests"));
  }
  EXPECT_EQ(F.DBGrid2->model()->rowCount(), 0);
  EXPECT_EQ(F.DBGrid2->model()->columnCount(), 0);

  Boxes.Clear();
  // Typing "84" and then pressing Backspace twice leaves the texts "8", "84", "8" and "". Each
  // non-empty text runs a search on the closed dataset and shows one box, which gives the three
  // expected below.
  QTest::keyClicks(F.Edit1, QStringLiteral("84"));
  QTest::keyClick(F.Edit1, Qt::Key_Backspace);
  QTest::keyClick(F.Edit1, Qt::Key_Backspace);  // empty text: no search, no box
  const QString Closed = QStringLiteral("QueryGuias: Cannot perform this operation on a closed dataset.");
  EXPECT_EQ(Boxes.Texts(), QStringList(3, Closed));
  // The failed run had already switched NumbersOnly on: a letter is now refused.
  QTest::keyClicks(F.Edit1, QStringLiteral("a"));
  EXPECT_EQ(F.Edit1->text(), QString());

  // The copies box runs the same search step while the search box holds text.
  QTest::keyClicks(F.Edit1, QStringLiteral("7"));
  Boxes.Clear();
  // Edit1 holds "7", so this single change in the copies box yields exactly one closed-dataset
  // box.
  QTest::keyClicks(F.Edit2, QStringLiteral("2"));
  EXPECT_EQ(Boxes.Texts(), QStringList{Closed});
}

TEST(Form1, FailingQueryShowsOneBoxAndLeavesTheGridEmpty) {
  // The fixture runs a query naming a column that does not exist: one error box, an inactive
  // dataset and no rows.
  TWindowFixture W(Items, QStringLiteral("SELECT NoSuchColumn FROM OITM"));
  ASSERT_EQ(W.Boxes().Shown().size(), 1u);
  EXPECT_FALSE(W.Boxes().Shown()[0].Text.isEmpty());
  EXPECT_FALSE(W.Form().QueryGuias->Active());
  EXPECT_EQ(W.Form().DBGrid2->model()->rowCount(), 0);
}

}  // namespace
