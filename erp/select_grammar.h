#pragma once

#include "erp/sql_tokens.h"

#include <QString>
#include <vector>

namespace guias {

// The shape of one SELECT at its top level, read from its tokens: WITH, then
// SELECT ... [FROM ...] [WHERE ...] [GROUP BY ...] [HAVING ...] [WINDOW ...],
// joined by UNION, EXCEPT or INTERSECT, then ORDER BY (with OFFSET/FETCH),
// LIMIT and OPTION. Each clause holds what a SELECT allows there: names and
// aliases, joins, TOP, DISTINCT, expressions with CASE, calls, operators.
// What stands inside parentheses is only matched, not read: no statement can
// begin there. So a second statement written after the first without a ";"
// (SELECT ... FROM OITM DISABLE TRIGGER ALL ON OITM) finds no clause to belong
// to. A statement that ends early is left to the database to report.
class SelectGrammar {
 public:
  explicit SelectGrammar(const std::vector<SqlToken>& tokens) : m_tokens(tokens) {}
  // Why the tokens are not one SELECT, as the end of a sentence; empty when they are.
  QString problem();

 private:
  struct Refusal {
    QString reason;
  };
  struct Ended {};

  const SqlToken* peek(std::size_t ahead = 0) const;
  bool nextIsWord(const char* word, std::size_t ahead = 0) const;
  bool nextIsOther(char16_t c, std::size_t ahead = 0) const;
  bool accept(const char* word);
  bool acceptOther(char16_t c);
  void expect(const char* word);
  [[noreturn]] void refuse(const QString& expected) const;

  void statement();
  void withClause();
  void queryExpression();
  void queryTerm();
  void selectCore();
  void top();
  void selectItem();
  void tableSources();
  void tableSource();
  bool join();
  void orderBy();
  void offsetFetch();
  void limit();
  void expressionList();
  void expression();
  enum class Operator { None, NeedsOperand, Complete };
  Operator binaryOperator();
  Operator keywordOperator();
  void operand();
  void primary();
  void nameAndCall();
  void callSuffix();
  void alias(bool columnList);
  void name();
  void parenthesised();
  void caseExpression();

  const std::vector<SqlToken>& m_tokens;
  std::size_t m_at = 0;
};

}  // namespace guias
