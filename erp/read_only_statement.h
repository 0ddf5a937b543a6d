#pragma once

#include <QString>

namespace guias {

// Why Statement cannot be the item query, as the end of a sentence ("holds
// more than one statement"); empty when it can. The item query is one
// statement that reads: SELECT, or WITH ... SELECT, with no second statement
// after a ";" and none of the words that write or change the session
// (INSERT, INTO, DROP, EXEC, SET, ...) outside comments, string literals and
// quoted names. The statement is read as SQL Server reads it and as SQLite
// reads it (they disagree on nested comments and on "]]"), and it passes only
// when both readings do. A query that passes still runs in a transaction that
// is rolled back.
QString readOnlyStatementProblem(const QString& statement);

}  // namespace guias
