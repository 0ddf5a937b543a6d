#include "labels/layout/layout_document.h"

#include "files/bounded_file.h"
#include "labels/layout/bounded_xml_reader.h"
#include "labels/layout/layout_error.h"
#include "labels/layout/layout_image.h"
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
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QTransform>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace guias {

namespace {

constexpr auto documentNamespace = "http://glabels.org/xmlns/3.0/";
// A larger document (or one that inflates to more) is refused unread: no
// label layout comes near it, embedded pictures included.
constexpr qint64 maxDocumentBytes = 16 * 1024 * 1024;
// The designer nests a document's elements five or six deep.
constexpr int maxDocumentDepth = 64;
// Elements, attributes and texts of a document: each costs memory in the tree read.
constexpr qint64 maxDocumentNodes = 500000;
// The image files a document names, together.
constexpr qint64 maxImageFileBytes = 64 * 1024 * 1024;
// The designer gives an element some twenty attributes.
constexpr int maxElementAttributes = 100;
// Distinct font families of a document's texts: each is looked up in the
// system's fonts, for the layout and again for every page drawn.
constexpr int maxFontFamilies = 32;
// A length may reach this far on either side: a label larger than 2 m, or an
// object of such a size, is a slip of the designer's hand or no label at all.
constexpr double maxLengthMm = 2000;
// A label or sheet is at least this large: below it nothing prints.
constexpr double minSizeMm = 1;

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

// A text's font size in points, and its line spacing in lines.
constexpr double maxFontPoints = 1000;
constexpr double maxLineSpacing = 10;

// Where a refusal points: the file, and the element with its line.
class Refusal {
 public:
  explicit Refusal(QString path) : m_path(std::move(path)) {}

  [[noreturn]] void fail(const QString& what) const {
    throw LayoutError(QStringLiteral("The label layout %1 cannot be used: %2").arg(m_path, what));
  }
  [[noreturn]] void fail(const Node& node, const QString& what) const { fail(node.name, node.line, what); }
  [[noreturn]] void fail(const QString& element, qint64 line, const QString& what) const {
    fail(QStringLiteral("<%1> on line %2: %3").arg(element).arg(line).arg(what));
  }
  [[noreturn]] void unreadable(const QString& why) const {
    throw LayoutError(QStringLiteral("The label layout %1 cannot be read: %2").arg(m_path, why));
  }
  const QString& path() const { return m_path; }

 private:
  QString m_path;
};

// The document's elements as a tree; whitespace between elements kept, as
// text spans need it.
Node parseDocument(const QByteArray& xml, const Refusal& refusal) {
  BoundedXmlReader bounded(xml, {maxDocumentDepth, maxDocumentNodes, maxElementAttributes});
  const QXmlStreamReader& reader = bounded.reader();
  Node root;
  std::vector<Node*> open{&root};
  while (!bounded.atEnd()) {
    const QXmlStreamReader::TokenType token = bounded.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (open.size() == 1 && reader.namespaceUri() != QLatin1String(documentNamespace))
        refusal.fail(QStringLiteral("it is not a gLabels 3 document (namespace %1)").arg(documentNamespace));
      Node node;
      node.name = reader.name().toString();
      // The reader's own list keeps room for many attributes; a copy of it
      // for every element would hold that room many times over.
      if (!reader.attributes().isEmpty()) {
        node.attributes = reader.attributes();
        node.attributes.squeeze();
      }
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
  if (!bounded.problem().isEmpty()) {
    if (bounded.problemElement().isEmpty()) refusal.fail(bounded.problem());
    refusal.fail(bounded.problemElement(), bounded.problemLine(), bounded.problem());
  }
  if (reader.hasError())
    refusal.fail(QStringLiteral("broken XML on line %1: %2").arg(reader.lineNumber()).arg(reader.errorString()));
  if (root.children.size() != 1 || root.children.front().name != u"Glabels-document")
    refusal.fail(QStringLiteral("it is not a gLabels 3 document (no <Glabels-document>)"));
  return std::move(root.children.front());
}

QByteArray readDocumentBytes(const Refusal& refusal) {
  const BoundedFile file = readBoundedFile(refusal.path(), maxDocumentBytes, Compression::GzipWhenMarked);
  if (!file.read()) refusal.unreadable(file.refusal);
  return file.bytes;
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
    const double units = checked(layoutLength(text(name)), name, "a length in mm, cm, in or pt");
    if (!(std::abs(units) <= maxLengthMm * unitsPerMm))
      fail(
          QStringLiteral("%1=\"%2\" is not supported; lengths reach 2 m at most").arg(QLatin1String(name), text(name)));
    return units;
  }
  // A label's or sheet's size.
  double size(const char* name) const {
    const double units = length(name);
    if (units < minSizeMm * unitsPerMm)
      fail(QStringLiteral("%1=\"%2\" must be at least 1 mm").arg(QLatin1String(name), text(name)));
    return units;
  }
  double length(const char* name, double fallback) const { return has(name) ? length(name) : fallback; }
  double number(const char* name, double fallback) const {
    if (!has(name)) return fallback;
    bool ok = false;
    const double value = text(name).toDouble(&ok);
    return checked(ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt, name, "a number");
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
  if (std::abs(p.a[4]) > maxLengthMm * unitsPerMm || std::abs(p.a[5]) > maxLengthMm * unitsPerMm)
    attributes.fail(QStringLiteral("a move a4, a5 of more than 2 m is not supported"));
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
    if (!ok || !(style.points > 0 && style.points <= maxFontPoints))
      a.fail(QStringLiteral("font_size=\"%1\" is not a size in points above 0 and up to %2")
                 .arg(a.text("font_size"))
                 .arg(maxFontPoints));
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
  if (!(style.lineSpacing > 0 && style.lineSpacing <= maxLineSpacing))
    a.fail(QStringLiteral("line_spacing must be above 0 and at most %1").arg(maxLineSpacing));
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

// Two characters no fixed text of the memo holds, as its expression
// delimiters; nothing when the fixed text holds one of every pair.
std::optional<std::pair<QChar, QChar>> delimitersAvoiding(const QString& fixed) {
  const std::pair<QChar, QChar> choices[] = {
      {u'[', u']'}, {u'{', u'}'}, {QChar(0xE000), QChar(0xE001)}, {QChar(0xE002), QChar(0xE003)}};
  for (const auto& choice : choices)
    if (!fixed.contains(choice.first) && !fixed.contains(choice.second)) return choice;
  return std::nullopt;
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
double lineSpacingUnits(const SpanStyle& style, const Font& font, double heightPerSize) {
  const double pointsToUnits = reportPixelsPerInch / 72.0;
  return style.lineSpacing * heightPerSize * style.points * pointsToUnits - font.size() * pointsToUnits;
}

// A font's line height per unit of size, looked up once per face of a document.
class LineHeights {
 public:
  double perSize(const SpanStyle& style) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 1.15;
    const QString key = style.family + QLatin1Char(style.bold ? 'b' : 'r') + QLatin1Char(style.italic ? 'i' : 'u');
    if (const auto known = m_heights.constFind(key); known != m_heights.constEnd()) return *known;
    QFont face(style.family);
    face.setPixelSize(1000);
    face.setBold(style.bold);
    face.setItalic(style.italic);
    return m_heights[key] = QFontMetricsF(face).height() / 1000;
  }

 private:
  QHash<QString, double> m_heights;
};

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
      sheet = QSizeF(a.size("width"), a.size("height"));
    } else if (a.has("size") && a.text("size") != u"Other" && !a.text("size").isEmpty()) {
      a.fail(QStringLiteral("the paper size \"%1\" is not supported; give the sheet's width and height")
                 .arg(a.text("size")));
    }
    auto page = std::make_unique<ReportPage>();
    page->setName(QString::fromLatin1(LabelNames::page));
    page->setPaperWidth(sheet.width() / unitsPerMm);
    page->setPaperHeight(sheet.height() / unitsPerMm);
    m_sheet = QRectF(QPointF(0, 0), sheet);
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
      size = QSizeF(a.size("width"), a.size("height"));
    } else if (label.name == u"Label-round") {
      size = QSizeF(2 * a.size("radius"), 2 * a.size("radius"));
    } else {
      m_refusal.fail(label, QStringLiteral("this label shape is not supported"));
    }
    if (std::max(size.width(), size.height()) > maxLengthMm * unitsPerMm)
      m_refusal.fail(label, QStringLiteral("a label larger than 2 m is not supported"));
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

  // An image object shows only its part on the label, and only that part is
  // decoded or drawn into its picture: a box far larger than the label costs
  // no more than the label.
  void readImage(const Attributes& a) {
    a.refuseSet("field", QStringLiteral("an image taken from a merge field"));
    const QSizeF box(a.length("w"), a.length("h"));
    const Placement p = place(a, origin(a), box.width(), box.height());
    const QRectF visible = p.bounds.intersected(m_sheet);
    if (box.isEmpty() || visible.isEmpty()) return;  // nothing of it on the label
    const QTransform toPage(p.a[0], p.a[1], p.a[2], p.a[3], p.a[4] + origin(a).x(), p.a[5] + origin(a).y());
    const LayoutImage::Frame frame{box, toPage.inverted().mapRect(visible).intersected(QRectF(QPointF(0, 0), box))};
    if (frame.visible.isEmpty()) return;
    auto view = std::make_unique<PictureView>();
    view->setName(nextName(QStringLiteral("Image")));
    view->rotation = p.counterClockwise();
    view->picture = picture(a, frame);
    attach(std::move(view), visible);
  }

  // The image an Object-image names: embedded in the document's Data, or a
  // file beside the document, read as every file from outside is. Each
  // source is read once, and each picture of it made once.
  QImage picture(const Attributes& a, const LayoutImage::Frame& frame) {
    const QString src = a.text("src");
    const Node* data = embedded(src);
    const QString path =
        data ? QString() : QFileInfo(QFileInfo(m_refusal.path()).absoluteDir(), src).absoluteFilePath();
    const QString key = data ? QStringLiteral("data:") + src : QStringLiteral("file:") + path;
    const QString pictureKey = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                   .arg(frame.object.width(), 0, 'g', 17)
                                   .arg(frame.object.height(), 0, 'g', 17)
                                   .arg(frame.visible.x(), 0, 'g', 17)
                                   .arg(frame.visible.y(), 0, 'g', 17)
                                   .arg(frame.visible.width(), 0, 'g', 17)
                                   .arg(frame.visible.height(), 0, 'g', 17)
                                   .arg(key);
    if (const auto made = m_pictures.constFind(pictureKey); made != m_pictures.constEnd()) return *made;
    LayoutImage& image = data ? embeddedImage(key, *data) : fileImage(key, path, a);
    const QImage picture = image.picture(frame, m_budget);
    if (picture.isNull()) {
      if (data) m_refusal.fail(*data, QStringLiteral("this embedded image %1").arg(image.problem()));
      a.fail(QStringLiteral("the image %1 %2").arg(path, image.problem()));
    }
    return m_pictures[pictureKey] = picture;
  }

  // The Data entry of that name; the first one when several have it.
  const Node* embedded(const QString& name) {
    if (!m_data) return nullptr;
    if (m_embedded.isEmpty())
      for (const Node* data : elements(*m_data))
        if (!m_embedded.contains(data->value("name"))) m_embedded.insert(data->value("name"), data);
    return m_embedded.value(name);
  }

  LayoutImage& fileImage(const QString& key, const QString& path, const Attributes& a) {
    if (auto known = m_images.find(key); known != m_images.end()) return known->second;
    const BoundedFile file = readBoundedFile(path, std::min(LayoutImage::maxFileBytes, m_imageBytesLeft));
    if (!file.read() && file.refusal.startsWith(QLatin1String("it is larger than")) &&
        m_imageBytesLeft < LayoutImage::maxFileBytes)
      a.fail(QStringLiteral("the image %1 cannot be read: the image files of a document may hold %2 together")
                 .arg(path, byteLimitText(maxImageFileBytes)));
    if (!file.read()) a.fail(QStringLiteral("the image %1 cannot be read: %2").arg(path, file.refusal));
    m_imageBytesLeft -= file.bytes.size();
    LayoutImage image(file.bytes, m_budget);
    if (image.isNull()) a.fail(QStringLiteral("the image %1 %2").arg(path, image.problem()));
    return m_images.emplace(key, std::move(image)).first->second;
  }

  LayoutImage& embeddedImage(const QString& key, const Node& data) {
    if (auto known = m_images.find(key); known != m_images.end()) return known->second;
    QString content;
    for (const Node& child : data.children) content += child.text;
    if (data.name != u"File" && data.name != u"Pixdata")
      m_refusal.fail(data, QStringLiteral("this kind of embedded image is not supported"));
    LayoutImage image = data.name == u"File"
                            ? LayoutImage(content.toUtf8(), m_budget)
                            : LayoutImage::fromPixdata(QByteArray::fromBase64(content.toLatin1()), m_budget);
    if (image.isNull()) m_refusal.fail(data, QStringLiteral("this embedded image %1").arg(image.problem()));
    return m_images.emplace(key, std::move(image)).first->second;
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
    memo->memo = memoLines(text, *memo, a);
    memo->setParentFont(false);
    memo->setFont(fontOf(style));
    memo->hAlign = horizontal(a);
    memo->vAlign = vertical(a);
    memo->gapX = textMarginUnits;
    memo->gapY = 0;
    useFamily(*spans.front(), style.family);
    memo->lineSpacing = lineSpacingUnits(style, memo->font(), m_lineHeights.perSize(style));
    const Placement p = place(a, origin(a), a.length("w"), a.length("h"));
    // Our text drawer lays lines out level only.
    if (p.clockwise != 0)
      a.fail(QStringLiteral("a turned text is not supported; only barcodes, shapes and images turn"));
    attach(std::move(memo), p.bounds);
  }

  // The memo's lines: fixed text as it is, each field between delimiters that
  // no fixed character is, so that fixed text is never read as an expression.
  // A text without fields is plain. Refuses a text past the memo's budget.
  static QStringList memoLines(const SpanText& text, MemoView& memo, const Attributes& a) {
    const bool hasFields = std::any_of(text.pieces.begin(), text.pieces.end(), [](const auto& line) {
      return std::any_of(line.begin(), line.end(), [](const SpanText::Piece& piece) { return piece.field; });
    });
    const std::optional<std::pair<QChar, QChar>> delimiters = delimitersAvoiding(text.fixed);
    if (hasFields && !delimiters)
      a.fail(
          QStringLiteral("a text with merge fields whose fixed text holds [, {, U+E000 and U+E002 is not supported"));
    memo.allowExpressions = delimiters.has_value();
    const auto [open, close] = delimiters.value_or(std::pair<QChar, QChar>{});
    if (delimiters) memo.expressionDelimiters = QString(open) + u',' + close;
    QStringList lines;
    qsizetype characters = 0;
    for (const auto& line : text.pieces) {
      QString joined;
      for (const SpanText::Piece& piece : line)
        joined += piece.field ? open + dataReference(piece.text) + close : piece.text;
      characters += joined.size();
      lines << joined;
    }
    // Fields counted as written, so that their number is bounded too.
    if (characters > MemoView::maxCharacters)
      a.fail(QStringLiteral("a text of %1 characters is longer than the %2 a text may hold")
                 .arg(characters)
                 .arg(MemoView::maxCharacters));
    return lines;
  }

  void useFamily(const Node& span, const QString& family) {
    m_families.insert(family);
    if (m_families.size() > maxFontFamilies)
      m_refusal.fail(span, QStringLiteral("a document may use at most %1 font families").arg(maxFontFamilies));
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
  QHash<QString, const Node*> m_embedded;  // the Data entries by name
  PictureBudget m_budget;
  qint64 m_imageBytesLeft = maxImageFileBytes;
  std::map<QString, LayoutImage> m_images;  // each source read, by "file:" path or "data:" name
  QHash<QString, QImage> m_pictures;        // each picture made, by frame and source
  LineHeights m_lineHeights;
  QSet<QString> m_families;
  MasterData* m_band = nullptr;
  QPointF m_origin;
  QRectF m_sheet;  // the page, in report units
  QHash<QString, int> m_counts;
};

}  // namespace

std::unique_ptr<Report> readLayoutDocument(const QString& path) {
  const Refusal refusal(path);
  const Node document = parseDocument(readDocumentBytes(refusal), refusal);
  return LayoutBuilder(refusal).build(document);
}

}  // namespace guias
