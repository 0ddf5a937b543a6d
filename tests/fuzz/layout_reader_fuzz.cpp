// Any label layout document reads into a label or is refused with a message:
// never a crash, a hang or memory beyond its bounds.
//
// An input whose first byte is below 0x80 is the document itself (as are the
// seeds and the example documents). One whose first byte is 0x80 or more
// drives a builder that makes documents deep and wide in few bytes: objects
// by the thousand, spans and SVG groups nested hundreds deep, elements with
// hundreds of attributes, embedded pictures of every kind, SVG images holding
// pictures and other SVGs in data: URIs of any declared type, and document
// type declarations with entities and attribute lists. Inputs that begin with
// GdkPixdata's magic, or that are an SVG image, go to the picture decoder
// directly as well, as an embedded Pixdata or an SVG file beside a document
// would (a third of a 60 x 40 mm label visible); so does one that begins
// with a PNG's signature, and only there.
#include "labels/layout/layout_document.h"
#include "labels/layout/layout_error.h"
#include "labels/layout/layout_image.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>

using namespace guias;

namespace {

// Choices taken from the input, zero once it is used up.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  unsigned byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // 0 to Most, spread so that small numbers come often and Most is reachable.
  int upTo(int most) {
    const unsigned scale = byte();
    const unsigned fine = byte();
    const long long wide = scale < 128 ? fine % 16 : scale < 224 ? fine * 4 : (long long)fine * fine * 2;
    return int(std::min<long long>(wide, most));
  }
  bool chance(unsigned outOf256) { return byte() < outOf256; }
  bool atEnd() const { return m_at >= m_size; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// The objects, or the embedded pictures, of a built document stop growing
// here: enough to pass every bound of count and depth, small enough for a
// run to take a second or two.
constexpr qsizetype maxPartBytes = 512 * 1024;

QByteArray number(long long n) { return QByteArray::number(n); }

QByteArray attributes(Choices& c, int count) {
  QByteArray text;
  for (int i = 0; i < count; ++i) text += " a" + number(i) + "=\"" + number(c.byte()) + "\"";
  return text;
}

QByteArray tinyPng() {
  QImage dot(2, 2, QImage::Format_RGB32);
  dot.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  dot.save(&buffer, "PNG");
  return png;
}

// A PNG header claiming Side x Side pixels.
QByteArray pngHeader(quint32 side) {
  QByteArray png = tinyPng();
  qToBigEndian(side, png.data() + 16);
  qToBigEndian(side, png.data() + 20);
  return png;
}

QByteArray svg(Choices& c, int depth);

// The SVG images a built document embeds, each also given to the picture
// decoder as a file beside a document would be: a document is mostly refused
// at its first bound, before its images are read.
QList<QByteArray> builtSvgs;

// What an SVG's <image> holds: a picture, another SVG, compressed bytes or
// a file, under a declared type of any spelling.
QByteArray nestedHref(Choices& c, int depth) {
  static const char* const types[] = {"image/png", "IMAGE/PNG", "image/svg+xml", "Image/Svg+Xml", "image/jpeg", ""};
  const QByteArray type = types[c.byte() % 6];
  switch (c.byte() % 6) {
    case 0:
      return "data:" + type + ";base64," + tinyPng().toBase64();
    case 1:
      return "data:" + type + ";base64," + svg(c, depth + 1).toBase64();
    case 2:
      return "data:" + type + ";base64," + pngHeader(quint32(c.upTo(100000))).toBase64();
    case 3:
      return "data:" + type + ";base64," + QByteArray("\x1f\x8b\x08\x00", 4).toBase64();
    case 4:
      return "data:" + type + "," + svg(c, depth + 1).toPercentEncoding();
    default:
      return c.chance(128) ? "#g" : "label.glabels";
  }
}

QByteArray svg(Choices& c, int depth) {
  QByteArray body;
  if (depth < 2) {
    const int images = c.upTo(4);
    for (int i = 0; i < images; ++i)
      body += "<image width=\"9\" height=\"9\" xlink:href=\"" + nestedHref(c, depth) + "\"/>";
  }
  const int groups = c.upTo(150);
  body += QByteArray("<g" + attributes(c, depth == 0 ? c.upTo(300) : c.upTo(20)) + ">").repeated(groups) +
          "<rect width=\"5\" height=\"5\"/>" + QByteArray("</g>").repeated(groups);
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="9" height="9">)" +
         body + "</svg>";
}

QByteArray builtSvg(Choices& c) {
  const QByteArray image = svg(c, 0);
  if (builtSvgs.size() < 4) builtSvgs << image;
  return image;
}

QByteArray pixdata(Choices& c) {
  QByteArray header(24, '\0');
  const quint32 side = quint32(c.upTo(5000));
  const quint32 words[] = {0x47646b50, 24 + 4 * 64, c.chance(128) ? 0x01000101u : 0x02000101u, 3 * side, side, side};
  for (int i = 0; i < 6; ++i) qToBigEndian(words[i], header.data() + 4 * i);
  QByteArray body;
  for (int i = 0; i < 64; ++i) body += char(c.byte() | 0x80) + QByteArray(3, char(c.byte()));
  return (header + body).toBase64();
}

// Depth + 1 spans, each inside the one before, each with a text or a field.
QByteArray span(Choices& c, int depth) {
  QByteArray open;
  for (int i = 0; i <= depth; ++i)
    open += "<Span font_family=\"F" + number(c.upTo(64)) + "\"" + attributes(c, c.upTo(20)) + ">" +
            (c.chance(128) ? "<Field name=\"ItemName\"/>" : "text");
  return open + QByteArray("</Span>").repeated(depth + 1);
}

QByteArray object(Choices& c, int dataCount) {
  const QByteArray box = R"( x="1mm" y="1mm" w=")" + number(c.upTo(2500)) + R"(mm" h="20mm")";
  switch (c.byte() % 5) {
    case 0:
      return "<Object-text" + box + ">" + span(c, c.upTo(200)) + "</Object-text>";
    case 1:
      return "<Object-box" + box + attributes(c, c.upTo(300)) + "/>";
    case 2:
      return "<Object-image" + box + " src=\"d" + number(c.upTo(dataCount)) + "\"/>";
    case 3:
      return "<Object-image" + box + " src=\"label.glabels\"/>";
    default:
      return "<Object-barcode" + box + R"( backend="built-in" style="Code39" data="A)" + number(c.byte()) + "\"/>";
  }
}

QByteArray doctype(Choices& c) {
  switch (c.byte() % 4) {
    case 0:
      return "<!DOCTYPE Glabels-document [<!ENTITY e \"<Object-box" + attributes(c, c.upTo(300)) + "/>\">]>\n";
    case 1:
      return "<!DOCTYPE Glabels-document [<!ATTLIST Object-box" + attributes(c, c.upTo(300)) + ">]>\n";
    case 2:
      return "<!DOCTYPE Glabels-document [<!ENTITY e \"x\">]>\n";
    default:
      return {};
  }
}

QByteArray builtDocument(Choices& c) {
  const QByteArray head = doctype(c);
  const int dataCount = c.upTo(3000);
  QByteArray data;
  for (int i = 0; i < dataCount && data.size() < maxPartBytes; ++i) {
    const QByteArray name = "d" + number(i);
    data += c.chance(128) ? "<Pixdata name=\"" + name + "\" encoding=\"Base64\">" + pixdata(c) + "</Pixdata>"
                          : "<File name=\"" + name + "\" format=\"SVG\"><![CDATA[" + builtSvg(c) + "]]></File>";
  }
  QByteArray objects;
  const int objectCount = c.upTo(20000);
  for (int i = 0; i < objectCount && objects.size() < maxPartBytes; ++i) objects += object(c, dataCount);
  if (head.contains("ENTITY e")) objects += "&e;";
  const QByteArray label = R"(<Label-rectangle id="0" width=")" + number(1 + c.upTo(2500)) + R"(mm" height="40mm">)";
  return "<?xml version=\"1.0\"?>\n" + head + "<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n" +
         "<Template brand=\"f\" part=\"f\" size=\"Other\">" + label +
         R"(<Layout nx="1" ny="1" x0="0mm" y0="0mm" dx="0mm" dy="0mm"/></Label-rectangle></Template>)" +
         "<Objects id=\"0\" rotate=\"False\">" + objects + "</Objects><Data>" + data + "</Data></Glabels-document>\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  builtSvgs.clear();
  const bool png = bytes.startsWith("\x89PNG\r\n\x1a\n");
  if (size > 0 && data[0] >= 0x80 && !png) {
    Choices choices(data + 1, size - 1);
    bytes = builtDocument(choices);
  }
  const QString path = dir.filePath(QStringLiteral("label.glabels"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(bytes);
  }
  try {
    readLayoutDocument(path);
  } catch (const LayoutError&) {
  }
  const LayoutImage::Frame frame{QSizeF(227, 151), QRectF(76, 0, 76, 151)};
  PictureBudget budget;
  if (png) {
    LayoutImage image(bytes, budget);
    if (image.picture(frame, budget).isNull() == image.problem().isEmpty()) std::abort();
  } else if (bytes.startsWith("GdkP")) {
    LayoutImage image = LayoutImage::fromPixdata(bytes, budget);
    if (image.picture(frame, budget).isNull() == image.problem().isEmpty()) std::abort();
  } else if (bytes.contains("<svg")) {
    builtSvgs << bytes;
  }
  for (const QByteArray& svg : builtSvgs) {
    LayoutImage image(svg, budget);
    if (image.picture(frame, budget).isNull() == image.problem().isEmpty()) std::abort();
  }
  return 0;
}
