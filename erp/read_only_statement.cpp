#include "erp/read_only_statement.h"

#include "erp/select_grammar.h"
#include "erp/sql_tokens.h"

#include <QSet>
#include <algorithm>
#include <iterator>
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
// code, its tokenizer pointer, and the file functions some drivers and
// shells register. None is allowed; these are named for the reason.
const char* const effectFunctions[] = {
    "load_extension", "fts3_tokenizer", "readfile",         "writefile",   "edit",        "fsdir",
    "zipfile",        "sqlar_compress", "sqlar_uncompress", "blob_import", "blob_export",
};

// The functions an item query may call, per database: text, number, date,
// conversion and conditional functions, aggregates and window functions.
// Anything else (a database's own functions, a driver's, an extension's) is
// refused by name.
// clang-format off
const char* const sqliteFunctions[] = {
    "abs", "avg", "cast", "ceil", "ceiling", "char", "coalesce", "concat", "concat_ws", "count", "cume_dist",
    "date", "datetime", "dense_rank", "exp", "first_value", "floor", "format", "group_concat", "hex", "ifnull",
    "iif", "instr", "julianday", "lag", "last_value", "lead", "length", "like", "glob", "ln", "log", "log10", "log2", "lower",
    "ltrim", "max", "min", "mod", "nth_value", "ntile", "nullif", "octet_length", "percent_rank", "pi", "pow",
    "power", "printf", "quote", "rank", "replace", "round", "row_number", "rtrim", "sign", "sqrt", "strftime",
    "string_agg", "substr", "substring", "sum", "time", "timediff", "total", "trim", "trunc", "typeof", "unhex",
    "unicode", "unixepoch", "upper",
};
const char* const sqlServerFunctions[] = {
    "abs", "ascii", "avg", "cast", "ceiling", "char", "charindex", "choose", "coalesce", "concat", "concat_ws",
    "convert", "count", "count_big", "datalength", "dateadd", "datediff", "datediff_big", "datefromparts",
    "datename", "datepart", "datetimefromparts", "day", "dense_rank", "eomonth", "exp", "first_value", "floor",
    "format", "getdate", "getutcdate", "greatest", "iif", "isdate", "isnull", "isnumeric", "lag", "last_value",
    "lead", "least", "left", "len", "log", "log10", "lower", "ltrim", "max", "min", "month", "nchar", "ntile",
    "nullif", "parse", "patindex", "pi", "power", "quotename", "rank", "replace", "replicate", "reverse", "right",
    "round", "row_number", "rtrim", "sign", "space", "sqrt", "square", "str", "string_agg", "stuff", "substring",
    "sum", "sysdatetime", "sysdatetimeoffset", "sysutcdatetime", "translate", "trim", "try_cast", "try_convert",
    "try_parse", "unicode", "upper", "year",
    // types with a length, as CONVERT names them: CONVERT(nvarchar(20), x)
    "binary", "datetime2", "datetimeoffset", "decimal", "float", "numeric", "nvarchar", "time", "varbinary",
    "varchar",
};
// Words after which "(" opens a list, a subquery or a clause, never a call.
const char* const wordsBeforeParentheses[] = {
    "ALL", "AND", "ANY", "APPLY", "AS", "BETWEEN", "BY", "CASE", "DISTINCT", "ELSE", "ESCAPE", "EXCEPT",
    "EXISTS", "FETCH", "FILTER", "FIRST", "FROM", "GLOB", "GROUP", "HAVING", "IN", "INTERSECT", "IS", "JOIN",
    "LIKE", "LIMIT", "MATCH", "MATERIALIZED", "NEXT", "NOT", "OFFSET", "ON", "OPTION", "OR", "OVER", "RECURSIVE",
    "REGEXP", "ROW", "ROWS", "SELECT", "SOME", "TABLESAMPLE", "THEN", "TOP", "UNION", "USING", "VALUES", "WHEN",
    "WHERE", "WINDOW", "WITH",
};
// clang-format on

QSet<QString> upperSet(const char* const* begin, const char* const* end) {
  QSet<QString> set;
  for (auto word = begin; word != end; ++word) set.insert(QString::fromLatin1(*word).toUpper());
  return set;
}

const QSet<QString>& allowedFunctions(SqlDialect dialect) {
  static const QSet<QString> sqlite = upperSet(std::begin(sqliteFunctions), std::end(sqliteFunctions));
  static const QSet<QString> sqlServer = upperSet(std::begin(sqlServerFunctions), std::end(sqlServerFunctions));
  return dialect == SqlDialect::SQLite ? sqlite : sqlServer;
}

QString problemOfWords(const std::vector<SqlToken>& statement) {
  for (const SqlToken& token : statement)
    for (const char* word : writingWords)
      if (token.isWord(word))
        return QStringLiteral("holds the word %1, which writes or changes the session; the item query only reads")
            .arg(token.text.toUpper());
  return {};
}

bool isNamed(const SqlToken& token) { return token.is(SqlToken::Kind::Word) || token.is(SqlToken::Kind::QuotedName); }

// Names whose effect outlives the query: a server procedure (xp_, sp_), a
// sequence's next value, which a rollback does not give back.
QString problemOfEffects(const std::vector<SqlToken>& statement) {
  for (std::size_t i = 0; i < statement.size(); ++i) {
    const SqlToken& token = statement[i];
    if (!isNamed(token)) continue;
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

// For each "(", where its ")" is; none when it is never closed.
std::vector<std::size_t> closingParentheses(const std::vector<SqlToken>& statement) {
  constexpr std::size_t none = std::size_t(-1);
  std::vector<std::size_t> closing(statement.size(), none);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < statement.size(); ++i) {
    if (statement[i].isOther(u'(')) {
      open.push_back(i);
    } else if (statement[i].isOther(u')') && !open.empty()) {
      closing[open.back()] = i;
      open.pop_back();
    }
  }
  return closing;
}

// "name (columns) AS [NOT] [MATERIALIZED] (": a common table expression
// declared with its columns, not a call. Close is where the columns' ")" is.
bool declaresTable(const std::vector<SqlToken>& statement, std::size_t close) {
  std::size_t i = close + 1;
  if (i >= statement.size() || !statement[i].isWord("AS")) return false;
  ++i;
  if (i < statement.size() && statement[i].isWord("NOT")) ++i;
  if (i < statement.size() && statement[i].isWord("MATERIALIZED")) ++i;
  return i < statement.size() && statement[i].isOther(u'(');
}

// Whether the name at I, followed by "(", is a call: not a word of the
// syntax, a type or alias after AS ("CAST(x AS varchar(9))", "AS t(a, b)"),
// a derived table's alias after ")", nor a table declared with its columns.
bool isCall(const std::vector<SqlToken>& statement, std::size_t i, const std::vector<std::size_t>& closing) {
  static const QSet<QString> syntax = upperSet(std::begin(wordsBeforeParentheses), std::end(wordsBeforeParentheses));
  const SqlToken& token = statement[i];
  if (token.is(SqlToken::Kind::Word) && syntax.contains(token.text.toUpper())) return false;
  if (i > 0 && (statement[i - 1].isWord("AS") || statement[i - 1].isOther(u')'))) return false;
  return closing[i + 1] == std::size_t(-1) || !declaresTable(statement, closing[i + 1]);
}

// Every call, its name quoted or not, must be of a function the item query
// may use on Functions' database; one of a schema or an object (dbo.f(),
// x.value()) never is.
QString problemOfCalls(const std::vector<SqlToken>& statement, SqlDialect functions) {
  const std::vector<std::size_t> closing = closingParentheses(statement);
  for (std::size_t i = 0; i + 1 < statement.size(); ++i) {
    const SqlToken& token = statement[i];
    if (!isNamed(token) || !statement[i + 1].isOther(u'(') || !isCall(statement, i, closing)) continue;
    const QString name = token.text.left(60);
    if (i > 0 && statement[i - 1].isOther(u'.'))
      return QStringLiteral(
                 "calls %1(), a function of a schema or an object; the item query calls only the "
                 "database's own functions")
          .arg(name);
    for (const char* function : effectFunctions)
      if (token.text.compare(QLatin1String(function), Qt::CaseInsensitive) == 0)
        return QStringLiteral("calls %1(), which acts outside the query's result; the item query only reads").arg(name);
    if (!isAllowedFunction(token.text, functions))
      return QStringLiteral(
                 "calls %1(), which is not among the functions the item query may call on %2 (text, "
                 "number, date, conversion and conditional functions, aggregates and window functions)")
          .arg(name, functions == SqlDialect::SQLite ? QStringLiteral("SQLite") : QStringLiteral("SQL Server"));
  }
  return {};
}

QString problemAsReadBy(const QString& sql, SqlDialect dialect, SqlDialect functions) {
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
  if (QString problem = SelectGrammar(statement).problem(); !problem.isEmpty()) return problem;
  return problemOfCalls(statement, functions);
}

}  // namespace

bool isAllowedFunction(const QString& name, SqlDialect functions) {
  return allowedFunctions(functions).contains(name.toUpper());
}

QString readOnlyStatementProblem(const QString& statement, SqlDialect functions) {
  for (const SqlDialect dialect : {SqlDialect::SqlServer, SqlDialect::SQLite})
    if (const QString problem = problemAsReadBy(statement, dialect, functions); !problem.isEmpty()) return problem;
  return {};
}

}  // namespace guias
