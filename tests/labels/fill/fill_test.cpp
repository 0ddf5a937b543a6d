#include "labels/template/band.h"
#include "labels/template/frx_error.h"
#include "labels/template/page.h"
#include "platform/event_pump.h"
#include "tests/labels/fill/label_fill_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Heading = QStringLiteral("The following error(s) have occured:\r\n");

const TLabelFill::TRows ThreeItems = {
    {"A-001", "Tuerca M6", "8400000000059"},
    {"A-002", "Tornillo M8", "8400000000058"},
    {"A-003", "Arandela", "8400000000057"},
};

// Counts the points where the fill lets the window work, and may act there.
class TCountingPump final : public TEventPump {
public:
  TCountingPump() : FPrevious(SetEventPump(this)) {}
  ~TCountingPump() override { SetEventPump(FPrevious); }
  void ProcessMessages() override {
    ++Calls;
    if (OnCall) OnCall();
  }
  int Calls = 0;
  std::function<void()> OnCall;

private:
  TEventPump* FPrevious;
};

TEST(Fill, NoRowsGiveOneBlankPage) {
  TLabelFill Label({});
  EXPECT_TRUE(Label.Prepare());
  ASSERT_EQ(Label.Report->PreviewPages().GetCount(), 1);
  EXPECT_EQ(Label.Page(0).Bands, 0);
  EXPECT_TRUE(Label.Shown.Texts.isEmpty());
  EXPECT_EQ(Label.Report->PreviewPages().GetPageSize(0), QSize(378, 189));
}

TEST(Fill, EveryRowGivesOnePageWithTheLabelAtTheTop) {
  TLabelFill Label(ThreeItems);
  EXPECT_TRUE(Label.Prepare());
  const auto Pages = Label.Pages();
  ASSERT_EQ(Pages.size(), 3u);
  for (std::size_t I = 0; I < Pages.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Pages[I].Bands, 1);
    EXPECT_DOUBLE_EQ(Pages[I].BandTop, 0);
    EXPECT_EQ(Pages[I].ItemCode, QStringList{ThreeItems[I][0].toString()});
    EXPECT_EQ(Pages[I].Description, QStringList{ThreeItems[I][1].toString()});
    EXPECT_EQ(Pages[I].BarCode, ThreeItems[I][2].toString());
    EXPECT_EQ(Pages[I].Caption, QStringList{"CODIGO:"});
  }
  EXPECT_TRUE(Label.Shown.Texts.isEmpty());
}

TEST(Fill, PreparedObjectsSitWhereTheTemplatePutThem) {
  TLabelFill Label({ThreeItems[0]});
  ASSERT_TRUE(Label.Prepare());
  const auto Page = Label.Report->PreviewPages().GetPage(0);
  EXPECT_EQ(Page->Name(), QStringLiteral("Page1"));
  EXPECT_DOUBLE_EQ(Page->Width(), 378);
  EXPECT_DOUBLE_EQ(Page->Height(), 189);
  const TfrxComponent* Band = Page->Objects().front();
  EXPECT_EQ(Band->ClassName(), QStringLiteral("TfrxMasterData"));
  const struct {
    const char* Name;
    const char* ClassName;
    double AbsLeft, AbsTop, Width, Height;
  } Expected[] = {
      {"BarCode2", "TfrxBarCodeView", 18.89765, 37.7953, 129, 86.92915827},
      {"frxDBDataset1DESCRIPCIO", "TfrxMemoView", 18.89765, 7.55906, 340.1577, 34.01577},
      {"Memo2", "TfrxMemoView", 83.14966, 136.06308, 207.87415, 18.89765},
      {"Memo3", "TfrxMemoView", 11.33859, 136.06308, 64.25201, 18.89765},
  };
  ASSERT_EQ(Band->Objects().size(), std::size(Expected));
  for (std::size_t I = 0; I < std::size(Expected); ++I) {
    const TfrxComponent* Object = Band->Objects()[I];
    SCOPED_TRACE(Expected[I].Name);
    EXPECT_EQ(Object->Name(), QLatin1String(Expected[I].Name));
    EXPECT_EQ(Object->ClassName(), QLatin1String(Expected[I].ClassName));
    EXPECT_DOUBLE_EQ(Object->AbsLeft(), Expected[I].AbsLeft);
    EXPECT_DOUBLE_EQ(Object->AbsTop(), Expected[I].AbsTop);
    EXPECT_DOUBLE_EQ(Object->Width(), Expected[I].Width);
    EXPECT_DOUBLE_EQ(Object->Height(), Expected[I].Height);
    if (auto* Memo = dynamic_cast<const TfrxMemoView*>(Object)) {
      EXPECT_TRUE(Memo->DataField.isEmpty());
      EXPECT_TRUE(Memo->DataSetName().isEmpty());
    }
  }
}

TEST(Fill, UnusualItemValues) {
  const struct {
    const char* Name;
    TSqliteFixture::TRow Row;
    QStringList Description;
    QString BarCode;
  } Cases[] = {
      {"null_barcode_gives_empty_text", {"B1", "Uno", QVariant()}, {"Uno"}, ""},
      {"empty_barcode_gives_empty_text", {"B2", "Dos", ""}, {"Dos"}, ""},
      {"null_name_gives_no_lines", {"B3", QVariant(), "X1"}, {}, "X1"},
      {"brackets_stay", {"B4", "Caja [12] x [frxDBDataset1.\"ItemCode\"]", "X2"},
       {"Caja [12] x [frxDBDataset1.\"ItemCode\"]"}, "X2"},
      {"line_break_gives_two_lines", {"B5", "Linea uno\r\nLinea dos", "X3"}, {"Linea uno", "Linea dos"}, "X3"},
      {"spaces_and_accents_kept", {"B6", "  Señal ñandú  ", " 12 "}, {"  Señal ñandú  "}, " 12 "},
  };
  TLabelFill::TRows Rows;
  for (const auto& C : Cases) Rows.push_back(C.Row);
  TLabelFill Label(Rows);
  EXPECT_TRUE(Label.Prepare());
  const auto Pages = Label.Pages();
  ASSERT_EQ(Pages.size(), std::size(Cases));
  for (std::size_t I = 0; I < Pages.size(); ++I) {
    SCOPED_TRACE(Cases[I].Name);
    EXPECT_EQ(Pages[I].Description, Cases[I].Description);
    EXPECT_EQ(Pages[I].BarCode, Cases[I].BarCode);
  }
}

TEST(Fill, LeavesTheTemplateAsItWas) {
  TLabelFill Label(ThreeItems);
  Label.Report->PrintOptions.Copies = 4;
  Label.Report->PrintOptions.ShowDialog = false;
  const auto Before = Label.Report->Snapshot();
  TfrxBarCodeView* BarCode = &Label.BarCode2();
  ASSERT_TRUE(Label.Prepare());
  EXPECT_EQ(&Label.BarCode2(), BarCode);
  EXPECT_EQ(BarCode->Text, QStringLiteral("12345678"));
  EXPECT_EQ(Label.Description().Memo, QStringList{"[frxDBDataset1.\"ItemName\"]"});
  EXPECT_EQ(Label.Memo2().Memo, QStringList{"[frxDBDataset1.\"ItemCode\"]"});
  EXPECT_EQ(Label.Memo3().Memo, QStringList{"CODIGO:"});
  EXPECT_DOUBLE_EQ(Label.Object<TfrxMasterData>("MasterData1").Top(), 18.89765);
  EXPECT_EQ(Label.Report->PrintOptions.Copies, 4);
  EXPECT_FALSE(Label.Report->PrintOptions.ShowDialog);
  EXPECT_EQ(Label.Report->PrintOptions, Before->PrintOptions);
}

TEST(Fill, LeavesTheItemDatasetOnItsLastRowAtItsEnd) {
  TLabelFill Label(ThreeItems);
  ASSERT_TRUE(Label.Prepare());
  EXPECT_TRUE(Label.QueryGuias.Eof());
  EXPECT_EQ(Label.QueryGuias.RecNo(), 2);
  EXPECT_EQ(Label.QueryGuias.FieldValues(QStringLiteral("ItemCode")).toString(), QStringLiteral("A-003"));
}

TEST(Fill, ReadsOnlyTheRowsTheItemDatasetShows) {
  TLabelFill::TRows Rows = ThreeItems;
  Rows.push_back({"A-002", "Tornillo M8 caja", "8400000000060"});
  TLabelFill Label(Rows);
  Label.QueryGuias.RestrictToItemCode(QStringLiteral("A-002"));
  ASSERT_TRUE(Label.Prepare());
  const auto Pages = Label.Pages();
  ASSERT_EQ(Pages.size(), 2u);
  EXPECT_EQ(Pages[0].BarCode, QStringLiteral("8400000000058"));
  EXPECT_EQ(Pages[1].BarCode, QStringLiteral("8400000000060"));
}

TEST(Fill, OpensAClosedItemDataset) {
  TLabelFill Label(ThreeItems, /*OpenItems=*/false);
  ASSERT_TRUE(Label.Prepare());
  EXPECT_TRUE(Label.QueryGuias.Active());
  EXPECT_EQ(Label.Report->PreviewPages().GetCount(), 3);
}

TEST(Fill, ABandThatFitsExactlyStaysOnThePage) {
  for (const bool Exact : {true, false}) {
    SCOPED_TRACE(Exact ? "exact fit" : "a hair too tall");
    TLabelFill Label(ThreeItems);
    auto& Band = Label.Object<TfrxMasterData>("MasterData1");
    const double Half = Label.Report->ReportPages().front()->LayoutHeight() / 2;
    Band.SetHeight(Exact ? Half : std::nextafter(Half, 1e9));
    ASSERT_TRUE(Label.Prepare());
    const auto Pages = Label.Pages();
    if (Exact) {
      ASSERT_EQ(Pages.size(), 2u);
      const auto First = Label.Report->PreviewPages().GetPage(0);
      ASSERT_EQ(First->Objects().size(), 2u);
      EXPECT_DOUBLE_EQ(First->Objects()[1]->Top(), Half);
      EXPECT_EQ(Pages[1].BarCode, QStringLiteral("8400000000057"));
    } else {
      EXPECT_EQ(Pages.size(), 3u);
    }
  }
}

TEST(Fill, ClearLastReportDecidesWhetherEarlierPagesStay) {
  TLabelFill Label(ThreeItems);
  ASSERT_TRUE(Label.Prepare());
  ASSERT_TRUE(Label.Prepare(/*ClearLastReport=*/false));
  EXPECT_EQ(Label.Report->PreviewPages().GetCount(), 6);
  EXPECT_EQ(Label.Page(4).BarCode, QStringLiteral("8400000000058"));
  ASSERT_TRUE(Label.Prepare(true));
  EXPECT_EQ(Label.Report->PreviewPages().GetCount(), 3);
}

TEST(Fill, CompilesTheBarcodeExpressionOncePerFill) {
  TLabelFill Label(ThreeItems);
  ASSERT_TRUE(Label.Prepare());
  EXPECT_EQ(Label.Engine->CompileCount(), 1);
  ASSERT_TRUE(Label.Prepare());
  EXPECT_EQ(Label.Engine->CompileCount(), 1);  // compiled again, and once only
  // A bare data reference resolves without compiling.
  Label.BarCode2().Expression = QStringLiteral("frxDBDataset1.\"CodeBars\"");
  ASSERT_TRUE(Label.Prepare());
  EXPECT_EQ(Label.Engine->CompileCount(), 0);
  EXPECT_EQ(Label.Page(2).BarCode, QStringLiteral("8400000000057"));
}

TEST(Fill, DataReferencesIgnoreCase) {
  for (const char* Expression : {"<FRXDBDATASET1.\"codebars\">", "<frxDBDataset1.\"CodeBars\">", "frxdbdataset1.\"CODEBARS\""}) {
    SCOPED_TRACE(Expression);
    TLabelFill Label({ThreeItems[0]});
    Label.BarCode2().Expression = QString::fromUtf8(Expression);
    EXPECT_TRUE(Label.Prepare());
    EXPECT_EQ(Label.Page(0).BarCode, QStringLiteral("8400000000059"));
  }
}

TEST(Fill, AMisspeltColumnGivesZeroAndOneErrorLine) {
  TLabelFill Label(ThreeItems);
  Label.BarCode2().Expression = QStringLiteral("<frxDBDataset1.\"CODEBRS\">");
  EXPECT_FALSE(Label.Prepare());
  const auto Pages = Label.Pages();
  ASSERT_EQ(Pages.size(), 3u);
  for (const TLabelPage& Page : Pages) EXPECT_EQ(Page.BarCode, QStringLiteral("0"));
  ASSERT_EQ(Label.Shown.Texts.size(), 1);
  EXPECT_EQ(Label.Shown.Captions[0], QStringLiteral("Error"));
  EXPECT_EQ(Label.Shown.Icons[0], TMsgIcon::miError);
  EXPECT_EQ(Label.Shown.Texts[0], Heading + "BarCode2: Field not found: frxDBDataset1.\"CODEBRS\"\r\n");
  // The template's expression was changed by the test, not by the fill.
  EXPECT_EQ(Label.BarCode2().Text, QStringLiteral("12345678"));
}

TEST(Fill, SeveralErrorsAreListedOnceEachInAlphabeticalOrder) {
  TLabelFill Label(ThreeItems);
  Label.BarCode2().Expression = QStringLiteral("<frxDBDataset1.\"CODEBRS\">");
  Label.Description().DataField = QStringLiteral("ItemNme");
  Label.Memo3().Memo = QStringList{"CODIGO:[<Nadie.\"x\">]"};
  EXPECT_FALSE(Label.Prepare());
  ASSERT_EQ(Label.Shown.Texts.size(), 1);
  EXPECT_EQ(Label.Shown.Texts[0], Heading +
                                      "BarCode2: Field not found: frxDBDataset1.\"CODEBRS\"\r\n"
                                      "frxDBDataset1DESCRIPCIO: Field not found: frxDBDataset1.\"ItemNme\"\r\n"
                                      "Unknown variable or datafield: Nadie.\"x\"\r\n");
  const TLabelPage Page = Label.Page(0);
  EXPECT_EQ(Page.Description, QStringList{"Field not found: frxDBDataset1.\"ItemNme\""});
  EXPECT_EQ(Page.Caption, QStringList{"CODIGO:"});
  EXPECT_EQ(Label.Report->PreviewPages().GetCount(), 3);
}

TEST(Fill, AnExpressionThatDoesNotCompileEndsTheFill) {
  TLabelFill Label(ThreeItems);
  Label.BarCode2().Expression = QStringLiteral("'abc");
  EXPECT_FALSE(Label.Prepare());
  ASSERT_EQ(Label.Shown.Texts.size(), 1);
  EXPECT_EQ(Label.Shown.Texts[0], Heading + "BarCode2: Error in expression ''abc': Unterminated string\r\n");
  // The page begun before the first row stays; no row was placed.
  ASSERT_EQ(Label.Report->PreviewPages().GetCount(), 1);
  EXPECT_EQ(Label.Page(0).Bands, 0);
  EXPECT_EQ(Label.Description().Memo, QStringList{"[frxDBDataset1.\"ItemName\"]"});
  EXPECT_EQ(Label.BarCode2().Text, QStringLiteral("12345678"));
  EXPECT_FALSE(Label.Engine->Running);
  // The report dataset was released: a later fill starts cleanly.
  Label.BarCode2().Expression = QStringLiteral("<frxDBDataset1.\"CODEBARS\">");
  EXPECT_TRUE(Label.Prepare());
  EXPECT_EQ(Label.Report->PreviewPages().GetCount(), 3);
}

TEST(Fill, DivisionByZeroIsAnErrorUnlessIgnored) {
  for (const bool Ignore : {false, true}) {
    SCOPED_TRACE(Ignore);
    TLabelFill Label({ThreeItems[0]});
    Label.Memo3().Memo = QStringList{"CODIGO:[1/0]"};
    Label.Report->EngineOptions.IgnoreDevByZero = Ignore;
    EXPECT_EQ(Label.Prepare(), Ignore);
    if (Ignore) {
      EXPECT_EQ(Label.Page(0).Caption, QStringList{"CODIGO:"});
      EXPECT_TRUE(Label.Shown.Texts.isEmpty());
    } else {
      ASSERT_EQ(Label.Shown.Texts.size(), 1);
      EXPECT_EQ(Label.Shown.Texts[0], Heading + "Memo3: Floating point division by zero\r\n");
    }
  }
}

TEST(Fill, CaptionExpressionsReadRowsAndSystemNames) {
  TLabelFill Label(ThreeItems);
  Label.Memo3().Memo = QStringList{"[<Line>] de ['lote ' + <frxDBDataset1.\"ItemCode\">]", "[Line#]"};
  ASSERT_TRUE(Label.Prepare());
  EXPECT_EQ(Label.Page(1).Caption, (QStringList{"2 de lote A-002", "2"}));
  EXPECT_EQ(Label.Memo3().Memo.size(), 2);
  EXPECT_EQ(Label.Memo3().Memo[0], QStringLiteral("[<Line>] de ['lote ' + <frxDBDataset1.\"ItemCode\">]"));
}

TEST(Fill, AMissingDatasetFillsNothing) {
  TLabelFill Label(ThreeItems);
  Label.Report->ClearDatasets();
  Label.Report->AddDataset(QStringLiteral("frxDBDataset2"));
  EXPECT_FALSE(Label.Prepare());
  EXPECT_EQ(Label.Report->PreviewPages().GetCount(), 0);
  ASSERT_EQ(Label.Shown.Texts.size(), 1);
  EXPECT_EQ(Label.Shown.Texts[0], Heading + "Dataset \"frxDBDataset2\" does not exist\r\n");
  EXPECT_EQ(Label.Report->Datasets().size(), 1u);
}

TEST(Fill, AReportDatasetWithoutDataEndsTheRunBeforeThePage) {
  TLabelFill Label(ThreeItems);
  Label.EnlaceSAP.SetDataSet(nullptr);
  EXPECT_FALSE(Label.Prepare());
  EXPECT_EQ(Label.Report->PreviewPages().GetCount(), 0);
  ASSERT_EQ(Label.Shown.Texts.size(), 1);
  EXPECT_EQ(Label.Shown.Texts[0], Heading + "DataSet frxDBDataset1 is not connected to data\r\n");
}

TEST(Fill, SilentModes) {
  TLabelFill Label(ThreeItems);
  Label.BarCode2().Expression = QStringLiteral("<frxDBDataset1.\"CODEBRS\">");
  Label.Report->EngineOptions.SilentMode = simSilent;
  EXPECT_FALSE(Label.Prepare());
  EXPECT_TRUE(Label.Shown.Texts.isEmpty());
  EXPECT_EQ(Label.Report->Errors().Count(), 1);
  Label.Report->EngineOptions.SilentMode = simReThrow;
  try {
    Label.Prepare();
    FAIL() << "no error raised";
  } catch (const EfrxError& E) {
    EXPECT_EQ(E.Message(), Heading + "BarCode2: Field not found: frxDBDataset1.\"CODEBRS\"\r\n");
  }
  EXPECT_TRUE(Label.Shown.Texts.isEmpty());
}

TEST(Fill, LetsTheWindowWorkAtItsFixedPoints) {
  TCountingPump Pump;
  TLabelFill Label(ThreeItems);
  ASSERT_TRUE(Label.Prepare());
  // Run start, three pages, the page run, three rows, run end.
  EXPECT_EQ(Pump.Calls, 9);
  Pump.Calls = 0;
  Label.Report->EngineOptions.EnableThreadSafe = true;
  ASSERT_TRUE(Label.Prepare());
  EXPECT_EQ(Pump.Calls, 0);
}

TEST(Fill, APrintRequestDuringAFillStartsNoSecondFill) {
  TCountingPump Pump;
  TLabelFill Label(ThreeItems);
  std::vector<bool> Nested;
  Pump.OnCall = [&] {
    if (Pump.Calls == 4) Nested.push_back(Label.Prepare());
  };
  ASSERT_TRUE(Label.Prepare());
  EXPECT_EQ(Nested, std::vector<bool>{false});
  EXPECT_EQ(Label.Report->PreviewPages().GetCount(), 3);
  EXPECT_EQ(Label.Page(2).BarCode, QStringLiteral("8400000000057"));
}

}  // namespace
