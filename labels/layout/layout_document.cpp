#include "labels/layout/layout_document.h"

#include "labels/layout/layout_error.h"
#include "labels/layout/layout_values.h"
#include "labels/template/band.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/line_view.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"
#include "labels/template/picture_view.h"
#include "labels/template/shape_view.h"
#include "units/units.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace guias {

namespace {

constexpr auto documentNamespace = "http://glabels.org/xmlns/3.0/";
// A larger document (or one that inflates to more) is refused unread: no
// label layout comes near it.
constexpr qint64 maxDocumentBytes = 64 * 1024 * 1024;

// One element of the document, or a piece of text between elements.
struct Node {
  QString name;  // empty for text
  QString text;
  QXmlStreamAttributes attributes;
  qint64 line = 0;
  std::vector<Node> children;

  bool isText() const { return name.isEmpty(); }
  bool has(const char* attribute) const { return attributes.hasAttribute(QLatin1String(attribute)); }
  QString value(const char* attribute) const { return attributes.value(QLatin1String(attribute)).toString(); }
};

// Where a refusal points: the file, and the element with its line.
class Refusal {
 public:
  explicit Refusal(QString path) : m_path(std::move(path)) {}

  [[noreturn]] void fail(const QString& what) const {
    throw LayoutError(QStringLiteral("The label layout %1 cannot be used: %2").arg(m_path, what));
  }
  [[noreturn]] void fail(const Node& node, const QString& what) const {
    fail(QStringLiteral("<%1> on line %2: %3").arg(node.name).arg(node.line).arg(what));
  }
  const QString& path() const { return m_path; }

 private:
  QString m_path;
};

// The document's elements as a tree; whitespace between elements kept, as
// text spans need it.
Node parseDocument(const QByteArray& xml, const Refusal& refusal) {
  QXmlStreamReader reader(xml);
  Node root;
  std::vector<Node*> open{&root};
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (open.size() == 1 && reader.namespaceUri() != QLatin1String(documentNamespace))
        refusal.fail(QStringLiteral("it is not a gLabels 3 document (namespace %1)").arg(documentNamespace));
      Node node;
      node.name = reader.name().toString();
      node.attributes = reader.attributes();
      node.line = reader.lineNumber();
      open.back()->children.push_back(std::move(node));
      open.push_back(&open.back()->children.back());
    } else if (token == QXmlStreamReader::EndElement) {
      open.pop_back();
    } else if (token == QXmlStreamReader::Characters && open.size() > 1) {
      Node text;
      text.text = reader.text().toString();
      text.line = reader.lineNumber();
      open.back()->children.push_back(std::move(text));
    }
  }
  if (reader.hasError())
    refusal.fail(QStringLiteral("broken XML on line %1: %2").arg(reader.lineNumber()).arg(reader.errorString()));
  if (root.children.size() != 1 || root.children.front().name != u"Glabels-document")
    refusal.fail(QStringLiteral("it is not a gLabels 3 document (no <Glabels-document>)"));
  return std::move(root.children.front());
}

QByteArray readDocumentBytes(const Refusal& refusal) {
  QFile file(refusal.path());
  if (!file.open(QIODevice::ReadOnly)) refusal.fail(QStringLiteral("it cannot be read: %1").arg(file.errorString()));
  if (file.size() > maxDocumentBytes) refusal.fail(QStringLiteral("it is larger than 64 MiB"));
  const std::optional<QByteArray> bytes = inflatedDocument(file.readAll());
  if (!bytes) refusal.fail(QStringLiteral("its gzip compression is broken"));
  if (bytes->size() > maxDocumentBytes) refusal.fail(QStringLiteral("it inflates to more than 64 MiB"));
  return *bytes;
}

std::vector<const Node*> elements(const Node& parent) {
  std::vector<const Node*> found;
  for (const Node& child : parent.children)
    if (!child.isText()) found.push_back(&child);
  return found;
}

// Reads the values of one element, refusing what it cannot take.
class Attributes {
 public:
  Attributes(const Node& node, const Refusal& refusal) : m_node(node), m_refusal(refusal) {}

  bool has(const char* name) const { return m_node.has(name); }
  QString text(const char* name) const {
    if (!has(name)) fail(QStringLiteral("the attribute %1 is missing").arg(QLatin1String(name)));
    return m_node.value(name);
  }
  double length(const char* name) const {
    return checked(layoutLength(text(name)), name, "a length in mm, cm, in or pt");
  }
  double length(const char* name, double fallback) const { return has(name) ? length(name) : fallback; }
  double number(const char* name, double fallback) const {
    if (!has(name)) return fallback;
    bool ok = false;
    const double value = text(name).toDouble(&ok);
    return checked(ok ? std::optional<double>(value) : std::nullopt, name, "a number");
  }
  bool boolean(const char* name, bool fallback) const {
    return has(name) ? checked(layoutBoolean(text(name)), name, "True or False") : fallback;
  }
  Color color(const char* name, Color fallback) const {
    return has(name) ? checked(layoutColor(text(name)), name, "an opaque or fully transparent colour 0xRRGGBBAA")
                     : fallback;
  }
  // Attributes whose only supported value is their default.
  void refuseSet(const char* name, const QString& why) const {
    if (has(name) && !text(name).isEmpty()) fail(QStringLiteral("%1 is not supported").arg(why));
  }
  void refuseTrue(const char* name, const QString& why) const {
    if (boolean(name, false)) fail(QStringLiteral("%1 is not supported").arg(why));
  }

  [[noreturn]] void fail(const QString& what) const { m_refusal.fail(m_node, what); }

 private:
  template <class T>
  T checked(const std::optional<T>& value, const char* name, const char* kind) const {
    if (!value)
      fail(QStringLiteral("%1=\"%2\" is not %3").arg(QLatin1String(name), m_node.value(name), QLatin1String(kind)));
    return *value;
  }

  const Node& m_node;
  const Refusal& m_refusal;
};

// An object's place on the page: its box turned by the affine a0..a3 and
// moved by x + a4, y + a5, in report units.
struct Placement {
  QRectF bounds;      // the turned box's bounds on the page
  int clockwise = 0;  // quarter turn on the page: 0, 90, 180, 270
  double a[6] = {1, 0, 0, 1, 0, 0};

  QPointF map(double x, double y) const { return {a[0] * x + a[2] * y + a[4], a[1] * x + a[3] * y + a[5]}; }
  // Degrees counter-clockwise, as our objects turn.
  int counterClockwise() const { return (360 - clockwise) % 360; }
};

Placement place(const Attributes& attributes, QPointF origin, double width, double height) {
  Placement p;
  const char* names[] = {"a0", "a1", "a2", "a3", "a4", "a5"};
  for (int i = 0; i < 6; ++i) p.a[i] = attributes.number(names[i], p.a[i]);
  // a4, a5 are in points, as the designer's drawing unit.
  p.a[4] *= mmPerInch / 72.0 * unitsPerMm;
  p.a[5] *= mmPerInch / 72.0 * unitsPerMm;
  const std::optional<int> turn = quarterTurnClockwise(p.a[0], p.a[1], p.a[2], p.a[3]);
  if (!turn)
    attributes.fail(QStringLiteral("the transform a0..a3 = %1 %2 %3 %4 is not a quarter turn; only turns by 0, 90, "
                                   "180 or 270 degrees without scaling are supported")
                        .arg(p.a[0])
                        .arg(p.a[1])
                        .arg(p.a[2])
                        .arg(p.a[3]));
  p.clockwise = *turn;
  const QPointF corners[] = {p.map(0, 0), p.map(width, 0), p.map(0, height), p.map(width, height)};
  double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
  for (const QPointF& c : corners) {
    left = std::min(left, c.x());
    right = std::max(right, c.x());
    top = std::min(top, c.y());
    bottom = std::max(bottom, c.y());
  }
  p.bounds = QRectF(QPointF(left, top) + origin, QPointF(right, bottom) + origin);
  return p;
}

// The font and colour of a text, from its span and the spans inside it.
struct SpanStyle {
  QString family;
  double points = 0;
  bool bold = false;
  bool italic = false;
  Color color = clBlack;
  double lineSpacing = 1;

  bool operator==(const SpanStyle&) const = default;
};

// gLabels' own values for what a span leaves out.
SpanStyle defaultSpanStyle() { return {QStringLiteral("Sans"), 14, false, false, clBlack, 1}; }

SpanStyle spanStyle(const Node& span, SpanStyle style, const Refusal& refusal) {
  const Attributes a(span, refusal);
  a.refuseSet("color_field", QStringLiteral("a text colour taken from a merge field"));
  if (a.has("font_family")) style.family = a.text("font_family");
  if (a.has("font_size")) {
    bool ok = false;
    style.points = a.text("font_size").toDouble(&ok);
    if (!ok || style.points <= 0)
      a.fail(QStringLiteral("font_size=\"%1\" is not a size in points").arg(a.text("font_size")));
  }
  if (a.has("font_weight")) {
    const QString weight = a.text("font_weight");
    if (weight.compare(u"Bold", Qt::CaseInsensitive) == 0)
      style.bold = true;
    else if (weight.compare(u"Regular", Qt::CaseInsensitive) == 0 ||
             weight.compare(u"Normal", Qt::CaseInsensitive) == 0)
      style.bold = false;
    else
      a.fail(QStringLiteral("font_weight=\"%1\" is not supported; Regular and Bold are").arg(weight));
  }
  style.italic = a.boolean("font_italic", style.italic);
  style.color = a.color("color", style.color);
  if (style.color == clNone) a.fail(QStringLiteral("a transparent text colour is not supported"));
  style.lineSpacing = a.number("line_spacing", style.lineSpacing);
  if (style.lineSpacing <= 0) a.fail(QStringLiteral("line_spacing must be above 0"));
  return style;
}

// A text's content as memo lines: fixed text as it is, a merge field as a
// data reference to the item query's column between Open and Close.
struct SpanText {
  QStringList lines{QString()};
  QString fixed;  // every fixed character, to choose delimiters that none of them is
  struct Piece {
    bool field = false;
    QString text;
  };
  std::vector<std::vector<Piece>> pieces{{}};
};

void collectSpan(const Node& span, const SpanStyle& outer, SpanText& text, const Refusal& refusal) {
  for (const Node& child : span.children) {
    if (child.isText()) {
      text.pieces.back().push_back({false, child.text});
      text.fixed += child.text;
    } else if (child.name == u"Field") {
      const QString name = Attributes(child, refusal).text("name");
      if (name.isEmpty() || name.contains(u'"'))
        refusal.fail(child, QStringLiteral("a field name must be a column name"));
      text.pieces.back().push_back({true, name});
    } else if (child.name == u"NL") {
      text.pieces.emplace_back();
    } else if (child.name == u"Span") {
      if (spanStyle(child, outer, refusal) != outer)
        refusal.fail(child, QStringLiteral("a text with more than one font, size, weight or colour is not supported; "
                                           "give the whole text one style"));
      collectSpan(child, outer, text, refusal);
    } else {
      refusal.fail(child, QStringLiteral("this element is not supported inside a text"));
    }
  }
}

// Two characters no fixed text of the memo holds, as its expression delimiters.
std::pair<QChar, QChar> delimitersAvoiding(const QString& fixed) {
  const std::pair<QChar, QChar> choices[] = {{u'[', u']'}, {u'{', u'}'}, {QChar(0xE000), QChar(0xE001)}};
  for (const auto& choice : choices)
    if (!fixed.contains(choice.first) && !fixed.contains(choice.second)) return choice;
  return {QChar(0xE002), QChar(0xE003)};
}

Font fontOf(const SpanStyle& style) {
  Font font;
  font.name = style.family;
  font.height = -roundToInt(style.points * reportPixelsPerInch / 72.0);
  font.color = style.color;
  if (style.bold) font.style |= FontStyle::Bold;
  if (style.italic) font.style |= FontStyle::Italic;
  return font;
}

// The designer steps a text's lines by its font's line height (ascent and
// descent) times line_spacing; our drawer steps them by the font's size plus
// lineSpacing. Without a font database (no application object) the line
// height is taken as 1.15 times the size, near that of common sans faces.
double lineSpacingUnits(const SpanStyle& style, const Font& font) {
  double heightPerSize = 1.15;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QFont face(style.family);
    face.setPixelSize(1000);
    face.setBold(style.bold);
    face.setItalic(style.italic);
    heightPerSize = QFontMetricsF(face).height() / 1000;
  }
  const double pointsToUnits = reportPixelsPerInch / 72.0;
  return style.lineSpacing * heightPerSize * style.points * pointsToUnits - font.size() * pointsToUnits;
}

// The designer sets a text 3 points in from the left and right of its box,
// its first line's top at the box's top.
constexpr double textMarginUnits = 3.0 * reportPixelsPerInch / 72.0;

struct BarcodeStyle {
  const char* backend;
  const char* style;
  BarcodeType type;
};

// gLabels' backend/style names of the symbologies we draw.
const BarcodeStyle barcodeStyles[] = {
    {"built-in", "Code39", BarcodeType::Code39},
    {"built-in", "EAN-13", BarcodeType::CodeEAN13},
    {"built-in", "EAN-8", BarcodeType::CodeEAN8},
    {"built-in", "UPC-A", BarcodeType::CodeUPC_A},
    {"gnu-barcode", "Code39", BarcodeType::Code39},
    {"gnu-barcode", "EAN-13", BarcodeType::CodeEAN13},
    {"gnu-barcode", "EAN-8", BarcodeType::CodeEAN8},
    {"gnu-barcode", "UPC-A", BarcodeType::CodeUPC_A},
    {"gnu-barcode", "Code128", BarcodeType::Code128B},
    {"gnu-barcode", "Code128B", BarcodeType::Code128B},
    {"gnu-barcode", "Code128C", BarcodeType::Code128B},
    {"gnu-barcode", "I25", BarcodeType::Code_2_5_interleaved},
    {"zint", "C39", BarcodeType::Code39},
    {"zint", "C128", BarcodeType::Code128B},
    {"zint", "C128B", BarcodeType::Code128B},
    {"zint", "I25", BarcodeType::Code_2_5_interleaved},
    {"zint", "EAN13", BarcodeType::CodeEAN13},
    {"zint", "EAN8", BarcodeType::CodeEAN8},
    {"zint", "UPCA", BarcodeType::CodeUPC_A},
    {"zint", "DM", BarcodeType::CodeDataMatrix},
    {"zint", "DMTX", BarcodeType::CodeDataMatrix},
    {"zint", "QR", BarcodeType::CodeQR},
    {"libiec16022", "IEC16022", BarcodeType::CodeDataMatrix},
    {"libqrencode", "IEC18004", BarcodeType::CodeQR},
    {"qrencode", "IEC18004", BarcodeType::CodeQR},
    {"qrencode", "QR", BarcodeType::CodeQR},
};

std::optional<BarcodeType> barcodeType(const QString& backend, const QString& style) {
  for (const BarcodeStyle& s : barcodeStyles)
    if (backend == QLatin1String(s.backend) && style == QLatin1String(s.style)) return s.type;
  return std::nullopt;
}

QString dataReference(const QString& field) {
  return QStringLiteral("%1.\"%2\"").arg(QLatin1String(LabelNames::dataSet), field);
}

// A PNG or JPEG as it is, or an SVG drawn into Pixels.
QImage decodeImage(const QByteArray& bytes, QSize pixels) {
  QImage image;
  if (!bytes.contains("<svg")) return image.loadFromData(bytes) ? image : QImage();
  QSvgRenderer svg(bytes);
  if (!svg.isValid()) return {};
  image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  svg.render(&painter);
  return image;
}

// An image serialised as GdkPixdata (big-endian header, 8-bit RGB or RGBA
// samples, raw or run-length encoded), as the designer embeds pictures.
QImage pixdataImage(const QByteArray& bytes) {
  const auto word = [&](int index) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData()) + 4 * index;
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
  };
  if (bytes.size() < 24 || word(0) != 0x47646b50) return {};
  const quint32 type = word(2), width = word(4), height = word(5);
  quint32 rowstride = word(3);
  const int channels = (type & 0xff) == 1 ? 3 : (type & 0xff) == 2 ? 4 : 0;
  const quint32 encoding = type & 0x0f000000;
  if (channels == 0 || (type & 0xff00) != 0x0100 || width == 0 || height == 0 || width > 20000 || height > 20000)
    return {};
  QByteArray pixels;
  const QByteArray body = bytes.mid(24);
  if (encoding == 0x01000000) {
    pixels = body;
  } else if (encoding == 0x02000000) {
    const qsizetype wanted = qsizetype(width) * height * channels;
    for (qsizetype i = 0; i < body.size() && pixels.size() < wanted;) {
      const int n = static_cast<unsigned char>(body[i++]);
      if (n & 0x80) {
        const QByteArray pixel = body.mid(i, channels);
        i += channels;
        for (int k = 0; k < (n & 0x7f); ++k) pixels += pixel;
      } else {
        pixels += body.mid(i, qsizetype(n) * channels);
        i += qsizetype(n) * channels;
      }
    }
    rowstride = width * channels;
  } else {
    return {};
  }
  if (pixels.size() < qsizetype(rowstride) * (height - 1) + qsizetype(width) * channels) return {};
  const QImage view(reinterpret_cast<const uchar*>(pixels.constData()), int(width), int(height), int(rowstride),
                    channels == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
  return view.copy();
}

// Builds the report from the document's tree.
class LayoutBuilder {
 public:
  explicit LayoutBuilder(const Refusal& refusal) : m_refusal(refusal) {}

  std::unique_ptr<Report> build(const Node& document) {
    auto report = makeReport();
    const Node* templateNode = nullptr;
    const Node* objects = nullptr;
    for (const Node* node : elements(document)) {
      if (node->name == u"Template") {
        templateNode = once(templateNode, node);
      } else if (node->name == u"Objects") {
        objects = once(objects, node);
      } else if (node->name == u"Merge" || node->name == u"Data") {
        // Merge names the designer's own data source; ours is the item query.
        // Data holds embedded images, read where an image names them.
        if (node->name == u"Data") m_data = node;
      } else {
        m_refusal.fail(*node, QStringLiteral("this element is not supported"));
      }
    }
    if (!templateNode) m_refusal.fail(QStringLiteral("it has no <Template>"));
    if (!objects) m_refusal.fail(QStringLiteral("it has no <Objects>"));
    readTemplate(*templateNode, *report);
    readObjects(*objects);
    return report;
  }

 private:
  const Node* once(const Node* seen, const Node* node) const {
    if (seen) m_refusal.fail(*node, QStringLiteral("a document holds one of these; this is a second one"));
    return node;
  }

  std::unique_ptr<Report> makeReport() {
    auto report = std::make_unique<Report>();
    report->setName(QString::fromLatin1(LabelNames::report));
    report->addDataset(QString::fromLatin1(LabelNames::dataSet));
    report->printOptions.printer = QStringLiteral("Default");
    report->printOptions.printOnSheet = 0;
    auto data = std::make_unique<DataPage>();
    data->setName(QString::fromLatin1(LabelNames::dataPage));
    data->setParent(report.get());
    data.release();
    return report;
  }

  void readTemplate(const Node& node, Report& report) {
    const Node* label = nullptr;
    for (const Node* child : elements(node)) {
      if (child->name == u"Meta") continue;
      if (!child->name.startsWith(u"Label-")) m_refusal.fail(*child, QStringLiteral("this element is not supported"));
      label = once(label, child);
    }
    if (!label) m_refusal.fail(node, QStringLiteral("it describes no label"));
    const QSizeF labelSize = readLabel(*label);
    const Attributes a(node, m_refusal);
    QSizeF sheet = labelSize;
    if (a.has("width") || a.has("height")) {
      sheet = QSizeF(a.length("width"), a.length("height"));
    } else if (a.has("size") && a.text("size") != u"Other" && !a.text("size").isEmpty()) {
      a.fail(QStringLiteral("the paper size \"%1\" is not supported; give the sheet's width and height")
                 .arg(a.text("size")));
    }
    auto page = std::make_unique<ReportPage>();
    page->setName(QString::fromLatin1(LabelNames::page));
    page->setPaperWidth(sheet.width() / unitsPerMm);
    page->setPaperHeight(sheet.height() / unitsPerMm);
    page->setPaperSize(customPaperSize);
    auto band = std::make_unique<MasterData>();
    band->setName(QString::fromLatin1(LabelNames::band));
    band->setBounds(0, 0, page->layoutWidth(), page->layoutHeight());
    band->setDataSetName(QString::fromLatin1(LabelNames::dataSet));
    m_band = band.get();
    band.release()->setParent(page.get());
    page.release()->setParent(&report);
  }

  // The label's size, and where the one label sits on its sheet.
  QSizeF readLabel(const Node& label) {
    const Attributes a(label, m_refusal);
    QSizeF size;
    if (label.name == u"Label-rectangle" || label.name == u"Label-ellipse") {
      size = QSizeF(a.length("width"), a.length("height"));
    } else if (label.name == u"Label-round") {
      size = QSizeF(2 * a.length("radius"), 2 * a.length("radius"));
    } else {
      m_refusal.fail(label, QStringLiteral("this label shape is not supported"));
    }
    const Node* layout = nullptr;
    for (const Node* child : elements(label)) {
      if (child->name.startsWith(u"Markup-")) continue;  // the designer's guide lines, never printed
      if (child->name != u"Layout") m_refusal.fail(*child, QStringLiteral("this element is not supported"));
      if (layout) m_refusal.fail(*child, sheetRefusal());
      layout = child;
    }
    if (!layout) m_refusal.fail(label, QStringLiteral("it has no <Layout>"));
    const Attributes l(*layout, m_refusal);
    if (l.text("nx") != u"1" || l.text("ny") != u"1") l.fail(sheetRefusal());
    m_origin = QPointF(l.length("x0", 0), l.length("y0", 0));
    return size;
  }

  static QString sheetRefusal() {
    return QStringLiteral(
        "sheets of several labels per page are not supported; use a template of one label per page, "
        "as roll label printers print");
  }

  void readObjects(const Node& objects) {
    if (Attributes(objects, m_refusal).boolean("rotate", false))
      m_refusal.fail(objects, QStringLiteral("a label turned on its sheet (rotate=\"True\") is not supported"));
    for (const Node* node : elements(objects)) readObject(*node);
  }

  void readObject(const Node& node) {
    const Attributes a(node, m_refusal);
    a.refuseTrue("shadow", QStringLiteral("a shadow"));
    if (!elements(node).empty() && node.name != u"Object-text")
      m_refusal.fail(*elements(node).front(), QStringLiteral("this element is not supported here"));
    if (node.name == u"Object-text")
      readText(node, a);
    else if (node.name == u"Object-barcode")
      readBarcode(a);
    else if (node.name == u"Object-box")
      readShape(a, ShapeKind::Rectangle);
    else if (node.name == u"Object-ellipse")
      readShape(a, ShapeKind::Ellipse);
    else if (node.name == u"Object-line")
      readLine(a);
    else if (node.name == u"Object-image")
      readImage(a);
    else
      m_refusal.fail(node, QStringLiteral("this object is not supported"));
  }

  // A line's width and colour; no line at all when either is nothing.
  std::pair<double, Color> line(const Attributes& a) const {
    a.refuseSet("line_color_field", QStringLiteral("a line colour taken from a merge field"));
    const double width = a.length("line_width", 1.0 * reportPixelsPerInch / 72.0);
    const Color color = a.color("line_color", clBlack);
    if (width < 0) a.fail(QStringLiteral("line_width must not be negative"));
    return color == clNone ? std::pair<double, Color>{0, clNone} : std::pair<double, Color>{width, color};
  }

  void readShape(const Attributes& a, ShapeKind kind) {
    a.refuseSet("fill_color_field", QStringLiteral("a fill colour taken from a merge field"));
    auto shape = std::make_unique<ShapeView>();
    shape->setName(nextName(kind == ShapeKind::Rectangle ? QStringLiteral("Box") : QStringLiteral("Ellipse")));
    shape->shape = kind;
    std::tie(shape->lineWidth, shape->lineColor) = line(a);
    shape->fillColor = a.color("fill_color", clNone);
    // Turned by quarter turns, a box or an ellipse is one of the same kind
    // over its turned bounds; the line is centred on its edge, as the designer draws it.
    attach(std::move(shape), place(a, origin(a), a.length("w"), a.length("h")).bounds);
  }

  void readLine(const Attributes& a) {
    auto view = std::make_unique<LineView>();
    view->setName(nextName(QStringLiteral("Line")));
    std::tie(view->lineWidth, view->lineColor) = line(a);
    const Placement p = place(a, origin(a), 0, 0);
    const QPointF start = p.map(0, 0) + origin(a);
    const QPointF end = p.map(a.length("dx"), a.length("dy")) + origin(a);
    view->rising = (end.x() - start.x()) * (end.y() - start.y()) < 0;
    attach(std::move(view), QRectF(start, end).normalized());
  }

  void readImage(const Attributes& a) {
    a.refuseSet("field", QStringLiteral("an image taken from a merge field"));
    auto view = std::make_unique<PictureView>();
    view->setName(nextName(QStringLiteral("Image")));
    const Placement p = place(a, origin(a), a.length("w"), a.length("h"));
    view->rotation = p.counterClockwise();
    view->picture = picture(a, a.length("w"), a.length("h"));
    attach(std::move(view), p.bounds);
  }

  // The image an Object-image names: embedded in the document's Data, or a
  // file beside the document. SVG is drawn at 600 dpi for the object's size.
  QImage picture(const Attributes& a, double widthUnits, double heightUnits) const {
    const QString src = a.text("src");
    const QSize pixels(std::max(1, roundToInt(widthUnits / reportPixelsPerInch * 600)),
                       std::max(1, roundToInt(heightUnits / reportPixelsPerInch * 600)));
    if (m_data)
      for (const Node* data : elements(*m_data))
        if (data->value("name") == src) return embeddedImage(*data, pixels);
    const QString path = QFileInfo(QFileInfo(m_refusal.path()).absoluteDir(), src).absoluteFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) a.fail(QStringLiteral("the image %1 cannot be read").arg(path));
    const QImage image = decodeImage(file.readAll(), pixels);
    if (image.isNull()) a.fail(QStringLiteral("the image %1 is neither PNG, JPEG nor SVG").arg(path));
    return image;
  }

  QImage embeddedImage(const Node& data, QSize pixels) const {
    QString content;
    for (const Node& child : data.children) content += child.text;
    QImage image;
    if (data.name == u"File") {
      image = decodeImage(content.toUtf8(), pixels);
    } else if (data.name == u"Pixdata") {
      image = pixdataImage(QByteArray::fromBase64(content.toLatin1()));
    }
    if (image.isNull()) m_refusal.fail(data, QStringLiteral("this embedded image cannot be read"));
    return image;
  }

  QString nextName(const QString& kind) { return kind + QString::number(++m_counts[kind]); }

  QPointF origin(const Attributes& a) const { return m_origin + QPointF(a.length("x"), a.length("y")); }

  template <class T>
  T* attach(std::unique_ptr<T> view, const QRectF& bounds) {
    view->setBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    view->setParent(m_band);
    return view.release();
  }

  void readText(const Node& node, const Attributes& a) {
    a.refuseTrue("auto_shrink", QStringLiteral("shrinking a text to fit (auto_shrink)"));
    const std::vector<const Node*> spans = elements(node);
    if (spans.size() != 1 || spans.front()->name != u"Span") a.fail(QStringLiteral("a text holds exactly one <Span>"));
    const SpanStyle style = spanStyle(*spans.front(), defaultSpanStyle(), m_refusal);
    SpanText text;
    collectSpan(*spans.front(), style, text, m_refusal);

    auto memo = std::make_unique<MemoView>();
    memo->setName(nextName(QStringLiteral("Text")));
    const auto [open, close] = delimitersAvoiding(text.fixed);
    memo->expressionDelimiters = QString(open) + u',' + close;
    QStringList lines;
    for (const auto& line : text.pieces) {
      QString joined;
      for (const SpanText::Piece& piece : line)
        joined += piece.field ? open + dataReference(piece.text) + close : piece.text;
      lines << joined;
    }
    memo->memo = lines;
    memo->setParentFont(false);
    memo->setFont(fontOf(style));
    memo->hAlign = horizontal(a);
    memo->vAlign = vertical(a);
    memo->gapX = textMarginUnits;
    memo->gapY = 0;
    memo->lineSpacing = lineSpacingUnits(style, memo->font());
    const Placement p = place(a, origin(a), a.length("w"), a.length("h"));
    // Our text drawer lays lines out level only.
    if (p.clockwise != 0)
      a.fail(QStringLiteral("a turned text is not supported; only barcodes, shapes and images turn"));
    attach(std::move(memo), p.bounds);
  }

  static HAlign horizontal(const Attributes& a) {
    const QString justify = a.has("justify") ? a.text("justify") : QStringLiteral("Left");
    if (justify == u"Left") return HAlign::Left;
    if (justify == u"Center") return HAlign::Center;
    if (justify == u"Right") return HAlign::Right;
    a.fail(QStringLiteral("justify=\"%1\" is not supported; Left, Center and Right are").arg(justify));
  }

  static VAlign vertical(const Attributes& a) {
    const QString valign = a.has("valign") ? a.text("valign") : QStringLiteral("Top");
    if (valign == u"Top") return VAlign::Top;
    if (valign == u"Center") return VAlign::Center;
    if (valign == u"Bottom") return VAlign::Bottom;
    a.fail(QStringLiteral("valign=\"%1\" is not supported; Top, Center and Bottom are").arg(valign));
  }

  void readBarcode(const Attributes& a) {
    a.refuseSet("color_field", QStringLiteral("a barcode colour taken from a merge field"));
    const std::optional<BarcodeType> type = barcodeType(a.text("backend"), a.text("style"));
    if (!type) a.fail(QStringLiteral("the symbology %1/%2 is not supported").arg(a.text("backend"), a.text("style")));
    const Color color = a.color("color", clBlack);
    if (color != clBlack) a.fail(QStringLiteral("a barcode colour other than black is not supported"));

    auto barcode = std::make_unique<BarcodeView>();
    barcode->setName(nextName(QStringLiteral("Barcode")));
    barcode->barType = *type;
    barcode->showText = a.boolean("text", true);
    barcode->calcCheckSum = a.boolean("checksum", false);
    barcode->expression.clear();
    if (a.has("field") && !a.text("field").isEmpty()) {
      if (a.text("field").contains(u'"')) a.fail(QStringLiteral("a field name must be a column name"));
      barcode->setDataSetName(QString::fromLatin1(LabelNames::dataSet));
      barcode->dataField = a.text("field");
    } else {
      barcode->text = a.has("data") ? a.text("data") : QString();
    }
    barcode->fitToBounds = true;
    const Placement p = place(a, origin(a), a.length("w"), a.length("h"));
    barcode->rotation = p.counterClockwise();
    attach(std::move(barcode), p.bounds);
  }

  const Refusal& m_refusal;
  const Node* m_data = nullptr;
  MasterData* m_band = nullptr;
  QPointF m_origin;
  QHash<QString, int> m_counts;
};

}  // namespace

std::unique_ptr<Report> readLayoutDocument(const QString& path) {
  const Refusal refusal(path);
  const Node document = parseDocument(readDocumentBytes(refusal), refusal);
  return LayoutBuilder(refusal).build(document);
}

}  // namespace guias
