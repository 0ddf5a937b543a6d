#include "labels/fill/expression.h"

#include "labels/template/frx_error.h"
#include "labels/template/value_text.h"

#include <cmath>
#include <limits>
#include <vector>

struct TfrxExpression::TNode {
  enum TKind { nkLiteral, nkGet, nkIdentifier, nkNegate, nkBinary } Kind = nkLiteral;
  QVariant Literal;
  QString Name;  // identifier
  QChar Op;      // + - * /
  std::unique_ptr<TNode> Left;
  std::unique_ptr<TNode> Right;
};

namespace {

using TNode = TfrxExpression::TNode;

// Recursive descent over the expression text:
//   Expr   := Term (('+' | '-') Term)*
//   Term   := Unary (('*' | '/') Unary)*
//   Unary  := '-' Unary | Primary
//   Primary:= literal | number | '<' reference '>' | name ['(' Expr ')'] | '(' Expr ')'
class TParser {
public:
  TParser(const QString& Text, TfrxExpressionContext& Context) : FText(Text), FContext(Context) {}

  std::unique_ptr<TNode> Parse() {
    auto Root = Expr();
    SkipBlanks();
    if (FPos < FText.size()) Fail(QStringLiteral("Syntax error at position %1").arg(FPos + 1));
    return Root;
  }

private:
  [[noreturn]] void Fail(const QString& Message) const { throw EfrxCompileError(Message); }

  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos].isSpace()) ++FPos;
  }

  bool Accept(QChar C) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == C) {
      ++FPos;
      return true;
    }
    return false;
  }

  void Expect(QChar C) {
    if (!Accept(C)) Fail(QStringLiteral("'%1' expected").arg(C));
  }

  static std::unique_ptr<TNode> Binary(QChar Op, std::unique_ptr<TNode> Left, std::unique_ptr<TNode> Right) {
    auto Node = std::make_unique<TNode>();
    Node->Kind = TNode::nkBinary;
    Node->Op = Op;
    Node->Left = std::move(Left);
    Node->Right = std::move(Right);
    return Node;
  }

  std::unique_ptr<TNode> Expr() {
    auto Left = Term();
    for (;;) {
      if (Accept(u'+'))
        Left = Binary(u'+', std::move(Left), Term());
      else if (Accept(u'-'))
        Left = Binary(u'-', std::move(Left), Term());
      else
        return Left;
    }
  }

  std::unique_ptr<TNode> Term() {
    auto Left = Unary();
    for (;;) {
      if (Accept(u'*'))
        Left = Binary(u'*', std::move(Left), Unary());
      else if (Accept(u'/'))
        Left = Binary(u'/', std::move(Left), Unary());
      else
        return Left;
    }
  }

  std::unique_ptr<TNode> Unary() {
    if (Accept(u'-')) {
      auto Node = std::make_unique<TNode>();
      Node->Kind = TNode::nkNegate;
      Node->Left = Unary();
      return Node;
    }
    return Primary();
  }

  static std::unique_ptr<TNode> Literal(QVariant Value) {
    auto Node = std::make_unique<TNode>();
    Node->Literal = std::move(Value);
    return Node;
  }

  static std::unique_ptr<TNode> GetCall(std::unique_ptr<TNode> Argument) {
    auto Node = std::make_unique<TNode>();
    Node->Kind = TNode::nkGet;
    Node->Left = std::move(Argument);
    return Node;
  }

  std::unique_ptr<TNode> Primary() {
    SkipBlanks();
    if (FPos >= FText.size()) Fail(QStringLiteral("Unexpected end of expression"));
    const QChar C = FText[FPos];
    if (C == u'\'') return Literal(StringLiteral());
    if (C.isDigit()) return Literal(Number());
    if (C == u'<') return GetCall(Literal(Reference()));
    if (C == u'(') {
      ++FPos;
      auto Inner = Expr();
      Expect(u')');
      return Inner;
    }
    if (C.isLetter() || C == u'_') return Name();
    Fail(QStringLiteral("Syntax error at position %1").arg(FPos + 1));
  }

  QString StringLiteral() {
    QString Value;
    for (++FPos; FPos < FText.size(); ++FPos) {
      if (FText[FPos] != u'\'') {
        Value += FText[FPos];
      } else if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
        Value += u'\'';
        ++FPos;
      } else {
        ++FPos;
        return Value;
      }
    }
    Fail(QStringLiteral("Unterminated string"));
  }

  QVariant Number() {
    const qsizetype Start = FPos;
    while (FPos < FText.size() && FText[FPos].isDigit()) ++FPos;
    bool IsReal = false;
    if (FPos + 1 < FText.size() && FText[FPos] == u'.' && FText[FPos + 1].isDigit()) {
      IsReal = true;
      for (++FPos; FPos < FText.size() && FText[FPos].isDigit();) ++FPos;
    }
    const QString Digits = FText.mid(Start, FPos - Start);
    if (IsReal) return Digits.toDouble();
    bool Ok = false;
    const qlonglong Value = Digits.toLongLong(&Ok);
    if (!Ok) Fail(QStringLiteral("Number out of range: %1").arg(Digits));
    return Value;
  }

  // The text between '<' and its matching '>' ('<' and '[' open a level,
  // '>' and ']' close one; quoted text does not count).
  QString Reference() {
    const qsizetype End = FindClosing(FText, FPos, u"<[", u">]");
    if (End < 0) Fail(QStringLiteral("'>' expected"));
    const QString Text = FText.mid(FPos + 1, End - FPos - 1);
    FPos = End + 1;
    return Text;
  }

  std::unique_ptr<TNode> Name() {
    const qsizetype Start = FPos;
    while (FPos < FText.size() && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'_')) ++FPos;
    const QString Word = FText.mid(Start, FPos - Start);
    if (Word.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return Literal(true);
    if (Word.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return Literal(false);
    if (Word.compare(QStringLiteral("Get"), Qt::CaseInsensitive) == 0) {
      Expect(u'(');
      auto Argument = Expr();
      Expect(u')');
      return GetCall(std::move(Argument));
    }
    if (!FContext.Identifier(Word)) Fail(QStringLiteral("Unknown identifier '%1'").arg(Word));
    auto Node = std::make_unique<TNode>();
    Node->Kind = TNode::nkIdentifier;
    Node->Name = Word;
    return Node;
  }

  const QString& FText;
  TfrxExpressionContext& FContext;
  qsizetype FPos = 0;
};

bool IsText(const QVariant& V) { return V.typeId() == QMetaType::QString || V.typeId() == QMetaType::QChar; }

bool IsInteger(const QVariant& V) {
  switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

double ToNumber(const QVariant& V) {
  if (IsInteger(V) || V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float) return V.toDouble();
  bool Ok = false;
  const double Value = V.toString().toDouble(&Ok);
  if (!Ok)
    throw EfrxError(QStringLiteral("Could not convert variant of type (%1) into type (Double)")
                        .arg(QString::fromLatin1(V.typeName())));
  return Value;
}

QVariant Apply(QChar Op, const QVariant& A, const QVariant& B) {
  if (A.isNull() || B.isNull()) return QVariant();
  if (Op == u'+' && (IsText(A) || IsText(B))) return VarToStr(A) + VarToStr(B);
  if (Op == u'/') {
    const double Divisor = ToNumber(B);
    if (Divisor == 0) throw EfrxError(QStringLiteral("Floating point division by zero"));
    return ToNumber(A) / Divisor;
  }
  if (IsInteger(A) && IsInteger(B)) {
    const qlonglong X = A.toLongLong(), Y = B.toLongLong();
    qlonglong R = 0;
    const bool Overflow = Op == u'+'   ? __builtin_add_overflow(X, Y, &R)
                          : Op == u'-' ? __builtin_sub_overflow(X, Y, &R)
                                       : __builtin_mul_overflow(X, Y, &R);
    // Beyond 64 bits the result goes on as a floating-point number.
    if (!Overflow) return R;
  }
  const double X = ToNumber(A), Y = ToNumber(B);
  return Op == u'+' ? X + Y : Op == u'-' ? X - Y : X * Y;
}

QVariant Eval(const TNode& Node, TfrxExpressionContext& Context) {
  switch (Node.Kind) {
    case TNode::nkLiteral:
      return Node.Literal;
    case TNode::nkGet:
      return Context.Get(VarToStr(Eval(*Node.Left, Context)));
    case TNode::nkIdentifier:
      return Context.Identifier(Node.Name).value_or(QVariant());
    case TNode::nkNegate: {
      const QVariant V = Eval(*Node.Left, Context);
      if (V.isNull()) return V;
      if (IsInteger(V) && V.toLongLong() != std::numeric_limits<qlonglong>::min()) return -V.toLongLong();
      return -ToNumber(V);
    }
    case TNode::nkBinary:
      return Apply(Node.Op, Eval(*Node.Left, Context), Eval(*Node.Right, Context));
  }
  return QVariant();
}

}  // namespace

TfrxExpression::TfrxExpression(std::unique_ptr<TNode> Root) : FRoot(std::move(Root)) {}

TfrxExpression::~TfrxExpression() = default;

std::unique_ptr<TfrxExpression> TfrxExpression::Compile(const QString& Text, TfrxExpressionContext& Context) {
  if (Text.trimmed().isEmpty()) throw EfrxCompileError(QStringLiteral("Expression expected"));
  return std::unique_ptr<TfrxExpression>(new TfrxExpression(TParser(Text, Context).Parse()));
}

QVariant TfrxExpression::Evaluate(TfrxExpressionContext& Context) const { return Eval(*FRoot, Context); }
