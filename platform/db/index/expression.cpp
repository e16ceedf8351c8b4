/*
 * Turns xBase-style expression text into a tree of shared const Node values, checks that tree's
 * kinds and widths against a table's field list, and evaluates it against one record. Parser is a
 * recursive-descent parser whose precedence rises from .OR. through .AND., .NOT., comparison,
 * additive, multiplicative and sign to primary. ShapeOf and Evaluator both dispatch on Node::Type
 * and resolve calls through FindFunction, so abbreviated function names behave the same when
 * typing and when evaluating. Type problems travel as TypeError and come back from
 * Expression::Shape as a problem message, while syntax and evaluation failures raise DbError.
 */
#include "platform/db/index/expression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "platform/db/db_error.h"
#include "platform/db/index/cdx_key.h"
#include "platform/text/number.h"

namespace quenlo::platform::db {
namespace expression_detail {

using Kind = XValue::Kind;

// One parsed element. Literal uses only `literal`; Field keeps the upper-cased field name; Call
// keeps the name as written (upper-cased) plus its arguments in `args`; Unary has one operand and
// Binary two, with `name` holding the operator as normalized by the parser (".NOT." also for "!",
// "<>" also for "!=" and "#").
struct Node {
  enum class Type { Literal, Field, Call, Unary, Binary };
  Type type = Type::Literal;
  XValue literal;
  std::string name;  // field, function or operator
  std::vector<std::shared_ptr<const Node>> args;
};
using NodePtr = std::shared_ptr<const Node>;

namespace {

// ASCII only: bytes outside a-z, including accented letters, are left unchanged, so name matching
// ignores case only for ASCII letters.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Every byte from 0 to 32 counts as blank (space, tab, newlines, other control bytes); the
// unsigned cast keeps bytes above 127 from counting as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// ---------------------------------------------------------------- parsing

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Returns nullptr for empty or all-blank text, which Shape, Evaluate and EvaluateLogical each
  // treat as an empty expression. Otherwise the whole text must be consumed: "A B" parses A, then
  // fails on the leftover, quoting up to ten characters from where parsing stopped.
  NodePtr ParseAll() {
    SkipBlanks();
    if (pos_ == text_.size()) return nullptr;
    NodePtr node = ParseOr();
    SkipBlanks();
    if (pos_ != text_.size()) Fail("'" + std::string(text_.substr(pos_, 10)) + "' inesperado");
    return node;
  }

 private:
  // The reported position is 1-based, pos_ + 1.
  [[noreturn]] void Fail(const std::string& what) const {
    throw DbError("Erro de sintaxe na expressão \"" + std::string(text_) + "\" na posição " +
                  std::to_string(pos_ + 1) + ": " + what);
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }

  // Matches a dotted word such as ".AND." without regard to case.
  bool TakeDotted(std::string_view word) {
    SkipBlanks();
    // Rejects at once when fewer characters remain than the word needs.
    if (text_.size() - pos_ < word.size()) return false;
    if (Upper(text_.substr(pos_, word.size())) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool Take(std::string_view symbol) {
    SkipBlanks();
    // substr stops at the end of the text, so a symbol longer than what remains simply fails to
    // match; matching is exact and case-sensitive.
    if (text_.substr(pos_, symbol.size()) != symbol) return false;
    pos_ += symbol.size();
    return true;
  }

  static NodePtr MakeBinary(std::string op, NodePtr left, NodePtr right) {
    auto node = std::make_shared<Node>();
    node->type = Node::Type::Binary;
    node->name = std::move(op);
    node->args = {std::move(left), std::move(right)};
    return node;
  }

  static NodePtr MakeUnary(std::string op, NodePtr operand) {
    auto node = std::make_shared<Node>();
    node->type = Node::Type::Unary;
    node->name = std::move(op);
    node->args = {std::move(operand)};
    return node;
  }

  // Bounds the recursion of nested parentheses, calls and signs.
  struct Nesting {
    Parser& parser;
    // Counts one level on entry and fails past kMaxNesting. ParseOr, ParseNot and ParseUnary each
    // hold one, so every parenthesis or call argument, every .NOT. or "!", and every sign adds
    // depth, and very deep input ends in a syntax error instead of exhausting the stack.
    explicit Nesting(Parser& p) : parser(p) {
      if (++parser.depth_ > kMaxNesting) parser.Fail("aninhamento profundo demais");
    }
    ~Nesting() { --parser.depth_; }
  };
  static constexpr int kMaxNesting = 200;

  // Lowest precedence, left-associative: "A .OR. B .OR. C" builds ((A .OR. B) .OR. C).
  // ParsePrimary and call arguments re-enter here, which is why it holds a Nesting.
  NodePtr ParseOr() {
    Nesting nesting(*this);
    NodePtr left = ParseAnd();
    while (TakeDotted(".OR.")) left = MakeBinary(".OR.", left, ParseAnd());
    return left;
  }

  NodePtr ParseAnd() {
    NodePtr left = ParseNot();
    while (TakeDotted(".AND.")) left = MakeBinary(".AND.", left, ParseNot());
    return left;
  }

  // .NOT. binds looser than comparisons, so ".NOT. A = B" negates the comparison. "!" is read as
  // .NOT. unless it begins "!=", which is left for ParseComparison.
  NodePtr ParseNot() {
    Nesting nesting(*this);
    SkipBlanks();
    if (TakeDotted(".NOT.")) return MakeUnary(".NOT.", ParseNot());
    if (text_.substr(pos_, 1) == "!" && text_.substr(pos_, 2) != "!=") {
      ++pos_;
      return MakeUnary(".NOT.", ParseNot());
    }
    return ParseComparison();
  }

  NodePtr ParseComparison() {
    NodePtr left = ParseAdditive();
    // Two-character operators are tried before their one-character prefixes, so "<=" is not read
    // as "<" then "=" and "==" not as "=" twice. Only one comparison is taken per level: in "A < B
    // < C" the trailing "< C" is left over and ParseAll rejects it.
    static const char* const kOperators[] = {"==", "<>", "!=", "<=", ">=", "=", "#", "<", ">", "$"};
    for (const char* op : kOperators) {
      if (Take(op)) {
        std::string name = op;
        // Folding "!=" and "#" into "<>" lets shaping and evaluation handle a single not-equal
        // spelling.
        if (name == "!=" || name == "#") name = "<>";
        return MakeBinary(name, left, ParseAdditive());
      }
    }
    return left;
  }

  NodePtr ParseAdditive() {
    NodePtr left = ParseMultiplicative();
    for (;;) {
      SkipBlanks();
      // A '-' that starts "->" is not taken as subtraction.
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-') &&
          text_.substr(pos_, 2) != "->") {
        std::string op(1, text_[pos_++]);
        left = MakeBinary(op, left, ParseMultiplicative());
      } else {
        return left;
      }
    }
  }

  // Binds tighter than + and -, left-associative; "%" evaluates as fmod.
  NodePtr ParseMultiplicative() {
    NodePtr left = ParseUnary();
    for (;;) {
      SkipBlanks();
      if (pos_ < text_.size() && (text_[pos_] == '*' || text_[pos_] == '/' || text_[pos_] == '%')) {
        std::string op(1, text_[pos_++]);
        left = MakeBinary(op, left, ParseUnary());
      } else {
        return left;
      }
    }
  }

  // Signs bind tighter than * and /, so "-2*3" is (-2)*3. A unary '+' produces no node: "+X"
  // parses to X itself.
  NodePtr ParseUnary() {
    Nesting nesting(*this);
    SkipBlanks();
    if (Take("-")) return MakeUnary("-", ParseUnary());
    if (Take("+")) return ParseUnary();
    return ParsePrimary();
  }

  // Chooses the rule from the first non-blank character.
  NodePtr ParsePrimary() {
    SkipBlanks();
    if (pos_ >= text_.size()) Fail("a expressão termina antes do esperado");
    char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      NodePtr inner = ParseOr();
      if (!Take(")")) Fail("')' esperado");
      return inner;
    }
    if (c == '\'' || c == '"' || c == '[') return ParseString();
    // A dot followed by a digit starts a number such as ".5"; any other dot starts a logical
    // literal.
    if ((c >= '0' && c <= '9') || (c == '.' && pos_ + 1 < text_.size() && text_[pos_ + 1] >= '0' &&
                                   text_[pos_ + 1] <= '9'))
      return ParseNumber();
    if (c == '.') return ParseLogical();
    if (IsIdentifierStart(c)) return ParseName();
    Fail("'" + std::string(1, c) + "' inesperado");
  }

  static bool IsIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  static bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

  // Accepts '...', "..." and [...] with no escapes; the text ends at the first closing character,
  // so a string can hold the other delimiters but not its own, as in [it's]. Width is the byte
  // length between the delimiters.
  NodePtr ParseString() {
    char open = text_[pos_++];
    char close = open == '[' ? ']' : open;
    std::size_t end = text_.find(close, pos_);
    if (end == std::string_view::npos) Fail("texto sem aspas de fechamento");
    auto node = std::make_shared<Node>();
    node->literal.kind = Kind::Character;
    node->literal.text = std::string(text_.substr(pos_, end - pos_));
    node->literal.width = static_cast<int>(node->literal.text.size());
    pos_ = end + 1;
    return node;
  }

  // Scans digits and dots only, with no sign or exponent; a leading minus arrives as a Unary node.
  // Decimals count the digits after the first dot: "12.50" gives width 5 and decimals 2.
  NodePtr ParseNumber() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && ((text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '.')) ++pos_;
    std::string_view digits = text_.substr(start, pos_ - start);
    auto value = TryParseDecimal(digits);
    if (!value) Fail("número inválido '" + std::string(digits) + "'");
    auto node = std::make_shared<Node>();
    node->literal.kind = Kind::Numeric;
    node->literal.number = *value;
    std::size_t dot = digits.find('.');
    node->literal.decimals = dot == std::string_view::npos ? 0 : static_cast<int>(digits.size() - dot - 1);
    node->literal.width = static_cast<int>(digits.size());
    return node;
  }

  // Accepts .Y. and .N. as well as .T. and .F., in any letter case through TakeDotted.
  NodePtr ParseLogical() {
    for (auto [word, value] : {std::pair{".T.", true}, {".F.", false}, {".Y.", true}, {".N.", false}}) {
      if (TakeDotted(word)) {
        auto node = std::make_shared<Node>();
        node->literal.kind = Kind::Logical;
        node->literal.logical = value;
        node->literal.width = 1;
        return node;
      }
    }
    Fail("'.' inesperado");
  }

  // Reads letters, digits and underscores; ParsePrimary has already checked that the first
  // character is a letter or underscore. The result is upper-cased.
  std::string Identifier() {
    SkipBlanks();
    std::size_t start = pos_;
    while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) ++pos_;
    if (start == pos_) Fail("nome esperado");
    return Upper(text_.substr(start, pos_ - start));
  }

  // A name followed by "(", with blanks allowed between, becomes a Call whose arguments are full
  // expressions separated by commas; "F()" has none. Function names and argument counts are not
  // checked here but in ShapeOfCall and Evaluator::Call.
  NodePtr ParseName() {
    std::string name = Identifier();
    if (Take("->")) name = Identifier();  // the alias names this table
    SkipBlanks();
    auto node = std::make_shared<Node>();
    if (pos_ < text_.size() && text_[pos_] == '(') {
      ++pos_;
      node->type = Node::Type::Call;
      node->name = name;
      if (!Take(")")) {
        do node->args.push_back(ParseOr());
        while (Take(","));
        if (!Take(")")) Fail("')' esperado");
      }
      return node;
    }
    node->type = Node::Type::Field;
    node->name = name;
    return node;
  }

  // A view of the text passed in; Compile passes the Expression's own copy. Nodes copy every piece
  // of text they keep, so nothing refers to this view after parsing.
  std::string_view text_;
  std::size_t pos_ = 0;
  // Current nesting count, raised and lowered by Nesting.
  int depth_ = 0;
};

// ---------------------------------------------------------------- functions

struct Function {
  const char* name;
  // Inclusive range of accepted argument counts, checked the same way by ShapeOfCall and
  // Evaluator::Call.
  int minArgs, maxArgs;
};

// The functions keys and filters use. A call may abbreviate a name to its
// first four letters, as xBase allows.
constexpr Function kFunctions[] = {
    {"UPPER", 1, 1}, {"LOWER", 1, 1}, {"STR", 1, 3},    {"DTOS", 1, 1},  {"LEFT", 2, 2},
    {"RIGHT", 2, 2}, {"SUBSTR", 2, 3}, {"ALLTRIM", 1, 1}, {"TRIM", 1, 1},  {"RTRIM", 1, 1},
    {"LTRIM", 1, 1}, {"PADL", 2, 3},  {"PADR", 2, 3},   {"VAL", 1, 1},   {"IIF", 3, 3},
    {"DELETED", 0, 0}, {"INT", 1, 1}, {"EMPTY", 1, 1},
};

// Exact match first; then, for names of four or more letters, the first entry in table order that
// starts with the name: "SUBS" finds SUBSTR and "ALLT" finds ALLTRIM, while "TRIM" matches TRIM
// exactly. Shorter names such as "STR" must be exact; no match gives nullptr.
const Function* FindFunction(const std::string& name) {
  for (const Function& f : kFunctions)
    if (name == f.name) return &f;
  if (name.size() >= 4)
    for (const Function& f : kFunctions)
      if (std::string_view(f.name).starts_with(name)) return &f;
  return nullptr;
}

// Kind names used in the Portuguese error messages.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Character: return "caractere";
    case Kind::Numeric: return "numérico";
    case Kind::Date: return "data";
    case Kind::Logical: return "lógico";
  }
  return "?";
}

// A constant argument's integer value (widths), if the argument is a literal.
std::optional<int> ConstantInt(const NodePtr& node) {
  // Only a numeric literal, or a negated one (the parser makes "-5" a Unary "-" over 5, hence the
  // recursion), counts as constant; anything else, such as a field, gives nullopt so callers use a
  // fallback. The clamp keeps the cast within int; the cast drops any fraction, so 3.9 gives 3.
  if (node->type == Node::Type::Literal && node->literal.kind == Kind::Numeric)
    return static_cast<int>(std::clamp(node->literal.number, -1e6, 1e6));
  if (node->type == Node::Type::Unary && node->name == "-") {
    auto inner = ConstantInt(node->args[0]);
    if (inner) return -*inner;
  }
  return std::nullopt;
}

// STR(): right aligned in `width`; fewer decimals when they don't fit; all
// '*' when even the integer part doesn't.
std::string FormatStr(double value, int width, int decimals) {
  width = std::clamp(width, 1, 255);
  decimals = std::clamp(decimals, 0, 18);
  // Leaves room for at least one digit and the point: width 3 with decimals 2 becomes decimals 1.
  if (decimals >= width - 1) decimals = std::max(0, width - 2);
  // Tries fewer decimals, down to none, until the text fits the width; non-finite values skip
  // straight to the all-'*' result.
  for (int d = decimals; d >= 0; --d) {
    if (!std::isfinite(value)) break;
    std::string text = FormatFixed(value, d);
    if (static_cast<int>(text.size()) <= width)
      return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
  }
  return std::string(static_cast<std::size_t>(width), '*');
}

// Skips leading blanks, takes an optional sign, then digits with at most one dot, stopping at the
// first other character, so "12.5kg" reads "12.5". When TryParseDecimal yields no value the result
// is 0.0 rather than an error.
double ParseVal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool dot = false;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || (text[i] == '.' && !dot))) {
    dot = dot || text[i] == '.';
    ++i;
  }
  auto value = TryParseDecimal(std::string_view(text).substr(start, i - start));
  return value ? *value : 0.0;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}
std::string TrimLeft(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

XValue Character(std::string text, int width) {
  XValue v;
  v.kind = Kind::Character;
  v.text = std::move(text);
  v.width = width;
  return v;
}
// Defaults to width 10 and no decimals, the shape most numeric results here carry.
XValue Number(double number, int width = 10, int decimals = 0) {
  XValue v;
  v.kind = Kind::Numeric;
  v.number = number;
  v.width = width;
  v.decimals = decimals;
  return v;
}
XValue Logical(bool value) {
  XValue v;
  v.kind = Kind::Logical;
  v.logical = value;
  v.width = 1;
  return v;
}
// Julian day 0 serves as the empty date: EMPTY() tests for it and date arithmetic leaves it
// unchanged. Width 8 matches DTOS output.
XValue DateValue(std::int32_t julian) {
  XValue v;
  v.kind = Kind::Date;
  v.julian = julian;
  v.width = 8;
  return v;
}

std::string Pad(std::string text, int width, char fill, bool left) {
  width = std::max(width, 0);
  auto w = static_cast<std::size_t>(width);
  // When the text already fills the width, PADL keeps the rightmost characters and PADR the
  // leftmost: "ABCDE" padded left to 3 gives "CDE".
  if (text.size() >= w) return left ? text.substr(text.size() - w) : text.substr(0, w);
  std::string padding(w - text.size(), fill);
  return left ? padding + text : text + padding;
}

// SUBSTR/LEFT/RIGHT slices, tolerant of any start and length.
std::string Slice(const std::string& text, long start, long length) {
  // Start is 1-based; a start below 1 counts as 1, while a start past the end or a negative length
  // gives empty text, and substr cuts an overlong length: ("ABCDE", 0, 2) gives "AB", ("ABCDE", 4,
  // 10) gives "DE". Since start never exceeds the size here, substr cannot throw.
  if (start < 1) start = 1;
  if (length < 0 || start > static_cast<long>(text.size())) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

// Compares two values of one kind: <0, 0, >0. Texts compare padded with blanks.
int Compare(const XValue& a, const XValue& b) {
  // The caller must ensure both values share a kind; only a's kind is looked at. Bytes compare
  // unsigned and the shorter text is padded with blanks, so "AB" equals "AB  " and sorts before
  // "ABC". For logicals false sorts before true.
  switch (a.kind) {
    case Kind::Character: {
      std::size_t n = std::max(a.text.size(), b.text.size());
      for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = i < a.text.size() ? static_cast<unsigned char>(a.text[i]) : ' ';
        unsigned char y = i < b.text.size() ? static_cast<unsigned char>(b.text[i]) : ' ';
        if (x != y) return x < y ? -1 : 1;
      }
      return 0;
    }
    case Kind::Numeric: return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    case Kind::Date: return a.julian < b.julian ? -1 : a.julian > b.julian ? 1 : 0;
    case Kind::Logical: return static_cast<int>(a.logical) - static_cast<int>(b.logical);
  }
  return 0;
}

// ---------------------------------------------------------------- typing

Kind FieldKind(char type) {
  switch (type) {
    case 'N': case 'F': case 'I': case 'B': case 'Y': return Kind::Numeric;
    case 'D': case 'T': return Kind::Date;
    case 'L': return Kind::Logical;
    default: return Kind::Character;
  }
}

// Internal exception for type problems; Expression::Shape catches it and returns the reason as the
// shape's problem instead of throwing.
struct TypeError {
  std::string reason;
};

ExpressionShape ShapeOf(const NodePtr& node, const std::vector<FieldInfo>& fields);

// Shapes the node and requires the given kind; `where` names the function or operator in the
// message.
ExpressionShape Expect(const NodePtr& node, const std::vector<FieldInfo>& fields, Kind kind,
                       const std::string& where) {
  ExpressionShape shape = ShapeOf(node, fields);
  if (shape.kind != kind)
    throw TypeError{where + " precisa de um valor " + KindName(kind) + ", não " + KindName(shape.kind)};
  return shape;
}

// A shape with no problem text.
ExpressionShape Shaped(Kind kind, int width) { return ExpressionShape{{}, kind, width}; }

ExpressionShape ShapeOfCall(const Node& node, const std::vector<FieldInfo>& fields) {
  const Function* function = FindFunction(node.name);
  if (!function) throw TypeError{"função desconhecida " + node.name + "()"};
  int count = static_cast<int>(node.args.size());
  if (count < function->minArgs || count > function->maxArgs)
    throw TypeError{std::string("número errado de argumentos para ") + function->name + "()"};
  std::string name = function->name;
  std::string where = name + "()";
  auto arg = [&](int i) { return node.args[static_cast<std::size_t>(i)]; };
  // Requires a numeric argument; its width is the constant value when the argument is a literal,
  // else the fallback, clamped to 0..254. LEFT(NAME, 5) on a 30-wide field gives 5; LEFT(NAME, N)
  // with a field N falls back to 30.
  auto widthArg = [&](int i, int fallback) {
    Expect(arg(i), fields, Kind::Numeric, where);
    return std::clamp(ConstantInt(arg(i)).value_or(fallback), 0, 254);
  };
  if (name == "UPPER" || name == "LOWER" || name == "ALLTRIM" || name == "TRIM" || name == "RTRIM" ||
      name == "LTRIM")
    return Shaped(Kind::Character, Expect(arg(0), fields, Kind::Character, where).width);
  if (name == "STR") {
    Expect(arg(0), fields, Kind::Numeric, where);
    // Width defaults to 10 as at evaluation; the decimals argument is type-checked but does not
    // change the width.
    int width = count > 1 ? widthArg(1, 10) : 10;
    if (count > 2) widthArg(2, 0);
    return Shaped(Kind::Character, width);
  }
  if (name == "DTOS") {
    Expect(arg(0), fields, Kind::Date, where);
    return Shaped(Kind::Character, 8);
  }
  if (name == "LEFT" || name == "RIGHT") {
    int source = Expect(arg(0), fields, Kind::Character, where).width;
    return Shaped(Kind::Character, std::min(source, widthArg(1, source)));
  }
  if (name == "SUBSTR") {
    int source = Expect(arg(0), fields, Kind::Character, where).width;
    // A start that isn't constant falls back to 1. On a 30-wide field, SUBSTR(NAME, 3) gives 28
    // and SUBSTR(NAME, 3, 40) gives min(28, 40) = 28.
    int start = std::max(widthArg(1, 1), 1);
    int rest = std::max(source - start + 1, 0);
    return Shaped(Kind::Character, count > 2 ? std::min(rest, widthArg(2, rest)) : rest);
  }
  if (name == "PADL" || name == "PADR") {
    // The first argument may be of any kind; it is shaped only to surface its own errors. A width
    // that isn't constant falls back to 0.
    ShapeOf(arg(0), fields);
    if (count > 2) Expect(arg(2), fields, Kind::Character, where);
    return Shaped(Kind::Character, widthArg(1, 0));
  }
  if (name == "VAL") {
    Expect(arg(0), fields, Kind::Character, where);
    return Shaped(Kind::Numeric, 8);
  }
  if (name == "INT") {
    Expect(arg(0), fields, Kind::Numeric, where);
    return Shaped(Kind::Numeric, 8);
  }
  if (name == "EMPTY") {
    ShapeOf(arg(0), fields);
    return Shaped(Kind::Logical, 1);
  }
  if (name == "IIF") {
    Expect(arg(0), fields, Kind::Logical, where);
    ExpressionShape yes = ShapeOf(arg(1), fields);
    // Both branches must share a kind and the result takes the wider one: IIF(X, "AB", "ABCD") is
    // 4 wide.
    ExpressionShape no = Expect(arg(2), fields, yes.kind, where);
    return Shaped(yes.kind, std::max(yes.width, no.width));
  }
  if (name == "DELETED") return Shaped(Kind::Logical, 1);
  // Every name in kFunctions has a branch above, so this is reached only by a table entry lacking
  // one.
  throw TypeError{"função desconhecida " + node.name + "()"};
}

ExpressionShape ShapeOfBinary(const Node& node, const std::vector<FieldInfo>& fields) {
  const std::string& op = node.name;
  // Both operands are shaped before the operator is examined, so an error inside an operand is
  // reported ahead of a mismatch.
  ExpressionShape left = ShapeOf(node.args[0], fields);
  ExpressionShape right = ShapeOf(node.args[1], fields);
  auto mismatch = [&] {
    return TypeError{std::string("o operador ") + op + " não combina " + KindName(left.kind) + " e " +
                     KindName(right.kind)};
  };
  if (op == ".AND." || op == ".OR.") {
    if (left.kind != Kind::Logical || right.kind != Kind::Logical) throw mismatch();
    return Shaped(Kind::Logical, 1);
  }
  if (op == "+" || op == "-") {
    // Character '+' and '-' add the widths; date plus or minus a number stays a date, number plus
    // date is a date, and date minus date is a numeric day count.
    if (left.kind == Kind::Character && right.kind == Kind::Character)
      return Shaped(Kind::Character, left.width + right.width);
    if (left.kind == Kind::Numeric && right.kind == Kind::Numeric) return Shaped(Kind::Numeric, 8);
    if (left.kind == Kind::Date && right.kind == Kind::Numeric) return Shaped(Kind::Date, 8);
    if (op == "+" && left.kind == Kind::Numeric && right.kind == Kind::Date) return Shaped(Kind::Date, 8);
    if (op == "-" && left.kind == Kind::Date && right.kind == Kind::Date) return Shaped(Kind::Numeric, 8);
    throw mismatch();
  }
  if (op == "*" || op == "/" || op == "%") {
    if (left.kind != Kind::Numeric || right.kind != Kind::Numeric) throw mismatch();
    return Shaped(Kind::Numeric, 8);
  }
  if (op == "$") {
    if (left.kind != Kind::Character || right.kind != Kind::Character) throw mismatch();
    return Shaped(Kind::Logical, 1);
  }
  // comparisons
  if (left.kind != right.kind) throw mismatch();
  return Shaped(Kind::Logical, 1);
}

ExpressionShape ShapeOf(const NodePtr& node, const std::vector<FieldInfo>& fields) {
  switch (node->type) {
    case Node::Type::Literal: return Shaped(node->literal.kind, node->literal.width);
    case Node::Type::Field: {
      for (const FieldInfo& field : fields) {
        // Node names are already upper-cased, so upper-casing the field name makes the lookup
        // case-insensitive; the first matching field wins.
        if (Upper(field.name) != node->name) continue;
        if (field.type == 'M' || field.type == 'G')
          throw TypeError{"o campo memo " + node->name + " não pode ser usado numa expressão"};
        Kind kind = FieldKind(field.type);
        // Character fields use their declared width, logical fields 1, numeric and date fields 8.
        return Shaped(kind, kind == Kind::Character ? field.width : kind == Kind::Logical ? 1 : 8);
      }
      throw TypeError{"a tabela não tem o campo " + node->name};
    }
    case Node::Type::Call: return ShapeOfCall(*node, fields);
    case Node::Type::Unary: {
      if (node->name == ".NOT.") return Expect(node->args[0], fields, Kind::Logical, ".NOT.");
      Expect(node->args[0], fields, Kind::Numeric, "o sinal -");
      return Shaped(Kind::Numeric, 8);
    }
    case Node::Type::Binary: return ShapeOfBinary(*node, fields);
  }
  // Reached only for a Type value outside the enum.
  throw TypeError{"expressão inválida"};
}

// ---------------------------------------------------------------- evaluation

class Evaluator {
 public:
  // Holds references to the record and the expression text, so it must not outlive either;
  // Expression::Evaluate builds one for each call.
  Evaluator(const RecordView& record, const std::string& text) : record_(record), text_(text) {}

  XValue Eval(const NodePtr& node) const {
    switch (node->type) {
      case Node::Type::Literal: return node->literal;
      case Node::Type::Field: {
        // Looks the field up by its upper-cased name; a missing field is a DbError here, whereas
        // ShapeOf reports it as a TypeError.
        auto value = record_.Field(node->name);
        if (!value) Fail("a tabela não tem o campo " + node->name);
        return *value;
      }
      case Node::Type::Call: return Call(*node);
      case Node::Type::Unary: {
        XValue operand = Eval(node->args[0]);
        if (node->name == ".NOT.") return Logical(!Need(operand, Kind::Logical, ".NOT.").logical);
        return Number(-Need(operand, Kind::Numeric, "o sinal -").number);
      }
      case Node::Type::Binary: return Binary(*node);
    }
    Fail("expressão inválida");
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw DbError("Não foi possível avaliar \"" + text_ + "\": " + what);
  }

  // Returns the same reference after checking the kind, so callers can read the field they need in
  // one expression.
  const XValue& Need(const XValue& value, Kind kind, const std::string& where) const {
    if (value.kind != kind)
      Fail(where + " precisa de um valor " + KindName(kind) + ", não " + KindName(value.kind));
    return value;
  }

  // Non-finite numbers give 0; the clamp keeps the cast within long, and the cast drops the
  // fraction toward zero: 2.7 gives 2, -2.7 gives -2.
  long Int(const XValue& value, const std::string& where) const {
    double n = Need(value, Kind::Numeric, where).number;
    if (!std::isfinite(n)) return 0;
    return static_cast<long>(std::clamp(n, -1e9, 1e9));
  }

  XValue Call(const Node& node) const {
    const Function* function = FindFunction(node.name);
    if (!function) Fail("função desconhecida " + node.name + "()");
    int count = static_cast<int>(node.args.size());
    if (count < function->minArgs || count > function->maxArgs)
      Fail(std::string("número errado de argumentos para ") + function->name + "()");
    std::string name = function->name;
    std::string where = name + "()";
    // DELETED and IIF run before any argument is evaluated; IIF evaluates only the chosen branch,
    // so IIF(.T., 1, 1/0) yields 1 without the division error.
    if (name == "DELETED") return Logical(record_.Deleted());
    if (name == "IIF") {
      bool condition = Need(Eval(node.args[0]), Kind::Logical, where).logical;
      return Eval(node.args[condition ? 1 : 2]);
    }
    std::vector<XValue> a;
    // Every other function evaluates all its arguments first, left to right; `a` is not resized
    // afterwards, so the references the text lambda returns stay valid.
    for (const NodePtr& arg : node.args) a.push_back(Eval(arg));
    auto text = [&](int i) -> const std::string& {
      return Need(a[static_cast<std::size_t>(i)], Kind::Character, where).text;
    };
    auto integer = [&](int i) { return Int(a[static_cast<std::size_t>(i)], where); };
    if (name == "UPPER" || name == "LOWER") {
      std::string out = text(0);
      for (char& c : out) {
        if (name == "UPPER" && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (name == "LOWER" && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      return Character(out, a[0].width);
    }
    if (name == "ALLTRIM") return Character(TrimLeft(TrimRight(text(0))), a[0].width);
    if (name == "TRIM" || name == "RTRIM") return Character(TrimRight(text(0)), a[0].width);
    if (name == "LTRIM") return Character(TrimLeft(text(0)), a[0].width);
    if (name == "STR") {
      double n = Need(a[0], Kind::Numeric, where).number;
      // Width is clamped to 1..255 and decimals to 0..18, defaulting to 10 and 0; the result's
      // width is the requested width.
      long width = count > 1 ? std::clamp(integer(1), 1L, 255L) : 10;
      long decimals = count > 2 ? std::clamp(integer(2), 0L, 18L) : 0;
      return Character(FormatStr(n, static_cast<int>(width), static_cast<int>(decimals)),
                       static_cast<int>(width));
    }
    if (name == "DTOS") return Character(JulianToDtos(Need(a[0], Kind::Date, where).julian), 8);
    if (name == "LEFT") {
      // A negative count gives empty text. A count past the end returns the whole text but reports
      // the requested width: LEFT("AB", 5) is "AB" with width 5.
      long n = std::max(integer(1), 0L);
      return Character(Slice(text(0), 1, n), static_cast<int>(n));
    }
    if (name == "RIGHT") {
      const std::string& s = text(0);
      // The count is clamped to the text length so the substr start can't underflow: RIGHT("ABC",
      // 5) gives "ABC" with width 3.
      long n = std::clamp(integer(1), 0L, static_cast<long>(s.size()));
      return Character(s.substr(s.size() - static_cast<std::size_t>(n)), static_cast<int>(n));
    }
    if (name == "SUBSTR") {
      const std::string& s = text(0);
      long start = integer(1);
      // Without a length the slice runs to the end; the reported width is the slice's actual
      // length.
      long length = count > 2 ? integer(2) : static_cast<long>(s.size());
      std::string out = Slice(s, start, length);
      return Character(out, static_cast<int>(out.size()));
    }
    if (name == "PADL" || name == "PADR") {
      std::string source;
      switch (a[0].kind) {
        case Kind::Character: source = a[0].text; break;
        // Numbers are formatted 20 wide with their own decimals and then stripped of leading
        // blanks; dates use the DTOS form and logicals become "T" or "F".
        case Kind::Numeric: source = TrimLeft(FormatStr(a[0].number, 20, a[0].decimals)); break;
        case Kind::Date: source = JulianToDtos(a[0].julian); break;
        case Kind::Logical: source = a[0].logical ? "T" : "F"; break;
      }
      // The fill is the first character of the third argument, a blank when there is none; text(2)
      // also enforces that the argument is character.
      char fill = count > 2 && !text(2).empty() ? text(2)[0] : ' ';
      long width = std::clamp(integer(1), 0L, 254L);
      return Character(Pad(source, static_cast<int>(width), fill, name == "PADL"), static_cast<int>(width));
    }
    // The result is marked 8 wide with 2 decimals.
    if (name == "VAL") return Number(ParseVal(text(0)), 8, 2);
    // Truncates toward zero, -2.7 giving -2, with the default width 10 and no decimals.
    if (name == "INT") return Number(std::trunc(Need(a[0], Kind::Numeric, where).number));
    if (name == "EMPTY") {
      const XValue& v = a[0];
      switch (v.kind) {
        // Empty means only blanks for text, zero for numbers, julian 0 for dates and false for
        // logicals.
        case Kind::Character: return Logical(TrimRight(v.text).empty());
        case Kind::Numeric: return Logical(v.number == 0);
        case Kind::Date: return Logical(v.julian == 0);
        case Kind::Logical: return Logical(!v.logical);
      }
    }
    Fail("função desconhecida " + node.name + "()");
  }

  XValue Binary(const Node& node) const {
    const std::string& op = node.name;
    if (op == ".AND.") {  // short-circuit as xBase does
      // When the left side settles the result, the right side is never evaluated, so its kind is
      // not checked either: ".F. .AND. 5" yields false here, though ShapeOf rejects it.
      if (!Need(Eval(node.args[0]), Kind::Logical, op).logical) return Logical(false);
      return Logical(Need(Eval(node.args[1]), Kind::Logical, op).logical);
    }
    if (op == ".OR.") {
      if (Need(Eval(node.args[0]), Kind::Logical, op).logical) return Logical(true);
      return Logical(Need(Eval(node.args[1]), Kind::Logical, op).logical);
    }
    XValue left = Eval(node.args[0]);
    XValue right = Eval(node.args[1]);
    auto mismatch = [&]() {
      Fail("o operador " + op + " não combina " + KindName(left.kind) + " e " + KindName(right.kind));
    };
    if (op == "+" || op == "-") {
      if (left.kind == Kind::Character && right.kind == Kind::Character) {
        int width = left.width + right.width;
        if (op == "+") return Character(left.text + right.text, width);
        // '-' moves the left side's trailing blanks to the end.
        std::string trimmed = TrimRight(left.text);
        std::string joined = trimmed + right.text;
        // Pads back to the combined length: "AB  " - "CD" gives "AB" + "CD", then blanks to six
        // characters, "ABCD  ".
        joined.resize(left.text.size() + right.text.size(), ' ');
        return Character(joined, width);
      }
      double sign = op == "+" ? 1 : -1;
      if (left.kind == Kind::Numeric && right.kind == Kind::Numeric)
        return Number(left.number + sign * right.number, 10, std::max(left.decimals, right.decimals));
      if (left.kind == Kind::Date && right.kind == Kind::Numeric)
        return DateValue(left.julian == 0 ? 0 : left.julian + static_cast<std::int32_t>(sign * right.number));
      if (op == "+" && left.kind == Kind::Numeric && right.kind == Kind::Date)
        return DateValue(right.julian == 0 ? 0 : right.julian + static_cast<std::int32_t>(left.number));
      if (op == "-" && left.kind == Kind::Date && right.kind == Kind::Date)
        return Number(left.julian - right.julian);
      mismatch();
    }
    if (op == "*" || op == "/" || op == "%") {
      if (left.kind != Kind::Numeric || right.kind != Kind::Numeric) mismatch();
      if (op == "*") return Number(left.number * right.number);
      // Checked for "/" and "%" only, raising DbError instead of producing an infinite or NaN
      // result.
      if (right.number == 0) Fail("divisão por zero");
      if (op == "/") return Number(left.number / right.number);
      return Number(std::fmod(left.number, right.number));
    }
    if (op == "$") {
      if (left.kind != Kind::Character || right.kind != Kind::Character) mismatch();
      // True when the left text occurs inside the right: "B" $ "ABC" is true.
      return Logical(right.text.find(left.text) != std::string::npos);
    }
    if (left.kind != right.kind) mismatch();
    if (op == "=" && left.kind == Kind::Character) {
      // Without exactness a text equals another that it begins with.
      const std::string& l = left.text;
      const std::string& r = right.text;
      // When the right side is no longer than the left, only the left's prefix is compared: "ABC"
      // = "AB" is true. Otherwise the blank-padded comparison decides, so "AB" = "ABC" is false
      // but "AB" = "AB  " is true.
      if (r.size() <= l.size()) return Logical(l.compare(0, r.size(), r) == 0);
      return Logical(Compare(left, right) == 0);
    }
    // Exact byte equality with no padding: "AB" == "AB " is false.
    if (op == "==" && left.kind == Kind::Character) return Logical(left.text == right.text);
    // The remaining comparisons use Compare, so character ordering is blank-padded.
    int c = Compare(left, right);
    if (op == "=" || op == "==") return Logical(c == 0);
    if (op == "<>") return Logical(c != 0);
    if (op == "<") return Logical(c < 0);
    if (op == "<=") return Logical(c <= 0);
    if (op == ">") return Logical(c > 0);
    if (op == ">=") return Logical(c >= 0);
    Fail("operador desconhecido " + op);
  }

  const RecordView& record_;
  // Used only in error messages.
  const std::string& text_;
};

}  // namespace
}  // namespace expression_detail

using expression_detail::Evaluator;
using expression_detail::Parser;

// Stores the text first so the Parser reads the Expression's own copy. Syntax errors raise DbError
// from here; empty or all-blank text gives an Expression with no root.
Expression Expression::Compile(std::string_view text) {
  Expression expression;
  expression.text_ = std::string(text);
  expression.root_ = Parser(expression.text_).ParseAll();
  return expression;
}

// Returns only the problem message of Shape, dropping its kind and width.
std::string Expression::Check(const std::vector<FieldInfo>& fields) const { return Shape(fields).problem; }

// An empty expression is reported as a problem, with kind Character and width 0, as is any
// TypeError; exceptions of other types propagate.
ExpressionShape Expression::Shape(const std::vector<FieldInfo>& fields) const {
  if (!root_) return ExpressionShape{"a expressão está vazia", XValue::Kind::Character, 0};
  try {
    return expression_detail::ShapeOf(root_, fields);
  } catch (const expression_detail::TypeError& error) {
    return ExpressionShape{error.reason, XValue::Kind::Character, 0};
  }
}

// An empty expression is an error here, unlike in EvaluateLogical.
XValue Expression::Evaluate(const RecordView& record) const {
  if (!root_) throw DbError("Não é possível avaliar uma expressão vazia");
  return Evaluator(record, text_).Eval(root_);
}

bool Expression::EvaluateLogical(const RecordView& record) const {
  // An empty expression counts as true; any non-logical result raises DbError.
  if (!root_) return true;
  XValue value = Evaluate(record);
  if (value.kind != XValue::Kind::Logical)
    throw DbError("O filtro \"" + text_ + "\" não resulta em valor lógico");
  return value.logical;
}

}  // namespace quenlo::platform::db
