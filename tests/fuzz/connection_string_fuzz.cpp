// Whatever the settings hold, the connection string carries exactly our keys,
// and every value the drivers can take reads back as it was written; settings
// the connection accepts name a known driver, and every value of theirs, of
// every key, reaches the driver whole and without a control character.
#include "erp/connection_settings.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace guias;

namespace {

struct Pair {
  QString key, value;
};

// An independent reading of an ODBC connection string: key=value pairs
// separated by ";", a value in braces may hold anything, "}}" is one "}".
QList<Pair> parse(const QString& text) {
  QList<Pair> pairs;
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype eq = text.indexOf(u'=', i);
    if (eq < 0) std::abort();
    Pair pair{text.mid(i, eq - i), {}};
    i = eq + 1;
    if (i < text.size() && text[i] == u'{') {
      for (++i;; ++i) {
        if (i >= text.size()) std::abort();  // an unclosed brace
        if (text[i] == u'}') {
          if (i + 1 < text.size() && text[i + 1] == u'}') {
            pair.value += u'}';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        pair.value += text[i];
      }
      if (i < text.size() && text[i] != u';') std::abort();  // text after the closing brace
    } else {
      const qsizetype semi = text.indexOf(u';', i);
      pair.value = text.mid(i, (semi < 0 ? text.size() : semi) - i);
      i = semi < 0 ? text.size() : semi;
    }
    pairs << pair;
    ++i;
  }
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QStringList fields = QString::fromUtf8(reinterpret_cast<const char*>(data), size).split(u'\n');
  const auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
  ConnectionSettings s;
  s.driver = field(0).isEmpty() ? s.driver : field(0);
  s.server = field(1);
  s.user = field(2);
  s.password = field(3);
  s.workstation = field(4);
  s.database = field(5);
  s.encrypt = field(6);
  s.file = field(7);
  const bool accepted = s.driverProblem().isEmpty() && s.valueProblem().isEmpty() && s.odbcProblem().isEmpty();
  if (accepted && !ConnectionSettings::knownDrivers().contains(s.driver, Qt::CaseInsensitive)) std::abort();

  const QList<Pair> pairs = parse(s.odbcConnectionString());
  const QStringList allowed = {"DRIVER", "Server",        "Port",        "Database",   "UID",        "PWD",    "WSID",
                               "APP",    "ClientCharset", "TDS_Version", "Encryption", "PacketSize", "Timeout"};
  qsizetype next = 0;
  for (const Pair& p : pairs) {
    const qsizetype at = allowed.indexOf(p.key, next);
    if (at < 0) std::abort();  // a key we did not write, or one written twice
    next = at + 1;
    const QString expected = p.key == "DRIVER"       ? s.driver
                             : p.key == "Server"     ? s.server
                             : p.key == "UID"        ? s.user
                             : p.key == "PWD"        ? s.password
                             : p.key == "WSID"       ? s.workstation
                             : p.key == "Database"   ? (s.file.isEmpty() ? s.database : s.file)
                             : p.key == "Encryption" ? s.encrypt
                                                     : p.value;
    // A value no driver could read back whole loses its braces ("}"); the
    // connection refuses such settings before the driver sees them.
    const bool writable = p.key != "DRIVER" && odbcValue(expected).has_value();
    if (p.value != (writable ? expected : QString(expected).remove(u'}'))) std::abort();
    if (accepted && p.value != expected) std::abort();
    if (accepted && std::any_of(p.value.begin(), p.value.end(), [](QChar c) { return c.unicode() < 0x20; }))
      std::abort();
  }
  return 0;
}
