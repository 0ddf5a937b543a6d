#pragma once

#include "errors/guias_error.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace guias {

// What a compiled expression asks of the fill while it is evaluated.
class ExpressionContext {
 public:
  virtual ~ExpressionContext() = default;
  // The value of a name given to Get (the text of an angle-bracket reference).
  virtual QVariant get(const QString& name) = 0;
  // The value of a bare identifier, or nothing when the name is unknown.
  virtual std::optional<QVariant> identifier(const QString& name) = 0;
};

// A compile error; what() holds the compiler's message.
class CompileError : public GuiasError {
 public:
  explicit CompileError(const QString& message) : GuiasError(message.toStdString()) {}
  const char* kind() const noexcept override { return "EfrxCompileError"; }
};

// A small expression language, enough for labels: text literals in single
// quotes ('' for a quote), numbers, True and False, + - * / and brackets,
// Get(...), bare names, and <reference>, which stands for Get('reference').
// + joins texts when either side is text and adds numbers otherwise.
class Expression {
 public:
  // The deepest expression compiled: brackets, unary minus, Get and chains of
  // operators all count, so evaluating one never recurses deeper.
  static constexpr int maxDepth = 256;

  // Throws CompileError.
  static std::unique_ptr<Expression> compile(const QString& text, ExpressionContext& context);
  ~Expression();

  // Throws ReportError with the evaluation's message ("Floating point division by zero", ...).
  QVariant evaluate(ExpressionContext& context) const;

  struct Node;

 private:
  explicit Expression(std::unique_ptr<Node> root);
  std::unique_ptr<Node> m_root;
};

}  // namespace guias
