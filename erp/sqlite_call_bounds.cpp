/*
 * Replaces SQLite functions whose work is not bounded by what they return. Each replacement is a
 * BoundedFunction, owned by SQLite as user data, that runs an argument check first and fails the
 * call with callRefused when the check gives a reason. A call that passes goes to the same
 * built-in function through a statement on a private in-memory connection. That statement is
 * prepared on first use and cached per argument count, so the result comes from SQLite itself.
 */
#include "erp/sqlite_call_bounds.h"

#include "erp/sqlite_guard.h"

#include <sqlite3.h>
#include <QByteArray>
#include <map>

namespace guias {

// The header writes callRefused as a plain number; this ties it to SQLite's own code so the two
// cannot drift apart.
static_assert(callRefused == SQLITE_RANGE);

namespace {

using ArgumentCheck = QByteArray (*)(int argc, sqlite3_value** argv);

// Why printf's format asks for more than maxPrintfWidth characters of padding
// or precision; empty when it does not. Every flag, digit, "*" and "." that
// may follow a "%" is read, as SQLite reads a conversion.
QByteArray printfProblem(int argc, sqlite3_value** argv) {
  if (argc < 1) return {};
  const auto* format = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (!format) return {};
  const QByteArray refusal = "printf() and format() take no width or precision larger than " +
                             QByteArray::number(maxPrintfWidth) + " or given by *";
  for (const char* c = format; *c; ++c) {
    if (*c != '%') continue;
    long long number = 0;
    // Digits accumulate into one number, and any flag or '.' resets it to zero, so width and
    // precision are checked apart: in "%5.2000f" the number is 5, then 0 at '.', then 2000, which
    // is refused.
    for (++c; *c && QByteArrayView("-+ #!0,123456789.*l").contains(*c); ++c) {
      if (*c == '*') return refusal;
      number = (*c >= '0' && *c <= '9') ? std::min<long long>(number * 10 + (*c - '0'), 1LL << 40) : 0;
      if (number > maxPrintfWidth) return refusal;
    }
    // A format that ends inside a conversion leaves c on the terminating zero; the outer ++c would
    // otherwise step past it.
    if (!*c) break;
  }
  return {};
}

// Why searching one text for another (or trimming one text of the
// characters of another) could take longer than the load may; empty when it
// cannot. The first two arguments are the two texts.
QByteArray searchProblem(int argc, sqlite3_value** argv) {
  if (argc < 2) return {};
  // The product is taken in 64 bits because two values near maxSqliteValueBytes would overflow
  // int; 2^14 bytes by 2^14 bytes is exactly 2^28 and still passes.
  const long long work = static_cast<long long>(sqlite3_value_bytes(argv[0])) * sqlite3_value_bytes(argv[1]);
  if (work <= maxSearchWork) return {};
  return "instr(), replace(), trim(), LIKE and GLOB take no two texts whose sizes multiplied pass " +
         QByteArray::number(maxSearchWork / (1 << 20)) + " MB";
}

// A function of SQLite's own, run on a private connection after its check.
class BoundedFunction {
 public:
  BoundedFunction(const char* name, ArgumentCheck check) : m_name(name), m_check(check) {}
  ~BoundedFunction() {
    for (auto& [argc, statement] : m_statements) sqlite3_finalize(statement);
    sqlite3_close(m_private);
  }
  BoundedFunction(const BoundedFunction&) = delete;
  BoundedFunction& operator=(const BoundedFunction&) = delete;

  // SQLite calls this static entry point, and the BoundedFunction comes back as the user data
  // given at registration.
  static void call(sqlite3_context* context, int argc, sqlite3_value** argv) {
    static_cast<BoundedFunction*>(sqlite3_user_data(context))->run(context, argc, argv);
  }
  // Given to SQLite as the destructor, so SQLite deletes each BoundedFunction, also when its
  // registration fails.
  static void destroy(void* self) { delete static_cast<BoundedFunction*>(self); }

 private:
  void run(sqlite3_context* context, int argc, sqlite3_value** argv);
  sqlite3_stmt* statement(int argc);

  QByteArray m_name;
  ArgumentCheck m_check;
  sqlite3* m_private = nullptr;
  std::map<int, sqlite3_stmt*> m_statements;  // by argument count
};

sqlite3_stmt* BoundedFunction::statement(int argc) {
  if (const auto found = m_statements.find(argc); found != m_statements.end()) return found->second;
  if (!m_private) {
    // The private connection is opened on first use and given the same value length limit, so a
    // result past it fails there as SQLITE_TOOBIG.
    if (sqlite3_open_v2(":memory:", &m_private, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK)
      return nullptr;
    sqlite3_limit(m_private, SQLITE_LIMIT_LENGTH, maxSqliteValueBytes);
  }
  QByteArray sql = "SELECT " + m_name + '(';
  // Parameters are numbered from 1: for argc 3 and replace the text is SELECT replace(?1,?2,?3).
  for (int i = 1; i <= argc; ++i) sql += (i > 1 ? ",?" : "?") + QByteArray::number(i);
  sql += ')';
  sqlite3_stmt* prepared = nullptr;
  // On failure nothing is cached, so the next call with this argument count prepares again.
  if (sqlite3_prepare_v2(m_private, sql.constData(), -1, &prepared, nullptr) != SQLITE_OK) return nullptr;
  m_statements[argc] = prepared;
  return prepared;
}

void BoundedFunction::run(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (const QByteArray problem = m_check(argc, argv); !problem.isEmpty()) {
    sqlite3_result_error(context, problem.constData(), -1);
    // The code is set after the message, because setting a message sets the code back to
    // SQLITE_ERROR.
    return sqlite3_result_error_code(context, callRefused);
  }
  sqlite3_stmt* prepared = statement(argc);
  // With no private connection there is no message to read, so the text is fixed.
  if (!prepared) return sqlite3_result_error(context, m_private ? sqlite3_errmsg(m_private) : "out of memory", -1);
  for (int i = 0; i < argc; ++i) sqlite3_bind_value(prepared, i + 1, argv[i]);
  const int result = sqlite3_step(prepared);
  if (result == SQLITE_ROW) {
    sqlite3_result_value(context, sqlite3_column_value(prepared, 0));
  } else if (result == SQLITE_NOMEM) {
    sqlite3_result_error_nomem(context);
  } else if (sqlite3_errcode(m_private) == SQLITE_TOOBIG) {
    sqlite3_result_error_toobig(context);
  } else {
    sqlite3_result_error(context, sqlite3_errmsg(m_private), -1);
  }
  // Reset and unbound after every call so the cached statement can run again for the next call.
  sqlite3_reset(prepared);
  sqlite3_clear_bindings(prepared);
}

}  // namespace

bool boundSqliteCalls(sqlite3* handle) {
  // An argc of -1 registers the function for any argument count; like is registered for 2 and 3
  // arguments, the third being its escape character.
  const struct {
    const char* name;
    int argc;
    ArgumentCheck check;
  } functions[] = {{"printf", -1, printfProblem}, {"format", -1, printfProblem}, {"instr", 2, searchProblem},
                   {"replace", 3, searchProblem}, {"like", 2, searchProblem},    {"like", 3, searchProblem},
                   {"glob", 2, searchProblem},    {"trim", 2, searchProblem},    {"ltrim", 2, searchProblem},
                   {"rtrim", 2, searchProblem}};
  for (const auto& f : functions) {
    auto* function = new BoundedFunction(f.name, f.check);
    // Each function gets its own BoundedFunction. A failure stops the loop at once, and the
    // replacements registered before it stay in place.
    if (sqlite3_create_function_v2(handle, f.name, f.argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   function, &BoundedFunction::call, nullptr, nullptr,
                                   &BoundedFunction::destroy) != SQLITE_OK)
      return false;  // SQLite has called destroy
  }
  return true;
}

}  // namespace guias
