/*
 * Wraps memo paragraphs into lines by measuring them at a 600-dpi reference on a private measuring
 * canvas. It then draws each line on the device with explicit per-character advances, stretched or
 * shrunk so line widths and the block's height match the reference scaled to the device. The
 * setters only store the font, options, gaps and rectangles in members. setText runs wrapTextLine
 * per paragraph, which reads those members, so they must be set first. drawText and drawTextLine
 * read them again to place lines and glyphs, and spread with incArray shares leftover pixels out
 * among entries.
 */
#include "labels/render/text_drawer.h"

#include "labels/barcode/font_conversion.h"
#include "platform/canvas.h"
#include "units/units.h"

#include <cstdlib>
#include <stdexcept>

namespace guias {

namespace {

// Where a 16-bit measuring device saturates.
constexpr int saturatedWidth = 32767;

// Adds Amount (of either sign) to the entries 1..Count: by the spreading rule
// below Threshold units, else evenly with the remainder spread.
void spread(std::vector<int>& array, int count, int amount, int threshold) {
  // No entries or nothing to add leaves the array unchanged.
  if (count <= 0 || amount == 0) return;
  const int sign = amount < 0 ? -1 : 1;
  const int units = std::abs(amount);
  // Fewer units than the threshold each land on one entry through incArray; otherwise every entry
  // gets the even share. For example, -10 over 4 entries with threshold 4 gives each -2, and the
  // remaining 2 units are spread by halving.
  if (units < threshold) {
    TextDrawer::incArray(array, 1, count, units, sign);
    return;
  }
  const int each = units / count;
  for (int i = 0; i < count; ++i) array[i] += sign * each;
  TextDrawer::incArray(array, 1, count, units - count * each, sign);
}

}  // namespace

// Measures from unit From on; when a later reading equals saturatedWidth, the units before it are
// kept and the rest is measured again, offset by the last good total (Base).
std::vector<int> measureCumulative(Canvas& canvas, const QString& text, int add) {
  const size_t n = static_cast<size_t>(text.size());
  std::vector<int> result(n);
  size_t from = 0;
  int base = 0;
  while (from < n) {
    const std::vector<int> again = canvas.cumulativeAdvances(text.mid(static_cast<qsizetype>(from)));
    size_t j = 0;
    for (; j < again.size() && from + j < n; ++j) {
      // A saturated reading at the first unit of a pass is accepted, so every pass advances at
      // least one unit and the loop ends.
      if (again[j] == saturatedWidth && j > 0) break;
      result[from + j] = base + again[j];
    }
    if (j == again.size() || from + j >= n) break;
    base = result[from + j - 1];
    from += j;
  }
  // Unit i's total gains (i + 1) * add, since every unit up to it is widened: with add 2 the third
  // entry grows by 6.
  for (size_t i = 0; i < n; ++i) result[i] += static_cast<int>(i + 1) * add;
  return result;
}

TextDrawer::TextDrawer() = default;
TextDrawer::~TextDrawer() = default;

void TextDrawer::useMeasuringCanvasOf(const Canvas& canvas) {
  // Made only once; later calls keep the first canvas even when a canvas of another kind is
  // passed.
  if (!m_measuring) m_measuring = canvas.createMeasuringCanvas();
}

Canvas& TextDrawer::measuring() const {
  // Reached when setFont or wrapping runs before useMeasuringCanvasOf.
  if (!m_measuring) throw std::logic_error("TextDrawer: no measuring canvas");
  return *m_measuring;
}

void TextDrawer::setFont(const Font& font) {
  m_font = font;
  m_fontSize = font.size();
  measuring().setFont(toCanvasFont(font, measuringFontHeight()));
}

// Example: size 10 gives round(10 * 600 / 72) = round(83.3) = 83.
int TextDrawer::measuringFontHeight() const { return roundToInt(m_fontSize * static_cast<double>(referenceDpi) / 72); }

int TextDrawer::deviceFontHeight(const Canvas& canvas) const {
  // A printer uses its own vertical resolution and the print scale: size 10 at 300 dpi and scale 1
  // gives round(41.7) = 42. Any other canvas uses scaleY at screenDpi.
  if (canvas.isPrinter()) return roundToInt(canvas.pixelsPerInchY() * m_fontSize * m_printScale / 72);
  return roundToInt(m_fontSize * m_scaleY * screenDpi / 72);
}

void TextDrawer::setOptions(bool wordWrap, bool, bool rtlReading, bool wordBreak, bool clipped, bool wysiwyg,
                            int rotation) {
  m_wordWrap = wordWrap;
  m_rtlReading = rtlReading;
  m_wordBreak = wordBreak;
  m_clipped = clipped;
  m_wysiwyg = wysiwyg;
  // Normalised into 0..359, so -90 is kept as 270.
  m_rotation = ((rotation % 360) + 360) % 360;
}

void TextDrawer::setGaps(double paragraphGap, double charSpacing, double lineSpacing) {
  m_paragraphGap = paragraphGap;
  m_charSpacing = charSpacing;
  m_lineSpacing = lineSpacing;
}

void TextDrawer::setDimensions(double scaleX, double scaleY, double printScale, const DeviceRect& originalRect,
                               const DeviceRect& scaledRect) {
  m_scaleX = scaleX;
  m_scaleY = scaleY;
  m_printScale = printScale;
  m_originalRect = originalRect;
  m_scaledRect = scaledRect;
}

double TextDrawer::lineHeight() const {
  // The measuring height is converted from reference pixels back to report pixels before the
  // spacing is added.
  return measuringFontHeight() / (static_cast<double>(referenceDpi) / screenDpi) + m_lineSpacing;
}

void TextDrawer::setText(const QStringList& text) {
  m_text.clear();
  // An empty paragraph is wrapped as one space, so it still takes a line.
  for (const QString& paragraph : text) wrapTextLine(paragraph.isEmpty() ? QStringLiteral(" ") : paragraph);
}

void TextDrawer::setParaBreaks(bool firstParaBreak, bool lastParaBreak) {
  if (m_text.empty()) return;
  // Clearing FirstLine removes the paragraph indent that drawText gives such lines.
  if (firstParaBreak) m_text.front().flags &= ~LineFlags(LineFlag::FirstLine);
  if (lastParaBreak) m_text.back().flags &= ~LineFlags(LineFlag::LastLine);
}

void TextDrawer::wrapTextLine(const QString& s) {
  const double ratio = static_cast<double>(referenceDpi) / screenDpi;
  const int w = m_originalRect.width();
  // The first line of a paragraph has the paragraph gap less room; later lines get the full width
  // (see avail = width below).
  int avail = roundToInt(ratio * (w - m_paragraphGap));
  const int width = roundToInt(ratio * w);
  const int add = roundToInt(ratio * m_charSpacing);
  const size_t first = m_text.size();
  auto emitLine = [&](qsizetype from, qsizetype count) { m_text.push_back({s.mid(from, count), {}}); };

  const qsizetype n = s.size();
  std::vector<int> advances;
  // With wrapping off or fewer than two units nothing is measured, and the paragraph becomes one
  // line.
  if (n >= 2 && m_wordWrap) advances = measureCumulative(measuring(), s, add);
  if (advances.empty() || advances.back() < avail) {
    emitLine(0, n);
  } else {
    // 1-based positions as the units of the paragraph; cum(i) is Cum[i - 1].
    auto cum = [&](qsizetype i) { return i == 0 ? 0 : advances[i - 1]; };
    // Start is the first unit of the current line, Space the last space seen (equal to Start while
    // there is none), Base the cumulative width before Start.
    qsizetype start = 1, space = 1, i = 1;
    int base = 0;
    while (i <= n) {
      if (s[i - 1] == QLatin1Char(' ')) space = i;
      // Example: in "ab cd", if the width from Start overflows at unit 4, the space at 3 gives the
      // line "ab" and the next line starts at unit 4.
      if (cum(i) - base > avail) {
        qsizetype next;
        if (space != start) {  // break at the last space, dropping it
          emitLine(start - 1, space - start);
          next = space + 1;
          base = cum(space);
        } else if (i == start) {  // one unit wider than the line stands alone
          emitLine(i - 1, 1);
          next = i + 1;
          base = cum(i);
        } else {  // a word wider than the line is cut where it overflows
          emitLine(start - 1, i - start);
          next = i;
          base = cum(i - 1);
        }
        avail = width;
        start = space = i = next;
        continue;
      }
      ++i;
    }
    // Whatever is left after the last break becomes the paragraph's last line.
    if (start <= n) emitLine(start - 1, n - start + 1);
  }
  // Only lines this paragraph produced are flagged, first and last; a single line gets both.
  if (m_text.size() > first) {
    m_text[first].flags |= LineFlag::FirstLine;
    m_text.back().flags |= LineFlag::LastLine;
  }
}

void TextDrawer::incArray(std::vector<int>& array, int a, int b, int k, int sign) {
  if (k <= 0) return;
  // M is half the range, rounded down and at least 1. One unit lands on entry A + M - 1, so 1 unit
  // over 5 entries lands on the 2nd. More units are split K / 2 to the lower half and the rest to
  // the upper half.
  int m = (b - a + 1) / 2;
  if (m == 0) m = 1;
  if (k == 1) {
    const int index = a + m - 1;
    // An index outside the array is dropped rather than written.
    if (index >= 1 && index <= static_cast<int>(array.size())) array[index - 1] += sign;
    return;
  }
  incArray(array, a, a + m - 1, k / 2, sign);
  incArray(array, a + m, b, k - k / 2, sign);
}

void TextDrawer::drawText(Canvas& canvas, HAlign hAlign, VAlign vAlign) {
  const int n = static_cast<int>(m_text.size());
  if (n == 0) return;
  const int yRes = canvas.pixelsPerInchY();
  const int h = deviceFontHeight(canvas);
  CanvasFont deviceFont = toCanvasFont(m_font, h);
  canvas.setFont(deviceFont);

  const int prn = measuringFontHeight();
  const int ls = roundToInt(m_lineSpacing * m_scaleY);
  int needed;
  if (canvas.isPrinter() && yRes > 0) {
    // Needed is the block's height on the device as the reference gives it. Example: at 300 dpi
    // and print scale 1, r is 2; with 2 lines, height 83 and spacing 2 at scaleY 1, (8 + 166) / 2
    // = 87 pixels.
    const double r = static_cast<double>(referenceDpi) / yRes / m_printScale;
    needed = roundToInt((m_lineSpacing * m_scaleY * r * n + prn * n) / r);
  } else {
    const double r = static_cast<double>(referenceDpi) / screenDpi;
    needed = roundToInt((m_lineSpacing * r * n + prn * n) / r * m_scaleY);
  }

  // Gaps between lines: the device's own line height, corrected to the block
  // height the reference gives.
  std::vector<int> adv(n - 1, ls + h);
  // Only in wysiwyg mode are the gaps corrected; the difference between Needed and the device's
  // own line heights is shared over the n - 1 gaps.
  const int extra = m_wysiwyg ? needed - n * (ls + h) : 0;
  spread(adv, n - 1, extra, n);

  const int x = m_scaledRect.left;
  int y = m_scaledRect.top;
  const int dx = m_scaledRect.width();
  const int dy = m_scaledRect.height();
  // Alignment uses Needed, the reference height, not the height of the device lines.
  if (vAlign == VAlign::Bottom) y += dy - needed;
  if (vAlign == VAlign::Center) y += roundToInt((dy - needed) / 2.0);

  for (int i = 0; i < n; ++i) {
    // Only the first line of a paragraph is indented, and only when aligned left or to the block.
    const bool indented =
        m_text[i].flags.testFlag(LineFlag::FirstLine) && (hAlign == HAlign::Left || hAlign == HAlign::Block);
    const int indent = indented ? roundToInt(m_paragraphGap * m_scaleX) : 0;
    drawTextLine(canvas, m_text[i].text, x + indent, y, dx - indent, hAlign);
    // Each gap is added after its line, so the last line adds none.
    if (i < n - 1) y += adv[i];
  }
}

void TextDrawer::drawTextLine(Canvas& canvas, const QString& line, int x, int y, int dx, HAlign hAlign) {
  const int n = static_cast<int>(line.size());
  if (n == 0) return;
  const int addRef = roundToInt(static_cast<double>(referenceDpi) / screenDpi * m_charSpacing);
  const int addDev = roundToInt(m_charSpacing * m_scaleX);
  // The spacing of the last unit is taken off, so the line's width does not count spacing after
  // its final character.
  const int w600 = measureCumulative(measuring(), line, addRef).back() - addRef;
  std::vector<int> adv = advancesFromCumulative(measureCumulative(canvas, line, addDev));
  const int wdev = [&] {
    int sum = 0;
    for (const int a : adv) sum += a;
    return sum - addDev;
  }();

  int needed;
  if (canvas.isPrinter()) {
    // A printer reporting 0 dpi is treated as screenDpi.
    const int xRes = canvas.pixelsPerInchX() == 0 ? screenDpi : canvas.pixelsPerInchX();
    needed = roundToInt(w600 * m_printScale * xRes / referenceDpi);
  } else {
    needed = roundToInt(w600 / (static_cast<double>(referenceDpi) / screenDpi) * m_scaleX);
  }
  // Outside wysiwyg mode the device's own width is kept, so the spread below adds nothing.
  if (!m_wysiwyg) needed = wdev;

  if (hAlign == HAlign::Right) {
    x += dx - needed;
    // Bold or italic right-aligned text is shifted one more pixel left.
    if (m_font.style & (FontStyle::Bold | FontStyle::Italic)) x -= 1;
  } else if (hAlign == HAlign::Center) {
    x += roundToInt((dx - needed) / 2.0);
  }

  // The difference is shared over the units: needed 100 and wdev 96 over 10 units puts one pixel
  // on each of 4 entries chosen by halving.
  spread(adv, n, needed - wdev, n);
  const QRect clip = m_scaledRect.toQRect();
  // The text is clipped to the scaled rectangle only when the memo asks for clipping.
  canvas.textOut(x, y, line, adv, m_clipped ? &clip : nullptr);
}

}  // namespace guias
