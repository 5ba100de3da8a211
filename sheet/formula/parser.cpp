// The formula parser.
#include "sheet/formula/parser.h"

#include <utility>
#include <vector>

#include "sheet/formula/reference_words.h"

namespace tavix {

namespace {

std::unexpected<ParseError> fail(std::string message, size_t at) {
  return std::unexpected(ParseError{std::move(message), at});
}

struct InfixOp {
  BinaryOp op;
  int power;
};

// The binary operator an Op token stands for; nothing for `%`, `@`, `#`.
std::optional<InfixOp> infix_of(std::string_view t) noexcept {
  if (t.size() == 1) {
    switch (t[0]) {
      case '^': return InfixOp{BinaryOp::Pow, 50};
      case '*': return InfixOp{BinaryOp::Mul, 40};
      case '/': return InfixOp{BinaryOp::Div, 40};
      case '+': return InfixOp{BinaryOp::Add, 30};
      case '-': return InfixOp{BinaryOp::Sub, 30};
      case '&': return InfixOp{BinaryOp::Concat, 20};
      case '=': return InfixOp{BinaryOp::Eq, 10};
      case '<': return InfixOp{BinaryOp::Lt, 10};
      case '>': return InfixOp{BinaryOp::Gt, 10};
      default: return std::nullopt;
    }
  }
  if (t == "<>") return InfixOp{BinaryOp::Ne, 10};
  if (t == "<=") return InfixOp{BinaryOp::Le, 10};
  if (t == ">=") return InfixOp{BinaryOp::Ge, 10};
  return std::nullopt;
}

// The blank filter: a blank stays, as the intersection
// operator, only between something that can end a reference and something
// that can start one.
void filter_blanks(std::vector<Token>& tokens) {
  size_t kept = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::Space) {
      bool keep = false;
      if (kept > 0 && i + 1 < tokens.size()) {
        TokenKind before = tokens[kept - 1].kind;
        TokenKind after = tokens[i + 1].kind;
        keep = (before == TokenKind::Error || before == TokenKind::Word || before == TokenKind::Struct ||
                before == TokenKind::RParen) &&
               (after == TokenKind::Error || after == TokenKind::Word || after == TokenKind::Sheet ||
                after == TokenKind::Func || after == TokenKind::LParen);
      }
      if (!keep) continue;
    }
    if (kept != i) tokens[kept] = std::move(tokens[i]);
    ++kept;
  }
  tokens.resize(kept);
}

using Result = std::expected<FormulaExpr, ParseError>;

class Parser {
public:
  explicit Parser(std::vector<Token>& tokens) : cur_(tokens) {}

  Result parse() {
    Result e = expression(0, false);
    if (!e) return e;
    const Token& t = cur_.peek();
    if (t.kind != TokenKind::Eof) return fail("unexpected " + describe_token(t), t.start);
    return e;
  }

private:
  struct DepthGuard {
    int& d;
    explicit DepthGuard(int& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
  };

  static bool callable(const FormulaExpr& e) noexcept {
    ExprKind k = e.kind();
    return k == ExprKind::Name || k == ExprKind::Function || k == ExprKind::Call || k == ExprKind::Paren;
  }

  // One expression whose operators bind at least `min`. Operators of equal
  // or lower power end it, so left-associative chains grow `left` in this
  // loop rather than through nested calls.
  Result expression(int min, bool union_on) {
    DepthGuard guard(depth_);
    if (depth_ > kMaxFormulaDepth) return fail("formula is nested too deeply", cur_.next_start());
    Result first = primary(union_on);
    if (!first) return first;
    FormulaExpr left = std::move(*first);
    for (;;) {
      const Token& t = cur_.peek();
      BinaryOp op;
      int power;
      switch (t.kind) {
        case TokenKind::Op: {
          if (t.text == "%") {
            if (min > 70) return left;
            cur_.next();
            left = FormulaExpr::unary(UnaryOp::Percent, std::move(left));
            continue;
          }
          auto infix = infix_of(t.text);
          if (!infix) return left;
          op = infix->op;
          power = infix->power;
          break;
        }
        case TokenKind::LParen: {
          if (!callable(left)) return left;
          cur_.next();
          auto args = arguments();
          if (!args) return std::unexpected(std::move(args.error()));
          left = FormulaExpr::call(std::move(left), std::move(*args));
          continue;
        }
        case TokenKind::Trim: {
          if (min > 90) return left;
          UnaryOp trim = trim_op(t.trim);
          cur_.next();
          Result right = expression(91, union_on);
          if (!right) return right;
          left = FormulaExpr::unary(trim, FormulaExpr::binary(BinaryOp::Range, std::move(left), std::move(*right)));
          continue;
        }
        case TokenKind::Colon: op = BinaryOp::Range, power = 90; break;
        case TokenKind::Space: op = BinaryOp::Intersect, power = 85; break;
        case TokenKind::Comma:
          if (!union_on) return left;
          op = BinaryOp::Union, power = 80;
          break;
        default: return left;
      }
      if (power < min) return left;
      cur_.next();
      Result right = expression(power + 1, union_on);
      if (!right) return right;
      left = FormulaExpr::binary(op, std::move(left), std::move(*right));
    }
  }

  Result primary(bool union_on) {
    Token& t = cur_.next();
    switch (t.kind) {
      case TokenKind::Number: return FormulaExpr::number(t.number);
      case TokenKind::Bool: return FormulaExpr::boolean(t.boolean);
      case TokenKind::Error: return FormulaExpr::error(t.error);
      case TokenKind::Text: return FormulaExpr::text(SharedText(std::move(t.text)));
      case TokenKind::Word: return parse_word_operand(cur_, t);
      case TokenKind::Sheet: return parse_sheet_operand(cur_, t);
      case TokenKind::Struct: return parse_bare_structured_operand(cur_, t);
      case TokenKind::Op:
        if (t.text == "-" || t.text == "+") {
          UnaryOp op = t.text == "-" ? UnaryOp::Negate : UnaryOp::Plus;
          Result operand = expression(60, union_on);
          if (!operand) return operand;
          return FormulaExpr::unary(op, std::move(*operand));
        }
        if (t.text == "@") {
          Result operand = expression(95, union_on);
          if (!operand) return operand;
          return FormulaExpr::unary(UnaryOp::Implicit, std::move(*operand));
        }
        break;
      case TokenKind::LParen: {
        Result inner = expression(0, true);
        if (!inner) return inner;
        const Token& close = cur_.peek();
        if (close.kind != TokenKind::RParen) {
          return fail("expected `)`, found " + describe_token(close), close.start);
        }
        cur_.next();
        return FormulaExpr::paren(std::move(*inner));
      }
      case TokenKind::Func: return function(t);
      case TokenKind::LBrace: return array();
      default: break;
    }
    return fail("unexpected " + describe_token(t), cur_.next_start());
  }

  Result function(Token& t) {
    std::string name = stored_function_name(t.text);
    auto args = arguments();
    if (!args) return std::unexpected(std::move(args.error()));
    std::vector<FormulaExpr>& a = *args;
    if (a.size() == 1) {
      if (name == "SINGLE") return FormulaExpr::unary(UnaryOp::Implicit, std::move(a[0]));
      if (name == "_TRO_LEADING") return FormulaExpr::unary(UnaryOp::TrimLeading, std::move(a[0]));
      if (name == "_TRO_TRAILING") return FormulaExpr::unary(UnaryOp::TrimTrailing, std::move(a[0]));
      if (name == "_TRO_ALL") return FormulaExpr::unary(UnaryOp::TrimAll, std::move(a[0]));
      if (name == "ANCHORARRAY" && a[0].is(ExprKind::Ref) && a[0].as_ref().kind == RefKind::Cell) {
        return FormulaExpr::unary(UnaryOp::Spill, std::move(a[0]));
      }
    }
    return FormulaExpr::function(std::move(name), std::move(a));
  }

  // The arguments after an opening parenthesis, through the closing one.
  std::expected<std::vector<FormulaExpr>, ParseError> arguments() {
    std::vector<FormulaExpr> args;
    if (cur_.peek().kind == TokenKind::RParen) {
      cur_.next();
      return args;
    }
    for (;;) {
      TokenKind k = cur_.peek().kind;
      if (k == TokenKind::Comma || k == TokenKind::RParen) {
        args.emplace_back();  // Missing
      } else {
        Result arg = expression(0, false);
        if (!arg) return std::unexpected(std::move(arg.error()));
        args.push_back(std::move(*arg));
      }
      const Token& sep = cur_.next();
      if (sep.kind == TokenKind::Comma) continue;
      if (sep.kind == TokenKind::RParen) break;
      return fail("expected `,` or `)`, found " + describe_token(sep), cur_.next_start());
    }
    if (args.size() > kMaxFormulaArguments) return fail("too many arguments", cur_.next_start());
    return args;
  }

  // An array constant after `{`.
  Result array() {
    std::vector<std::vector<FormulaExpr>> rows(1);
    for (;;) {
      Token& t = cur_.next();
      switch (t.kind) {
        case TokenKind::Number: rows.back().push_back(FormulaExpr::number(t.number)); break;
        case TokenKind::Text: rows.back().push_back(FormulaExpr::text(SharedText(std::move(t.text)))); break;
        case TokenKind::Bool: rows.back().push_back(FormulaExpr::boolean(t.boolean)); break;
        case TokenKind::Error: rows.back().push_back(FormulaExpr::error(t.error)); break;
        case TokenKind::Op:
          if (t.text == "+" || t.text == "-") {
            const bool negate = t.text == "-";
            const Token& num = cur_.next();
            if (num.kind != TokenKind::Number) {
              return fail("expected a number in array, found " + describe_token(num), cur_.next_start());
            }
            rows.back().push_back(FormulaExpr::number(negate ? -num.number : num.number));
            break;
          }
          [[fallthrough]];
        default:
          return fail("array constants may only contain constants, found " + describe_token(t), cur_.next_start());
      }
      const Token& sep = cur_.next();
      if (sep.kind == TokenKind::Comma) continue;
      if (sep.kind == TokenKind::Semicolon) {
        rows.emplace_back();
        continue;
      }
      if (sep.kind == TokenKind::RBrace) break;
      return fail("expected `,`, `;` or `}`, found " + describe_token(sep), cur_.next_start());
    }
    for (const auto& row : rows) {
      if (row.size() != rows[0].size()) return fail("array rows must have the same length", cur_.next_start());
    }
    return FormulaExpr::array(std::move(rows));
  }

  TokenCursor cur_;
  int depth_ = 0;
};

}  // namespace

std::string stored_function_name(std::string_view name) {
  std::string u(name);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  std::string_view v = u;
  if (v.size() > 11 && v.starts_with("_XLFN._XLWS.")) return std::string(v.substr(12));
  if (v.starts_with("_XLFN.") || v.starts_with("_XLWS.")) return std::string(v.substr(6));
  if (v.size() > 7 && v.starts_with("_XLUDF.")) return "_xludf." + std::string(v.substr(7));
  return u;
}

std::string describe_token(const Token& t) {
  switch (t.kind) {
    case TokenKind::RParen: return "`)`";
    case TokenKind::Comma: return "`,`";
    case TokenKind::Eof: return "end of formula";
    default: return t.debug_text();
  }
}

std::expected<FormulaExpr, ParseError> parse_formula(std::string_view text) {
  if (!text.empty() && text[0] == '=') text.remove_prefix(1);
  // One token list per thread, reused: formulas are parsed by the million
  // (file loading, recalculation of defined names), and a fresh list for
  // each would cost an allocation of a few kilobytes every time. Nothing
  // the parser calls parses again, so the list is never used twice at once.
  thread_local std::vector<Token> tokens;
  struct Release {
    std::vector<Token>& t;
    // A huge formula must not pin its token list for the thread's life.
    ~Release() {
      if (t.capacity() > 4096) std::vector<Token>().swap(t);
    }
  } release{tokens};
  if (auto err = tokenize_formula_into(text, tokens)) return std::unexpected(std::move(*err));
  filter_blanks(tokens);
  Parser p(tokens);
  return p.parse();
}

}  // namespace tavix
