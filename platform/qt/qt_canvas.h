#pragma once

#include "platform/canvas.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPaintDevice;

// The canvas over a QPainter, for any paint device: a QImage, a QPdfWriter, a
// QPrinter. The device's own resolution is the canvas's; a canvas made for a
// printer is marked as such (the page drawing leaves its clipping alone).
class TQtCanvas final : public TCanvas {
public:
  // Begins a painter of its own on Device; it ends when the canvas goes.
  explicit TQtCanvas(QPaintDevice& Device, bool Printer = false);
  // Draws through a painter that is already active (on a printer between pages,
  // say); the painter stays the caller's.
  explicit TQtCanvas(QPainter& Painter, bool Printer = false);
  ~TQtCanvas() override;

  int PixelsPerInchX() const override;
  int PixelsPerInchY() const override;
  bool IsPrinter() const override { return FPrinter; }
  bool IsMetafile() const override;
  std::unique_ptr<TCanvas> CreateMeasuringCanvas() const override;

  void FillRect(const QRect& R, const QColor& Color) override;
  void Polygon(const QPolygon& Points, const QColor& Color) override;

  void StretchDraw(const QRect& R, const QImage& Picture) override;

  void SaveClip() override;
  void RestoreClip() override;
  void IntersectClipRect(const QRect& R) override;
  bool RectVisible(const QRect& R) const override;

  void SetFont(const TCanvasFont& Font) override;
  const TCanvasFont& Font() const override { return FFont; }
  std::vector<int> CumulativeAdvances(const QString& Text) override;
  void TextOut(int X, int Y, const QString& Text, const std::vector<int>& Advances,
               const QRect* Clip = nullptr) override;

  void SetTransform(double ScaleX, double ScaleY, double DX, double DY) override;
  void ResetTransform() override;

  QPainter& Painter() { return *FPainter; }

private:
  explicit TQtCanvas(std::unique_ptr<QImage> Image);
  void ApplyClip();
  // The device area of a rectangle of picture cells under the transform.
  QRectF MapCells(const QRectF& Cells) const;
  // Fills a device area: on a raster device the pixels whose centres lie in
  // it, as the rasteriser would pick them, without a path.
  void FillDevice(const QRectF& Area, const QColor& Color);

  std::unique_ptr<QImage> FOwnedImage;
  std::unique_ptr<QPainter> FOwnedPainter;
  QPainter* FPainter;
  QPaintDevice* FDevice;
  bool FPrinter;
  bool FRaster;
  QTransform FTransform;  // applied by the canvas itself, not left on the painter
  TCanvasFont FFont;
  std::optional<QRegion> FClip;  // device pixels; none = the whole device
  std::vector<std::optional<QRegion>> FSavedClips;
};
