// What the fill does with hostile texts and barcode values of a user's label
// layout, through the real guias-print: fixed text stays text however it is
// written, values stay data, and long texts and barcode values are refused
// before any work is done on them. Each run is bounded in processor time
// (5 s) and, outside the sanitizer build, in address space (512 MiB). The
// large inputs are made here.
#include "tests/cli/guias_print_runner.h"
#include "tests/cli/layout_readback.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cctype>

namespace guias {

namespace {

// A 60 x 40 mm document holding Objects.
QByteArray document(const QByteArray& objects) {
  return "<?xml version=\"1.0\"?>\n"
         "<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
         "<Template brand=\"guias\" part=\"test\" size=\"Other\">\n"
         R"(<Label-rectangle id="0" width="60mm" height="40mm">)"
         R"(<Layout nx="1" ny="1" x0="0mm" y0="0mm" dx="0mm" dy="0mm"/></Label-rectangle></Template>)"
         "\n<Objects id=\"0\" rotate=\"False\">\n" +
         objects + "\n</Objects>\n</Glabels-document>\n";
}

QByteArray text(const QByteArray& content) {
  // Content goes into the Span as it is, with no escaping, so a case can put Field elements or raw
  // delimiter characters into the text.
  return R"(<Object-text x="2mm" y="2mm" w="56mm" h="20mm"><Span>)" + content + "</Span></Object-text>";
}

// The four pairs of characters a text's fields may be written between.
const QByteArray everyDelimiter = "[{\xee\x80\x80 \xee\x80\x82";  // [ { U+E000 U+E002
// The fixed texts below end with this character.
const QByteArray pastDelimiter = "\xee\x80\x83";                  // U+E003

// The data argument is raw attribute text, either data="..." for fixed data or field="..." for a
// merge field. Box defaults to a 50 mm width, and the printed value text is turned off.
QByteArray barcode(const char* backend, const char* style, const QByteArray& data, const char* box = "w=\"50mm\"") {
  return QByteArray(R"(<Object-barcode x="2mm" y="24mm" h="14mm" text="False" )") + box + " backend=\"" + backend +
         "\" style=\"" + style + "\" " + data + "/>";
}

// One run: the layout is written as label.glabels, values go to --values, and the case gives the
// expected exit code, the substrings stderr must hold, the words of the page and whether a refused
// run still leaves a PDF.
struct FillCase {
  const char* name;
  QByteArray layout;
  QString values;
  int exitCode;
  QStringList says;      // each on stderr
  QString prints{};      // words of the written page, when it is written
  bool written = false;  // a refused barcode still prints its label, with the error text for the symbol
};

// "Name=value" pairs separated by ';', one for each field the layouts may name.
const QString plainValues = QStringLiteral("ItemCode=A-1;ItemName=Uno;CodeBars=ABC");

std::vector<FillCase> fillCases() {
  // 5 delimiter characters, one more opener, 50,000 minus signs, a 7 and the closer make 50,008
  // characters. That is under the 65,536-character budget, so this case must print rather than be
  // refused.
  const QByteArray deepText = everyDelimiter + "\xee\x80\x82" + QByteArray("-").repeated(50000) + "7" + pastDelimiter;
  // The counted lengths quoted below include the 5 characters of everyDelimiter, the extra opener
  // and the closer. 300,000 parentheses give 5+1+300000+1 = 300007, and 2,000,000 "1+" plus "1"
  // give 5+1+4000000+1+1 = 4000008. 8 << 20 is 8388608 and 4 << 20 is 4194304.
  return {
      {"fixed text holding every delimiter prints as it is",
       document(text(everyDelimiter +
                     "\xee\x80\x82"
                     "6*7" +
                     pastDelimiter)),
       plainValues,
       0,
       {},
       QStringLiteral("[{ 6*7")},  // the private-use characters have no glyph to read back
      {"50,000 minus signs in fixed text print as they are", document(text(deepText)), plainValues, 0, {}, {}},
      {"300,000 parentheses in fixed text are past the text budget",
       document(text(everyDelimiter + "\xee\x80\x82" + QByteArray("(").repeated(300000) + pastDelimiter)),
       plainValues,
       2,
       {"label.glabels", "<Object-text> on line 6: a text of 300007 characters is longer than the 65536"}},
      {"2,000,000 '1+' in fixed text are past the text budget",
       document(text(everyDelimiter + "\xee\x80\x82" + QByteArray("1+").repeated(2000000) + "1" + pastDelimiter)),
       plainValues,
       2,
       {"<Object-text> on line 6: a text of 4000008 characters is longer than the 65536"}},
      {"a merge field in a text holding every delimiter is refused",
       document(text(everyDelimiter + "<Field name=\"ItemName\"/>")),
       plainValues,
       2,
       {"<Object-text> on line 6: a text with merge fields whose fixed text holds"}},
      {"8 MB of fixed text",
       document(text(QByteArray("x").repeated(8 << 20))),
       plainValues,
       2,
       {"<Object-text> on line 6: a text of 8388608 characters is longer than the 65536"}},
      {"a value of 100,000 characters in a text",
       document(text("<Field name=\"ItemName\"/>")),
       QStringLiteral("ItemCode=A-1;ItemName=%1;CodeBars=ABC").arg(QString(100000, u'n')),
       2,
       {"Text1: the text is longer than the 65536 characters a text may hold"}},
      {"10,000 merge fields in a text are past the text budget",
       document(text(QByteArray("<Field name=\"ItemName\"/>").repeated(10000))),
       plainValues,
       2,
       {"<Object-text> on line 6: a text of 260000 characters is longer than the 65536"}},
      {"a value saying the page macros prints them as they are",
       document(text("Hoja [TOTALPAGES#]: <Field name=\"ItemName\"/>")),
       QStringLiteral("ItemCode=A-1;ItemName=Pack [TOTALPAGES#] of [COPYNAME#]x;CodeBars=ABC"),
       0,
       {},
       QStringLiteral("Hoja 1: Pack [TOTALPAGES#] of [COPYNAME#]x")},
      {"4 MB of fixed Code 39 data",
       document(barcode("gnu-barcode", "Code39", "data=\"" + QByteArray("A").repeated(4 << 20) + "\"")),
       plainValues,
       2,
       {"TfrxBarcode: \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...\" (4194304 characters) cannot be encoded in Code 39 "
        "(at most 1000 characters)"},
       {},
       true},
      {"4 MB of fixed Code 128 data",
       document(barcode("zint", "C128", "data=\"" + QByteArray("A").repeated(4 << 20) + "\"")),
       plainValues,
       2,
       {"(4194304 characters) cannot be encoded in Code 128 (at most 160 characters)"},
       {},
       true},
      {"4 MB of fixed QR data",
       document(barcode("zint", "QR", "data=\"" + QByteArray("A").repeated(4 << 20) + "\"")),
       plainValues,
       2,
       {"(4194304 characters) cannot be encoded in QR Code (at most 7089 characters)"},
       {},
       true},
      {"a Code 39 field too long for its box",
       document(barcode("gnu-barcode", "Code39", "field=\"CodeBars\"")),
       QStringLiteral("ItemCode=A-1;ItemName=Uno;CodeBars=%1").arg(QString(300, u'A')),
       2,
       {"(300 characters) makes a symbol of", "modules, longer than its box of"},
       {},
       true},
      {"a Code 39 field of 3,000 characters",
       document(barcode("gnu-barcode", "Code39", "field=\"CodeBars\"")),
       QStringLiteral("ItemCode=A-1;ItemName=Uno;CodeBars=%1").arg(QString(3000, u'A')),
       2,
       {"(3000 characters) cannot be encoded in Code 39 (at most 1000 characters)"},
       {},
       true},
  };
}

// gtest finds this through argument lookup when it prints a parameter. Printing only the name
// keeps layouts of several megabytes out of failure output.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

// The page's words are joined by single spaces, so each case compares the whole page as one string
// and word positions do not count.
QString joinedWords(const QString& pdf) {
  QStringList words;
  for (const PdfWord& word : pdfWords(pdf)) words << word.text;
  return words.join(u' ');
}

class FillDoorTest : public testing::TestWithParam<FillCase> {};

// The layout must be named label.glabels, because the first refusal message is expected to quote
// that name.
TEST_P(FillDoorTest, RefusedOrBoundedAndValuesStayData) {
  const FillCase& c = GetParam();
  QTemporaryDir temporary;
  const QDir dir(temporary.path());
  const QString layout = dir.filePath(QStringLiteral("label.glabels"));
  QFile file(layout);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(c.layout);
  file.close();
  const QString out = dir.filePath(QStringLiteral("out.pdf"));
  // absent.ini is never created, so the run sees no settings file. boundHostileRun applies the
  // limits in the child.
  const ProcessRun result = guiasPrint(
      {QStringLiteral("--template"), layout, QStringLiteral("--values"), c.values, QStringLiteral("--pdf"), out},
      dir.filePath(QStringLiteral("absent.ini")), {}, boundHostileRun);
  EXPECT_EQ(result.exitCode, c.exitCode) << "-1: killed, by a crash or the limits\n"
                                         << result.err.left(2000).toStdString();
  for (const QString& words : c.says)
    EXPECT_TRUE(result.err.contains(words)) << words.toStdString() << "\nin\n" << result.err.left(2000).toStdString();
  // This must hold even for the 4 MB values; messages cut a value short, as in the Code 39 case
  // that quotes 32 letters and "...".
  EXPECT_LT(result.err.size(), 2000) << "a message quotes no more than the start of a value";
  // Only failing runs check the output file: a refused text leaves no PDF, while a refused barcode
  // still writes its page (written is true). Runs that exit 0 are checked through prints instead.
  if (c.exitCode != 0) {
    EXPECT_EQ(QFile::exists(out), c.written);
  }
  // An empty prints skips the readback, as in the 50,000 minus signs case.
  if (!c.prints.isEmpty()) {
    EXPECT_EQ(joinedWords(out), c.prints);
  }
}

// gtest accepts only letters, digits and underscores in a name, so every other character is
// dropped: "8 MB of fixed text" becomes "8MBoffixedtext". The unsigned char cast keeps isalnum
// defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Layouts, FillDoorTest, testing::ValuesIn(fillCases()), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

}  // namespace

}  // namespace guias
