#include "labels/barcode/barcode.h"
#include "labels/render/barcode_draw.h"
#include "labels/render/page_draw.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"
#include "platform/canvas_font.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_print_service.h"
#include "tests/labels/render/label_pages.h"
#include "tests/support/barcode_readers.h"
#include "tests/support/code39_values.h"
#include "tests/support/gui_application.h"
#include "tests/support/private_cups.h"
#include "tests/support/process_runner.h"
#include "tests/support/zpl_graphics.h"

#include <gtest/gtest.h>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>

namespace guias {

namespace {

// Draws the label page at Dpi into a white image the size of the paper.
QImage drawLabel(LabelPages& label, int dpi) {
  QImage image(qRound(100 / 25.4 * dpi), qRound(50 / 25.4 * dpi), QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  QtCanvas canvas(image);
  label.draw(0, canvas, {dpi / 96.0, dpi / 96.0, 0, 0});
  return image;
}

// The widths of the dark and light runs across the bars, for the record when
// a reader fails: scanned at mid-height of the bars, from the first dark pixel.
std::string runs(const QImage& image, int dpi) {
  const int y = qRound((37.7953 + 36) * dpi / 96.0);
  std::string result;
  int x = 0;
  while (x < image.width() && qGray(image.pixel(x, y)) >= 128) ++x;
  while (x < image.width()) {
    const bool dark = qGray(image.pixel(x, y)) < 128;
    int length = 0;
    while (x < image.width() && (qGray(image.pixel(x, y)) < 128) == dark) ++x, ++length;
    if (x >= image.width() && !dark) break;
    result += std::to_string(length) + (dark ? "b " : "s ");
  }
  return result;
}

struct ScanCase {
  const char* name;
  const char* value;
  const char* decoded;
};
void PrintTo(const ScanCase& testCase, std::ostream* out) { *out << testCase.name; }

class ScanTest : public ::testing::TestWithParam<std::tuple<ScanCase, int>> {
 protected:
  void SetUp() override { requireMetricCompatibleArial(); }
};

TEST_P(ScanTest, DrawnLabelDecodesWithTwoIndependentReaders) {
  const auto& [testCase, dpi] = GetParam();
  LabelPages label(
      {{QStringLiteral("A-1001"), QStringLiteral("TORNILLO HEXAGONAL"), QString::fromLatin1(testCase.value)}});
  const QImage image = drawLabel(label, dpi);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("label.png"));
  ASSERT_TRUE(image.save(file));
  const QString expected = QString::fromLatin1(testCase.decoded);
  EXPECT_EQ(zxingRead(file), expected) << "ZXingReader at " << dpi << " dpi; runs: " << runs(image, dpi);
  const QString zbarred = zbarRead(file);
  EXPECT_EQ(zbarred, expected) << "zbarimg at " << dpi << " dpi; runs: " << runs(image, dpi);
}

const ScanCase cases[] = {
    {"numeric", "7501234567890", "7501234567890"},
    {"alphanumeric", "AB-12.5/X+%", "AB-12.5/X+%"},
    {"with spaces", "PZA 100", "PZA 100"},
    {"dash and dot", "AB-12.3", "AB-12.3"},
};

INSTANTIATE_TEST_SUITE_P(Label, ScanTest,
                         ::testing::Combine(::testing::ValuesIn(cases), ::testing::Values(203, 300, 600)),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param).name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name + "_" + std::to_string(std::get<1>(info.param)) + "dpi";
                         });

// The dark and light runs along one line of pixels, from its first dark pixel
// to its last: Get(i) says whether pixel i of the line is dark.
template <typename Dark>
std::vector<std::pair<int, bool>> runsAlong(int length, Dark dark, int* start = nullptr) {
  std::vector<std::pair<int, bool>> result;
  int i = 0;
  while (i < length && !dark(i)) ++i;
  if (start) *start = i;
  int last = length - 1;
  while (last >= i && !dark(last)) --last;
  while (i <= last) {
    const bool isDark = dark(i);
    int run = 0;
    while (i <= last && dark(i) == isDark) ++i, ++run;
    result.emplace_back(run, isDark);
  }
  return result;
}

// The symbol drawn by the generator alone, at every quarter turn, on images of
// label printer resolutions: counted along the bars' row, every narrow element
// is one whole number of pixels, every wide one at least twice it, the symbol
// spans the object's length, and both readers read it in its turn.
class ElementRunsTest : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void SetUp() override { requireMetricCompatibleArial(); }
};

TEST_P(ElementRunsTest, NarrowElementsAreEqualAndWideOnesAtLeastTwiceThem) {
  const auto [dpi, quarter] = GetParam();
  const std::string value = "AB-12.5/X+% 9";
  Barcode generator;
  generator.setTyp(BarcodeType::Code39);
  generator.setText(value);
  generator.setAngle(quarter);
  Font font;
  font.height = -11;
  generator.setFont(font);
  const double scale = dpi / 96.0;
  const int length = qRound(generator.getWidth() * scale);
  const int thickness = qRound(87 * scale);
  const bool turned = quarter == 90 || quarter == 270;
  const int margin = qRound(10 * scale);
  const QRect rect = turned ? QRect(margin, margin, thickness, length) : QRect(margin, margin, length, thickness);
  QImage image(rect.right() + 1 + margin, rect.bottom() + 1 + margin, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QtCanvas canvas(image);
    generator.drawBarcode(canvas, rect, true);
  }

  // Across the bars at a third of the way from their top edge (away from the text band).
  const int across = quarter == 0 || quarter == 270 ? thickness / 3 : thickness - thickness / 3;
  int start = 0;
  std::vector<std::pair<int, bool>> runs =
      turned ? runsAlong(
                   image.height(), [&](int y) { return qGray(image.pixel(rect.left() + across, y)) < 128; }, &start)
             : runsAlong(
                   image.width(), [&](int x) { return qGray(image.pixel(x, rect.top() + across)) < 128; }, &start);
  // Read in the symbol's own direction: 90 reads bottom to top, 180 right to left.
  if (quarter == 90 || quarter == 180) std::reverse(runs.begin(), runs.end());

  const std::string data = generator.makeData();
  ASSERT_EQ(runs.size(), data.size()) << "one run per element";
  std::set<int> narrow;
  std::set<int> wide;
  int span = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    EXPECT_EQ(runs[i].second, data[i] >= '5') << "element " << i;
    (data[i] == '6' || data[i] == '1' ? wide : narrow).insert(runs[i].first);
    span += runs[i].first;
  }
  ASSERT_EQ(narrow.size(), 1u) << "narrow widths " << ::testing::PrintToString(narrow);
  EXPECT_GE(*wide.begin(), 2 * *narrow.begin()) << "wide widths " << ::testing::PrintToString(wide);
  EXPECT_EQ(start, turned ? rect.top() : rect.left());
  EXPECT_EQ(span, length);

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("symbol.png"));
  ASSERT_TRUE(image.save(file));
  EXPECT_EQ(zbarRead(file), QString::fromStdString(value));
  EXPECT_EQ(zxingRead(file), QString::fromStdString(value));
}

INSTANTIATE_TEST_SUITE_P(Turns, ElementRunsTest,
                         ::testing::Combine(::testing::Values(203, 300, 600), ::testing::Values(0, 90, 180, 270)),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "dpi_" +
                                  std::to_string(std::get<1>(info.param)) + "deg";
                         });

// Snapping the edges moves neither end of the symbol: its first bar starts on
// the object's left edge and its last bar ends on the object's right edge, as
// the stretch of the specified picture placed them (within a pixel).
class SymbolExtentTest : public ::testing::TestWithParam<std::tuple<const char*, int>> {
 protected:
  void SetUp() override { requireMetricCompatibleArial(); }
};

TEST_P(SymbolExtentTest, SymbolKeepsItsLeftEdgeAndWidth) {
  const auto [value, dpi] = GetParam();
  LabelPages label({{QStringLiteral("A-1001"), QStringLiteral("TORNILLO"), QString::fromLatin1(value)}});
  const QImage image = drawLabel(label, dpi);
  // The object's device edges, from its sized bounds as page drawing rounds them.
  const std::unique_ptr<ReportPage> page = label.pages().getPage(0);
  const BarcodeView& view = LabelPages::barCode(*page);
  ASSERT_TRUE(view.symbol && view.symbol->error.isEmpty()) << "sized by the fill";
  const double scale = dpi / 96.0;
  const int left = qRound(view.absLeft() * scale);
  const int right = qRound((view.absLeft() + view.width()) * scale);

  int start = 0;
  const int y = qRound((37.7953 + 36) * scale);
  const auto runs = runsAlong(
      image.width(), [&](int x) { return qGray(image.pixel(x, y)) < 128; }, &start);
  int span = 0;
  for (const auto& run : runs) span += run.first;
  EXPECT_NEAR(start, left, 1);
  EXPECT_NEAR(span, right - left, 1);
}

INSTANTIATE_TEST_SUITE_P(Label, SymbolExtentTest,
                         ::testing::Combine(::testing::Values("7501234567890", "A-1001/X+Z"),
                                            ::testing::Values(203, 300, 600)),
                         [](const auto& info) {
                           return std::to_string(std::strlen(std::get<0>(info.param))) + "chars_" +
                                  std::to_string(std::get<1>(info.param)) + "dpi";
                         });

// Every text of the label reaches a raster page at any resolution: dark
// pixels inside the box of the description, the barcode's text, the caption
// and the item code. (Qt 6.4 drew nothing for glyphs of 65 to 256 pixels once
// its glyph cache limit was raised, so pages from about 465 dpi up had bars only.)
class RasterTextTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { requireMetricCompatibleArial(); }
};

TEST_P(RasterTextTest, EveryTextOfTheLabelHasDarkPixelsInItsBox) {
  const int dpi = GetParam();
  LabelPages label({{QStringLiteral("A-1001"), QStringLiteral("TORNILLO HEXAGONAL"), QStringLiteral("7501234567890")}});
  const QImage image = drawLabel(label, dpi);
  const std::unique_ptr<ReportPage> page = label.pages().getPage(0);
  const BarcodeView& barCode = LabelPages::barCode(*page);
  ASSERT_TRUE(barCode.symbol && barCode.symbol->error.isEmpty()) << "sized by the fill";
  const double scale = dpi / 96.0;
  const auto box = [&](const Component& object, double top, double height) {
    return QRect(QPoint(qRound(object.absLeft() * scale), qRound((object.absTop() + top) * scale)),
                 QPoint(qRound((object.absLeft() + object.width()) * scale) - 1,
                        qRound((object.absTop() + top + height) * scale) - 1));
  };
  const auto darkIn = [&](const QRect& r) {
    int dark = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
      for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
        dark += qGray(image.pixel(x, y)) < 128;
    return dark;
  };
  const std::pair<const char*, QRect> texts[] = {
      {"description", box(LabelPages::memo(*page, LabelNames::description), 0,
                          LabelPages::memo(*page, LabelNames::description).height())},
      // Below the bars, which end 72 units down: the text's cell begins at 74.
      {"barcode text", box(barCode, 74, barCode.height() - 74)},
      {"caption",
       box(LabelPages::memo(*page, LabelNames::caption), 0, LabelPages::memo(*page, LabelNames::caption).height())},
      {"item code",
       box(LabelPages::memo(*page, LabelNames::itemCode), 0, LabelPages::memo(*page, LabelNames::itemCode).height())},
  };
  for (const auto& [name, r] : texts) {
    // A tenth of a square millimetre of ink at least: a few strokes of one character.
    EXPECT_GT(darkIn(r), qRound(0.1 * dpi * dpi / (25.4 * 25.4))) << name << " at " << dpi << " dpi";
  }
}

INSTANTIATE_TEST_SUITE_P(Label, RasterTextTest, ::testing::Values(300, 600, 1200),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

// Large glyphs on a raster canvas come from glyph images of our own; they
// must cover the pixels Qt's own outline drawing covers, at every size from
// just above Qt's cache limit to 1200 dpi text, bold too, and under the
// barcode's stretch.
TEST(LargeGlyphs, CoverThePixelsQtsOutlinesCover) {
  requireMetricCompatibleArial();
  const QString text = QStringLiteral("CODIGO: A-1001 TORNILLO HEXAGONAL 3/8 $%+");
  for (const int height : {66, 83, 120, 166}) {
    for (const bool bold : {false, true}) {
      for (const double scale : {1.0, 6.25}) {
        SCOPED_TRACE(testing::Message() << height << " px, bold " << bold << ", stretched " << scale);
        CanvasFont font;
        font.height = scale == 1.0 ? height : qRound(height / scale);
        font.bold = bold;
        QImage ours(2600, 400, QImage::Format_RGB32);
        ours.fill(Qt::white);
        QImage qts = ours.copy();
        const QPoint at(10, 40);
        {
          QtCanvas canvas(ours);
          canvas.setFont(font);
          canvas.setTransform(scale, scale, at.x(), at.y());
          canvas.textOut(0, 0, text, {});
        }
        {
          // The same glyphs at the same pen positions, drawn by Qt as outlines.
          const CanvasFontMetrics metrics(font);
          std::vector<int> advances;
          std::vector<quint32> glyphs;
          metrics.layout(text, advances, glyphs);
          QList<quint32> runGlyphs;
          QList<QPointF> positions;
          double pen = 0;
          for (size_t i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i] != 0) {
              runGlyphs.append(glyphs[i]);
              positions.append(QPointF(pen, metrics.ascent()));
            }
            pen += advances[i];
          }
          QGlyphRun run;
          run.setRawFont(metrics.rawFont());
          run.setGlyphIndexes(runGlyphs);
          run.setPositions(positions);
          QPainter painter(&qts);
          painter.setTransform(QTransform(scale, 0, 0, scale, at.x(), at.y()));
          painter.setPen(Qt::black);
          painter.drawGlyphRun(QPointF(0, 0), run);
        }
        // Qt places outlines at fractions of a pixel, the images go to whole
        // pixels: a dark pixel of either must have one of the other within a pixel.
        const auto darkAt = [](const QImage& image, int x, int y) {
          return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
        };
        const auto near = [&](const QImage& image, int x, int y) {
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if (darkAt(image, x + dx, y + dy)) return true;
          return false;
        };
        int dark = 0, differing = 0;
        for (int y = 0; y < ours.height(); ++y)
          for (int x = 0; x < ours.width(); ++x) {
            dark += darkAt(qts, x, y);
            differing += (darkAt(qts, x, y) && !near(ours, x, y)) || (darkAt(ours, x, y) && !near(qts, x, y));
          }
        ASSERT_GT(dark, 1000);
        EXPECT_LT(differing, dark / 500) << "of " << dark << " dark pixels";
      }
    }
  }
}

// What label printers receive. The label driver's queues on the private
// scheduler, at two resolutions, hand each job to a listener of ours as ZPL.
PrivateCups& labelPrinters() {
  static PrivateCups& cups = []() -> PrivateCups& {
    PrivateCups& shared = sharedPrivateCups();
    for (const int dpi : {203, 300})
      shared.addQueue(QStringLiteral("Zebra%1").arg(dpi), QStringLiteral("drv:///sample.drv/zebra.ppd"),
                      {QStringLiteral("Resolution=%1dpi").arg(dpi)});
    return shared;
  }();
  return cups;
}

// The values printed through the queues: the first ones hold every sign and
// the space, the rest are made up.
std::vector<QString> queueValues() { return code39Values(24); }

// One 100 x 50 mm label per value, printed as one job on Queue, as the print
// loop prints: into File when one is given, else to the queue.
void printLabels(const QString& queue, const std::vector<QString>& values, const QString& file = {}) {
  QtPrintService service;
  const std::unique_ptr<PrintDevice> device = service.openPrinter(queue);
  ASSERT_TRUE(device) << queue.toStdString();
  DeviceMode mode = *device->driverSettings();
  mode.fields |= DeviceField::PaperSize | DeviceField::PaperWidth | DeviceField::PaperLength;
  mode.paperSize = PaperCode::User;
  mode.paperWidth = 1000;
  mode.paperLength = 500;
  ASSERT_TRUE(device->applySettings(mode));
  const DeviceCaps caps = device->deviceCaps();
  std::vector<LabelItem> items;
  for (const QString& value : values) items.push_back({QStringLiteral("A-1001"), QStringLiteral("TORNILLO"), value});
  LabelPages label(items);
  const double scale = caps.pixelsPerInchX / 96.0;
  device->startDoc(QStringLiteral("Lumaro Document"), file);
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    device->startPage();
    ASSERT_TRUE(device->pageCanvas());
    label.draw(i, *device->pageCanvas(),
               {scale, scale, -static_cast<double>(caps.physicalOffsetX), -static_cast<double>(caps.physicalOffsetY)});
    device->endPage();
  }
  device->endDoc();
}

// Saves Images as PNG files in Dir; their paths.
QStringList savePages(const std::vector<QImage>& images, const QTemporaryDir& dir) {
  QStringList files;
  for (size_t i = 0; i < images.size(); ++i) {
    files << dir.filePath(QStringLiteral("page-%1.png").arg(i + 1));
    images[i].save(files.back());
  }
  return files;
}

// The values a reader missed on Pages, with what it read instead.
std::string misses(const std::vector<QString>& values, const QStringList& read) {
  std::string missed;
  for (size_t i = 0; i < values.size(); ++i)
    if (read.value(static_cast<qsizetype>(i)) != values[i])
      missed +=
          "  '" + values[i].toStdString() + "' read as '" + read.value(static_cast<qsizetype>(i)).toStdString() + "'\n";
  return missed;
}

void expectAllRead(const std::vector<QString>& values, const QStringList& pages, const std::string& where) {
  ASSERT_EQ(pages.size(), static_cast<qsizetype>(values.size())) << where;
  const std::string zbarMissed = misses(values, zbarReadAll(pages));
  const std::string zxingMissed = misses(values, zxingReadAll(pages));
  EXPECT_EQ(zbarMissed, "") << "zbarimg on " << where;
  EXPECT_EQ(zxingMissed, "") << "ZXingReader on " << where;
}

// The decoder of the printer's graphics, on ZPL written out by hand: every
// compression form the label driver uses.
TEST(ZplGraphics, DecodesEveryCompressionForm) {
  const auto dots = [](const QImage& image, int y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) row += qGray(image.pixel(x, y)) < 128 ? '#' : '.';
    return row;
  };
  // 16 dots a row: plain hex; ':' the row above; '!' black to the end;
  // 'I' three times the next digit; ',' white to the end.
  const std::vector<QImage> images = zplGraphics(
      "~DGR:ONE.GRF,10,2,\nF00F:!\nI0FC,\n^XA^FO0,0^XGR:ONE.GRF,1,1^FS^XZ\n"
      // 96 dots: 'g' twenty times and 'J' four times.
      "~DGR:TWO.GRF,12,12,gFJ0^XA^XGR:TWO.GRF,1,1^FS^XZ");
  ASSERT_EQ(images.size(), 2u);
  ASSERT_EQ(images[0].size(), QSize(16, 5));
  EXPECT_EQ(dots(images[0], 0), "####........####");
  EXPECT_EQ(dots(images[0], 1), "####........####");
  EXPECT_EQ(dots(images[0], 2), "################");
  EXPECT_EQ(dots(images[0], 3), "............####");
  EXPECT_EQ(dots(images[0], 4), "##..............");
  ASSERT_EQ(images[1].size(), QSize(96, 1));
  EXPECT_EQ(dots(images[1], 0), std::string(80, '#') + std::string(16, '.'));
}

class LabelPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PrivateCups::available()) GTEST_FAIL() << "cupsd is not installed";
    requireMetricCompatibleArial();
    labelPrinters();
  }
  QTemporaryDir m_dir;
};

class LabelQueueTest : public LabelPrinterTest, public ::testing::WithParamInterface<int> {};

// The job's ZPL graphics, decoded back into images, are what the printer burns.
TEST_P(LabelQueueTest, EveryLabelTheQueueSendsReadsBack) {
  const QString queue = QStringLiteral("Zebra%1").arg(GetParam());
  const size_t before = labelPrinters().received(queue).size();
  const std::vector<QString> values = queueValues();
  printLabels(queue, values);
  const std::vector<QByteArray> jobs = labelPrinters().waitForJobs(queue, before + 1);
  ASSERT_EQ(jobs.size(), before + 1) << labelPrinters().log().toStdString();
  const std::vector<QImage> graphics = zplGraphics(jobs.back());
  ASSERT_EQ(graphics.size(), values.size());
  EXPECT_EQ(graphics[0].width(), 8 * ((qRound(100 / 25.4 * GetParam()) + 7) / 8)) << "whole label width, in bytes";
  expectAllRead(values, savePages(graphics, m_dir), queue.toStdString() + "'s ZPL");

  // Pixel for pixel what the page drawing made: the same bars as on a page
  // drawn into an image at the printer's resolution. (The print system's own
  // placing of the page on its paper may move the whole page by a pixel.)
  const int dpi = GetParam();
  LabelPages first({{QStringLiteral("A-1001"), QStringLiteral("TORNILLO"), values[0]}});
  const QImage drawn = drawLabel(first, dpi);
  const int y = qRound((37.7953 + 36) * dpi / 96.0);
  int drawnStart = 0, printedStart = 0;
  const auto drawnRuns = runsAlong(
      drawn.width(), [&](int x) { return qGray(drawn.pixel(x, y)) < 128; }, &drawnStart);
  const auto printedRuns = runsAlong(
      graphics[0].width(), [&](int x) { return qGray(graphics[0].pixel(x, y)) < 128; }, &printedStart);
  EXPECT_NEAR(printedStart, drawnStart, 1);
  EXPECT_EQ(printedRuns, drawnRuns);
}

// The driver takes the pages as raster while they are drawn; the printer
// gets what it got from the same pages spooled as a PDF and rasterised by the
// print system, with the options a spooled job carries: the same commands and
// the same dots, the spooled page's by a pixel where the rasteriser put it.
TEST_P(LabelQueueTest, PagesSentAsRasterPrintAsTheSpooledPdfDid) {
  const QString queue = QStringLiteral("Zebra%1").arg(GetParam());
  const std::vector<QString> values = {queueValues()[0], queueValues()[1], queueValues()[2]};
  const size_t before = labelPrinters().received(queue).size();
  printLabels(queue, values);
  const QString pdf = m_dir.filePath(QStringLiteral("spool.pdf"));
  printLabels(queue, values, pdf);
  const QByteArray media =
      QPageSize(QSizeF(100, 50), QPageSize::Millimeter, QString(), QPageSize::ExactMatch).key().toUtf8();
  const ProcessRun lp =
      runProcess(QStringLiteral("lp"),
                 {QStringLiteral("-d"), queue, QStringLiteral("-o"), "media=" + media, QStringLiteral("-o"),
                  "PageSize=" + media, QStringLiteral("-o"), QStringLiteral("sides=one-sided"), pdf},
                 std::chrono::minutes(1));
  ASSERT_EQ(lp.exitCode, 0) << lp.err.toStdString();
  const std::vector<QByteArray> jobs = labelPrinters().waitForJobs(queue, before + 2);
  ASSERT_EQ(jobs.size(), before + 2) << labelPrinters().log().toStdString();
  const QByteArray& streamed = jobs[before];
  const QByteArray& spooled = jobs[before + 1];
  // The same commands around the graphics: label size, darkness, one print each.
  const auto commands = [](QByteArray zpl) {
    for (qsizetype start = zpl.indexOf("~DG"); start >= 0; start = zpl.indexOf("~DG", start + 3))
      zpl.remove(start, zpl.indexOf('^', start) - start);
    return zpl;
  };
  EXPECT_EQ(commands(streamed), commands(spooled));
  // The same dots, where the print system's placing of the spooled page on
  // its paper moves the whole page by a pixel at most.
  const std::vector<QImage> sent = zplGraphics(streamed);
  const std::vector<QImage> drawn = zplGraphics(spooled);
  ASSERT_EQ(sent.size(), values.size());
  ASSERT_EQ(drawn.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(sent[i].size(), drawn[i].size());
    const auto darkAt = [](const QImage& image, int x, int y) {
      return image.valid(x, y) && qGray(image.pixel(x, y)) < 128;
    };
    int bestDifferences = sent[i].width() * sent[i].height();
    QPoint bestShift;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int differences = 0;
        for (int y = 1; y < sent[i].height() - 1; ++y)
          for (int x = 1; x < sent[i].width() - 1; ++x)
            differences += darkAt(sent[i], x, y) != darkAt(drawn[i], x + dx, y + dy);
        if (differences < bestDifferences) {
          bestDifferences = differences;
          bestShift = QPoint(dx, dy);
        }
      }
    EXPECT_EQ(bestDifferences, 0) << "label " << i + 1 << ", spooled page moved by " << bestShift.x() << ", "
                                  << bestShift.y();
  }
}

INSTANTIATE_TEST_SUITE_P(LabelDriver, LabelQueueTest, ::testing::Values(203, 300),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

class SpoolRasterTest : public LabelPrinterTest, public ::testing::WithParamInterface<const char*> {};

// The spool file a 203 dpi label printer's job carries, rasterised at 203 dpi
// by the two rasterisers a print system uses.
TEST_P(SpoolRasterTest, SpoolFileRasterisedAt203DpiReadsBack) {
  const std::string rasteriser = GetParam();
  const std::vector<QString> values = queueValues();
  const QString pdf = m_dir.filePath(QStringLiteral("spool.pdf"));
  printLabels(QStringLiteral("Zebra203"), values, pdf);
  const QString prefix = m_dir.filePath(QStringLiteral("raster"));
  if (rasteriser == "pdftoppm") {
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("203"),
                                                       QStringLiteral("-gray"), QStringLiteral("-png"), pdf, prefix}),
        0);
  } else {
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("gs"),
                          {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pngmono"),
                           QStringLiteral("-r203"), QStringLiteral("-o"), prefix + QStringLiteral("-%02d.png"), pdf}),
        0);
  }
  QStringList pages;
  for (size_t i = 1; i <= values.size(); ++i)
    pages << QStringLiteral("%1-%2.png").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
  expectAllRead(values, pages, rasteriser + " -r 203");
}

// A driver that rasterises the spool again gets every page as one two-colour
// image of its own pixels: nothing is left for its rasteriser to round.
TEST_F(LabelPrinterTest, SpoolOfALabelDriverHoldsEachPageAsOneImageOfItsPixels) {
  const QString pdf = m_dir.filePath(QStringLiteral("spool.pdf"));
  printLabels(QStringLiteral("Zebra203"), {QStringLiteral("PZA 100"), QStringLiteral("$19.99")}, pdf);
  const ProcessRun list =
      runProcess(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, std::chrono::minutes(1));
  ASSERT_FALSE(list.timedOut);
  const QStringList lines = list.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2 + 2) << "a header of two lines, one image per page";
  for (int page = 1; page <= 2; ++page) {
    const QStringList fields = lines[1 + page].simplified().split(u' ');
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi
    EXPECT_EQ(fields.value(0), QString::number(page));
    EXPECT_EQ(fields.value(3), QStringLiteral("799")) << "100 mm at 203 dpi";
    EXPECT_EQ(fields.value(4), QStringLiteral("400")) << "50 mm at 203 dpi";
    EXPECT_EQ(fields.value(7), QStringLiteral("1")) << "one bit a pixel";
    EXPECT_EQ(fields.value(12), QStringLiteral("203"));
    EXPECT_EQ(fields.value(13), QStringLiteral("203"));
  }
}

INSTANTIATE_TEST_SUITE_P(Rasterisers, SpoolRasterTest, ::testing::Values("pdftoppm", "gs"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ScanPrinterPath, PdfDrawnAsAPrinterDecodes) {
  requireMetricCompatibleArial();
  LabelPages label({{QStringLiteral("A-1001"), QStringLiteral("TORNILLO"), QStringLiteral("7501234567890")}});
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("label.pdf"));
  {
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QtCanvas canvas(writer, /*Printer=*/true);
    label.draw(0, canvas, {600 / 96.0, 600 / 96.0, 0, 0});
  }
  const QString png = dir.filePath(QStringLiteral("page"));
  ASSERT_EQ(
      QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"),
                                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png}),
      0);
  EXPECT_EQ(zbarRead(png + QStringLiteral(".png")), QStringLiteral("7501234567890"));
  EXPECT_EQ(zxingRead(png + QStringLiteral(".png")), QStringLiteral("7501234567890"));
}

}  // namespace

}  // namespace guias
