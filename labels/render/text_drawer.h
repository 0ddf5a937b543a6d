#pragma once

#include "labels/render/device_rect.h"
#include "labels/template/font.h"
#include "labels/template/view.h"
#include "units/units.h"

#include <QFlags>
#include <QStringList>
#include <memory>
#include <vector>

namespace guias {

class Canvas;

// Lays out and draws a memo's text. Line breaks and widths are worked out at a
// reference resolution of 600 pixels per inch, whatever the device; the device
// glyphs are then placed with explicit advances so that each line, and the
// block of lines, is exactly as wide and tall as at the reference scaled to the
// device. A label thus breaks into the same lines on every printer. Whoever
// draws owns one (see RenderContext) and uses it from one thread: it keeps the
// state of the memo being drawn.
class TextDrawer {
 public:
  // Paragraph flags of a laid-out line: it opens or closes a paragraph.
  enum class LineFlag { FirstLine = 1, LastLine = 2 };
  Q_DECLARE_FLAGS(LineFlags, LineFlag)
  struct Line {
    QString text;
    LineFlags flags;
    bool operator==(const Line&) const = default;
  };

  static constexpr int referenceDpi = 600;
  static constexpr int screenDpi = reportPixelsPerInch;

  TextDrawer();
  ~TextDrawer();

  // Measures on an off-screen canvas of the same kind as Canvas (made once).
  void useMeasuringCanvasOf(const Canvas& canvas);

  void setFont(const Font& font);
  void setOptions(bool wordWrap, bool htmlTags, bool rtlReading, bool wordBreak, bool clipped, bool wysiwyg,
                  int rotation);
  void setGaps(double paragraphGap, double charSpacing, double lineSpacing);
  // originalRect is the text rectangle at scale 1 (report units), scaledRect on the device.
  void setDimensions(double scaleX, double scaleY, double printScale, const DeviceRect& originalRect,
                     const DeviceRect& scaledRect);
  // Lays the text out; every line of Text is a paragraph.
  void setText(const QStringList& text);
  void setParaBreaks(bool firstParaBreak, bool lastParaBreak);
  void drawText(Canvas& canvas, HAlign hAlign, VAlign vAlign);

  // Height of one line in report units.
  double lineHeight() const;
  const std::vector<Line>& lines() const { return m_text; }
  int fontSize() const { return m_fontSize; }
  // Character height of the measuring font in reference pixels: Round(size * 600 / 72).
  int measuringFontHeight() const;
  // Character height of the device font on Canvas.
  int deviceFontHeight(const Canvas& canvas) const;

  // Adds K units of sign Sign to the entries A..B (1-based) of Array, spread
  // by halving: 3 units over 8 entries fall on the 2nd, 5th and 7th.
  static void incArray(std::vector<int>& array, int a, int b, int k, int sign);

 private:
  Canvas& measuring() const;
  void wrapTextLine(const QString& paragraph);
  void drawTextLine(Canvas& canvas, const QString& line, int x, int y, int dx, HAlign hAlign);

  std::unique_ptr<Canvas> m_measuring;
  Font m_font;
  int m_fontSize = 10;
  std::vector<Line> m_text;
  DeviceRect m_originalRect;
  DeviceRect m_scaledRect;
  double m_scaleX = 1;
  double m_scaleY = 1;
  double m_printScale = 1;
  double m_lineSpacing = 2;
  double m_charSpacing = 0;
  double m_paragraphGap = 0;
  bool m_wordWrap = true;
  bool m_wordBreak = false;
  bool m_wysiwyg = true;
  bool m_clipped = true;
  bool m_rtlReading = false;
  int m_rotation = 0;
};

// Cumulative widths of Text on Canvas in its current font, each code unit
// widened by Add. A reading of exactly 32,767 (where a 16-bit measuring device
// saturates) is measured again from that unit on.
std::vector<int> measureCumulative(Canvas& canvas, const QString& text, int add);

Q_DECLARE_OPERATORS_FOR_FLAGS(TextDrawer::LineFlags)

}  // namespace guias
