/*
 * Turns a captured exception into error-box text: the innermost nested message with a closing full
 * stop, the exception's demangled type name, and the start-up error text with a hexadecimal code
 * address.
 */
#include "app/error_box.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

QString InnermostMessage(std::exception_ptr Error) {
  QString Message;
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& E) {
    Message = QString::fromUtf8(E.what());
    try {
      std::rethrow_if_nested(E);
    } catch (...) {
      // Recursion follows nested exceptions to the deepest one; an inner exception with an empty
      // message leaves the outer message in place.
      const QString Inner = InnermostMessage(std::current_exception());
      if (!Inner.isEmpty()) Message = Inner;
    }
  } catch (...) {
    // Not one of ours and without a message: the box shows an empty text.
  }
  return Message;
}

QString WithFullStop(const QString& Text) {
  // A last character whose code is at or below '.', such as '!', ')' or a space, gets no full stop
  // added.
  if (Text.isEmpty() || Text.back().unicode() <= u'.') return Text;
  return Text + u'.';
}

QString ErrorBoxText(std::exception_ptr Error) { return WithFullStop(InnermostMessage(Error)); }

QString ExceptionKind(std::exception_ptr Error) {
  const std::type_info* Type = nullptr;
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& E) {
    Type = &typeid(E);
  } catch (...) {
    Type = abi::__cxa_current_exception_type();
  }
  if (!Type) return QStringLiteral("Exception");
  int Status = 0;
  const std::unique_ptr<char, decltype(&std::free)> Name(
      abi::__cxa_demangle(Type->name(), nullptr, nullptr, &Status), &std::free);
  return QString::fromUtf8(Status == 0 && Name ? Name.get() : Type->name());
}

QString ApplicationErrorText(const QString& Kind, const QString& Module, const void* Address,
                             const QString& Message) {
  // Pads to two hex digits per pointer byte, 16 on a 64-bit build, and upper-cases them.
  const QString Where = QStringLiteral("%1").arg(reinterpret_cast<quintptr>(Address),
                                                 int(sizeof(void*) * 2), 16, QChar(u'0')).toUpper();
  QString Text = QStringLiteral("Exception %1 in module %2 at %3.\n").arg(Kind, Module, Where);
  Text += Message.endsWith(u'.') ? Message : Message + u'.';
  return Text;
}
