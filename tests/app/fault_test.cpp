// The window under faults: a print service that goes away or refuses jobs,
// copies and texts at their limits, item data no label was made for, and
// settings files that cannot be used. Every case ends by showing that the
// window still works: the whole list back, no restriction, input accepted,
// and a later search (and, where the fault has passed, a later print) works.
#include "app/db_grid.h"
#include "app/edit.h"
#include "labels/print/printers.h"
#include "platform/event_pump.h"
#include "platform/qt/qt_file_print_service.h"
#include "platform/qt/qt_print_service.h"
#include "tests/support/watchdog.h"
#include "tests/app/app_fixture.h"
#include "tests/app/printing_scope.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"
#include "tests/support/recording_print_service.h"
#include "tests/support/recording_progress_window.h"
#include "tests/support/tds_server.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

// Readable QStrings in failure messages.
void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

namespace {

const TWindowFixture::TRows Items = {
    {"A-1", "Arandela plana", "1111"},
    {"B-2", "Broca", "4444"},
    {"DUP", "Primera fila", "5555"},
    {"DUP", "Segunda fila", "6666"},
};

void Click(TWindowFixture& W) { QTest::mouseClick(W.Form().Button1, Qt::LeftButton); }

void SelectCode(TWindowFixture& W, const QString& Code) {
  ASSERT_TRUE(W.Form().QueryGuias->Locate(QStringLiteral("itemcode"), Code, {})) << Code.toStdString();
}

QStringList TextsOf(const TRecordingPrintService::TPage& Page) {
  QStringList Texts;
  for (const auto& Text : Page.Canvas->Texts()) Texts << Text.Text;
  return Texts;
}

// After a fault: every row back in the query's order, no restriction, no
// progress window, and typed input reaches the search box and finds the item
// with the barcode 4444 (every fixture here has it).
void ExpectWindowUsable(TWindowFixture& W, const TWindowFixture::TRows& Rows, int ProgressAlive) {
  TItemQuery& Q = *W.Form().QueryGuias;
  EXPECT_FALSE(Q.Restricted());
  ASSERT_EQ(Q.RecordCount(), static_cast<int>(Rows.size()));
  const int Code = Q.FindField(QStringLiteral("ItemCode"));
  for (int I = 0; I < Q.RecordCount(); ++I)
    EXPECT_EQ(Q.VisibleValue(I, Code).toString(), Rows[static_cast<size_t>(I)][0].toString()) << "row " << I;
  EXPECT_EQ(ProgressAlive, 0) << "a progress window is still up";

  W.Form().RadioButton3->click();
  W.Form().Edit1->clear();
  QTest::keyClicks(W.Form().Edit1, QStringLiteral("4444"));
  EXPECT_EQ(W.Form().Edit1->text(), QStringLiteral("4444")) << "typed input was dropped";
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("B-2"));
}

// ---------------------------------------------------------------------------
// The print service failing

// The private scheduler with a fresh label queue of its own as the default
// printer. The scheduler runs again when the test ends, whatever it did to it.
class CupsFaultTest : public testing::Test {
protected:
  void SetUp() override {
    if (!TPrivateCups::Available()) GTEST_SKIP() << "cupsd is not installed";
    Cups = &SharedPrivateCups();
    Cups->StartScheduler();
    static int Serial = 0;
    Queue = QStringLiteral("fault-%1").arg(++Serial);
    Cups->AddQueue(Queue);
    Cups->SetDefault(Queue);
    Printing = std::make_unique<TPrintingScope<TQtPrintService>>();
  }
  void TearDown() override {
    Printing.reset();
    if (Cups) Cups->StartScheduler();
  }

  // Prints the labels of Code in Copies; the boxes shown on the way.
  QStringList PrintCode(const QString& Code, int Copies = 1) {
    W.Boxes().Clear();
    SelectCode(W, Code);
    W.Form().Edit2->setText(QString::number(Copies));
    Click(W);
    return W.Boxes().Texts();
  }

  // The box of a job the print service did not take.
  QStringList Refused(const QString& Reason) const {
    return {QStringLiteral("The printer \"%1\" did not take the job: %2").arg(Queue, Reason)};
  }

  // Waits for the queue's device to have received Count jobs in all.
  size_t JobsArrived(size_t Count) const { return Cups->WaitForJobs(Queue, Count, 30000).size(); }

  TWatchdog Watchdog{std::chrono::seconds(150)};
  TWindowFixture W{Items};
  TPrivateCups* Cups = nullptr;
  QString Queue;
  std::unique_ptr<TPrintingScope<TQtPrintService>> Printing;
};

TEST_F(CupsFaultTest, SchedulerStoppedBeforeTheFirstPrint) {
  Cups->StopScheduler();
  EXPECT_EQ(PrintCode(QStringLiteral("B-2"), 2), QStringList{"No printers installed on your system"});
  ExpectWindowUsable(W, Items, Printing->Progress.Alive());

  Cups->StartScheduler();
  EXPECT_EQ(PrintCode(QStringLiteral("DUP")), QStringList());
  EXPECT_EQ(JobsArrived(1), 1u) << "a print once the scheduler is back reaches the printer";
}

TEST_F(CupsFaultTest, SchedulerStoppedBetweenTwoPrints) {
  EXPECT_EQ(PrintCode(QStringLiteral("A-1")), QStringList());
  ASSERT_EQ(JobsArrived(1), 1u);

  Cups->StopScheduler();
  EXPECT_EQ(PrintCode(QStringLiteral("B-2"), 3), Refused(QStringLiteral("the print system does not answer.")));
  EXPECT_EQ(W.Form().Edit2->text(), QStringLiteral("3")) << "the copies stay for another try";
  ExpectWindowUsable(W, Items, Printing->Progress.Alive());

  Cups->StartScheduler();
  EXPECT_EQ(PrintCode(QStringLiteral("DUP")), QStringList());
  EXPECT_EQ(JobsArrived(2), 2u);
}

TEST_F(CupsFaultTest, SchedulerStoppedInTheMiddleOfAJobOfManyCopies) {
  EXPECT_EQ(PrintCode(QStringLiteral("A-1")), QStringList());
  ASSERT_EQ(JobsArrived(1), 1u);

  int PagesBefore = -1;
  Printing->Pump.Calls = 0;
  Printing->Pump.OnCall = [&](int Call) {
    if (Call == 20) {  // copy 10 or so of 40
      Cups->StopScheduler();
      PagesBefore = Call;
    }
  };
  const QStringList Boxes = PrintCode(QStringLiteral("DUP"), 40);
  Printing->Pump.OnCall = nullptr;
  ASSERT_GT(PagesBefore, 0) << "the print loop never paused";
  EXPECT_EQ(Boxes, Refused(QStringLiteral("the print system does not answer.")));
  ExpectWindowUsable(W, Items, Printing->Progress.Alive());

  Cups->StartScheduler();
  EXPECT_EQ(PrintCode(QStringLiteral("B-2")), QStringList());
  const std::vector<QByteArray> Jobs = Cups->WaitForJobs(Queue, 2, 30000);
  ASSERT_EQ(Jobs.size(), 2u);
  EXPECT_EQ(PdfInfoValue(Jobs[1], QStringLiteral("Pages")), QStringLiteral("1")) << "nothing of the broken job came late";
}

TEST_F(CupsFaultTest, ChosenPrinterDeletedBetweenTwoPrints) {
  EXPECT_EQ(PrintCode(QStringLiteral("A-1")), QStringList());
  ASSERT_EQ(JobsArrived(1), 1u);

  Cups->RemoveQueue(Queue);
  EXPECT_EQ(PrintCode(QStringLiteral("B-2"), 2), Refused(QStringLiteral("the print system has no printer of this name.")));
  ExpectWindowUsable(W, Items, Printing->Progress.Alive());

  // The printer comes back under its name: the window prints to it again.
  Cups->AddQueue(Queue);
  EXPECT_EQ(PrintCode(QStringLiteral("DUP")), QStringList());
  EXPECT_EQ(JobsArrived(1), 1u);
}

TEST_F(CupsFaultTest, QueueRefusingJobs) {
  Cups->RejectJobs(Queue);
  EXPECT_EQ(PrintCode(QStringLiteral("B-2"), 2),
            Refused(QStringLiteral("Destination \"%1\" is not accepting jobs.").arg(Queue)));
  ExpectWindowUsable(W, Items, Printing->Progress.Alive());

  Cups->AcceptJobs(Queue);
  EXPECT_EQ(PrintCode(QStringLiteral("DUP")), QStringList());
  EXPECT_EQ(JobsArrived(1), 1u);
}

TEST_F(CupsFaultTest, StoppedQueueHoldsTheJobUntilItIsStartedAgain) {
  Cups->DisableQueue(Queue);
  EXPECT_EQ(PrintCode(QStringLiteral("B-2"), 2), QStringList()) << "the queue took the job";
  ExpectWindowUsable(W, Items, Printing->Progress.Alive());
  EXPECT_TRUE(Cups->Received(Queue).empty());

  Cups->EnableQueue(Queue);
  EXPECT_EQ(JobsArrived(1), 1u);
}

// ---------------------------------------------------------------------------
// Copies at their limits

class CopiesTest : public testing::Test {
protected:
  CopiesTest() : Printing(QStringList{"Zebra"}, QStringLiteral("Zebra")) {}
  const std::vector<TRecordingPrintService::TJob>& Jobs() { return Printing.Service.Jobs(); }
  void PrintWithCopies(const QString& Copies) {
    SelectCode(W, QStringLiteral("B-2"));
    W.Form().Edit2->setText(Copies);
    W.Boxes().Clear();
    Click(W);
  }

  TWatchdog Watchdog{std::chrono::seconds(120)};
  TWindowFixture W{Items};
  TPrintingScope<TRecordingPrintService> Printing;
};

TEST_F(CopiesTest, ZeroPrintsOnce) {
  PrintWithCopies(QStringLiteral("0"));
  ASSERT_EQ(Jobs().size(), 1u);
  EXPECT_EQ(Jobs()[0].Pages.size(), 1u);
  EXPECT_TRUE(Jobs()[0].Ended);
  EXPECT_EQ(W.Form().frxReport1->PrintOptions.Copies, 0);
  EXPECT_TRUE(W.Boxes().Shown().empty());
  EXPECT_EQ(W.Form().Edit2->text(), QStringLiteral("1"));
  ExpectWindowUsable(W, Items, Printing.Progress.Alive());
}

TEST_F(CopiesTest, TheLargestNumberPrintsUntilCancelWhileTheWindowKeepsHandlingEvents) {
  // The window's own events (a repaint, a timer) go on being handled between
  // pages; Cancel arrives as the user's click would, as an event handled there.
  int Ticks = 0;
  QTimer Ticker;
  Ticker.setInterval(0);
  QObject::connect(&Ticker, &QTimer::timeout, [&] { ++Ticks; });
  Ticker.start();
  int Pauses = 0;
  QString TypedMeanwhile;
  Printing.Pump.OnCall = [&](int) {
    if (Printing.Progress.Alive() == 0) return;  // the fill's pauses
    if (++Pauses == 5) {
      QTest::keyClicks(W.Form().Edit1, QStringLiteral("9"));
      TypedMeanwhile = W.Form().Edit1->text();
    }
    if (Pauses == 20)
      QMetaObject::invokeMethod(qApp, [&] { Printing.Progress.PressCancel(); }, Qt::QueuedConnection);
  };
  PrintWithCopies(QStringLiteral("2147483647"));
  Ticker.stop();

  ASSERT_EQ(Jobs().size(), 1u);
  const TRecordingPrintService::TJob& Job = Jobs()[0];
  EXPECT_TRUE(Job.Ended) << "a cancelled one-page label ends its job normally";
  EXPECT_FALSE(Job.Aborted);
  // Two pauses a page: Cancel came after page 10 and is noticed at the next
  // page drawn, which is the last.
  EXPECT_GE(Job.Pages.size(), 10u);
  EXPECT_LE(Job.Pages.size(), 12u);
  EXPECT_GE(Ticks, static_cast<int>(Job.Pages.size())) << "the window's events waited for the job";
  EXPECT_EQ(TypedMeanwhile, QString()) << "typing into the window acted during the print";
  EXPECT_EQ(W.Form().frxReport1->PrintOptions.Copies, 2147483647);
  EXPECT_TRUE(W.Boxes().Shown().empty());
  ExpectWindowUsable(W, Items, Printing.Progress.Alive());
}

TEST_F(CopiesTest, TextsThatAreNoThirtyTwoBitNumberPrintNothingAndKeepTheText) {
  struct TCase {
    const char* Name;
    QString Typed, Pasted;
  };
  const TCase Cases[] = {
      {"one past the largest", QStringLiteral("2147483648"), {}},
      {"far past it", QStringLiteral("99999999999999999999999999"), {}},
      {"letters pasted after digits", QStringLiteral("12"), QStringLiteral("ab")},
      {"a pasted sign alone", QString(), QStringLiteral("-")},
      {"pasted digits of another script", QString(), QStringLiteral("٣")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SelectCode(W, QStringLiteral("B-2"));
    W.Form().Edit2->setText(Case.Typed);
    if (!Case.Pasted.isEmpty()) {
      QGuiApplication::clipboard()->setText(Case.Pasted);
      W.Form().Edit2->end(false);
      W.Form().Edit2->paste();
    }
    const QString Text = Case.Typed + Case.Pasted;
    ASSERT_EQ(W.Form().Edit2->text(), Text) << "the box took the paste as it is";
    W.Boxes().Clear();
    Click(W);
    EXPECT_TRUE(Jobs().empty());
    EXPECT_EQ(W.Boxes().Texts(), QStringList{QStringLiteral("'%1' is not a valid integer value.").arg(Text)});
    EXPECT_EQ(W.Form().Edit2->text(), Text);
    ExpectWindowUsable(W, Items, Printing.Progress.Alive());
  }
}

// ---------------------------------------------------------------------------
// Texts at their limits

// A text of Count code units repeating Pattern.
QString Repeated(const QString& Pattern, int Count) {
  QString Text;
  while (Text.size() < Count) Text += Pattern;
  return Text.left(Count);
}

const QString LongName = Repeated(QStringLiteral("TORNILLO-HEXAGONAL-"), 40000);

// Item data no label was made for: longer than the text drawer's 32,768-unit
// buffer, control characters, broken UTF-16, right-to-left scripts, barcodes
// of 1,000 characters (one Code 39 can encode, one it cannot).
QString BrokenUtf16() {
  QString Text = QStringLiteral("Caja ");
  Text += QChar(0xD800);  // a high surrogate alone
  Text += QStringLiteral(" mitad ");
  Text += QChar(0xDC00);  // a low surrogate alone
  Text += QChar(0xDC01);
  Text += QChar(0xD801);  // a pair the wrong way round
  Text += QStringLiteral(" \U0001F4E6 fin ");
  Text += QChar(0xDBFF);  // a high surrogate at the very end
  return Text;
}

const TWindowFixture::TRows ItemsAtTheLimits = {
    {"A-1", "Arandela plana", "1111"},
    {"B-2", "Broca", "4444"},
    {"LONG", LongName, "12345"},
    {"CTRL", QStringLiteral("Nul") + QChar(0) + QStringLiteral("Bell\aTab\tEsc\x1b" "Del\x7f" "Nel\u0085Ls\u2028Cr\rCrLf\r\nFf\fVt\v"),
     "23456"},
    {"UTF16", BrokenUtf16(), "34567"},
    {"RTL", QStringLiteral("مسمار فولاذي ١٢ مم — בורג פלדה 12"), "45678"},
    {"BAR1000", "Código de mil caracteres", Repeated(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"), 1000)},
    {"BADBAR", "Código que Code 39 no admite", Repeated(QStringLiteral("ñ*a~"), 1000)},
};

TEST(TextLimits, SearchTextsOfTenThousandCharactersFindOrLeaveTheRowAlone) {
  TWatchdog Watchdog{std::chrono::seconds(120)};
  TWindowFixture W(ItemsAtTheLimits);
  W.Form().RadioButton2->click();
  W.Form().Edit1->setText(LongName.left(10000));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("LONG"));
  W.Form().Edit1->setText(Repeated(QStringLiteral("x"), 10000));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("LONG")) << "no match moves nothing";

  W.Form().RadioButton3->click();
  W.Form().Edit1->setText(ItemsAtTheLimits[6][2].toString().left(10000));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("BAR1000"));
  W.Form().Edit1->setText(Repeated(QStringLiteral("7"), 10000));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("BAR1000"));

  W.Form().RadioButton1->click();
  W.Form().Edit1->setText(Repeated(QStringLiteral("LONG"), 10000));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("BAR1000"));
  EXPECT_TRUE(W.Boxes().Shown().empty()) << W.Boxes().Texts().join(u'\n').toStdString();
  ExpectWindowUsable(W, ItemsAtTheLimits, 0);
}

TEST(TextLimits, EveryItemPrintsItsOneLabelWithItsCodeAndWholeDescription) {
  TWatchdog Watchdog{std::chrono::seconds(240)};
  TWindowFixture W(ItemsAtTheLimits);
  TPrintingScope<TRecordingPrintService> Printing(QStringList{"Zebra"}, QStringLiteral("Zebra"));
  for (size_t I = 2; I < ItemsAtTheLimits.size(); ++I) {
    const QString Code = ItemsAtTheLimits[I][0].toString();
    SCOPED_TRACE(Code.toStdString());
    Printing.Service.ClearRecords();
    W.Boxes().Clear();
    SelectCode(W, Code);
    Click(W);
    EXPECT_TRUE(W.Boxes().Shown().empty()) << W.Boxes().Texts().join(u'\n').toStdString();
    ASSERT_EQ(Printing.Service.PrintedJobs().size(), 1u);
    ASSERT_EQ(Printing.Service.PrintedJobs()[0]->Pages.size(), 1u);
    const QStringList Texts = TextsOf(Printing.Service.PrintedJobs()[0]->Pages[0]);
    EXPECT_TRUE(Texts.contains(QStringLiteral("CODIGO:")));
    EXPECT_TRUE(Texts.contains(Code));
  }
  // The long name is cut into lines and none of it is lost or made up.
  SelectCode(W, QStringLiteral("LONG"));
  Printing.Service.ClearRecords();
  Click(W);
  ASSERT_EQ(Printing.Service.PrintedJobs().size(), 1u);
  const QStringList Texts = TextsOf(Printing.Service.PrintedJobs()[0]->Pages[0]);
  EXPECT_GT(Texts.size(), 100);
  EXPECT_TRUE(Texts.join(QString()).contains(LongName));
  ExpectWindowUsable(W, ItemsAtTheLimits, Printing.Progress.Alive());
}

TEST(TextLimits, EveryItemIsDrawnOnARealPage) {
  TWatchdog Watchdog{std::chrono::seconds(240)};
  QTemporaryDir Out;
  TWindowFixture W(ItemsAtTheLimits);
  TPrintingScope<TQtFilePrintService> Printing(TQtFilePrintService::TKind::fkPng, Out.filePath(QStringLiteral("label")), 203);
  for (size_t I = 2; I < ItemsAtTheLimits.size(); ++I) {
    SelectCode(W, ItemsAtTheLimits[I][0].toString());
    Click(W);
  }
  EXPECT_TRUE(W.Boxes().Shown().empty()) << W.Boxes().Texts().join(u'\n').toStdString();
  Printing.Service.Finish();
  ASSERT_EQ(Printing.Service.PagesWritten(), static_cast<int>(ItemsAtTheLimits.size()) - 2);
  for (int Page = 1; Page <= Printing.Service.PagesWritten(); ++Page) {
    const QImage Image(Out.filePath(QStringLiteral("label-%1.png").arg(Page)));
    EXPECT_EQ(Image.size(), QSize(799, 400)) << "page " << Page;
  }
  ExpectWindowUsable(W, ItemsAtTheLimits, Printing.Progress.Alive());
}

// ---------------------------------------------------------------------------
// Settings files that cannot be used

// A settings file in a folder of its own.
class TSettingsFile {
public:
  QString Path() const { return FDir.filePath(QStringLiteral("guias.ini")); }
  QString Write(const QByteArray& Text, QFile::Permissions Permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QFile Ini(Path());
    EXPECT_TRUE(Ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Ini.write(Text);
    Ini.close();
    Ini.setPermissions(Permissions);
    return Path();
  }
  QString Folder() const { return FDir.path(); }

private:
  QTemporaryDir FDir;
};

// The window of a start-up that could not read the items: an empty grid, and
// the closed item dataset's errors for a search and a print, which do not
// stop it either.
void ExpectClosedWindowUsable(TForm1& F, TRecordingMessageBox& Boxes) {
  EXPECT_FALSE(F.QueryGuias->Active());
  EXPECT_EQ(F.DBGrid2->model()->rowCount(), 0);
  Boxes.Clear();
  QTest::keyClicks(F.Edit1, QStringLiteral("7"));
  QTest::mouseClick(F.Button1, Qt::LeftButton);
  EXPECT_EQ(Boxes.Texts(), (QStringList{"QueryGuias: Cannot perform this operation on a closed dataset.",
                                        "QueryGuias: Field 'itemcode' not found."}));
  EXPECT_EQ(F.Edit1->text(), QStringLiteral("7"));
}

TEST(SettingsFaults, AFileThatCannotBeUsedIsShownAtStartAndTheWindowComesUpEmpty) {
  EnsureApplication();
  TWatchdog Watchdog{std::chrono::seconds(120)};
  const QString Password = QStringLiteral("Sésamo;{ábrete}=1");
  struct TCase {
    const char* Name;
    std::function<QString(TSettingsFile&)> Make;
    QString Box;  // what each of the start-up's two boxes says (%1: the file)
  };
  const TCase Cases[] = {
      {"a folder where the file should be",
       [](TSettingsFile& F) {
         QDir().mkpath(F.Path());
         return F.Path();
       },
       QStringLiteral("The settings file %1 cannot be read.")},
      {"a password others can read",
       [&](TSettingsFile& F) {
         return F.Write("[Connection]\nServer=127.0.0.1\nUser=sa\nPassword=\"" + Password.toUtf8() + "\"\n",
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
       },
       QStringLiteral("The settings file %1 holds a password and can be read by other users; allow only its owner "
                      "to read it (chmod 0600 %1)")},
      {"a password no connection string can carry",
       [&](TSettingsFile& F) {
         return F.Write("[Connection]\nServer=127.0.0.1\nUser=sa\nPassword=\"" + Password.toUtf8() + "\"\n");
       },
       QStringLiteral("The setting Connection/Password cannot be passed to the ODBC driver: a value that holds "
                      "\";\", begins with \"{\" or has blanks at its ends cannot also hold \"}\"")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TSettingsFile File;
    const QString Path = Case.Make(File);
    TRecordingMessageBox Boxes;
    std::unique_ptr<TForm1> F;
    ASSERT_NO_THROW(F = std::make_unique<TForm1>(Path));
    // As for a server that cannot be reached: the connection's error, then the query's.
    EXPECT_EQ(Boxes.Texts(), QStringList(2, Case.Box.arg(Path)));
    for (const QString& Text : Boxes.Texts()) EXPECT_FALSE(Text.contains(Password));
    ExpectClosedWindowUsable(*F, Boxes);
  }
}

TEST(SettingsFaults, AMissingFileMeansTheDefaultsAndTheirConnectionError) {
  EnsureApplication();
  TWatchdog Watchdog{std::chrono::seconds(120)};
  TSettingsFile File;
  TRecordingMessageBox Boxes;
  TForm1 F(File.Path());
  ASSERT_EQ(Boxes.Shown().size(), 2u) << Boxes.Texts().join(u'\n').toStdString();
  for (const QString& Text : Boxes.Texts()) EXPECT_FALSE(Text.isEmpty());
  ExpectClosedWindowUsable(F, Boxes);
}

TEST(SettingsFaults, ValuesWithSeparatorsReachTheServerWhole) {
  EnsureApplication();
  TWatchdog Watchdog{std::chrono::seconds(120)};
  TTdsServer::TOptions Options;
  Options.User = QStringLiteral("almacén=3");
  Options.Password = QStringLiteral("Cl;a{ve=1 ;x");
  Options.Rows = {{"A-1", QStringLiteral("Uno"), "1"}, {"B-2", QStringLiteral("Broca"), "4444"}};
  Options.Query = QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM WHERE ItemName <> 'a;b' ORDER BY ItemCode");
  TTdsServer Server(Options);
  ASSERT_TRUE(Server.Started());
  TSettingsFile File;
  const QString Path = File.Write(
      "[Connection]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" + QByteArray::number(Server.Port()) +
      "\nEncrypt=off\nDatabase=\"SBO;{ALM\"\nUser=almacén=3 ; the login\nPassword=\"Cl;a{ve=1 ;x\"\n"
      "Workstation=PC}3{=x\n[Query]\nStatement=\"" + Options.Query.toUtf8() + "\"\n");
  TRecordingMessageBox Boxes;
  TForm1 F(Path);
  EXPECT_EQ(Boxes.Texts(), QStringList());
  ASSERT_EQ(Server.Logins().size(), 1u);
  const QJsonObject Login = Server.Logins()[0];
  EXPECT_TRUE(Login.value("password_ok").toBool());
  EXPECT_EQ(Login.value("user").toString(), Options.User);
  EXPECT_EQ(Login.value("database").toString(), QStringLiteral("SBO;{ALM"));
  EXPECT_EQ(Login.value("hostname").toString(), QStringLiteral("PC}3{=x"));
  EXPECT_TRUE(Server.Batches().contains(Options.Query)) << Server.Batches().join(u'\n').toStdString();
  EXPECT_EQ(F.QueryGuias->RecordCount(), 2);
}

}  // namespace
