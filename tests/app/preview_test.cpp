// The label preview ("Vista previa"): opened with F2 beside the window, it
// follows the current row off the keystroke's path and shows the page the
// printer would receive, decoded here by two independent readers.
#include "app/beside_place.h"
#include "app/line_edit.h"
#include "app/preview_window.h"
#include "tests/app/app_fixture.h"
#include "tests/app/printing_scope.h"
#include "tests/support/barcode_readers.h"
#include "tests/support/recording_print_service.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace guias {

namespace {

// Five rows in list order. "1111" is the row current at start. The two 77… barcodes differ from
// their third digit on, so a search of "771" finds only C-3 and "770" only B-2. LOW-1 holds lower
// case, which Code 39 cannot encode. LONG-1's thirty characters run past the label's edge.
const WindowFixture::Rows items = {
    {"A-1", "Arandela plana", "1111"},
    {"B-2", "Broca de 8 mm", "7700000000001"},
    {"C-3", "Codo de cobre", "7711111111110"},
    {"LOW-1", "Minúsculas", "abc-123"},
    {"LONG-1", "Código demasiado largo", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
};

using RecordingScope = PrintingScope<RecordingPrintService>;

// What the preview shows, read by zbarimg and by ZXingReader ("" when one reads nothing).
struct Reading {
  QString zbar;
  // A defaulted operator== lets EXPECT_EQ compare whole readings. Reading{} is what an undrawable
  // barcode is expected to give.
  QString zxing;
  bool operator==(const Reading&) const = default;
};
// gtest finds this overload by argument lookup and prints both readers' texts when an expectation
// fails.
void PrintTo(const Reading& r, std::ostream* out) {
  *out << "zbar \"" << r.zbar.toStdString() << "\", zxing \"" << r.zxing.toStdString() << '"';
}

Reading readPreview(const PreviewWindow& preview) {
  // The directory and the PNG in it are removed when this function returns, after both readers are
  // done with the file.
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("preview.png"));
  // A null page, or one that cannot be saved, reads as two empty strings, the same as a page with
  // no symbol.
  if (preview.page().isNull() || !preview.page().save(png)) return {};
  return {zbarRead(png), zxingRead(png)};
}

// Lets the window handle what is pending: the preview draws its frame then.
void settle() { QApplication::processEvents(); }

class PreviewTest : public testing::Test {
 protected:
  // This runs after both members are built, so the recording print context is in place before the
  // window shows.
  PreviewTest() { m_w.showActive(); }
  MainWindow& form() { return m_w.form(); }
  PreviewWindow& preview() { return *m_w.form().previewWindow; }
  void pressF2() { QTest::keyClick(form().searchEdit, Qt::Key_F2); }
  void openPreview() {
    pressF2();
    settle();
    // An ASSERT inside a helper returns only from the helper. A test that must stop here would
    // check HasFatalFailure itself.
    ASSERT_TRUE(preview().isVisible());
  }

  // m_w is declared before m_printing, which takes m_w.form(), so the window exists before the
  // scope replaces its print context.
  WindowFixture m_w{items};
  RecordingScope m_printing{m_w.form(), QStringList{"Zebra"}, QStringLiteral("Zebra")};
};

TEST_F(PreviewTest, F2OpensItBesideTheWindowAndF2ClosesIt) {
  ASSERT_FALSE(preview().isVisible());
  openPreview();
  EXPECT_EQ(preview().windowTitle(), QStringLiteral("Vista previa"));
  EXPECT_FALSE(preview().frameGeometry().intersects(form().frameGeometry()));
  // F2 goes to the search box, and the preview opens without taking focus from it.
  EXPECT_EQ(QApplication::focusWidget(), form().searchEdit) << "typing goes on in the search box";
  EXPECT_EQ(preview().printerLabel->text(), QStringLiteral("Impresora: Zebra (203 ppp)"));
  EXPECT_EQ(preview().copiesLabel->text(), QStringLiteral("Copias: 1"));
  EXPECT_EQ(preview().layoutLabel->text(), QStringLiteral("Etiqueta: incorporada"));
  // 100 mm / 25.4 × 203 = 799.2, which rounds to 799. 50 mm gives 399.6, which rounds to 400.
  EXPECT_EQ(preview().page().size(), QSize(799, 400)) << "100 x 50 mm at 203 dpi";
  EXPECT_EQ(readPreview(preview()), (Reading{"1111", "1111"}));
  pressF2();
  EXPECT_FALSE(preview().isVisible());
  EXPECT_TRUE(m_w.boxes().shown().empty());
}

TEST_F(PreviewTest, TypingMovesItAfterTheKeystrokeToTheCurrentItemsLabel) {
  openPreview();
  QTest::keyClicks(form().searchEdit, QStringLiteral("771"));
  ASSERT_EQ(m_w.currentCode(), QStringLiteral("C-3"));
  // keyClicks does not run the event loop, so the preview still holds the frame drawn before
  // typing.
  EXPECT_EQ(readPreview(preview()), (Reading{"1111", "1111"})) << "the keystroke itself draws nothing";
  settle();
  EXPECT_EQ(readPreview(preview()), (Reading{"7711111111110", "7711111111110"}));
  // Backspace leaves "77" and the "0" makes "770", which only B-2's barcode begins with.
  QTest::keyClick(form().searchEdit, Qt::Key_Backspace);
  QTest::keyClicks(form().searchEdit, QStringLiteral("0"));
  settle();
  EXPECT_EQ(m_w.currentCode(), QStringLiteral("B-2"));
  EXPECT_EQ(readPreview(preview()), (Reading{"7700000000001", "7700000000001"}));
  form().copiesEdit->setText(QStringLiteral("25"));
  // The copies caption changes at once, with no settle, unlike the page.
  EXPECT_EQ(preview().copiesLabel->text(), QStringLiteral("Copias: 25"));
}

TEST_F(PreviewTest, ABarcodeThatCannotBeDrawnShowsItsErrorText) {
  openPreview();
  const struct {
    const char* code;
    const char* problem;
  } cases[] = {{"LOW-1", "cannot be encoded in Code 39"}, {"LONG-1", "past the edge of the label"}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.code);
    // locate makes the row current directly, without going through the search box.
    form().itemQuery->locate(QStringLiteral("itemcode"), QString::fromLatin1(testCase.code), {});
    settle();
    EXPECT_TRUE(preview().problems().contains(QLatin1String(testCase.problem))) << preview().problems().toStdString();
    // With a drawing problem the page is either null or carries no symbol, so neither reader
    // returns text.
    EXPECT_EQ(readPreview(preview()), Reading{});
  }
  form().itemQuery->locate(QStringLiteral("itemcode"), QStringLiteral("A-1"), {});
  settle();
  // Moving to a drawable row empties the problem text.
  EXPECT_EQ(preview().problems(), QString());
}

// The print restricts the list to its item and clears it: the preview shows
// what is current once the print is over, and the print's own fill and job
// are untouched by it.
TEST_F(PreviewTest, FollowsAPrintsRestrictionAndItsClearing) {
  openPreview();
  form().itemQuery->locate(QStringLiteral("itemcode"), QStringLiteral("C-3"), {});
  settle();
  form().copiesEdit->setText(QStringLiteral("2"));
  QTest::mouseClick(form().printButton, Qt::LeftButton);
  ASSERT_EQ(m_printing.service.printedJobs().size(), 1u);
  // Two copies of C-3 make two pages in one job.
  EXPECT_EQ(m_printing.service.printedJobs()[0]->pages.size(), 2u);
  settle();
  EXPECT_EQ(m_w.currentCode(), QStringLiteral("A-1")) << "the clearing makes the first row current";
  EXPECT_EQ(readPreview(preview()), (Reading{"1111", "1111"}));
  EXPECT_EQ(preview().copiesLabel->text(), QStringLiteral("Copias: 1"));
  EXPECT_TRUE(m_w.boxes().shown().empty());
}

TEST_F(PreviewTest, ClosingEitherWindowBehaves) {
  openPreview();
  preview().close();
  EXPECT_FALSE(preview().isVisible());
  QTest::keyClicks(form().searchEdit, QStringLiteral("77"));
  // "77" matches B-2 first because B-2 comes before C-3 in the list.
  EXPECT_EQ(m_w.currentCode(), QStringLiteral("B-2")) << "the window goes on without it";
  pressF2();
  settle();
  EXPECT_TRUE(preview().isVisible());
  EXPECT_EQ(readPreview(preview()), (Reading{"7700000000001", "7700000000001"}));
  form().close();
  // Closing the main window hides the preview too.
  EXPECT_FALSE(preview().isVisible()) << "it goes with the main window";
}

// The printer a print would go to names the preview's resolution; with no
// printer at all the label is still shown, at a label printer's 203 dpi.
TEST(PreviewPrinter, ThePrintersResolutionAndNoPrinterAtAll) {
  const struct {
    const char* name;
    QStringList printers;
    int dpi;
    const char* caption;
    QSize page;
  } cases[] = {
      {"no printer", {}, 0, "Impresora: ninguna (203 ppp)", {799, 400}},
      {"300 dpi default", {"Etiquetas"}, 300, "Impresora: Etiquetas (300 ppp)", {1181, 591}},
      {"a queue called default", {"Etiquetas", "default"}, 203, "Impresora: default (203 ppp)", {799, 400}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    WindowFixture w(items);
    // QStringList::value(0) gives an empty QString when there are no printers, so the "no printer"
    // case has no default.
    RecordingScope printing(w.form(), testCase.printers, testCase.printers.value(0));
    for (const QString& printer : testCase.printers)
      printing.service.printer(printer).dpiX = printing.service.printer(printer).dpiY = testCase.dpi;
    w.showActive();
    QTest::keyClick(w.form().searchEdit, Qt::Key_F2);
    settle();
    PreviewWindow& preview = *w.form().previewWindow;
    EXPECT_EQ(preview.printerLabel->text(), QLatin1String(testCase.caption));
    EXPECT_EQ(preview.page().size(), testCase.page);
    EXPECT_EQ(readPreview(preview), (Reading{"1111", "1111"}));
  }
}

TEST(PreviewSetting, WindowPreviewOnShowsItAtStart) {
  // The third argument is the settings text. Its [window] preview=On shows the preview with the
  // window.
  WindowFixture w(items, SqliteFixture::itemsInRowOrder(), QStringLiteral("[window]\npreview=On\n"));
  RecordingScope printing(w.form(), QStringList{"Zebra"}, QStringLiteral("Zebra"));
  // Until the window shows, the preview stays hidden even with the setting on.
  EXPECT_FALSE(w.form().previewWindow->isVisible());
  w.showActive();
  settle();
  EXPECT_TRUE(w.form().previewWindow->isVisible());
  EXPECT_EQ(readPreview(*w.form().previewWindow), (Reading{"1111", "1111"}));
  EXPECT_TRUE(w.boxes().shown().empty());
}

// Screen 1920 x 1040 (a task bar below); the preview wants 440 x 330.
TEST(PlaceBeside, TheSideWithRoomAndNeverOverTheWindow) {
  const QRect screen(0, 0, 1920, 1040);
  const QSize wanted(440, 330);
  const struct {
    const char* name;
    QRect main;
    QRect expected;
  } cases[] = {
      {"right of a centred window", {601, 364, 717, 340}, {1318, 364, 440, 330}},
      {"left of a window at the right edge", {1200, 100, 717, 340}, {760, 100, 440, 330}},
      {"lined up inside the screen", {601, 900, 717, 140}, {1318, 710, 440, 330}},
      {"below a window as wide as the screen", {0, 0, 1920, 340}, {0, 340, 440, 330}},
      {"smaller where no side has room", {0, 200, 1920, 640}, {0, 840, 440, 200}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Traced expectations. The centred window ends at x 1318, and 1318 + 440 = 1758 fits on the
    // right. The window at 1200 ends at 1917, so the preview goes left to 1200 − 440 = 760. At y
    // 900 the preview would end at 1230, so it moves up to 1040 − 330 = 710. A full-width window
    // puts it below at y 340. A window covering 200 to 840 leaves 200 px below, so the height
    // shrinks to 200.
    const QRect place = placeBeside(screen, testCase.main, wanted);
    EXPECT_EQ(place, testCase.expected);
    EXPECT_FALSE(place.intersects(testCase.main));
    EXPECT_TRUE(screen.contains(place));
  }
}

}  // namespace

}  // namespace guias
