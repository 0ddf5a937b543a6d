// Hostile and unlucky inputs through the real guias-print: label layouts,
// their images and settings files that would crash it, exhaust the machine,
// read heap memory or hang. Each run is bounded in processor time (5 s), in
// wall-clock time (a blocked read uses no processor) and, outside the
// sanitizer build, in address space (512 MiB); a refusal exits with code 2, names the
// file (the element and its line) and writes nothing. The large inputs are
// made here.
#include "tests/cli/guias_print_runner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>
#include <cctype>
#include <functional>

namespace guias {

namespace {

// User and group id the child switches to when a case sets asNobody and the test runs as root;
// root is not held back by folder permissions, so without the switch the locked-folder refusal
// could not be seen.
constexpr uid_t nobody = 65534;

// Field values passed with --values by every case built through layout(); the settings-file cases
// pass only the item code A-1 and no layout.
const QString values = QStringLiteral("ItemCode=A-1;ItemName=Uno;CodeBars=4006381333931");

// Returns Path so a call can be nested straight into layout() or image(); a failed open is only
// reported as a test failure, and the case goes on to run.
QString write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
  return path;
}

// Nothing ever opens the pipe for writing, so a reader that opens it blocks; that is what the
// wall-clock bound is there for.
QString fifo(const QString& path) {
  EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
  return path;
}

// A 60 x 40 mm document (or the label given) holding Objects and Data; Head
// goes between the XML declaration and the root.
QByteArray document(const QByteArray& objects, const QByteArray& data = {}, const QByteArray& head = {},
                    const QByteArray& label = R"(<Label-rectangle id="0" width="60mm" height="40mm">)") {
  return "<?xml version=\"1.0\"?>\n" + head +
         "<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
         "<Template brand=\"guias\" part=\"test\" size=\"Other\">\n" +
         label + R"(<Layout nx="1" ny="1" x0="0mm" y0="0mm" dx="0mm" dy="0mm"/></Label-rectangle></Template>)" +
         "\n<Objects id=\"0\" rotate=\"False\">\n" + objects + "\n</Objects>\n<Data>" + data +
         "</Data>\n</Glabels-document>\n";
}

// Src is either a path, taken relative to the layout's folder or absolute, or the name of a
// picture embedded in Data, such as p.
QByteArray image(const QString& src, const char* box = R"(x="5mm" y="5mm" w="20mm" h="20mm")") {
  return QStringLiteral(R"(<Object-image %1 src="%2"/>)").arg(QLatin1String(box), src).toUtf8();
}

// Span is spliced in as raw markup, so callers can put nested elements or entity references inside
// the text object.
QByteArray text(const QByteArray& span) {
  return R"(<Object-text x="2mm" y="2mm" w="50mm" h="10mm">)" + span + "</Object-text>";
}

// GdkPixdata of Width x Height RGB pixels: the header, then Body.
QByteArray pixdata(quint32 encoding, quint32 rowstride, quint32 width, quint32 height, const QByteArray& body) {
  QByteArray bytes(24, '\0');
  // Six big-endian 32-bit words fill the 24-byte header; the second counts header and Body
  // together, so a 4-byte body gives 28.
  const quint32 words[] = {0x47646b50, quint32(24 + body.size()), encoding | 0x0101, rowstride, width, height};
  for (int i = 0; i < 6; ++i) qToBigEndian(words[i], bytes.data() + 4 * i);
  // Header and body are base64-encoded as one block into an element always named p; a case with
  // several pictures renames each one with replace.
  return "<Pixdata name=\"p\" encoding=\"Base64\">" + (bytes + body).toBase64() + "</Pixdata>";
}

// A PNG whose header says Width x Height, with no pixels behind it.
QByteArray pngHeaderOnly(quint32 width, quint32 height) {
  // The chunk buffer holds the 4-byte type and 13 data bytes; only the data is counted in the
  // length field, hence size minus 4, while the CRC covers type and data.
  QByteArray chunk("IHDR");
  chunk.append(8, '\0');
  // Width and height follow the 4-byte type, at offsets 4 and 8 of the buffer.
  qToBigEndian(width, chunk.data() + 4);
  qToBigEndian(height, chunk.data() + 8);
  chunk.append("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray length(4, '\0'), crc(4, '\0');
  qToBigEndian(quint32(chunk.size() - 4), length.data());
  qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()))), crc.data());
  // The fixed trailer is appended unchanged, so the file stays a few dozen bytes however many
  // pixels its header claims.
  return png + length + chunk + crc + QByteArray::fromHex("0000000049444154ffffffff0000000049454e44ae426082");
}

// Size bytes of zeros, gzip-compressed as they stream (about a thousandth of it).
QByteArray gzippedZeros(qint64 size) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib wrap the stream in a gzip header and trailer; level 1
  // is the fastest and is enough for zeros.
  deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // Kept static so a 1 MiB array is not placed on the stack; the same zeros are fed on every pass.
  static char zeros[1 << 20] = {};
  QByteArray out;
  char chunk[1 << 16];
  // Each pass feeds up to 1 MiB, and the pass that starts with at most 1 MiB left finishes the
  // stream: 256 MiB takes 256 passes, the last carrying a full 1 MiB with Z_FINISH, and a size of
  // 0 finishes at once on empty input.
  for (qint64 left = size; left >= 0; left -= sizeof zeros) {
    stream.next_in = reinterpret_cast<Bytef*>(zeros);
    stream.avail_in = uInt(std::min<qint64>(left, sizeof zeros));
    const int flush = left <= qint64(sizeof zeros) ? Z_FINISH : Z_NO_FLUSH;
    // A 64 KiB buffer filled to the end means deflate may hold more output, so it is called again;
    // a partly filled buffer means this pass's input is used up.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(chunk);
      stream.avail_out = sizeof chunk;
      deflate(&stream, flush);
      out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    } while (stream.avail_out == 0);
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&stream);
  return out;
}

// Depth opening tags, the text x, then Depth closing tags: nested("g", 3) gives
// <g><g><g>x</g></g></g>.
QByteArray nested(const QByteArray& name, int depth) {
  return ("<" + name + ">").repeated(depth) + "x" + ("</" + name + ">").repeated(depth);
}

// Count attributes a1="1" a2="1" ...
QByteArray manyAttributes(int count) {
  // Each attribute starts with a space so the result can follow an element name directly; the
  // numbered names keep any two from being duplicates, which XML would reject before any count
  // limit applies.
  QByteArray attributes;
  for (int i = 0; i < count; ++i) attributes += " a" + QByteArray::number(i) + "=\"1\"";
  return attributes;
}

// A black PNG of Side x Side pixels: a few kilobytes that decode to Side² pixels.
QByteArray blackPng(int side) {
  // Every row is the same, so the encoded file stays small while decoding needs the full image:
  // 4096 gives 16,777,216 pixels.
  QImage black(side, side, QImage::Format_RGB32);
  black.fill(Qt::black);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  black.save(&buffer, "PNG");
  return png;
}

// Data as one PNG chunk of Type, its CRC right.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
  QByteArray length(4, '\0'), crc(4, '\0');
  // The length field counts Data alone, not the 4 type bytes.
  qToBigEndian(quint32(data.size()), length.data());
  const QByteArray typed = type + data;
  // The CRC runs over type and data together, as PNG readers check it.
  qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))), crc.data());
  return length + typed + crc;
}

// A black PNG of 64 x 64 pixels with Count compressed texts after its
// header, each of 8 KB inflating to 8 MB.
QByteArray textBombPng(int count) {
  const QByteArray text(8000000, 'A');
  // compress2 needs its output buffer sized by compressBound beforehand; it writes the real
  // compressed length back into size, and the buffer is then cut to it.
  uLongf size = compressBound(uLong(text.size()));
  QByteArray packed(qsizetype(size), '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.constData()),
            uLong(text.size()), 9);
  packed.truncate(qsizetype(size));
  QByteArray texts;
  // Keywords k0, k1 and so on keep the chunks distinct; the two zero bytes end the keyword and
  // give compression method 0, the layout a zTXt chunk needs before its compressed text.
  for (int i = 0; i < count; ++i) texts += pngChunk("zTXt", "k" + QByteArray::number(i) + QByteArray(2, '\0') + packed);
  const QByteArray png = blackPng(64);
  // 33 bytes are the 8-byte PNG signature plus the IHDR chunk of 4 length, 4 type, 13 data and 4
  // CRC bytes, so the texts go right after the header and before the pixel data.
  constexpr qsizetype afterHeader = 33;
  return png.first(afterHeader) + texts + png.sliced(afterHeader);
}

// An SVG of 9 x 9 showing each of Pictures, a data: URI each.
QByteArray svgShowing(const QList<QByteArray>& pictures) {
  // Each entry lands unescaped in xlink:href, so it can be a data: URI or a plain path such as
  // fifo.png or /etc/passwd; the xlink namespace is declared for that attribute.
  QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                   R"(width="9" height="9">)";
  for (const QByteArray& uri : pictures) svg += R"(<image width="9" height="9" xlink:href=")" + uri + "\"/>";
  return svg + "</svg>";
}

QByteArray dataUri(const QByteArray& type, const QByteArray& bytes) {
  // Type is copied as given, which lets a case write it in capitals.
  return "data:" + type + ";base64," + bytes.toBase64();
}

// GdkPixdata runs of Side x Side black pixels: 127 pixels a run.
QByteArray blackPixdataRuns(int side) {
  QByteArray body;
  // Counted in 64 bits so Side² cannot overflow int.
  qint64 left = qint64(side) * side;
  // Each full run is the byte 0x80|127 and one black pixel of three zero bytes; 4096 x 4096 gives
  // 132,104 full runs and 8 pixels left, 132,105 runs or 528,420 bytes in all.
  for (; left >= 127; left -= 127) body += QByteArray("\xff\0\0\0", 4);
  // The last, shorter run keeps its count in the low seven bits, 0x88 for the 8 pixels left at
  // 4096.
  if (left > 0) body += char(0x80 | left) + QByteArray(3, '\0');
  return body;
}

// What one case runs: guias-print's arguments before the output, and its settings file.
struct Invocation {
  // Everything before --png; the test appends the output path and the dpi.
  QStringList arguments;
  // Handed to the runner as the settings file; an empty path is replaced by the test with
  // absent.ini in the folder.
  QString settings;
};

Invocation layout(const QString& path) {
  // No settings file of the case's own; the test supplies absent.ini.
  return {{QStringLiteral("--template"), path, QStringLiteral("--values"), values}, {}};
}

// Bytes as label.glabels in the folder, printed from --values.
Invocation layoutIn(const QDir& dir, const QByteArray& bytes) {
  return layout(write(dir.filePath(QStringLiteral("label.glabels")), bytes));
}

struct HostileCase {
  // Also the test's name once all but letters and digits are dropped, so two cases must not differ
  // only in other characters.
  const char* name;
  std::function<Invocation(const QDir&)> make;  // writes its files in the folder
  // 0 for inputs that must print one page, 2 for refused inputs, 3 for the oversized PNG page; the
  // runner reports -1 when the child was killed.
  int exitCode;
  QStringList says;  // each on stderr; %1 is the folder
  // Honoured only when the test itself runs as root.
  bool asNobody = false;
};

std::vector<HostileCase> hostileCases() {
  // A 10 x 10 filled square, captured by copy in the lambdas that need it.
  const QByteArray svgSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                               R"(<rect width="10" height="10"/></svg>)";
  return {
      {"Pixdata rows that overlap (rowstride 0)",
       [=](const QDir& d) {
         return layoutIn(d, document(image(QStringLiteral("p")), pixdata(0x01000000, 0, 64, 64, QByteArray(192, 'x'))));
       },
       2,
       {"%1/label.glabels", "<Pixdata> on line 8: this embedded image is GdkPixdata whose rows do not fit its data"}},
      {"Pixdata whose runs pass its size",
       [=](const QDir& d) {
         // The body starts with 0xff, the byte blackPixdataRuns uses for a run of 127 pixels, far
         // more than the 2 x 1 image holds.
         return layoutIn(d, document(image(QStringLiteral("p")), pixdata(0x02000000, 6, 2, 1, "\xff\x01\x02\x03")));
       },
       2,
       {"<Pixdata> on line 8", "runs do not make its 2 x 1 pixels"}},
      {"Pixdata of 20000 x 20000 pixels",
       [=](const QDir& d) {
         // The header claims 400 million pixels behind four body bytes, so the expected refusal
         // rests on the size alone.
         return layoutIn(
             d, document(image(QStringLiteral("p")), pixdata(0x02000000, 60000, 20000, 20000, "\xff\x01\x02\x03")));
       },
       2,
       {"<Pixdata> on line 8", "is 20000 x 20000 pixels"}},
      {"gzip of 256 KiB that inflates to 256 MiB",
       [=](const QDir& d) { return layoutIn(d, gzippedZeros(256ll * 1024 * 1024)); },
       2,
       {"The label layout %1/label.glabels cannot be read: it inflates to more than 16 MiB"}},
      {"the layout is /dev/zero",
       [](const QDir&) { return layout(QStringLiteral("/dev/zero")); },
       2,
       {"The label layout /dev/zero cannot be read: it is not a regular file"}},
      {"the layout is a FIFO",
       [](const QDir& d) { return layout(fifo(d.filePath(QStringLiteral("fifo.glabels")))); },
       2,
       {"The label layout %1/fifo.glabels cannot be read: it is not a regular file"}},
      {"an image that links to /dev/zero",
       [=](const QDir& d) {
         // The link lies in the folder and points at /dev/zero; the refusal shows the image is
         // judged by what the link points to, while its message names the link's path.
         QFile::link(QStringLiteral("/dev/zero"), d.filePath(QStringLiteral("zero.png")));
         return layoutIn(d, document(image(QStringLiteral("zero.png"))));
       },
       2,
       {"<Object-image> on line 6: the image %1/zero.png cannot be read: it is not a regular file"}},
      {"an image that is a FIFO",
       [=](const QDir& d) {
         // The returned path is not needed; the image names the pipe relative to the layout's
         // folder.
         fifo(d.filePath(QStringLiteral("fifo.png")));
         return layoutIn(d, document(image(QStringLiteral("fifo.png"))));
       },
       2,
       {"<Object-image> on line 6: the image %1/fifo.png cannot be read: it is not a regular file"}},
      {"an SVG that refers to a FIFO",
       [=](const QDir& d) {
         fifo(d.filePath(QStringLiteral("fifo.png")));
         write(d.filePath(QStringLiteral("linking.svg")),
               R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="9" )"
               R"(height="9"><image width="9" height="9" xlink:href="fifo.png"/></svg>)");
         return layoutIn(d, document(image(QStringLiteral("linking.svg"))));
       },
       2,
       {"the image %1/linking.svg refers to \"fifo.png\" in <image> on line 1"}},
      {"an SVG that takes its style from /dev/zero",
       [=](const QDir& d) {
         // A processing instruction before the root points a CSS sheet at /dev/zero; the expected
         // message refuses any sheet taken from a file.
         write(d.filePath(QStringLiteral("styled.svg")),
               "<?xml-stylesheet type=\"text/css\" href=\"/dev/zero\"?>\n" + svgSquare);
         return layoutIn(d, document(image(QStringLiteral("styled.svg"))));
       },
       2,
       {"the image %1/styled.svg takes a style sheet from a file"}},
      {"60,000 nested spans",
       [](const QDir& d) { return layoutIn(d, document(text(nested("Span", 60000)))); },
       2,
       {"%1/label.glabels", "<Span> on line 6: elements nested more than 64 deep are not supported"}},
      {"2,000,000 nested unknown elements",
       [](const QDir& d) { return layoutIn(d, document(nested("x", 2000000))); },
       2,
       {"<x> on line 6: elements nested more than 64 deep"}},
      {"2,000,000 elements side by side",
       [](const QDir& d) { return layoutIn(d, document("<Merge/>", QByteArray("<x/>").repeated(2000000))); },
       2,
       {"<Data> on line 8: the document holds more than 500000 elements, attributes and texts"}},
      {"100,000 attributes on one layout element",
       [](const QDir& d) { return layoutIn(d, document("<Object-box" + manyAttributes(100000) + "/>")); },
       2,
       {"%1/label.glabels", "<Object-box> on line 6: an element may have at most 100 attributes"}},
      {"an entity that holds markup",
       [](const QDir& d) {
         return layoutIn(d, document("&e;", {}, "<!DOCTYPE Glabels-document [<!ENTITY e \"<x a='1'/>\">]>\n"));
       },
       2,
       {"<!DOCTYPE> on line 2: the entity e holds markup"}},
      {"default attributes declared for an element",
       [](const QDir& d) {
         // The objects stay empty; the case is only about the attribute default declared in the
         // DOCTYPE.
         return layoutIn(d, document({}, {}, "<!DOCTYPE Glabels-document [<!ATTLIST Objects a CDATA 'x'>]>\n"));
       },
       2,
       {"<!DOCTYPE> on line 2: attribute declarations (<!ATTLIST>) are not supported"}},
      {"a layout in UTF-16",
       [](const QDir& d) {
         // The declaration is rewritten to name UTF-16 and WriteBom puts a byte-order mark first,
         // so the file is consistent in UTF-16 and still refused.
         QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
         return layoutIn(d, utf16(QString::fromUtf8(document({}).replace("?>", " encoding=\"UTF-16\"?>"))));
       },
       2,
       {"%1/label.glabels cannot be used: it is in UTF-16 or UTF-32; only UTF-8 is supported"}},
      {"20,000 texts each in a font family of its own",
       [](const QDir& d) {
         QByteArray texts;
         for (int i = 0; i < 20000; ++i)
           texts += text("<Span font_family=\"Face" + QByteArray::number(i) + "\">x</Span>");
         return layoutIn(d, document(texts));
       },
       2,
       {"<Span> on line 6: a document may use at most 32 font families"}},
      {"20,000 image objects each naming one of 20,000 embedded pictures print",
       [](const QDir& d) {
         QByteArray objects, data;
         // Each of the 20,000 objects of 1 mm shows its own 1 x 1 Pixdata, rowstride 3 for one RGB
         // pixel, renamed from p to p0 through p19999; the case expects one page, not a refusal.
         for (int i = 0; i < 20000; ++i) {
           const QByteArray name = "p" + QByteArray::number(i);
           objects += image(QString::fromLatin1(name), R"(x="1mm" y="1mm" w="1mm" h="1mm")");
           data += pixdata(0x01000000, 3, 1, 1, "\x10\x20\x30").replace("name=\"p\"", "name=\"" + name + "\"");
         }
         return layoutIn(d, document(objects, data));
       },
       0,
       {}},
      {"200 objects showing one PNG of 4096 x 4096 pixels print",
       [](const QDir& d) {
         // One 4096 x 4096 PNG shown by 200 objects of the same size; the case expects a page,
         // unlike the cases below where sizes or files differ.
         write(d.filePath(QStringLiteral("big.png")), blackPng(4096));
         return layoutIn(d, document(image(QStringLiteral("big.png")).repeated(200)));
       },
       0,
       {}},
      {"40 objects showing one embedded Pixdata of 4096 x 4096 pixels print",
       [](const QDir& d) {
         // 4096 x 4096 pixels with a rowstride of 3 x 4096 = 12,288 bytes, given as runs of about
         // 528 KB before base64 and shown by 40 objects.
         return layoutIn(d, document(image(QStringLiteral("p")).repeated(40),
                                     pixdata(0x02000000, 3 * 4096, 4096, 4096, blackPixdataRuns(4096))));
       },
       0,
       {}},
      {"200 objects each showing one PNG of 4096 x 4096 pixels at a size of its own",
       [](const QDir& d) {
         write(d.filePath(QStringLiteral("big.png")), blackPng(4096));
         QByteArray objects;
         // Widths run 10, 10.1 up to 29.9 mm, so the 200 objects ask for 200 different sizes of
         // the same picture.
         for (int i = 0; i < 200; ++i)
           objects += image(QStringLiteral("big.png"),
                            qPrintable(QStringLiteral(R"(x="1mm" y="1mm" w="%1mm" h="9mm")").arg(10 + i * 0.1)));
         return layoutIn(d, document(objects));
       },
       2,
       {"the image %1/big.png is shown at too many different sizes or parts"}},
      {"two PNGs of 4096 x 4096 pixels pass the pixels of a document",
       [](const QDir& d) {
         // Each PNG alone is 4096 x 4096; the expected message names b.png, the second one shown,
         // as the one that passes the document's total.
         for (const char* name : {"a.png", "b.png"}) write(d.filePath(QLatin1String(name)), blackPng(4096));
         return layoutIn(d, document(image(QStringLiteral("a.png")) + image(QStringLiteral("b.png"))));
       },
       2,
       {"the image %1/b.png is 4096 x 4096 pixels, more than the",
        "million pixels all pictures of a document may have together"}},
      {"an SVG inside an SVG, declared as PNG, that reads a FIFO",
       [](const QDir& d) {
         fifo(d.filePath(QStringLiteral("fifo.png")));
         const QByteArray inner = svgShowing({"fifo.png"});
         write(d.filePath(QStringLiteral("nested.svg")), svgShowing({dataUri("image/png", inner)}));
         return layoutIn(d, document(image(QStringLiteral("nested.svg"))));
       },
       2,
       {"the image %1/nested.svg holds a picture that is not a base64 data: URI of PNG or JPEG",
        "an SVG image inside another is not supported in <image> on line 1"}},
      {"a gzip-compressed SVG inside an SVG, its type in capitals",
       [](const QDir& d) {
         // One MiB of gzip-compressed zeros labelled IMAGE/SVG+XML in capitals; the refusal is the
         // same as for any picture that is not PNG or JPEG.
         write(d.filePath(QStringLiteral("nested.svg")), svgShowing({dataUri("IMAGE/SVG+XML", gzippedZeros(1 << 20))}));
         return layoutIn(d, document(image(QStringLiteral("nested.svg"))));
       },
       2,
       {"the image %1/nested.svg holds a picture that is not a base64 data: URI of PNG or JPEG"}},
      {"an SVG inside an SVG behind a JPEG's first bytes",
       [](const QDir& d) {
         // The inner SVG, which refers to /etc/passwd, is put behind six leading bytes and
         // labelled image/jpeg; the expected message still treats the picture as neither PNG nor
         // JPEG.
         const QByteArray inner = QByteArray("\xff\xd8\xff\xfe\x00\x20", 6) + svgShowing({"/etc/passwd"});
         write(d.filePath(QStringLiteral("nested.svg")), svgShowing({dataUri("image/jpeg", inner)}));
         return layoutIn(d, document(image(QStringLiteral("nested.svg"))));
       },
       2,
       {"the image %1/nested.svg holds a picture that is not a base64 data: URI of PNG or JPEG"}},
      {"an SVG embedded in the layout holding an SVG",
       [](const QDir& d) {
         const QByteArray inner = svgShowing({"/etc/passwd"});
         return layoutIn(
             d, document(image(QStringLiteral("s")),
                         "<File name=\"s\"><![CDATA[" + svgShowing({dataUri("image/jpeg", inner)}) + "]]></File>"));
       },
       2,
       {"<File> on line 8: this embedded image holds a picture that is not a base64 data: URI of PNG or JPEG"}},
      {"an SVG whose three pictures of 4096 x 4096 pixels pass the pixels of a document",
       [](const QDir& d) {
         // One base64 PNG of 4096 x 4096 shown three times inside one SVG file; the expected
         // refusal counts its pictures against the document's pixels.
         const QByteArray uri = dataUri("image/png", blackPng(4096));
         write(d.filePath(QStringLiteral("three.svg")), svgShowing({uri, uri, uri}));
         return layoutIn(d, document(image(QStringLiteral("three.svg"))));
       },
       2,
       {"the image %1/three.svg holds a picture that is 4096 x 4096 pixels, more than the"}},
      {"100,000 attributes on one SVG element",
       [](const QDir& d) {
         // 100,000 attributes on an SVG rect; pictures allow 256 an element, against 100 in the
         // layout.
         write(d.filePath(QStringLiteral("wide.svg")),
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"><rect)" + manyAttributes(100000) +
                   "/></svg>");
         return layoutIn(d, document(image(QStringLiteral("wide.svg"))));
       },
       2,
       {"the image %1/wide.svg is not supported: <rect> on line 1: an element may have at most 256 attributes"}},
      {"a PNG of 100 compressed texts of 8 MB each prints",
       [](const QDir& d) {
         // 100 zTXt chunks that would inflate to 800 MB together; the case expects the picture to
         // print within the limits.
         write(d.filePath(QStringLiteral("texts.png")), textBombPng(100));
         return layoutIn(d, document(image(QStringLiteral("texts.png"))));
       },
       0,
       {}},
      {"an SVG holding a PNG of 100 compressed texts of 8 MB each, its base64 over lines, prints",
       [](const QDir& d) {
         QByteArray uri = dataUri("image/png", textBombPng(100));
         // A CR LF goes in at byte 76 and then every 78 bytes, that is after each 76 characters
         // counting the two inserted, measured from the start of the URI including its data:
         // prefix.
         for (qsizetype at = 76; at < uri.size(); at += 78) uri.insert(at, "\r\n");
         write(d.filePath(QStringLiteral("texts.svg")), svgShowing({uri}));
         return layoutIn(d, document(image(QStringLiteral("texts.svg"))));
       },
       0,
       {}},
      {"a PNG chunk that says it holds 4 GiB",
       [](const QDir& d) {
         // Bytes 33 to 36 are the length field of the chunk after IHDR; four 0xff bytes make it
         // claim 4,294,967,295 bytes.
         write(d.filePath(QStringLiteral("long.png")), blackPng(8).replace(33, 4, QByteArray(4, '\xff')));
         return layoutIn(d, document(image(QStringLiteral("long.png"))));
       },
       2,
       {"the image %1/long.png is a PNG whose chunks are broken: the chunk at byte 33 says it holds 4294967295 "
        "bytes"}},
      {"a label of 2 m as PNG pages at 203 dpi",
       [](const QDir& d) {
         // 2000 mm at 203 dpi is 2000 / 25.4 x 203 = 15984 pixels a side, about 255 million, above
         // the 48 million a PNG page may have; exit code 3 sets this refusal apart from the layout
         // refusals.
         return layoutIn(d, document({}, {}, {}, R"(<Label-rectangle id="0" width="2000mm" height="2000mm">)"));
       },
       3,
       {"Cannot write %1/out-1.png: a page of 2000 x 2000 mm at 203 dpi is 15984 x 15984 pixels; a PNG page may have "
        "at most 48 million pixels"}},
      {"an SVG nested 100,000 deep",
       [=](const QDir& d) {
         // 100,000 nested g elements; pictures are limited to 128 levels, against 64 in the
         // layout.
         write(d.filePath(QStringLiteral("deep.svg")),
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9">)" + nested("g", 100000) + "</svg>");
         return layoutIn(d, document(image(QStringLiteral("deep.svg"))));
       },
       2,
       {"the image %1/deep.svg is not supported: <g> on line 1: elements nested more than 128 deep"}},
      {"three metre-sized SVGs on a 50 x 25 mm label print their part",
       [=](const QDir& d) {
         // Each object is 1000 mm square starting 10 mm before the label's corner, so only a small
         // part of each falls on the 50 x 25 mm label.
         const QByteArray big = image(QStringLiteral("square.svg"), R"(x="-10mm" y="-10mm" w="1000mm" h="1000mm")");
         write(d.filePath(QStringLiteral("square.svg")), svgSquare);
         return layoutIn(d,
                         document(big + big + big, {}, {}, R"(<Label-rectangle id="0" width="50mm" height="25mm">)"));
       },
       0,
       {}},
      {"a text of 1000 pt in sixteen letters prints",
       [](const QDir& d) {
         // The box starts 100 mm above the label and spans 2000 x 400 mm; at 1000 pt, about 352.8
         // mm, each letter is far larger than the 60 x 40 mm label.
         return layoutIn(d, document(R"(<Object-text x="0mm" y="-100mm" w="2000mm" h="400mm">)"
                                     R"(<Span font_size="1000">ABCDEFGHIJKLMNOP</Span></Object-text>)"));
       },
       0,
       {}},
      {"a PNG of 30000 x 30000 pixels",
       [=](const QDir& d) {
         // 30000 x 30000 is 900 million pixels, above the 16.8 million a picture may have, which
         // 4096 x 4096 just fits.
         write(d.filePath(QStringLiteral("huge.png")), pngHeaderOnly(30000, 30000));
         return layoutIn(d, document(image(QStringLiteral("huge.png"))));
       },
       2,
       {"the image %1/huge.png is 30000 x 30000 pixels; a picture may have at most 16.8 million pixels"}},
      {"images by ../ and by absolute path print",
       [=](const QDir& d) {
         // The layout goes into a subfolder so that ../dot.png reaches the folder above; the
         // second image names the same file by its absolute path.
         QDir(d).mkdir(QStringLiteral("labels"));
         QImage dot(4, 4, QImage::Format_RGB32);
         dot.fill(Qt::black);
         dot.save(d.filePath(QStringLiteral("dot.png")));
         return layout(
             write(d.filePath(QStringLiteral("labels/label.glabels")),
                   document(image(QStringLiteral("../dot.png")) + image(d.filePath(QStringLiteral("dot.png"))))));
       },
       0,
       {}},
      {"a label of no width",
       [](const QDir& d) {
         return layoutIn(d, document({}, {}, {}, R"(<Label-rectangle id="0" width="0mm" height="40mm">)"));
       },
       2,
       {"<Label-rectangle> on line 4: width=\"0mm\" must be at least 1 mm"}},
      {"a label of -50 mm",
       [](const QDir& d) {
         return layoutIn(d, document({}, {}, {}, R"(<Label-rectangle id="0" width="60mm" height="-50mm">)"));
       },
       2,
       {"<Label-rectangle> on line 4: height=\"-50mm\" must be at least 1 mm"}},
      {"a label of 1e-30 mm",
       [](const QDir& d) {
         // 1e-30 mm is above zero yet under the 1 mm minimum, so it is refused like the zero and
         // negative lengths.
         return layoutIn(d, document({}, {}, {}, R"(<Label-rectangle id="0" width="1e-30mm" height="40mm">)"));
       },
       2,
       {"<Label-rectangle> on line 4: width=\"1e-30mm\" must be at least 1 mm"}},
      {"a barcode of 1e9 mm",
       [](const QDir& d) {
         // 1e9 mm is 1000 km, far above the 2 m any length may reach.
         return layoutIn(d, document(R"(<Object-barcode x="0mm" y="0mm" w="1e9mm" h="10mm" backend="built-in" )"
                                     R"(style="Code39" data="A"/>)"));
       },
       2,
       {"<Object-barcode> on line 6: w=\"1e9mm\" is not supported; lengths reach 2 m at most"}},
      {"an external entity in a text",
       [](const QDir& d) {
         // A SYSTEM entity naming a local file, referred to from inside a span.
         return layoutIn(d, document(text("<Span>&xxe;</Span>"), {},
                                     "<!DOCTYPE Glabels-document [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>\n"));
       },
       2,
       {"<!DOCTYPE> on line 2: the external entity xxe (\"file:///etc/passwd\") is not supported"}},
      {"a billion laughs",
       [](const QDir& d) {
         // Each of l1 to l9 holds ten references to the one before, so &l9; would expand to 10^9
         // copies of ha, two billion characters; the expected message is only a broken-XML report
         // naming the file.
         QByteArray dtd = "<!DOCTYPE Glabels-document [<!ENTITY l0 \"ha\">";
         for (int i = 1; i < 10; ++i)
           dtd += "<!ENTITY l" + QByteArray::number(i) + " \"" + ("&l" + QByteArray::number(i - 1) + ";").repeated(10) +
                  "\">";
         return layoutIn(d, document(text("<Span>&l9;</Span>"), {}, dtd + "]>\n"));
       },
       2,
       {"%1/label.glabels", "broken XML on line"}},
      {"the settings file is a FIFO",
       [](const QDir& d) {
         // Only the item code A-1 is passed, with no layout; the settings path is a pipe that
         // nothing writes.
         return Invocation{{QStringLiteral("A-1")}, fifo(d.filePath(QStringLiteral("guias.ini")))};
       },
       2,
       {"The settings file %1/guias.ini cannot be read: it is not a regular file"}},
      {"the settings file is /dev/zero",
       [](const QDir&) {
         return Invocation{{QStringLiteral("A-1")}, QStringLiteral("/dev/zero")};
       },
       2,
       {"The settings file /dev/zero cannot be read: it is not a regular file"}},
      {"the settings folder cannot be entered",
       [](const QDir& d) {
         d.mkdir(QStringLiteral("locked"));
         write(d.filePath(QStringLiteral("locked/guias.ini")), "[Connection]\nServer=127.0.0.1\n");
         // An empty permission set leaves only root able to enter the folder, hence asNobody for
         // this case.
         QFile::setPermissions(d.filePath(QStringLiteral("locked")), {});
         return Invocation{{QStringLiteral("A-1")}, d.filePath(QStringLiteral("locked/guias.ini"))};
       },
       2,
       {"The settings file %1/locked/guias.ini cannot be read: Permission denied"},
       true},
  };
}

// gtest calls this to print a parameter, so failures show the case's name instead of raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInputTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, RefusedOrBoundedInTimeAndMemoryWritingNothingOnRefusal) {
  const HostileCase& c = GetParam();
  // Removed with its contents when the test ends, which needs the locked folder's rights given
  // back first.
  QTemporaryDir temporary;
  // Open to the unprivileged user a case may run as.
  QFile::setPermissions(temporary.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther | QFile::WriteOther);
  const QDir dir(temporary.path());
  Invocation run = c.make(dir);
  // absent.ini is never created, so every run is handed a settings path that does not exist unless
  // its case made one.
  if (run.settings.isEmpty()) run.settings = dir.filePath(QStringLiteral("absent.ini"));
  const QString out = dir.filePath(QStringLiteral("out"));
  // Dropping to nobody needs root; run as any other user, the case already lacks the rights the
  // empty permissions take away.
  const bool asNobody = c.asNobody && getuid() == 0;
  const ProcessRun result = guiasPrint(
      run.arguments + QStringList{QStringLiteral("--png"), out, QStringLiteral("--dpi"), QStringLiteral("203")},
      run.settings, {}, [asNobody] {
        // Only async-signal-safe calls between fork and exec.
        boundHostileRun();
        // setgid comes before setuid because once the user id is dropped the process can no longer
        // change its group; exit code 99 marks a failed switch, apart from the tool's own codes.
        if (asNobody && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(99);
      });
  // Gives the owner back the locked folder so QTemporaryDir can remove it; for cases without that
  // folder the call just fails.
  QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(result.exitCode, c.exitCode) << "-1: killed, by a crash or the limits\n" << result.err.toStdString();
  for (const QString& words : c.says)
    EXPECT_TRUE(result.err.contains(words.arg(dir.path()))) << words.toStdString() << "\nin\n"
                                                            << result.err.left(2000).toStdString();
  // Any file whose name contains out counts, hidden ones included, so stray or partly written
  // outputs next to out are caught as well.
  const QStringList written = dir.entryList({QStringLiteral("*out*")}, QDir::Files | QDir::Hidden);
  // Every layout here has one label in a 1 x 1 layout, so a printing case must leave exactly one
  // page.
  if (c.exitCode == 0)
    EXPECT_EQ(written.size(), 1) << "one label page";
  else
    EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
}

// Test names keep only the letters and digits of each case's name, since gtest accepts few other
// characters there: "a label of -50 mm" becomes alabelof50mm.
INSTANTIATE_TEST_SUITE_P(Inputs, HostileInputTest, testing::ValuesIn(hostileCases()), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

}  // namespace

}  // namespace guias
