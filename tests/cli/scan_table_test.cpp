// Labels of many made-up Code 39 values, written by the real guias-print as
// black-and-white PNG pages at label printer resolutions, must read back as
// their values with two independent readers.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/barcode_readers.h"
#include "tests/support/code39_values.h"
#include "tests/support/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace guias {

namespace {

// The number of made-up values, and so of items, code arguments and expected PNG pages: each value
// becomes one item and one page.
constexpr int valueCount = 60;

// One row per value, with codes padded to two digits with '0' so they match the arguments built
// below; index 0 gives "S01" and index 59 gives "S60".
std::vector<SqliteFixture::Row> itemsOf(const std::vector<QString>& values) {
  std::vector<SqliteFixture::Row> rows;
  for (size_t i = 0; i < values.size(); ++i)
    rows.push_back(
        {QStringLiteral("S%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("ARTICULO DE PRUEBA"), values[i]});
  return rows;
}

// The values a reader missed, with what it read instead.
QStringList misses(const std::vector<QString>& values, const QStringList& read) {
  // Compares by position: read.value(i) gives an empty string when a reader returned fewer results
  // than pages, so a missing result counts as a miss read as ''.
  QStringList missed;
  for (size_t i = 0; i < values.size(); ++i)
    if (read.value(static_cast<qsizetype>(i)) != values[i])
      missed << QStringLiteral("'%1' read as '%2'").arg(values[i], read.value(static_cast<qsizetype>(i)));
  return missed;
}

// The bit depth in a PNG file's header; 0 when it is no PNG.
int pngBitDepth(const QString& path) {
  QFile file(path);
  const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(26) : QByteArray();
  // Byte 24 is the IHDR bit depth: 8 bytes of signature, 8 of chunk length and type, 8 of width
  // and height come first; a file shorter than 26 bytes or without the signature's first four
  // bytes gives 0.
  return head.size() == 26 && head.startsWith("\x89PNG") ? static_cast<uchar>(head[24]) : 0;
}

class ScanTableTest : public testing::TestWithParam<int> {
 protected:
  std::vector<QString> m_values = code39Values(valueCount);
  SqliteFixture m_db{itemsOf(m_values)};
  // The test pairs page i with value i, so the statement must give the rows in the order they were
  // inserted.
  QString m_config = m_db.writeSettings(SqliteFixture::itemsInRowOrder());
  QTemporaryDir m_out;
};

TEST_P(ScanTableTest, EveryValuePrintedAsPngReadsBackWithBothReaders) {
  const int dpi = GetParam();
  const QString prefix = m_out.filePath(QStringLiteral("label"));
  QStringList arguments;
  for (int i = 1; i <= valueCount; ++i) arguments << QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
  arguments << QStringLiteral("--png") << prefix << QStringLiteral("--dpi") << QString::number(dpi);
  const ProcessRun run = guiasPrint(arguments, m_config);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  QStringList pages;
  // Pages are named prefix-N.png from 1, one per code argument in order.
  for (int i = 1; i <= valueCount; ++i) pages << QStringLiteral("%1-%2.png").arg(prefix).arg(i);
  // A bit depth of 1 is what black and white means here.
  for (const QString& page : pages) EXPECT_EQ(pngBitDepth(page), 1) << page.toStdString() << " is not black and white";
  const QStringList zbarMissed = misses(m_values, zbarReadAll(pages));
  const QStringList zxingMissed = misses(m_values, zxingReadAll(pages));
  // What a reader read is valueCount minus its misses; e.g. 58 of 60 when two were missed.
  EXPECT_TRUE(zbarMissed.isEmpty()) << "zbarimg at " << dpi << " dpi read " << valueCount - zbarMissed.size() << " of "
                                    << valueCount << "; missed:\n"
                                    << zbarMissed.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(zxingMissed.isEmpty()) << "ZXingReader at " << dpi << " dpi read " << valueCount - zxingMissed.size()
                                     << " of " << valueCount << "; missed:\n"
                                     << zxingMissed.join(QLatin1Char('\n')).toStdString();
}

// Each resolution runs as its own test, named e.g. "203dpi".
INSTANTIATE_TEST_SUITE_P(LabelPrinterResolutions, ScanTableTest, testing::Values(203, 300, 600),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace

}  // namespace guias
