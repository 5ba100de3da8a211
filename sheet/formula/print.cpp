#include "sheet/formula/print.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/core/text.h"
#include "sheet/formula/node_stack.h"
#include "sheet/formula/reference_words.h"
#include "sheet/formula/tokenizer.h"

namespace tavix {

namespace {

// One entry of the printer's stack: a node still to print, or a fixed piece
// of text (a closing bracket, a separator, an operator) to append when the
// entries above it are done.
struct PrintTask {
  const FormulaExpr* node;
  const char* text;
  uint32_t len;
  // The text is the operator of a range (":" or a trim) whose right operand
  // follows (see below).
  bool range_operator;
};

PrintTask node_task(const FormulaExpr* e) { return {e, nullptr, 0, false}; }
PrintTask text_task(std::string_view s) { return {nullptr, s.data(), uint32_t(s.size()), false}; }
// A range operator keeps its left operand, whose last word may pair with
// the first word of the right one.
PrintTask range_operator_task(std::string_view s, const FormulaExpr* left) {
  return {left, s.data(), uint32_t(s.size()), true};
}

// `A1:'Sheet2'!B2` is a range between two references, but written with a
// bare prefix, `A1:Sheet2!B2`, it reads back as a 3-D reference to the
// sheets A1 to Sheet2 (a word, ":", a word and "!" always form a 3-D
// prefix). So a sheet prefix written straight after a range operator that
// follows a word is always quoted.
bool ends_with_word_char(std::string_view out) {
  if (out.empty()) return false;
  size_t start = out.size() - 1;
  // Back to the first byte of the last UTF-8 character.
  while (start > 0 && out.size() - start < 4 && (uint8_t(out[start]) & 0xC0) == 0x80) --start;
  size_t len = 1;
  char32_t c = decode_utf8_at(out, start, len);
  return start + len == out.size() && is_formula_word_char(c);
}

// True when `out` ends with an ASCII word of the shape of a cell, column or
// row reference (`$?L{1,3}$?D*` or `$?D+`), which the tokenizer splits from
// a "." that follows it.
bool ends_with_reference_shape(std::string_view out) {
  size_t i = out.size();
  size_t digits = 0, letters = 0;
  while (i > 0 && out[i - 1] >= '0' && out[i - 1] <= '9') --i, ++digits;
  if (i > 0 && out[i - 1] == '$' && digits > 0) --i;
  while (i > 0 && ((out[i - 1] | 0x20) >= 'a' && (out[i - 1] | 0x20) <= 'z')) --i, ++letters;
  if (letters > 3 || (letters == 0 && digits == 0)) return false;
  if (i > 0 && out[i - 1] == '$') --i;
  // The word must start here: nothing of a longer word before it.
  return i == 0 || !ends_with_word_char(out.substr(0, i));
}

// A blank before a range operator, which the parser drops, where the text
// before it would otherwise swallow the operator: digits that start a token
// (`1:3` reads as rows 1 to 3, `1 :3` as a range of two numbers); a word
// ending in "." (`ab.:x` splits as `ab` and `.:`); and any word before an
// operator starting with "." (a word takes in the "." of `.:`).
bool needs_blank_before_range(std::string_view out, std::string_view op) {
  if (out.empty()) return false;
  const char last = out.back();
  if (last == '.') return true;
  if (op.front() == '.' && ends_with_word_char(out) && !ends_with_reference_shape(out)) return true;
  if (last < '0' || last > '9') return false;
  size_t i = out.size();
  while (i > 0 && out[i - 1] >= '0' && out[i - 1] <= '9') --i;
  // The "." of a trim operator (`x:.3`) ends the operator, not a word.
  if (i >= 2 && out[i - 1] == '.' && out[i - 2] == ':') return true;
  return i == 0 || !ends_with_word_char(out.substr(0, i));
}

std::string_view binary_op_text(BinaryOp op) {
  switch (op) {
    case BinaryOp::Add: return "+";
    case BinaryOp::Sub: return "-";
    case BinaryOp::Mul: return "*";
    case BinaryOp::Div: return "/";
    case BinaryOp::Pow: return "^";
    case BinaryOp::Concat: return "&";
    case BinaryOp::Eq: return "=";
    case BinaryOp::Ne: return "<>";
    case BinaryOp::Lt: return "<";
    case BinaryOp::Gt: return ">";
    case BinaryOp::Le: return "<=";
    case BinaryOp::Ge: return ">=";
    case BinaryOp::Range: return ":";
    case BinaryOp::Union: return ",";
    case BinaryOp::Intersect: return " ";
  }
  return "?";
}

std::string_view trim_text(UnaryOp op) {
  switch (op) {
    case UnaryOp::TrimLeading: return ".:";
    case UnaryOp::TrimTrailing: return ":.";
    default: return ".:.";
  }
}

// The tail of the function form of a trim over something that is not a
// range: TRIMRANGE(child,k,k) with k 1, 2 or 3 for leading, trailing, all.
std::string_view trimrange_tail(UnaryOp op) {
  switch (op) {
    case UnaryOp::TrimLeading: return ",1,1)";
    case UnaryOp::TrimTrailing: return ",2,2)";
    default: return ",3,3)";
  }
}


// A row bound, a column bound or a cell is written into a small buffer
// first and appended at once. A row needs at most 11 bytes, a column 8
// (any 32-bit number, though only 1048576 rows and 16384 columns exist).
constexpr size_t kCellTextRoom = 24;

char* write_row(char* p, uint32_t row, bool abs) {
  if (abs) *p++ = '$';
  return std::to_chars(p, p + 10, uint64_t(row) + 1).ptr;
}

char* write_col(char* p, uint32_t col, bool abs) {
  if (abs) *p++ = '$';
  // The letters in bijective base 26, found from the last one backwards.
  char letters[8];
  char* q = letters + sizeof letters;
  for (uint64_t v = uint64_t(col) + 1; v > 0; v = (v - 1) / 26) *--q = char('A' + (v - 1) % 26);
  return std::copy(q, letters + sizeof letters, p);
}

void append_row(std::string& out, uint32_t row, bool abs) {
  char buf[kCellTextRoom];
  out.append(buf, size_t(write_row(buf, row, abs) - buf));
}

void append_col(std::string& out, uint32_t col, bool abs) {
  char buf[kCellTextRoom];
  out.append(buf, size_t(write_col(buf, col, abs) - buf));
}

void append_cell(std::string& out, const CellAddr& a) {
  char buf[kCellTextRoom];
  char* end = write_row(write_col(buf, a.col, a.col_abs), a.row, a.row_abs);
  out.append(buf, size_t(end - buf));
}

void append_quoted(std::string& out, std::string_view name) {
  out += '\'';
  append_doubled(out, name, '\'');
  out += '\'';
}

void append_sheet_name(std::string& out, std::string_view name, bool force_quotes) {
  if (force_quotes || sheet_name_needs_quotes(name)) {
    append_quoted(out, name);
  } else {
    out += name;
  }
}

void append_sheet_prefix(std::string& out, const SheetSpec& s, bool force_quotes) {
  switch (s.kind()) {
    case SheetSpec::Kind::None: return;
    case SheetSpec::Kind::Single:
      append_sheet_name(out, s.first(), force_quotes);
      out += '!';
      return;
    case SheetSpec::Kind::Range:
      // A 3-D prefix is quoted as a whole: 'Q 1:Q4'!B2.
      if (force_quotes || sheet_name_needs_quotes(s.first()) || sheet_name_needs_quotes(s.last())) {
        out += '\'';
        append_doubled(out, s.first(), '\'');
        out += ':';
        append_doubled(out, s.last(), '\'');
        out += "'!";
      } else {
        out += s.first();
        out += ':';
        out += s.last();
        out += '!';
      }
      return;
  }
}

// A reference after its sheet prefix; `sep` joins the corners or bounds
// (":" or the text of a trim operator).
void append_reference(std::string& out, const Reference& r, std::string_view sep, bool force_quotes) {
  append_sheet_prefix(out, r.sheet, force_quotes);
  switch (r.kind) {
    case RefKind::Cell:
      append_cell(out, r.start);
      return;
    case RefKind::Area:
      append_cell(out, r.start);
      out += sep;
      append_cell(out, r.end);
      return;
    case RefKind::Rows:
      append_row(out, r.start.row, r.start.row_abs);
      out += sep;
      append_row(out, r.end.row, r.end.row_abs);
      return;
    case RefKind::Cols:
      append_col(out, r.start.col, r.start.col_abs);
      out += sep;
      append_col(out, r.end.col, r.end.col_abs);
      return;
  }
}

// The reference just appended to `out` with ":" as a PrintedRef: its text
// after the sheet prefix, which is as long as its corners and separator.
PrintedRef cell_part_of(const std::string& out, const Reference& r) {
  std::string tail;
  append_reference(tail, Reference{SheetSpec::none(), r.kind, r.start, r.end}, ":", false);
  return {out.size() - tail.size(), out.size(), &r, true};
}

// A stored `Sheet!Word` name: the sheet part ends at the last "!".
void append_name(std::string& out, std::string_view name, bool force_quotes) {
  size_t bang = name.rfind('!');
  if (bang == std::string_view::npos) {
    out += name;
    return;
  }
  append_sheet_name(out, name.substr(0, bang), force_quotes);
  out += name.substr(bang);
}

std::string_view item_text(TableItem item) {
  switch (item) {
    case TableItem::All: return "[#All]";
    case TableItem::Data: return "[#Data]";
    case TableItem::Headers: return "[#Headers]";
    case TableItem::Totals: return "[#Totals]";
    case TableItem::ThisRow: return "[#This Row]";
  }
  return "[#All]";
}

// Apostrophes are doubled and "[", "]", "#" get an apostrophe before them;
// the escape apostrophes themselves are never escaped again.
void append_escaped_column(std::string& out, std::string_view name) {
  for (char c : name) {
    if (c == '\'' || c == '[' || c == ']' || c == '#') out += '\'';
    out += c;
  }
}

bool has_outer_white_space(std::string_view name) { return trim_unicode(name).size() != name.size(); }

bool is_ascii_alnum(char c) { return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// Writes `d` when its General text is quick to find, and says whether it
// did. The General text is `d` rounded to 15 significant digits in fixed
// notation for 1e-9 <= |d| < 1e15, trailing zeros dropped.
//  - A whole number in that range is below 2^53: its digits are exact.
//  - Otherwise, a decimal S of at most 15 significant digits that reads back
//    as `d` is its General text: `d` lies within half a unit in the 17th
//    digit of S, far nearer than half a unit in the 15th, so rounding `d`
//    to 15 digits gives S. With k decimals, S is m / 10^k for a whole m
//    below 10^15; m and 10^k (k <= 22) are exact doubles and their quotient
//    is correctly rounded, so it equals `d` exactly when S reads back as
//    `d`. The fewest decimals that pass leave no trailing zero.
// The rest (more digits, exponent form) goes through the General writer.
bool append_short_number(std::string& out, double d) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double mag = std::fabs(d);
  if (d == 0) {  // either sign
    out += '0';
    return true;
  }
  if (!(mag >= 1e-9 && mag < 1e15)) return false;
  char digits[24];
  if (d == std::trunc(d)) {
    auto r = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(d));
    out.append(digits, size_t(r.ptr - digits));
    return true;
  }
  for (size_t k = 1; k < std::size(kPow10); ++k) {
    const double m = std::round(mag * kPow10[k]);
    if (m >= 1e15) return false;
    if (m / kPow10[k] != mag) continue;
    auto r = std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(m));
    size_t len = size_t(r.ptr - digits);
    // (m has no trailing zero, or k - 1 decimals would have passed; this
    // only makes sure.)
    while (k > 1 && digits[len - 1] == '0') --len, --k;
    if (d < 0) out += '-';
    if (len <= k) {
      out += "0.";
      out.append(k - len, '0');
      out.append(digits, len);
    } else {
      out.append(digits, len - k);
      out += '.';
      out.append(digits + len - k, k);
    }
    return true;
  }
  return false;
}

// A number as the General style writes it, with two exceptions that keep
// the text reading back as the same value: a non-finite number (a literal
// too large, `1e400`) is the error it evaluates to, never "0"; and a number
// whose 15-digit form rounds past the largest double keeps all its digits.
void append_number(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += error_literal(CellError::Num);
    return;
  }
  if (append_short_number(out, d)) return;
  std::string text = format_general_number(d);
  if (std::fabs(d) > 1e308) {
    double back = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), back);
    if (r.ec != std::errc()) {
      char buf[32];
      auto w = std::to_chars(buf, buf + sizeof buf, d);
      text.assign(buf, w.ptr);
    }
  }
  out += text;
}

// A name that, written bare, would read back as something else: a cell
// (`_xleta.LOG10` is the name LOG10, bare it is a cell), a boolean, a
// number, nothing at all, or a name that keeps its own "_xleta." prefix.
// (Beside a range operator a column or row bound may pair with the word on
// the other side, `A:B`; print_node decides that.)
bool name_needs_eta_prefix(std::string_view name) {
  if (name.empty() || is_ascii_digit(name[0])) return true;
  if (name.size() > 1 && name[0] == '.' && is_ascii_digit(name[1])) return true;
  if (equals_ascii_caseless(name, "TRUE") || equals_ascii_caseless(name, "FALSE")) return true;
  if (name.size() >= 7 && equals_ascii_caseless(name.substr(0, 7), "_xleta.")) return true;
  return parse_cell_word(name).has_value();
}

// True when the words `a` and `b`, written `a:b`, read as one reference:
// two column bounds, two row bounds or two cells.
bool words_pair(std::string_view a, std::string_view b) {
  if (parse_cell_word(a) && parse_cell_word(b)) return true;
  if (parse_column_bound(a) && parse_column_bound(b)) return true;
  return parse_row_bound(a) && parse_row_bound(b);
}

// The prefix a stored function name needs to read back as itself: the
// empty name (from `_xlfn.()`), a name starting with a digit, and a name
// that still starts with one of the prefixes the parser strips.
std::string_view function_prefix(std::string_view name) {
  // A name starting with a digit (`_xlfn.7X(`) would read as a number.
  if (name.empty() || is_ascii_digit(name[0]) || (name.size() > 1 && name[0] == '.' && is_ascii_digit(name[1]))) {
    return "_xlfn.";
  }
  if (name.size() >= 6 && (equals_ascii_caseless(name.substr(0, 6), "_xlfn.") ||
                           equals_ascii_caseless(name.substr(0, 6), "_xlws."))) {
    // "_xlws." and not "_xlfn.": "_xlfn._XLWS.X" would lose twelve bytes.
    return "_xlws.";
  }
  return {};
}

enum class TrimForm { Bare, Reference, Range, Function };

char first_byte(const FormulaExpr* e);

// How a trim node is written. The range form needs the right operand to
// start with a letter, a digit or "$" after ":." and ".:.": the tokenizer
// reads the trim operator only then (`x:.#REF!` would read back as a
// colon and a stray point).
TrimForm trim_form(UnaryOp op, const FormulaExpr& child) {
  if (child.is(ExprKind::Error)) return TrimForm::Bare;
  if (child.is(ExprKind::Ref) && child.as_ref().kind != RefKind::Cell) return TrimForm::Reference;
  if (child.is(ExprKind::Binary) && child.as_binary().op == BinaryOp::Range) {
    if (op == UnaryOp::TrimLeading) return TrimForm::Range;
    const char c = first_byte(child.as_binary().right.get());
    return is_ascii_alnum(c) || c == '$' ? TrimForm::Range : TrimForm::Function;
  }
  return TrimForm::Function;
}

// The first byte the printer writes for `e`, or 0 when it writes nothing.
// Only its class matters to the callers (a letter, a digit, "$", ".", or
// punctuation).
char first_byte(const FormulaExpr* e) {
  while (e != nullptr) {
    switch (e->kind()) {
      case ExprKind::Number: {
        const double d = e->as_number();
        if (!std::isfinite(d)) return '#';
        return d < 0 ? '-' : '0';
      }
      case ExprKind::Text: return '"';
      case ExprKind::Bool: return 'T';
      case ExprKind::Error: return '#';
      case ExprKind::Array: return '{';
      case ExprKind::Ref: {
        const Reference& r = e->as_ref();
        // A prefix straight after a range operator may be quoted (see
        // ends_with_word_char), so any prefix counts as a quote.
        if (!r.sheet.is_none()) return '\'';
        if (r.kind == RefKind::Rows) return r.start.row_abs ? '$' : '1';
        return r.start.col_abs ? '$' : 'A';
      }
      case ExprKind::Name: {
        const std::string_view n = e->as_name();
        const size_t bang = n.rfind('!');
        if (bang != std::string_view::npos) return '\'';
        return name_needs_eta_prefix(n) ? '_' : n[0];
      }
      case ExprKind::Structured: {
        const auto* s = std::get_if<7>(&e->payload)->get();
        if (s == nullptr) return 0;
        return s->table.empty() ? '[' : s->table[0];
      }
      case ExprKind::Unary: {
        const UnaryNode& u = e->as_unary();
        if (!u.child) return 0;
        if (is_trim(u.op)) {
          switch (trim_form(u.op, *u.child)) {
            case TrimForm::Bare:
            case TrimForm::Reference: e = u.child.get(); continue;
            case TrimForm::Range: e = u.child->as_binary().left.get(); continue;
            case TrimForm::Function: return 'T';
          }
        }
        switch (u.op) {
          case UnaryOp::Negate: return '-';
          case UnaryOp::Plus: return '+';
          case UnaryOp::Implicit: return '@';
          default: e = u.child.get(); continue;
        }
      }
      case ExprKind::Binary: e = e->as_binary().left.get(); continue;
      case ExprKind::Function: {
        const std::string_view n = e->as_function().name.view();
        return function_prefix(n).empty() ? n[0] : '_';
      }
      case ExprKind::Call: e = e->as_call().callee.get(); continue;
      case ExprKind::Missing: return 0;
      case ExprKind::Paren: return '(';
    }
    return 0;
  }
  return 0;
}

// The word the printer writes first for `e` when it starts with a bare
// reference word (a cell, an area's first cell, a column or row bound, a
// whole number, a name written without a prefix); empty otherwise.
std::string first_word(const FormulaExpr* e) {
  while (e != nullptr) {
    switch (e->kind()) {
      case ExprKind::Number: {
        const double d = e->as_number();
        if (!(d >= 1 && d < 1e15) || d != std::floor(d)) return {};
        return format_general_number(d);
      }
      case ExprKind::Ref: {
        const Reference& r = e->as_ref();
        if (!r.sheet.is_none()) return {};
        std::string out;
        if (r.kind == RefKind::Rows) {
          append_row(out, r.start.row, r.start.row_abs);
        } else if (r.kind == RefKind::Cols) {
          append_col(out, r.start.col, r.start.col_abs);
        } else {
          append_cell(out, r.start);
        }
        return out;
      }
      case ExprKind::Name: {
        const std::string_view n = e->as_name();
        if (n.find('!') != std::string_view::npos || name_needs_eta_prefix(n)) return {};
        return std::string(n);
      }
      case ExprKind::Structured: {
        // The table name is a word of its own to the tokenizer.
        const auto* t = std::get_if<7>(&e->payload)->get();
        return t != nullptr ? t->table : std::string();
      }
      case ExprKind::Unary: {
        const UnaryNode& u = e->as_unary();
        if (!u.child) return {};
        if (is_trim(u.op)) {
          switch (trim_form(u.op, *u.child)) {
            case TrimForm::Bare:
            case TrimForm::Reference: e = u.child.get(); continue;
            case TrimForm::Range: e = u.child->as_binary().left.get(); continue;
            case TrimForm::Function: return {};
          }
        }
        if (u.op == UnaryOp::Percent || u.op == UnaryOp::Spill) {
          e = u.child.get();
          continue;
        }
        return {};
      }
      case ExprKind::Binary: e = e->as_binary().left.get(); continue;
      case ExprKind::Call: e = e->as_call().callee.get(); continue;
      default: return {};
    }
  }
  return {};
}

// The word the printer writes last for `e` when it ends with a bare
// reference word that nothing paired yet (a cell, a name written without a
// prefix); empty otherwise. An area, a column or row range
// ends with a word already paired with the one before it.
std::string last_word(const FormulaExpr* e) {
  while (e != nullptr) {
    switch (e->kind()) {
      // A number before a range operator gets a blank (see
      // needs_blank_before_range), which keeps it a number.
      case ExprKind::Number: return {};
      case ExprKind::Ref: {
        const Reference& r = e->as_ref();
        if (r.kind != RefKind::Cell) return {};
        std::string out;
        append_cell(out, r.start);
        return out;
      }
      case ExprKind::Name: {
        const std::string_view n = e->as_name();
        const size_t bang = n.rfind('!');
        const std::string_view rest = bang == std::string_view::npos ? n : n.substr(bang + 1);
        if (bang == std::string_view::npos && name_needs_eta_prefix(n)) return {};
        return std::string(rest);
      }
      case ExprKind::Unary: {
        const UnaryNode& u = e->as_unary();
        if (!u.child) return {};
        if (is_trim(u.op)) {
          switch (trim_form(u.op, *u.child)) {
            case TrimForm::Bare: e = u.child.get(); continue;
            case TrimForm::Range: e = u.child->as_binary().right.get(); continue;
            default: return {};
          }
        }
        if (u.op == UnaryOp::Negate || u.op == UnaryOp::Plus || u.op == UnaryOp::Implicit) {
          e = u.child.get();
          continue;
        }
        return {};
      }
      case ExprKind::Binary: e = e->as_binary().right.get(); continue;
      default: return {};
    }
  }
  return {};
}

// True when `@` needs parentheses around its operand: the parser reads a
// single primary after `@`, so an operator inside (`SINGLE(A1:B2 B2:C3)`,
// `SINGLE(A1%)`) or a range operator after it (`SINGLE(A1):B2` would read
// back as `@(A1:B2)`) would change what it applies to.
bool implicit_needs_parens(const FormulaExpr& child, std::string_view word_after) {
  if (child.is(ExprKind::Paren)) return false;
  if (!word_after.empty() && child.is(ExprKind::Ref) && child.as_ref().kind == RefKind::Cell &&
      parse_cell_word(word_after)) {
    return true;
  }
  if (child.is(ExprKind::Binary)) return true;
  if (!child.is(ExprKind::Unary)) return false;
  const UnaryNode& u = child.as_unary();
  if (u.op == UnaryOp::Percent) return true;
  return u.child && is_trim(u.op) && trim_form(u.op, *u.child) == TrimForm::Range;
}

// The text of a range operator (":" when `trim` is none) before the right
// operand `right`. A right operand starting with "." would join ":" or ".:"
// into another operator (`x:.a` is a trim), so a blank, which the parser
// drops after a range operator, keeps them apart.
std::string_view range_operator_text(std::optional<UnaryOp> trim, const FormulaExpr* right) {
  const bool dot = first_byte(right) == '.';
  if (!trim) return dot ? ": " : ":";
  if (*trim == UnaryOp::TrimLeading) return dot ? ".: " : ".:";
  return trim_text(*trim);
}

// True when the right operand of the range operator on top of the stack
// starts with a name that can take the prefix without changing its letters
// (a prefixed name reads back in capitals, so it has no small letters): it
// takes the prefix, and the one before it stays as written.
bool first_is_name(const detail::NodeStack<PrintTask, 64>& stack) {
  // After ":." and ".:." the right operand must start with a letter, a digit
  // or "$" (see trim_form): there the name before the operator takes it.
  const PrintTask* op = stack.peek();
  if (op != nullptr && op->text && op->len >= 2 && op->text[op->len - 1] == '.') return false;
  const PrintTask* right = stack.peek(1);
  const FormulaExpr* e = right != nullptr && !right->text ? right->node : nullptr;
  while (e != nullptr) {
    switch (e->kind()) {
      case ExprKind::Name: {
        const std::string_view name = e->as_name();
        return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
      }
      case ExprKind::Binary: e = e->as_binary().left.get(); continue;
      case ExprKind::Call: e = e->as_call().callee.get(); continue;
      case ExprKind::Unary:
        if (e->as_unary().op != UnaryOp::Percent && e->as_unary().op != UnaryOp::Spill) return false;
        e = e->as_unary().child.get();
        continue;
      default: return false;
    }
  }
  return false;
}

// True when the name `name`, written bare before the range operator on
// top of the stack, would pair with `after`, the first word of the right
// operand, and the name must keep its prefix (rather than one there).
bool name_pairs_with_next(std::string_view name, std::string_view after,
                          const detail::NodeStack<PrintTask, 64>& stack) {
  return !after.empty() && words_pair(name, after) && !first_is_name(stack);
}

// Pushes the children of `e` (and the texts between them) so that they
// print in order, appending at once whatever comes before the first child.
// A node that follows a range operator at once: `quote` when the text
// before the operator ends with a word (a sheet prefix the node starts with
// is quoted), and `word_before`, the unpaired word the left operand ends
// with (a name that would pair with it takes its prefix).
void print_node(std::string& out, const FormulaExpr& e, bool quote, std::string_view word_before,
                detail::NodeStack<PrintTask, 64>& stack, std::vector<PrintedRef>* refs) {
  // The intersection operator is a blank the parser keeps only between a
  // word, an error, a table reference or ")" and a word, an error, a sheet,
  // a function or "(".
  const PrintTask* following = stack.peek();
  const bool before_intersect = following != nullptr && following->text && following->len == 1 &&
                                following->text[0] == ' ';
  // (A blank after ":" or ".:" is the printer's own, see
  // range_operator_text.)
  const bool after_intersect = !out.empty() && out.back() == ' ' && (out.size() < 2 || out[out.size() - 2] != ':');
  // The first word of the right operand when a range operator follows this
  // node: a cell or bound ending this node would pair with it.
  // (Found only where a node needs it: range operators are rare.)
  auto word_after = [&stack]() -> std::string {
    if (const PrintTask* next = stack.peek(); next != nullptr && next->range_operator) {
      if (const PrintTask* right = stack.peek(1); right != nullptr && !right->text) return first_word(right->node);
    }
    return {};
  };
  auto push_node = [&](const std::unique_ptr<FormulaExpr>& p) {
    if (p) stack.push(node_task(p.get()));
  };
  // The list in order, separated by ","; pushed last element first.
  auto push_list = [&](const std::vector<FormulaExpr>& list) {
    for (size_t i = list.size(); i-- > 0;) {
      stack.push(node_task(&list[i]));
      if (i > 0) stack.push(text_task(","));
    }
  };
  switch (e.kind()) {
    case ExprKind::Number: append_number(out, e.as_number()); return;
    case ExprKind::Text:
      out += '"';
      append_doubled(out, e.as_text(), '"');
      out += '"';
      return;
    case ExprKind::Bool: out += e.as_bool() ? "TRUE" : "FALSE"; return;
    case ExprKind::Error: out += error_literal(e.as_error()); return;
    case ExprKind::Array: {
      const auto& rows = e.as_array().rows;
      out += '{';
      stack.push(text_task("}"));
      for (size_t r = rows.size(); r-- > 0;) {
        push_list(rows[r]);
        if (r > 0) stack.push(text_task(";"));
      }
      return;
    }
    case ExprKind::Ref:
      append_reference(out, e.as_ref(), ":", quote);
      if (refs) refs->push_back(cell_part_of(out, e.as_ref()));
      return;
    case ExprKind::Name:
      // The prefix makes the name read back as itself, bare or beside a
      // word it would pair with (`_xleta.A:B` is a name and a name).
      if (e.as_name().find('!') == std::string_view::npos &&
          (name_needs_eta_prefix(e.as_name()) || words_pair(word_before, e.as_name()) ||
           name_pairs_with_next(e.as_name(), word_after(), stack))) {
        out += "_xleta.";
      }
      append_name(out, e.as_name(), quote);
      return;
    case ExprKind::Structured:
      if (std::get_if<7>(&e.payload)->get()) out += structured_ref_text(e.as_structured(), true);
      return;
    case ExprKind::Unary: {
      const UnaryNode& u = e.as_unary();
      if (!u.child) return;
      const FormulaExpr& child = *u.child;
      if (is_trim(u.op)) {
        switch (trim_form(u.op, child)) {
          case TrimForm::Bare: stack.push(node_task(&child)); break;
          case TrimForm::Reference:
            append_reference(out, child.as_ref(), trim_text(u.op), quote);
            if (refs) refs->push_back({out.size(), out.size(), &child.as_ref(), false});
            break;
          case TrimForm::Range:
            push_node(child.as_binary().right);
            stack.push(range_operator_task(range_operator_text(u.op, child.as_binary().right.get()),
                                           child.as_binary().left.get()));
            push_node(child.as_binary().left);
            break;
          case TrimForm::Function:
            out += "TRIMRANGE(";
            stack.push(text_task(trimrange_tail(u.op)));
            stack.push(node_task(&child));
            break;
        }
        return;
      }
      switch (u.op) {
        case UnaryOp::Negate: out += '-'; break;
        case UnaryOp::Plus: out += '+'; break;
        case UnaryOp::Implicit:
          if (after_intersect || before_intersect) {
            // `x @y` would lose its blank, and so would `@{1} (x)`: the
            // function form reads back as the same implicit intersection.
            out += "SINGLE(";
            stack.push(text_task(")"));
          } else if (implicit_needs_parens(child, word_after())) {
            out += "@(";
            stack.push(text_task(")"));
          } else {
            out += '@';
          }
          break;
        case UnaryOp::Percent: stack.push(text_task("%")); break;
        case UnaryOp::Spill:
          // A spill whose anchor became #REF! prints as the bare error.
          if (child.is(ExprKind::Error)) break;
          if ((!word_before.empty() && child.is(ExprKind::Ref) && child.as_ref().sheet.is_none() &&
               words_pair(word_before, last_word(&child))) ||
              before_intersect) {
            // Straight after `A1:`, `B2#` would pair with A1 into an area
            // and leave the `#` unreadable, and before an intersection the
            // `#` would make the parser drop the blank; the function form
            // reads back as the same spill.
            out += "ANCHORARRAY(";
            stack.push(text_task(")"));
          } else {
            stack.push(text_task("#"));
          }
          break;
        default: break;
      }
      stack.push(node_task(&child));
      return;
    }
    case ExprKind::Binary: {
      const BinaryNode& b = e.as_binary();
      push_node(b.right);
      if (b.op == BinaryOp::Range) {
        stack.push(range_operator_task(range_operator_text(std::nullopt, b.right.get()), b.left.get()));
      } else {
        stack.push(text_task(binary_op_text(b.op)));
      }
      push_node(b.left);
      return;
    }
    case ExprKind::Function:
      out += function_prefix(e.as_function().name.view());
      out += e.as_function().name.view();
      out += '(';
      stack.push(text_task(")"));
      push_list(e.as_function().args);
      return;
    case ExprKind::Call:
      stack.push(text_task(")"));
      push_list(e.as_call().args);
      stack.push(text_task("("));
      push_node(e.as_call().callee);
      return;
    case ExprKind::Missing: return;
    case ExprKind::Paren:
      out += '(';
      stack.push(text_task(")"));
      push_node(e.as_paren().child);
      return;
  }
}

// Prints like print_formula; with `refs`, lists each reference written.
void print_formula_listing(std::string& out, const FormulaExpr& node, std::vector<PrintedRef>* refs) {
  detail::NodeStack<PrintTask, 64> stack;
  stack.push(node_task(&node));
  // Set by a range operator until the next text is written: nodes that
  // write nothing before their first child (a binary operator, a call, a
  // spill) pass them on to that child.
  bool quote_prefix = false;
  std::string word_before;
  while (!stack.empty()) {
    PrintTask t = stack.pop();
    const size_t before = out.size();
    if (!t.text) {
      print_node(out, *t.node, quote_prefix, word_before, stack, refs);
      if (out.size() != before) {
        quote_prefix = false;
        word_before.clear();
      }
    } else {
      quote_prefix = t.range_operator && ends_with_word_char(out);
      if (t.range_operator) {
        word_before = last_word(t.node);
      } else {
        word_before.clear();
      }
      // The word counts only as written bare (a name may have taken its
      // prefix to stay apart from the right operand).
      if (!word_before.empty() &&
          !(std::string_view(out).ends_with(word_before) &&
            !ends_with_word_char(std::string_view(out).substr(0, out.size() - word_before.size())))) {
        word_before.clear();
      }
      if (t.range_operator && needs_blank_before_range(out, std::string_view(t.text, t.len))) out += ' ';
      out.append(t.text, t.len);
    }
  }
}

}  // namespace

void print_formula(std::string& out, const FormulaExpr& node) { print_formula_listing(out, node, nullptr); }

std::string formula_to_text_listing_refs(const FormulaExpr& root, std::vector<PrintedRef>& refs) {
  std::string out;
  print_formula_listing(out, root, &refs);
  return out;
}

std::string formula_to_text(const FormulaExpr& root) {
  // The text is written into one buffer per thread that keeps its room from
  // formula to formula, and the result is made once at its final length:
  // a text growing from empty would be allocated again at every doubling.
  // Printing never prints again, so the buffer is never used twice at once.
  thread_local std::string buffer;
  buffer.clear();
  print_formula(buffer, root);
  std::string out(buffer);
  // A huge formula must not pin its buffer for the thread's life.
  if (buffer.capacity() > 4096) std::string().swap(buffer);
  return out;
}

bool sheet_name_needs_quotes(std::string_view name) {
  if (name.empty()) return true;
  if (is_ascii_digit(name[0])) return true;
  // ".5" would read as a number, so the name could not be read back.
  if (name.size() > 1 && name[0] == '.' && is_ascii_digit(name[1])) return true;
  // The same letters and numbers the tokenizer keeps in a word, so a name
  // written bare always reads back as one word. Bytes that are not UTF-8
  // decode as U+FFFD, which is neither.
  for (size_t i = 0; i < name.size();) {
    const char b = name[i];
    if (static_cast<unsigned char>(b) < 0x80) {
      if (!is_ascii_alnum(b) && b != '.' && b != '_') return true;
      ++i;
      continue;
    }
    size_t len = 1;
    char32_t c = decode_utf8_at(name, i, len);
    i += len;
    if (!is_unicode_alphanumeric(c)) return true;
  }
  if (parse_cell_ref(name)) return true;
  return equals_ascii_caseless(name, "TRUE") || equals_ascii_caseless(name, "FALSE");
}

std::string quote_sheet_name(std::string_view name) {
  std::string out;
  append_sheet_name(out, name, false);
  return out;
}

std::string structured_ref_text(const StructuredRef& ref, bool this_row_shorthand) {
  std::string out = ref.table;
  const bool one_column = ref.first_column && !ref.last_column;
  const bool no_column = !ref.first_column;
  const bool shorthand = this_row_shorthand && ref.items.size() == 1 && ref.items[0] == TableItem::ThisRow;

  if (ref.items.empty() && no_column) {
    out += "[]";
  } else if (shorthand && no_column) {
    out += "[@]";
  } else if (ref.items.size() == 1 && no_column) {
    out += item_text(ref.items[0]);
  } else if (ref.items.empty() && one_column) {
    const std::string& col = *ref.first_column;
    // A name read as it stands after "[" must not lose its outer blanks to
    // the parser's trimming, nor a leading "@" to the this-row shorthand.
    const bool bracket = col.empty() || has_outer_white_space(col) || col[0] == '@';
    out += bracket ? "[[" : "[";
    append_escaped_column(out, col);
    out += bracket ? "]]" : "]";
  } else if (shorthand && one_column) {
    const std::string& col = *ref.first_column;
    const bool bracket =
        col.find_first_of(" #',:[]") != std::string::npos || has_outer_white_space(col);
    out += bracket ? "[@[" : "[@";
    append_escaped_column(out, col);
    out += bracket ? "]]" : "]";
  } else {
    out += '[';
    bool first = true;
    for (TableItem item : ref.items) {
      if (!first) out += ',';
      out += item_text(item);
      first = false;
    }
    if (ref.first_column) {
      if (!first) out += ',';
      out += '[';
      append_escaped_column(out, *ref.first_column);
      out += ']';
      if (ref.last_column) {
        out += ":[";
        append_escaped_column(out, *ref.last_column);
        out += ']';
      }
    }
    out += ']';
  }
  return out;
}

}  // namespace tavix
