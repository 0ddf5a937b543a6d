/*
 * Turns a CanvasFont into a QFont with kerning and hinting off and caches the matching QRawFont by
 * font key under a mutex. layout gives every UTF-16 unit a glyph and a whole-pixel design advance,
 * measuring through QFontMetricsF where the face has no glyph. cumulativeAdvances then turns those
 * advances into running sums.
 */
#include "platform/canvas_font.h"
#include "units/units.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <cmath>

namespace guias {

namespace {

// Opening a raw font is far dearer than measuring with it; a page uses a handful.
QRawFont cachedRawFont(const QFont& font) {
  // Both statics live for the whole program and entries are never evicted; the mutex serialises
  // lookups from any thread.
  static QMutex lock;
  static QHash<QString, QRawFont> cache;
  // Fonts with the same key share one cached raw font.
  const QString key = font.key();
  QMutexLocker locker(&lock);
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  QRawFont raw = QRawFont::fromFont(font);
  cache.insert(key, raw);
  return raw;
}

}  // namespace

QFont CanvasFontMetrics::toQFont(const CanvasFont& font) {
  QFont result(font.name);
  // Heights below 1 are raised to 1 pixel.
  result.setPixelSize(std::max(1, font.height));
  result.setBold(font.bold);
  result.setItalic(font.italic);
  result.setUnderline(font.underline);
  result.setStrikeOut(font.strikeOut);
  result.setKerning(false);
  result.setHintingPreference(QFont::PreferNoHinting);
  result.setStyleStrategy(QFont::PreferOutline);
  return result;
}

QString CanvasFontMetrics::resolvedFamily(const CanvasFont& font) { return QFontInfo(toQFont(font)).family(); }

CanvasFontMetrics::CanvasFontMetrics(const CanvasFont& font) : m_font(toQFont(font)), m_raw(cachedRawFont(m_font)) {}

void CanvasFontMetrics::layout(const QString& text, std::vector<int>& advances, std::vector<quint32>& glyphs) const {
  const qsizetype n = text.size();
  advances.assign(n, 0);
  glyphs.assign(n, 0);
  if (n == 0) return;
  // One glyph per code point; surrogate pairs are looked up as a whole.
  const QList<quint32> found = m_raw.isValid() ? m_raw.glyphIndexesForString(text) : QList<quint32>();
  const QList<QPointF> design =
      m_raw.isValid() ? m_raw.advancesForGlyphIndexes(found, QRawFont::UseDesignMetrics) : QList<QPointF>();
  // point walks the per-code-point lists while i walks code units. In "a😀b", i = 0, 1 and 3 map to
  // points 0, 1 and 2, and unit 2 keeps glyph 0 and advance 0.
  qsizetype point = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const bool pair = text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate();
    // With an invalid raw font the lists are empty, so every unit takes the fallback branch.
    const quint32 glyph = point < found.size() ? found[point] : 0;
    if (glyph != 0) {
      glyphs[i] = glyph;
      advances[i] = roundToInt(design[point].x());
    } else {
      // No glyph in this face: measure through the font database's fallback.
      advances[i] = roundToInt(QFontMetricsF(m_font).horizontalAdvance(text.mid(i, pair ? 2 : 1)));
    }
    ++point;
    if (pair) ++i;
  }
}

std::vector<int> CanvasFontMetrics::cumulativeAdvances(const QString& text) const {
  std::vector<int> advances;
  std::vector<quint32> glyphs;
  layout(text, advances, glyphs);
  int sum = 0;
  // In-place running sum: [7, 7, 0, 6] becomes [7, 14, 14, 20].
  for (int& a : advances) a = (sum += a);
  return advances;
}

}  // namespace guias
