#include "erp/database_error.h"

namespace guias {

namespace {

// The message travels as a C string: a NUL from outside (a statement, a
// value) is written out, as the terminal writes other control characters,
// so that it does not end the message there.
std::string withoutNul(const QString& message) {
  return QString(message).replace(QChar(u'\0'), QStringLiteral("\\x00")).toStdString();
}

}  // namespace

DatabaseError::DatabaseError(const QString& message) : GuiasError(withoutNul(message)) {}

QString DatabaseError::message() const { return QString::fromUtf8(what()); }

}  // namespace guias
