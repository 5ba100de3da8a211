// The table formula language: tokens, a recursive-descent parser with a
// depth bound, and an evaluator that counts its cell readings.
#include "word/engine/detail/table_formula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <variant>
#include <vector>

#include "word/doc/numbers_in_text.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/detail/tables.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

SessionError formula_failed(std::string text) { return SessionError::failed(std::move(text)); }
SessionError formula_syntax_error(std::string_view text) {
  return SessionError::failed("syntax error: " + std::string(text));
}
std::string formula_ticks(std::string_view t) { return "`" + std::string(t) + "`"; }

struct FormulaToken {
  enum class Kind { number, word, punct, compare } kind;
  double number = 0;
  std::string text;  // word (upper case), punctuation or operator
};

// Splits the text from left to right, taking the longest token at each place and skipping white
// space. Words are upper-cased here, so the parser and evaluator compare names in one case.
// "sum(a1:b2)" becomes SUM ( A1 : B2 ).
std::expected<std::vector<FormulaToken>, SessionError> formula_tokens(std::string_view s) {
  std::vector<FormulaToken> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto [c, len] = utf8_at(s, i);
    if (len == 0) break;
    if (is_unicode_space(c)) {
      i += len;
      continue;
    }
    // Digits and dots are taken as one run and then checked whole, so "1.2.3" is one bad number
    // instead of two good ones. A comma ends the run: it separates arguments, and "1,000" isn't
    // one thousand.
    if ((c >= '0' && c <= '9') || c == '.') {
      std::size_t j = i;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) ++j;
      const std::string_view run = s.substr(i, j - i);
      double v = 0;
      const auto r = std::from_chars(run.data(), run.data() + run.size(), v, std::chars_format::fixed);
      if (r.ec != std::errc() || r.ptr != run.data() + run.size() || std::count(run.begin(), run.end(), '.') > 1) {
        return std::unexpected(formula_syntax_error(formula_ticks(run) + " isn't a number"));
      }
      out.push_back({FormulaToken::Kind::number, v, {}});
      i = j;
      continue;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      std::string word;
      while (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z') ||
                              (s[i] >= '0' && s[i] <= '9'))) {
        word += static_cast<char>(s[i] >= 'a' && s[i] <= 'z' ? s[i] - 'a' + 'A' : s[i]);
        ++i;
      }
      out.push_back({FormulaToken::Kind::word, 0, std::move(word)});
      continue;
    }
    if (c == '<' || c == '>' || c == '=') {
      std::string op(1, static_cast<char>(c));
      // Two-character operators are taken first; else "<=" would split into two comparisons.
      if (c == '<' && i + 1 < s.size() && (s[i + 1] == '=' || s[i + 1] == '>')) op += s[i + 1];
      else if (c == '>' && i + 1 < s.size() && s[i + 1] == '=') op += '=';
      out.push_back({FormulaToken::Kind::compare, 0, op});
      i += op.size();
      continue;
    }
    // Without the c < 0x80 test the cast could turn a wide character into an operator: U+0128
    // keeps only the byte 0x28, which is "(".
    if (std::string_view("()*+,-/:^").find(static_cast<char>(c)) != std::string_view::npos && c < 0x80) {
      out.push_back({FormulaToken::Kind::punct, 0, std::string(1, static_cast<char>(c))});
      ++i;
      continue;
    }
    return std::unexpected(formula_syntax_error(formula_ticks(s.substr(i, len)) + " isn't part of a formula"));
  }
  return out;
}

enum class FormulaDirection { above, left, right, below };

struct FormulaNode;
using FormulaNodePtr = std::unique_ptr<FormulaNode>;
// A node of the parsed formula. The kind says which fields count: a cell uses row and column, a
// range adds the inclusive last_row and last_column, negate has one child, arithmetic and compare
// have two, and a call has its arguments. Rows and columns start at 0.
struct FormulaNode {
  enum class Kind { number, cell, range, direction, negate, arithmetic, compare, call } kind;
  double number = 0;
  std::string text;  // the reference as written, the operator, or the function name
  std::uint32_t row = 0, column = 0, last_row = 0, last_column = 0;
  FormulaDirection direction = FormulaDirection::above;
  std::vector<FormulaNodePtr> children;
};

FormulaNodePtr formula_node(FormulaNode::Kind kind) {
  auto n = std::make_unique<FormulaNode>();
  n->kind = kind;
  return n;
}

// One function per precedence level, from loosest to tightest: comparison, sum, product, power,
// unary, primary. Each takes its tokens by moving pos_ forward and never moves it back; an error
// ends the whole parse. parse() is for a single call, since pos_ isn't reset.
class FormulaParser {
public:
  explicit FormulaParser(std::vector<FormulaToken> tokens) : tokens_(std::move(tokens)) {}

  std::expected<FormulaNodePtr, SessionError> parse() {
    auto n = comparison();
    if (!n) return n;
    if (pos_ < tokens_.size()) return std::unexpected(formula_syntax_error("unexpected text after the formula"));
    return n;
  }

private:
  using Result = std::expected<FormulaNodePtr, SessionError>;

  const FormulaToken* peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
  bool peek_punct(std::string_view p) const {
    const FormulaToken* t = peek();
    return t && t->kind == FormulaToken::Kind::punct && t->text == p;
  }
  // Counts the recursion that nesting causes, so a long row of "(" or "-" fails with an error
  // before it can exhaust the stack. A failed enter() adds nothing, so leave() is called only
  // after a successful one.
  std::expected<void, SessionError> enter() {
    if (depth_ >= kFormulaMaxDepth) return std::unexpected(formula_syntax_error("the formula is nested too deeply"));
    ++depth_;
    return {};
  }
  void leave() { --depth_; }

  Result binary(FormulaNodePtr left, const std::string& op, FormulaNodePtr right, FormulaNode::Kind kind) {
    auto n = formula_node(kind);
    n->text = op;
    n->children.push_back(std::move(left));
    n->children.push_back(std::move(right));
    return n;
  }

  Result comparison() {
    auto left = sum();
    if (!left) return left;
    // An if, not a loop: comparisons don't chain, and in "1<2<3" the second "<" is left over as an
    // error.
    if (const FormulaToken* t = peek(); t && t->kind == FormulaToken::Kind::compare) {
      const std::string op = t->text;
      ++pos_;
      auto right = sum();
      if (!right) return right;
      return binary(std::move(*left), op, std::move(*right), FormulaNode::Kind::compare);
    }
    return left;
  }

  // Operands of `next` joined left to right by the two operators.
  Result arithmetic_chain(Result (FormulaParser::*next)(), std::string_view op1, std::string_view op2) {
    auto left = (this->*next)();
    if (!left) return left;
    // Joining to the left gives "10-4-3" the value (10-4)-3 = 3. The loop isn't counted in depth_,
    // so a long chain builds a tree as deep as the chain; the formula's length limit bounds that.
    while (peek_punct(op1) || peek_punct(op2)) {
      const std::string op = peek()->text;
      ++pos_;
      auto right = (this->*next)();
      if (!right) return right;
      left = binary(std::move(*left), op, std::move(*right), FormulaNode::Kind::arithmetic);
    }
    return left;
  }

  Result sum() { return arithmetic_chain(&FormulaParser::product, "+", "-"); }
  Result product() { return arithmetic_chain(&FormulaParser::power, "*", "/"); }

  Result power() {
    // The base is a unary, so the sign binds tighter than the power: "-2^2" is (-2)^2 = 4.
    auto left = unary();
    if (!left) return left;
    if (!peek_punct("^")) return left;
    ++pos_;
    if (auto e = enter(); !e) return std::unexpected(e.error());
    // Recursing on the right side makes the operator join to the right, as in 2^3^2 = 2^9 = 512,
    // and it lets an exponent carry a sign, as in 2^-1.
    auto right = power();
    leave();
    if (!right) return right;
    return binary(std::move(*left), "^", std::move(*right), FormulaNode::Kind::arithmetic);
  }

  Result unary() {
    if (peek_punct("+") || peek_punct("-")) {
      const bool minus = peek()->text == "-";
      ++pos_;
      if (auto e = enter(); !e) return std::unexpected(e.error());
      auto inner = unary();
      leave();
      if (!inner || !minus) return inner;
      auto n = formula_node(FormulaNode::Kind::negate);
      n->children.push_back(std::move(*inner));
      return n;
    }
    return primary();
  }

  // Reads one operand. The order of the tests matters for words: a following "(" makes any word a
  // call, then come the directions and TRUE or FALSE, and only what is left is tried as a cell
  // reference.
  Result primary() {
    const FormulaToken* t = peek();
    if (!t) return std::unexpected(formula_syntax_error("the formula ends too soon"));
    if (t->kind == FormulaToken::Kind::number) {
      ++pos_;
      auto n = formula_node(FormulaNode::Kind::number);
      n->number = t->number;
      return n;
    }
    if (t->kind == FormulaToken::Kind::punct && t->text == "(") {
      ++pos_;
      if (auto e = enter(); !e) return std::unexpected(e.error());
      auto inner = comparison();
      leave();
      if (!inner) return inner;
      if (!peek_punct(")")) return std::unexpected(formula_syntax_error("a `(` is missing its `)`"));
      ++pos_;
      return inner;
    }
    if (t->kind != FormulaToken::Kind::word) {
      return std::unexpected(formula_syntax_error(formula_ticks(t->text) + " is in the wrong place"));
    }
    const std::string word = t->text;
    ++pos_;
    if (peek_punct("(")) {
      ++pos_;
      if (auto e = enter(); !e) return std::unexpected(e.error());
      auto call = formula_node(FormulaNode::Kind::call);
      call->text = word;
      // An empty list is accepted here, since TRUE() and FALSE() take no arguments; for the other
      // functions the evaluator refuses it.
      if (peek_punct(")")) {
        ++pos_;
      } else {
        while (true) {
          auto argument = comparison();
          if (!argument) {
            leave();
            return argument;
          }
          call->children.push_back(std::move(*argument));
          if (peek_punct(",")) {
            ++pos_;
            continue;
          }
          if (peek_punct(")")) {
            ++pos_;
            break;
          }
          leave();
          return std::unexpected(formula_syntax_error(formula_ticks(word) + " needs `,` or `)` between its arguments"));
        }
      }
      leave();
      return call;
    }
    static constexpr std::pair<std::string_view, FormulaDirection> kDirections[] = {
        {"ABOVE", FormulaDirection::above},
        {"LEFT", FormulaDirection::left},
        {"RIGHT", FormulaDirection::right},
        {"BELOW", FormulaDirection::below}};
    for (const auto& [name, dir] : kDirections) {
      if (word == name) {
        auto n = formula_node(FormulaNode::Kind::direction);
        n->direction = dir;
        return n;
      }
    }
    // Without parentheses they become calls with no children, so TRUE and TRUE() evaluate alike.
    if (word == "TRUE" || word == "FALSE") {
      auto n = formula_node(FormulaNode::Kind::call);
      n->text = word;
      return n;
    }
    const auto ref = parse_cell_reference(word);
    if (!ref) return std::unexpected(formula_syntax_error(formula_ticks(word) + " isn't a cell reference or a function"));
    if (!peek_punct(":")) {
      auto n = formula_node(FormulaNode::Kind::cell);
      n->text = word;
      n->row = ref->first;
      n->column = ref->second;
      return n;
    }
    ++pos_;
    const FormulaToken* end = peek();
    if (!end || end->kind != FormulaToken::Kind::word) {
      return std::unexpected(formula_syntax_error("a range ends with a cell reference, such as B4"));
    }
    const auto last = parse_cell_reference(end->text);
    if (!last) return std::unexpected(formula_syntax_error(formula_ticks(end->text) + " isn't a cell reference"));
    ++pos_;
    auto n = formula_node(FormulaNode::Kind::range);
    // The corners may be written in any order: "B4:A1" gives rows 0 to 3 and columns 0 to 1, the
    // same as "A1:B4".
    n->row = std::min(ref->first, last->first);
    n->last_row = std::max(ref->first, last->first);
    n->column = std::min(ref->second, last->second);
    n->last_column = std::max(ref->second, last->second);
    return n;
  }

  std::vector<FormulaToken> tokens_;
  std::size_t pos_ = 0;
  std::uint32_t depth_ = 0;
};

using FormulaList = std::vector<double>;
using FormulaValue = std::variant<double, FormulaList>;

// A formula's value as one finite number: a list fails with `list_message`.
std::expected<double, SessionError> formula_number(std::expected<FormulaValue, SessionError> v,
                                                   std::string_view list_message) {
  if (!v) return std::unexpected(v.error());
  if (std::holds_alternative<FormulaList>(*v)) return std::unexpected(formula_syntax_error(std::string(list_message)));
  const double d = std::get<double>(*v);
  // Addition and multiplication aren't checked where they happen, so an overflow to infinity turns
  // into an error here.
  if (!std::isfinite(d)) return std::unexpected(formula_failed("the result is not a number"));
  return d;
}

// Walks the tree for one formula in the cell at row and cell. It keeps a reference to the table, a
// pointer to the document and a view of the language, so these have to outlive it. cells_read_
// grows over the whole formula, so make one evaluator per formula.
class FormulaEvaluator {
public:
  FormulaEvaluator(const Table& t, const Document* doc, std::optional<std::string_view> language, std::size_t row,
                   std::size_t cell)
      : t_(t), doc_(doc), language_(language), row_(row), cell_(cell),
        column_(t.cell_grid_start(row, cell)) {}

  // Gives a single number or, for ranges and directions, a list. Operators take their operands
  // through scalar(), which refuses lists; functions such as SUM collect theirs through numbers().
  std::expected<FormulaValue, SessionError> eval(const FormulaNode& n) {
    switch (n.kind) {
      case FormulaNode::Kind::number:
        return FormulaValue(n.number);
      case FormulaNode::Kind::cell: {
        auto v = counted_read(n.row, n.column);
        if (!v) return std::unexpected(v.error());
        // A direct reference to a cell without a number is an error, while a range leaves such
        // cells out.
        if (!*v) return std::unexpected(formula_failed(n.text + " doesn't hold a number"));
        return FormulaValue(**v);
      }
      case FormulaNode::Kind::range:
        return range(n);
      case FormulaNode::Kind::direction:
        return direction(n.direction);
      case FormulaNode::Kind::negate: {
        auto v = scalar(*n.children[0]);
        if (!v) return std::unexpected(v.error());
        return FormulaValue(-*v);
      }
      case FormulaNode::Kind::arithmetic: {
        auto a = scalar(*n.children[0]);
        if (!a) return std::unexpected(a.error());
        auto b = scalar(*n.children[1]);
        if (!b) return std::unexpected(b.error());
        if (n.text == "+") return FormulaValue(*a + *b);
        if (n.text == "-") return FormulaValue(*a - *b);
        if (n.text == "*") return FormulaValue(*a * *b);
        if (n.text == "/") {
          if (*b == 0) return std::unexpected(formula_failed("division by zero"));
          return FormulaValue(*a / *b);
        }
        const double p = std::pow(*a, *b);
        if (!std::isfinite(p)) return std::unexpected(formula_failed("the result is not a number"));
        return FormulaValue(p);
      }
      case FormulaNode::Kind::compare: {
        auto a = scalar(*n.children[0]);
        if (!a) return std::unexpected(a.error());
        auto b = scalar(*n.children[1]);
        if (!b) return std::unexpected(b.error());
        bool r = false;
        if (n.text == "=") r = *a == *b;
        else if (n.text == "<>") r = *a != *b;
        else if (n.text == "<") r = *a < *b;
        else if (n.text == ">") r = *a > *b;
        else if (n.text == "<=") r = *a <= *b;
        else r = *a >= *b;
        return FormulaValue(r ? 1.0 : 0.0);
      }
      case FormulaNode::Kind::call:
        return call(n);
    }
    return FormulaValue(0.0);
  }

  std::expected<double, SessionError> scalar(const FormulaNode& n) {
    return formula_number(eval(n), "a range can only be used inside a function");
  }

private:
  std::expected<void, SessionError> count(std::uint64_t n) {
    // Saturates, since a wrapped sum would slip under the limit again.
    cells_read_ = cells_read_ > UINT64_MAX - n ? UINT64_MAX : cells_read_ + n;
    if (cells_read_ > kFormulaMaxCellReads) return std::unexpected(formula_failed("Formula too complex"));
    return {};
  }

  // The cell's own language decides how its text is read as a number; the language given to the
  // evaluator stands in when none is found. lang has to live until the parse, as use is a view
  // into it.
  std::optional<double> cell_number(const Cell& c) const {
    std::optional<std::string> lang;
    if (doc_) {
      if (const Paragraph* p = first_nonblank_paragraph(c)) lang = paragraph_language(*doc_, *p);
    }
    const std::optional<std::string_view> use = lang ? std::optional<std::string_view>(*lang) : language_;
    return parse_cell_number(cell_text(c), use);
  }

  std::expected<std::optional<double>, SessionError> counted_read(std::size_t row, std::uint32_t column) {
    if (auto c = count(1); !c) return std::unexpected(c.error());
    // column is a grid column, so any column that a merged cell spans leads to that cell.
    const auto hit = t_.cell_covering(row, column);
    if (!hit) return std::optional<double>();
    return cell_number(t_.rows[row].cells[hit->first]);
  }

  std::expected<FormulaValue, SessionError> range(const FormulaNode& n) {
    FormulaList out;
    if (t_.rows.empty()) return FormulaValue(out);
    // Clipping to the table first keeps a range that ends far below the last row from spending the
    // reading limit on rows that don't exist.
    const std::size_t last_row = std::min<std::size_t>(n.last_row, t_.rows.size() - 1);
    const std::uint32_t columns = t_.grid_columns();
    if (columns == 0) return FormulaValue(out);
    const std::uint32_t last_column = std::min(n.last_column, columns - 1);
    for (std::size_t r = n.row; r <= last_row; ++r) {
      std::optional<std::size_t> previous;
      for (std::uint32_t c = n.column; c <= last_column; ++c) {
        const auto hit = t_.cell_covering(r, c);
        // A cell that spans several columns is taken once per row: in a row whose second cell
        // covers B and C, A1:C1 reads two cells, not three. Skipped places aren't charged.
        if (hit && previous == hit->first) continue;
        if (hit) previous = hit->first;
        auto v = counted_read(r, c);
        if (!v) return std::unexpected(v.error());
        if (*v) out.push_back(**v);
      }
    }
    return FormulaValue(out);
  }

  // Collects the numbers next to the formula's cell, nearest first, without the cell itself. Cells
  // without a number are skipped until the first number; after that the next such cell ends the
  // run. Going up over blank, 5, 7, "Total", 9 gives 5 and 7.
  std::expected<FormulaValue, SessionError> direction(FormulaDirection d) {
    FormulaList out;
    bool started = false;
    auto take = [&](std::optional<double> v) {  // false: the run has ended
      if (v) {
        out.push_back(*v);
        started = true;
        return true;
      }
      return !started;
    };
    if (d == FormulaDirection::above || d == FormulaDirection::below) {
      const bool up = d == FormulaDirection::above;
      for (std::size_t i = 1;; ++i) {
        if (up ? i > row_ : row_ + i >= t_.rows.size()) break;
        // Up and down follow the grid column where the formula's cell starts, since a cell's index
        // can shift from row to row when cells are merged.
        auto v = counted_read(up ? row_ - i : row_ + i, column_);
        if (!v) return std::unexpected(v.error());
        if (!take(*v)) break;
      }
      return FormulaValue(out);
    }
    if (row_ >= t_.rows.size()) return FormulaValue(out);
    const auto& cells = t_.rows[row_].cells;
    // The row is charged as a whole up front, however soon the run ends; the loops then call
    // cell_number() directly so that nothing is counted twice.
    if (auto c = count(cells.size()); !c) return std::unexpected(c.error());
    if (d == FormulaDirection::left) {
      for (std::size_t k = std::min(cell_, cells.size()); k-- > 0;) {
        if (!take(cell_number(cells[k]))) break;
      }
    } else {
      for (std::size_t k = cell_ + 1; k < cells.size(); ++k) {
        if (!take(cell_number(cells[k]))) break;
      }
    }
    return FormulaValue(out);
  }

  // Flattens the arguments into one list, so SUM(A1:A3, 5) adds the cells' numbers and 5 alike.
  std::expected<FormulaList, SessionError> numbers(const FormulaNode& n) {
    FormulaList out;
    for (const FormulaNodePtr& a : n.children) {
      auto v = eval(*a);
      if (!v) return std::unexpected(v.error());
      if (const double* d = std::get_if<double>(&*v)) {
        if (!std::isfinite(*d)) return std::unexpected(formula_failed("the result is not a number"));
        out.push_back(*d);
      } else {
        const FormulaList& l = std::get<FormulaList>(*v);
        out.insert(out.end(), l.begin(), l.end());
      }
    }
    return out;
  }

  // TRUE and FALSE are settled first, as they take no arguments. Then the name is checked before
  // the argument count, so an unknown function is reported as unknown even with empty parentheses.
  std::expected<FormulaValue, SessionError> call(const FormulaNode& n) {
    const std::string& f = n.text;
    const std::size_t argc = n.children.size();
    if (f == "TRUE" || f == "FALSE") {
      if (argc != 0) return std::unexpected(formula_failed(f + " takes no arguments"));
      return FormulaValue(f == "TRUE" ? 1.0 : 0.0);
    }
    static constexpr std::string_view kKnown[] = {"SUM", "AVERAGE", "PRODUCT", "COUNT", "MAX",   "MIN",
                                                  "AND", "OR",      "ABS",     "INT",   "SIGN",  "NOT",
                                                  "MOD", "ROUND",   "IF",      "DEFINED"};
    if (std::find(std::begin(kKnown), std::end(kKnown), f) == std::end(kKnown)) {
      return std::unexpected(formula_failed("unknown formula function " + formula_ticks(f)));
    }
    if (argc == 0) return std::unexpected(formula_syntax_error(f + "() needs an argument"));
    if (f == "IF") {
      if (argc != 3) {
        return std::unexpected(formula_failed(
            "IF takes three arguments: a condition, the value when it is true, and the value when it is false"));
      }
      auto c = scalar(*n.children[0]);
      if (!c) return std::unexpected(c.error());
      // Only the chosen branch is evaluated, so IF(B1=0, 0, A1/B1) gives 0 for a B1 of 0 instead
      // of failing on the division.
      auto v = scalar(*n.children[*c != 0 ? 1 : 2]);
      if (!v) return std::unexpected(v.error());
      return FormulaValue(*v);
    }
    if (f == "DEFINED") {
      if (argc != 1) return std::unexpected(formula_failed("DEFINED takes one argument"));
      // An evaluation error in the argument becomes 0 instead of failing the formula, so
      // DEFINED(1/0) is 0.
      return FormulaValue(eval(*n.children[0]) ? 1.0 : 0.0);
    }
    if (f == "ABS" || f == "INT" || f == "SIGN" || f == "NOT") {
      if (argc != 1) return std::unexpected(formula_failed(f + " takes one argument"));
      auto v = scalar(*n.children[0]);
      if (!v) return std::unexpected(v.error());
      if (f == "ABS") return FormulaValue(std::fabs(*v));
      if (f == "INT") return FormulaValue(std::floor(*v));
      if (f == "SIGN") return FormulaValue(std::signbit(*v) ? -1.0 : 1.0);
      return FormulaValue(*v == 0 ? 1.0 : 0.0);
    }
    if (f == "MOD" || f == "ROUND") {
      if (argc != 2) return std::unexpected(formula_failed(f + " takes two arguments"));
      auto a = scalar(*n.children[0]);
      if (!a) return std::unexpected(a.error());
      auto b = scalar(*n.children[1]);
      if (!b) return std::unexpected(b.error());
      if (f == "MOD") {
        if (*b == 0) return std::unexpected(formula_failed("division by zero"));
        // Rounding the quotient down gives the result the divisor's sign: MOD(-7, 3) = -7 - (-3 *
        // 3) = 2.
        return FormulaValue(*a - std::floor(*a / *b) * *b);
      }
      // The digits are cut to a whole number from -15 to 15; negative ones round left of the
      // point. ROUND(1234, -2) scales by 0.01 to 12.34, rounds to 12 and scales back to 1200.
      const double digits = std::isnan(*b) ? 0 : std::trunc(std::clamp(*b, -15.0, 15.0));
      const double p = std::pow(10.0, digits);
      const double r = std::round(*a * p) / p;
      if (!std::isfinite(r)) return std::unexpected(formula_failed("the result is not a number"));
      return FormulaValue(r);
    }
    auto list = numbers(n);
    if (!list) return std::unexpected(list.error());
    const FormulaList& v = *list;
    if (f == "SUM" || f == "AVERAGE") {
      double sum = 0;
      for (const double d : v) sum += d;
      if (f == "SUM") return FormulaValue(sum);
      return FormulaValue(v.empty() ? 0.0 : sum / static_cast<double>(v.size()));
    }
    if (f == "PRODUCT") {
      double p = 1;
      for (const double d : v) p *= d;
      return FormulaValue(p);
    }
    if (f == "COUNT") return FormulaValue(static_cast<double>(v.size()));
    if (f == "MAX") return FormulaValue(v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()));
    if (f == "MIN") return FormulaValue(v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()));
    // all_of() is true for an empty list, so without this test AND over blank cells would pass.
    if (v.empty()) return std::unexpected(formula_failed(f + " has no numbers to test"));
    if (f == "AND") return FormulaValue(std::all_of(v.begin(), v.end(), [](double d) { return d != 0; }) ? 1.0 : 0.0);
    // Only OR can reach this line. A new name in kKnown needs its own branch above, or it would be
    // evaluated as OR.
    return FormulaValue(std::any_of(v.begin(), v.end(), [](double d) { return d != 0; }) ? 1.0 : 0.0);
  }

  const Table& t_;
  const Document* doc_;
  std::optional<std::string_view> language_;
  std::size_t row_, cell_;
  std::uint32_t column_;
  std::uint64_t cells_read_ = 0;
};

std::optional<std::string> formula_cell_language(const Document& doc, const Cell& c) {
  if (const Paragraph* p = first_nonblank_paragraph(c)) return paragraph_language(doc, *p);
  return std::nullopt;
}

}  // namespace

// Turns a reference into row and column, in that order and both from 0: "B4" gives {3, 1}. Letters
// must come first and digits must follow, with nothing after them.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_cell_reference(std::string_view word) {
  std::size_t i = 0;
  std::uint64_t column = 0;
  while (i < word.size() && ((word[i] >= 'A' && word[i] <= 'Z') || (word[i] >= 'a' && word[i] <= 'z'))) {
    const char c = static_cast<char>(word[i] >= 'a' ? word[i] - 'a' + 'A' : word[i]);
    // Base 26 with digits 1 to 26, as there is no letter for zero: "AB" is 1 * 26 + 2 = 28, index
    // 27.
    column = column * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
    // Checked at every step, so a long run of letters can't overflow the number; the row does the
    // same.
    if (column > TABLE_MAX_COLUMNS) return std::nullopt;
    ++i;
  }
  if (i == 0 || i == word.size()) return std::nullopt;
  std::uint64_t row = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return std::nullopt;
    row = row * 10 + static_cast<std::uint64_t>(word[i] - '0');
    if (row > TABLE_MAX_ROWS) return std::nullopt;
  }
  // Rows are written from 1, so the subtraction below would wrap for A0.
  if (row == 0 || column == 0) return std::nullopt;
  return std::pair{static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(column - 1)};
}

// Runs three stages in order, tokens, tree and evaluation, and the first error ends it. What the
// parser refuses is therefore reported before any cell is read.
std::expected<double, SessionError> evaluate_table_formula(const Table& table, const Document* doc,
                                                           std::optional<std::string_view> language,
                                                           std::size_t row, std::size_t cell,
                                                           std::string_view formula) {
  // Measured in characters and before trimming, so outer spaces count. The limit also bounds the
  // number of tokens.
  if (utf8_count(formula) > kFormulaMaxChars) {
    return std::unexpected(formula_syntax_error("the formula is longer than 512 characters"));
  }
  std::string_view text = trim_unicode_space(formula);
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  auto tokens = formula_tokens(text);
  if (!tokens) return std::unexpected(tokens.error());
  auto tree = FormulaParser(std::move(*tokens)).parse();
  if (!tree) return std::unexpected(tree.error());
  FormulaEvaluator evaluator(table, doc, language, row, cell);
  return formula_number(evaluator.eval(**tree), "a range or ABOVE/LEFT/RIGHT/BELOW needs a function, such as SUM");
}

// Splits the field code at the first "\#": =SUM(ABOVE) \# "0.00" is evaluated without the switch
// and then shown by the picture 0.00. With no picture, or an empty one, the number is written for
// a language.
std::expected<std::string, SessionError> formula_field_result(const Table& table, const Document* doc,
                                                              std::optional<std::string_view> language,
                                                              std::size_t row, std::size_t cell,
                                                              std::string_view code) {
  std::string_view formula = code;
  std::optional<std::string_view> switch_text;
  if (const std::size_t at = code.find("\\#"); at != std::string_view::npos) {
    formula = code.substr(0, at);
    while (!formula.empty() && is_unicode_space(static_cast<unsigned char>(formula.back()))) formula.remove_suffix(1);
    switch_text = code.substr(at);
  }
  auto value = evaluate_table_formula(table, doc, language, row, cell, formula);
  if (!value) return std::unexpected(value.error());
  if (switch_text) {
    std::string_view rest = switch_text->substr(2);
    while (!rest.empty() && is_unicode_space(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
    std::string_view picture;
    if (!rest.empty() && rest.front() == '"') {
      rest.remove_prefix(1);
      picture = rest.substr(0, rest.find('"'));
    } else {
      std::size_t end = 0;
      while (end < rest.size() && !is_unicode_space(static_cast<unsigned char>(rest[end]))) ++end;
      picture = rest.substr(0, end);
    }
    picture = utf8_prefix(picture, 64);
    if (!picture.empty()) return format_number_picture(*value, picture);
  }
  std::optional<std::string> shown;
  if (doc) {
    // The formula's own cell is asked first, then the table's cells in reading order, at most 100
    // of them so that a large table stays cheap, and last the given language.
    if (row < table.rows.size() && cell < table.rows[row].cells.size()) {
      shown = formula_cell_language(*doc, table.rows[row].cells[cell]);
    }
    std::size_t seen = 0;
    for (std::size_t r = 0; !shown && r < table.rows.size() && seen < 100; ++r) {
      for (std::size_t k = 0; !shown && k < table.rows[r].cells.size() && seen < 100; ++k, ++seen) {
        shown = formula_cell_language(*doc, table.rows[r].cells[k]);
      }
    }
  }
  const std::optional<std::string_view> tag = shown ? std::optional<std::string_view>(*shown) : language;
  return format_localized_number(*value, tag);
}

// Up to three sections split by ";" serve values above, below and equal to zero. The chosen one is
// cut into prefix, digit pattern and suffix; the number is rounded and written as plain digits,
// and those are padded, grouped and trimmed to the pattern. Point and comma are fixed, whatever
// the language.
std::string format_number_picture(double value, std::string_view picture) {
  const std::vector<std::string_view> sections = split_at(picture, ';');
  std::string_view section = sections[0];
  bool minus = false;
  double v = value;
  if (value < 0 && sections.size() >= 2) {
    section = sections[1];
    // A section for negative values writes its own sign, so the value goes in without one: -3.5 in
    // "0.00;(0.00)" gives (3.50).
    v = -value;
  } else if (value == 0 && sections.size() >= 3) {
    section = sections[2];
    v = 0;
  } else {
    minus = value < 0;
    v = std::fabs(value);
  }
  const std::size_t first = section.find_first_of("#0");
  if (first == std::string_view::npos) return std::string(section);
  const std::string_view prefix = section.substr(0, first);
  std::size_t end = first;
  while (end < section.size() && std::string_view("#0,.").find(section[end]) != std::string_view::npos) ++end;
  const std::string_view run = section.substr(first, end - first);
  const std::string_view suffix = section.substr(end);
  // A percent sign before or after the digits shows the value in hundredths: 0.256 in "0.0%" gives
  // 25.6%.
  if (prefix.find('%') != std::string_view::npos || suffix.find('%') != std::string_view::npos) v *= 100;
  const std::size_t dot = run.find('.');
  const std::string_view int_pattern = run.substr(0, dot);
  const std::string_view frac_pattern = dot == std::string_view::npos ? std::string_view() : run.substr(dot + 1);
  const std::size_t min_int = std::min<std::size_t>(std::count(int_pattern.begin(), int_pattern.end(), '0'), 64);
  // Both # and 0 allow a decimal; only 0 insists on one. "0.0##" gives at most 3 and at least 1,
  // so 1.5 is written as 1.500 and cut back to 1.5.
  const std::size_t max_dec = std::min<std::size_t>(
      std::count(frac_pattern.begin(), frac_pattern.end(), '0') + std::count(frac_pattern.begin(), frac_pattern.end(), '#'),
      15);
  const std::size_t min_dec = std::count(frac_pattern.begin(), frac_pattern.end(), '0');
  const bool grouping = int_pattern.find(',') != std::string_view::npos;
  const double scale = std::pow(10.0, static_cast<double>(max_dec));
  // round() takes halves away from zero. Left to to_chars(), 2.5 with no decimals would become 2;
  // rounded first, it becomes 3.
  const double rounded = std::round(v * scale) / scale;
  // Scaling a huge value can overflow; then the picture is given up for the plain form.
  if (!std::isfinite(rounded)) return format_localized_number(value, std::nullopt);
  // Enough for the largest double, 309 digits before the point, with the point and 15 decimals.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, static_cast<int>(max_dec));
  const std::string written(buf, res.ptr);
  const std::size_t point = written.find('.');
  std::string int_digits = written.substr(0, point);
  std::string frac_digits = point == std::string::npos ? std::string() : written.substr(point + 1);
  // With only # before the point a lone zero is dropped: 0.5 in "#.00" gives .50.
  if (int_digits == "0" && min_int == 0) int_digits.clear();
  else if (int_digits.size() < min_int) int_digits.insert(0, min_int - int_digits.size(), '0');
  // Comes after the padding so that filled-in zeros are grouped too: 42 in "0,000" becomes 0042
  // and then 0,042.
  if (grouping && int_digits.size() > 3) {
    std::string grouped;
    for (std::size_t i = 0; i < int_digits.size(); ++i) {
      // A comma goes in where a multiple of three digits is left: 1234567 gets one with six and
      // one with three to go, 1,234,567.
      if (i > 0 && (int_digits.size() - i) % 3 == 0) grouped += ',';
      grouped += int_digits[i];
    }
    int_digits = std::move(grouped);
  }
  const std::size_t keep = std::min(max_dec, min_dec);
  while (frac_digits.size() > keep && frac_digits.back() == '0') frac_digits.pop_back();
  std::string out;
  // Tests the rounded value, so -0.001 in "0.00" gives 0.00 without a sign. The sign goes before
  // the prefix: -5 in "$0.00" gives -$5.00.
  if (minus && rounded != 0) out += '-';
  out += prefix;
  out += int_digits;
  if (!frac_digits.empty()) out += "." + frac_digits;
  out += suffix;
  return out;
}

}  // namespace tavix::word
