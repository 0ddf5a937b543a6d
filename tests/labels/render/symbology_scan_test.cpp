// Barcode objects that keep their bounds (layouts' objects), drawn through the
// Qt canvas at printer resolutions and read back by two independent readers.
#include "labels/barcode/barcode.h"
#include "labels/barcode/barcode_encoding.h"
#include "labels/barcode/zint_symbol.h"
#include "labels/render/text_drawer.h"
#include "labels/render/view_dispatch.h"
#include "labels/template/barcode_view.h"
#include "labels/template/module_symbol.h"
#include "labels/template/variables.h"
#include "platform/qt/qt_canvas.h"
#include "tests/support/barcode_readers.h"
#include "tests/support/gui_application.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <numeric>

namespace guias {

namespace {

constexpr double unitsPerMm = 3.77953;
constexpr double marginMm = 10;  // white all round: the quiet zones

struct SymbolCase {
  const char* name;
  BarcodeType type;
  const char* value;
  const char* decoded;
  ReadSymbology read;
  double widthMm;
  double heightMm;
};
void PrintTo(const SymbolCase& c, std::ostream* out) { *out << c.name; }

const SymbolCase symbolCases[] = {
    {"EAN13", BarcodeType::CodeEAN13, "590123412345", "5901234123457", ReadSymbology::EAN13, 40, 20},
    {"EAN13WithCheckDigit", BarcodeType::CodeEAN13, "4006381333931", "4006381333931", ReadSymbology::EAN13, 40, 20},
    {"EAN8", BarcodeType::CodeEAN8, "9638507", "96385074", ReadSymbology::EAN8, 30, 20},
    {"UPCA", BarcodeType::CodeUPC_A, "03600029145", "036000291452", ReadSymbology::UPCA, 40, 20},
    {"Code128", BarcodeType::Code128B, "Carton-0042/b", "Carton-0042/b", ReadSymbology::Code128, 60, 15},
    {"Code128Digits", BarcodeType::Code128B, "00012345678905", "00012345678905", ReadSymbology::Code128, 30, 15},
    {"Interleaved2of5", BarcodeType::Code_2_5_interleaved, "12345670", "12345670", ReadSymbology::Interleaved2of5, 40,
     15},
    {"DataMatrix", BarcodeType::CodeDataMatrix, "A-1001 TORNILLO", "A-1001 TORNILLO", ReadSymbology::DataMatrix, 20,
     20},
    {"QR", BarcodeType::CodeQR, "https://example.com/item/A-1001", "https://example.com/item/A-1001",
     ReadSymbology::QRCode, 25, 25},
    {"Code39", BarcodeType::Code39, "A-1001", "A-1001", ReadSymbology::Code39, 50, 15},
};

BarcodeView layoutBarcode(const SymbolCase& c, int rotation = 0) {
  BarcodeView view;
  view.fitToBounds = true;
  view.barType = c.type;
  view.text = QString::fromUtf8(c.value);
  view.rotation = rotation;
  const bool turned = rotation == 90 || rotation == 270;
  const double width = turned ? c.heightMm : c.widthMm;
  const double height = turned ? c.widthMm : c.heightMm;
  view.setBounds(marginMm * unitsPerMm, marginMm * unitsPerMm, width * unitsPerMm, height * unitsPerMm);
  return view;
}

// The object, encoded as a fill leaves it, drawn at Dpi on white paper with a
// margin all round.
QImage drawAt(BarcodeView& view, int dpi) {
  encodeBarcodeView(view);
  const double scale = dpi / 96.0;
  const int width = qRound((view.width() / unitsPerMm + 2 * marginMm) / 25.4 * dpi);
  const int height = qRound((view.height() / unitsPerMm + 2 * marginMm) / 25.4 * dpi);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  QtCanvas canvas(image);
  TextDrawer textDrawer;
  const Variables variables;
  drawView(view, canvas, {scale, scale, 0, 0}, {{textDrawer, variables}});
  return image;
}

// The object's rectangle on the device, as page drawing rounds it.
QRect deviceBox(const BarcodeView& view, int dpi) {
  const double scale = dpi / 96.0;
  const int left = qRound(view.left() * scale);
  const int top = qRound(view.top() * scale);
  return QRect(QPoint(left, top), QPoint(qRound((view.left() + view.width()) * scale) - 1,
                                         qRound((view.top() + view.height()) * scale) - 1));
}

bool isDark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The lengths of the dark and light runs from the first dark pixel to the
// last along a line of the image (a row, or a column when Vertical).
std::vector<int> runsAlong(const QImage& image, int at, bool vertical) {
  const int length = vertical ? image.height() : image.width();
  auto dark = [&](int i) { return vertical ? isDark(image, at, i) : isDark(image, i, at); };
  int first = 0;
  while (first < length && !dark(first)) ++first;
  int last = length - 1;
  while (last >= first && !dark(last)) --last;
  std::vector<int> runs;
  for (int i = first; i <= last;) {
    const bool kind = dark(i);
    int run = 0;
    while (i <= last && dark(i) == kind) ++i, ++run;
    runs.push_back(run);
  }
  return runs;
}

// The bounding box of the dark pixels.
QRect darkBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (isDark(image, x, y)) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

ModuleSymbol modulesOf(const SymbolCase& c) {
  if (c.type != BarcodeType::Code39) return encodeWithLibzint(c.type, QString::fromUtf8(c.value), false);
  Barcode generator;
  generator.setTyp(BarcodeType::Code39);
  generator.setText(c.value);
  return generator.toModules();
}

// A linear symbol's runs of dark and light modules, times Module pixels.
std::vector<int> expectedRuns(const ModuleSymbol& symbol, int module) {
  std::vector<int> runs;
  for (int column = 0; column < symbol.columns;) {
    const bool kind = symbol.isDark(0, column);
    int run = 0;
    while (column < symbol.columns && symbol.isDark(0, column) == kind) ++column, ++run;
    runs.push_back(run * module);
  }
  return runs;
}

class SymbologyScanTest : public ::testing::TestWithParam<std::tuple<SymbolCase, int>> {
 protected:
  void SetUp() override { requireMetricCompatibleArial(); }
};

TEST_P(SymbologyScanTest, DrawnInItsBoxInWholePixelsPerModuleAndDecodedByTwoReaders) {
  const auto& [c, dpi] = GetParam();
  BarcodeView view = layoutBarcode(c);
  const QRectF bounds(view.left(), view.top(), view.width(), view.height());
  const QImage image = drawAt(view, dpi);
  EXPECT_EQ(QRectF(view.left(), view.top(), view.width(), view.height()), bounds) << "the object keeps its bounds";

  const QRect box = deviceBox(view, dpi);
  const QRect ink = darkBounds(image);
  EXPECT_TRUE(box.contains(ink)) << "symbol and text inside the box " << box.x() << "," << box.y() << " " << box.width()
                                 << "x" << box.height() << "; ink at " << ink.x() << "," << ink.y() << " "
                                 << ink.width() << "x" << ink.height();

  // Every module the same whole number of pixels, the largest that fits the
  // box: a linear symbol's runs are exactly its modules' runs times that; a
  // matrix symbol's runs, along a row and down a column, are multiples of it.
  const ModuleSymbol symbol = modulesOf(c);
  const int module =
      std::max(1, symbol.matrix ? std::min(box.width(), box.height()) / symbol.columns : box.width() / symbol.columns);
  const std::vector<int> row = runsAlong(image, box.top() + box.height() / 3, false);
  if (symbol.matrix) {
    for (const std::vector<int>& runs : {row, runsAlong(image, box.left() + box.width() / 3, true)}) {
      ASSERT_FALSE(runs.empty());
      EXPECT_EQ(*std::min_element(runs.begin(), runs.end()), module);
      for (const int run : runs) EXPECT_EQ(run % module, 0) << "run of " << run << " px, module " << module << " px";
    }
  } else {
    EXPECT_EQ(row, expectedRuns(symbol, module));
  }

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("symbol.png"));
  ASSERT_TRUE(image.save(file));
  const QString decoded = QString::fromUtf8(c.decoded);
  if (c.read == ReadSymbology::DataMatrix)
    EXPECT_EQ(dmtxRead(file), decoded) << "dmtxread";
  else
    EXPECT_EQ(zbarRead(file, c.read), decoded) << "zbarimg";
  EXPECT_EQ(zxingRead(file, c.read), decoded) << "ZXingReader";
}

INSTANTIATE_TEST_SUITE_P(Symbologies, SymbologyScanTest,
                         ::testing::Combine(::testing::ValuesIn(symbolCases), ::testing::Values(203, 300)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "dpi";
                         });

class QuarterTurnTest : public ::testing::TestWithParam<std::tuple<SymbolCase, int>> {
 protected:
  void SetUp() override { requireMetricCompatibleArial(); }
};

// Turned a quarter, the bars run across the box's other axis: the runs of the
// symbol are found down a column, and the readers still read the value.
TEST_P(QuarterTurnTest, TurnedSymbolStaysInItsBoxAndReads) {
  const auto& [c, rotation] = GetParam();
  const int dpi = 203;
  BarcodeView view = layoutBarcode(c, rotation);
  const QImage image = drawAt(view, dpi);
  const QRect box = deviceBox(view, dpi);
  EXPECT_TRUE(box.contains(darkBounds(image)));
  const bool turned = rotation == 90 || rotation == 270;
  const int across = turned ? box.left() + box.width() / 2 : box.top() + box.height() / 3;
  const std::vector<int> runs = runsAlong(image, across, turned);
  const ModuleSymbol symbol = modulesOf(c);
  if (!symbol.matrix) {
    // Read from the top (or the left), a symbol turned 90 or 180 degrees
    // shows its runs last to first.
    std::vector<int> expected =
        expectedRuns(symbol, std::max(1, (turned ? box.height() : box.width()) / symbol.columns));
    if (rotation == 90 || rotation == 180) std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(runs, expected);
  }

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("turned.png"));
  ASSERT_TRUE(image.save(file));
  EXPECT_EQ(zxingRead(file, c.read), QString::fromUtf8(c.decoded)) << "ZXingReader";
  if (c.read != ReadSymbology::DataMatrix) {
    EXPECT_EQ(zbarRead(file, c.read), QString::fromUtf8(c.decoded)) << "zbarimg";
  }
}

const SymbolCase turnedCases[] = {symbolCases[0], symbolCases[4], symbolCases[8]};

INSTANTIATE_TEST_SUITE_P(Turns, QuarterTurnTest,
                         ::testing::Combine(::testing::ValuesIn(turnedCases), ::testing::Values(90, 180, 270)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace

}  // namespace guias
