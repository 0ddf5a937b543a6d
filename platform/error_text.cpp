#include "platform/error_text.h"

#include "errors/guias_error.h"

#include <new>
#include <stdexcept>

namespace guias {

QString innermostMessage(std::exception_ptr error) {
  QString message;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
    try {
      std::rethrow_if_nested(e);
    } catch (...) {
      const QString inner = innermostMessage(std::current_exception());
      if (!inner.isEmpty()) message = inner;
    }
  } catch (...) {
    // Not one of ours and without a message: the box shows an empty text.
  }
  return message;
}

QString withFullStop(const QString& text) {
  if (text.isEmpty() || text.back().unicode() <= u'.') return text;
  return text + u'.';
}

QString errorBoxText(std::exception_ptr error) { return withFullStop(innermostMessage(error)); }

// A standard error shows the family it belongs to: its exact type would take
// the compiler's name for it, which is no text for a user.
QString exceptionKind(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const GuiasError& e) {
    return QString::fromLatin1(e.kind());
  } catch (const std::bad_alloc&) {
    return QStringLiteral("std::bad_alloc");
  } catch (const std::runtime_error&) {
    return QStringLiteral("std::runtime_error");
  } catch (const std::logic_error&) {
    return QStringLiteral("std::logic_error");
  } catch (const std::exception&) {
    return QStringLiteral("std::exception");
  } catch (...) {
    return QStringLiteral("Exception");
  }
}

QString applicationErrorText(const QString& kind, const QString& moduleName, const void* address,
                             const QString& message) {
  const QString where =
      QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), int(sizeof(void*) * 2), 16, QChar(u'0')).toUpper();
  QString text = QStringLiteral("Exception %1 in module %2 at %3.\n").arg(kind, moduleName, where);
  text += message.endsWith(u'.') ? message : message + u'.';
  return text;
}

}  // namespace guias
