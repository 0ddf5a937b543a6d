#include "labels/layout/layout_image.h"

#include "labels/layout/bounded_xml_reader.h"
#include "units/units.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace guias {

namespace {

constexpr double pictureDotsPerInch = 600;
constexpr qint64 maxPicturePixels = LayoutImage::maxPictureBytes / 4;

QString tooManyPixels(qint64 width, qint64 height) {
  return QStringLiteral("is %1 x %2 pixels; a picture may have at most %3 million pixels")
      .arg(width)
      .arg(height)
      .arg(maxPicturePixels / 1000000.0, 0, 'f', 1);
}

// What in an SVG image would reach beyond its own bytes, or past the bounds
// of what is drawn from it; empty when nothing does. An image an SVG refers
// to must be inside it (a data: URI of PNG or JPEG), so that no file is read
// without the checks every other file has.
QString svgProblem(const QByteArray& bytes) {
  BoundedXmlReader xml(bytes, {LayoutImage::maxSvgDepth, LayoutImage::maxSvgNodes});
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    const QXmlStreamReader& reader = xml.reader();
    if (token == QXmlStreamReader::ProcessingInstruction && reader.processingInstructionTarget() == u"xml-stylesheet")
      return QStringLiteral("takes a style sheet from a file, which is not supported");
    if (token != QXmlStreamReader::StartElement) continue;
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
      if (attribute.name() != u"href") continue;
      const QStringView value = attribute.value().trimmed();
      const bool inside = value.startsWith(u'#') || (value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) &&
                                                     !value.startsWith(QLatin1String("data:image/svg")));
      if (!inside)
        return QStringLiteral("refers to \"%1\" in <%2> on line %3; an SVG image must hold its pictures itself")
            .arg(value.left(200).toString(), reader.name().toString())
            .arg(reader.lineNumber());
    }
  }
  if (!xml.problem().isEmpty())
    return QStringLiteral("is not supported: <%1> on line %2: %3")
        .arg(xml.problemElement())
        .arg(xml.problemLine())
        .arg(xml.problem());
  if (xml.reader().hasError())
    return QStringLiteral("is broken SVG on line %1: %2")
        .arg(xml.reader().lineNumber())
        .arg(xml.reader().errorString());
  return {};
}

}  // namespace

LayoutImage::LayoutImage(const QByteArray& bytes, const Frame& frame) {
  // Qt's own bound for every image it decodes, data: URIs inside an SVG included.
  QImageReader::setAllocationLimit(static_cast<int>(maxPictureBytes / (1024 * 1024)));
  if (bytes.contains("<svg"))
    drawSvg(bytes, frame);
  else
    decodeRaster(bytes, frame);
}

void LayoutImage::fail(const QString& problem) {
  m_picture = QImage();
  m_problem = problem;
}

void LayoutImage::decodeRaster(const QByteArray& bytes, const Frame& frame) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  if (format != "png" && format != "jpeg") return fail(QStringLiteral("is neither PNG, JPEG nor SVG"));
  const QSize size = reader.size();
  if (!size.isValid()) return fail(QStringLiteral("cannot be decoded: %1").arg(reader.errorString()));
  if (qint64(size.width()) * size.height() > maxPicturePixels) return fail(tooManyPixels(size.width(), size.height()));
  QImage whole;
  if (!reader.read(&whole)) return fail(QStringLiteral("cannot be decoded: %1").arg(reader.errorString()));
  cut(std::move(whole), frame);
}

void LayoutImage::drawSvg(const QByteArray& bytes, const Frame& frame) {
  if (const QString problem = svgProblem(bytes); !problem.isEmpty()) return fail(problem);
  QSvgRenderer svg(bytes);
  if (!svg.isValid()) return fail(QStringLiteral("is neither PNG, JPEG nor SVG"));
  // The visible part at 600 dpi, or as near as maxPictureBytes allows.
  const double pixelsPerUnit = pictureDotsPerInch / reportPixelsPerInch;
  const double width = frame.visible.width() * pixelsPerUnit, height = frame.visible.height() * pixelsPerUnit;
  const double shrink = std::min(1.0, std::sqrt(maxPicturePixels / std::max(1.0, width * height)));
  const QSize pixels(std::clamp(roundToInt(width * shrink), 1, int(maxPicturePixels)),
                     std::clamp(roundToInt(height * shrink), 1, int(maxPicturePixels)));
  m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  if (m_picture.isNull()) return fail(tooManyPixels(pixels.width(), pixels.height()));
  m_picture.fill(Qt::transparent);
  // The whole box, placed so that its visible part fills the picture.
  const double sx = pixels.width() / frame.visible.width(), sy = pixels.height() / frame.visible.height();
  QPainter painter(&m_picture);
  svg.render(&painter, QRectF(-frame.visible.x() * sx, -frame.visible.y() * sy, frame.object.width() * sx,
                              frame.object.height() * sy));
}

// Whole shows the whole object; the picture is its visible part.
void LayoutImage::cut(QImage whole, const Frame& frame) {
  if (frame.visible == QRectF(QPointF(0, 0), frame.object)) {
    m_picture = std::move(whole);
    return;
  }
  const double sx = whole.width() / frame.object.width(), sy = whole.height() / frame.object.height();
  const int left = std::clamp(roundToInt(frame.visible.left() * sx), 0, whole.width() - 1);
  const int top = std::clamp(roundToInt(frame.visible.top() * sy), 0, whole.height() - 1);
  const int right = std::clamp(roundToInt(frame.visible.right() * sx), left + 1, whole.width());
  const int bottom = std::clamp(roundToInt(frame.visible.bottom() * sy), top + 1, whole.height());
  m_picture = whole.copy(left, top, right - left, bottom - top);
}

// GdkPixdata: a big-endian header of six words (magic, length, type,
// rowstride, width, height), then 8-bit RGB or RGBA samples, raw or
// run-length encoded; as the designer embeds pictures. Checked whole before
// a pixel is used.
LayoutImage LayoutImage::fromPixdata(const QByteArray& bytes, const Frame& frame) {
  LayoutImage result;
  const auto word = [&](int index) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData()) + 4 * index;
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
  };
  constexpr qint64 headerBytes = 24;
  if (bytes.size() < headerBytes || word(0) != 0x47646b50 || word(1) < headerBytes || word(1) > bytes.size()) {
    result.fail(QStringLiteral("is no GdkPixdata (its header is broken)"));
    return result;
  }
  const quint32 type = word(2);
  const qint64 rowstride = word(3), width = word(4), height = word(5);
  const int channels = (type & 0xff) == 1 ? 3 : (type & 0xff) == 2 ? 4 : 0;
  const quint32 encoding = type & 0x0f000000;
  if (channels == 0 || (type & 0xff00) != 0x0100 || (encoding != 0x01000000 && encoding != 0x02000000)) {
    result.fail(QStringLiteral("is GdkPixdata of a kind other than 8-bit RGB or RGBA, raw or run-length encoded"));
    return result;
  }
  // Each side bounded first, so that their product cannot overflow.
  if (width == 0 || height == 0 || width > maxPicturePixels || height > maxPicturePixels ||
      width * height > maxPicturePixels) {
    result.fail(width == 0 || height == 0 ? QStringLiteral("is GdkPixdata of no pixels")
                                          : tooManyPixels(width, height));
    return result;
  }
  const QByteArray body = bytes.mid(headerBytes, word(1) - headerBytes);
  const qint64 rowBytes = width * channels;
  QByteArray pixels;
  qint64 stride = rowBytes;
  if (encoding == 0x01000000) {
    if (rowstride < rowBytes || body.size() < rowstride * (height - 1) + rowBytes) {
      result.fail(QStringLiteral("is GdkPixdata whose rows do not fit its data (rowstride %1 for %2 x %3 pixels)")
                      .arg(rowstride)
                      .arg(width)
                      .arg(height));
      return result;
    }
    pixels = body;
    stride = rowstride;
  } else {
    const qint64 wanted = rowBytes * height;
    pixels.reserve(wanted);
    for (qint64 i = 0; i < body.size() && pixels.size() < wanted;) {
      const int n = static_cast<unsigned char>(body[i++]);
      const qint64 runBytes = qint64(n & 0x7f) * channels;
      const qint64 takes = n & 0x80 ? channels : runBytes;
      if (pixels.size() + runBytes > wanted || i + takes > body.size()) break;
      if (n & 0x80) {
        for (int k = 0; k < (n & 0x7f); ++k) pixels.append(body.constData() + i, channels);
      } else {
        pixels.append(body.constData() + i, runBytes);
      }
      i += takes;
    }
    if (pixels.size() != wanted) {
      result.fail(QStringLiteral("is GdkPixdata whose runs do not make its %1 x %2 pixels").arg(width).arg(height));
      return result;
    }
  }
  QImage whole(int(width), int(height), channels == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
  if (whole.isNull()) {
    result.fail(tooManyPixels(width, height));
    return result;
  }
  for (int y = 0; y < whole.height(); ++y) std::memcpy(whole.scanLine(y), pixels.constData() + y * stride, rowBytes);
  result.cut(std::move(whole), frame);
  return result;
}

}  // namespace guias
