#include "labels/template/error_list.h"
#include "labels/template/units.h"
#include "labels/template/value_text.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  const struct {
    double In;
    long long Out;
  } Cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {377.953, 378}};
  for (const auto& C : Cases) EXPECT_EQ(RoundHalfEven(C.In), C.Out) << C.In;
}

TEST(SplitLines, AtEveryKindOfLineBreak) {
  const struct {
    const char* Name;
    QString Text;
    QStringList Lines;
  } Cases[] = {
      {"empty", "", {}},
      {"one", "CODIGO:", {"CODIGO:"}},
      {"crlf", "a\r\nb", {"a", "b"}},
      {"lf", "a\nb", {"a", "b"}},
      {"cr", "a\rb", {"a", "b"}},
      {"final_break_adds_nothing", "a\r\n", {"a"}},
      {"blank_line_kept", "a\n\nb", {"a", "", "b"}},
      {"break_only", "\n", {""}},
      {"spaces_kept", "  a  ", {"  a  "}},
  };
  for (const auto& C : Cases) EXPECT_EQ(SplitLines(C.Text), C.Lines) << C.Name;
  EXPECT_EQ(JoinLines({"a", "b"}), QStringLiteral("a\r\nb\r\n"));
}

TEST(ExpandExpressions, ReplacesEachBracketedExpression) {
  QStringList Seen;
  const auto Evaluate = [&Seen](const QString& E) {
    Seen << E;
    return E == "x" ? QStringLiteral("[y]") : QStringLiteral("<%1>").arg(E);
  };
  const struct {
    const char* Name;
    QString Text;
    QString Result;
  } Cases[] = {
      {"no_delimiter", "CODIGO:", "CODIGO:"},
      {"one", "a[b]c", "a<b>c"},
      {"two", "[a][b]", "<a><b>"},
      {"nested_pairs_counted", "[a[b]c]", "<a[b]c>"},
      {"quoted_closer_ignored", "['a]b']", "<'a]b'>"},
      {"double_quoted_closer_ignored", "[t.\"x]\"]", "<t.\"x]\">"},
      {"unclosed_stays", "a[b", "a[b"},
      {"inserted_text_not_searched_again", "[x]", "[y]"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ExpandExpressions(C.Text, u'[', u']', Evaluate), C.Result) << C.Name;
}

TEST(VarToStr, GeneralConversion) {
  EXPECT_EQ(VarToStr(QVariant()), QString());
  EXPECT_EQ(VarToStr(QVariant(QMetaType::fromType<QString>())), QString());
  EXPECT_EQ(VarToStr(QStringLiteral(" 12 ")), QStringLiteral(" 12 "));
  EXPECT_EQ(VarToStr(0), QStringLiteral("0"));
  EXPECT_EQ(VarToStr(qlonglong(8400000000059)), QStringLiteral("8400000000059"));
  EXPECT_EQ(VarToStr(true), QStringLiteral("True"));
}

TEST(ErrorList, SortedIgnoringCaseEachTextOnce) {
  TfrxErrorList Errors;
  Errors.Add(QStringLiteral("b second"));
  Errors.Add(QStringLiteral("A first"));
  Errors.Add(QStringLiteral("B SECOND"));
  Errors.Add(QStringLiteral("c third"));
  Errors.Add(QStringLiteral("a first"));
  EXPECT_EQ(Errors.Items(), (QStringList{"A first", "b second", "c third"}));
  EXPECT_EQ(Errors.Text(), QStringLiteral("A first\r\nb second\r\nc third\r\n"));
}

}  // namespace
