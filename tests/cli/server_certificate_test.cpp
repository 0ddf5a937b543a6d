// guias-print against a SQL Server that demands encryption: the server's
// certificate is checked before the login goes out. A certificate that passes
// gives the label; one that fails gives exit code 2, one message naming the
// server and the reason, and no login (no password) at the server.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/tds_server.h"
#include "tests/support/test_certificates.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonObject>

namespace guias {

namespace {

TEST(GuiasPrintServerCertificate, OnlyATrustedCertificateGetsTheLogin) {
  forEachCertificateCase(
      [](const CertificateCase& c, TdsServer& server, const QString& settings, const QString& folder) {
        const QString pdf = folder + QStringLiteral("/out.pdf");
        const ProcessRun run = guiasPrint({QStringLiteral("A-1"), QStringLiteral("--pdf"), pdf}, settings);
        EXPECT_FALSE(run.err.contains(TdsServer::Options().password));
        if (c.says.isEmpty()) {
          EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
          EXPECT_TRUE(QFile::exists(pdf));
          ASSERT_EQ(server.logins().size(), 1u);
          EXPECT_TRUE(server.logins()[0].value(QStringLiteral("accepted")).toBool());
          return;
        }
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(
            QStringLiteral("The SQL Server %1 (port %2) ").arg(QString::fromUtf8(c.server)).arg(server.port())))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("the login and its password were not sent")));
        EXPECT_TRUE(server.logins().empty());
        EXPECT_FALSE(server.events(QStringLiteral("prelogin")).empty());
        EXPECT_FALSE(QFile::exists(pdf));
      });
}

}  // namespace

}  // namespace guias
