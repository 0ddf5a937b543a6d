#include "tests/support/recording_canvas.h"

#include "platform/canvas_font.h"

TRecordingCanvas::TRecordingCanvas(int PpiX, int PpiY, bool Printer, QSize DeviceSize)
    : FPpiX(PpiX), FPpiY(PpiY), FPrinter(Printer), FDeviceSize(DeviceSize) {}

std::unique_ptr<TCanvas> TRecordingCanvas::CreateMeasuringCanvas() const {
  return std::make_unique<TRecordingCanvas>(600, 600, false, QSize(1, 1));
}

void TRecordingCanvas::FillRect(const QRect& R, const QColor& Color) {
  const QRectF Exact(R.left(), R.top(), R.width(), R.height());
  FFills.push_back({R, FTransform.mapRect(Exact), Color});
}

void TRecordingCanvas::Polygon(const QPolygon& Points, const QColor& Color) {
  const QRect B = Points.boundingRect();
  const QRectF Cells(B.left(), B.top(), B.width(), B.height());
  FPolygons.push_back({Points, FTransform.mapRect(Cells), Color});
}

void TRecordingCanvas::StretchDraw(const QRect& R, const QImage&) { FPictures.push_back(R); }

void TRecordingCanvas::SaveClip() { FSavedClips.push_back(FClip); }

void TRecordingCanvas::RestoreClip() {
  if (FSavedClips.empty()) return;
  FClip = FSavedClips.back();
  FSavedClips.pop_back();
}

void TRecordingCanvas::IntersectClipRect(const QRect& R) {
  FClipRects.push_back(R);
  FClip = FClip ? FClip->intersected(R) : R;
}

bool TRecordingCanvas::RectVisible(const QRect& R) const {
  return R.intersects(FClip ? *FClip : QRect(QPoint(0, 0), FDeviceSize));
}

std::vector<int> TRecordingCanvas::CumulativeAdvances(const QString& Text) {
  return TCanvasFontMetrics(FFont).CumulativeAdvances(Text);
}

void TRecordingCanvas::TextOut(int X, int Y, const QString& Text, const std::vector<int>& Advances,
                               const QRect* Clip) {
  FTexts.push_back({QPoint(X, Y), FTransform.map(QPointF(X, Y)), Text, Advances,
                    Clip ? std::optional<QRect>(*Clip) : std::nullopt, FFont, FTransform});
}

void TRecordingCanvas::SetTransform(double ScaleX, double ScaleY, double DX, double DY) {
  FTransform = QTransform(ScaleX, 0, 0, ScaleY, DX, DY);
}

void TRecordingCanvas::Clear() {
  FFills.clear();
  FPolygons.clear();
  FTexts.clear();
  FPictures.clear();
  FClipRects.clear();
}
