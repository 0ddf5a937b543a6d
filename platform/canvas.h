#pragma once

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

// A font as the label engine asks for it: a face, a character height in pixels
// (the em height, without internal leading), a style, a colour, a character set
// and a turn. The canvas measures and writes with kerning off and whole-pixel
// advances, so the same font gives the same widths on every device.
struct TCanvasFont {
  QString Name = QStringLiteral("Arial");
  int Height = 13;  // character height in pixels of the canvas (or of the picture, under a transform)
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  QColor Color = Qt::black;
  int Charset = 1;      // DEFAULT_CHARSET
  int Orientation = 0;  // tenths of a degree, counter-clockwise
  bool operator==(const TCanvasFont&) const = default;
};

// The 2-D drawing surface that page drawing, the barcode and the text drawer use.
// Coordinates are integer device pixels, y pointing down; rectangles exclude
// their right and bottom edges. Between SetTransform and ResetTransform the
// coordinates are picture units that the transform maps onto the device, so a
// picture is drawn stretched into a rectangle without rounding its parts one by
// one. Text is always written without a background box.
class TCanvas {
public:
  virtual ~TCanvas() = default;

  virtual int PixelsPerInchX() const = 0;
  virtual int PixelsPerInchY() const = 0;
  // True for the canvas a printer hands out: clipping to the paper is left to the
  // device and fonts keep the printer's resolution.
  virtual bool IsPrinter() const = 0;
  // True for a canvas that records a picture: every object counts as visible on it.
  virtual bool IsMetafile() const { return false; }
  // An off-screen bitmap canvas of the same kind, for measuring text.
  virtual std::unique_ptr<TCanvas> CreateMeasuringCanvas() const = 0;

  virtual void FillRect(const QRect& R, const QColor& Color) = 0;
  // A filled polygon outlined with a one-unit pen of the same colour: a corner at
  // (x, y) covers the pixel cell x..x+1, y..y+1, so a rectangle with corners
  // (0, 0) and (w - 1, h) covers w columns and h + 1 rows.
  virtual void Polygon(const QPolygon& Points, const QColor& Color) = 0;

  // Draws Picture stretched to fill R.
  virtual void StretchDraw(const QRect& R, const QImage& Picture) = 0;

  virtual void SaveClip() = 0;
  virtual void RestoreClip() = 0;
  virtual void IntersectClipRect(const QRect& R) = 0;
  // Whether R touches the clipping region (the whole device when there is none).
  virtual bool RectVisible(const QRect& R) const = 0;

  virtual void SetFont(const TCanvasFont& Font) = 0;
  virtual const TCanvasFont& Font() const = 0;
  // The advance of every prefix of Text in the current font, one entry per
  // UTF-16 code unit (the second unit of a surrogate pair adds nothing).
  virtual std::vector<int> CumulativeAdvances(const QString& Text) = 0;
  int TextWidth(const QString& Text);
  // Writes Text with the top-left of its first character cell at (X, Y), each
  // code unit advancing by its entry of Advances (empty: the font's own
  // advances), clipped to Clip when one is given.
  virtual void TextOut(int X, int Y, const QString& Text, const std::vector<int>& Advances,
                       const QRect* Clip = nullptr) = 0;

  // From now on a point (x, y) lands at (DX + ScaleX * x, DY + ScaleY * y).
  virtual void SetTransform(double ScaleX, double ScaleY, double DX, double DY) = 0;
  virtual void ResetTransform() = 0;
};

// Per-unit advances from cumulative ones.
std::vector<int> AdvancesFromCumulative(const std::vector<int>& Cumulative);
