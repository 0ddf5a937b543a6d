#pragma once

#include "platform/canvas.h"

#include <QFont>
#include <QRawFont>
#include <QString>
#include <vector>

// Qt's view of a TCanvasFont, shared by every canvas face so that all of them
// measure alike: design advances at the pixel height, kerning off, each advance
// rounded to a whole pixel. Needs a QGuiApplication.
class TCanvasFontMetrics {
public:
  explicit TCanvasFontMetrics(const TCanvasFont& Font);

  static QFont ToQFont(const TCanvasFont& Font);
  // The family the font database gives for Font.Name ("Arial" should give a
  // metric-compatible face such as "Liberation Sans").
  static QString ResolvedFamily(const TCanvasFont& Font);

  std::vector<int> CumulativeAdvances(const QString& Text) const;
  // Whole-pixel advance of each code unit and the glyph that draws it (0 for the
  // second unit of a surrogate pair and for units the face has no glyph for).
  void Layout(const QString& Text, std::vector<int>& Advances, std::vector<quint32>& Glyphs) const;
  // Distance from the top of the character cell to the baseline.
  double Ascent() const { return FRaw.ascent(); }
  const QRawFont& RawFont() const { return FRaw; }
  const QFont& Font() const { return FFont; }

private:
  QFont FFont;
  QRawFont FRaw;
};
