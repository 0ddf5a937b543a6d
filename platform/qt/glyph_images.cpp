#include "platform/qt/glyph_images.h"

#include <QPainter>
#include <QRawFont>
#include <map>
#include <mutex>
#include <tuple>

namespace guias {

namespace {

// Face, style, weight, slant, pixel size in 1/64 pixel, glyph, colour.
using Key = std::tuple<QString, QString, int, int, int, quint32, QRgb>;

// A bound on the memory held: a few faces and sizes of a label's glyphs fit many times over.
constexpr size_t maximumGlyphs = 4096;
constexpr qsizetype maximumBytes = 64 * 1024 * 1024;

GlyphImages::Glyph rasterise(const QRawFont& font, quint32 glyph, QRgb color) {
  GlyphImages::Glyph result;
  const QImage alpha = font.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
  if (alpha.isNull() || alpha.width() == 0 || alpha.height() == 0) return result;
  // The alpha map's corner is the corner of the glyph's bounding box.
  const QRectF bounds = font.boundingRect(glyph);
  result.offset = QPoint(qRound(bounds.x()), qRound(bounds.y()));
  result.image = QImage(alpha.size(), QImage::Format_ARGB32_Premultiplied);
  result.image.fill(QColor::fromRgba(color));
  QPainter painter(&result.image);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.drawImage(0, 0, alpha.convertToFormat(QImage::Format_Alpha8));
  return result;
}

}  // namespace

GlyphImages::Glyph GlyphImages::get(const QRawFont& font, quint32 glyph, QRgb color) {
  static std::mutex mutex;
  static std::map<Key, Glyph> cache;
  static qsizetype cacheBytes = 0;
  const Key key{font.familyName(),
                font.styleName(),
                font.weight(),
                static_cast<int>(font.style()),
                qRound(font.pixelSize() * 64),
                glyph,
                color};
  std::lock_guard lock(mutex);
  if (const auto found = cache.find(key); found != cache.end()) return found->second;
  Glyph made = rasterise(font, glyph, color);
  if (cache.size() >= maximumGlyphs || cacheBytes + made.image.sizeInBytes() > maximumBytes) {
    cache.clear();
    cacheBytes = 0;
  }
  cacheBytes += made.image.sizeInBytes();
  return cache.emplace(key, std::move(made)).first->second;
}

}  // namespace guias
