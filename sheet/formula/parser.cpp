// The formula parser.
#include "sheet/formula/parser.h"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/core/text.h"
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
std::optional<BinaryOp> infix_op(std::string_view t) noexcept {
  if (t.size() == 1) {
    switch (t[0]) {
      case '^': return BinaryOp::Pow;
      case '*': return BinaryOp::Mul;
      case '/': return BinaryOp::Div;
      case '+': return BinaryOp::Add;
      case '-': return BinaryOp::Sub;
      case '&': return BinaryOp::Concat;
      case '=': return BinaryOp::Eq;
      case '<': return BinaryOp::Lt;
      case '>': return BinaryOp::Gt;
      default: return std::nullopt;
    }
  }
  if (t.size() == 2 && t[0] == '<') {
    if (t[1] == '>') return BinaryOp::Ne;
    if (t[1] == '=') return BinaryOp::Le;
  }
  if (t.size() == 2 && t[0] == '>' && t[1] == '=') return BinaryOp::Ge;
  return std::nullopt;
}

std::optional<InfixOp> infix_of(std::string_view t) noexcept {
  const std::optional<BinaryOp> op = infix_op(t);
  if (!op) return std::nullopt;
  return InfixOp{*op, binary_power(*op)};
}

// The functions that the parser turns into operators when they have one
// argument (the file forms of `@`, the trim operators and `#`).
struct OperatorForm {
  std::string_view name;  // stored name
  UnaryOp op;
};
constexpr OperatorForm kOperatorForms[] = {
    {"SINGLE", UnaryOp::Implicit},          {"_TRO_LEADING", UnaryOp::TrimLeading},
    {"_TRO_TRAILING", UnaryOp::TrimTrailing}, {"_TRO_ALL", UnaryOp::TrimAll},
    {"ANCHORARRAY", UnaryOp::Spill},
};

const OperatorForm* operator_form(std::string_view stored_name) noexcept {
  // Every form starts with "S", "_" or "A": most names are out at once.
  const char c = stored_name.empty() ? '\0' : stored_name[0];
  if (c != 'S' && c != '_' && c != 'A') return nullptr;
  for (const OperatorForm& f : kOperatorForms) {
    if (f.name == stored_name) return &f;
  }
  return nullptr;
}

// The stored names of functions met by this thread's parses, by the name
// as written, one shared text each, so a million calls of SUM keep one copy
// of "SUM" and parse without allocating it (or working out the stored name
// again). Unknown names could be endless (a file's own user-defined
// functions), so the table starts over when it grows large.
const SharedText& function_name(std::string_view written) {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  struct Names {
    std::unordered_map<std::string, SharedText, Hash, std::equal_to<>> by_written;
    // The last name looked up: a column of formulas calls one function.
    std::string last_written;
    const SharedText* last = nullptr;
  };
  thread_local Names names;
  if (names.last && names.last_written == written) return *names.last;
  auto it = names.by_written.find(written);
  if (it == names.by_written.end()) {
    if (names.by_written.size() >= 4096) names.by_written.clear();
    it = names.by_written.emplace(std::string(written), SharedText(normalize_function_name(written))).first;
  }
  names.last_written.assign(written);
  names.last = &it->second;
  return it->second;
}

// Arguments read so far by the open calls of one parse, innermost last
// (and the elements of an array row); a call moves its own into a list of
// the exact length when it closes, so a tree's argument lists hold no spare
// room and grow through no copies.
class ArgumentStack {
public:
  explicit ArgumentStack(std::vector<FormulaExpr>& items) noexcept : items_(items) {}
  size_t size() const noexcept { return items_.size(); }
  void push(FormulaExpr&& e) { items_.push_back(std::move(e)); }
  FormulaExpr& top() noexcept { return items_.back(); }
  // The entries from `base` on, moved out into their own list.
  std::vector<FormulaExpr> take_from(size_t base) {
    std::vector<FormulaExpr> out;
    out.reserve(items_.size() - base);
    for (size_t i = base; i < items_.size(); ++i) out.push_back(std::move(items_[i]));
    drop_to(base);
    return out;
  }
  void drop_to(size_t base) noexcept {
    while (items_.size() > base) items_.pop_back();
  }

private:
  std::vector<FormulaExpr>& items_;
};

class Parser {
public:
  Parser(TokenCursor& cursor, std::vector<FormulaExpr>& arguments) noexcept : cur_(cursor), args_(arguments) {}

  ParseStatus parse(FormulaExpr& out) {
    if (auto st = expression(0, false, out); !st) return st;
    const Token& t = cur_.peek();
    if (t.kind != TokenKind::Eof) return fail("unexpected " + describe_token(t), t.start);
    return {};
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

  // Reads an operand parsed with `min` into a new box, `box`.
  ParseStatus boxed_expression(int min, bool union_on, std::unique_ptr<FormulaExpr>& box) {
    box = std::make_unique<FormulaExpr>();
    return expression(min, union_on, *box);
  }

  // One expression whose operators bind at least `min`, into `out`.
  // Operators of equal or lower power end it, so left-associative chains
  // grow `out` in this loop rather than through nested calls.
  ParseStatus expression(int min, bool union_on, FormulaExpr& out) {
    DepthGuard guard(depth_);
    if (depth_ > kMaxFormulaDepth) return fail("formula is nested too deeply", cur_.next_start());
    if (auto st = primary(union_on, out); !st) return st;
    for (;;) {
      const Token& t = cur_.peek();
      BinaryOp op;
      int power;
      switch (t.kind) {
        case TokenKind::Op: {
          if (is_op(t, '%')) {
            if (min > 70) return {};
            cur_.next();
            wrap_unary(out, UnaryOp::Percent);
            continue;
          }
          auto infix = infix_of(t.text);
          if (!infix) return {};
          op = infix->op;
          power = infix->power;
          break;
        }
        case TokenKind::LParen: {
          if (!callable(out)) return {};
          cur_.next();
          const size_t base = args_.size();
          if (auto st = arguments(); !st) return st;
          auto callee = std::make_unique<FormulaExpr>(std::move(out));
          CallNode& c = out.payload.emplace<11>();
          c.args = args_.take_from(base);
          c.callee = std::move(callee);
          continue;
        }
        case TokenKind::Trim: {
          if (min > 90) return {};
          const UnaryOp trim = trim_op(t.trim);
          cur_.next();
          std::unique_ptr<FormulaExpr> right;
          if (auto st = boxed_expression(91, union_on, right); !st) return st;
          wrap_binary(out, BinaryOp::Range, std::move(right));
          wrap_unary(out, trim);
          continue;
        }
        case TokenKind::Colon: op = BinaryOp::Range, power = 90; break;
        case TokenKind::Space: op = BinaryOp::Intersect, power = 85; break;
        case TokenKind::Comma:
          if (!union_on) return {};
          op = BinaryOp::Union, power = 80;
          break;
        default: return {};
      }
      if (power < min) return {};
      cur_.next();
      std::unique_ptr<FormulaExpr> right;
      if (auto st = boxed_expression(power + 1, union_on, right); !st) return st;
      wrap_binary(out, op, std::move(right));
    }
  }

  // A prefix operator over an operand parsed with `min`.
  ParseStatus prefix(UnaryOp op, int min, bool union_on, FormulaExpr& out) {
    UnaryNode& u = out.payload.emplace<8>();
    u.op = op;
    return boxed_expression(min, union_on, u.child);
  }

  ParseStatus primary(bool union_on, FormulaExpr& out) {
    const Token& t = cur_.next();
    switch (t.kind) {
      case TokenKind::Number: out.payload.emplace<0>(t.number); return {};
      case TokenKind::Bool: out.payload.emplace<2>(t.boolean); return {};
      case TokenKind::Error: out.payload.emplace<3>(t.error); return {};
      case TokenKind::Text: set_text(out, t); return {};
      // The cursor reads on from here: what is needed of `t` goes along.
      case TokenKind::Word: return parse_word_operand(cur_, t.text, out);
      case TokenKind::Sheet: {
        const Token sheet = t;
        return parse_sheet_operand(cur_, sheet, out);
      }
      case TokenKind::Struct: return parse_bare_structured_operand(cur_, t.text, out);
      case TokenKind::Op:
        if (is_op(t, '-')) return prefix(UnaryOp::Negate, 60, union_on, out);
        if (is_op(t, '+')) return prefix(UnaryOp::Plus, 60, union_on, out);
        if (is_op(t, '@')) return prefix(UnaryOp::Implicit, 95, union_on, out);
        break;
      case TokenKind::LParen: {
        ParenNode& p = out.payload.emplace<13>();
        p.child = std::make_unique<FormulaExpr>();
        if (auto st = expression(0, true, *p.child); !st) return st;
        const Token& close = cur_.peek();
        if (close.kind != TokenKind::RParen) {
          return fail("expected `)`, found " + describe_token(close), close.start);
        }
        cur_.next();
        return {};
      }
      case TokenKind::Func: return function(t.text, out);
      case TokenKind::LBrace: return array(out);
      default: break;
    }
    return fail_found(cur_, "unexpected ", t);
  }

  static void set_text(FormulaExpr& out, const Token& t) {
    if (t.doubled_quotes) {
      out.payload.emplace<1>(SharedText(t.text_value()));
    } else {
      out.payload.emplace<1>(SharedText(t.text));
    }
  }

  // A call of the function written `written`, after its `(`.
  ParseStatus function(std::string_view written, FormulaExpr& out) {
    const size_t base = args_.size();
    if (auto st = arguments(); !st) return st;
    const SharedText& stored = function_name(written);
    const std::string_view name = stored.view();
    if (args_.size() - base == 1) {
      if (const OperatorForm* form = operator_form(name)) {
        FormulaExpr& arg = args_.top();
        // `#` applies only to a single cell; over anything else ANCHORARRAY
        // stays a function.
        if (form->op != UnaryOp::Spill || (arg.is(ExprKind::Ref) && arg.as_ref().kind == RefKind::Cell)) {
          out = std::move(arg);
          args_.drop_to(base);
          wrap_unary(out, form->op);
          return {};
        }
      }
    }
    out.payload.emplace<10>(FunctionNode{stored, args_.take_from(base)});
    return {};
  }

  // The arguments after an opening parenthesis, through the closing one,
  // pushed on the argument stack. On an error the stack is left as it was.
  ParseStatus arguments() {
    const size_t base = args_.size();
    ParseStatus st = read_arguments(base);
    if (!st) args_.drop_to(base);
    return st;
  }

  ParseStatus read_arguments(size_t base) {
    if (cur_.peek().kind == TokenKind::RParen) {
      cur_.next();
      return {};
    }
    for (;;) {
      TokenKind k = cur_.peek().kind;
      FormulaExpr arg;  // Missing unless an expression follows
      if (k != TokenKind::Comma && k != TokenKind::RParen) {
        if (auto st = expression(0, false, arg); !st) return st;
      }
      args_.push(std::move(arg));
      const Token& sep = cur_.next();
      if (sep.kind == TokenKind::Comma) continue;
      if (sep.kind == TokenKind::RParen) break;
      return fail_found(cur_, "expected `,` or `)`, found ", sep);
    }
    if (args_.size() - base > kMaxFormulaArguments) return fail("too many arguments", cur_.next_start());
    return {};
  }

  // An array constant after `{`. Its elements wait on the argument stack
  // until their row ends, so each row is made at its exact length. On an
  // error the stack is left as it was.
  ParseStatus array(FormulaExpr& out) {
    const size_t base = args_.size();
    ParseStatus st = read_array(base, out);
    if (!st) args_.drop_to(base);
    return st;
  }

  ParseStatus read_array(size_t base, FormulaExpr& out) {
    std::vector<std::vector<FormulaExpr>> rows;
    for (;;) {
      const Token& t = cur_.next();
      switch (t.kind) {
        case TokenKind::Number: args_.push(FormulaExpr::number(t.number)); break;
        case TokenKind::Text: {
          FormulaExpr text;
          set_text(text, t);
          args_.push(std::move(text));
          break;
        }
        case TokenKind::Bool: args_.push(FormulaExpr::boolean(t.boolean)); break;
        case TokenKind::Error: args_.push(FormulaExpr::error(t.error)); break;
        case TokenKind::Op:
          if (is_op(t, '+') || is_op(t, '-')) {
            const bool negate = is_op(t, '-');
            const Token& num = cur_.next();
            if (num.kind != TokenKind::Number) {
              return fail_found(cur_, "expected a number in array, found ", num);
            }
            args_.push(FormulaExpr::number(negate ? -num.number : num.number));
            break;
          }
          [[fallthrough]];
        default:
          return fail_found(cur_, "array constants may only contain constants, found ", t);
      }
      const Token& sep = cur_.next();
      if (sep.kind == TokenKind::Comma) continue;
      if (sep.kind == TokenKind::Semicolon) {
        rows.push_back(args_.take_from(base));
        continue;
      }
      if (sep.kind == TokenKind::RBrace) {
        rows.push_back(args_.take_from(base));
        break;
      }
      return fail_found(cur_, "expected `,`, `;` or `}`, found ", sep);
    }
    for (const auto& row : rows) {
      if (row.size() != rows[0].size()) return fail("array rows must have the same length", cur_.next_start());
    }
    out.payload.emplace<4>(ArrayNode{std::move(rows)});
    return {};
  }

  TokenCursor& cur_;
  ArgumentStack args_;
  int depth_ = 0;
};

}  // namespace

std::string normalize_function_name(std::string_view name) {
  auto starts_with = [&](std::string_view prefix) {
    return name.size() >= prefix.size() && equals_ascii_caseless(name.substr(0, prefix.size()), prefix);
  };
  size_t skip = 0;
  size_t keep_lower = 0;  // leading bytes that stay as they are
  if (name.size() > 11 && starts_with("_xlfn._xlws.")) {
    skip = 12;
  } else if (starts_with("_xlfn.") || starts_with("_xlws.")) {
    skip = 6;
  } else if (name.size() > 7 && starts_with("_xludf.")) {
    keep_lower = 7;
  }
  std::string out(name.substr(skip));
  if (keep_lower > 0) out.replace(0, keep_lower, "_xludf.");
  for (size_t i = keep_lower; i < out.size(); ++i) {
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = char(out[i] - 'a' + 'A');
  }
  return out;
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
  // One argument stack and one cursor per thread, reused: formulas are
  // parsed by the million (file loading, recalculation of defined names),
  // and fresh ones for each would cost allocations (and clearing the
  // cursor's slots) every time. Nothing the parser calls parses again, so
  // they are never used twice at once.
  thread_local std::vector<FormulaExpr> arguments;
  thread_local TokenCursor cursor{std::string_view{}};
  struct Release {
    // A huge formula must not pin its list for the thread's life.
    ~Release() {
      if (arguments.capacity() > 1024) std::vector<FormulaExpr>().swap(arguments);
    }
  } release;
  std::expected<FormulaExpr, ParseError> result;
  cursor.restart(text);
  Parser p(cursor, arguments);
  ParseStatus st = p.parse(*result);
  // A lexical fault anywhere comes first, even when the parse failed
  // before reaching it.
  if (const ParseError* lexical = cursor.lexical_error()) {
    result = std::unexpected(*lexical);
  } else if (!st) {
    result = std::unexpected(std::move(st.error()));
  }
  return result;
}

int binary_power(BinaryOp op) noexcept {
  switch (op) {
    case BinaryOp::Range: return 90;
    case BinaryOp::Intersect: return 85;
    case BinaryOp::Union: return 80;
    case BinaryOp::Pow: return 50;
    case BinaryOp::Mul:
    case BinaryOp::Div: return 40;
    case BinaryOp::Add:
    case BinaryOp::Sub: return 30;
    case BinaryOp::Concat: return 20;
    default: return 10;
  }
}

int formula_nesting(const FormulaExpr& root) {
  // Each node with the activations open when the parser reads it; an
  // explicit stack, as a chain of left operands may be very long.
  std::vector<std::pair<const FormulaExpr*, int>> stack{{&root, 1}};
  int deepest = 0;
  while (!stack.empty()) {
    const auto [e, level] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, level);
    const auto push = [&stack](const FormulaExpr* child, int at) {
      if (child) stack.emplace_back(child, at);
    };
    switch (e->kind()) {
      case ExprKind::Paren: push(e->as_paren().child.get(), level + 1); break;
      case ExprKind::Unary: {
        const UnaryNode& u = e->as_unary();
        const bool postfix = u.op == UnaryOp::Percent || u.op == UnaryOp::Spill || is_trim(u.op);
        // "@(" before an operand that is no primary opens two.
        const bool wrapped = u.op == UnaryOp::Implicit && u.child &&
                             (u.child->is(ExprKind::Binary) || u.child->is(ExprKind::Unary));
        push(u.child.get(), postfix ? level : level + (wrapped ? 2 : 1));
        break;
      }
      case ExprKind::Binary:
        push(e->as_binary().left.get(), level);
        push(e->as_binary().right.get(), level + 1);
        break;
      case ExprKind::Function:
        for (const FormulaExpr& a : e->as_function().args) push(&a, level + 1);
        break;
      case ExprKind::Call:
        push(e->as_call().callee.get(), level);
        for (const FormulaExpr& a : e->as_call().args) push(&a, level + 1);
        break;
      default: break;
    }
  }
  return deepest;
}

}  // namespace tavix
