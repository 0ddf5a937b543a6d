#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

namespace guias {

// A font as the label engine asks for it: a face, a character height in pixels
// (the em height, without internal leading), a style, a colour, a character set
// and a turn. The canvas measures and writes with kerning off and whole-pixel
// advances, so the same font gives the same widths on every device.
struct CanvasFont {
  QString name = QStringLiteral("Arial");
  int height = 13;  // character height in pixels of the canvas (or of the picture, under a transform)
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  QColor color = Qt::black;
  int charset = 1;      // DEFAULT_CHARSET
  int orientation = 0;  // tenths of a degree, counter-clockwise
  bool operator==(const CanvasFont&) const = default;
};

// A shape and the colour it is filled in, for drawing many at once.
struct ColoredRect {
  QRect rect;
  QColor color;
};
struct ColoredPolygon {
  QPolygon points;
  QColor color;
};

// The 2-D drawing surface that page drawing, the barcode and the text drawer use.
// Coordinates are integer device pixels, y pointing down; rectangles exclude
// their right and bottom edges. Between setTransform and resetTransform the
// coordinates are picture units that the transform maps onto the device, so a
// picture is drawn stretched into a rectangle without rounding its parts one by
// one. Text is always written without a background box.
class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual int pixelsPerInchX() const = 0;
  virtual int pixelsPerInchY() const = 0;
  // True for the canvas a printer hands out: clipping to the paper is left to the
  // device and fonts keep the printer's resolution.
  virtual bool isPrinter() const = 0;
  // True for a canvas that records a picture: every object counts as visible on it.
  virtual bool isMetafile() const { return false; }
  // An off-screen bitmap canvas of the same kind, for measuring text.
  virtual std::unique_ptr<Canvas> createMeasuringCanvas() const = 0;

  virtual void fillRect(const QRect& r, const QColor& color) = 0;
  // A filled polygon outlined with a one-unit pen of the same colour: a corner at
  // (x, y) covers the pixel cell x..x+1, y..y+1, so a rectangle with corners
  // (0, 0) and (w - 1, h) covers w columns and h + 1 rows.
  virtual void polygon(const QPolygon& points, const QColor& color) = 0;
  // Fills the inside of Path (odd-even: a path inside another cuts a hole) in
  // one colour, without an outline and without smoothing its edges: on a
  // raster device the pixels whose centres lie inside.
  virtual void fillPath(const QPainterPath& path, const QColor& color) = 0;
  // Fills each rectangle as fillRect would, and each polygon as polygon
  // would, in order. A bar code's elements go this way: a raster canvas may
  // fill rectangles that share their rows as one row copied down.
  virtual void fillRects(const std::vector<ColoredRect>& rects);
  virtual void polygons(const std::vector<ColoredPolygon>& shapes);

  // Draws Picture stretched to fill R.
  virtual void stretchDraw(const QRect& r, const QImage& picture) = 0;

  virtual void saveClip() = 0;
  virtual void restoreClip() = 0;
  virtual void intersectClipRect(const QRect& r) = 0;
  // Whether R touches the clipping region (the whole device when there is none).
  virtual bool rectVisible(const QRect& r) const = 0;

  virtual void setFont(const CanvasFont& font) = 0;
  virtual const CanvasFont& font() const = 0;
  // The advance of every prefix of Text in the current font, one entry per
  // UTF-16 code unit (the second unit of a surrogate pair adds nothing).
  virtual std::vector<int> cumulativeAdvances(const QString& text) = 0;
  int textWidth(const QString& text);
  // Writes Text with the top-left of its first character cell at (X, Y), each
  // code unit advancing by its entry of Advances (empty: the font's own
  // advances), clipped to Clip when one is given.
  virtual void textOut(int x, int y, const QString& text, const std::vector<int>& advances,
                       const QRect* clip = nullptr) = 0;

  // From now on a point (x, y) lands at (DX + scaleX * x, DY + scaleY * y).
  virtual void setTransform(double scaleX, double scaleY, double dx, double dy) = 0;
  virtual void resetTransform() = 0;
};

// Per-unit advances from cumulative ones.
std::vector<int> advancesFromCumulative(const std::vector<int>& cumulative);

}  // namespace guias
