// The demo company that scripts/demo.sh opens, made by the same generator with
// the same arguments: what the README's "Try it" paragraph tells a new user to
// type in each mode finds what the paragraph says, and every kind of barcode
// the company holds prints as a label.
#include "app/line_edit.h"
#include "tests/app/app_fixture.h"
#include "tests/app/printing_scope.h"
#include "tests/support/recording_print_service.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace guias {

namespace {

// The shop's database and demo.sh's settings, written once for the suite.
class DemoCompanyTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    s_dir = new QTemporaryDir;
    const QString db = s_dir->filePath(QStringLiteral("shop.sqlite"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"),
                                {qEnvironmentVariable("GUIAS_SOURCE_DIR") + QStringLiteral("/scripts/make_demo_db.py"),
                                 db, QStringLiteral("--company"), QStringLiteral("shop")}),
              0);
    QFile ini(s_dir->filePath(QStringLiteral("guias.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Connection]\nDriver=SQLite\nFile=%1\n[Query]\nStatement=SELECT ItemCode, ItemName, "
                             "CodeBars, InvntryUom, OnHand FROM OITM ORDER BY ItemCode\n")
                  .arg(db)
                  .toUtf8());
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  static QString settingsPath() { return s_dir->filePath(QStringLiteral("guias.ini")); }

  DemoCompanyTest() : m_form(m_errors.boxes, settingsPath()) {}
  QString current(const char* column) const {
    return m_form.itemQuery->fieldValues(QString::fromLatin1(column)).toString();
  }

  RecordedErrorBox m_errors;
  RecordingMessageBox& m_boxes = m_errors.boxes;
  TestWindow m_form;

 private:
  static inline QTemporaryDir* s_dir = nullptr;
};

// Types Text as keystrokes; a letter beyond ASCII comes with its own key code,
// as from a Spanish keyboard.
void type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClick(widget, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
  }
}

struct TryItCase {
  const char* name;
  const char* mode;  // the radio button clicked before typing
  QString typed;
  QString code, description;  // the current row afterwards
};
void PrintTo(const TryItCase& testCase, std::ostream* out) { *out << testCase.name; }

class TryItTest : public DemoCompanyTest, public testing::WithParamInterface<TryItCase> {};

TEST_P(TryItTest, TypingInAModeFindsWhatTheReadmeSays) {
  const TryItCase& testCase = GetParam();
  QTest::mouseClick(m_form.findChild<QRadioButton*>(QLatin1String(testCase.mode)), Qt::LeftButton);
  type(m_form.searchEdit, testCase.typed);
  EXPECT_EQ(m_form.searchEdit->text(), testCase.typed);
  EXPECT_EQ(current("itemcode"), testCase.code);
  EXPECT_EQ(current("itemname"), testCase.description);
  EXPECT_TRUE(m_boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Readme, TryItTest,
    testing::Values(TryItCase{"CodeStart", "RadioButton1", "1025", "102500", "CANDADO GRANDE M6"},
                    TryItCase{"CodeWhole", "RadioButton1", "102537", "102537", "Regleta de latón talla L"},
                    TryItCase{"DescriptionLowerCase", "RadioButton2", "torn", "100820", "Tornillo ajustable"},
                    TryItCase{"DescriptionCapitals", "RadioButton2", "TORN", "100820", "Tornillo ajustable"},
                    TryItCase{"DescriptionInCapitalsFromLowerCase", "RadioButton2", "can", "100976",
                              "CANDADO AJUSTABLE"},
                    TryItCase{"DescriptionAccentsCount", "RadioButton2", "cañ", "101640", "Cañería ajustable"},
                    TryItCase{"DescriptionTypedWithAnAccent", "RadioButton2", "válv", "100725", "Válvula ajustable"},
                    TryItCase{"BarcodeWhole", "RadioButton3", "8318418403811", "100001", "Enchufe reforzado talla L"},
                    TryItCase{"BarcodeSmallestBeginningWith", "RadioButton3", "84", "101567", "Tornillo de latón"}),
    [](const testing::TestParamInfo<TryItCase>& info) { return std::string(info.param.name); });

// The shop as the README describes it: 3,000 items coded 100001 to 103000,
// descriptions in lower case with accents and in capitals, barcodes of 13
// digits and Code 39 values of letters, digits and "-", one item without.
TEST_F(DemoCompanyTest, HoldsDigitCodesAccentedDescriptionsAndEveryKindOfBarcode) {
  ItemQuery& q = *m_form.itemQuery;
  ASSERT_EQ(q.recordCount(), 3000);
  const int code = q.findField(QStringLiteral("ItemCode"));
  const int name = q.findField(QStringLiteral("ItemName"));
  const int bars = q.findField(QStringLiteral("CodeBars"));
  const QRegularExpression digits(QStringLiteral("^[0-9]{6}$"));
  const QRegularExpression thirteenDigits(QStringLiteral("^[0-9]{13}$"));
  // Code 39's data characters (ISO/IEC 16388, Table 1), letters and digits among them.
  const QRegularExpression code39(QStringLiteral("^[0-9A-Z. $/+%-]*[A-Z][0-9A-Z. $/+%-]*$"));
  int thirteen = 0, alphanumeric = 0, empty = 0, lowerAccented = 0, capitals = 0;
  for (int row = 0; row < q.recordCount(); ++row) {
    const QString itemCode = q.visibleValue(row, code).toString();
    EXPECT_TRUE(digits.match(itemCode).hasMatch()) << itemCode.toStdString();
    if (row == 0) {
      EXPECT_EQ(itemCode, QStringLiteral("100001"));
    }
    if (row == 2999) {
      EXPECT_EQ(itemCode, QStringLiteral("103000"));
    }
    const QString description = q.visibleValue(row, name).toString();
    const bool accented = description.contains(QRegularExpression(QStringLiteral("[áéíóúñ]")));
    lowerAccented += accented && description != description.toUpper();
    capitals += description == description.toUpper();
    const QString barcode = q.visibleValue(row, bars).toString();
    if (barcode.isEmpty()) {
      ++empty;
    } else if (thirteenDigits.match(barcode).hasMatch()) {
      ++thirteen;
    } else {
      EXPECT_TRUE(code39.match(barcode).hasMatch()) << itemCode.toStdString() << " " << barcode.toStdString();
      ++alphanumeric;
    }
  }
  EXPECT_EQ(empty, 1);
  EXPECT_GT(thirteen, 2000);
  EXPECT_GT(alphanumeric, 100);
  EXPECT_GT(lowerAccented, 100);
  EXPECT_GT(capitals, 100);
}

// One label of each kind goes through the print command without an error:
// the symbol of each barcode, and for the item without one the symbol's start
// and stop characters alone.
TEST_F(DemoCompanyTest, EachKindOfBarcodePrintsItsLabelWithoutAnError) {
  struct Case {
    QString code, barcode;
  };
  const Case cases[] = {{"100001", "8318418403811"}, {"102537", "REG-14308"}, {"101501", ""}};
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.code.toStdString());
    PrintingScope<RecordingPrintService> printing(m_form, QStringList{"Zebra"}, QStringLiteral("Zebra"));
    ASSERT_TRUE(m_form.itemQuery->locate(QStringLiteral("itemcode"), testCase.code, {}));
    ASSERT_EQ(current("codebars"), testCase.barcode);
    QTest::mouseClick(m_form.printButton, Qt::LeftButton);
    EXPECT_TRUE(m_boxes.shown().empty()) << m_boxes.texts().join(u'\n').toStdString();
    ASSERT_EQ(printing.service.jobs().size(), 1u);
    ASSERT_EQ(printing.service.jobs()[0].pages.size(), 1u);
    const RecordingCanvas& page = *printing.service.jobs()[0].pages[0].canvas;
    QStringList texts;
    for (const auto& text : page.texts()) texts << text.text;
    EXPECT_TRUE(texts.contains(testCase.code)) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.join(u' ').contains(QStringLiteral("cannot be encoded")));
    // Five bars a character, start and stop characters included (ISO/IEC 16388):
    // an empty value prints the start and stop characters alone.
    int bars = 0;
    for (const auto& polygon : page.polygons()) bars += polygon.color.lightness() < 128;
    EXPECT_EQ(bars, 5 * (testCase.barcode.size() + 2));
  }
}

}  // namespace

}  // namespace guias
