/*
 * Runs whole label fills through the LabelFill fixture. Each prepare fills the report over the
 * item rows, and the tests then read the preview pages, the template objects, the item query and
 * the error texts that were shown. The tests cover one page per row, the position and size of the
 * prepared objects, unusual values, and that the template is restored afterwards. They also cover
 * bar code sizing, the query's final row, error collection into a single sorted message, text
 * length limits and missing datasets. Finally they check the event pump calls and that a second
 * fill cannot start during one.
 */
#include "labels/template/band.h"
#include "labels/template/page.h"
#include "labels/template/report_error.h"
#include "tests/labels/fill/label_fill_fixture.h"
#include "tests/support/counting_pump.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// Every shown error text starts with this heading, followed by one CRLF-ended line per error.
const QString heading = QStringLiteral("The following error(s) have occured:\r\n");

const LabelFill::Rows threeItems = {
    {"A-001", "Tuerca M6", "8400000000059"},
    {"A-002", "Tornillo M8", "8400000000058"},
    {"A-003", "Arandela", "8400000000057"},
};

TEST(Fill, NoRowsGiveOneBlankPage) {
  // With no rows the fill still makes one page, with no band, at the template's 378 by 189.
  LabelFill label({});
  EXPECT_TRUE(label.prepare());
  ASSERT_EQ(label.report->previewPages().getCount(), 1);
  EXPECT_EQ(label.page(0).bands, 0);
  EXPECT_TRUE(label.shown.texts().isEmpty());
  EXPECT_EQ(label.report->previewPages().getPageSize(0), QSize(378, 189));
}

TEST(Fill, EveryRowGivesOnePageWithTheLabelAtTheTop) {
  LabelFill label(threeItems);
  EXPECT_TRUE(label.prepare());
  const auto pages = label.pages();
  ASSERT_EQ(pages.size(), 3u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i].bands, 1);
    // Each row's band sits at top 0 on its own page.
    EXPECT_DOUBLE_EQ(pages[i].bandTop, 0);
    EXPECT_EQ(pages[i].itemCode, QStringList{threeItems[i][0].toString()});
    EXPECT_EQ(pages[i].description, QStringList{threeItems[i][1].toString()});
    EXPECT_EQ(pages[i].barCode, threeItems[i][2].toString());
    EXPECT_EQ(pages[i].caption, QStringList{"CODIGO:"});
  }
  EXPECT_TRUE(label.shown.texts().isEmpty());
}

TEST(Fill, PreparedObjectsSitWhereTheTemplatePutThem) {
  LabelFill label({threeItems[0]});
  ASSERT_TRUE(label.prepare());
  const auto page = label.report->previewPages().getPage(0);
  EXPECT_EQ(page->name(), QStringLiteral("Page1"));
  EXPECT_DOUBLE_EQ(page->width(), 378);
  EXPECT_DOUBLE_EQ(page->height(), 189);
  // The page's first object is the master data band, and its children are compared in order.
  const Component* band = page->objects().front();
  EXPECT_EQ(band->className(), QStringLiteral("TfrxMasterData"));
  const struct {
    const char* name;
    const char* className;
    double absLeft, absTop, width, height;
  } expected[] = {
      {"BarCode2", "TfrxBarCodeView", 18.89765, 37.7953, 194, 86.92915827},  // its 13-character symbol
      {"frxDBDataset1DESCRIPCIO", "TfrxMemoView", 18.89765, 7.55906, 340.1577, 34.01577},
      {"Memo2", "TfrxMemoView", 83.14966, 136.06308, 207.87415, 18.89765},
      {"Memo3", "TfrxMemoView", 11.33859, 136.06308, 64.25201, 18.89765},
  };
  ASSERT_EQ(band->objects().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Component* object = band->objects()[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(object->name(), QLatin1String(expected[i].name));
    EXPECT_EQ(object->className(), QLatin1String(expected[i].className));
    EXPECT_DOUBLE_EQ(object->absLeft(), expected[i].absLeft);
    EXPECT_DOUBLE_EQ(object->absTop(), expected[i].absTop);
    EXPECT_DOUBLE_EQ(object->width(), expected[i].width);
    EXPECT_DOUBLE_EQ(object->height(), expected[i].height);
    // A prepared memo carries its value in its text, with no data field or dataset name left on
    // it.
    if (auto* memo = dynamic_cast<const MemoView*>(object)) {
      EXPECT_TRUE(memo->dataField.isEmpty());
      EXPECT_TRUE(memo->dataSetName().isEmpty());
    }
  }
}

// All six rows go into one fill. Brackets inside data stay as text, a CRLF splits the name into
// two lines, and spaces are kept as they are.
TEST(Fill, UnusualItemValues) {
  const struct {
    const char* name;
    SqliteFixture::Row row;
    QStringList description;
    QString barCode;
  } cases[] = {
      {"null_barcode_gives_empty_text", {"B1", "Uno", QVariant()}, {"Uno"}, ""},
      {"empty_barcode_gives_empty_text", {"B2", "Dos", ""}, {"Dos"}, ""},
      {"null_name_gives_no_lines", {"B3", QVariant(), "X1"}, {}, "X1"},
      {"brackets_stay",
       {"B4", "Caja [12] x [frxDBDataset1.\"ItemCode\"]", "X2"},
       {"Caja [12] x [frxDBDataset1.\"ItemCode\"]"},
       "X2"},
      {"line_break_gives_two_lines", {"B5", "Linea uno\r\nLinea dos", "X3"}, {"Linea uno", "Linea dos"}, "X3"},
      {"spaces_and_accents_kept", {"B6", "  Señal ñandú  ", " 12 "}, {"  Señal ñandú  "}, " 12 "},
  };
  LabelFill::Rows rows;
  for (const auto& c : cases) rows.push_back(c.row);
  LabelFill label(rows);
  EXPECT_TRUE(label.prepare());
  const auto pages = label.pages();
  ASSERT_EQ(pages.size(), std::size(cases));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(pages[i].description, cases[i].description);
    EXPECT_EQ(pages[i].barCode, cases[i].barCode);
  }
}

TEST(Fill, LeavesTheTemplateAsItWas) {
  LabelFill label(threeItems);
  label.report->printOptions.copies = 4;
  label.report->printOptions.showDialog = false;
  // Taken before prepare, so the print options can be compared afterwards.
  const auto before = label.report->snapshot();
  BarcodeView* barCode = &label.barCode2();
  ASSERT_TRUE(label.prepare());
  // The template's bar code is the same object as before and keeps its text, its width of 129 and
  // its lack of a symbol.
  EXPECT_EQ(&label.barCode2(), barCode);
  EXPECT_EQ(barCode->text, QStringLiteral("12345678"));
  EXPECT_DOUBLE_EQ(barCode->width(), 129) << "sized for each page, then put back";
  EXPECT_FALSE(barCode->symbol);
  EXPECT_EQ(label.description().memo, QStringList{"[frxDBDataset1.\"ItemName\"]"});
  EXPECT_EQ(label.memo2().memo, QStringList{"[frxDBDataset1.\"ItemCode\"]"});
  EXPECT_EQ(label.memo3().memo, QStringList{"CODIGO:"});
  EXPECT_DOUBLE_EQ(label.object<MasterData>("MasterData1").top(), 18.89765);
  EXPECT_EQ(label.report->printOptions.copies, 4);
  EXPECT_FALSE(label.report->printOptions.showDialog);
  EXPECT_EQ(label.report->printOptions, before->printOptions);
}

// Each prepared barcode holds its symbol (or why there is none) and its final
// size: sized from the template's bounds on every row, never from the last row's.
TEST(Fill, PreparedBarcodesCarryTheirSymbolAndFinalSize) {
  // Code 39 widths per value: "1234" gives 77 and "12" gives 51. "abc" cannot be encoded, so it
  // keeps the template's 129 and carries the error. The repeated "1234" shows that each row is
  // sized from the template, not from the previous row's 129.
  const struct {
    const char* value;
    double width;
    const char* error;
  } rows[] = {
      {"1234", 77, ""},
      {"12", 51, ""},
      {"abc", 129, "TfrxBarcode: \"abc\" cannot be encoded in Code 39"},
      {"1234", 77, ""},
  };
  LabelFill::Rows items;
  for (const auto& row : rows) items.push_back({"A-001", "Tuerca", row.value});
  LabelFill label(items);
  // With right alignment the right edge stays at 18.89765 + 129, so absLeft moves as the width
  // changes.
  label.barCode2().hAlign = HAlign::Right;
  ASSERT_TRUE(label.prepare());
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    SCOPED_TRACE(rows[i].value);
    const auto page = label.report->previewPages().getPage(i);
    const auto& barCode = *dynamic_cast<const BarcodeView*>(page->findObject(QStringLiteral("BarCode2")));
    ASSERT_TRUE(barCode.symbol);
    EXPECT_EQ(barCode.symbol->error, QString::fromUtf8(rows[i].error));
    EXPECT_DOUBLE_EQ(barCode.width(), rows[i].width);
    EXPECT_DOUBLE_EQ(barCode.absLeft() + barCode.width(), 18.89765 + 129) << "the right edge stays";
  }
}

TEST(Fill, LeavesTheItemDatasetOnItsLastRowAtItsEnd) {
  LabelFill label(threeItems);
  ASSERT_TRUE(label.prepare());
  // After the fill the query is at eof on row index 2, the third item.
  EXPECT_TRUE(label.itemQuery.eof());
  EXPECT_EQ(label.itemQuery.recNo(), 2);
  EXPECT_EQ(label.itemQuery.fieldValues(QStringLiteral("ItemCode")).toString(), QStringLiteral("A-003"));
}

TEST(Fill, ReadsOnlyTheRowsTheItemDatasetShows) {
  LabelFill::Rows rows = threeItems;
  rows.push_back({"A-002", "Tornillo M8 caja", "8400000000060"});
  LabelFill label(rows);
  // Restricted to A-002, the query shows two rows, and the fill makes one page for each, in order.
  label.itemQuery.restrictToItemCode(QStringLiteral("A-002"));
  ASSERT_TRUE(label.prepare());
  const auto pages = label.pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].barCode, QStringLiteral("8400000000058"));
  EXPECT_EQ(pages[1].barCode, QStringLiteral("8400000000060"));
}

TEST(Fill, OpensAClosedItemDataset) {
  // The query is handed over closed, and prepare opens it.
  LabelFill label(threeItems, SqliteLabel::Items::Closed);
  ASSERT_TRUE(label.prepare());
  EXPECT_TRUE(label.itemQuery.active());
  EXPECT_EQ(label.report->previewPages().getCount(), 3);
}

TEST(Fill, ABandThatFitsExactlyStaysOnThePage) {
  for (const bool exact : {true, false}) {
    SCOPED_TRACE(exact ? "exact fit" : "a hair too tall");
    LabelFill label(threeItems);
    auto& band = label.object<MasterData>("MasterData1");
    // Two bands of exactly half the layout height fit on one page. Three rows then give two pages,
    // with the second band at top = half. A hair taller gives one band per page.
    const double half = label.report->reportPages().front()->layoutHeight() / 2;
    band.setHeight(exact ? half : std::nextafter(half, 1e9));
    ASSERT_TRUE(label.prepare());
    const auto pages = label.pages();
    if (exact) {
      ASSERT_EQ(pages.size(), 2u);
      const auto first = label.report->previewPages().getPage(0);
      ASSERT_EQ(first->objects().size(), 2u);
      EXPECT_DOUBLE_EQ(first->objects()[1]->top(), half);
      EXPECT_EQ(pages[1].barCode, QStringLiteral("8400000000057"));
    } else {
      EXPECT_EQ(pages.size(), 3u);
    }
  }
}

TEST(Fill, ClearLastReportDecidesWhetherEarlierPagesStay) {
  LabelFill label(threeItems);
  ASSERT_TRUE(label.prepare());
  // Keeping the last report adds three pages to the first three. Page index 4 is the second row of
  // the second run.
  ASSERT_TRUE(label.prepare(/*clearLastReport=*/false));
  EXPECT_EQ(label.report->previewPages().getCount(), 6);
  EXPECT_EQ(label.page(4).barCode, QStringLiteral("8400000000058"));
  ASSERT_TRUE(label.prepare(true));
  EXPECT_EQ(label.report->previewPages().getCount(), 3);
}

TEST(Fill, CompilesTheBarcodeExpressionOncePerFill) {
  LabelFill label(threeItems);
  ASSERT_TRUE(label.prepare());
  EXPECT_EQ(label.engine->compileCount(), 1);
  ASSERT_TRUE(label.prepare());
  // The count restarts with each prepare.
  EXPECT_EQ(label.engine->compileCount(), 1);  // compiled again, and once only
  // A bare data reference resolves without compiling.
  label.barCode2().expression = QStringLiteral("frxDBDataset1.\"CodeBars\"");
  // A bare dataset.field reference is resolved directly, so nothing is compiled.
  ASSERT_TRUE(label.prepare());
  EXPECT_EQ(label.engine->compileCount(), 0);
  EXPECT_EQ(label.page(2).barCode, QStringLiteral("8400000000057"));
}

TEST(Fill, DataReferencesIgnoreCase) {
  for (const char* expression :
       {"<FRXDBDATASET1.\"codebars\">", "<frxDBDataset1.\"CodeBars\">", "frxdbdataset1.\"CODEBARS\""}) {
    SCOPED_TRACE(expression);
    LabelFill label({threeItems[0]});
    label.barCode2().expression = QString::fromUtf8(expression);
    EXPECT_TRUE(label.prepare());
    EXPECT_EQ(label.page(0).barCode, QStringLiteral("8400000000059"));
  }
}

TEST(Fill, AMisspeltColumnGivesZeroAndOneErrorLine) {
  LabelFill label(threeItems);
  label.barCode2().expression = QStringLiteral("<frxDBDataset1.\"CODEBRS\">");
  // The misspelt column yields "0" on all three pages, but the error appears only once in the
  // shown text.
  EXPECT_FALSE(label.prepare());
  const auto pages = label.pages();
  ASSERT_EQ(pages.size(), 3u);
  for (const LabelPage& page : pages) EXPECT_EQ(page.barCode, QStringLiteral("0"));
  ASSERT_EQ(label.shown.texts().size(), 1);
  EXPECT_EQ(label.shown.captions()[0], QStringLiteral("Error"));
  EXPECT_EQ(label.shown.icons()[0], MessageIcon::Error);
  EXPECT_EQ(label.shown.texts()[0], heading + "BarCode2: Field not found: frxDBDataset1.\"CODEBRS\"\r\n");
  // The template's expression was changed by the test, not by the fill.
  EXPECT_EQ(label.barCode2().text, QStringLiteral("12345678"));
}

TEST(Fill, SeveralErrorsAreListedOnceEachInAlphabeticalOrder) {
  LabelFill label(threeItems);
  label.barCode2().expression = QStringLiteral("<frxDBDataset1.\"CODEBRS\">");
  label.description().dataField = QStringLiteral("ItemNme");
  label.memo3().memo = QStringList{"CODIGO:[<Nadie.\"x\">]"};
  // Three errors from three objects are shown once each, sorted. The unknown variable line has no
  // object prefix. The description page shows its error text, and the caption keeps only its
  // literal part.
  EXPECT_FALSE(label.prepare());
  ASSERT_EQ(label.shown.texts().size(), 1);
  EXPECT_EQ(label.shown.texts()[0], heading +
                                        "BarCode2: Field not found: frxDBDataset1.\"CODEBRS\"\r\n"
                                        "frxDBDataset1DESCRIPCIO: Field not found: frxDBDataset1.\"ItemNme\"\r\n"
                                        "Unknown variable or datafield: Nadie.\"x\"\r\n");
  const LabelPage page = label.page(0);
  EXPECT_EQ(page.description, QStringList{"Field not found: frxDBDataset1.\"ItemNme\""});
  EXPECT_EQ(page.caption, QStringList{"CODIGO:"});
  EXPECT_EQ(label.report->previewPages().getCount(), 3);
}

TEST(Fill, AnExpressionThatDoesNotCompileEndsTheFill) {
  LabelFill label(threeItems);
  label.barCode2().expression = QStringLiteral("'abc");
  // An expression that does not compile stops the fill before any row. The template stays
  // unchanged and the engine is left not running.
  EXPECT_FALSE(label.prepare());
  ASSERT_EQ(label.shown.texts().size(), 1);
  EXPECT_EQ(label.shown.texts()[0], heading + "BarCode2: Error in expression ''abc': Unterminated string\r\n");
  // The page begun before the first row stays; no row was placed.
  ASSERT_EQ(label.report->previewPages().getCount(), 1);
  EXPECT_EQ(label.page(0).bands, 0);
  EXPECT_EQ(label.description().memo, QStringList{"[frxDBDataset1.\"ItemName\"]"});
  EXPECT_EQ(label.barCode2().text, QStringLiteral("12345678"));
  EXPECT_FALSE(label.engine->running);
  // The report dataset was released: a later fill starts cleanly.
  label.barCode2().expression = QStringLiteral("<frxDBDataset1.\"CODEBARS\">");
  EXPECT_TRUE(label.prepare());
  EXPECT_EQ(label.report->previewPages().getCount(), 3);
}

TEST(Fill, DivisionByZeroIsAnErrorUnlessIgnored) {
  for (const bool ignore : {false, true}) {
    SCOPED_TRACE(ignore);
    LabelFill label({threeItems[0]});
    label.memo3().memo = QStringList{"CODIGO:[1/0]"};
    // ignoreDevByZero decides whether 1/0 fails the fill. When it is ignored, the caption keeps
    // only "CODIGO:".
    label.report->engineOptions.ignoreDevByZero = ignore;
    EXPECT_EQ(label.prepare(), ignore);
    if (ignore) {
      EXPECT_EQ(label.page(0).caption, QStringList{"CODIGO:"});
      EXPECT_TRUE(label.shown.texts().isEmpty());
    } else {
      ASSERT_EQ(label.shown.texts().size(), 1);
      EXPECT_EQ(label.shown.texts()[0], heading + "Memo3: Floating point division by zero\r\n");
    }
  }
}

TEST(Fill, CaptionExpressionsReadRowsAndSystemNames) {
  LabelFill label(threeItems);
  // <Line> counts rows from 1, so page index 1 shows 2. The template memo keeps its expressions
  // afterwards.
  label.memo3().memo = QStringList{"[<Line>] de ['lote ' + <frxDBDataset1.\"ItemCode\">]", "[Line#]"};
  ASSERT_TRUE(label.prepare());
  EXPECT_EQ(label.page(1).caption, (QStringList{"2 de lote A-002", "2"}));
  EXPECT_EQ(label.memo3().memo.size(), 2);
  EXPECT_EQ(label.memo3().memo[0], QStringLiteral("[<Line>] de ['lote ' + <frxDBDataset1.\"ItemCode\">]"));
}

// The page macros of a memo's own text are kept for drawing, with their
// places; the same words in a value the fill puts into the text are data.
TEST(Fill, PageMacrosAreRecordedInTheMemosOwnTextOnly) {
  LabelFill label({{"A-001", "Pack [TOTALPAGES#] of [COPYNAME#]x", "8400000000059"}});
  // With {} as the delimiters, the square-bracketed page macros are not evaluated. They are
  // recorded as line and position: "Hoja " puts the first one at 5, and 20 characters of prefix
  // plus the 34-character value plus a space put the last one at 55.
  label.memo3().expressionDelimiters = QStringLiteral("{,}");
  label.memo3().memo = QStringList{"[copyname#]", "Hoja [TOTALPAGES#]: {<frxDBDataset1.\"ItemName\">} [TotalPages#]"};
  ASSERT_TRUE(label.prepare());
  const auto page = label.report->previewPages().getPage(0);
  const auto& memo = *dynamic_cast<const MemoView*>(page->findObject(QStringLiteral("Memo3")));
  EXPECT_EQ(memo.memo,
            (QStringList{"[copyname#]", "Hoja [TOTALPAGES#]: Pack [TOTALPAGES#] of [COPYNAME#]x [TotalPages#]"}));
  EXPECT_EQ(memo.macros, (std::vector<TextMacro>{{0, 0}, {1, 5}, {1, 55}}));
  const auto& description = *dynamic_cast<const MemoView*>(page->findObject(QStringLiteral("frxDBDataset1DESCRIPCIO")));
  EXPECT_TRUE(description.macros.empty()) << "a bound memo is all data";
}

// A text past the budget is a fill error before anything lays it out, naming
// the object; the value is not quoted.
TEST(Fill, ATextPastTheBudgetIsAFillError) {
  // One character over maxCharacters (65536) fails with a message that names the object but does
  // not quote the value.
  LabelFill label({{"A-001", QString(MemoView::maxCharacters + 1, u'n'), "8400000000059"}});
  EXPECT_FALSE(label.prepare());
  ASSERT_EQ(label.shown.texts().size(), 1);
  EXPECT_EQ(label.shown.texts()[0],
            heading + "frxDBDataset1DESCRIPCIO: the text is longer than the 65536 characters a text may hold\r\n");
}

// A caption whose values would pass the budget stops at the value that passes it.
TEST(Fill, ATextStopsGrowingAtTheBudget) {
  // Each value has 20000 characters, so three make 60000 and the fourth would reach 80000. The
  // text stops there with a budget error.
  LabelFill many({{"A-001", QString(20000, u'n'), "8400000000059"}});
  many.memo3().memo =
      QStringList{QStringLiteral("[<frxDBDataset1.\"ItemName\">]").repeated(1000), QStringLiteral("CODIGO:")};
  EXPECT_FALSE(many.prepare());
  ASSERT_EQ(many.shown.texts().size(), 1);
  EXPECT_EQ(many.shown.texts()[0], heading + "Memo3: the text is longer than the 65536 characters a text may hold\r\n");
}

TEST(Fill, AMissingDatasetFillsNothing) {
  LabelFill label(threeItems);
  // Only frxDBDataset2 is left, and the fill rejects it before any page. The report keeps that one
  // dataset.
  label.report->clearDatasets();
  label.report->addDataset(QStringLiteral("frxDBDataset2"));
  EXPECT_FALSE(label.prepare());
  EXPECT_EQ(label.report->previewPages().getCount(), 0);
  ASSERT_EQ(label.shown.texts().size(), 1);
  EXPECT_EQ(label.shown.texts()[0], heading + "Dataset \"frxDBDataset2\" does not exist\r\n");
  EXPECT_EQ(label.report->datasets().size(), 1u);
}

TEST(Fill, AReportDatasetWithoutDataEndsTheRunBeforeThePage) {
  LabelFill label(threeItems);
  // Without a dataset behind the source, initialize fails before the first page is begun.
  label.itemSource.setDataSet(nullptr);
  EXPECT_FALSE(label.prepare());
  EXPECT_EQ(label.report->previewPages().getCount(), 0);
  ASSERT_EQ(label.shown.texts().size(), 1);
  EXPECT_EQ(label.shown.texts()[0], heading + "DataSet frxDBDataset1 is not connected to data\r\n");
}

TEST(Fill, ErrorsStayWithTheReportForTheCallerToShow) {
  LabelFill label(threeItems);
  label.barCode2().expression = QStringLiteral("<frxDBDataset1.\"CODEBRS\">");
  // The base class's prepare leaves the errors on the report. fillErrorText formats them with the
  // same heading and lines.
  EXPECT_FALSE(label.SqliteLabel::prepare());
  EXPECT_EQ(label.report->errors().count(), 1);
  EXPECT_EQ(fillErrorText(*label.report), heading + "BarCode2: Field not found: frxDBDataset1.\"CODEBRS\"\r\n");
}

TEST(Fill, LetsTheWindowWorkAtItsFixedPoints) {
  CountingPump pump;
  LabelFill label(threeItems);
  label.engine->setEventPump(&pump);
  ASSERT_TRUE(label.prepare());
  // Run start, three pages, the page run, three rows, run end.
  EXPECT_EQ(pump.calls, 9);
  pump.calls = 0;
  // With enableThreadSafe set, the pump is not called at all.
  label.report->engineOptions.enableThreadSafe = true;
  ASSERT_TRUE(label.prepare());
  EXPECT_EQ(pump.calls, 0);
}

TEST(Fill, APrintRequestDuringAFillStartsNoSecondFill) {
  CountingPump pump;
  LabelFill label(threeItems);
  label.engine->setEventPump(&pump);
  std::vector<bool> nested;
  // On the fourth pump call, during the fill, a second prepare is attempted and returns false. The
  // outer fill still completes its three pages.
  pump.onCall = [&](int call) {
    if (call == 4) nested.push_back(label.prepare());
  };
  ASSERT_TRUE(label.prepare());
  EXPECT_EQ(nested, std::vector<bool>{false});
  EXPECT_EQ(label.report->previewPages().getCount(), 3);
  EXPECT_EQ(label.page(2).barCode, QStringLiteral("8400000000057"));
}

}  // namespace

}  // namespace guias
