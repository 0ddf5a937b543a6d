/*
 * Checks that one tokenized statement has, at its top level, only the shape of a SELECT: an
 * optional WITH, query terms joined by UNION, EXCEPT or INTERSECT, then ORDER BY, LIMIT and
 * OPTION. problem() resets the position and runs statement(), whose clause methods each move m_at
 * past what they accept. A token that fits no clause makes refuse throw a Refusal carrying the
 * reason. Running out of tokens throws Ended, which counts as passing, since the database reports
 * what is missing. Parentheses and CASE bodies are skipped by matching rather than read, and the
 * reserved and value word sets decide what may stand as a name or a value.
 */
#include "erp/select_grammar.h"

#include <QSet>

namespace guias {

namespace {

// SQL Server's reserved keywords, and the words SQLite gives a meaning after
// a name: none of them is taken for a name or an alias. Any statement SQL
// Server could begin after a complete clause starts with one of them or is
// more than one word, and then its second word finds no place.
const char* const reservedWords[] = {
    "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN", "BREAK", "BROWSE",
    "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED", "COALESCE", "COLLATE", "COLUMN",
    "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONVERT", "CREATE", "CROSS", "CURRENT",
    "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE", "DBCC", "DEALLOCATE",
    "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT", "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE",
    "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE", "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR",
    "FOR", "FOREIGN", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL", "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING",
    "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT", "IDENTITYCOL", "IF", "IN", "INDEX", "INNER", "INSERT", "INTERSECT",
    "INTO", "IS", "JOIN", "KEY", "KILL", "LEFT", "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL", "NOCHECK",
    "NONCLUSTERED", "NOT", "NULL", "NULLIF", "OF", "OFF", "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY",
    "OPENROWSET", "OPENXML", "OPTION", "OR", "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN", "PRECISION",
    "PRIMARY", "PRINT", "PROC", "PROCEDURE", "PUBLIC", "RAISERROR", "READ", "READTEXT", "RECONFIGURE", "REFERENCES",
    "REPLICATION", "RESTORE", "RESTRICT", "RETURN", "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL",
    "RULE", "SAVE", "SCHEMA", "SECURITYAUDIT", "SELECT", "SEMANTICKEYPHRASETABLE", "SEMANTICSIMILARITYDETAILSTABLE",
    "SEMANTICSIMILARITYTABLE", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS", "SYSTEM_USER",
    "TABLE", "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE",
    "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT", "USE", "USER", "VALUES", "VARYING",
    "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH", "WITHIN", "WRITETEXT",
    // SQLite's and the clauses' own
    "APPLY", "GLOB", "INDEXED", "ISNULL", "LIMIT", "MATCH", "NATURAL", "NOTNULL", "NULLS", "OFFSET", "REGEXP", "USING",
    "WINDOW", "FILTER"};

// Reserved words that stand for a value on their own.
const char* const valueWords[] = {"NULL",         "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
                                  "CURRENT_USER", "SESSION_USER", "SYSTEM_USER",  "USER"};

// Only Word tokens can match, and the text is upper-cased before the lookup, so a quoted name
// never counts as a keyword.
bool isOneOf(const SqlToken& token, const QSet<QString>& words) {
  return token.is(SqlToken::Kind::Word) && words.contains(token.text.toUpper());
}

// Entries are inserted as written, so each list must already be upper case to be found by
// isOneOf's upper-cased lookup.
QSet<QString> wordSet(const char* const* begin, const char* const* end) {
  QSet<QString> set;
  for (auto word = begin; word != end; ++word) set.insert(QString::fromLatin1(*word));
  return set;
}

// The set is built once, on the first call, and shared by every later call.
bool isReserved(const SqlToken& token) {
  static const QSet<QString> words = wordSet(std::begin(reservedWords), std::end(reservedWords));
  return isOneOf(token, words);
}

bool isValueWord(const SqlToken& token) {
  static const QSet<QString> words = wordSet(std::begin(valueWords), std::end(valueWords));
  return isOneOf(token, words);
}

// Each operator character arrives as its own one-character token; binaryOperator merges a run of
// them into one operator.
bool isOperatorChar(const SqlToken& token) {
  static const QString operators = QStringLiteral("=<>!|&^+-*/%");
  return token.is(SqlToken::Kind::Other) && operators.contains(token.text);
}

// A name or alias: a word that is not reserved, or a quoted name.
bool isName(const SqlToken& token) {
  // A quoted name is a name even when its text is a reserved word, as [FROM] is.
  return token.is(SqlToken::Kind::QuotedName) || (token.is(SqlToken::Kind::Word) && !isReserved(token));
}

}  // namespace

// Resetting m_at lets the same grammar be asked again. Ended is caught and ignored, so a statement
// that stops short passes here.
QString SelectGrammar::problem() {
  m_at = 0;
  try {
    statement();
  } catch (const Refusal& refusal) {
    return refusal.reason;
  } catch (const Ended&) {
  }
  return {};
}

// Ahead counts from the current token; past the end the result is null, which every caller tests
// before use.
const SqlToken* SelectGrammar::peek(std::size_t ahead) const {
  return m_at + ahead < m_tokens.size() ? &m_tokens[m_at + ahead] : nullptr;
}

bool SelectGrammar::nextIsWord(const char* word, std::size_t ahead) const {
  const SqlToken* token = peek(ahead);
  return token && token->isWord(word);
}

bool SelectGrammar::nextIsOther(char16_t c, std::size_t ahead) const {
  const SqlToken* token = peek(ahead);
  return token && token->isOther(c);
}

// The token is consumed only on a match, so a chain of accept calls tries alternatives without
// moving on a miss.
bool SelectGrammar::accept(const char* word) {
  if (!nextIsWord(word)) return false;
  ++m_at;
  return true;
}

bool SelectGrammar::acceptOther(char16_t c) {
  if (!nextIsOther(c)) return false;
  ++m_at;
  return true;
}

// The refusal names the missing word itself, for example "where a SELECT has AS".
void SelectGrammar::expect(const char* word) {
  if (!accept(word)) refuse(QLatin1String(word));
}

// The statement may end anywhere: what it lacks, the database reports.
void SelectGrammar::refuse(const QString& expected) const {
  // At the end of the tokens, Ended is thrown instead of a reason. A quoted name is shown whole;
  // other texts, including the token before it, are cut to 40 characters.
  const SqlToken* token = peek();
  if (!token) throw Ended{};
  const QString found = token->is(SqlToken::Kind::QuotedName) ? token->text : token->text.left(40);
  const QString after = m_at > 0 ? QStringLiteral(" after \"%1\"").arg(m_tokens[m_at - 1].text.left(40)) : QString();
  throw Refusal{QStringLiteral("holds \"%1\"%2 where a SELECT has %3; the item query is one SELECT and nothing else")
                    .arg(found, after, expected)};
}

// For "SELECT 1 SELECT 2", the first query stops before the second SELECT, since a reserved word
// is no alias. No optional clause takes it, so it is refused here as "its end, or the next
// clause".
void SelectGrammar::statement() {
  if (accept("WITH")) withClause();
  queryExpression();
  if (nextIsWord("ORDER") && nextIsWord("BY", 1)) orderBy();
  if (accept("LIMIT")) limit();
  if (accept("OPTION")) parenthesised();
  if (peek()) refuse(QStringLiteral("its end, or the next clause"));
}

// Each table is a name, an optional column list, AS, an optional NOT MATERIALIZED and its
// parenthesised body; commas repeat the form.
void SelectGrammar::withClause() {
  accept("RECURSIVE");
  do {
    name();
    if (nextIsOther(u'(')) parenthesised();
    expect("AS");
    accept("NOT");
    accept("MATERIALIZED");
    parenthesised();
  } while (acceptOther(u','));
}

void SelectGrammar::queryExpression() {
  queryTerm();
  while (accept("UNION") || accept("EXCEPT") || accept("INTERSECT")) {
    accept("ALL");
    queryTerm();
  }
}

// A parenthesised query or a VALUES list is skipped as a whole; anything else must begin with
// SELECT.
void SelectGrammar::queryTerm() {
  if (nextIsOther(u'(')) return parenthesised();
  if (accept("VALUES")) {
    do parenthesised();
    while (acceptOther(u','));
    return;
  }
  expect("SELECT");
  selectCore();
}

// The clauses are tried in this order only, so a WHERE written after GROUP BY is left over and
// refused by statement. GROUP BY WITH must go on to ROLLUP or CUBE.
void SelectGrammar::selectCore() {
  if (!accept("ALL")) accept("DISTINCT");
  if (accept("TOP")) top();
  do selectItem();
  while (acceptOther(u','));
  if (accept("FROM")) tableSources();
  if (accept("WHERE")) expression();
  if (nextIsWord("GROUP") && nextIsWord("BY", 1)) {
    m_at += 2;
    accept("ALL");
    expressionList();
    if (accept("WITH") && !accept("ROLLUP")) expect("CUBE");
  }
  if (accept("HAVING")) expression();
  if (accept("WINDOW")) {
    do {
      name();
      expect("AS");
      parenthesised();
    } while (acceptOther(u','));
  }
}

// An unparenthesised TOP takes a single value, not an expression. In "TOP 5 * FROM t" an
// expression would read "*" as multiplication and then fail on FROM.
void SelectGrammar::top() {
  if (nextIsOther(u'(')) {
    parenthesised();
  } else {
    primary();
  }
  accept("PERCENT");
  if (accept("WITH")) expect("TIES");
}

void SelectGrammar::selectItem() {
  expression();
  alias(false);
}

// Joins are taken until join() finds none of its forms at the current token.
void SelectGrammar::tableSources() {
  tableSource();
  while (join()) {
  }
}

// A word followed by "(" is taken as a function name even when it is reserved; otherwise a dotted
// name is read, where ".." (db..table) skips the omitted part.
void SelectGrammar::tableSource() {
  if (nextIsOther(u'(')) {
    parenthesised();
    alias(true);
    return;
  }
  if (peek() && peek()->is(SqlToken::Kind::Word) && nextIsOther(u'(', 1)) {
    ++m_at;  // a table-valued function, whose name may be a keyword (CONTAINSTABLE)
  } else {
    name();
    while (acceptOther(u'.')) {
      if (nextIsOther(u'.')) continue;  // db..table
      name();
    }
  }
  if (nextIsOther(u'(')) parenthesised();
  alias(true);
  if (accept("WITH")) parenthesised();  // table hints
  if (accept("INDEXED")) {
    expect("BY");
    name();
  } else if (nextIsWord("NOT") && nextIsWord("INDEXED", 1)) {
    m_at += 2;
  }
}

// One more table: ", source", "[kind] JOIN source [ON ...|USING (...)]" or "CROSS|OUTER APPLY source".
bool SelectGrammar::join() {
  if (acceptOther(u',')) {
    tableSource();
    return true;
  }
  if ((nextIsWord("CROSS") || nextIsWord("OUTER")) && nextIsWord("APPLY", 1)) {
    m_at += 2;
    tableSource();
    return true;
  }
  // Start lets a plain JOIN through while making any consumed kind word (LEFT, NATURAL, HASH)
  // demand JOIN next. With no kind word and no JOIN, nothing is consumed and the list of tables
  // ends.
  const std::size_t start = m_at;
  accept("NATURAL");
  if (!accept("INNER") && !accept("CROSS")) {
    if (accept("LEFT") || accept("RIGHT") || accept("FULL")) accept("OUTER");
  }
  if (!accept("LOOP") && !accept("HASH") && !accept("MERGE")) accept("REMOTE");
  if (m_at == start && !nextIsWord("JOIN")) return false;
  expect("JOIN");
  tableSource();
  if (accept("ON")) {
    expression();
  } else if (accept("USING")) {
    parenthesised();
  }
  return true;
}

// Both words are skipped at once; statement has already seen ORDER and BY.
void SelectGrammar::orderBy() {
  m_at += 2;
  do {
    expression();
    if (!accept("ASC")) accept("DESC");
    if (accept("NULLS") && !accept("FIRST")) expect("LAST");
  } while (acceptOther(u','));
  if (accept("OFFSET")) offsetFetch();
}

// OFFSET n ROW[S], optionally followed by FETCH FIRST|NEXT n ROW[S] ONLY; after ROW or ROWS,
// anything other than FETCH ends the clause.
void SelectGrammar::offsetFetch() {
  expression();
  if (!accept("ROW")) expect("ROWS");
  if (!accept("FETCH")) return;
  if (!accept("FIRST")) expect("NEXT");
  expression();
  if (!accept("ROW")) expect("ROWS");
  expect("ONLY");
}

// Both the LIMIT n OFFSET m and the LIMIT m, n forms take a second expression.
void SelectGrammar::limit() {
  expression();
  if (accept("OFFSET") || acceptOther(u',')) expression();
}

void SelectGrammar::expressionList() {
  do expression();
  while (acceptOther(u','));
}

// A Complete operator (IS NULL, IN (...), COLLATE x) has already read its right side, so the loop
// only looks for the next operator.
void SelectGrammar::expression() {
  operand();
  for (;;) {
    const Operator op = binaryOperator();
    if (op == Operator::None) return;
    if (op == Operator::NeedsOperand) operand();
  }
}

// For "a <> b", "<" and ">" are both consumed here as one operator, and the operand that follows
// is b.
SelectGrammar::Operator SelectGrammar::binaryOperator() {
  const SqlToken* token = peek();
  if (!token) return Operator::None;
  if (isOperatorChar(*token)) {
    while (peek() && isOperatorChar(*peek())) ++m_at;  // <=, <>, !=, ||
    return Operator::NeedsOperand;
  }
  return keywordOperator();
}

// NOT NULL is tested before the NOT-prefixed operators. Otherwise NOT would be taken as a
// negation, and NULL is not one of LIKE, IN or BETWEEN.
SelectGrammar::Operator SelectGrammar::keywordOperator() {
  if (accept("AND") || accept("OR") || accept("ESCAPE")) return Operator::NeedsOperand;
  if (accept("COLLATE")) {
    name();
    return Operator::Complete;
  }
  if (accept("ISNULL") || accept("NOTNULL")) return Operator::Complete;
  if (nextIsWord("NOT") && nextIsWord("NULL", 1)) {
    m_at += 2;
    return Operator::Complete;
  }
  const bool negated = nextIsWord("NOT");
  if (negated) ++m_at;
  if (accept("LIKE") || accept("GLOB") || accept("REGEXP") || accept("MATCH") || accept("BETWEEN"))
    return Operator::NeedsOperand;
  if (accept("IN")) {
    if (nextIsOther(u'(')) {
      parenthesised();
    } else {
      nameAndCall();  // SQLite: IN table
    }
    return Operator::Complete;
  }
  // A NOT that introduced none of the negatable operators has already been consumed; the refusal
  // reports the token after it.
  if (negated) refuse(QStringLiteral("LIKE, IN or BETWEEN after NOT"));
  if (accept("IS")) {
    accept("NOT");
    if (accept("DISTINCT")) expect("FROM");
    return Operator::NeedsOperand;
  }
  return Operator::None;
}

// Any number of prefix operators may precede a value. EXISTS takes only a parenthesised subquery,
// which is skipped unread.
void SelectGrammar::operand() {
  while (accept("NOT") || acceptOther(u'-') || acceptOther(u'+') || acceptOther(u'~')) {
  }
  if (accept("EXISTS")) return parenthesised();
  primary();
}

void SelectGrammar::primary() {
  const SqlToken* token = peek();
  if (!token) throw Ended{};
  if (token->is(SqlToken::Kind::Literal) || isValueWord(*token) || token->isOther(u'*')) {
    ++m_at;
  } else if (token->isOther(u'(')) {
    parenthesised();
  } else if (token->isOther(u'.') && peek(1) && peek(1)->is(SqlToken::Kind::Word)) {
    // A dot followed by a word is taken as one value, as the leading-dot number in the example.
    m_at += 2;  // .5
  } else if (token->isWord("CASE")) {
    caseExpression();
  } else if (isName(*token) || (token->is(SqlToken::Kind::Word) && nextIsOther(u'(', 1))) {
    nameAndCall();
  } else {
    refuse(QStringLiteral("a value"));
  }
}

// A.b.c, t.*, 1.5, or a call f(...) with what may follow it.
void SelectGrammar::nameAndCall() {
  // The first token is consumed unchecked, because callers reach here only after testing it. After
  // a dot, a reserved word is also allowed, as in x.value.
  if (!peek()) throw Ended{};
  ++m_at;
  while (acceptOther(u'.')) {
    if (!acceptOther(u'*')) {
      if (!peek() || !(isName(*peek()) || peek()->is(SqlToken::Kind::Word))) refuse(QStringLiteral("a name"));
      ++m_at;
    }
  }
  if (nextIsOther(u'(')) callSuffix();
}

// After the arguments, a call may carry WITHIN GROUP (...), FILTER (...) and OVER, the last with a
// window in parentheses or a window name.
void SelectGrammar::callSuffix() {
  parenthesised();
  if (nextIsWord("WITHIN") && nextIsWord("GROUP", 1)) {
    m_at += 2;
    parenthesised();
  }
  if (accept("FILTER")) parenthesised();
  if (accept("OVER")) {
    if (nextIsOther(u'(')) {
      parenthesised();
    } else {
      name();
    }
  }
}

// A literal may serve as an alias ('total'). For a table source, columnList also lets "t(a, b)"
// name its columns. An AS with no name after it is refused.
void SelectGrammar::alias(bool columnList) {
  const bool explicitAlias = accept("AS");
  const SqlToken* token = peek();
  if (token && (isName(*token) || token->is(SqlToken::Kind::Literal))) {
    ++m_at;
    if (columnList && nextIsOther(u'(')) parenthesised();
  } else if (explicitAlias) {
    refuse(QStringLiteral("a name after AS"));
  }
}

void SelectGrammar::name() {
  const SqlToken* token = peek();
  if (!token || !isName(*token)) refuse(QStringLiteral("a name"));
  ++m_at;
}

// Whatever stands between "(" and its ")": matched, not read.
void SelectGrammar::parenthesised() {
  // Nothing between the parentheses is checked. m_at ends just past the matching ")", and a "("
  // never closed ends in Ended.
  if (!acceptOther(u'(')) refuse(QStringLiteral("\"(\""));
  for (int depth = 1; depth > 0; ++m_at) {
    const SqlToken* token = peek();
    if (!token) throw Ended{};
    if (token->isOther(u'(')) ++depth;
    if (token->isOther(u')')) --depth;
  }
}

// CASE ... END, nested CASEs counted; no statement can begin inside it.
void SelectGrammar::caseExpression() {
  // Depth starts at 0 and the first CASE raises it to 1. The loop stops on the END that brings it
  // back to 0, and m_at then steps past that END. For "CASE WHEN a THEN CASE b END END", the first
  // END makes 1 and the second makes 0.
  for (int depth = 0;; ++m_at) {
    const SqlToken* token = peek();
    if (!token) throw Ended{};
    if (token->isWord("CASE")) ++depth;
    if (token->isWord("END") && --depth == 0) break;
  }
  ++m_at;
}

}  // namespace guias
