/*
 * Checks the text helpers used for label values. They cover half-even rounding, splitting and
 * joining lines, and replacing bracketed expressions through a callback. They also cover
 * converting variants to text and an error list that sorts and drops repeats regardless of case.
 */
#include "labels/template/value_text.h"
#include "labels/template/error_list.h"
#include "units/units.h"

#include <gtest/gtest.h>
#include <QDate>

namespace guias {

namespace {

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  const struct {
    double in;
    long long out;
  } cases[] = {{2.5, 2}, {3.5, 4},    {-2.5, -2},  {-3.5, -4},    {0.5, 0},
               {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {377.953, 378}};
  // Only exact halves go to the even neighbour; 2.5001 and 377.953 round to the nearest as usual.
  for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(SplitLines, AtEveryKindOfLineBreak) {
  const struct {
    const char* name;
    QString text;
    QStringList lines;
  } cases[] = {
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
  for (const auto& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.name;
  // joinLines ends every line with CR LF, the last one included, so splitting its result gives the
  // lines back.
  EXPECT_EQ(joinLines({"a", "b"}), QStringLiteral("a\r\nb\r\n"));
}

TEST(ExpandExpressions, ReplacesEachBracketedExpression) {
  QStringList seen;
  const auto evaluate = [&seen](const QString& e) {
    seen << e;
    return e == "x" ? QStringLiteral("[y]") : QStringLiteral("<%1>").arg(e);
  };
  const struct {
    const char* name;
    QString text;
    QString result;
  } cases[] = {
      {"no_delimiter", "CODIGO:", "CODIGO:"},
      {"one", "a[b]c", "a<b>c"},
      {"two", "[a][b]", "<a><b>"},
      {"nested_pairs_counted", "[a[b]c]", "<a[b]c>"},
      {"quoted_closer_ignored", "['a]b']", "<'a]b'>"},
      {"double_quoted_closer_ignored", "[t.\"x]\"]", "<t.\"x]\">"},
      {"unclosed_stays", "a[b", "a[b"},
      {"inserted_text_not_searched_again", "[x]", "[y]"},
  };
  // The callback's result is put in as it is: [x] becomes [y] and is not expanded again, and
  // neither a bracket inside quotes nor one closing a nested pair ends the expression.
  for (const auto& c : cases) EXPECT_EQ(expandExpressions(c.text, u'[', u']', evaluate), c.result) << c.name;
}

TEST(VarToStr, GeneralConversion) {
  EXPECT_EQ(varToStr(QVariant()), QString());
  EXPECT_EQ(varToStr(QVariant(QMetaType::fromType<QString>())), QString());
  EXPECT_EQ(varToStr(QStringLiteral(" 12 ")), QStringLiteral(" 12 "));
  EXPECT_EQ(varToStr(0), QStringLiteral("0"));
  EXPECT_EQ(varToStr(qlonglong(8400000000059)), QStringLiteral("8400000000059"));
  // A boolean comes out as True, with a capital letter.
  EXPECT_EQ(varToStr(true), QStringLiteral("True"));
}

TEST(ErrorList, SortedIgnoringCaseEachTextOnce) {
  ErrorList errors;
  errors.add(QStringLiteral("b second"));
  errors.add(QStringLiteral("A first"));
  errors.add(QStringLiteral("B SECOND"));
  errors.add(QStringLiteral("c third"));
  errors.add(QStringLiteral("a first"));
  // Repeats that differ only in case are dropped, keeping the first spelling added, as b second
  // over B SECOND, and the rest sort regardless of case.
  EXPECT_EQ(errors.items(), (QStringList{"A first", "b second", "c third"}));
  EXPECT_EQ(errors.text(), QStringLiteral("A first\r\nb second\r\nc third\r\n"));
}

}  // namespace

}  // namespace guias
