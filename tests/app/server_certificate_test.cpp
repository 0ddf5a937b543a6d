// The window against SQL Servers that encrypt in different ways: a trusted
// certificate on a session encrypted whole fills the grid; a refused one, or
// a session the server would not encrypt whole, is shown as an unreachable
// server is (the connection's box, then the item query's), naming the server
// and the reason, and the server never sees a statement (nor, for a refused
// certificate, a login).
#include "app/item_grid.h"
#include "app/main_window.h"
#include "erp/item_query.h"
#include "tests/app/app_fixture.h"
#include "tests/support/recording_message_box.h"
#include "tests/support/tds_server.h"
#include "tests/support/test_certificates.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

TEST(WindowServerCertificate, ARefusedCertificateIsShownAsAnUnreachableServerIs) {
  ensureApplication();
  forEachCertificateCase([](const CertificateCase& c, TdsServer& server, const QString& settings, const QString&) {
    if (c.refused == CertificateCase::Refused::BySettings) return;  // the settings reader's own boxes
    RecordedErrorBox errors;
    RecordingMessageBox& boxes = errors.boxes;
    TestWindow f(boxes, settings);
    if (c.says.isEmpty()) {
      EXPECT_EQ(boxes.texts(), QStringList());
      EXPECT_EQ(f.itemQuery->recordCount(), 1);
      EXPECT_EQ(server.logins().size(), 1u);
      return;
    }
    ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(c.says)) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(QString::fromUtf8(c.server)));
    EXPECT_FALSE(boxes.texts().join(u'|').contains(TdsServer::Options().password));
    EXPECT_EQ(f.itemGrid->model()->rowCount(), 0);
    EXPECT_EQ(server.batches(), QStringList());
    if (c.refused == CertificateCase::Refused::BeforeLogin) {
      EXPECT_TRUE(server.logins().empty());
    }
  });
}

}  // namespace

}  // namespace guias
