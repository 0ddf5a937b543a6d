// guias-print through the real executable: PDF and PNG output, exit codes,
// and jobs delivered to a private CUPS queue.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"
#include "tests/support/sqlite_fixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QByteArray ReadFile(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The first and last dark column of the image row with the most bar edges.
std::pair<int, int> BarcodeExtent(const QImage& Image) {
  int BestRow = 0, BestEdges = -1;
  const auto Dark = [&](int X, int Y) { return qGray(Image.pixel(X, Y)) < 128; };
  for (int Y = 0; Y < Image.height(); ++Y) {
    int Edges = 0;
    for (int X = 1; X < Image.width(); ++X) Edges += Dark(X, Y) != Dark(X - 1, Y);
    if (Edges > BestEdges) BestEdges = Edges, BestRow = Y;
  }
  int First = 0, Last = Image.width() - 1;
  while (First < Last && !Dark(First, BestRow)) ++First;
  while (Last > First && !Dark(Last, BestRow)) --Last;
  return {First, Last};
}

QString Zbar(const QString& Png) {
  QProcess P;
  P.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), Png});
  P.waitForFinished(60000);
  return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}

QString ZXing(const QString& Png) {
  QProcess P;
  P.start(QStringLiteral("ZXingReader"), {QStringLiteral("-fast"), QStringLiteral("-noscale"), Png});
  P.waitForFinished(60000);
  const QString Out = QString::fromUtf8(P.readAllStandardOutput());
  const qsizetype At = Out.indexOf(QStringLiteral("Text:"));
  return At < 0 ? QString() : Out.mid(At).section(u'"', 1, 1);
}

class GuiasPrintTest : public testing::Test {
protected:
  TSqliteFixture Db{{{"DUP", "Primera fila", "111111"}, {"OTHER", "Otro artículo", "CODE-39"},
                     {"DUP", "Segunda fila", "222222"}}};
  QString Config = Db.WriteSettings(QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY rowid"));
  QTemporaryDir Out;
};

TEST_F(GuiasPrintTest, PdfHasOnePageForEachRowOfTheCode) {
  const QString Pdf = Out.filePath(QStringLiteral("labels.pdf"));
  const TRun Run = GuiasPrint({QStringLiteral("DUP"), QStringLiteral("--pdf"), Pdf}, Config);
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  const QByteArray Bytes = ReadFile(Pdf);
  EXPECT_EQ(PdfInfoValue(Bytes, QStringLiteral("Pages")), QStringLiteral("2"));
  EXPECT_EQ(PdfInfoValue(Bytes, QStringLiteral("Title")), QStringLiteral("Lumaro Document"));
  EXPECT_TRUE(PdfInfoValue(Bytes, QStringLiteral("Page size")).startsWith(QStringLiteral("283 x 142")));
  const QString Text = PdfText(Bytes);
  for (const char* Expected : {"CODIGO:", "DUP", "Primera fila", "Segunda fila"})
    EXPECT_TRUE(Text.contains(QString::fromUtf8(Expected))) << Expected << " not in\n" << Text.toStdString();
  EXPECT_EQ(PdfBarcodes(Bytes), (QStringList{"CODE-39:111111", "CODE-39:222222"}));
}

class GuiasPrintPngTest : public GuiasPrintTest, public testing::WithParamInterface<int> {};

TEST_P(GuiasPrintPngTest, BarcodeIsTheSymbolWidthAtThatResolutionAndScans) {
  const int Dpi = GetParam();
  const QString Prefix = Out.filePath(QStringLiteral("label"));
  // "7501234567890": 13 characters between the start and stop characters make 194 report units.
  const TRun Run = GuiasPrint({QStringLiteral("--values"), QStringLiteral("ItemCode=A-1;ItemName=Tornillo;CodeBars=7501234567890"),
                               QStringLiteral("--png"), Prefix, QStringLiteral("--dpi"), QString::number(Dpi)},
                              Config);
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  const QString Png = Prefix + QStringLiteral("-1.png");
  const QImage Image(Png);
  ASSERT_FALSE(Image.isNull());
  EXPECT_EQ(Image.width(), qRound(100 / 25.4 * Dpi));
  const auto [First, Last] = BarcodeExtent(Image);
  EXPECT_NEAR(Last - First + 1, 194 * Dpi / 96.0, 1.0);
  EXPECT_EQ(ZXing(Png), QStringLiteral("7501234567890"));
  if (Dpi >= 300) {
    EXPECT_EQ(Zbar(Png), QStringLiteral("7501234567890"));
  }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, GuiasPrintPngTest, testing::Values(203, 300),
                         [](const auto& Info) { return std::to_string(Info.param) + "dpi"; });

TEST_F(GuiasPrintTest, AnUnknownCodePrintsNothing) {
  const QString Pdf = Out.filePath(QStringLiteral("labels.pdf"));
  const TRun Run = GuiasPrint({QStringLiteral("DUP"), QStringLiteral("NOPE"), QStringLiteral("--pdf"), Pdf}, Config);
  EXPECT_EQ(Run.ExitCode, 2);
  EXPECT_TRUE(Run.Err.contains(QStringLiteral("'NOPE'"))) << Run.Err.toStdString();
  EXPECT_FALSE(QFile::exists(Pdf));
}

TEST_F(GuiasPrintTest, BadArgumentsGiveTheReasonAndTheUsage) {
  for (const QStringList& Arguments : {QStringList{"DUP", "--copies", "x"}, QStringList{}, QStringList{"DUP", "--bogus"},
                                       QStringList{"DUP", "--pdf", "a.pdf", "--png", "b"}}) {
    const TRun Run = GuiasPrint(Arguments, Config);
    EXPECT_EQ(Run.ExitCode, 1) << Arguments.join(u' ').toStdString();
    EXPECT_TRUE(Run.Err.contains(QStringLiteral("Usage:"))) << Run.Err.toStdString();
  }
}

TEST_F(GuiasPrintTest, AnUnreachableDatabaseIsExitCodeTwo) {
  QTemporaryDir Dir;
  QFile Ini(Dir.filePath(QStringLiteral("guias.ini")));
  ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
  Ini.write("[Connection]\nDriver=SQLite\nFile=/nonexistent/company.sqlite\n");
  Ini.close();
  const TRun Run = GuiasPrint({QStringLiteral("DUP")}, Ini.fileName());
  EXPECT_EQ(Run.ExitCode, 2);
  EXPECT_FALSE(Run.Err.isEmpty());
}

TEST_F(GuiasPrintTest, PrintsOneJobPerCodeToTheDefaultQueue) {
  if (!TPrivateCups::Available()) GTEST_SKIP() << "cupsd is not installed";
  TPrivateCups& Cups = SharedPrivateCups();
  Cups.AddQueue(QStringLiteral("cli-labels"));
  Cups.SetDefault(QStringLiteral("cli-labels"));
  const TRun Run = GuiasPrint({QStringLiteral("DUP"), QStringLiteral("OTHER"), QStringLiteral("--copies"), QStringLiteral("2")},
                              Config, Cups.Server());
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  const std::vector<QByteArray> Jobs = Cups.WaitForJobs(QStringLiteral("cli-labels"), 2);
  ASSERT_EQ(Jobs.size(), 2u) << Cups.Log().toStdString();
  EXPECT_EQ(PdfInfoValue(Jobs[0], QStringLiteral("Pages")), QStringLiteral("4")) << "two rows, two copies";
  EXPECT_EQ(PdfInfoValue(Jobs[1], QStringLiteral("Pages")), QStringLiteral("2")) << "one row, two copies";
  for (const QByteArray& Job : Jobs) EXPECT_EQ(PdfInfoValue(Job, QStringLiteral("Title")), QStringLiteral("Lumaro Document"));
}

}  // namespace
