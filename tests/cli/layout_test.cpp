// Label layouts of the user's own through the real guias-print: the example
// documents and one small document per object kind and property, drawn at
// label printer resolutions and as PDF, read back with two barcode readers
// and pdftotext, and set beside what the designer's own batch command makes
// of the same document and row.
#include "tests/cli/guias_print_runner.h"
#include "tests/cli/layout_readback.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>

namespace guias {

namespace {

// One inch is 72 points and 25.4 mm, so 1 mm is about 2.835 pt. For example, the 60 mm page width
// becomes 170.08 pt and the 0.25 mm tolerance becomes 0.709 pt.
constexpr double pointsPerMm = 72.0 / 25.4;
// How far an object may land from where the document puts it.
constexpr double toleranceMm = 0.25;

// The row every case prints: an item of the item query.
const char* const itemCode = "A-1001";
// Its spaces reach the PDF as separate words, so cases list TORNILLO and HEXAGONAL rather than the
// whole name.
const char* const itemName = "TORNILLO HEXAGONAL M8 x 40";
// The value the shelf and carton examples must carry as a barcode, and the word TextRightBottom
// must print.
const char* const codeBars = "4006381333931";

// Builds the --values argument as Name=value pairs joined by ';'. It has the same three fields as
// the items.csv row that peerPdf writes, so both programs print the same row.
QString valuesOption() {
  return QStringLiteral("ItemCode=%1;ItemName=%2;CodeBars=%3")
      .arg(QLatin1String(itemCode), QLatin1String(itemName), QLatin1String(codeBars));
}

// A symbol the page must carry: its value and the object's box in mm.
struct ExpectedSymbol {
  // Compared with what the readers return, after valuesOf has normalised it.
  QString value;
  // x, y, width and height in mm from the page's top-left corner. In the PNG test it is scaled to
  // pixels at each resolution.
  QRectF boxMm;
};

// None is only meaningful as a TextAnchor's down edge, where it skips the vertical check.
// expectLineAt's edge map has no None entry, so an across edge of None would make edges.at throw.
enum class Edge { Left, Centre, Right, Top, Bottom, None };

// Where a line of text must lie: the line that holds Word has its Across edge
// (left, centre or right) at xMm and its Down edge (top or bottom) at yMm.
struct TextAnchor {
  // Matched exactly against the words pdftotext returns. If the word occurs more than once, the
  // first occurrence is used.
  QString word;
  Edge across;
  double xMm;
  Edge down;
  double yMm;
};

// One parameter of LayoutPrintTest. SetUp uses example when it is non-empty, and otherwise wraps
// objects in smallDocument.
struct LayoutCase {
  const char* name;
  QString example;  // a document of examples/, or else
  QString objects;  // the objects of a 60 x 40 mm document
  // Must match the document's page: smallDocument always makes 60 x 40 mm, so only the example
  // cases change it.
  QSizeF pageMm{60, 40};
  // Compared as a sorted list, so order does not matter but duplicates do.
  std::vector<ExpectedSymbol> symbols;
  // Each word must appear whole among the page's words, both in ours and in the designer's PDF.
  QStringList words;  // words of its texts, merged
  std::vector<TextAnchor> anchors;
  // Points of the page (mm) that must be dark, or light, at every resolution.
  std::vector<QPointF> dark = {};
  // A probe is compared against grey level 128: dark must be below it and light above it.
  std::vector<QPointF> light = {};
  // When false, only ZXingReader's reading is compared in the PNG test. The PDF test still merges
  // in zbarimg's values for the designer's page.
  bool zbarReadsAll = true;  // zbarimg reads no DataMatrix
};

// The designer's text margin, left and right.
constexpr double marginMm = 3 * 25.4 / 72;

// Wraps objects in a single 60 x 40 mm label (nx = ny = 1). Its merge source is items.csv, which
// is resolved beside the document when peerPdf runs. It also embeds a 10 x 10 black SVG named
// square.svg that image objects can refer to.
QString smallDocument(const QString& objects) {
  return QStringLiteral(
             "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
             "<Template brand=\"guias\" part=\"test\" size=\"Other\" width=\"60mm\" height=\"40mm\">"
             "<Meta category=\"label\"/><Label-rectangle id=\"0\" width=\"60mm\" height=\"40mm\" round=\"0mm\">"
             "<Layout nx=\"1\" ny=\"1\" x0=\"0mm\" y0=\"0mm\" dx=\"60mm\" dy=\"40mm\"/></Label-rectangle></Template>\n"
             "<Objects id=\"0\" rotate=\"False\">\n%1\n</Objects>\n"
             "<Merge type=\"Text/Comma/Line1Keys\" src=\"items.csv\"/>\n"
             "<Data><File name=\"square.svg\" format=\"SVG\"><![CDATA[<svg xmlns=\"http://www.w3.org/2000/svg\" "
             "width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\" fill=\"#000\"/></svg>]]></File></Data>\n"
             "</Glabels-document>\n")
      .arg(objects);
}

// Puts the caller's attributes before an identity transform (a0 = a3 = 1, the rest 0) and the span
// as content.
QString text(const char* attributes, const char* span) {
  return QStringLiteral(R"(<Object-text %1 a0="1" a1="0" a2="0" a3="1" a4="0" a5="0">%2</Object-text>)")
      .arg(QLatin1String(attributes), QLatin1String(span));
}

// Always appends an identity transform and black colour. A case that needs another transform must
// remove that identity string, as Code39TurnedAQuarter does.
QString barcode(const char* attributes) {
  return QStringLiteral(R"(<Object-barcode %1 color="0x000000ff" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"/>)")
      .arg(QLatin1String(attributes));
}

// Builds the attributes in this order: box, backend, style, text shown, checksum off, fixed data.
// They are passed through Latin-1, so values must be Latin-1 text.
QString symbol(const char* backend, const char* style, const char* value, const char* box) {
  return barcode(QStringLiteral(R"(%1 backend="%2" style="%3" text="True" checksum="False" data="%4")")
                     .arg(QLatin1String(box), QLatin1String(backend), QLatin1String(style), QLatin1String(value))
                     .toLatin1()
                     .constData());
}

// Takes the case by value, so a brace-initialised case can gain probes without spelling out every
// field before them.
LayoutCase withProbes(LayoutCase c, std::vector<QPointF> dark, std::vector<QPointF> light) {
  c.dark = std::move(dark);
  c.light = std::move(light);
  return c;
}

// For symbologies zbarimg cannot read, such as DataMatrix.
LayoutCase withoutZbar(LayoutCase c) {
  c.zbarReadsAll = false;
  return c;
}

std::vector<LayoutCase> layoutCases() {
  // Shared by the symbol-per-symbology cases, whose expected box is the same 10, 5, 40 x 25 mm.
  const char* const box = R"(x="10mm" y="5mm" w="40mm" h="25mm")";
  // Units are converted as follows, for example in Code39InPointsAndInches: 0.25 in is 6.35 mm,
  // 22.68 pt / 2.835 is 8 mm, 5.2 cm is 52 mm and 0.8 in is 20.32 mm. Text anchors add the 3 pt
  // margin inside the box: TextRightBottom's box ends at 5 + 50 = 55 mm, so its right edge is 55 −
  // 1.058 mm, and its bottom is 20 + 15 = 35 mm. The quarter-turned 36 x 20 Code39 occupies 20 mm
  // across and 36 mm down from (20, 2).
  return {
      {"ShelfExample",
       QStringLiteral("shelf_60x40.glabels"),
       {},
       {60, 40},
       {{QLatin1String(codeBars), {6, 12, 48, 20}}},
       {"TORNILLO", "HEXAGONAL", "Ref.", "A-1001"},
       {{"TORNILLO", Edge::Centre, 30, Edge::Top, 1.5}, {"Ref.", Edge::Left, 2 + marginMm, Edge::Top, 33.5}}},
      {"BinExample",
       QStringLiteral("bin_50x25.glabels"),
       {},
       {50, 25},
       {{QLatin1String(itemCode), {2, 7.5, 46, 11}}},
       {"A-1001", "TORNILLO", "HEXAGONAL"},
       {{"A-1001", Edge::Left, 1 + marginMm, Edge::Top, 0.5}, {"TORNILLO", Edge::Left, 1 + marginMm, Edge::Top, 19.5}}},
      {"TextFixedAndMerged",
       {},
       text(R"(x="4mm" y="3mm" w="52mm" h="8mm" justify="Left" valign="Top")",
            R"(<Span font_family="Liberation Sans" font_size="10" font_weight="Regular" font_italic="False" )"
            R"(color="0x000000ff" line_spacing="1">Item <Field name="ItemCode"/>: <Field name="ItemName"/></Span>)"),
       {60, 40},
       {},
       {"Item", "A-1001:", "TORNILLO"},
       {{"Item", Edge::Left, 4 + marginMm, Edge::Top, 3}}},
      {"TextCentredBoldItalicColouredTwoLines",
       {},
       text(R"(x="2mm" y="10mm" w="56mm" h="20mm" justify="Center" valign="Center")",
            R"(<Span font_family="Liberation Sans" font_size="12" font_weight="Bold" font_italic="True" )"
            R"(color="0x2040a0ff" line_spacing="1.5">Ref <Field name="ItemCode"/><NL/>Lote 7</Span>)"),
       {60, 40},
       {},
       {"Ref", "A-1001", "Lote", "7"},
       {{"Ref", Edge::Centre, 30, Edge::None, 0}, {"Lote", Edge::Centre, 30, Edge::None, 0}}},
      {"TextRightBottom",
       {},
       text(R"(x="5mm" y="20mm" w="50mm" h="15mm" justify="Right" valign="Bottom")",
            R"(<Span font_family="Liberation Serif" font_size="9" font_weight="Regular" font_italic="False" )"
            R"(color="0x000000ff" line_spacing="1"><Field name="CodeBars"/></Span>)"),
       {60, 40},
       {},
       {QLatin1String(codeBars)},
       {{QLatin1String(codeBars), Edge::Right, 55 - marginMm, Edge::Bottom, 35}}},
      {"Code39OfAField",
       {},
       barcode(R"(x="5mm" y="8mm" w="50mm" h="20mm" backend="gnu-barcode" style="Code39" text="True" )"
               R"(checksum="False" field="ItemCode")"),
       {60, 40},
       {{QLatin1String(itemCode), {5, 8, 50, 20}}},
       {},
       {}},
      {"Code39InPointsAndInches",
       {},
       barcode(R"(x="0.25in" y="22.68pt" w="5.2cm" h="0.8in" backend="built-in" style="Code39" text="False" )"
               R"(checksum="False" data="LOTE-7")"),
       {60, 40},
       {{QStringLiteral("LOTE-7"), {6.35, 8, 52, 20.32}}},
       {},
       {}},
      withProbes({"CartonExample",
                  QStringLiteral("carton_100x50.glabels"),
                  {},
                  {100, 50},
                  {{QLatin1String(codeBars), {5, 7, 36, 36}}},
                  {"TORNILLO", "Item", "A-1001", "EAN", QLatin1String(codeBars)},
                  {{"TORNILLO", Edge::Left, 45 + marginMm, Edge::Top, 6},
                   {"Item", Edge::Left, 45 + marginMm, Edge::Top, 28},
                   {"EAN", Edge::Left, 45 + marginMm, Edge::Top, 36}}},
                 {{1.5, 25}, {98.5, 25}, {50, 1.5}, {50, 48.5}, {70, 25}}, {{3, 25}, {70, 26.5}}),
      {"Ean8",
       {},
       symbol("gnu-barcode", "EAN-8", "96385074", box),
       {60, 40},
       {{QStringLiteral("96385074"), {10, 5, 40, 25}}},
       {},
       {}},
      {"UpcA",
       {},
       symbol("gnu-barcode", "UPC-A", "036000291452", box),
       {60, 40},
       {{QStringLiteral("036000291452"), {10, 5, 40, 25}}},
       {},
       {}},
      {"Code128",
       {},
       symbol("gnu-barcode", "Code128", "LOTE 2026/07", box),
       {60, 40},
       {{QStringLiteral("LOTE 2026/07"), {10, 5, 40, 25}}},
       {},
       {}},
      {"Interleaved2Of5",
       {},
       symbol("gnu-barcode", "I25", "12345670", box),
       {60, 40},
       {{QStringLiteral("12345670"), {10, 5, 40, 25}}},
       {},
       {}},
      withoutZbar({"DataMatrixOfAField",
                   {},
                   barcode(R"(x="20mm" y="10mm" w="20mm" h="20mm" backend="libiec16022" style="IEC16022" )"
                           R"(text="False" checksum="False" field="ItemCode")"),
                   {60, 40},
                   {{QLatin1String(itemCode), {20, 10, 20, 20}}},
                   {},
                   {}}),
      {"Code39TurnedAQuarter",
       {},
       // Turned a quarter clockwise about its corner and moved back by its height (20 mm = 56.69 pt).
       barcode(R"(x="20mm" y="2mm" w="36mm" h="20mm" backend="built-in" style="Code39" text="True" checksum="False" )"
               R"(data="A1" a0="0" a1="1" a2="-1" a3="0" a4="56.6929134" a5="0")")
           .replace(QStringLiteral(R"( a0="1" a1="0" a2="0" a3="1" a4="0" a5="0")"), QString()),
       {60, 40},
       {{QStringLiteral("A1"), {20, 2, 20, 36}}},
       {},
       {}},
      withProbes({"BoxEllipseLineAndImage",
                  {},
                  QStringLiteral(
                      R"(<Object-box x="3mm" y="3mm" w="54mm" h="34mm" line_width="1mm" line_color="0x000000ff" )"
                      R"(fill_color="0x00000000" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"/>)"
                      R"(<Object-ellipse x="8mm" y="8mm" w="16mm" h="10mm" line_width="0.5mm" line_color="0x000000ff" )"
                      R"(fill_color="0x000000ff" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"/>)"
                      R"(<Object-line x="30mm" y="30mm" dx="24mm" dy="0mm" line_width="1mm" line_color="0x000000ff" )"
                      R"(a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"/>)"
                      R"(<Object-image x="40mm" y="8mm" w="10mm" h="10mm" src="square.svg" )"
                      R"(a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"/>)"),
                  {60, 40},
                  {},
                  {},
                  {}},
                 {{3, 20}, {57, 20}, {30, 3}, {16, 13}, {40, 30}, {53, 30}, {45, 13}},
                 {{5, 20}, {30, 20}, {8.8, 8.8}, {40, 32}, {39, 13}, {51, 13}}),
  };
}

// googletest calls this to name a parameter in failure output, instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

// Each test gets a fresh temporary folder that holds the document, the outputs and items.csv.
class LayoutPrintTest : public testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override {
    const LayoutCase& c = GetParam();
    if (!c.example.isEmpty()) {
      // Depends on GUIAS_SOURCE_DIR. If it is unset, the path becomes /examples/... from the file
      // system root.
      m_document = qEnvironmentVariable("GUIAS_SOURCE_DIR") + QStringLiteral("/examples/") + c.example;
    } else {
      // Written into m_dir, the folder peerPdf uses as the designer's working directory, so
      // items.csv is found beside it.
      m_document = m_dir.filePath(QStringLiteral("label.glabels"));
      QFile file(m_document);
      // A failed ASSERT here ends SetUp, and googletest then skips the test body.
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(smallDocument(c.objects).toUtf8());
    }
  }

  // Adds the case's output options after the document and the row. The settings path points at a
  // file nothing here creates.
  ProcessRun print(const QStringList& output) const {
    return guiasPrint(
        QStringList{QStringLiteral("--template"), m_document, QStringLiteral("--values"), valuesOption()} + output,
        m_dir.filePath(QStringLiteral("none.ini")));
  }

  // The designer's batch command on the same document and row, as a PDF.
  QString peerPdf() const {
    // The header names the three fields the documents refer to. The row matches valuesOption.
    QFile csv(m_dir.filePath(QStringLiteral("items.csv")));
    // An empty result makes the caller's ASSERT_FALSE fail.
    if (!csv.open(QIODevice::WriteOnly)) return {};
    csv.write(QStringLiteral("ItemCode,ItemName,CodeBars\n%1,%2,%3\n")
                  .arg(QLatin1String(itemCode), QLatin1String(itemName), QLatin1String(codeBars))
                  .toUtf8());
    csv.close();
    const QString pdf = m_dir.filePath(QStringLiteral("peer.pdf"));
    ProcessSetup setup;
    setup.workingDirectory = m_dir.path();  // the document's merge source, items.csv, is read from here
    // The batch command's exit status is not checked. Success is judged only by whether the PDF
    // exists after at most two minutes.
    runProcess(QStringLiteral("glabels-3-batch"), {QStringLiteral("-o"), pdf, m_document}, std::chrono::minutes(2),
               setup);
    return QFile::exists(pdf) ? pdf : QString();
  }

  // Removed together with its contents when the fixture is destroyed.
  QTemporaryDir m_dir;
  QString m_document;
};

// Sorted so that reading order does not matter. For example, a UPC-A 036000291452 read as EAN-13
// 0036000291452 loses its first 0 and matches. Any EAN-13 that starts with 0 is shortened the same
// way.
QStringList valuesOf(const std::vector<ReadSymbol>& symbols) {
  QStringList values;
  // zbarimg reads a UPC-A as the EAN-13 that it is, a 0 before its 12 digits.
  for (const ReadSymbol& s : symbols)
    values << (s.format == u"EAN-13" && s.text.startsWith(u'0') ? s.text.mid(1) : s.text);
  values.sort();
  return values;
}

QStringList expectedValues(const LayoutCase& c) {
  QStringList values;
  for (const ExpectedSymbol& s : c.symbols) values << s.value;
  values.sort();
  return values;
}

// Keeps pdftotext's order and duplicates; the callers only use contains.
QStringList wordsOf(const std::vector<PdfWord>& words) {
  QStringList texts;
  for (const PdfWord& w : words) texts << w.text;
  return texts;
}

// Takes the first and third space-separated fields of the size as width and height. A PDF with
// other than exactly one page gives QSizeF(), whose −1 sizes fail every check that follows.
QSizeF pageSize(const QString& pdf) {
  QFile file(pdf);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QStringList sizes = pdfPageSizes(file.readAll());
  if (sizes.size() != 1) return {};
  return QSizeF(sizes[0].section(u' ', 0, 0).toDouble(), sizes[0].section(u' ', 2, 2).toDouble());
}

// The line of Words that holds the anchor's word lies at the anchor's edges,
// within the tolerance.
void expectLineAt(const std::vector<PdfWord>& words, const TextAnchor& anchor, const char* whose) {
  // If the anchor's word is missing, the ASSERT ends this helper but not the calling test.
  const auto word = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == anchor.word; });
  ASSERT_NE(word, words.end()) << anchor.word.toStdString() << " in " << whose;
  // Every word whose top lies within 0.5 pt of the found word's top joins the line box. A word at
  // the same height elsewhere on the page therefore widens it too.
  QRectF line = word->points;
  for (const PdfWord& w : words)
    if (std::abs(w.points.top() - word->points.top()) < 0.5) line = line.united(w.points);
  const double tolerance = toleranceMm * pointsPerMm;
  const double x = anchor.xMm * pointsPerMm, y = anchor.yMm * pointsPerMm;
  // Edges in points. Centre is the midpoint of the united line, so for centred text it is compared
  // with the box's centre, such as 30 mm on a 60 mm page.
  const std::map<Edge, double> edges = {{Edge::Left, line.left()},
                                        {Edge::Centre, line.center().x()},
                                        {Edge::Right, line.right()},
                                        {Edge::Top, line.top()},
                                        {Edge::Bottom, line.bottom()}};
  EXPECT_NEAR(edges.at(anchor.across), x, tolerance) << "the line of " << anchor.word.toStdString() << " in " << whose;
  // Vertical centring is not checked, because the line height depends on the font's metrics.
  if (anchor.down != Edge::None) {
    EXPECT_NEAR(edges.at(anchor.down), y, tolerance) << "the line of " << anchor.word.toStdString() << " in " << whose;
  }
}

// Renders the page at two label-printer resolutions. The page size is mm / 25.4 × dpi, rounded: 60
// x 40 mm gives 479.5 x 319.7, so 480 x 320 at 203 dpi, and 709 x 472 at 300 dpi.
TEST_P(LayoutPrintTest, PngPagesCarryEverySymbolWhereTheDocumentPutsIt) {
  const LayoutCase& c = GetParam();
  for (const int dpi : {203, 300}) {
    const QString prefix = m_dir.filePath(QStringLiteral("page%1").arg(dpi));
    const ProcessRun run = print({QStringLiteral("--png"), prefix, QStringLiteral("--dpi"), QString::number(dpi)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The --png prefix gets -1.png for page 1.
    const QString png = prefix + QStringLiteral("-1.png");
    const QImage page(png);
    EXPECT_EQ(page.size(), QSize(qRound(c.pageMm.width() / 25.4 * dpi), qRound(c.pageMm.height() / 25.4 * dpi)));

    const std::vector<ReadSymbol> zxing = zxingSymbols(png);
    EXPECT_EQ(valuesOf(zxing), expectedValues(c)) << "ZXingReader at " << dpi << " dpi";
    if (c.zbarReadsAll) {
      EXPECT_EQ(valuesOf(zbarSymbols(png)), expectedValues(c)) << "zbarimg at " << dpi << " dpi";
    }
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    // Converts mm to pixels and rounds to the nearest pixel. For example, (3, 20) mm at 300 dpi is
    // (35.4, 236.2), which becomes pixel (35, 236).
    const auto shade = [&](QPointF mm) { return qGray(grey.pixel((mm * dpi / 25.4).toPoint())); };
    for (const QPointF& mm : c.dark)
      EXPECT_LT(shade(mm), 128) << "(" << mm.x() << ", " << mm.y() << ") mm at " << dpi << " dpi must be drawn";
    for (const QPointF& mm : c.light)
      EXPECT_GT(shade(mm), 128) << "(" << mm.x() << ", " << mm.y() << ") mm at " << dpi << " dpi must be blank";
    const double pixelsPerMm = dpi / 25.4;
    // Placement is checked only for readings whose raw text matches an expected value. Wrong or
    // extra values are already caught by the comparison of values above.
    for (const ReadSymbol& read : zxing) {
      const auto expected = std::find_if(c.symbols.begin(), c.symbols.end(),
                                         [&](const ExpectedSymbol& s) { return s.value == read.text; });
      if (expected == c.symbols.end()) continue;
      const QRectF box(expected->boxMm.topLeft() * pixelsPerMm, expected->boxMm.size() * pixelsPerMm);
      // The tolerance plus one pixel for rounding, about 3 px at 203 dpi and 3.95 px at 300 dpi.
      // The reader's whole rectangle must lie inside the widened box.
      const double slack = toleranceMm * pixelsPerMm + 1;
      EXPECT_TRUE(box.adjusted(-slack, -slack, slack, slack).contains(read.pixels))
          << read.text.toStdString() << " at " << dpi << " dpi lies at (" << read.pixels.x() << ", " << read.pixels.y()
          << ") " << read.pixels.width() << " x " << read.pixels.height() << " px, outside its object's box ("
          << box.x() << ", " << box.y() << ") " << box.width() << " x " << box.height();
    }
  }
}

// Prints the same case as a PDF with guias-print and with the designer's batch command, then
// checks sizes, symbols, words and text positions in both.
TEST_P(LayoutPrintTest, AgreesWithTheDesignersBatchCommandOnPageTextsAndValues) {
  const LayoutCase& c = GetParam();
  const QString ours = m_dir.filePath(QStringLiteral("ours.pdf"));
  const ProcessRun run = print({QStringLiteral("--pdf"), ours});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString theirs = peerPdf();
  ASSERT_FALSE(theirs.isEmpty()) << "glabels-3-batch made no PDF";

  // Page sizes in points; ours are whole points, as Qt writes a PDF's media box.
  const QSizeF ourSize = pageSize(ours), theirSize = pageSize(theirs);
  // For example, 60 x 40 mm is 170.08 x 113.39 pt, so pages of 170 x 113 pt lie within 0.5.
  const QSizeF wanted = c.pageMm * pointsPerMm;
  EXPECT_NEAR(ourSize.width(), wanted.width(), 0.5);
  EXPECT_NEAR(ourSize.height(), wanted.height(), 0.5);
  EXPECT_NEAR(theirSize.width(), wanted.width(), 0.01);
  EXPECT_NEAR(theirSize.height(), wanted.height(), 0.01);

  // Both PDFs are rendered at 300 dpi before reading, because the readers take images.
  const QString ourImage = pdfPageImage(ours, 300), theirImage = pdfPageImage(theirs, 300);
  EXPECT_EQ(valuesOf(zxingSymbols(ourImage)), expectedValues(c));
  // The designer's own page, read by either reader (ZXingReader misses its EAN-8).
  QStringList theirValues = valuesOf(zxingSymbols(theirImage));
  for (const QString& value : valuesOf(zbarSymbols(theirImage)))
    if (!theirValues.contains(value)) theirValues << value;
  theirValues.sort();
  EXPECT_EQ(theirValues, expectedValues(c)) << "the designer's own page";

  const std::vector<PdfWord> ourWords = pdfWords(ours), theirWords = pdfWords(theirs);
  // Words are looked up as whole pdftotext words, so "A-1001:" and "A-1001" count as different
  // words.
  for (const QString& word : c.words) {
    EXPECT_TRUE(wordsOf(ourWords).contains(word))
        << word.toStdString() << " in " << wordsOf(ourWords).join(u' ').toStdString();
    EXPECT_TRUE(wordsOf(theirWords).contains(word)) << word.toStdString();
  }
  // Texts land where the document puts them, in ours and in the designer's.
  for (const TextAnchor& anchor : c.anchors) {
    expectLineAt(ourWords, anchor, "ours");
    expectLineAt(theirWords, anchor, "the designer's");
  }
}

// Names each instance after its case. googletest needs these names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, LayoutPrintTest, testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One document guias-print must refuse, and a text its stderr must contain.
struct RefusedCase {
  const char* name;
  QString document;  // written to label.glabels; empty: no file at all
  const char* says;
};

// Each refusal runs in its own folder and must exit with 2, explain itself on stderr and create no
// PDF.
TEST(LayoutRefusals, UnusableDocumentsAndMissingFieldsExitWithCode2AndWriteNothing) {
  const QString code39 =
      barcode(R"(x="5mm" y="8mm" w="50mm" h="20mm" backend="built-in" style="Code39" text="True" checksum="False" )"
              R"(field="Precio")");
  // SheetOfLabels changes nx to 3, giving three labels across. FieldTheQueryLacks uses a field
  // that the --values row does not provide.
  const RefusedCase cases[] = {
      {"BrokenXml", smallDocument(QStringLiteral("<Object-text x=\"1mm\">")), "broken XML"},
      {"UnsupportedElement", smallDocument(QStringLiteral(R"(<Object-chart x="1mm" y="1mm"/>)")), "<Object-chart>"},
      {"SheetOfLabels", smallDocument({}).replace(QStringLiteral("nx=\"1\""), QStringLiteral("nx=\"3\"")),
       "several labels per page"},
      {"NoSuchFile", {}, "cannot be read"},
      {"FieldTheQueryLacks", smallDocument(code39), "Barcode1: Field not found: frxDBDataset1.\"Precio\""},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("label.glabels"));
    // NoSuchFile leaves the document unwritten, so the path exists only as a name.
    if (!c.document.isEmpty()) {
      QFile file(document);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.document.toUtf8());
    }
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const ProcessRun run = guiasPrint({QStringLiteral("--template"), document, QStringLiteral("--values"),
                                       valuesOption(), QStringLiteral("--pdf"), pdf},
                                      dir.filePath(QStringLiteral("none.ini")));
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
    // Only cases whose names start with Field skip the path check. Their message names the object
    // and the field instead.
    if (!QString(c.name).startsWith(QLatin1String("Field"))) {
      EXPECT_TRUE(run.err.contains(document)) << run.err.toStdString();
    }
    // A PDF must not exist even partly after a refusal.
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing is written";
  }
}

// The settings file names the shelf document, and a run without --template must use it. A run with
// --template must use the bin document instead, with the same settings.
TEST(LayoutSetting, TemplateOverridesTheSettingWhichElseChoosesTheLayout) {
  const SqliteFixture db({{QStringLiteral("A-1001"), QLatin1String(itemName), QLatin1String(codeBars)}});
  const QString config = db.writeSettings();
  QTemporaryDir dir;
  const QString examples = qEnvironmentVariable("GUIAS_SOURCE_DIR") + QStringLiteral("/examples/");
  const QString shelf = examples + QStringLiteral("shelf_60x40.glabels");
  const QString bin = examples + QStringLiteral("bin_50x25.glabels");
  QFile ini(config);
  // Appended, so the connection settings the fixture wrote stay in force.
  ASSERT_TRUE(ini.open(QIODevice::Append));
  ini.write(QStringLiteral("[Label]\nTemplate=%1\n").arg(shelf).toUtf8());
  ini.close();

  const QString fromSetting = dir.filePath(QStringLiteral("setting"));
  // A-1001 is looked up in the fixture's database, which holds that single item.
  ProcessRun run = guiasPrint({QStringLiteral("A-1001"), QStringLiteral("--png"), fromSetting}, config);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // No --dpi is given, and 480 x 320 is the shelf's 60 x 40 mm at 203 dpi.
  EXPECT_EQ(QImage(fromSetting + QStringLiteral("-1.png")).size(), QSize(480, 320)) << "60 x 40 mm at 203 dpi";
  EXPECT_EQ(valuesOf(zxingSymbols(fromSetting + QStringLiteral("-1.png"))), QStringList{QLatin1String(codeBars)});

  const QString fromOption = dir.filePath(QStringLiteral("option"));
  run = guiasPrint({QStringLiteral("A-1001"), QStringLiteral("--template"), bin, QStringLiteral("--png"), fromOption},
                   config);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // 50 x 25 mm at 203 dpi is 399.6 x 199.8, which rounds to 400 x 200. The bin example's symbol
  // carries the item code rather than the barcode field.
  EXPECT_EQ(QImage(fromOption + QStringLiteral("-1.png")).size(), QSize(400, 200)) << "50 x 25 mm at 203 dpi";
  EXPECT_EQ(valuesOf(zxingSymbols(fromOption + QStringLiteral("-1.png"))), QStringList{QStringLiteral("A-1001")});
}

}  // namespace

}  // namespace guias
