#include "erp/sql_tokens.h"

namespace guias {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'; }

// Where the quoted text opened at Start ends, one past its closing character;
// a doubled closing character stands for itself when Doubles.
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
std::optional<qsizetype> commentEnd(const QString& sql, qsizetype start, SqlDialect dialect) {
  int depth = 0;
  for (qsizetype i = start; i + 1 < sql.size(); ++i) {
    if (sql[i] == u'/' && sql[i + 1] == u'*') {
      if (depth == 0 || dialect == SqlDialect::SqlServer) ++depth;
      ++i;
    } else if (sql[i] == u'*' && sql[i + 1] == u'/') {
      ++i;
      if (--depth == 0) return i + 1;
    }
  }
  return std::nullopt;
}

// The closing character of a quoted name opened by C, or none when C opens none.
std::optional<QChar> nameClose(QChar c, SqlDialect dialect) {
  if (c == u'"') return QChar(u'"');
  if (c == u'[') return QChar(u']');
  if (c == u'`' && dialect == SqlDialect::SQLite) return QChar(u'`');
  return std::nullopt;
}

// N'text', X'00ff', B'...': the prefix word written right before the quote.
bool isLiteralPrefix(const std::vector<SqlToken>& tokens, qsizetype wordEnd, qsizetype quote) {
  if (tokens.empty() || wordEnd != quote || !tokens.back().is(SqlToken::Kind::Word)) return false;
  const SqlToken& last = tokens.back();
  return last.isWord("N") || last.isWord("X") || last.isWord("B");
}

}  // namespace

bool SqlToken::isWord(const char* word) const {
  return kind == Kind::Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

std::optional<std::vector<SqlToken>> sqlTokens(const QString& sql, SqlDialect dialect) {
  std::vector<SqlToken> tokens;
  qsizetype i = 0;
  qsizetype lastWordEnd = -1;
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
    } else if (c == u'\'') {
      end = quotedEnd(sql, i, c, true);
      if (end && isLiteralPrefix(tokens, lastWordEnd, i)) tokens.pop_back();
      if (end) tokens.push_back({SqlToken::Kind::Literal, sql.mid(i, *end - i)});
    } else if (const std::optional<QChar> close = nameClose(c, dialect)) {
      end = quotedEnd(sql, i, *close, c != u'[' || dialect == SqlDialect::SqlServer);
      if (end) tokens.push_back({SqlToken::Kind::QuotedName, sql.mid(i + 1, *end - i - 2)});
    } else if (isWordChar(c)) {
      qsizetype j = i + 1;
      while (j < sql.size() && isWordChar(sql[j])) ++j;
      tokens.push_back({SqlToken::Kind::Word, sql.mid(i, j - i)});
      end = lastWordEnd = j;
    } else {
      tokens.push_back({c == u';' ? SqlToken::Kind::Separator : SqlToken::Kind::Other, QString(c)});
      end = i + 1;
    }
    if (!end) return std::nullopt;
    i = *end;
  }
  return tokens;
}

}  // namespace guias
