#include "labels/template/frx_error.h"
#include "tests/labels/fill/label_fill_fixture.h"

#include <gtest/gtest.h>

namespace {

// Calc outside a fill, on the label's report with its dataset on row one.
class Calc : public testing::Test {
protected:
  Calc() {
    Label.Report->BindDatasets();
    Label.frxDBDataset1.ReportRef = Label.Report.get();
    Label.frxDBDataset1.Initialize();
    Label.frxDBDataset1.First();
  }
  ~Calc() override { Label.frxDBDataset1.Finalize(); }

  QVariant Value(const char* Expression) { return Label.Report->Calc(QString::fromUtf8(Expression)); }
  QString ErrorOf(const char* Expression) {
    try {
      Value(Expression);
    } catch (const EfrxError& E) {
      return E.Message();
    }
    return QStringLiteral("(no error)");
  }

  TLabelFill Label{{{"A-001", "Tuerca", QVariant()}}};
};

TEST_F(Calc, Values) {
  const struct {
    const char* Expression;
    QVariant Expected;
  } Cases[] = {
      {"frxDBDataset1.\"ItemCode\"", "A-001"},
      {"<frxDBDataset1.\"ItemCode\">", "A-001"},
      {"Get('frxDBDataset1.\"ItemName\"')", "Tuerca"},
      {"<frxDBDataset1.\"CodeBars\">", ""},  // Null text column
      {"'a' + 'b'", "ab"},
      {"'it''s'", "it's"},
      {"'N' + 1", "N1"},
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"-2 + 5", 3},
      {"7 / 2", 3.5},
      {"True", true},
      {"<frxDBDataset1.\"ItemCode\"> + ' / ' + <frxDBDataset1.\"ItemName\">", "A-001 / Tuerca"},
      {"<frxDBDataset1.\"ItemName\"> + <\"x>\">", QVariant()},  // an unknown name gives Null
  };
  for (const auto& C : Cases) {
    const QVariant V = Value(C.Expression);
    EXPECT_EQ(V.toString(), C.Expected.toString()) << C.Expression;
    EXPECT_EQ(V.isNull(), C.Expected.isNull()) << C.Expression;
  }
}

TEST_F(Calc, NullsBecomeEmptyOnlyWithConvertNulls) {
  Label.Report->EngineOptions.ConvertNulls = false;
  EXPECT_TRUE(Value("frxDBDataset1.\"CodeBars\"").isNull());
}

TEST_F(Calc, Errors) {
  const struct {
    const char* Expression;
    const char* Message;
  } Cases[] = {
      {"'abc", "Error in expression ''abc': Unterminated string"},
      {"1 +", "Error in expression '1 +': Unexpected end of expression"},
      {"(1", "Error in expression '(1': ')' expected"},
      {"Nadie + 1", "Error in expression 'Nadie + 1': Unknown identifier 'Nadie'"},
      {"<frxDBDataset1.\"ItemCode\"", "Error in expression '<frxDBDataset1.\"ItemCode\"': '>' expected"},
      {"'a' * 2", "Could not convert variant of type (QString) into type (Double)"},
      {"1/0", "Floating point division by zero"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ErrorOf(C.Expression), QString::fromUtf8(C.Message)) << C.Expression;
  EXPECT_EQ(Label.Report->Errors().Count(), static_cast<int>(std::size(Cases)));
}

TEST_F(Calc, ErrorsNameTheObjectBeingFilled) {
  Label.Engine->CurObject = QStringLiteral("BarCode2");
  EXPECT_EQ(ErrorOf("'abc"), QStringLiteral("BarCode2: Error in expression ''abc': Unterminated string"));
  EXPECT_EQ(Label.Report->Errors().Items(),
            QStringList{"BarCode2: Error in expression ''abc': Unterminated string"});
}

TEST_F(Calc, UnknownNamesInAngleBracketsAreRecordedAndGiveNull) {
  EXPECT_TRUE(Value("<Otro.\"ItemCode\">").isNull());
  EXPECT_TRUE(Value("<Pagina>").isNull());
  EXPECT_EQ(Label.Report->Errors().Items(),
            (QStringList{"Unknown variable or datafield: Otro.\"ItemCode\"", "Unknown variable or datafield: Pagina"}));
}

TEST_F(Calc, ReportAndSystemWideVariables) {
  Label.Report->Variables.Set(QStringLiteral("Lote"), QStringLiteral("L-7"));
  frxGlobalVariables().Set(QStringLiteral("Planta"), QStringLiteral("Norte"));
  EXPECT_EQ(Value("<lote> + ' ' + Planta").toString(), QStringLiteral("L-7 Norte"));
  frxGlobalVariables().Clear();
}

}  // namespace
