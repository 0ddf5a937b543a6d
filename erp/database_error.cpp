#include "erp/database_error.h"

EDatabaseError::EDatabaseError(const QString& Message)
    : std::runtime_error(Message.toStdString()) {}

QString EDatabaseError::Message() const { return QString::fromUtf8(what()); }
