#include "platform/error_text.h"

#include <QHash>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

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

namespace {

// The class names the error box has always shown for the system's own errors.
QString historicalKind(const QString& name) {
  static const QHash<QString, QString> names = {
      {QStringLiteral("DatabaseError"), QStringLiteral("EDatabaseError")},
      {QStringLiteral("ReportError"), QStringLiteral("EfrxError")},
      {QStringLiteral("CompileError"), QStringLiteral("EfrxCompileError")},
      {QStringLiteral("ConvertError"), QStringLiteral("EConvertError")},
      {QStringLiteral("VariantTypeCastError"), QStringLiteral("EVariantTypeCastError")},
      {QStringLiteral("PrintServiceError"), QStringLiteral("EPrintServiceError")},
      {QStringLiteral("UsageError"), QStringLiteral("EUsageError")},
  };
  QString bare = name;
  if (bare.startsWith(QLatin1String("guias::"))) bare = bare.mid(7);
  return names.value(bare, name);
}

}  // namespace

QString exceptionKind(std::exception_ptr error) {
  const std::type_info* type = nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    type = &typeid(e);
  } catch (...) {
    type = abi::__cxa_current_exception_type();
  }
  if (!type) return QStringLiteral("Exception");
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                         &std::free);
  return historicalKind(QString::fromUtf8(status == 0 && name ? name.get() : type->name()));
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
