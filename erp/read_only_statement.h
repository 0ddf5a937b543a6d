#pragma once

#include "erp/sql_tokens.h"

#include <QString>

namespace guias {

// Why Statement cannot be the item query, as the end of a sentence ("holds
// more than one statement"); empty when it can. The item query is one SELECT:
// SELECT, or WITH ... SELECT, with no second statement after a ";" and none of
// the words that write or change the session (INSERT, INTO, DROP, EXEC, SET,
// ...) outside comments, string literals and quoted names; no call with an
// effect outside its result (load_extension, NEXT VALUE FOR, a server
// procedure); no call of a function other than those of Functions' database
// that a label query needs (text, number, date, conversion, conditional,
// aggregate and window functions), its name quoted or not; and at its top
// level only the clauses of a SELECT (see SelectGrammar), so that nothing can
// follow it without a ";" either. The
// statement is read as SQL Server reads it and as SQLite reads it (they
// disagree on nested comments and on "]]"), and it passes only when both
// readings do. A query that passes still runs in a transaction that is
// rolled back; a login that may only read is what keeps the database safe,
// and this check is a second fence.
QString readOnlyStatementProblem(const QString& statement, SqlDialect functions);

// Whether the item query may call the function Name (letter case aside) on Functions' database.
bool isAllowedFunction(const QString& name, SqlDialect functions);

}  // namespace guias
