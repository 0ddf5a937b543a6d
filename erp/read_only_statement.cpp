#include "erp/read_only_statement.h"

#include "erp/select_grammar.h"
#include "erp/sql_tokens.h"

#include <algorithm>
#include <vector>

namespace guias {

namespace {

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

// Functions whose effect reaches past the result: SQLite's loading of native
// code, its tokenizer pointer, and the shell's file functions (present where
// an application or extension registers them).
const char* const effectFunctions[] = {
    "load_extension", "fts3_tokenizer", "readfile",       "writefile",        "edit",
    "fsdir",          "zipfile",        "sqlar_compress", "sqlar_uncompress",
};

QString problemOfWords(const std::vector<SqlToken>& statement) {
  for (const SqlToken& token : statement)
    for (const char* word : writingWords)
      if (token.isWord(word))
        return QStringLiteral("holds the word %1, which writes or changes the session; the item query only reads")
            .arg(token.text.toUpper());
  return {};
}

bool isNamed(const SqlToken& token) { return token.is(SqlToken::Kind::Word) || token.is(SqlToken::Kind::QuotedName); }

// Calls and names whose effect outlives the query: an effect function (also
// when its name is quoted), a server procedure (xp_, sp_), a sequence's next
// value, which a rollback does not give back.
QString problemOfEffects(const std::vector<SqlToken>& statement) {
  for (std::size_t i = 0; i < statement.size(); ++i) {
    const SqlToken& token = statement[i];
    if (!isNamed(token)) continue;
    const bool called = i + 1 < statement.size() && statement[i + 1].isOther(u'(');
    for (const char* function : effectFunctions)
      if (called && token.text.compare(QLatin1String(function), Qt::CaseInsensitive) == 0)
        return QStringLiteral("calls %1(), which acts outside the query's result; the item query only reads")
            .arg(token.text);
    if (token.text.startsWith(QLatin1String("xp_"), Qt::CaseInsensitive) ||
        token.text.startsWith(QLatin1String("sp_"), Qt::CaseInsensitive))
      return QStringLiteral("names the server procedure %1; the item query runs no procedure").arg(token.text);
    if (token.isWord("NEXT") && i + 2 < statement.size() && statement[i + 1].isWord("VALUE") &&
        statement[i + 2].isWord("FOR"))
      return QStringLiteral(
          "holds NEXT VALUE FOR, which takes a number from a sequence for good; "
          "the item query only reads");
  }
  return {};
}

QString problemAsReadBy(const QString& sql, SqlDialect dialect) {
  const std::optional<std::vector<SqlToken>> tokens = sqlTokens(sql, dialect);
  if (!tokens) return QStringLiteral("has a quote, bracket or comment that is never closed");
  std::vector<std::vector<SqlToken>> statements(1);
  for (const SqlToken& token : *tokens) {
    if (!token.is(SqlToken::Kind::Separator)) {
      statements.back().push_back(token);
    } else if (!statements.back().empty()) {
      statements.emplace_back();
    }
  }
  if (statements.back().empty()) statements.pop_back();
  if (statements.empty()) return QStringLiteral("is empty");
  if (statements.size() > 1) return QStringLiteral("holds more than one statement; the item query is one SELECT");
  const std::vector<SqlToken>& statement = statements.front();
  const SqlToken& first = statement.front();
  if (!first.isWord("SELECT") && !first.isWord("WITH"))
    return QStringLiteral("must be one query that reads, beginning with SELECT or WITH, not \"%1\"").arg(first.text);
  if (QString problem = problemOfWords(statement); !problem.isEmpty()) return problem;
  if (QString problem = problemOfEffects(statement); !problem.isEmpty()) return problem;
  const bool selects =
      std::any_of(statement.begin(), statement.end(), [](const SqlToken& token) { return token.isWord("SELECT"); });
  if (!selects) return QStringLiteral("must be a query: WITH ... SELECT");
  return SelectGrammar(statement).problem();
}

}  // namespace

QString readOnlyStatementProblem(const QString& statement) {
  for (const SqlDialect dialect : {SqlDialect::SqlServer, SqlDialect::SQLite})
    if (const QString problem = problemAsReadBy(statement, dialect); !problem.isEmpty()) return problem;
  return {};
}

}  // namespace guias
