#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>

// What a compiled expression asks of the fill while it is evaluated.
class TfrxExpressionContext {
public:
  virtual ~TfrxExpressionContext() = default;
  // The value of a name given to Get (the text of an angle-bracket reference).
  virtual QVariant Get(const QString& Name) = 0;
  // The value of a bare identifier, or nothing when the name is unknown.
  virtual std::optional<QVariant> Identifier(const QString& Name) = 0;
};

// A compile error; what() holds the compiler's message.
class EfrxCompileError : public std::runtime_error {
public:
  explicit EfrxCompileError(const QString& Message) : std::runtime_error(Message.toStdString()) {}
};

// A small expression language, enough for labels: text literals in single
// quotes ('' for a quote), numbers, True and False, + - * / and brackets,
// Get(...), bare names, and <reference>, which stands for Get('reference').
// + joins texts when either side is text and adds numbers otherwise.
class TfrxExpression {
public:
  // Throws EfrxCompileError.
  static std::unique_ptr<TfrxExpression> Compile(const QString& Text, TfrxExpressionContext& Context);
  ~TfrxExpression();

  // Throws EfrxError with the evaluation's message ("Floating point division by zero", ...).
  QVariant Evaluate(TfrxExpressionContext& Context) const;

  struct TNode;

private:
  explicit TfrxExpression(std::unique_ptr<TNode> Root);
  std::unique_ptr<TNode> FRoot;
};
