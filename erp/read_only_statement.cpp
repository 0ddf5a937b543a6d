#include "erp/read_only_statement.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace guias {

namespace {

// The two readers the statement must satisfy. SQL Server nests block comments
// and writes "]" inside a bracketed name as "]]"; SQLite does neither, and
// also quotes names in backticks.
enum class Dialect { SqlServer, SQLite };

struct Token {
  enum class Kind { Word, Separator, Other };
  Kind kind;
  QString text;
};

// Words that begin a statement which writes, runs code or changes the session
// or the transaction, or that make a SELECT write (SELECT ... INTO), or reach
// another server (OPENQUERY and its kin run what they are given there).
const char* const writingWords[] = {
    "INSERT",     "UPDATE",   "DELETE",    "MERGE",      "INTO",    "CREATE",     "ALTER",
    "DROP",       "TRUNCATE", "EXEC",      "EXECUTE",    "CALL",    "GRANT",      "REVOKE",
    "DENY",       "DECLARE",  "SET",       "USE",        "BEGIN",   "COMMIT",     "ROLLBACK",
    "SAVE",       "BACKUP",   "RESTORE",   "DBCC",       "KILL",    "SHUTDOWN",   "RECONFIGURE",
    "CHECKPOINT", "BULK",     "WRITETEXT", "UPDATETEXT", "WAITFOR", "OPENROWSET", "OPENDATASOURCE",
    "OPENQUERY",  "ATTACH",   "DETACH",    "PRAGMA",     "VACUUM",  "REINDEX",    "ANALYZE",
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'; }

// Where the quoted text opened at Start (by Open) ends, one past its closing
// character; a doubled closing character stands for itself when Doubles.
std::optional<qsizetype> quotedEnd(const QString& sql, qsizetype start, QChar close, bool doubles) {
  for (qsizetype i = start + 1; i < sql.size(); ++i) {
    if (sql[i] != close) continue;
    if (doubles && i + 1 < sql.size() && sql[i + 1] == close) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return std::nullopt;
}

// Where the block comment opened at Start ends, one past its "*/".
std::optional<qsizetype> commentEnd(const QString& sql, qsizetype start, Dialect dialect) {
  int depth = 0;
  for (qsizetype i = start; i + 1 < sql.size(); ++i) {
    if (sql[i] == u'/' && sql[i + 1] == u'*') {
      if (depth == 0 || dialect == Dialect::SqlServer) ++depth;
      ++i;
    } else if (sql[i] == u'*' && sql[i + 1] == u'/') {
      ++i;
      if (--depth == 0) return i + 1;
    }
  }
  return std::nullopt;
}

// The words, separators and other characters of Sql outside comments, string
// literals and quoted names, as Dialect reads it; nothing when one of those
// is never closed.
std::optional<std::vector<Token>> tokensOf(const QString& sql, Dialect dialect) {
  std::vector<Token> tokens;
  qsizetype i = 0;
  while (i < sql.size()) {
    const QChar c = sql[i];
    const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
    std::optional<qsizetype> end;
    if (c.isSpace()) {
      end = i + 1;
    } else if (c == u'-' && next == u'-') {
      const qsizetype newline = sql.indexOf(u'\n', i);
      end = newline < 0 ? sql.size() : newline + 1;
    } else if (c == u'/' && next == u'*') {
      end = commentEnd(sql, i, dialect);
    } else if (c == u'\'' || c == u'"') {
      end = quotedEnd(sql, i, c, true);
    } else if (c == u'[') {
      end = quotedEnd(sql, i, u']', dialect == Dialect::SqlServer);
    } else if (c == u'`' && dialect == Dialect::SQLite) {
      end = quotedEnd(sql, i, u'`', true);
    } else if (isWordChar(c)) {
      qsizetype j = i + 1;
      while (j < sql.size() && isWordChar(sql[j])) ++j;
      tokens.push_back({Token::Kind::Word, sql.mid(i, j - i)});
      end = j;
    } else {
      tokens.push_back({c == u';' ? Token::Kind::Separator : Token::Kind::Other, QString(c)});
      end = i + 1;
    }
    if (!end) return std::nullopt;
    i = *end;
  }
  return tokens;
}

bool isWord(const Token& token, const char* word) {
  return token.kind == Token::Kind::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString problemAsReadBy(const QString& sql, Dialect dialect) {
  const std::optional<std::vector<Token>> tokens = tokensOf(sql, dialect);
  if (!tokens) return QStringLiteral("has a quote, bracket or comment that is never closed");
  std::vector<std::vector<Token>> statements(1);
  for (const Token& token : *tokens) {
    if (token.kind != Token::Kind::Separator) {
      statements.back().push_back(token);
    } else if (!statements.back().empty()) {
      statements.emplace_back();
    }
  }
  if (statements.back().empty()) statements.pop_back();
  if (statements.empty()) return QStringLiteral("is empty");
  if (statements.size() > 1) return QStringLiteral("holds more than one statement; the item query is one SELECT");
  const std::vector<Token>& statement = statements.front();
  const Token& first = statement.front();
  if (!isWord(first, "SELECT") && !isWord(first, "WITH"))
    return QStringLiteral("must be one query that reads, beginning with SELECT or WITH, not \"%1\"").arg(first.text);
  for (const Token& token : statement)
    for (const char* word : writingWords)
      if (isWord(token, word))
        return QStringLiteral("holds the word %1, which writes or changes the session; the item query only reads")
            .arg(token.text.toUpper());
  const bool selects =
      std::any_of(statement.begin(), statement.end(), [](const Token& token) { return isWord(token, "SELECT"); });
  if (!selects) return QStringLiteral("must be a query: WITH ... SELECT");
  return {};
}

}  // namespace

QString readOnlyStatementProblem(const QString& statement) {
  for (const Dialect dialect : {Dialect::SqlServer, Dialect::SQLite})
    if (const QString problem = problemAsReadBy(statement, dialect); !problem.isEmpty()) return problem;
  return {};
}

}  // namespace guias
