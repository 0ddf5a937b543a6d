/*
 * Compiles expression text into a tree of Nodes once, then evaluates that tree against an
 * ExpressionContext as often as asked. compile refuses blank text and hands the rest to a
 * recursive-descent Parser. The Parser asks the context about each bare name while compiling, so
 * an unknown name fails there and not later. Depth is capped at Expression::maxDepth twice: Level
 * counts the parser's own recursion, and measured counts the finished tree, which bounds how deep
 * eval recurses. Arithmetic stays on 64-bit integers until one overflows and then goes on in
 * doubles; a Null on either side gives Null.
 */
#include "labels/fill/expression.h"

#include "labels/template/report_error.h"
#include "labels/template/value_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace guias {

struct Expression::Node {
  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Frees the subtree from an explicit stack: a tree of any depth goes
  // without a call per level.
  ~Node() {
    std::vector<std::unique_ptr<Node>> pending;
    release(pending);
    // Each popped node has its children moved out before it is destroyed, so its own destructor
    // finds nothing left to release and never recurses.
    while (!pending.empty()) {
      std::unique_ptr<Node> node = std::move(pending.back());
      pending.pop_back();
      node->release(pending);
    }
  }

  void release(std::vector<std::unique_ptr<Node>>& into) {
    if (left) into.push_back(std::move(left));
    if (right) into.push_back(std::move(right));
  }

  // Literal uses literal; Get uses left as the expression giving the name; Identifier uses name;
  // Negate uses left; Binary uses op, left and right.
  enum class Kind { Literal, Get, Identifier, Negate, Binary } kind = Kind::Literal;
  QVariant literal;
  QString name;  // identifier
  QChar op;      // + - * /
  int depth = 1;  // levels of the subtree, this node included
  std::unique_ptr<Node> left;
  std::unique_ptr<Node> right;
};

namespace {

using Node = Expression::Node;

// What an error message quotes of a long word or number.
QString shortened(const QString& text) {
  // A 40-character word is shown as its first 32 characters followed by "... (40 characters)".
  constexpr qsizetype shown = 32;
  if (text.size() <= shown) return text;
  return QStringLiteral("%1... (%2 characters)").arg(text.left(shown)).arg(text.size());
}

// Recursive descent over the expression text:
//   Expr   := Term (('+' | '-') Term)*
//   Term   := Unary (('*' | '/') Unary)*
//   Unary  := '-' Unary | Primary
//   Primary:= literal | number | '<' reference '>' | name ['(' Expr ')'] | '(' Expr ')'
class Parser {
 public:
  Parser(const QString& text, ExpressionContext& context) : m_text(text), m_context(context) {}

  std::unique_ptr<Node> parse() {
    auto root = expr();
    skipBlanks();
    // Input left over after a whole expression is an error: for "1 2", the parser stops after the
    // 1 and reports position 3, counted from 1.
    if (m_pos < m_text.size()) fail(QStringLiteral("Syntax error at position %1").arg(m_pos + 1));
    return root;
  }

 private:
  [[noreturn]] void fail(const QString& message) const { throw CompileError(message); }

  [[noreturn]] static void tooDeep() {
    throw CompileError(QStringLiteral("Expression nested deeper than %1 levels").arg(Expression::maxDepth));
  }

  // One more level of the parser's own recursion, for as long as it lives.
  class Level {
   public:
    // Brackets recurse through expr without adding tree nodes, so "((((1))))" is bounded by this
    // count even though its tree has depth 1.
    explicit Level(int& depth) : m_depth(depth) {
      if (++m_depth > Expression::maxDepth) tooDeep();
    }
    ~Level() { --m_depth; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    int& m_depth;
  };

  // Gives Node the depth of its subtree; refuses a tree deeper than the limit.
  static std::unique_ptr<Node> measured(std::unique_ptr<Node> node) {
    // Chains of operators are read in a loop but build a left-leaning tree: for "1+2+3", the first
    // sum has depth 2 and the second depth 3. Tree depth is therefore checked here as well as
    // recursion.
    const int below = std::max(node->left ? node->left->depth : 0, node->right ? node->right->depth : 0);
    node->depth = below + 1;
    if (node->depth > Expression::maxDepth) tooDeep();
    return node;
  }

  void skipBlanks() {
    while (m_pos < m_text.size() && m_text[m_pos].isSpace()) ++m_pos;
  }

  bool accept(QChar c) {
    skipBlanks();
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }

  void expect(QChar c) {
    if (!accept(c)) fail(QStringLiteral("'%1' expected").arg(c));
  }

  static std::unique_ptr<Node> binary(QChar op, std::unique_ptr<Node> left, std::unique_ptr<Node> right) {
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Binary;
    node->op = op;
    node->left = std::move(left);
    node->right = std::move(right);
    return measured(std::move(node));
  }

  std::unique_ptr<Node> expr() {
    // Only expr opens a level for brackets, because term and primary are reached from expr; every
    // bracket and every Get argument passes through here.
    const Level level(m_depth);
    auto left = term();
    for (;;) {
      if (accept(u'+'))
        left = binary(u'+', std::move(left), term());
      else if (accept(u'-'))
        left = binary(u'-', std::move(left), term());
      else
        return left;
    }
  }

  std::unique_ptr<Node> term() {
    auto left = unary();
    for (;;) {
      if (accept(u'*'))
        left = binary(u'*', std::move(left), unary());
      else if (accept(u'/'))
        left = binary(u'/', std::move(left), unary());
      else
        return left;
    }
  }

  std::unique_ptr<Node> unary() {
    if (accept(u'-')) {
      // Each unary minus recurses into unary, so "--1" opens two levels before it reaches its
      // operand.
      const Level level(m_depth);
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::Negate;
      node->left = unary();
      return measured(std::move(node));
    }
    return primary();
  }

  static std::unique_ptr<Node> literal(QVariant value) {
    auto node = std::make_unique<Node>();
    node->literal = std::move(value);
    return node;
  }

  static std::unique_ptr<Node> getCall(std::unique_ptr<Node> argument) {
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Get;
    node->left = std::move(argument);
    return measured(std::move(node));
  }

  std::unique_ptr<Node> primary() {
    skipBlanks();
    if (m_pos >= m_text.size()) fail(QStringLiteral("Unexpected end of expression"));
    const QChar c = m_text[m_pos];
    // Digits are tested before letters, so a name may hold digits but never start with one.
    if (c == u'\'') return literal(stringLiteral());
    if (c.isDigit()) return literal(number());
    if (c == u'<') return getCall(literal(reference()));
    if (c == u'(') {
      ++m_pos;
      auto inner = expr();
      expect(u')');
      return inner;
    }
    if (c.isLetter() || c == u'_') return name();
    fail(QStringLiteral("Syntax error at position %1").arg(m_pos + 1));
  }

  QString stringLiteral() {
    QString value;
    // Two quotes in a row give one: 'it''s' yields the text it's. Reaching the end of the text
    // without a single closing quote fails.
    for (++m_pos; m_pos < m_text.size(); ++m_pos) {
      if (m_text[m_pos] != u'\'') {
        value += m_text[m_pos];
      } else if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\'') {
        value += u'\'';
        ++m_pos;
      } else {
        ++m_pos;
        return value;
      }
    }
    fail(QStringLiteral("Unterminated string"));
  }

  QVariant number() {
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && m_text[m_pos].isDigit()) ++m_pos;
    bool isReal = false;
    // A dot is a decimal point only when a digit follows it. "1.5" gives the double 1.5, while in
    // "1." the dot is left behind and fails as a syntax error.
    if (m_pos + 1 < m_text.size() && m_text[m_pos] == u'.' && m_text[m_pos + 1].isDigit()) {
      isReal = true;
      for (++m_pos; m_pos < m_text.size() && m_text[m_pos].isDigit();) ++m_pos;
    }
    const QString digits = m_text.mid(start, m_pos - start);
    if (isReal) return digits.toDouble();
    bool ok = false;
    // An integer too large for 64 bits fails to compile rather than being read as a double.
    const qlonglong value = digits.toLongLong(&ok);
    if (!ok) fail(QStringLiteral("Number out of range: %1").arg(shortened(digits)));
    return value;
  }

  // The text between '<' and its matching '>' ('<' and '[' open a level,
  // '>' and ']' close one; quoted text does not count).
  QString reference() {
    const qsizetype end = findClosing(m_text, m_pos, u"<[", u">]");
    if (end < 0) fail(QStringLiteral("'>' expected"));
    const QString text = m_text.mid(m_pos + 1, end - m_pos - 1);
    // The reference text becomes a literal under a Get node, so <x> and Get('x') compile to the
    // same tree.
    m_pos = end + 1;
    return text;
  }

  std::unique_ptr<Node> name() {
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_')) ++m_pos;
    const QString word = m_text.mid(start, m_pos - start);
    // These words are tested before the context is asked, in any case, so no variable named true,
    // false or get can be reached bare.
    if (word.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return literal(true);
    if (word.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return literal(false);
    if (word.compare(QStringLiteral("Get"), Qt::CaseInsensitive) == 0) {
      expect(u'(');
      auto argument = expr();
      expect(u')');
      return getCall(std::move(argument));
    }
    // The context is asked here only to refuse unknown names; eval asks it again for the value,
    // and a name that has since become unknown gives Null.
    if (!m_context.identifier(word)) fail(QStringLiteral("Unknown identifier '%1'").arg(shortened(word)));
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Identifier;
    node->name = word;
    return node;
  }

  const QString& m_text;
  ExpressionContext& m_context;
  qsizetype m_pos = 0;
  int m_depth = 0;  // levels of recursion now open
};

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar; }

bool isInteger(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    // Bool counts as an integer, so True + 1 gives 2.
    case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

double toNumber(const QVariant& v) {
  // Numbers convert directly; anything else is converted through its text, so '2.5' * 2 gives 5.0,
  // while 'abc' * 2 throws ReportError.
  if (isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return v.toDouble();
  bool ok = false;
  const double value = v.toString().toDouble(&ok);
  if (!ok)
    throw ReportError(QStringLiteral("Could not convert variant of type (%1) into type (Double)")
                          .arg(QString::fromLatin1(v.typeName())));
  return value;
}

QVariant apply(QChar op, const QVariant& a, const QVariant& b) {
  // Null is tested before anything else, so Null / 0 gives Null rather than a division error.
  if (a.isNull() || b.isNull()) return QVariant();
  // With text on either side, + joins both sides as texts through varToStr: 'A' + 1 gives "A1".
  if (op == u'+' && (isText(a) || isText(b))) return varToStr(a) + varToStr(b);
  // Division always works in doubles: 7 / 2 gives 3.5, not 3.
  if (op == u'/') {
    const double divisor = toNumber(b);
    if (divisor == 0) throw ReportError(QStringLiteral("Floating point division by zero"));
    return toNumber(a) / divisor;
  }
  if (isInteger(a) && isInteger(b)) {
    const qlonglong x = a.toLongLong(), y = b.toLongLong();
    qlonglong r = 0;
    // Only +, - and * reach this point. For example, 9223372036854775807 + 1 overflows and falls
    // through to a double sum of about 9.22e18.
    const bool overflow = op == u'+'   ? __builtin_add_overflow(x, y, &r)
                          : op == u'-' ? __builtin_sub_overflow(x, y, &r)
                                       : __builtin_mul_overflow(x, y, &r);
    // Beyond 64 bits the result goes on as a floating-point number.
    if (!overflow) return r;
  }
  const double x = toNumber(a), y = toNumber(b);
  return op == u'+' ? x + y : op == u'-' ? x - y : x * y;
}

QVariant eval(const Node& node, ExpressionContext& context) {
  switch (node.kind) {
    case Node::Kind::Literal:
      return node.literal;
    case Node::Kind::Get:
      // The argument is evaluated first and then turned into text, so Get('a' + 'b') asks the
      // context for "ab".
      return context.get(varToStr(eval(*node.left, context)));
    case Node::Kind::Identifier:
      return context.identifier(node.name).value_or(QVariant());
    case Node::Kind::Negate: {
      const QVariant v = eval(*node.left, context);
      if (v.isNull()) return v;
      // The lowest qlonglong has no positive counterpart, so it is negated as a double and gives
      // about 9.22e18.
      if (isInteger(v) && v.toLongLong() != std::numeric_limits<qlonglong>::min()) return -v.toLongLong();
      // Text is negated through toNumber, so -'3' gives -3.0.
      return -toNumber(v);
    }
    case Node::Kind::Binary:
      return apply(node.op, eval(*node.left, context), eval(*node.right, context));
  }
  return QVariant();
}

}  // namespace

Expression::Expression(std::unique_ptr<Node> root) : m_root(std::move(root)) {}

Expression::~Expression() = default;

std::unique_ptr<Expression> Expression::compile(const QString& text, ExpressionContext& context) {
  // Text made only of blanks, such as "   ", is refused before parsing begins.
  if (text.trimmed().isEmpty()) throw CompileError(QStringLiteral("Expression expected"));
  // The constructor is private, so it is called with new here instead of through make_unique.
  return std::unique_ptr<Expression>(new Expression(Parser(text, context).parse()));
}

QVariant Expression::evaluate(ExpressionContext& context) const { return eval(*m_root, context); }

}  // namespace guias
