#include "erp/database_error.h"

namespace guias {

DatabaseError::DatabaseError(const QString& message) : GuiasError(message.toStdString()) {}

QString DatabaseError::message() const { return QString::fromUtf8(what()); }

}  // namespace guias
