#include "platform/qt/qt_canvas.h"

#include "platform/canvas_font.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

bool IsRaster(const QPaintDevice* Device) {
  return Device && (Device->devType() == QInternal::Image || Device->devType() == QInternal::Pixmap);
}

// Qt draws glyphs above 64 pixels as outlines, some sixty times slower; a
// label at 600 dpi writes 67 to 83 pixel text. Raise the glyph cache's limit
// unless the user set it (read by Qt once, at the first text drawn).
void AllowLargeCachedGlyphs() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    if (qEnvironmentVariableIsEmpty("QT_MAX_CACHED_GLYPH_SIZE")) qputenv("QT_MAX_CACHED_GLYPH_SIZE", "256");
  });
}

}  // namespace

TQtCanvas::TQtCanvas(QPaintDevice& Device, bool Printer)
    : FOwnedPainter((AllowLargeCachedGlyphs(), std::make_unique<QPainter>(&Device))),
      FPainter(FOwnedPainter.get()),
      FDevice(&Device),
      FPrinter(Printer),
      FRaster(IsRaster(&Device)) {}

TQtCanvas::TQtCanvas(QPainter& Painter, bool Printer)
    : FPainter(&Painter), FDevice(Painter.device()), FPrinter(Printer), FRaster(IsRaster(FDevice)) {
  AllowLargeCachedGlyphs();
}

TQtCanvas::TQtCanvas(std::unique_ptr<QImage> Image)
    : FOwnedImage(std::move(Image)),
      FOwnedPainter(std::make_unique<QPainter>(FOwnedImage.get())),
      FPainter(FOwnedPainter.get()),
      FDevice(FOwnedImage.get()),
      FPrinter(false),
      FRaster(true) {}

TQtCanvas::~TQtCanvas() {
  if (FOwnedPainter && FOwnedPainter->isActive()) FOwnedPainter->end();
}

int TQtCanvas::PixelsPerInchX() const { return FDevice ? FDevice->logicalDpiX() : 96; }
int TQtCanvas::PixelsPerInchY() const { return FDevice ? FDevice->logicalDpiY() : 96; }

bool TQtCanvas::IsMetafile() const { return FDevice && FDevice->devType() == QInternal::Picture; }

std::unique_ptr<TCanvas> TQtCanvas::CreateMeasuringCanvas() const {
  auto Image = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
  const int DotsPerMeter = qRound(600 / 0.0254);
  Image->setDotsPerMeterX(DotsPerMeter);
  Image->setDotsPerMeterY(DotsPerMeter);
  return std::unique_ptr<TCanvas>(new TQtCanvas(std::move(Image)));
}

QRectF TQtCanvas::MapCells(const QRectF& Cells) const { return FTransform.mapRect(Cells); }

void TQtCanvas::FillDevice(const QRectF& Area, const QColor& Color) {
  if (!FRaster) {
    FPainter->fillRect(Area, Color);
    return;
  }
  const int Left = static_cast<int>(std::ceil(Area.left() - 0.5));
  const int Top = static_cast<int>(std::ceil(Area.top() - 0.5));
  const int Right = static_cast<int>(std::ceil(Area.right() - 0.5));
  const int Bottom = static_cast<int>(std::ceil(Area.bottom() - 0.5));
  if (Right > Left && Bottom > Top) FPainter->fillRect(QRect(Left, Top, Right - Left, Bottom - Top), Color);
}

void TQtCanvas::FillRect(const QRect& R, const QColor& Color) {
  if (R.isEmpty()) return;
  FillDevice(MapCells(QRectF(R.left(), R.top(), R.width(), R.height())), Color);
}

void TQtCanvas::Polygon(const QPolygon& Points, const QColor& Color) {
  if (Points.isEmpty()) return;
  // The one-unit outline widens the shape by half a unit on every side; in
  // pixel cells that is the corners' cells taken whole.
  const QRect Bounds = Points.boundingRect();
  int OnEdges = 0;
  for (const QPoint& P : Points) {
    const bool Corner = (P.x() == Bounds.left() || P.x() == Bounds.right()) &&
                        (P.y() == Bounds.top() || P.y() == Bounds.bottom());
    OnEdges += Corner ? 1 : 0;
  }
  if (Points.size() == 4 && OnEdges == 4) {
    FillDevice(MapCells(QRectF(Bounds.left(), Bounds.top(), Bounds.width(), Bounds.height())), Color);
    return;
  }
  FPainter->save();
  FPainter->setTransform(FTransform);
  FPainter->setPen(QPen(Color, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  FPainter->setBrush(Color);
  FPainter->drawPolygon(QPolygonF(Points).translated(0.5, 0.5));
  FPainter->restore();
}

void TQtCanvas::StretchDraw(const QRect& R, const QImage& Picture) {
  if (R.isEmpty() || Picture.isNull()) return;
  FPainter->drawImage(MapCells(QRectF(R)), Picture);
}

void TQtCanvas::ApplyClip() {
  if (FClip)
    FPainter->setClipRegion(*FClip);
  else
    FPainter->setClipping(false);
}

void TQtCanvas::SaveClip() { FSavedClips.push_back(FClip); }

void TQtCanvas::RestoreClip() {
  if (FSavedClips.empty()) return;
  FClip = FSavedClips.back();
  FSavedClips.pop_back();
  ApplyClip();
}

void TQtCanvas::IntersectClipRect(const QRect& R) {
  FClip = FClip ? FClip->intersected(R) : QRegion(R);
  ApplyClip();
}

bool TQtCanvas::RectVisible(const QRect& R) const {
  if (FClip) return FClip->intersects(R);
  return FDevice && R.intersects(QRect(0, 0, FDevice->width(), FDevice->height()));
}

void TQtCanvas::SetFont(const TCanvasFont& Font) { FFont = Font; }

std::vector<int> TQtCanvas::CumulativeAdvances(const QString& Text) {
  return TCanvasFontMetrics(FFont).CumulativeAdvances(Text);
}

void TQtCanvas::TextOut(int X, int Y, const QString& Text, const std::vector<int>& Advances,
                        const QRect* Clip) {
  if (Text.isEmpty()) return;
  const TCanvasFontMetrics Metrics(FFont);
  std::vector<int> Own;
  std::vector<quint32> Glyphs;
  Metrics.Layout(Text, Own, Glyphs);
  const std::vector<int>& Step = Advances.size() == Own.size() ? Advances : Own;

  FPainter->save();
  if (Clip) FPainter->setClipRect(*Clip, FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  FPainter->setTransform(FTransform);
  FPainter->translate(X, Y);
  if (FFont.Orientation != 0) FPainter->rotate(-FFont.Orientation / 10.0);
  FPainter->setPen(FFont.Color);
  FPainter->setFont(Metrics.Font());

  const double Baseline = Metrics.Ascent();
  QList<quint32> RunGlyphs;
  QList<QPointF> RunPositions;
  double Pen = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const bool Pair = Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate();
    if (Glyphs[i] != 0) {
      RunGlyphs.append(Glyphs[i]);
      RunPositions.append(QPointF(Pen, Baseline));
    } else if (!Text[i].isLowSurrogate() || i == 0 || !Text[i - 1].isHighSurrogate()) {
      FPainter->drawText(QPointF(Pen, Baseline), Text.mid(i, Pair ? 2 : 1));
    }
    Pen += Step[i];
  }
  if (!RunGlyphs.isEmpty()) {
    QGlyphRun Run;
    Run.setRawFont(Metrics.RawFont());
    Run.setGlyphIndexes(RunGlyphs);
    Run.setPositions(RunPositions);
    Run.setUnderline(FFont.Underline);
    Run.setStrikeOut(FFont.StrikeOut);
    FPainter->drawGlyphRun(QPointF(0, 0), Run);
  }
  FPainter->restore();
}

void TQtCanvas::SetTransform(double ScaleX, double ScaleY, double DX, double DY) {
  FTransform = QTransform(ScaleX, 0, 0, ScaleY, DX, DY);
}

void TQtCanvas::ResetTransform() { FTransform = QTransform(); }
