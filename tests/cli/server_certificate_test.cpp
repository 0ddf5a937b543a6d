// guias-print against SQL Servers that encrypt in different ways: the
// server's certificate is checked before the login goes out, and with
// Encrypt=require a session that is not encrypted whole never carries a
// statement. A certificate that passes gives the label; one that fails gives
// exit code 2, one message naming the server and the reason, and no login (no
// password) at the server.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/tds_server.h"
#include "tests/support/test_certificates.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonObject>

namespace guias {

namespace {

// Refused by the settings: the message names the file, not the server.
void expectSettingsRefusal(const CertificateCase& c, const ProcessRun& run, const QString& settings) {
  EXPECT_TRUE(run.err.contains(QStringLiteral("The setting Connection/"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QString(c.says).replace(QStringLiteral("%1"), settings))) << run.err.toStdString();
}

// Refused on meeting the server: the message names it and the reason; the
// password went out only over the encryption the check accepted, and no
// statement at all.
void expectServerRefusal(const CertificateCase& c, const ProcessRun& run, TdsServer& server) {
  EXPECT_TRUE(run.err.contains(
      QStringLiteral("The SQL Server %1 (port %2) ").arg(QString::fromUtf8(c.server)).arg(server.port())))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
  EXPECT_FALSE(server.events(QStringLiteral("prelogin")).empty());
  EXPECT_EQ(server.batches(), QStringList());
  if (c.refused == CertificateCase::Refused::AfterLogin) {
    EXPECT_TRUE(run.err.contains(QStringLiteral("the connection was closed before any statement was sent")));
    for (const QJsonObject& login : server.logins()) EXPECT_TRUE(login.value(QStringLiteral("encrypted")).toBool());
    return;
  }
  EXPECT_TRUE(run.err.contains(QStringLiteral("the login and its password were not sent")));
  EXPECT_TRUE(server.logins().empty());
}

TEST(GuiasPrintServerCertificate, OnlyAWhollyEncryptedSessionWithATrustedCertificateGetsTheStatement) {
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
          EXPECT_EQ(server.batches().size(), 1);
          return;
        }
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        if (c.refused == CertificateCase::Refused::BySettings)
          expectSettingsRefusal(c, run, settings);
        else
          expectServerRefusal(c, run, server);
        EXPECT_FALSE(QFile::exists(pdf));
      });
}

}  // namespace

}  // namespace guias
