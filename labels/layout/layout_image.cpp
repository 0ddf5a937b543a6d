#include "labels/layout/layout_image.h"

#include "labels/layout/bounded_xml_reader.h"
#include "labels/layout/png_chunks.h"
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

QString millions(qint64 pixels) { return QString::number(pixels / 1000000.0, 'f', 1); }

QString tooManyPixels(qint64 width, qint64 height) {
  return QStringLiteral("is %1 x %2 pixels; a picture may have at most %3 million pixels")
      .arg(width)
      .arg(height)
      .arg(millions(maxPicturePixels));
}

QString pastWork() {
  return QStringLiteral(
             "is shown at too many different sizes or parts: making its pictures would pass the work all "
             "pictures of a document may take (%1 million pixels cut, shrunk or drawn)")
      .arg(PictureBudget::maxWork / 1000000);
}

QString pastBudget(qint64 width, qint64 height, const PictureBudget& budget) {
  return QStringLiteral(
             "is %1 x %2 pixels, more than the %3 million left of the %4 million pixels all pictures of a "
             "document may have together")
      .arg(width)
      .arg(height)
      .arg(millions(budget.left()))
      .arg(millions(PictureBudget::maxPixels));
}

// Whether Bytes begin as a PNG or a JPEG does: the only pictures decoded.
// Qt's SVG reader claims by their first 16 bytes whatever holds "<svg" (and
// the like) there, before the JPEG reader is asked: such bytes are no JPEG.
bool isPngOrJpeg(QByteArrayView bytes) {
  const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 16));
  for (const char* svgMark : {"<?xml", "<svg", "<!--", "<!DOCTYPE"})
    if (head.contains(svgMark)) return false;
  return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xff\xd8\xff");
}

// Bytes as a decoder may see them: a PNG with only the chunks of its pixels
// (its other chunks are never read), any other picture as it is.
QByteArray decodable(const QByteArray& bytes, QString* problem) {
  return bytes.startsWith("\x89PNG") ? PngChunks::pixelsOnly(bytes, problem) : bytes;
}

// A PNG in a data: URI of an SVG that holds chunks besides its pixels: its
// base64 as the URI gives it, and as the SVG renderer must be given it.
struct NestedRewrite {
  QByteArray base64;
  QByteArray pixelsOnly;
  QString element;
  qint64 line = 0;
};

// The size a PNG's or JPEG's header gives, decoding nothing; invalid when it
// is neither or its header is broken.
QSize headerSize(const QByteArray& bytes, QByteArray* format = nullptr, QString* error = nullptr) {
  if (!isPngOrJpeg(bytes)) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, bytes.startsWith("\x89PNG") ? "png" : "jpeg");
  if (format) *format = reader.format();
  const QSize size = reader.size();
  if (error) *error = reader.errorString();
  return size;
}

// A picture an SVG image holds in an href, decoded as the SVG renderer
// decodes it (base64 after the last "base64,", its type by content whatever
// the URI says); empty when it is not so.
QByteArray nestedPicture(QStringView href) {
  const qsizetype base64 = href.lastIndexOf(QLatin1String("base64,"));
  if (!href.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) || base64 < 0) return {};
  return QByteArray::fromBase64(href.sliced(base64 + 7).toLatin1());
}

// Why a picture an SVG image holds cannot be shown; empty when it can, and
// then its pixels are taken from Budget. It is checked by the rules of any
// other picture: a PNG or JPEG by its content (an SVG inside an SVG, which
// could refer to files the outer one may not, is refused), within the
// bounds of a picture and of the document.
QString nestedProblem(QStringView href, PictureBudget& budget, QByteArray* cleaned) {
  const QByteArray original = nestedPicture(href);
  if (!isPngOrJpeg(original))
    return QStringLiteral(
               "holds a picture that is not a base64 data: URI of PNG or JPEG (\"%1\"); an SVG image "
               "inside another is not supported")
        .arg(href.left(60).toString());
  QString problem;
  const QByteArray bytes = decodable(original, &problem);
  if (!problem.isEmpty()) return QStringLiteral("holds a picture that ") + problem;
  if (bytes != original) *cleaned = bytes;
  const QSize size = headerSize(bytes);
  if (!size.isValid()) return QStringLiteral("holds a picture that cannot be decoded");
  const qint64 pixels = qint64(size.width()) * size.height();
  if (pixels > maxPicturePixels)
    return QStringLiteral("holds a picture that ") + tooManyPixels(size.width(), size.height());
  if (!budget.take(pixels))
    return QStringLiteral("holds a picture that ") + pastBudget(size.width(), size.height(), budget);
  return {};
}

// What in an SVG image would reach beyond its own bytes, or past the bounds
// of what is drawn from it; empty when nothing does. A picture an SVG refers
// to must be inside it (a data: URI of PNG or JPEG, checked as any picture),
// so that no file is read without the checks every other file has; its
// pixels are taken from Budget. A PNG there holding chunks besides its
// pixels is added to Rewrites.
QString svgProblem(const QByteArray& bytes, PictureBudget& budget, qint64& nodes, QList<NestedRewrite>& rewrites) {
  BoundedXmlReader xml(bytes, {LayoutImage::maxSvgDepth, LayoutImage::maxSvgNodes, LayoutImage::maxSvgAttributes});
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    const QXmlStreamReader& reader = xml.reader();
    if (token == QXmlStreamReader::ProcessingInstruction && reader.processingInstructionTarget() == u"xml-stylesheet")
      return QStringLiteral("takes a style sheet from a file, which is not supported");
    if (token != QXmlStreamReader::StartElement) continue;
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
      if (attribute.name() != u"href") continue;
      const QStringView value = attribute.value();
      // A picture is taken from a file unless it is a data: URI; other elements refer within the image.
      if (value.startsWith(u'#') && reader.name() != u"image") continue;
      if (!value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return QStringLiteral("refers to \"%1\" in <%2> on line %3; an SVG image must hold its pictures itself")
            .arg(value.trimmed().left(200).toString(), reader.name().toString())
            .arg(reader.lineNumber());
      QByteArray cleaned;
      if (const QString problem = nestedProblem(value, budget, &cleaned); !problem.isEmpty())
        return QStringLiteral("%1 in <%2> on line %3").arg(problem, reader.name().toString()).arg(reader.lineNumber());
      if (!cleaned.isEmpty())
        rewrites.append({value.sliced(value.lastIndexOf(QLatin1String("base64,")) + 7).trimmed().toLatin1(), cleaned,
                         reader.name().toString(), reader.lineNumber()});
    }
  }
  nodes = xml.nodes();
  if (!xml.problem().isEmpty() && xml.problemElement().isEmpty())
    return QStringLiteral("is not supported: %1").arg(xml.problem());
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

// Where Text, an attribute's value as read, stands in Svg as written: its
// first place from From on, where each space of it was one white space (or
// a CR LF pair); -1 when it is not there so. Its end goes to End.
qsizetype findAsWritten(const QByteArray& svg, QByteArrayView text, qsizetype from, qsizetype* end) {
  const qsizetype space = text.indexOf(' ');
  const qsizetype at = svg.indexOf(text.first(space < 0 ? text.size() : space), from);
  if (at < 0 || text.isEmpty()) return -1;
  qsizetype i = at;
  for (const char wanted : text) {
    if (i >= svg.size()) return -1;
    const char found = svg[i++];
    if (wanted != ' ' ? found != wanted : !QByteArrayView(" \t\n\r").contains(found)) return -1;
    if (found == '\r' && i < svg.size() && svg[i] == '\n') ++i;
  }
  *end = i;
  return at;
}

// The SVG with each of Rewrites' PNGs in place of the one its data: URI
// holds, found by its base64 after the one before; empty, and Problem set,
// when the URI's text is not that base64 as it stands (written with
// character references).
QByteArray rewritten(const QByteArray& svg, const QList<NestedRewrite>& rewrites, QString* problem) {
  QByteArray result;
  qsizetype from = 0;
  for (const NestedRewrite& rewrite : rewrites) {
    qsizetype end = 0;
    const qsizetype at = findAsWritten(svg, rewrite.base64, from, &end);
    if (at < 0) {
      *problem = QStringLiteral(
                     "holds a PNG picture with chunks besides its pixels (text, ICC profile) in a data: URI that "
                     "is not written as plain base64 in <%1> on line %2")
                     .arg(rewrite.element)
                     .arg(rewrite.line);
      return {};
    }
    result += QByteArrayView(svg).sliced(from, at - from);
    result += rewrite.pixelsOnly.toBase64();
    from = end;
  }
  return result += QByteArrayView(svg).sliced(from);
}

// The pixels of a picture of Visible (report units) at 600 dpi, no more than
// Most (when given) and within a picture's bound, keeping its shape.
QSize picturePixels(const QSizeF& visible, QSize most = {}) {
  const double pixelsPerUnit = pictureDotsPerInch / reportPixelsPerInch;
  double width = visible.width() * pixelsPerUnit, height = visible.height() * pixelsPerUnit;
  if (most.isValid()) {
    width = std::min(width, double(most.width()));
    height = std::min(height, double(most.height()));
  }
  const double shrink = std::min(1.0, std::sqrt(maxPicturePixels / std::max(1.0, width * height)));
  return {std::clamp(roundToInt(width * shrink), 1, int(maxPicturePixels)),
          std::clamp(roundToInt(height * shrink), 1, int(maxPicturePixels))};
}

}  // namespace

LayoutImage::LayoutImage(LayoutImage&&) noexcept = default;
LayoutImage& LayoutImage::operator=(LayoutImage&&) noexcept = default;
LayoutImage::~LayoutImage() = default;

LayoutImage::LayoutImage(const QByteArray& bytes, PictureBudget& budget) {
  // Qt's own bound for every image it decodes, data: URIs inside an SVG included.
  QImageReader::setAllocationLimit(static_cast<int>(maxPictureBytes / (1024 * 1024)));
  if (isPngOrJpeg(bytes))
    decodeRaster(bytes, budget);
  else if (bytes.contains("<svg"))
    parseSvg(bytes, budget);
  else
    fail(QStringLiteral("is neither PNG, JPEG nor SVG"));
}

void LayoutImage::fail(const QString& problem) {
  m_whole = QImage();
  m_svg.reset();
  m_problem = problem;
}

void LayoutImage::decodeRaster(const QByteArray& original, PictureBudget& budget) {
  QString error;
  const QByteArray bytes = decodable(original, &error);
  if (!error.isEmpty()) return fail(error);
  QByteArray format;
  const QSize size = headerSize(bytes, &format, &error);
  if (format != "png" && format != "jpeg") return fail(QStringLiteral("is neither PNG, JPEG nor SVG"));
  if (!size.isValid()) return fail(QStringLiteral("cannot be decoded: %1").arg(error));
  if (qint64(size.width()) * size.height() > maxPicturePixels) return fail(tooManyPixels(size.width(), size.height()));
  if (!budget.take(qint64(size.width()) * size.height())) return fail(pastBudget(size.width(), size.height(), budget));
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  if (!reader.read(&m_whole)) return fail(QStringLiteral("cannot be decoded: %1").arg(reader.errorString()));
}

void LayoutImage::parseSvg(const QByteArray& bytes, PictureBudget& budget) {
  QList<NestedRewrite> rewrites;
  if (const QString problem = svgProblem(bytes, budget, m_svgNodes, rewrites); !problem.isEmpty()) return fail(problem);
  QByteArray svg = bytes;
  if (!rewrites.isEmpty()) {
    QString problem;
    svg = rewritten(bytes, rewrites, &problem);
    if (!problem.isEmpty()) return fail(problem);
    // Checked again as rewritten: the renderer is given no PNG with chunks besides its pixels.
    PictureBudget again;
    qint64 nodes = 0;
    QList<NestedRewrite> left;
    if (!svgProblem(svg, again, nodes, left).isEmpty() || !left.isEmpty())
      return fail(QStringLiteral("holds a PNG picture with chunks besides its pixels that cannot be left out"));
  }
  m_svg = std::make_unique<QSvgRenderer>(svg);
  if (!m_svg->isValid()) return fail(QStringLiteral("is neither PNG, JPEG nor SVG"));
}

QImage LayoutImage::picture(const Frame& frame, PictureBudget& budget) {
  if (isNull()) return {};
  return m_svg ? drawSvg(frame, budget) : cut(frame, budget);
}

QImage LayoutImage::drawSvg(const Frame& frame, PictureBudget& budget) {
  const QSize pixels = picturePixels(frame.visible.size());
  if (!budget.takeWork(m_svgNodes * PictureBudget::workPerSvgElement + qint64(pixels.width()) * pixels.height())) {
    fail(pastWork());
    return {};
  }
  if (!budget.take(qint64(pixels.width()) * pixels.height())) {
    fail(pastBudget(pixels.width(), pixels.height(), budget));
    return {};
  }
  QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) {
    fail(tooManyPixels(pixels.width(), pixels.height()));
    return {};
  }
  picture.fill(Qt::transparent);
  // The whole box, placed so that its visible part fills the picture.
  const double sx = pixels.width() / frame.visible.width(), sy = pixels.height() / frame.visible.height();
  QPainter painter(&picture);
  m_svg->render(&painter, QRectF(-frame.visible.x() * sx, -frame.visible.y() * sy, frame.object.width() * sx,
                                 frame.object.height() * sy));
  return picture;
}

// The whole picture shows the whole object; the object's picture is its
// visible part, made smaller where it has more pixels than 600 dpi needs.
QImage LayoutImage::cut(const Frame& frame, PictureBudget& budget) {
  const double sx = m_whole.width() / frame.object.width(), sy = m_whole.height() / frame.object.height();
  const int left = std::clamp(roundToInt(frame.visible.left() * sx), 0, m_whole.width() - 1);
  const int top = std::clamp(roundToInt(frame.visible.top() * sy), 0, m_whole.height() - 1);
  const int right = std::clamp(roundToInt(frame.visible.right() * sx), left + 1, m_whole.width());
  const int bottom = std::clamp(roundToInt(frame.visible.bottom() * sy), top + 1, m_whole.height());
  const QRect part(left, top, right - left, bottom - top);
  const QSize pixels = picturePixels(frame.visible.size(), part.size());
  if (part == m_whole.rect() && pixels == part.size()) return m_whole;
  if (!budget.takeWork(qint64(part.width()) * part.height())) {
    fail(pastWork());
    return {};
  }
  if (!budget.take(qint64(pixels.width()) * pixels.height())) {
    fail(pastBudget(pixels.width(), pixels.height(), budget));
    return {};
  }
  const QImage piece = part == m_whole.rect() ? m_whole : m_whole.copy(part);
  return pixels == part.size() ? piece : piece.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// GdkPixdata: a big-endian header of six words (magic, length, type,
// rowstride, width, height), then 8-bit RGB or RGBA samples, raw or
// run-length encoded; as the designer embeds pictures. Checked whole before
// a pixel is used.
LayoutImage LayoutImage::fromPixdata(const QByteArray& bytes, PictureBudget& budget) {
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
  if (!budget.take(width * height)) {
    result.fail(pastBudget(width, height, budget));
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
  result.m_whole = std::move(whole);
  return result;
}

}  // namespace guias
