#include "platform/canvas_font.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <cmath>

namespace {

// Opening a raw font is far dearer than measuring with it; a page uses a handful.
QRawFont CachedRawFont(const QFont& Font) {
  static QMutex Lock;
  static QHash<QString, QRawFont> Cache;
  const QString Key = Font.key();
  QMutexLocker Locker(&Lock);
  auto It = Cache.constFind(Key);
  if (It != Cache.constEnd()) return *It;
  QRawFont Raw = QRawFont::fromFont(Font);
  Cache.insert(Key, Raw);
  return Raw;
}

int RoundHalfEven(double X) { return static_cast<int>(std::nearbyint(X)); }

}  // namespace

QFont TCanvasFontMetrics::ToQFont(const TCanvasFont& Font) {
  QFont Result(Font.Name);
  Result.setPixelSize(std::max(1, Font.Height));
  Result.setBold(Font.Bold);
  Result.setItalic(Font.Italic);
  Result.setUnderline(Font.Underline);
  Result.setStrikeOut(Font.StrikeOut);
  Result.setKerning(false);
  Result.setHintingPreference(QFont::PreferNoHinting);
  Result.setStyleStrategy(QFont::PreferOutline);
  return Result;
}

QString TCanvasFontMetrics::ResolvedFamily(const TCanvasFont& Font) {
  return QFontInfo(ToQFont(Font)).family();
}

TCanvasFontMetrics::TCanvasFontMetrics(const TCanvasFont& Font)
    : FFont(ToQFont(Font)), FRaw(CachedRawFont(FFont)) {}

void TCanvasFontMetrics::Layout(const QString& Text, std::vector<int>& Advances,
                                std::vector<quint32>& Glyphs) const {
  const qsizetype N = Text.size();
  Advances.assign(N, 0);
  Glyphs.assign(N, 0);
  if (N == 0) return;
  // One glyph per code point; surrogate pairs are looked up as a whole.
  const QList<quint32> Found = FRaw.isValid() ? FRaw.glyphIndexesForString(Text) : QList<quint32>();
  const QList<QPointF> Design =
      FRaw.isValid() ? FRaw.advancesForGlyphIndexes(Found, QRawFont::UseDesignMetrics) : QList<QPointF>();
  qsizetype Point = 0;
  for (qsizetype i = 0; i < N; ++i) {
    const bool Pair = Text[i].isHighSurrogate() && i + 1 < N && Text[i + 1].isLowSurrogate();
    const quint32 Glyph = Point < Found.size() ? Found[Point] : 0;
    if (Glyph != 0) {
      Glyphs[i] = Glyph;
      Advances[i] = RoundHalfEven(Design[Point].x());
    } else {
      // No glyph in this face: measure through the font database's fallback.
      Advances[i] = RoundHalfEven(QFontMetricsF(FFont).horizontalAdvance(Text.mid(i, Pair ? 2 : 1)));
    }
    ++Point;
    if (Pair) ++i;
  }
}

std::vector<int> TCanvasFontMetrics::CumulativeAdvances(const QString& Text) const {
  std::vector<int> Advances;
  std::vector<quint32> Glyphs;
  Layout(Text, Advances, Glyphs);
  int Sum = 0;
  for (int& A : Advances) A = (Sum += A);
  return Advances;
}
