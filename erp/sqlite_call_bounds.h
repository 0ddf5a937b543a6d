#pragma once

struct sqlite3;

namespace guias {

// One call of a SQLite function runs to its end: neither the progress
// handler nor the time limit reaches inside it. The functions whose work is
// not bounded by the length of what they return are replaced on Handle, for
// the item query, by the same functions behind a check of their arguments:
// printf() and format() take no width or precision past maxPrintfWidth (nor
// one given by "*", whose size the format does not show), and instr(),
// replace(), like() and glob() no pair of texts whose sizes multiplied pass
// maxSearchWork. What passes is computed by SQLite's own function, on a
// private connection of its own, so the result is the same. A call refused
// fails the statement with callRefused and a message saying why. False when
// a function cannot be replaced.
bool boundSqliteCalls(sqlite3* handle);

constexpr int maxPrintfWidth = 1000;
// The result code of a statement stopped by a refused call (SQLITE_RANGE).
constexpr int callRefused = 25;
constexpr long long maxSearchWork = 1LL << 28;

}  // namespace guias
