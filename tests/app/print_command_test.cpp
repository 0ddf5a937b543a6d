// The print button: what gets printed, what the user sees, and the state the
// window is left in, against a recording print service and a real CUPS queue.
#include "app/input_blocker.h"
#include "app/item_grid.h"
#include "app/line_edit.h"
#include "app/print_command_errors.h"
#include "labels/print/printers.h"
#include "platform/qt/qt_print_service.h"
#include "tests/app/app_fixture.h"
#include "tests/app/printing_scope.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"
#include "tests/support/recording_print_service.h"
#include "tests/support/recording_progress_window.h"

#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace guias {

namespace {

// Two rows share the code DUP so both print in query order. O'NEIL carries a quote inside the
// code. LOW-1's lower-case barcode cannot be encoded in Code 39.
const WindowFixture::Rows items = {
    {"A-1", "Arandela plana", "1111"}, {"O'NEIL", "Tuerca con apóstrofe", "2222"},
    {"DUP", "Primera fila", "3333"},   {"B-2", "Broca", "4444"},
    {"DUP", "Segunda fila", "5555"},   {"LOW-1", "Minúsculas", "abc-123"},
};

using RecordingScope = PrintingScope<RecordingPrintService>;

// The texts drawn on one recorded page, in drawing order.
QStringList textsOf(const RecordingPrintService::Page& page) {
  QStringList texts;
  // page.canvas->texts() gives the texts in drawing order, and each entry's text field is
  // collected.
  for (const auto& text : page.canvas->texts()) texts << text.text;
  return texts;
}

class PrintCommandTest : public testing::Test {
 protected:
  // m_printing is declared after m_w, so m_w.form() already exists when the scope takes it.
  PrintCommandTest() : m_printing(m_w.form(), QStringList{"Zebra"}, QStringLiteral("Zebra")) {}
  // locate on the item query moves the current row to the first row with that itemcode.
  void selectCode(const QString& code) { m_w.form().itemQuery->locate(QStringLiteral("itemcode"), code, {}); }
  void click() { QTest::mouseClick(m_w.form().printButton, Qt::LeftButton); }
  const std::vector<RecordingPrintService::Job>& jobs() { return m_printing.service.jobs(); }

  WindowFixture m_w{items};
  RecordingScope m_printing;
};

TEST_F(PrintCommandTest, CopiesOfOneItemAreOneJobAndTheWindowReturnsToTheList) {
  selectCode(QStringLiteral("B-2"));
  m_w.form().copiesEdit->setText(QStringLiteral("3"));
  click();
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(jobs()[0].docName, QStringLiteral("Lumaro Document"));
  ASSERT_EQ(jobs()[0].pages.size(), 3u);
  EXPECT_TRUE(textsOf(jobs()[0].pages[2]).contains(QStringLiteral("B-2")));
  // Each of the three copies reports itself as page 1.
  EXPECT_EQ(m_printing.progress.messages(), (QStringList{"Printing page 1", "Printing page 1", "Printing page 1"}));
  EXPECT_EQ(m_w.form().copiesEdit->text(), QStringLiteral("1"));
  EXPECT_FALSE(m_w.form().itemQuery->restricted());
  // After the print the restriction is cleared and row 0 becomes current, not B-2.
  EXPECT_EQ(m_w.currentRow(), 0) << "the first row of the whole list, not the item printed";
  EXPECT_TRUE(m_w.boxes().shown().empty());
}

// "abc-123" would scan as "-123", another item's barcode: the label goes out
// with the error text in place of the symbol, and the box says so afterwards.
TEST_F(PrintCommandTest, ABarcodeCode39CannotHoldPrintsItsErrorTextAndIsShownAfterTheJob) {
  const QString error = QStringLiteral("TfrxBarcode: \"abc-123\" cannot be encoded in Code 39");
  selectCode(QStringLiteral("LOW-1"));
  click();
  ASSERT_EQ(jobs().size(), 1u);
  ASSERT_EQ(jobs()[0].pages.size(), 1u);
  EXPECT_TRUE(textsOf(jobs()[0].pages[0]).join(u' ').contains(QStringLiteral("cannot be encoded")));
  // With the error text in place of the symbol, the page holds no polygons at all.
  EXPECT_TRUE(jobs()[0].pages[0].canvas->polygons().empty()) << "no bars at all";
  // The box text is the error followed by a full stop.
  EXPECT_EQ(m_w.boxes().texts(), QStringList{error + u'.'});
  EXPECT_EQ(m_w.form().copiesEdit->text(), QStringLiteral("1"));
  EXPECT_FALSE(m_w.form().itemQuery->restricted());
}

// 13 report units a character and 25 for the start and stop characters, from
// 5 mm in on the 100 mm label: 25 characters end at 97.6 mm, 26 at 101.0 mm,
// where a printer cuts the symbol off and no reader decodes it.
TEST(PrintCommandLength, ASymbolPastTheLabelsEdgePrintsItsErrorTextAndIsShownAfterTheJob) {
  const QString fits = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
  // One character more than fits. 25 + 26 × 13 units make the 96.0 mm symbol that, starting 5 mm
  // in, ends at 101.0 mm, 1.0 mm past the 100 mm edge.
  const QString tooLong = fits + u'Z';
  WindowFixture w({{"FITS", "Veinticinco caracteres", fits}, {"LONG", "Veintiséis caracteres", tooLong}});
  RecordingScope printing(w.form(), QStringList{"Zebra"}, QStringLiteral("Zebra"));
  for (const QString& code : {QStringLiteral("FITS"), QStringLiteral("LONG")}) {
    SCOPED_TRACE(code.toStdString());
    // The recorded boxes and jobs are emptied on each pass, so the LONG pass sees only its own
    // print.
    w.boxes().clear();
    printing.service.clearRecords();
    w.form().itemQuery->locate(QStringLiteral("itemcode"), code, {});
    QTest::mouseClick(w.form().printButton, Qt::LeftButton);
    ASSERT_EQ(printing.service.printedJobs().size(), 1u);
    const RecordingPrintService::Page& page = printing.service.printedJobs()[0]->pages.at(0);
    if (code == QStringLiteral("FITS")) {
      EXPECT_TRUE(w.boxes().shown().empty());
      EXPECT_FALSE(page.canvas->polygons().empty());
      // A symbol that fits prints bars and shows no box. The error checks below are for LONG only.
      continue;
    }
    const QString error = QStringLiteral(
                              "TfrxBarcode: \"%1\" makes a symbol 96.0 mm long that runs 1.0 mm past the "
                              "edge of the label")
                              .arg(tooLong);
    EXPECT_EQ(w.boxes().texts(), QStringList{error + u'.'});
    EXPECT_TRUE(textsOf(page).join(u' ').contains(QStringLiteral("past the edge")))
        << textsOf(page).join(u' ').toStdString();
    EXPECT_TRUE(page.canvas->polygons().empty()) << "no bars at all";
  }
}

// An empty Printer/Name leaves the label's own printer, "Default": a queue
// of that name, in any letter case, is chosen over the system's default.
TEST(PrintCommandPrinter, AQueueCalledDefaultIsChosenWhenPrinterNameIsEmpty) {
  WindowFixture w(items);
  // The system default is Zebra, yet the job goes to the queue named "default".
  RecordingScope printing(w.form(), QStringList{"Zebra", "default"}, QStringLiteral("Zebra"));
  QTest::mouseClick(w.form().printButton, Qt::LeftButton);
  ASSERT_EQ(printing.service.printedJobs().size(), 1u);
  EXPECT_EQ(printing.service.printedJobs()[0]->printer, QStringLiteral("default"));
}

// A search text that matches nothing changes nothing: the current row prints.
TEST_F(PrintCommandTest, ATextThatMatchesNothingStillPrintsTheCurrentRow) {
  selectCode(QStringLiteral("B-2"));
  m_w.form().searchEdit->setText(QStringLiteral("9"));
  // The tooltip says "Sin coincidencias", while the current row stays on B-2.
  ASSERT_EQ(m_w.form().searchEdit->toolTip(), QStringLiteral("Sin coincidencias"));
  click();
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_TRUE(textsOf(jobs()[0].pages.at(0)).contains(QStringLiteral("B-2")));
}

TEST_F(PrintCommandTest, RowsSharingACodeAreAllPrintedInQueryOrder) {
  selectCode(QStringLiteral("DUP"));
  click();
  ASSERT_EQ(jobs().size(), 1u);
  ASSERT_EQ(jobs()[0].pages.size(), 2u);
  EXPECT_TRUE(textsOf(jobs()[0].pages[0]).contains(QStringLiteral("Primera fila")));
  EXPECT_TRUE(textsOf(jobs()[0].pages[1]).contains(QStringLiteral("Segunda fila")));
}

TEST_F(PrintCommandTest, AnApostropheInTheCodePrintsExactlyThatItem) {
  selectCode(QStringLiteral("O'NEIL"));
  click();
  ASSERT_EQ(jobs().size(), 1u);
  ASSERT_EQ(jobs()[0].pages.size(), 1u);
  EXPECT_TRUE(textsOf(jobs()[0].pages[0]).contains(QStringLiteral("O'NEIL")));
}

TEST_F(PrintCommandTest, ChangedCopiesRunTheSearchAgainAfterPrinting) {
  // This text is digits only, so it searches barcodes, and 4444 is B-2's.
  m_w.form().searchEdit->setText(QStringLiteral("44"));  // barcode mode: B-2
  selectCode(QStringLiteral("A-1"));
  m_w.form().copiesEdit->setText(QStringLiteral("2"));
  click();
  EXPECT_EQ(jobs().at(0).pages.size(), 2u);
  // Copies went from "1" to "2", so after the print the search text runs again and its first match
  // becomes current.
  EXPECT_EQ(m_w.currentCode(), QStringLiteral("B-2")) << "the first match of the search text, not the first row";

  selectCode(QStringLiteral("A-1"));
  click();  // copies "1": no change, no search
  // Copies were reset to "1" after the first print, so they are unchanged and the list only
  // returns to row 0.
  EXPECT_EQ(m_w.currentRow(), 0);
}

TEST_F(PrintCommandTest, EmptyCopiesDoNothingAtAll) {
  selectCode(QStringLiteral("B-2"));
  m_w.form().copiesEdit->setText(QString());
  click();
  // An empty copies field stops the print before any job or box, and the restriction stays on B-2.
  EXPECT_TRUE(jobs().empty());
  EXPECT_EQ(m_w.currentCode(), QStringLiteral("B-2"));
  EXPECT_TRUE(m_w.boxes().shown().empty());
}

TEST_F(PrintCommandTest, CopiesBeyondThirtyTwoBitsClearTheRestrictionThenSaySo) {
  selectCode(QStringLiteral("B-2"));
  // This is INT_MAX + 1, the smallest value strToInt refuses for being too large.
  m_w.form().copiesEdit->setText(QStringLiteral("2147483648"));
  click();
  EXPECT_TRUE(jobs().empty());
  EXPECT_EQ(m_w.boxes().texts(), (QStringList{"'2147483648' is not a valid integer value."}));
  EXPECT_FALSE(m_w.form().itemQuery->restricted());
  EXPECT_EQ(m_w.currentRow(), 0);
  // The bad text stays in the copies field and is not reset to "1".
  EXPECT_EQ(m_w.form().copiesEdit->text(), QStringLiteral("2147483648"));
}

TEST_F(PrintCommandTest, APrinterFailureIsShownAndTheListComesBack) {
  // With failStartPage, the recording printer fails when a page starts.
  m_printing.service.printer(QStringLiteral("Zebra")).failStartPage = true;
  selectCode(QStringLiteral("DUP"));
  m_w.form().copiesEdit->setText(QStringLiteral("2"));
  click();
  ASSERT_EQ(m_w.boxes().shown().size(), 1u);
  EXPECT_FALSE(m_w.form().itemQuery->restricted());
  // The whole list is back, one record per row of items.
  EXPECT_EQ(m_w.form().itemQuery->recordCount(), static_cast<int>(items.size()));
  EXPECT_EQ(m_w.form().copiesEdit->text(), QStringLiteral("2"));
  // No progress window is left open after the failure.
  EXPECT_EQ(m_printing.progress.alive(), 0);
}

TEST(PrintCommand, WithoutRowsOrWithoutADatasetNothingIsPrinted) {
  struct Case {
    const char* name;
    QString statement;
    QString box;
  };
  const std::vector<Case> cases = {
      {"empty query", QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM WHERE 0"),
       QStringLiteral("Could not convert variant of type (Null) into type (OleStr)")},
      {"query failed", QStringLiteral("SELECT nothing FROM nowhere"),
       QStringLiteral("QueryGuias: Field 'itemcode' not found.")},
  };
  for (const Case& testCase : cases) {
    WindowFixture w(items, testCase.statement);
    RecordingScope printing(w.form(), QStringList{"Zebra"}, QStringLiteral("Zebra"));
    // The recorded boxes are cleared so that only what the click shows is compared.
    w.boxes().clear();
    QTest::mouseClick(w.form().printButton, Qt::LeftButton);
    EXPECT_TRUE(printing.service.jobs().empty()) << testCase.name;
    EXPECT_EQ(w.boxes().texts(), QStringList{testCase.box}) << testCase.name;
  }
}

// The fill's errors are the window's to show, in one box before the labels
// print as the fill left them.
TEST(PrintCommand, AFillErrorIsShownInOneBoxAndTheLabelStillPrints) {
  // The statement has no CodeBars column, so the label's barcode field cannot be filled.
  WindowFixture w(items, QStringLiteral("SELECT ItemCode, ItemName FROM OITM"));
  RecordingScope printing(w.form(), QStringList{"Zebra"}, QStringLiteral("Zebra"));
  w.boxes().clear();
  QTest::mouseClick(w.form().printButton, Qt::LeftButton);
  ASSERT_EQ(w.boxes().shown().size(), 1u);
  EXPECT_EQ(w.boxes().shown()[0].caption, QStringLiteral("Error"));
  EXPECT_EQ(w.boxes().shown()[0].icon, MessageIcon::Error);
  // One box holds the heading and every fill error, each ended by CRLF.
  EXPECT_EQ(w.boxes().shown()[0].text, QStringLiteral("The following error(s) have occured:\r\n"
                                                      "BarCode2: Field not found: frxDBDataset1.\"CODEBARS\"\r\n"));
  // The job still prints after the box.
  EXPECT_EQ(printing.service.printedJobs().size(), 1u);
}

TEST(InputBlocker, DropsInputToTheWindowWhileItLivesOnly) {
  WindowFixture w(items);
  w.showActive();
  int clicks = 0;
  QObject::connect(w.form().printButton, &QPushButton::clicked, [&] { ++clicks; });
  {
    // The blocker only drops input while it is in scope. The braces end it before the checks
    // below.
    const InputBlocker blocker(w.form());
    QTest::keyClicks(w.form().searchEdit, QStringLiteral("11"));
    QTest::mouseClick(w.form().printButton, Qt::LeftButton);
    // close() returns false while the blocker lives, so the window stays open.
    EXPECT_FALSE(w.form().close()) << "the window cannot be closed in the middle of a print";
  }
  EXPECT_EQ(w.form().searchEdit->text(), QString());
  // The blocked click never emitted clicked.
  EXPECT_EQ(clicks, 0);
  QTest::keyClicks(w.form().searchEdit, QStringLiteral("11"));
  // Once the blocker is gone, the same keys reach the search box.
  EXPECT_EQ(w.form().searchEdit->text(), QStringLiteral("11"));
}

// The fill pauses for the window's events before the print loop's progress
// window exists. Keys and clicks that arrive then, typed at once or waiting in
// the queue, are dropped: none reaches the search box, none moves the row the
// fill walks, none starts a second print once the first is done.
TEST(InputBlocker, KeysAndClicksDuringTheFillAreDropped) {
  WindowFixture w(items);
  w.showActive();
  RecordingScope printing(w.form(), QStringList{"Zebra"}, QStringLiteral("Zebra"));
  w.form().itemQuery->locate(QStringLiteral("itemcode"), QStringLiteral("DUP"), {});
  int fillPauses = 0;
  QStringList codesWalked;
  // onCall runs at every pump turn. A live progress window marks a pause of the print loop, which
  // is ignored here. Only the first fill pause injects input, so the injected clicks cannot set
  // off more of it.
  printing.pump.onCall = [&](int) {
    if (printing.progress.alive() != 0) return;  // the print loop's pauses
    if (++fillPauses > 1) return;
    codesWalked << w.currentCode();
    QTest::keyClicks(w.form().searchEdit, QStringLiteral("44"));
    QTest::mouseClick(w.form().printButton, Qt::LeftButton);
    QTest::keyClick(w.form().printButton, Qt::Key_Space);
    // The click hits row 1's cell and would move the current row if it got through.
    QTest::mouseClick(w.form().itemGrid->viewport(), Qt::LeftButton, {},
                      w.form().itemGrid->visualRect(w.form().itemGrid->model()->index(1, 0)).center());
    // Input the pump has not delivered yet: the next pause, still in the fill, delivers it.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
      QCoreApplication::postEvent(w.form().searchEdit,
                                  new QKeyEvent(type, Qt::Key_4, Qt::NoModifier, QStringLiteral("4")));
  };
  QTest::mouseClick(w.form().printButton, Qt::LeftButton);
  // Anything still queued after the print is delivered here, so a leak would show in the checks
  // below.
  QCoreApplication::processEvents();  // whatever is left waiting goes now

  EXPECT_GE(fillPauses, 2) << "the fill never paused with input waiting";
  ASSERT_EQ(printing.service.jobs().size(), 1u) << "a second print started";
  const auto& pages = printing.service.jobs()[0].pages;
  ASSERT_EQ(pages.size(), 2u) << "both rows of DUP, whatever was clicked";
  EXPECT_TRUE(textsOf(pages[0]).contains(QStringLiteral("Primera fila")));
  EXPECT_TRUE(textsOf(pages[1]).contains(QStringLiteral("Segunda fila")));
  EXPECT_EQ(w.form().searchEdit->text(), QString());
  // Only the row current at the first pause was recorded, and it is still DUP despite the grid
  // click.
  EXPECT_EQ(codesWalked, QStringList{"DUP"});
  EXPECT_EQ(w.currentRow(), 0) << "the whole list back at its first row, untouched by the clicks";
  EXPECT_TRUE(w.boxes().shown().empty()) << w.boxes().texts().join(u'\n').toStdString();
  QTest::keyClicks(w.form().searchEdit, QStringLiteral("44"));
  EXPECT_EQ(w.currentCode(), QStringLiteral("B-2")) << "input reaches the window again after the print";
}

// Input that arrives after the last pause of the job, while the whole list
// comes back, waits in the queue: it is dropped as well, not delivered once
// the print command has returned.
TEST(InputBlocker, InputWaitingWhenThePrintEndsIsDroppedNotDeliveredAfterwards) {
  WindowFixture w(items);
  w.showActive();
  RecordingScope printing(w.form(), QStringList{"Zebra"}, QStringLiteral("Zebra"));
  w.form().itemQuery->locate(QStringLiteral("itemcode"), QStringLiteral("B-2"), {});
  bool posted = false;
  QObject::connect(w.form().itemQuery.get(), &ItemQuery::rowsChanged, [&] {
    // rowsChanged fires when the restriction is set and again when it is cleared. The events are
    // posted once, on the first signal that finds the list unrestricted, which is after the job's
    // last pause.
    if (posted || w.form().itemQuery->restricted()) return;  // the restriction being cleared
    posted = true;
    QPushButton* button = w.form().printButton;
    const QPoint centre = button->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      QCoreApplication::postEvent(button, new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
      QCoreApplication::postEvent(w.form().searchEdit,
                                  new QKeyEvent(type, Qt::Key_4, Qt::NoModifier, QStringLiteral("4")));
  });
  QTest::mouseClick(w.form().printButton, Qt::LeftButton);
  // Delivers the queued events after the print command has returned.
  QCoreApplication::processEvents();

  ASSERT_TRUE(posted);
  EXPECT_EQ(printing.service.jobs().size(), 1u) << "a click queued during the print started a second one";
  EXPECT_EQ(w.form().searchEdit->text(), QString());
}

// Leading blanks and a sign are accepted. A trailing blank, any other character, an empty text, a
// lone sign, full-width digits and values beyond 32 bits throw ConvertError.
TEST(StrToInt, AcceptsBlanksSignAndDigitsWithinThirtyTwoBits) {
  const std::vector<std::pair<QString, std::optional<int>>> cases = {
      {"3", 3},
      {"  7", 7},
      {"+5", 5},
      {"-2", -2},
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"12a", std::nullopt},
      {"7 ", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"１２", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    if (expected) {
      EXPECT_EQ(strToInt(text), *expected) << text.toStdString();
    } else {
      EXPECT_THROW(strToInt(text), ConvertError) << text.toStdString();
    }
  }
}

TEST(PrintCommandOverCups, TheLabelsOfTheFoundItemArriveAsOneJob) {
  // The test is skipped, not failed, where cupsd is absent.
  if (!PrivateCups::available()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups& cups = sharedPrivateCups();
  cups.addQueue(QStringLiteral("window-labels"));
  cups.setDefault(QStringLiteral("window-labels"));
  WindowFixture w(items);
  // The real Qt print service is used here, and the default queue set above receives the job.
  PrintingScope<QtPrintService> printing(w.form());
  // "555" matches only the barcode 5555, the second DUP row, which makes DUP current.
  QTest::keyClicks(w.form().searchEdit, QStringLiteral("555"));
  ASSERT_EQ(w.currentCode(), QStringLiteral("DUP"));
  w.form().copiesEdit->setText(QStringLiteral("2"));
  QTest::mouseClick(w.form().printButton, Qt::LeftButton);
  EXPECT_TRUE(w.boxes().shown().empty()) << w.boxes().texts().join(u'\n').toStdString();

  const std::vector<QByteArray> jobs = cups.waitForJobs(QStringLiteral("window-labels"), 1);
  ASSERT_EQ(jobs.size(), 1u) << cups.log().toStdString();
  EXPECT_EQ(pdfInfoValue(jobs[0], QStringLiteral("Title")), QStringLiteral("Lumaro Document"));
  // Two rows times two copies make four pages in a single job.
  EXPECT_EQ(pdfInfoValue(jobs[0], QStringLiteral("Pages")), QStringLiteral("4")) << "two rows, two copies";
  // In points, 100 mm × 72 / 25.4 = 283.5 and 50 mm = 141.7, which appear as "283 x 142".
  EXPECT_TRUE(pdfInfoValue(jobs[0], QStringLiteral("Page size")).startsWith(QStringLiteral("283 x 142")));
  const QString text = pdfText(jobs[0]);
  for (const char* expected : {"CODIGO:", "DUP", "Primera fila", "Segunda fila"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
  // The rows are printed in query order, and that whole pair is repeated for each copy.
  EXPECT_EQ(pdfBarcodes(jobs[0]), (QStringList{"CODE-39:3333", "CODE-39:5555", "CODE-39:3333", "CODE-39:5555"}));

  EXPECT_EQ(w.form().copiesEdit->text(), QStringLiteral("1"));
  // Copies changed to "2", so "555" is searched again after the print and DUP is current once
  // more.
  EXPECT_EQ(w.currentCode(), QStringLiteral("DUP")) << "the copies change searched \"555\" again";
  EXPECT_EQ(w.form().itemQuery->recordCount(), static_cast<int>(items.size()));
}

}  // namespace

}  // namespace guias
