// The memo text drawer on arbitrary UTF-16 (unpaired surrogates, control
// characters, right-to-left text, paragraphs whose widths at 600 dpi pass the
// 32,767 where a 16-bit measure saturates) with any width, font size, spacing
// and options: the wrap keeps every code
// unit of a paragraph in its lines (only a space where a line was broken may
// go), every line but a single unit fits the width at the reference
// resolution, and the lines draw on a screen and on a printer page without a
// crash.
//
// Input: four bytes of settings, then the text as little-endian UTF-16 code
// units; every U+000A starts a paragraph, as a memo's lines do.
#include "labels/barcode/font_conversion.h"
#include "labels/render/text_drawer.h"
#include "platform/qt/qt_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace guias;

namespace {

struct Surfaces {
  Surfaces() : screen(400, 200, QImage::Format_RGB32), page(800, 400, QImage::Format_RGB32) {
    const int printerDotsPerMeter = qRound(203 / 0.0254);
    page.setDotsPerMeterX(printerDotsPerMeter);
    page.setDotsPerMeterY(printerDotsPerMeter);
    screenCanvas = std::make_unique<QtCanvas>(screen);
    pageCanvas = std::make_unique<QtCanvas>(page, true);
    drawer.useMeasuringCanvasOf(*screenCanvas);
    measuring = screenCanvas->createMeasuringCanvas();
  }
  QImage screen, page;
  std::unique_ptr<QtCanvas> screenCanvas, pageCanvas;
  std::unique_ptr<Canvas> measuring;  // the wrap's own measure, to check it by
  TextDrawer drawer;
};

Surfaces& surfaces() {
  static Surfaces s;
  return s;
}

// The lines First..End of one paragraph must spell it out, a breaking space
// aside between lines (and at its very end, where the last break fell on its
// last unit). Where the lines start in the paragraph is not always plain from
// their texts (a line of blanks among blanks), so every way is followed; Starts
// receives one that works.
bool spellsOut(const QString& paragraph, const std::vector<TextDrawer::Line>& lines, size_t first, size_t end,
               std::vector<qsizetype>& starts) {
  struct State {
    qsizetype at, start;
    int parent;
  };
  std::vector<std::vector<State>> steps;
  std::vector<State> current{{0, 0, -1}};
  const QStringView text(paragraph);
  for (size_t i = first; i < end; ++i) {
    const QString& line = lines[i].text;
    std::vector<State> reached;
    for (int s = 0; s < static_cast<int>(current.size()); ++s)
      for (const int skip : {0, 1}) {
        const qsizetype at = current[static_cast<size_t>(s)].at;
        if (skip && (i == first || at >= text.size() || text[at] != u' ')) continue;
        const qsizetype from = at + skip;
        if (line.isEmpty() || !text.mid(from).startsWith(line)) continue;
        const qsizetype to = from + line.size();
        bool known = false;
        for (const State& r : reached) known |= r.at == to;
        if (!known) reached.push_back({to, from, s});
      }
    if (reached.empty()) return false;
    steps.push_back(reached);
    current = std::move(reached);
  }
  for (int s = 0; s < static_cast<int>(current.size()); ++s) {
    const qsizetype at = current[static_cast<size_t>(s)].at;
    if (at != text.size() && !(at + 1 == text.size() && text[at] == u' ')) continue;
    starts.assign(steps.size(), 0);
    for (size_t step = steps.size(); step-- > 0;) {
      starts[step] = steps[step][static_cast<size_t>(s)].start;
      s = steps[step][static_cast<size_t>(s)].parent;
    }
    return true;
  }
  return false;
}

[[noreturn]] void fail(const char* why, const std::vector<TextDrawer::Line>& lines) {
  std::fprintf(stderr, "text wrap: %s\n", why);
  for (const TextDrawer::Line& line : lines) {
    std::fprintf(stderr, "  [%d]", line.flags.toInt());
    for (const QChar c : line.text) std::fprintf(stderr, " %04x", c.unicode());
    std::fprintf(stderr, "\n");
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Font warnings about scripts without shaping support would flood the log.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static QGuiApplication app(*argc, *argv);
  surfaces();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int w = 1 + data[0] * 2;  // report units
  const std::uint8_t options = data[1];
  const bool wordWrap = options & 0x01, wysiwyg = options & 0x02, clipped = options & 0x04;
  const bool rtlReading = options & 0x08, printer = options & 0x10;
  const auto hAlign = static_cast<HAlign>((options >> 6) & 3);
  Font font;
  font.height = -(1 + (data[2] & 0x3F));
  if (data[2] & 0x40) font.style |= FontStyle::Bold;
  if (data[2] & 0x80) font.style |= FontStyle::Italic;
  const double charSpacing = (data[3] & 0x0F) / 2.0;
  const double paragraphGap = ((data[3] >> 4) - 4) * 8.0;

  QString text;
  for (std::size_t i = 4; i + 1 < size; i += 2) text += QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const QStringList paragraphs = text.split(u'\n');

  Surfaces& s = surfaces();
  TextDrawer& drawer = s.drawer;
  QtCanvas& canvas = printer ? *s.pageCanvas : *s.screenCanvas;
  const double scale = printer ? 203 / 96.0 : 1.0;
  const DeviceRect original{4, 4, 4 + w, 4 + 150};
  const DeviceRect scaled{roundToInt(4 * scale), roundToInt(4 * scale), roundToInt((4 + w) * scale),
                          roundToInt(154 * scale)};
  drawer.setFont(font);
  drawer.setOptions(wordWrap, false, rtlReading, false, clipped, wysiwyg, 0);
  drawer.setGaps(paragraphGap, charSpacing, 2);
  drawer.setDimensions(scale, scale, 1, original, scaled);
  drawer.setText(paragraphs);

  // The lines, paragraph by paragraph (each paragraph's first and last line
  // carry flags), measured as the wrap measures: per code unit at 600 dpi.
  s.measuring->setFont(toCanvasFont(font, drawer.measuringFontHeight()));
  const int avail = roundToInt(6.25 * (w - paragraphGap)), width = roundToInt(6.25 * w),
            add = roundToInt(6.25 * charSpacing);
  const std::vector<TextDrawer::Line>& lines = drawer.lines();
  std::vector<qsizetype> starts;
  size_t next = 0;
  for (const QString& given : paragraphs) {
    const QString paragraph = given.isEmpty() ? QStringLiteral(" ") : given;
    if (next >= lines.size() || !lines[next].flags.testFlag(TextDrawer::LineFlag::FirstLine))
      fail("no first line", lines);
    size_t end = next;
    while (end < lines.size() && !lines[end].flags.testFlag(TextDrawer::LineFlag::LastLine)) ++end;
    if (end == lines.size()) fail("no last line", lines);
    ++end;
    if (!spellsOut(paragraph, lines, next, end, starts)) fail("the lines do not spell the paragraph out", lines);
    if (wordWrap && end - next > 1) {
      const std::vector<int> cum = measureCumulative(*s.measuring, paragraph, add);
      const auto cumAt = [&](qsizetype units) { return units == 0 ? 0 : cum[static_cast<size_t>(units - 1)]; };
      for (size_t i = next; i < end; ++i) {
        const qsizetype from = starts[i - next], count = lines[i].text.size();
        if (count > 1 && cumAt(from + count) - cumAt(from) > (i == next ? avail : width))
          fail("a line is wider than the memo", lines);
      }
    }
    next = end;
  }
  if (next != lines.size()) fail("lines of no paragraph", lines);

  drawer.drawText(canvas, hAlign, VAlign::Top);
  return 0;
}
