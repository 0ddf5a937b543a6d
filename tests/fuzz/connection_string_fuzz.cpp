// Whatever the settings hold, the connection string carries exactly our keys,
// and every value the drivers can take reads back as it was written.
#include "erp/connection_settings.h"

#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

struct TPair {
  QString Key, Value;
};

// An independent reading of an ODBC connection string: key=value pairs
// separated by ";", a value in braces may hold anything, "}}" is one "}".
QList<TPair> Parse(const QString& Text) {
  QList<TPair> Pairs;
  qsizetype I = 0;
  while (I < Text.size()) {
    const qsizetype Eq = Text.indexOf(u'=', I);
    if (Eq < 0) std::abort();
    TPair Pair{Text.mid(I, Eq - I), {}};
    I = Eq + 1;
    if (I < Text.size() && Text[I] == u'{') {
      for (++I;; ++I) {
        if (I >= Text.size()) std::abort();  // an unclosed brace
        if (Text[I] == u'}') {
          if (I + 1 < Text.size() && Text[I + 1] == u'}') { Pair.Value += u'}'; ++I; continue; }
          ++I;
          break;
        }
        Pair.Value += Text[I];
      }
      if (I < Text.size() && Text[I] != u';') std::abort();  // text after the closing brace
    } else {
      const qsizetype Semi = Text.indexOf(u';', I);
      Pair.Value = Text.mid(I, (Semi < 0 ? Text.size() : Semi) - I);
      I = Semi < 0 ? Text.size() : Semi;
    }
    Pairs << Pair;
    ++I;
  }
  return Pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const QStringList Fields = QString::fromUtf8(reinterpret_cast<const char*>(Data), Size).split(u'\n');
  const auto Field = [&](int I) { return I < Fields.size() ? Fields[I] : QString(); };
  TConnectionSettings S;
  S.Driver = Field(0).isEmpty() ? S.Driver : Field(0);
  S.Server = Field(1);
  S.User = Field(2);
  S.Password = Field(3);
  S.Workstation = Field(4);
  S.Database = Field(5);
  S.Encrypt = Field(6);

  const QList<TPair> Pairs = Parse(S.OdbcConnectionString());
  const QStringList Allowed = {"DRIVER", "Server", "Port", "Database", "UID", "PWD", "WSID", "APP",
                               "ClientCharset", "TDS_Version", "Encryption", "PacketSize", "Timeout"};
  qsizetype Next = 0;
  for (const TPair& P : Pairs) {
    const qsizetype At = Allowed.indexOf(P.Key, Next);
    if (At < 0) std::abort();  // a key we did not write, or one written twice
    Next = At + 1;
    const QString Expected = P.Key == "DRIVER" ? S.Driver : P.Key == "Server" ? S.Server : P.Key == "UID" ? S.User
                           : P.Key == "PWD" ? S.Password : P.Key == "WSID" ? S.Workstation
                           : P.Key == "Database" ? S.Database : P.Key == "Encryption" ? S.Encrypt : P.Value;
    // A value no driver could read back whole loses its braces ("}"); the
    // connection refuses such settings before the driver sees them.
    const bool Writable = P.Key != "DRIVER" && OdbcValue(Expected).has_value();
    if (P.Value != (Writable ? Expected : QString(Expected).remove(u'}'))) std::abort();
  }
  return 0;
}
