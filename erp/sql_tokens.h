#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace guias {

// The two readers an item statement must satisfy. SQL Server nests block
// comments and writes "]" inside a bracketed name as "]]"; SQLite does
// neither, and also quotes names in backticks.
enum class SqlDialect { SqlServer, SQLite };

// One token of a statement as a dialect reads it. Comments and blanks are not
// tokens. Text is the token as written, except for a quoted name (its name,
// without quotes) and a literal (as written, quotes included).
struct SqlToken {
  enum class Kind { Word, QuotedName, Literal, Separator, Other };
  Kind kind;
  QString text;

  bool is(Kind k) const { return kind == k; }
  // A word (not a quoted name) equal to Word, letter case aside.
  bool isWord(const char* word) const;
  // Another character (an operator, a parenthesis, a comma), as written.
  bool isOther(char16_t c) const { return kind == Kind::Other && text.size() == 1 && text[0] == c; }
};

// The tokens of Sql as Dialect reads it; nothing when a quote, bracket or
// comment is never closed. A literal directly after N, X or B (N'text') is one
// literal with its prefix.
std::optional<std::vector<SqlToken>> sqlTokens(const QString& sql, SqlDialect dialect);

}  // namespace guias
