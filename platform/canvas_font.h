#pragma once

#include "platform/canvas.h"

#include <QFont>
#include <QRawFont>
#include <QString>
#include <vector>

namespace guias {

// Qt's view of a CanvasFont, shared by every canvas face so that all of them
// measure alike: design advances at the pixel height, kerning off, each advance
// rounded to a whole pixel. Needs a QGuiApplication.
class CanvasFontMetrics {
 public:
  explicit CanvasFontMetrics(const CanvasFont& font);

  static QFont toQFont(const CanvasFont& font);
  // The family the font database gives for Font.Name ("Arial" should give a
  // metric-compatible face such as "Liberation Sans").
  static QString resolvedFamily(const CanvasFont& font);

  std::vector<int> cumulativeAdvances(const QString& text) const;
  // Whole-pixel advance of each code unit and the glyph that draws it (0 for the
  // second unit of a surrogate pair and for units the face has no glyph for).
  void layout(const QString& text, std::vector<int>& advances, std::vector<quint32>& glyphs) const;
  // Distance from the top of the character cell to the baseline.
  double ascent() const { return m_raw.ascent(); }
  const QRawFont& rawFont() const { return m_raw; }
  const QFont& font() const { return m_font; }

 private:
  QFont m_font;
  QRawFont m_raw;
};

}  // namespace guias
