/*
 * Exercises expression evaluation in two ways. The first uses the report's calc on the label's
 * report, with its dataset on its only row. The second uses Expression::compile with a context
 * that knows no names. The calc tests cover the values of data references, literals and operators,
 * null conversion, error messages with their object prefix and their record on the report, and
 * variable lookup. The compile tests check that deep nesting is refused at a fixed depth, and that
 * long words are shortened when quoted in messages.
 */
#include "labels/fill/expression.h"
#include "labels/template/report_error.h"
#include "tests/labels/fill/label_fill_fixture.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// Calc outside a fill, on the label's report with its dataset on row one.
class Calc : public testing::Test {
 protected:
  Calc() {
    // Datasets are bound and the label dataset is initialized and placed on its row before any
    // expression is evaluated.
    m_label.report->bindDatasets();
    m_label.labelDataset.reportRef = m_label.report.get();
    m_label.labelDataset.initialize();
    m_label.labelDataset.first();
  }
  ~Calc() override { m_label.labelDataset.finalize(); }

  QVariant value(const char* expression) { return m_label.report->calc(QString::fromUtf8(expression)); }
  // calc throws ReportError on failure. The sentinel return makes a case that wrongly succeeds
  // fail with a visible mismatch.
  QString errorOf(const char* expression) {
    try {
      value(expression);
    } catch (const ReportError& e) {
      return e.message();
    }
    return QStringLiteral("(no error)");
  }

  // One row with a null bar code, to check how a null text column evaluates.
  LabelFill m_label{{{"A-001", "Tuerca", QVariant()}}};
};

TEST_F(Calc, Values) {
  const struct {
    const char* expression;
    QVariant expected;
  } cases[] = {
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
  for (const auto& c : cases) {
    const QVariant v = value(c.expression);
    // Text and null state are compared separately, because Null and "" have the same text.
    EXPECT_EQ(v.toString(), c.expected.toString()) << c.expression;
    EXPECT_EQ(v.isNull(), c.expected.isNull()) << c.expression;
  }
}

TEST_F(Calc, NullsBecomeEmptyOnlyWithConvertNulls) {
  // With convertNulls off, the null bar code stays Null. In the Values test, with this fixture's
  // default setting, it read as "".
  m_label.report->engineOptions.convertNulls = false;
  EXPECT_TRUE(value("frxDBDataset1.\"CodeBars\"").isNull());
}

TEST_F(Calc, Errors) {
  const struct {
    const char* expression;
    const char* message;
  } cases[] = {
      {"'abc", "Error in expression ''abc': Unterminated string"},
      {"1 +", "Error in expression '1 +': Unexpected end of expression"},
      {"(1", "Error in expression '(1': ')' expected"},
      {"Nadie + 1", "Error in expression 'Nadie + 1': Unknown identifier 'Nadie'"},
      {"<frxDBDataset1.\"ItemCode\"", "Error in expression '<frxDBDataset1.\"ItemCode\"': '>' expected"},
      {"'a' * 2", "Could not convert variant of type (QString) into type (Double)"},
      {"1/0", "Floating point division by zero"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.expression), QString::fromUtf8(c.message)) << c.expression;
  // Each failing case is also recorded on the report, so the count equals the seven cases.
  EXPECT_EQ(m_label.report->errors().count(), static_cast<int>(std::size(cases)));
}

TEST_F(Calc, ErrorsNameTheObjectBeingFilled) {
  // Once a current object is set, both the thrown message and the recorded line gain its name as a
  // prefix.
  m_label.engine->curObject = QStringLiteral("BarCode2");
  EXPECT_EQ(errorOf("'abc"), QStringLiteral("BarCode2: Error in expression ''abc': Unterminated string"));
  EXPECT_EQ(m_label.report->errors().items(), QStringList{"BarCode2: Error in expression ''abc': Unterminated string"});
}

TEST_F(Calc, UnknownNamesInAngleBracketsAreRecordedAndGiveNull) {
  // Unknown names in angle brackets do not throw. Each one gives Null and records one line.
  EXPECT_TRUE(value("<Otro.\"ItemCode\">").isNull());
  EXPECT_TRUE(value("<Pagina>").isNull());
  EXPECT_EQ(m_label.report->errors().items(),
            (QStringList{"Unknown variable or datafield: Otro.\"ItemCode\"", "Unknown variable or datafield: Pagina"}));
}

TEST_F(Calc, ReportVariablesAndThoseOfTheEnginesCaller) {
  m_label.report->variables.set(QStringLiteral("Lote"), QStringLiteral("L-7"));
  m_label.variables.set(QStringLiteral("Planta"), QStringLiteral("Norte"));
  // <lote> finds the report variable Lote in any case. The bare name Planta is found among the
  // caller's variables.
  EXPECT_EQ(value("<lote> + ' ' + Planta").toString(), QStringLiteral("L-7 Norte"));
}

// Knows no names: expressions of literals only.
class NoNames final : public ExpressionContext {
 public:
  // Every lookup gives Null and no identifier resolves, so any name makes the expression fail.
  QVariant get(const QString&) override { return {}; }
  std::optional<QVariant> identifier(const QString&) override { return std::nullopt; }
};

// Nesting and operator chains of any length are refused with a message at
// the depth limit, never by running out of stack; up to it they evaluate.
TEST(ExpressionDepth, DeepExpressionsAreRefusedAndThoseAtTheLimitEvaluate) {
  // Each shallow form is built from the limit so that it sits just inside it. For example, limit -
  // 2 copies of "1+" followed by "1" give limit - 1 ones, which is 255 for the 256 the message
  // names.
  const int limit = Expression::maxDepth;
  const auto repeat = [](const char* text, int times) { return QString::fromLatin1(text).repeated(times); };
  const struct {
    const char* name;
    QString deep;     // far past the limit
    QString shallow;  // within it
    qlonglong value;  // of the shallow one
  } cases[] = {
      {"minus signs", repeat("-", 50000) + u'7', repeat("-", limit - 2) + u'7', 7},
      {"parentheses", repeat("(", 300000) + u'7' + repeat(")", 300000),
       repeat("(", limit - 1) + u'7' + repeat(")", limit - 1), 7},
      {"a chain of additions", repeat("1+", 2000000) + u'1', repeat("1+", limit - 2) + u'1', limit - 1},
      {"a chain of products", repeat("1*", 200000) + u'1', repeat("1*", limit - 2) + u'1', 1},
      {"Get calls", repeat("Get(", 100000) + QStringLiteral("'x'") + repeat(")", 100000), {}, 0},
      {"right-nested additions", repeat("1+(", 100000) + u'1' + repeat(")", 100000), {}, 0},
  };
  NoNames context;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Deep inputs must fail with CompileError at compile time, with the fixed depth message.
      Expression::compile(c.deep, context);
      ADD_FAILURE() << "compiled";
    } catch (const CompileError& e) {
      EXPECT_STREQ(e.what(), "Expression nested deeper than 256 levels");
    }
    // The Get and right-nested cases have no shallow form, so only their refusal is checked.
    if (c.shallow.isEmpty()) continue;
    const std::unique_ptr<Expression> shallow = Expression::compile(c.shallow, context);
    EXPECT_EQ(shallow->evaluate(context).toLongLong(), c.value);
  }
}

// A 100000-character number or identifier is quoted only by its start, followed by its full
// length, so the message stays short.
TEST(ExpressionErrors, QuoteTheStartOfALongWord) {
  NoNames context;
  const struct {
    QString text;
    const char* message;
  } cases[] = {
      {QString(100000, u'9'), "Number out of range: 99999999999999999999999999999999... (100000 characters)"},
      {QString(100000, u'z'), "Unknown identifier 'zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz... (100000 characters)'"},
  };
  for (const auto& c : cases) {
    try {
      Expression::compile(c.text, context);
      ADD_FAILURE() << c.message;
    } catch (const CompileError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace

}  // namespace guias
