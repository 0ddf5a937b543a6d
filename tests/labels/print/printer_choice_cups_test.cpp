// The printer a setting names, as the window's print command uses it: the
// label goes there instead of the default printer, and a name that is no
// printer stops the command before anything prints.
#include "labels/print/print.h"
#include "labels/print/printers.h"
#include "platform/print_service.h"
#include "platform/qt/qt_print_service.h"
#include "tests/labels/print/label_print_fixture.h"
#include "tests/support/private_cups.h"
#include "tests/support/sqlite_label.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

class PrinterChoiceCupsTest : public LabelQueuesTest {
 protected:
  void SetUp() override {
    LabelQueuesTest::SetUp();
    if (!IsSkipped()) m_platform = std::make_unique<PrintPlatform>(m_service);
  }

  // Fills one label and prints it on the printer the setting Name chooses.
  void printOn(const QString& name) {
    SqliteLabel label({{"A0001", "TORNILLO HEXAGONAL 3/8", "7501234"}});
    label.report->printOptions.printer =
        checkedPrinterName(m_platform->context, name, QStringLiteral("no such printer"));
    label.report->printOptions.showDialog = false;
    ASSERT_TRUE(label.prepare());
    const PrintOutcome outcome = print(m_platform->context, *label.report);
    EXPECT_EQ(outcome.refusals, QStringList());
    EXPECT_EQ(outcome.jobs.size(), 1u);
  }

  QtPrintService m_service;
  std::unique_ptr<PrintPlatform> m_platform;
};

TEST_F(PrinterChoiceCupsTest, TheNamedPrinterGetsTheLabelAndNoNameLeavesItToTheDefault) {
  const struct {
    QString name;
    QString queue;
  } cases[] = {{QString(), QStringLiteral("Zebra")}, {QStringLiteral("raw"), QStringLiteral("Raw")}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.queue.toStdString());
    const QString other = testCase.queue == QStringLiteral("Raw") ? QStringLiteral("Zebra") : QStringLiteral("Raw");
    const size_t before = labelQueues().received(testCase.queue).size();
    const size_t otherBefore = labelQueues().received(other).size();
    printOn(testCase.name);
    EXPECT_EQ(newJobs(testCase.queue, before).size(), 1u) << labelQueues().log().toStdString();
    EXPECT_EQ(labelQueues().received(other).size(), otherBefore);
  }
}

TEST_F(PrinterChoiceCupsTest, ANameThatIsNoPrinterIsRefusedWithTheGivenText) {
  try {
    checkedPrinterName(m_platform->context, QStringLiteral("Etiquetas"), QStringLiteral("Printer/Name names no printer"));
    FAIL() << "a printer that does not exist was chosen";
  } catch (const PrintServiceError& e) {
    EXPECT_STREQ(e.what(), "Printer/Name names no printer");
  }
  EXPECT_EQ(m_platform->context.printers().printer()->name(), QStringLiteral("Zebra")) << "the default printer stays current";
}

}  // namespace

}  // namespace guias
