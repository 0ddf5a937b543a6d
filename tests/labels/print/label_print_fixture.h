#pragma once

#include "tests/support/recording_print_service.h"
#include "tests/support/test_print_context.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <vector>

namespace guias {

// The platform as a test of printing sees it: a context over the given print
// service, with recorded progress windows and a counting event pump.
using PrintPlatform = TestPrintContext;

class PrivateCups;
// The private scheduler of this test program with its two queues: "Raw", which
// passes our PDF on as it is, and "Zebra", on CUPS's sample ZPL label driver
// and the default destination.
PrivateCups& labelQueues();
// The jobs Queue's device received after the first Before, waiting for Count of them.
std::vector<QByteArray> newJobs(const QString& queue, size_t before, size_t count = 1);

// A test through the real print service and labelQueues(), skipped where
// cupsd is not installed.
class LabelQueuesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
};

// The texts the page drawing wrote on a recorded page, in order.
QStringList textsOn(const RecordingPrintService::Page& page);

}  // namespace guias
