/*
 * Sets up the shared test support for printing through a private CUPS scheduler. The two label
 * queues are configured lazily, once per process. newJobs returns only the jobs that arrived after
 * a known count, and LabelQueuesTest skips each test where cupsd is missing.
 */
#include "tests/labels/print/label_print_fixture.h"

#include "tests/support/gui_application.h"
#include "tests/support/private_cups.h"

#include <algorithm>

namespace guias {

PrivateCups& labelQueues() {
  // The function-local static runs this initialiser on the first call only, so the queues are
  // added and the default set once per process.
  static PrivateCups& cups = []() -> PrivateCups& {
    PrivateCups& shared = sharedPrivateCups();
    shared.addQueue(QStringLiteral("Raw"));
    shared.addQueue(QStringLiteral("Zebra"), QStringLiteral("drv:///sample.drv/zebra.ppd"));
    shared.setDefault(QStringLiteral("Zebra"));
    return shared;
  }();
  return cups;
}

std::vector<QByteArray> newJobs(const QString& queue, size_t before, size_t count) {
  const std::vector<QByteArray> all = labelQueues().waitForJobs(queue, before + count);
  // Clamping Before to the received count keeps the start iterator inside the vector; if fewer
  // jobs came back than Before, the result is empty instead of out of range.
  return std::vector<QByteArray>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
}

void LabelQueuesTest::SetUpTestSuite() {
  // Touching the queues in suite setup creates them before the first test, so no test pays for
  // starting the scheduler.
  if (PrivateCups::available()) labelQueues();
}

void LabelQueuesTest::SetUp() {
  if (!PrivateCups::available()) GTEST_SKIP() << "cupsd is not installed";
  ensureGuiApplication();
}

QStringList textsOn(const RecordingPrintService::Page& page) {
  QStringList texts;
  for (const RecordingCanvas::Text& text : page.canvas->texts()) texts << text.text;
  return texts;
}

}  // namespace guias
