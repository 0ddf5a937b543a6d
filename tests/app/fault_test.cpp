// The window under faults: a print service that goes away or refuses jobs,
// copies and texts at their limits, item data no label was made for, and
// settings files that cannot be used. Every case ends by showing that the
// window still works: the whole list back, no restriction, input accepted,
// and a later search (and, where the fault has passed, a later print) works.
#include "app/item_grid.h"
#include "app/line_edit.h"
#include "labels/print/printers.h"
#include "platform/event_pump.h"
#include "platform/qt/qt_file_print_service.h"
#include "platform/qt/qt_print_service.h"
#include "tests/app/app_fixture.h"
#include "tests/app/printing_scope.h"
#include "tests/support/nearly_full_tmpfs.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/recording_print_service.h"
#include "tests/support/recording_progress_window.h"
#include "tests/support/silent_listener.h"
#include "tests/support/tds_server.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

namespace guias {

namespace {

const WindowFixture::Rows items = {
    {"A-1", "Arandela plana", "1111"},
    {"B-2", "Broca", "4444"},
    {"DUP", "Primera fila", "5555"},
    {"DUP", "Segunda fila", "6666"},
};

void click(WindowFixture& w) { QTest::mouseClick(w.form().printButton, Qt::LeftButton); }

void selectCode(WindowFixture& w, const QString& code) {
  ASSERT_TRUE(w.form().itemQuery->locate(QStringLiteral("itemcode"), code, {})) << code.toStdString();
}

QStringList textsOf(const RecordingPrintService::Page& page) {
  QStringList texts;
  for (const auto& text : page.canvas->texts()) texts << text.text;
  return texts;
}

// After a fault: every row back in the query's order, no restriction, no
// progress window, and typed input reaches the search box and finds the item
// with the barcode 4444 (every fixture here has it).
void expectWindowUsable(WindowFixture& w, const WindowFixture::Rows& rows, int progressAlive) {
  ItemQuery& q = *w.form().itemQuery;
  EXPECT_FALSE(q.restricted());
  ASSERT_EQ(q.recordCount(), static_cast<int>(rows.size()));
  const int code = q.findField(QStringLiteral("ItemCode"));
  for (int i = 0; i < q.recordCount(); ++i)
    EXPECT_EQ(q.visibleValue(i, code).toString(), rows[static_cast<size_t>(i)][0].toString()) << "row " << i;
  EXPECT_EQ(progressAlive, 0) << "a progress window is still up";

  w.form().barcodeModeButton->click();
  w.form().searchEdit->clear();
  QTest::keyClicks(w.form().searchEdit, QStringLiteral("4444"));
  EXPECT_EQ(w.form().searchEdit->text(), QStringLiteral("4444")) << "typed input was dropped";
  EXPECT_EQ(w.currentCode(), QStringLiteral("B-2"));
}

// ---------------------------------------------------------------------------
// The print service failing

// The private scheduler with a fresh label queue of its own as the default
// printer. The scheduler runs again when the test ends, whatever it did to it.
class CupsFaultTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!PrivateCups::available()) GTEST_SKIP() << "cupsd is not installed";
    m_cups = &sharedPrivateCups();
    m_cups->startScheduler();
    static int serial = 0;
    m_queue = QStringLiteral("fault-%1").arg(++serial);
    m_cups->addQueue(m_queue);
    m_cups->setDefault(m_queue);
    m_printing = std::make_unique<PrintingScope<QtPrintService>>(m_w.form());
  }
  void TearDown() override {
    m_printing.reset();
    if (m_cups) m_cups->startScheduler();
  }

  // Prints the labels of Code in Copies; the boxes shown on the way.
  QStringList printCode(const QString& code, int copies = 1) {
    m_w.boxes().clear();
    selectCode(m_w, code);
    m_w.form().copiesEdit->setText(QString::number(copies));
    click(m_w);
    return m_w.boxes().texts();
  }

  // The box of a job the print service did not take.
  QStringList refused(const QString& reason) const {
    return {QStringLiteral("The printer \"%1\" did not take the job: %2").arg(m_queue, reason)};
  }

  // Waits for the queue's device to have received Count jobs in all.
  size_t jobsArrived(size_t count) const { return m_cups->waitForJobs(m_queue, count, 30000).size(); }

  Watchdog m_watchdog{std::chrono::seconds(150)};
  WindowFixture m_w{items};
  PrivateCups* m_cups = nullptr;
  QString m_queue;
  std::unique_ptr<PrintingScope<QtPrintService>> m_printing;
};

TEST_F(CupsFaultTest, SchedulerStoppedBeforeTheFirstPrint) {
  m_cups->stopScheduler();
  EXPECT_EQ(printCode(QStringLiteral("B-2"), 2),
            QStringList{QStringLiteral("The print service at %1 does not answer.").arg(m_cups->server())});
  expectWindowUsable(m_w, items, m_printing->progress.alive());

  m_cups->startScheduler();
  EXPECT_EQ(printCode(QStringLiteral("DUP")), QStringList());
  EXPECT_EQ(jobsArrived(1), 1u) << "a print once the scheduler is back reaches the printer";
}

TEST_F(CupsFaultTest, SchedulerStoppedBetweenTwoPrints) {
  EXPECT_EQ(printCode(QStringLiteral("A-1")), QStringList());
  ASSERT_EQ(jobsArrived(1), 1u);

  m_cups->stopScheduler();
  EXPECT_EQ(printCode(QStringLiteral("B-2"), 3),
            refused(QStringLiteral("The print service at %1 does not answer.").arg(m_cups->server())));
  EXPECT_EQ(m_w.form().copiesEdit->text(), QStringLiteral("3")) << "the copies stay for another try";
  expectWindowUsable(m_w, items, m_printing->progress.alive());

  m_cups->startScheduler();
  EXPECT_EQ(printCode(QStringLiteral("DUP")), QStringList());
  EXPECT_EQ(jobsArrived(2), 2u);
}

TEST_F(CupsFaultTest, SchedulerStoppedInTheMiddleOfAJobOfManyCopies) {
  EXPECT_EQ(printCode(QStringLiteral("A-1")), QStringList());
  ASSERT_EQ(jobsArrived(1), 1u);

  int pagesBefore = -1;
  m_printing->pump.calls = 0;
  m_printing->pump.onCall = [&](int call) {
    if (call == 20) {  // copy 10 or so of 40
      m_cups->stopScheduler();
      pagesBefore = call;
    }
  };
  const QStringList boxes = printCode(QStringLiteral("DUP"), 40);
  m_printing->pump.onCall = nullptr;
  ASSERT_GT(pagesBefore, 0) << "the print loop never paused";
  EXPECT_EQ(boxes, refused(QStringLiteral("The print service at %1 does not answer.").arg(m_cups->server())));
  expectWindowUsable(m_w, items, m_printing->progress.alive());

  m_cups->startScheduler();
  EXPECT_EQ(printCode(QStringLiteral("B-2")), QStringList());
  const std::vector<QByteArray> jobs = m_cups->waitForJobs(m_queue, 2, 30000);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(pdfInfoValue(jobs[1], QStringLiteral("Pages")), QStringLiteral("1"))
      << "nothing of the broken job came late";
}

TEST_F(CupsFaultTest, ChosenPrinterDeletedBetweenTwoPrints) {
  EXPECT_EQ(printCode(QStringLiteral("A-1")), QStringList());
  ASSERT_EQ(jobsArrived(1), 1u);

  m_cups->removeQueue(m_queue);
  EXPECT_EQ(printCode(QStringLiteral("B-2"), 2),
            refused(QStringLiteral("the print system has no printer of this name.")));
  expectWindowUsable(m_w, items, m_printing->progress.alive());

  // The printer comes back under its name: the window prints to it again.
  m_cups->addQueue(m_queue);
  EXPECT_EQ(printCode(QStringLiteral("DUP")), QStringList());
  EXPECT_EQ(jobsArrived(1), 1u);
}

TEST_F(CupsFaultTest, QueueRefusingJobs) {
  m_cups->rejectJobs(m_queue);
  EXPECT_EQ(printCode(QStringLiteral("B-2"), 2),
            refused(QStringLiteral("Destination \"%1\" is not accepting jobs.").arg(m_queue)));
  expectWindowUsable(m_w, items, m_printing->progress.alive());

  m_cups->acceptJobs(m_queue);
  EXPECT_EQ(printCode(QStringLiteral("DUP")), QStringList());
  EXPECT_EQ(jobsArrived(1), 1u);
}

TEST_F(CupsFaultTest, StoppedQueueHoldsTheJobUntilItIsStartedAgain) {
  m_cups->disableQueue(m_queue);
  // The queue took the job, and the window says why it does not print, in CUPS's words.
  const QStringList boxes = printCode(QStringLiteral("B-2"), 2);
  ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
  EXPECT_TRUE(QRegularExpression(
                  QStringLiteral("^Job \\d+ on \"%1\" is queued but not printing: Paused \\(paused\\)$").arg(m_queue))
                  .match(boxes[0])
                  .hasMatch())
      << boxes[0].toStdString();
  expectWindowUsable(m_w, items, m_printing->progress.alive());
  EXPECT_TRUE(m_cups->received(m_queue).empty());

  m_cups->enableQueue(m_queue);
  EXPECT_EQ(jobsArrived(1), 1u);
}

// The temporary folder on a full disk: the spool is cut short, and the job is
// not sent but named in the box as not taken.
TEST_F(CupsFaultTest, ASpoolCutShortByAFullDiskIsNotSent) {
  const NearlyFullTmpfs tmpfs(8192);
  if (!tmpfs.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root; guias-print's tests cover the rest";
  const QByteArray savedTmpdir = qgetenv("TMPDIR");
  qputenv("TMPDIR", tmpfs.path().toLocal8Bit());
  const QStringList boxes = printCode(QStringLiteral("B-2"), 5);
  savedTmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTmpdir);
  ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
  const QString cutShort = QStringLiteral("the print job could not be written to %1/guias-job-").arg(tmpfs.path());
  EXPECT_TRUE(boxes[0].startsWith(refused(cutShort)[0])) << boxes[0].toStdString();
  EXPECT_TRUE(m_cups->waitForJobs(m_queue, 1, 3000).empty()) << "a job cut short reached the printer";
  EXPECT_EQ(QDir(tmpfs.path()).entryList({QStringLiteral("guias-job-*")}, QDir::Files), QStringList());
  expectWindowUsable(m_w, items, m_printing->progress.alive());
}

// A print service that takes the connection and never answers: the print
// command gives up within seconds and the box names the service; the window's
// events are delivered while it waits, and the whole list comes back.
TEST(PrintServiceSilence, ThePrintCommandGivesUpWithinSecondsAndTheWindowStaysUsable) {
  const Watchdog watchdog{std::chrono::seconds(90)};
  const SilentListener silent;
  WindowFixture w{items};
  PrintingScope<QtPrintService> printing(w.form(), silent.address());
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(50);
  selectCode(w, QStringLiteral("B-2"));
  w.form().copiesEdit->setText(QStringLiteral("2"));
  QElapsedTimer clock;
  clock.start();
  click(w);
  EXPECT_LT(clock.elapsed(), 20000) << "the wait has no bound worth the name";
  EXPECT_EQ(w.boxes().texts(),
            QStringList{QStringLiteral("The print service at %1 does not answer.").arg(silent.address())});
  EXPECT_GT(ticks, 20) << "the window's events waited for the print service";
  EXPECT_EQ(w.form().copiesEdit->text(), QStringLiteral("2")) << "the copies stay for another try";
  expectWindowUsable(w, items, printing.progress.alive());
}

// ---------------------------------------------------------------------------
// Copies at their limits

class CopiesTest : public testing::Test {
 protected:
  CopiesTest() : m_printing(m_w.form(), QStringList{"Zebra"}, QStringLiteral("Zebra")) {}
  const std::vector<RecordingPrintService::Job>& jobs() { return m_printing.service.jobs(); }
  void printWithCopies(const QString& copies) {
    selectCode(m_w, QStringLiteral("B-2"));
    m_w.form().copiesEdit->setText(copies);
    m_w.boxes().clear();
    click(m_w);
  }

  Watchdog m_watchdog{std::chrono::seconds(120)};
  WindowFixture m_w{items};
  PrintingScope<RecordingPrintService> m_printing;
};

TEST_F(CopiesTest, ZeroPrintsOnce) {
  printWithCopies(QStringLiteral("0"));
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(jobs()[0].pages.size(), 1u);
  EXPECT_TRUE(jobs()[0].ended);
  EXPECT_EQ(m_w.form().labelReport->printOptions.copies, 0);
  EXPECT_TRUE(m_w.boxes().shown().empty());
  EXPECT_EQ(m_w.form().copiesEdit->text(), QStringLiteral("1"));
  expectWindowUsable(m_w, items, m_printing.progress.alive());
}

TEST_F(CopiesTest, TheLargestNumberPrintsUntilCancelWhileTheWindowKeepsHandlingEvents) {
  // The window's own events (a repaint, a timer) go on being handled between
  // pages; Cancel arrives as the user's click would, as an event handled there.
  int ticks = 0;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start();
  int pauses = 0;
  QString typedMeanwhile;
  m_printing.pump.onCall = [&](int) {
    if (m_printing.progress.alive() == 0) return;  // the fill's pauses
    if (++pauses == 5) {
      QTest::keyClicks(m_w.form().searchEdit, QStringLiteral("9"));
      typedMeanwhile = m_w.form().searchEdit->text();
    }
    if (pauses == 20)
      QMetaObject::invokeMethod(
          qApp, [&] { m_printing.progress.pressCancel(); }, Qt::QueuedConnection);
  };
  printWithCopies(QStringLiteral("2147483647"));
  ticker.stop();

  ASSERT_EQ(jobs().size(), 1u);
  const RecordingPrintService::Job& job = jobs()[0];
  EXPECT_TRUE(job.ended) << "a cancelled one-page label ends its job normally";
  EXPECT_FALSE(job.aborted);
  // Two pauses a page: Cancel came after page 10 and is noticed at the next
  // page drawn, which is the last.
  EXPECT_GE(job.pages.size(), 10u);
  EXPECT_LE(job.pages.size(), 12u);
  EXPECT_GE(ticks, static_cast<int>(job.pages.size())) << "the window's events waited for the job";
  EXPECT_EQ(typedMeanwhile, QString()) << "typing into the window acted during the print";
  EXPECT_EQ(m_w.form().labelReport->printOptions.copies, 2147483647);
  EXPECT_TRUE(m_w.boxes().shown().empty());
  expectWindowUsable(m_w, items, m_printing.progress.alive());
}

TEST_F(CopiesTest, TextsThatAreNoThirtyTwoBitNumberPrintNothingAndKeepTheText) {
  struct Case {
    const char* name;
    QString typed, pasted;
  };
  const Case cases[] = {
      {"one past the largest", QStringLiteral("2147483648"), {}},
      {"far past it", QStringLiteral("99999999999999999999999999"), {}},
      {"letters pasted after digits", QStringLiteral("12"), QStringLiteral("ab")},
      {"a pasted sign alone", QString(), QStringLiteral("-")},
      {"pasted digits of another script", QString(), QStringLiteral("٣")},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    selectCode(m_w, QStringLiteral("B-2"));
    m_w.form().copiesEdit->setText(testCase.typed);
    if (!testCase.pasted.isEmpty()) {
      QGuiApplication::clipboard()->setText(testCase.pasted);
      m_w.form().copiesEdit->end(false);
      m_w.form().copiesEdit->paste();
    }
    const QString text = testCase.typed + testCase.pasted;
    ASSERT_EQ(m_w.form().copiesEdit->text(), text) << "the box took the paste as it is";
    m_w.boxes().clear();
    click(m_w);
    EXPECT_TRUE(jobs().empty());
    EXPECT_EQ(m_w.boxes().texts(), QStringList{QStringLiteral("'%1' is not a valid integer value.").arg(text)});
    EXPECT_EQ(m_w.form().copiesEdit->text(), text);
    expectWindowUsable(m_w, items, m_printing.progress.alive());
  }
}

// ---------------------------------------------------------------------------
// Texts at their limits

// A text of Count code units repeating Pattern.
QString repeated(const QString& pattern, int count) {
  QString text;
  while (text.size() < count) text += pattern;
  return text.left(count);
}

const QString longName = repeated(QStringLiteral("TORNILLO-HEXAGONAL-"), 40000);

// Item data no label was made for: longer than the text drawer's 32,768-unit
// buffer, control characters, broken UTF-16, right-to-left scripts, barcodes
// of 1,000 characters (one Code 39 can encode, one it cannot).
QString brokenUtf16() {
  QString text = QStringLiteral("Caja ");
  text += QChar(0xD800);  // a high surrogate alone
  text += QStringLiteral(" mitad ");
  text += QChar(0xDC00);  // a low surrogate alone
  text += QChar(0xDC01);
  text += QChar(0xD801);  // a pair the wrong way round
  text += QStringLiteral(" \U0001F4E6 fin ");
  text += QChar(0xDBFF);  // a high surrogate at the very end
  return text;
}

const WindowFixture::Rows itemsAtTheLimits = {
    {"A-1", "Arandela plana", "1111"},
    {"B-2", "Broca", "4444"},
    {"LONG", longName, "12345"},
    {"CTRL",
     QStringLiteral("Nul") + QChar(0) +
         QStringLiteral("Bell\aTab\tEsc\x1b"
                        "Del\x7f"
                        "Nel\u0085Ls\u2028Cr\rCrLf\r\nFf\fVt\v"),
     "23456"},
    {"UTF16", brokenUtf16(), "34567"},
    {"RTL", QStringLiteral("مسمار فولاذي ١٢ مم — בורג פלדה 12"), "45678"},
    {"BAR1000", "Código de mil caracteres",
     repeated(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"), 1000)},
    {"BADBAR", "Código que Code 39 no admite", repeated(QStringLiteral("ñ*a~"), 1000)},
};

// A long value as a barcode error quotes it: its start and its length.
QString quoted(const QString& value) {
  if (value.size() <= 32) return u'"' + value + u'"';
  return QStringLiteral("\"%1...\" (%2 characters)").arg(value.left(32)).arg(value.size());
}

// The box shown after printing a label whose barcode value builds no symbol.
QString barcodeRefusal(const QString& value) {
  return QStringLiteral("TfrxBarcode: %1 cannot be encoded in Code 39.").arg(quoted(value));
}

// The same for BAR1000's value, whose symbol would be 3.4 m long.
QString barcodeOverrun(const QString& value) {
  return QStringLiteral(
             "TfrxBarcode: %1 makes a symbol 3446.2 mm long that runs 3351.2 mm past the edge of the "
             "label.")
      .arg(quoted(value));
}

TEST(TextLimits, SearchTextsOfTenThousandCharactersFindOrLeaveTheRowAlone) {
  Watchdog watchdog{std::chrono::seconds(120)};
  WindowFixture w(itemsAtTheLimits);
  w.form().descriptionModeButton->click();
  w.form().searchEdit->setText(longName.left(10000));
  EXPECT_EQ(w.currentCode(), QStringLiteral("LONG"));
  w.form().searchEdit->setText(repeated(QStringLiteral("x"), 10000));
  EXPECT_EQ(w.currentCode(), QStringLiteral("LONG")) << "no match moves nothing";

  w.form().barcodeModeButton->click();
  w.form().searchEdit->setText(itemsAtTheLimits[6][2].toString().left(10000));
  EXPECT_EQ(w.currentCode(), QStringLiteral("BAR1000"));
  w.form().searchEdit->setText(repeated(QStringLiteral("7"), 10000));
  EXPECT_EQ(w.currentCode(), QStringLiteral("BAR1000"));

  w.form().codeModeButton->click();
  w.form().searchEdit->setText(repeated(QStringLiteral("LONG"), 10000));
  EXPECT_EQ(w.currentCode(), QStringLiteral("BAR1000"));
  EXPECT_TRUE(w.boxes().shown().empty()) << w.boxes().texts().join(u'\n').toStdString();
  expectWindowUsable(w, itemsAtTheLimits, 0);
}

TEST(TextLimits, EveryItemPrintsItsOneLabelWithItsCodeAndWholeDescription) {
  Watchdog watchdog{std::chrono::seconds(240)};
  WindowFixture w(itemsAtTheLimits);
  PrintingScope<RecordingPrintService> printing(w.form(), QStringList{"Zebra"}, QStringLiteral("Zebra"));
  for (size_t i = 2; i < itemsAtTheLimits.size(); ++i) {
    const QString code = itemsAtTheLimits[i][0].toString();
    SCOPED_TRACE(code.toStdString());
    printing.service.clearRecords();
    w.boxes().clear();
    selectCode(w, code);
    click(w);
    // Only the values Code 39 cannot hold, or not within the label, say after
    // their label that it got no symbol.
    const QString value = itemsAtTheLimits[i][2].toString();
    const QStringList expectedBoxes = code == QStringLiteral("BADBAR")    ? QStringList{barcodeRefusal(value)}
                                      : code == QStringLiteral("BAR1000") ? QStringList{barcodeOverrun(value)}
                                                                          : QStringList{};
    EXPECT_EQ(w.boxes().texts(), expectedBoxes);
    ASSERT_EQ(printing.service.printedJobs().size(), 1u);
    ASSERT_EQ(printing.service.printedJobs()[0]->pages.size(), 1u);
    const QStringList texts = textsOf(printing.service.printedJobs()[0]->pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("CODIGO:")));
    EXPECT_TRUE(texts.contains(code));
  }
  // The long name is cut into lines and none of it is lost or made up.
  selectCode(w, QStringLiteral("LONG"));
  printing.service.clearRecords();
  click(w);
  ASSERT_EQ(printing.service.printedJobs().size(), 1u);
  const QStringList texts = textsOf(printing.service.printedJobs()[0]->pages[0]);
  EXPECT_GT(texts.size(), 100);
  EXPECT_TRUE(texts.join(QString()).contains(longName));
  expectWindowUsable(w, itemsAtTheLimits, printing.progress.alive());
}

TEST(TextLimits, EveryItemIsDrawnOnARealPage) {
  Watchdog watchdog{std::chrono::seconds(240)};
  QTemporaryDir out;
  WindowFixture w(itemsAtTheLimits);
  PrintingScope<QtFilePrintService> printing(w.form(), QtFilePrintService::Kind::Png, out.filePath(QStringLiteral("label")), 203);
  for (size_t i = 2; i < itemsAtTheLimits.size(); ++i) {
    selectCode(w, itemsAtTheLimits[i][0].toString());
    click(w);
  }
  EXPECT_EQ(w.boxes().texts(), (QStringList{barcodeOverrun(itemsAtTheLimits[6][2].toString()),
                                            barcodeRefusal(itemsAtTheLimits.back()[2].toString())}));
  printing.service.finish();
  ASSERT_EQ(printing.service.pagesWritten(), static_cast<int>(itemsAtTheLimits.size()) - 2);
  for (int page = 1; page <= printing.service.pagesWritten(); ++page) {
    const QImage image(out.filePath(QStringLiteral("label-%1.png").arg(page)));
    EXPECT_EQ(image.size(), QSize(799, 400)) << "page " << page;
  }
  expectWindowUsable(w, itemsAtTheLimits, printing.progress.alive());
}

// ---------------------------------------------------------------------------
// Settings files that cannot be used

// A settings file in a folder of its own.
class SettingsFile {
 public:
  QString path() const { return m_dir.filePath(QStringLiteral("guias.ini")); }
  QString write(const QByteArray& text, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QFile ini(path());
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
    ini.close();
    ini.setPermissions(permissions);
    return path();
  }
  QString folder() const { return m_dir.path(); }

 private:
  QTemporaryDir m_dir;
};

// The window of a start-up that could not read the items: an empty grid, and
// the closed item dataset's errors for a search and a print, which do not
// stop it either.
void expectClosedWindowUsable(MainWindow& f, RecordingMessageBox& boxes) {
  EXPECT_FALSE(f.itemQuery->active());
  EXPECT_EQ(f.itemGrid->model()->rowCount(), 0);
  boxes.clear();
  QTest::keyClicks(f.searchEdit, QStringLiteral("7"));
  QTest::mouseClick(f.printButton, Qt::LeftButton);
  EXPECT_EQ(boxes.texts(), (QStringList{"QueryGuias: Cannot perform this operation on a closed dataset.",
                                        "QueryGuias: Field 'itemcode' not found."}));
  EXPECT_EQ(f.searchEdit->text(), QStringLiteral("7"));
}

TEST(SettingsFaults, AFileThatCannotBeUsedIsShownAtStartAndTheWindowComesUpEmpty) {
  ensureApplication();
  Watchdog watchdog{std::chrono::seconds(120)};
  const QString password = QStringLiteral("Sésamo;{ábrete}=1");
  struct Case {
    const char* name;
    std::function<QString(SettingsFile&)> make;
    QString box;  // what each of the start-up's two boxes says (%1: the file)
  };
  const Case cases[] = {
      {"a folder where the file should be",
       [](SettingsFile& f) {
         QDir().mkpath(f.path());
         return f.path();
       },
       QStringLiteral("The settings file %1 cannot be read: it is not a regular file.")},
      {"a password others can read",
       [&](SettingsFile& f) {
         return f.write("[Connection]\nServer=127.0.0.1\nUser=sa\nPassword=\"" + password.toUtf8() + "\"\n",
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
       },
       QStringLiteral("The settings file %1 holds a password and can be read by other users; allow only its owner "
                      "to read it (chmod 0600 %1)")},
      {"a password no connection string can carry",
       [&](SettingsFile& f) {
         return f.write("[Connection]\nServer=127.0.0.1\nUser=sa\nPassword=\"" + password.toUtf8() + "\"\n");
       },
       QStringLiteral("The setting Connection/Password cannot be passed to the ODBC driver: a value that holds "
                      "\";\", begins with \"{\" or has blanks at its ends cannot also hold \"}\"")},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    SettingsFile file;
    const QString path = testCase.make(file);
    RecordedErrorBox errors;
    RecordingMessageBox& boxes = errors.boxes;
    std::unique_ptr<TestWindow> f;
    ASSERT_NO_THROW(f = std::make_unique<TestWindow>(boxes, path));
    // As for a server that cannot be reached: the connection's error, then the query's.
    EXPECT_EQ(boxes.texts(), QStringList(2, testCase.box.arg(path)));
    for (const QString& text : boxes.texts()) EXPECT_FALSE(text.contains(password));
    expectClosedWindowUsable(*f, boxes);
  }
}

TEST(SettingsFaults, AMissingFileMeansTheDefaultsAndTheirConnectionError) {
  ensureApplication();
  Watchdog watchdog{std::chrono::seconds(120)};
  SettingsFile file;
  RecordedErrorBox errors;
  RecordingMessageBox& boxes = errors.boxes;
  TestWindow f(boxes, file.path());
  ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u'\n').toStdString();
  for (const QString& text : boxes.texts()) EXPECT_FALSE(text.isEmpty());
  expectClosedWindowUsable(f, boxes);
}

TEST(SettingsFaults, ValuesWithSeparatorsReachTheServerWhole) {
  ensureApplication();
  Watchdog watchdog{std::chrono::seconds(120)};
  TdsServer::Options options;
  options.user = QStringLiteral("almacén=3");
  options.password = QStringLiteral("Cl;a{ve=1 ;x");
  options.rows = {{"A-1", QStringLiteral("Uno"), "1"}, {"B-2", QStringLiteral("Broca"), "4444"}};
  options.query =
      QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM WHERE ItemName <> 'a;b' ORDER BY ItemCode");
  TdsServer server(options);
  ASSERT_TRUE(server.started());
  SettingsFile file;
  const QString path =
      file.write("[Connection]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" + QByteArray::number(server.port()) +
                 "\nEncrypt=off\nDatabase=\"SBO=ALM\"\nUser=almacén=3 ; the login\nPassword=\"Cl;a{ve=1 ;x\"\n"
                 "Workstation=PC}3{=x\n[Query]\nStatement=\"" +
                 options.query.toUtf8() + "\"\n");
  RecordedErrorBox errors;
  RecordingMessageBox& boxes = errors.boxes;
  TestWindow f(boxes, path);
  EXPECT_EQ(boxes.texts(), QStringList());
  ASSERT_EQ(server.logins().size(), 1u);
  const QJsonObject login = server.logins()[0];
  EXPECT_TRUE(login.value("password_ok").toBool());
  EXPECT_EQ(login.value("user").toString(), options.user);
  EXPECT_EQ(login.value("database").toString(), QStringLiteral("SBO=ALM"));
  EXPECT_EQ(login.value("hostname").toString(), QStringLiteral("PC}3{=x"));
  EXPECT_TRUE(server.batches().contains(options.query)) << server.batches().join(u'\n').toStdString();
  EXPECT_EQ(f.itemQuery->recordCount(), 2);
}

}  // namespace

}  // namespace guias
