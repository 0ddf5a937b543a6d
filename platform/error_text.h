#pragma once

#include <QString>
#include <exception>

namespace guias {

// How an error reads when it reaches the user: the window's error box and
// guias-print's messages show the same text.

// The message of Error: the innermost non-empty message along its chain of
// nested errors (std::nested_exception), read as UTF-8. Empty when none has one.
QString innermostMessage(std::exception_ptr error);

// Text with a full stop appended, unless it is empty or already ends in a
// character at or below U+002E (".", "-", ",", ")", "!", a blank, a line break).
QString withFullStop(const QString& text);

// The text of the error box for Error.
QString errorBoxText(std::exception_ptr error);

// The kind of Error, for the box of an error that escapes start-up: the kind
// our own errors name ("EDatabaseError"); for any other, the standard family
// it belongs to ("std::bad_alloc", "std::runtime_error", "std::logic_error",
// "std::exception"), or "Exception" when it is not a standard one.
QString exceptionKind(std::exception_ptr error);

// The text of that box: "Exception <kind> in module <module> at <address>." and,
// on the second line, the message ending in a full stop.
QString applicationErrorText(const QString& kind, const QString& moduleName, const void* address,
                             const QString& message);

}  // namespace guias
