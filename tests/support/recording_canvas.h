#pragma once

#include "platform/canvas.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <optional>
#include <vector>

// A canvas that draws nothing and remembers every call, with the device
// coordinates that the transform in force gave it. Text is measured with the
// real fonts (as the Qt canvas measures), so layouts match the ones printed.
class TRecordingCanvas : public TCanvas {
public:
  struct TFill {
    QRect Rect;     // as asked, in the units of the moment
    QRectF Device;  // on the device
    QColor Color;
  };
  struct TPolygon {
    QPolygon Points;
    QRectF DeviceCells;  // the device area its pixel cells cover (bounding box)
    QColor Color;
  };
  struct TText {
    QPoint At;
    QPointF DeviceAt;
    QString Text;
    std::vector<int> Advances;
    std::optional<QRect> Clip;
    TCanvasFont Font;
    QTransform Transform;
  };

  explicit TRecordingCanvas(int PpiX = 96, int PpiY = 96, bool Printer = false,
                            QSize DeviceSize = QSize(4000, 4000));

  int PixelsPerInchX() const override { return FPpiX; }
  int PixelsPerInchY() const override { return FPpiY; }
  bool IsPrinter() const override { return FPrinter; }
  bool IsMetafile() const override { return FMetafile; }
  std::unique_ptr<TCanvas> CreateMeasuringCanvas() const override;

  void FillRect(const QRect& R, const QColor& Color) override;
  void Polygon(const QPolygon& Points, const QColor& Color) override;
  void StretchDraw(const QRect& R, const QImage& Picture) override;
  void SaveClip() override;
  void RestoreClip() override;
  void IntersectClipRect(const QRect& R) override;
  bool RectVisible(const QRect& R) const override;
  void SetFont(const TCanvasFont& Font) override { FFont = Font; }
  const TCanvasFont& Font() const override { return FFont; }
  std::vector<int> CumulativeAdvances(const QString& Text) override;
  void TextOut(int X, int Y, const QString& Text, const std::vector<int>& Advances,
               const QRect* Clip = nullptr) override;
  void SetTransform(double ScaleX, double ScaleY, double DX, double DY) override;
  void ResetTransform() override { FTransform = QTransform(); }

  void SetMetafile(bool Metafile) { FMetafile = Metafile; }
  const std::vector<TFill>& Fills() const { return FFills; }
  const std::vector<TPolygon>& Polygons() const { return FPolygons; }
  const std::vector<TText>& Texts() const { return FTexts; }
  const std::vector<QRect>& Pictures() const { return FPictures; }
  // The clipping region now in force (none: the whole device).
  const std::optional<QRect>& Clip() const { return FClip; }
  int ClipDepth() const { return static_cast<int>(FSavedClips.size()); }
  // Every rectangle the clipping was narrowed to, in order.
  const std::vector<QRect>& ClipRects() const { return FClipRects; }
  void Clear();

private:
  int FPpiX, FPpiY;
  bool FPrinter;
  bool FMetafile = false;
  QSize FDeviceSize;
  TCanvasFont FFont;
  QTransform FTransform;
  std::optional<QRect> FClip;  // a rectangle is all the page drawing needs
  std::vector<std::optional<QRect>> FSavedClips;
  std::vector<QRect> FClipRects;
  std::vector<TFill> FFills;
  std::vector<TPolygon> FPolygons;
  std::vector<TText> FTexts;
  std::vector<QRect> FPictures;
};
