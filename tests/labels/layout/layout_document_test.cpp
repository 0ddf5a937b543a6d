/*
 * Tests that readLayoutDocument turns a gLabels 3 document into a Report: one custom-size page the
 * size of the label, one band named MasterData1 over the frxDBDataset1 rows, and one view per
 * object element in document order. Each test builds a document with layoutDocumentText, writes it
 * to a temporary file, reads it, and checks the band's views through band, only and expectBounds.
 * Expected lengths are written as millimetres times mm, so they follow unitsPerMm. The
 * parameterised refusal suite checks that each unsupported or out-of-range document throws a
 * LayoutError naming the file, the element and the reason.
 */
#include "labels/layout/layout_document.h"

#include "labels/layout/layout_error.h"
#include "labels/template/band.h"
#include "labels/template/barcode_view.h"
#include "labels/template/line_view.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"
#include "labels/template/picture_view.h"
#include "labels/template/shape_view.h"
#include "tests/labels/layout/layout_documents.h"
#include "units/units.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace guias {

namespace {

// Report units per millimetre; every expected length is written as millimetres times this, e.g.
// 25.4 * mm for one inch.
constexpr double mm = unitsPerMm;

// The LayoutDocumentFile and its folder last only until this returns, so the whole read must
// happen inside readLayoutDocument. An empty label keeps the default 60 x 40 mm label, one per
// page.
std::unique_ptr<Report> read(const QString& objects, const QString& label = {}) {
  const LayoutDocumentFile file(layoutDocumentText(objects, label).toUtf8());
  return readLayoutDocument(file.path());
}

// Looks the band up by name; the tests rely on the reader calling its band MasterData1.
const MasterData& band(const Report& report) {
  return *dynamic_cast<const MasterData*>(report.findObject(QStringLiteral("MasterData1")));
}

// The count check does not stop the test, so the cast guards the rest: a view of another class
// throws instead of yielding a null reference, and an empty band makes at(0) throw.
template <class T>
const T& only(const Report& report) {
  const auto& objects = band(report).objects();
  EXPECT_EQ(objects.size(), 1u);
  const auto* view = dynamic_cast<const T*>(objects.at(0));
  if (!view) throw std::runtime_error("not the expected class");
  return *view;
}

// Checks all four edges within 1e-6 report units and tags each failure with the view's name, so a
// failing object among several can be told apart.
void expectBounds(const Component& view, double left, double top, double width, double height) {
  EXPECT_NEAR(view.left(), left, 1e-6) << view.name().toStdString();
  EXPECT_NEAR(view.top(), top, 1e-6) << view.name().toStdString();
  EXPECT_NEAR(view.width(), width, 1e-6) << view.name().toStdString();
  EXPECT_NEAR(view.height(), height, 1e-6) << view.name().toStdString();
}

// One text object with one bold italic 9 point Span whose NL splits it into two lines, each mixing
// fixed text with a merge field. The square brackets in the fixed text are what force the other
// field delimiters checked below. Its colour ends in ff, fully opaque, so it is kept as the plain
// RGB value.
const char* const itemNameText =
    R"(<Object-text x="5mm" y="2mm" w="50mm" h="9mm" justify="Center" valign="Bottom">)"
    R"(<Span font_family="Liberation Sans" font_size="9" font_weight="Bold" font_italic="True" color="0x1020c0ff" )"
    R"(line_spacing="1">Art. <Field name="ItemName"/><NL/>[<Field name="ItemCode"/>]</Span></Object-text>)";

// The page takes the label's 60 x 40 mm as a custom paper size, and the band is one label high.
TEST(LayoutDocument, ThePageIsTheSheetWithOneBandOverTheItemRows) {
  const auto report = read(QString::fromLatin1(itemNameText));
  const auto* page = dynamic_cast<const ReportPage*>(report->findObject(QStringLiteral("Page1")));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->paperWidth(), 60);
  EXPECT_EQ(page->paperHeight(), 40);
  EXPECT_EQ(page->paperSize(), customPaperSize);
  EXPECT_EQ(band(*report).dataSetName(), QStringLiteral("frxDBDataset1"));
  EXPECT_NEAR(band(*report).height(), 40 * mm, 1e-9) << "one label per page";
  ASSERT_EQ(report->datasets().size(), 1u);
  EXPECT_EQ(report->datasets()[0].dataSetName, QStringLiteral("frxDBDataset1"));
}

TEST(LayoutDocument, ATextKeepsItsFixedPartsAndMergesFieldsAsDataReferences) {
  const auto report = read(QString::fromLatin1(itemNameText));
  const auto& memo = only<MemoView>(*report);
  EXPECT_EQ(memo.name(), QStringLiteral("Text1"));
  // Fixed text holds "[" and "]", so the fields take other delimiters.
  EXPECT_EQ(memo.expressionDelimiters, QStringLiteral("{,}"));
  // Each field becomes a dataset reference, frxDBDataset1."ItemName" inside braces, and the NL
  // element starts the second line, so the memo holds exactly two lines.
  EXPECT_EQ(memo.memo, (QStringList{QStringLiteral("Art. {frxDBDataset1.\"ItemName\"}"),
                                    QStringLiteral("[{frxDBDataset1.\"ItemCode\"}]")}));
  EXPECT_EQ(memo.font().name, QStringLiteral("Liberation Sans"));
  EXPECT_EQ(memo.font().height, -12) << "9 points at 96 pixels per inch";
  EXPECT_EQ(memo.font().style, FontStyle::Bold | FontStyle::Italic);
  EXPECT_EQ(memo.font().color, Color{0x1020C0});
  EXPECT_EQ(memo.hAlign, HAlign::Center);
  EXPECT_EQ(memo.vAlign, VAlign::Bottom);
  EXPECT_EQ(memo.gapX, 4) << "3 points, the designer's text margin";
  EXPECT_EQ(memo.gapY, 0) << "the first line's top is the box's top";
  // The box keeps the object's x, y, w and h unchanged because the default label sits at 0, 0 on
  // its sheet.
  expectBounds(memo, 5 * mm, 2 * mm, 50 * mm, 9 * mm);
}

// The first barcode names a field, so it is bound to the dataset and field with no expression. The
// second has only data, so it keeps that as fixed text with no field.
TEST(LayoutDocument, ABarcodeIsBoundToItsFieldOrKeepsItsFixedData) {
  const auto bound = read(QStringLiteral(
      R"(<Object-barcode x="1in" y="36pt" w="3cm" h="10mm" backend="gnu-barcode" style="EAN-13" text="False" )"
      R"(checksum="True" color="0x000000ff" field="CodeBars" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"/>)"));
  const auto& barcode = only<BarcodeView>(*bound);
  EXPECT_EQ(barcode.name(), QStringLiteral("Barcode1"));
  EXPECT_EQ(barcode.barType, BarcodeType::CodeEAN13);
  EXPECT_EQ(barcode.dataSetName(), QStringLiteral("frxDBDataset1"));
  EXPECT_EQ(barcode.dataField, QStringLiteral("CodeBars"));
  EXPECT_TRUE(barcode.expression.isEmpty());
  EXPECT_FALSE(barcode.showText);
  EXPECT_TRUE(barcode.calcCheckSum);
  // fitToBounds is expected even though the document sets no attribute for it.
  EXPECT_TRUE(barcode.fitToBounds);
  // Each unit reaches report units through millimetres: x of 1 in is 25.4 mm, y of 36 pt is half
  // an inch, 12.7 mm, and w of 3 cm is 30 mm.
  expectBounds(barcode, 25.4 * mm, 12.7 * mm, 30 * mm, 10 * mm);

  const auto fixed = read(QStringLiteral(
      R"(<Object-barcode x="0mm" y="0mm" w="30mm" h="10mm" backend="built-in" style="Code39" text="True" )"
      R"(checksum="False" data="ABC-123"/>)"));
  EXPECT_TRUE(only<BarcodeView>(*fixed).dataField.isEmpty());
  EXPECT_EQ(only<BarcodeView>(*fixed).text, QStringLiteral("ABC-123"));
}

// One designer backend and style pair and the barcode type the reader must give it.
struct SymbologyCase {
  const char* backend;
  const char* style;
  BarcodeType type;
};

TEST(LayoutDocument, TheDesignersSymbologyNamesMapToOurTypes) {
  // Several names land on one type: Code128 and Code128B from gnu-barcode and C128 from zint all
  // become Code128B. Code39 maps alike from gnu-barcode and built-in.
  const SymbologyCase cases[] = {
      {"gnu-barcode", "EAN-13", BarcodeType::CodeEAN13},
      {"gnu-barcode", "EAN-8", BarcodeType::CodeEAN8},
      {"gnu-barcode", "UPC-A", BarcodeType::CodeUPC_A},
      {"gnu-barcode", "Code128", BarcodeType::Code128B},
      {"gnu-barcode", "Code128B", BarcodeType::Code128B},
      {"gnu-barcode", "I25", BarcodeType::Code_2_5_interleaved},
      {"gnu-barcode", "Code39", BarcodeType::Code39},
      {"built-in", "Code39", BarcodeType::Code39},
      {"zint", "QR", BarcodeType::CodeQR},
      {"zint", "C128", BarcodeType::Code128B},
      {"zint", "DM", BarcodeType::CodeDataMatrix},
      {"qrencode", "IEC18004", BarcodeType::CodeQR},
      {"libiec16022", "IEC16022", BarcodeType::CodeDataMatrix},
  };
  for (const SymbologyCase& c : cases) {
    // Each pair gets a fresh document bound to the CodeBars field. The failure message names the
    // pair, so one wrong entry is found at once.
    const auto report = read(QStringLiteral(R"(<Object-barcode x="0mm" y="0mm" w="30mm" h="20mm" backend="%1" )"
                                            R"(style="%2" text="True" checksum="False" field="CodeBars"/>)")
                                 .arg(QLatin1String(c.backend), QLatin1String(c.style)));
    EXPECT_EQ(only<BarcodeView>(*report).barType, c.type) << c.backend << "/" << c.style;
  }
}

TEST(LayoutDocument, BoxesEllipsesAndLinesKeepTheirGeometryLineAndFill) {
  const auto report = read(
      QStringLiteral(R"(<Object-box x="2mm" y="3mm" w="40mm" h="20mm" line_width="1.5pt" line_color="0x102030ff" )"
                     R"(fill_color="0xffee00ff"/>)"
                     R"(<Object-ellipse x="10mm" y="5mm" w="8mm" h="6mm" line_width="0.5mm" line_color="0x000000ff" )"
                     R"(fill_color="0x00000000"/>)"
                     R"(<Object-line x="5mm" y="30mm" dx="20mm" dy="-10mm" line_width="1pt" line_color="0xff0000ff"/>)"
                     R"(<Object-line x="5mm" y="35mm" dx="50mm" dy="0mm" line_color="0x00000000"/>)"));
  // The views come out in document order: box, ellipse, then the two lines.
  const auto& objects = band(*report).objects();
  ASSERT_EQ(objects.size(), 4u);
  const auto& box = dynamic_cast<const ShapeView&>(*objects[0]);
  EXPECT_EQ(box.name(), QStringLiteral("Box1"));
  EXPECT_EQ(box.shape, ShapeKind::Rectangle);
  EXPECT_NEAR(box.lineWidth, 2, 1e-5) << "1.5 points";
  EXPECT_EQ(box.lineColor, Color{0x102030});
  EXPECT_EQ(box.fillColor, Color{0xFFEE00});
  expectBounds(box, 2 * mm, 3 * mm, 40 * mm, 20 * mm);
  const auto& ellipse = dynamic_cast<const ShapeView&>(*objects[1]);
  EXPECT_EQ(ellipse.shape, ShapeKind::Ellipse);
  EXPECT_EQ(ellipse.fillColor, clNone) << "a fill of alpha 0 is no fill";
  EXPECT_NEAR(ellipse.lineWidth, 0.5 * mm, 1e-9);
  const auto& rising = dynamic_cast<const LineView&>(*objects[2]);
  EXPECT_TRUE(rising.rising);
  EXPECT_EQ(rising.lineColor, clRed);
  // The rising line starts at (5, 30) mm and goes dx 20, dy -10, so its bounds run from y 20 to 30
  // mm: left 5, top 20, width 20, height 10. It is rising because it climbs from left to right.
  expectBounds(rising, 5 * mm, 20 * mm, 20 * mm, 10 * mm);
  const auto& unseen = dynamic_cast<const LineView&>(*objects[3]);
  EXPECT_EQ(unseen.lineWidth, 0) << "a line of alpha 0 draws nothing";
  EXPECT_FALSE(unseen.rising);
  // A dy of 0 gives a flat line of height 0 that is not rising.
  expectBounds(unseen, 5 * mm, 35 * mm, 50 * mm, 0);
}

TEST(LayoutDocument, ImagesComeFromFilesBesideTheDocumentOrFromItsData) {
  QTemporaryDir dir;
  QImage red(4, 2, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("logo.png"))));
  // A 2 x 1 GdkPixdata, raw RGB: one blue and one green pixel.
  QByteArray pixdata = QByteArray::fromHex(
      "47646b50"
      "0000001e"
      "01000101"
      "00000006"
      "00000002"
      "00000001"
      "0000ff"
      "00ff00");
  // The three sources are a PNG file given by relative name, an SVG held in the document's Data as
  // a File, and a Pixdata held there as Base64 text. The Data section goes in by replacing the
  // closing root tag that layoutDocumentText ends with.
  const QString document =
      layoutDocumentText(
          QStringLiteral(
              R"(<Object-image x="1mm" y="1mm" w="10mm" h="5mm" src="logo.png"/>)"
              R"(<Object-image x="1mm" y="10mm" w="10mm" h="10mm" src="mark.svg" a0="0" a1="1" a2="-1" a3="0" )"
              R"(a4="28.3464567"/>)"
              R"(<Object-image x="1mm" y="25mm" w="4mm" h="2mm" src="dots"/>)"))
          .replace(QStringLiteral("</Glabels-document>"),
                   QStringLiteral("<Data><File name=\"mark.svg\" format=\"SVG\"><![CDATA["
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                  "<rect width=\"10\" height=\"10\" fill=\"#000\"/></svg>]]></File>"
                                  "<Pixdata name=\"dots\" encoding=\"Base64\">%1</Pixdata></Data></Glabels-document>")
                       .arg(QString::fromLatin1(pixdata.toBase64())));
  // The document is written into the same folder as logo.png rather than through
  // LayoutDocumentFile, so the relative src logo.png is found beside it.
  QFile file(dir.filePath(QStringLiteral("label.glabels")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(document.toUtf8());
  file.close();
  const auto report = readLayoutDocument(file.fileName());
  const auto& objects = band(*report).objects();
  ASSERT_EQ(objects.size(), 3u);
  const auto& png = dynamic_cast<const PictureView&>(*objects[0]);
  EXPECT_EQ(png.picture.size(), QSize(4, 2));
  EXPECT_EQ(png.picture.pixelColor(0, 0), QColor(Qt::red));
  const auto& svg = dynamic_cast<const PictureView&>(*objects[1]);
  // The SVG is drawn at 600 dpi for its 10 mm box: 10 / 25.4 * 600 is 236.2, so 236 pixels a side.
  // Its a0 to a3 are those of the quarter-turn test, hence rotation 270.
  EXPECT_EQ(svg.picture.size(), QSize(236, 236)) << "10 mm at 600 dpi";
  EXPECT_EQ(svg.picture.pixelColor(100, 100), QColor(Qt::black));
  EXPECT_EQ(svg.rotation, 270);
  const auto& dots = dynamic_cast<const PictureView&>(*objects[2]);
  // The Pixdata keeps its own 2 x 1 pixels and is not scaled to its 4 x 2 mm box.
  ASSERT_EQ(dots.picture.size(), QSize(2, 1));
  EXPECT_EQ(dots.picture.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(dots.picture.pixelColor(1, 0), QColor(Qt::green));
}

TEST(LayoutDocument, AnImageFarLargerThanTheLabelKeepsOnlyItsPartOnTheLabel) {
  // Metre-sized boxes on a 60 x 40 mm label: an SVG whose left half is black
  // and a 2 x 1 PNG, red then blue, each placed so that the label shows a
  // strip about their middle.
  QTemporaryDir dir;
  QImage two(2, 1, QImage::Format_RGB32);
  two.setPixelColor(0, 0, Qt::red);
  two.setPixelColor(1, 0, Qt::blue);
  ASSERT_TRUE(two.save(dir.filePath(QStringLiteral("two.png"))));
  QFile svg(dir.filePath(QStringLiteral("half.svg")));
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
  svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
            R"(<rect width="50" height="100" fill="#000"/></svg>)");
  svg.close();
  // Both images are 1000 mm boxes starting far to the left of and above the label. Their paths are
  // absolute, so the document's own folder plays no part.
  const LayoutDocumentFile file(
      layoutDocumentText(QStringLiteral(R"(<Object-image x="-480mm" y="-500mm" w="1000mm" h="1000mm" src="%1"/>)"
                                        R"(<Object-image x="-530mm" y="-500mm" w="1000mm" h="1000mm" src="%2"/>)")
                             .arg(svg.fileName(), dir.filePath(QStringLiteral("two.png"))))
          .toUtf8());
  const auto report = readLayoutDocument(file.path());
  const auto& objects = band(*report).objects();
  ASSERT_EQ(objects.size(), 2u);
  const auto& drawn = dynamic_cast<const PictureView&>(*objects[0]);
  // The view is cut to the label: its bounds shrink to the 60 x 40 mm label, and the picture
  // covers only that part.
  expectBounds(drawn, 0, 0, 60 * mm, 40 * mm);
  // At 600 dpi, 60 mm is 1417.3 pixels and 40 mm is 944.9, rounded to 1417 x 945.
  EXPECT_EQ(drawn.picture.size(), QSize(1417, 945)) << "60 x 40 mm at 600 dpi";
  // The SVG box starts at -480 mm. Label x 10 mm lies at 490 mm of its 1000, just inside the black
  // left half; 30 mm lies at 510 mm, in the empty right half, so that pixel stays transparent.
  EXPECT_EQ(drawn.picture.pixelColor(236, 400), QColor(Qt::black)) << "10 mm from the left";
  EXPECT_EQ(drawn.picture.pixelColor(708, 400).alpha(), 0) << "30 mm from the left";
  const auto& cut = dynamic_cast<const PictureView&>(*objects[1]);
  expectBounds(cut, 0, 0, 60 * mm, 40 * mm);
  // The PNG box starts at -530 mm, so each of its two pixels spans 500 mm. The label's span, 530
  // to 590 mm of the box, falls wholly in the second, blue pixel, and the picture is cut to that
  // single source pixel.
  EXPECT_EQ(cut.picture.size(), QSize(1, 1));
  EXPECT_EQ(cut.picture.pixelColor(0, 0), QColor(Qt::blue));
}

TEST(LayoutDocument, QuarterTurnsTurnTheObjectAndItsBounds) {
  // Turned a quarter clockwise about its top-left corner, then moved right by
  // its height: the box of 30 x 10 mm at (5, 5) mm stands as 10 x 30 mm there.
  const auto report = read(QStringLiteral(
      R"(<Object-barcode x="5mm" y="5mm" w="30mm" h="10mm" backend="built-in" style="Code39" text="True" )"
      R"(checksum="False" data="A1" a0="0" a1="1" a2="-1" a3="0" a4="28.3464567" a5="0"/>)"));
  const auto& barcode = only<BarcodeView>(*report);
  EXPECT_EQ(barcode.rotation, 270) << "a quarter clockwise is 270 degrees counter-clockwise";
  // After the turn the top-left stays at (5, 5) mm while width and height swap to 10 and 30 mm.
  // The looser 1e-4 tolerance allows for the rounded a4 move.
  EXPECT_NEAR(barcode.left(), 5 * mm, 1e-4);
  EXPECT_NEAR(barcode.top(), 5 * mm, 1e-4);
  EXPECT_NEAR(barcode.width(), 10 * mm, 1e-4);
  EXPECT_NEAR(barcode.height(), 30 * mm, 1e-4);
}

TEST(LayoutDocument, TheOneLabelsPlaceOnItsSheetMovesEveryObject) {
  const auto report = read(QString::fromLatin1(itemNameText),
                           QStringLiteral(R"(<Label-rectangle id="0" width="50mm" height="30mm">)"
                                          R"(<Layout nx="1" ny="1" x0="5mm" y0="4mm" dx="0mm" dy="0mm"/>)"
                                          "</Label-rectangle>"));
  // The layout puts the label at x0 5 mm, y0 4 mm on its sheet, so the text at (5, 2) mm lands at
  // (10, 6) mm with its size unchanged.
  expectBounds(only<MemoView>(*report), 10 * mm, 6 * mm, 50 * mm, 9 * mm);
}

TEST(LayoutDocument, GzipCompressedDocumentsAreRead) {
  const LayoutDocumentFile plain(layoutDocumentText(QString::fromLatin1(itemNameText)).toUtf8());
  const QString packed = plain.path() + QStringLiteral(".gz");
  // gzip -k writes the path with .gz added and keeps the plain file; execute answers gzip's exit
  // code, so the test needs gzip on the PATH.
  ASSERT_EQ(QProcess::execute(QStringLiteral("gzip"), {QStringLiteral("-k"), plain.path()}), 0);
  // Two memo lines show the packed document was read as fully as the plain one.
  EXPECT_EQ(only<MemoView>(*readLayoutDocument(packed)).memo.size(), 2);
}

// One document the reader must refuse; name labels the test case.
struct RefusalCase {
  const char* name;
  const char* objects;  // empty: the label text below instead
  const char* label;
  const char* element;  // what the message must name
  const char* words;    // and say
};

class LayoutRefusalTest : public testing::TestWithParam<RefusalCase> {};

// Passes only if readLayoutDocument throws a LayoutError whose message holds the file's path, the
// element and the words. Returning normally fails through ADD_FAILURE, and an exception of another
// type escapes and fails the test.
TEST_P(LayoutRefusalTest, NamesTheFileAndTheElement) {
  const RefusalCase& c = GetParam();
  const LayoutDocumentFile file(layoutDocumentText(QString::fromUtf8(c.objects), QString::fromUtf8(c.label)).toUtf8());
  try {
    readLayoutDocument(file.path());
    ADD_FAILURE() << "read without complaint";
  } catch (const LayoutError& e) {
    EXPECT_TRUE(e.message().contains(file.path())) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.element))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.words))) << e.message().toStdString();
  }
}

// Build a minimal text object around a Span, and a fixed-data Code39 barcode with extra
// attributes, by joining adjacent string literals, so each case differs from a good object in one
// way.
#define TEXT_WITH(span) \
  R"(<Object-text x="0mm" y="0mm" w="20mm" h="5mm" justify="Left" valign="Top">)" span "</Object-text>"
#define BARCODE_WITH(attributes)                                                                                                    \
  R"(<Object-barcode x="0mm" y="0mm" w="30mm" h="10mm" backend="built-in" style="Code39" text="True" checksum="False" )" attributes \
  "/>"

// The cases cover unsupported sheets, shapes and object features, bad units, XML that does not
// parse, and lengths out of range. For instance, the round label of radius 1100 mm is 2200 mm
// across, over the 2 m limit, and an a4 of 1e999, beyond any double, is reported as not a number.
INSTANTIATE_TEST_SUITE_P(
    Unsupported, LayoutRefusalTest,
    testing::Values(
        RefusalCase{"SheetOfSeveralLabels", "",
                    R"(<Label-rectangle id="0" width="60mm" height="40mm"><Layout nx="2" ny="1"/></Label-rectangle>)",
                    "<Layout>", "several labels per page"},
        RefusalCase{"CompactDisc", "",
                    R"(<Label-cd id="0" radius="58mm" hole="18mm"><Layout nx="1" ny="1"/></Label-cd>)", "<Label-cd>",
                    "not supported"},
        RefusalCase{"Shadow", BARCODE_WITH(R"(data="A" shadow="True")"), "", "<Object-barcode>", "shadow"},
        RefusalCase{"TurnOf45Degrees", BARCODE_WITH(R"(data="A" a0="0.7071" a1="0.7071" a2="-0.7071" a3="0.7071")"), "",
                    "<Object-barcode>", "quarter turn"},
        RefusalCase{"UnknownSymbology",
                    R"(<Object-barcode x="0mm" y="0mm" w="30mm" h="10mm" backend="zint" style="AUSP" text="True" )"
                    R"(checksum="False" data="A"/>)",
                    "", "<Object-barcode>", "not supported"},
        RefusalCase{"LengthInPixels",
                    R"(<Object-barcode x="3px" y="0mm" w="30mm" h="10mm" backend="built-in" )"
                    R"(style="Code39" text="True" checksum="False" data="A"/>)",
                    "", "<Object-barcode>", "x=\"3px\""},
        RefusalCase{"MixedFonts", TEXT_WITH(R"(<Span font_size="9">A<Span font_size="12">B</Span></Span>)"), "",
                    "<Span>", "more than one font"},
        RefusalCase{
            "TurnedText",
            R"(<Object-text x="0mm" y="0mm" w="20mm" h="5mm" justify="Left" valign="Top" a0="0" a1="1" a2="-1" )"
            R"(a3="0"><Span>A</Span></Object-text>)",
            "", "<Object-text>", "turned text"},
        RefusalCase{"ColourFromAField", TEXT_WITH(R"(<Span color_field="Colour">A</Span>)"), "", "<Span>",
                    "colour taken from a merge field"},
        RefusalCase{"HalfTransparentText", TEXT_WITH(R"(<Span color="0x00000080">A</Span>)"), "", "<Span>", "color="},
        RefusalCase{"AutoShrink",
                    R"(<Object-text x="0mm" y="0mm" w="20mm" h="5mm" justify="Left" valign="Top" )"
                    R"(auto_shrink="True"><Span>A</Span></Object-text>)",
                    "", "<Object-text>", "auto_shrink"},
        RefusalCase{"ImageOfAField", R"(<Object-image x="0mm" y="0mm" w="5mm" h="5mm" field="Foto"/>)", "",
                    "<Object-image>", "merge field"},
        RefusalCase{"MissingImage", R"(<Object-image x="0mm" y="0mm" w="5mm" h="5mm" src="nowhere.png"/>)", "",
                    "<Object-image>", "nowhere.png"},
        RefusalCase{"UnknownObject", R"(<Object-chart x="0mm" y="0mm"/>)", "", "<Object-chart>", "not supported"},
        RefusalCase{"BrokenXml", R"(<Object-text x="0mm">)", "", "broken XML", "line"},
        RefusalCase{"LabelOfNoWidth", "",
                    R"(<Label-rectangle id="0" width="0mm" height="40mm"><Layout nx="1" ny="1"/></Label-rectangle>)",
                    "<Label-rectangle>", R"(width="0mm" must be at least 1 mm)"},
        RefusalCase{"LabelOfNegativeHeight", "",
                    R"(<Label-rectangle id="0" width="50mm" height="-50mm"><Layout nx="1" ny="1"/></Label-rectangle>)",
                    "<Label-rectangle>", R"(height="-50mm" must be at least 1 mm)"},
        RefusalCase{"LabelOverTwoMetres", "",
                    R"(<Label-round id="0" radius="1100mm"><Layout nx="1" ny="1"/></Label-round>)", "<Label-round>",
                    "a label larger than 2 m"},
        RefusalCase{"BarcodeOfAThousandKilometres",
                    R"(<Object-barcode x="0mm" y="0mm" w="1e9mm" h="10mm" backend="built-in" style="Code39" )"
                    R"(text="True" checksum="False" data="A"/>)",
                    "", "<Object-barcode>", R"(w="1e9mm" is not supported; lengths reach 2 m at most)"},
        RefusalCase{"InfiniteMove", BARCODE_WITH(R"(data="A" a4="1e999")"), "", "<Object-barcode>",
                    R"(a4="1e999" is not a number)"},
        RefusalCase{"HugeFont", TEXT_WITH(R"(<Span font_size="5000">A</Span>)"), "", "<Span>", "font_size"}),
    [](const auto& info) { return std::string(info.param.name); });

// An SVG is well-formed XML but no gLabels document, and only has to throw LayoutError. A path
// that does not exist must also name the path and say it cannot be read.
TEST(LayoutDocument, AFileThatIsNoLayoutDocumentIsRefusedByName) {
  const LayoutDocumentFile other("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  EXPECT_THROW(readLayoutDocument(other.path()), LayoutError);
  try {
    readLayoutDocument(QStringLiteral("/nonexistent/shelf.glabels"));
    ADD_FAILURE();
  } catch (const LayoutError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent/shelf.glabels"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be read"))) << e.message().toStdString();
  }
}

}  // namespace

}  // namespace guias
