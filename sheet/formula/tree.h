// The formula tree: the parsed form of every formula.
//
// A tree is a plain value: every child is owned by its parent alone, there
// are no parent links and no sharing inside a tree (text literals share their
// immutable characters, which is invisible). Trees are never changed once
// they are shared (FormulaTree, language.h); a rewrite builds a new tree.
//
// The tree keeps everything needed to print the formula as written:
// parentheses are `Paren` nodes, every row and column keeps its `$`, sheet
// prefixes stay as written, and a range keeps its corners in written order.
//
// No recursion along a spine (DESIGN §8). A formula of 200,000 terms
// `1+1+...` is a left spine 200,000 nodes deep; `A1 A1 A1 ...` and
// `f(1)(1)...` are as deep. The copy, the release (destructor) and the
// equality below work with an explicit stack, so any tree, however deep,
// is copied, compared and freed in constant stack space. Code that walks a
// tree (printer, rewriting, walks, evaluator) must do the same along chains
// that the parser does not bound: Binary operands, Unary and Paren children,
// and Call callees.
//
// Invariants of a tree built by the parser:
//  - `Array` has at least one row; every row has the same number (>= 1) of
//    elements, each a Number, Text, Bool or Error node (`{-1}` holds -1).
//  - A Function name is upper case (ASCII letters only) without the prefixes
//    "_xlfn.", "_xlws.", "_xlfn._xlws."; a user-defined function's name is
//    "_xludf." followed by the upper-cased rest.
//  - A Name is the word as written; after a single sheet prefix it is
//    "Sheet!Word" (sheet unquoted); "_xleta.x" is stored as "X".
//  - `Missing` occurs only as an argument of a Function or Call node.
//  - `Spill` applies only to a `Ref` of kind Cell; a Call's callee is a Name,
//    Function, Call or Paren node.
//  - A `Binary` Range never has two Cell operands whose right one has no
//    sheet prefix: such a pair is one `Ref` of kind Area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/memory/shared.h"
#include "sheet/core/value.h"

namespace tavix {

// Node kinds; the number is the kind's fixed number and the index of the
// payload in FormulaExpr::Payload.
enum class ExprKind : uint8_t {
  Number = 0, Text, Bool, Error, Array, Ref, Name, Structured,
  Unary, Binary, Function, Call, Missing, Paren
};

// The three trim operators; also the payload of the token kind Trim.
enum class TrimKind : uint8_t { Leading = 0, Trailing = 1, All = 2 };

// Codes 0..2 are the trim kinds (UnaryOp(TrimKind) converts).
enum class UnaryOp : uint8_t {
  TrimLeading = 0,   // `.:`
  TrimTrailing = 1,  // `:.`
  TrimAll = 2,       // `.:.`
  Negate = 3,        // prefix `-`
  Plus = 4,          // prefix `+`
  Percent = 5,       // postfix `%`
  Implicit = 6,      // prefix `@`
  Spill = 7,         // postfix `#`
};
constexpr bool is_trim(UnaryOp op) noexcept { return uint8_t(op) <= 2; }
constexpr UnaryOp trim_op(TrimKind k) noexcept { return UnaryOp(uint8_t(k)); }
constexpr TrimKind trim_kind(UnaryOp op) noexcept { return TrimKind(uint8_t(op)); }

enum class BinaryOp : uint8_t {
  Add = 0, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Gt, Le, Ge,
  Range,      // `:`
  Union,      // `,` inside parentheses
  Intersect,  // a blank
};

// An immutable, shared text: copying adds a reference.
class SharedText {
public:
  SharedText() : v_(Value::text_from_str({})) {}
  explicit SharedText(std::string_view s) : v_(Value::text_from_str(s)) {}
  explicit SharedText(std::string&& s) : v_(Value::text(std::move(s))) {}

  std::string_view view() const noexcept { return v_.as_text(); }
  // The text as a cell value (one more reference, no copy).
  const Value& value() const noexcept { return v_; }

  bool empty() const noexcept { return view().empty(); }

  friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
    return a.view() == b.view();
  }
  friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.view() == b; }

private:
  Value v_;
};

// One corner of a reference. `row_abs`: a `$` before the row number;
// `col_abs`: a `$` before the column letters.
struct CellAddr {
  uint32_t row = 0;  // 0..1048575
  uint32_t col = 0;  // 0..16383
  bool row_abs = false;
  bool col_abs = false;

  friend bool operator==(const CellAddr&, const CellAddr&) = default;
};

// The sheet prefix as written (quotes removed, doubled apostrophes undone).
// The names sit behind one shared, immutable block, so a reference without
// a prefix costs one null pointer and copying a prefixed one adds a count.
class SheetSpec {
public:
  enum class Kind : uint8_t { None = 0, Single = 1, Range = 2 };

  SheetSpec() noexcept = default;
  static SheetSpec none() noexcept { return {}; }
  static SheetSpec single(std::string name) { return SheetSpec(Kind::Single, std::move(name), {}); }
  static SheetSpec range(std::string a, std::string b) { return SheetSpec(Kind::Range, std::move(a), std::move(b)); }

  Kind kind() const noexcept { return p_ ? p_->kind : Kind::None; }
  bool is_none() const noexcept { return !p_; }
  // Single: the sheet; Range: the first sheet; None: empty.
  const std::string& first() const noexcept { return p_ ? p_->first : empty_name(); }
  // Range: the last sheet; empty otherwise.
  const std::string& last() const noexcept { return p_ ? p_->last : empty_name(); }

  friend bool operator==(const SheetSpec& a, const SheetSpec& b) noexcept {
    if (a.p_ == b.p_) return true;
    return a.kind() == b.kind() && a.first() == b.first() && a.last() == b.last();
  }

private:
  struct Names : Counted {
    Names(Kind k, std::string a, std::string b) : kind(k), first(std::move(a)), last(std::move(b)) {}
    Kind kind;
    std::string first;
    std::string last;
  };
  SheetSpec(Kind k, std::string a, std::string b) : p_(Shared<Names>::make(k, std::move(a), std::move(b))) {}
  static const std::string& empty_name() noexcept {
    static const std::string empty;
    return empty;
  }

  Shared<Names> p_;
};

enum class RefKind : uint8_t { Cell = 0, Area = 1, Rows = 2, Cols = 3 };

// The payload of a Ref node. One layout serves the four kinds, so that a
// row shift treats `start.row`/`end.row` alike for every kind:
//  - Cell: `start` is the cell; `end` equals `start`.
//  - Area: `start` and `end` are the corners as written (`C5:A1` stays).
//  - Rows: first = start.row, last = end.row, first_abs = start.row_abs,
//          last_abs = end.row_abs; the column fields are 0 and false.
//  - Cols: first = start.col, last = end.col, first_abs = start.col_abs,
//          last_abs = end.col_abs; the row fields are 0 and false.
// Build with the factories, which keep the unused fields as stated. The
// equality compares only the fields the kind uses, so a rewrite that moves
// a Cell's `start` and leaves a stale `end` still compares right.
struct Reference {
  SheetSpec sheet;
  RefKind kind = RefKind::Cell;
  CellAddr start;
  CellAddr end;

  static Reference cell(CellAddr a, SheetSpec s = {}) { return {std::move(s), RefKind::Cell, a, a}; }
  static Reference area(CellAddr a, CellAddr b, SheetSpec s = {}) { return {std::move(s), RefKind::Area, a, b}; }
  static Reference rows(uint32_t first, uint32_t last, bool first_abs, bool last_abs, SheetSpec s = {}) {
    return {std::move(s), RefKind::Rows, {first, 0, first_abs, false}, {last, 0, last_abs, false}};
  }
  static Reference cols(uint32_t first, uint32_t last, bool first_abs, bool last_abs, SheetSpec s = {}) {
    return {std::move(s), RefKind::Cols, {0, first, false, first_abs}, {0, last, false, last_abs}};
  }

  // Rows/Cols bounds.
  uint32_t first() const noexcept { return kind == RefKind::Cols ? start.col : start.row; }
  uint32_t last() const noexcept { return kind == RefKind::Cols ? end.col : end.row; }
  bool first_abs() const noexcept { return kind == RefKind::Cols ? start.col_abs : start.row_abs; }
  bool last_abs() const noexcept { return kind == RefKind::Cols ? end.col_abs : end.row_abs; }

  friend bool operator==(const Reference& a, const Reference& b) noexcept {
    if (a.kind != b.kind || !(a.sheet == b.sheet)) return false;
    switch (a.kind) {
      case RefKind::Cell: return a.start == b.start;
      case RefKind::Area: return a.start == b.start && a.end == b.end;
      case RefKind::Rows:
      case RefKind::Cols: break;
    }
    return a.first() == b.first() && a.last() == b.last() && a.first_abs() == b.first_abs() &&
           a.last_abs() == b.last_abs();
  }
};

enum class TableItem : uint8_t { All = 0, Data = 1, Headers = 2, Totals = 3, ThisRow = 4 };

// A table reference such as `Sales[[#Data],[Amount]]`.
struct StructuredRef {
  std::string table;                       // as written; empty for `[@Amount]`
  std::vector<TableItem> items;            // in written order, repeats kept
  std::optional<std::string> first_column; // escape apostrophes removed
  std::optional<std::string> last_column;  // only with first_column

  friend bool operator==(const StructuredRef&, const StructuredRef&) = default;
};

class FormulaExpr;

// Payloads of the composite kinds. The owned children (unique_ptr) are
// never null in a finished tree.
struct ArrayNode {
  std::vector<std::vector<FormulaExpr>> rows;
};
struct NameNode {
  SharedText name;
};
struct UnaryNode {
  std::unique_ptr<FormulaExpr> child;
  UnaryOp op = UnaryOp::Negate;
};
struct BinaryNode {
  std::unique_ptr<FormulaExpr> left;
  std::unique_ptr<FormulaExpr> right;
  BinaryOp op = BinaryOp::Add;
};
struct FunctionNode {
  SharedText name;
  std::vector<FormulaExpr> args;
};
struct CallNode {
  std::vector<FormulaExpr> args;
  std::unique_ptr<FormulaExpr> callee;
};
struct MissingNode {};
struct ParenNode {
  std::unique_ptr<FormulaExpr> child;
};

// One node of the tree.
class FormulaExpr {
public:
  // The alternative's index is the kind number. StructuredRef is boxed to
  // keep every node small; a null box never occurs in a finished tree.
  using Payload = std::variant<double, SharedText, bool, CellError, ArrayNode, Reference, NameNode,
                               std::unique_ptr<StructuredRef>, UnaryNode, BinaryNode, FunctionNode,
                               CallNode, MissingNode, ParenNode>;

  // A Missing node.
  FormulaExpr() noexcept : payload(std::in_place_index<12>) {}

  // The owned children (operands, callees, parenthesised expressions) come
  // from a pool of node-sized records (tree.cpp): a file of a million new
  // formula texts parses millions of nodes, which one heap allocation each
  // would make as many calls and malloc headers.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  // Recursive down to a fixed depth, iterative below it, so any tree is
  // released in bounded stack space and an ordinary one at the cost of its
  // nodes alone.
  ~FormulaExpr() {
    if (may_have_children()) release_children();
  }
  FormulaExpr(FormulaExpr&&) noexcept = default;
  FormulaExpr& operator=(FormulaExpr&& o) noexcept;
  // Deep copy, iterative (text payloads gain a reference).
  FormulaExpr(const FormulaExpr& o);
  FormulaExpr& operator=(const FormulaExpr& o);

  // Builders.
  static FormulaExpr number(double d) { return FormulaExpr(Payload(std::in_place_index<0>, d)); }
  static FormulaExpr text(std::string_view s) { return FormulaExpr(Payload(std::in_place_index<1>, SharedText(s))); }
  static FormulaExpr text(SharedText s) { return FormulaExpr(Payload(std::in_place_index<1>, std::move(s))); }
  static FormulaExpr boolean(bool b) { return FormulaExpr(Payload(std::in_place_index<2>, b)); }
  static FormulaExpr error(CellError e) { return FormulaExpr(Payload(std::in_place_index<3>, e)); }
  static FormulaExpr array(std::vector<std::vector<FormulaExpr>> rows);
  static FormulaExpr ref(Reference r) { return FormulaExpr(Payload(std::in_place_index<5>, std::move(r))); }
  static FormulaExpr name(std::string_view n) { return FormulaExpr(Payload(std::in_place_index<6>, NameNode{SharedText(n)})); }
  static FormulaExpr structured(StructuredRef s);
  static FormulaExpr unary(UnaryOp op, FormulaExpr&& child);
  static FormulaExpr binary(BinaryOp op, FormulaExpr&& left, FormulaExpr&& right);
  static FormulaExpr function(std::string_view name, std::vector<FormulaExpr> args);
  static FormulaExpr function(SharedText name, std::vector<FormulaExpr> args);
  static FormulaExpr call(FormulaExpr&& callee, std::vector<FormulaExpr> args);
  static FormulaExpr missing() { return FormulaExpr(); }
  static FormulaExpr paren(FormulaExpr&& child);

  ExprKind kind() const noexcept { return ExprKind(payload.index()); }
  bool is(ExprKind k) const noexcept { return kind() == k; }

  // Payload access; each requires the matching kind.
  double as_number() const noexcept { return *std::get_if<0>(&payload); }
  std::string_view as_text() const noexcept { return std::get_if<1>(&payload)->view(); }
  const SharedText& as_shared_text() const noexcept { return *std::get_if<1>(&payload); }
  bool as_bool() const noexcept { return *std::get_if<2>(&payload); }
  CellError as_error() const noexcept { return *std::get_if<3>(&payload); }
  const ArrayNode& as_array() const noexcept { return *std::get_if<4>(&payload); }
  const Reference& as_ref() const noexcept { return *std::get_if<5>(&payload); }
  std::string_view as_name() const noexcept { return std::get_if<6>(&payload)->name.view(); }
  const StructuredRef& as_structured() const noexcept { return **std::get_if<7>(&payload); }
  const UnaryNode& as_unary() const noexcept { return *std::get_if<8>(&payload); }
  const BinaryNode& as_binary() const noexcept { return *std::get_if<9>(&payload); }
  const FunctionNode& as_function() const noexcept { return *std::get_if<10>(&payload); }
  const CallNode& as_call() const noexcept { return *std::get_if<11>(&payload); }
  const ParenNode& as_paren() const noexcept { return *std::get_if<13>(&payload); }

  ArrayNode& as_array() noexcept { return *std::get_if<4>(&payload); }
  Reference& as_ref() noexcept { return *std::get_if<5>(&payload); }
  StructuredRef& as_structured() noexcept { return **std::get_if<7>(&payload); }
  UnaryNode& as_unary() noexcept { return *std::get_if<8>(&payload); }
  BinaryNode& as_binary() noexcept { return *std::get_if<9>(&payload); }
  FunctionNode& as_function() noexcept { return *std::get_if<10>(&payload); }
  CallNode& as_call() noexcept { return *std::get_if<11>(&payload); }
  ParenNode& as_paren() noexcept { return *std::get_if<13>(&payload); }

  // Structural equality, iterative: same shape, kinds and payloads
  // (numbers as doubles, so a NaN equals nothing; texts and names by bytes).
  friend bool operator==(const FormulaExpr& a, const FormulaExpr& b);

  // Moves every direct child of this node (owned operands, argument and
  // array elements) to the end of `out`, leaving this node childless. The
  // building block of iterative release; also handy for rewrites that
  // consume a tree.
  void take_children(std::vector<FormulaExpr>& out);
  // True when this node has at least one child.
  bool has_children() const noexcept;

  Payload payload;

private:
  explicit FormulaExpr(Payload p) noexcept : payload(std::move(p)) {}
  // The kinds that hold children: Array, Unary, Binary, Function, Call, Paren.
  bool may_have_children() const noexcept {
    constexpr unsigned kComposite = (1u << 4) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11) | (1u << 13);
    return (kComposite >> payload.index()) & 1u;
  }
  // True when some child has children of its own: only then can releasing
  // this node go deeper than one level.
  bool has_grandchildren() const noexcept;
  // Releases the children (see tree.cpp).
  void release_children() noexcept;
  // The iterative release of a deep subtree (see tree.cpp).
  void release_deep() noexcept;
};

// The node is a tag and the largest payload (a reference or a function
// call); a million formulas keep millions of nodes.
static_assert(sizeof(FormulaExpr) <= 48);

// Number of nodes of a tree (iterative); for tests and sizing.
size_t count_nodes(const FormulaExpr& root);

}  // namespace tavix
