#include "sheet/formula/print.h"

#include <charconv>
#include <cstdint>

#include "sheet/core/ref.h"
#include "sheet/core/text.h"
#include "sheet/formula/node_stack.h"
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
PrintTask range_operator_task(std::string_view s) { return {nullptr, s.data(), uint32_t(s.size()), true}; }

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

void append_uint(std::string& out, uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_doubled(std::string& out, std::string_view s, char quote) {
  for (char c : s) {
    if (c == quote) out += quote;
    out += c;
  }
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

void append_row(std::string& out, uint32_t row, bool abs) {
  if (abs) out += '$';
  append_uint(out, uint64_t(row) + 1);
}

void append_col(std::string& out, uint32_t col, bool abs) {
  if (abs) out += '$';
  out += column_letters(col);
}

void append_cell(std::string& out, const CellAddr& a) {
  append_col(out, a.col, a.col_abs);
  append_row(out, a.row, a.row_abs);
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
  switch (s.kind) {
    case SheetSpec::Kind::None: return;
    case SheetSpec::Kind::Single:
      append_sheet_name(out, s.first, force_quotes);
      out += '!';
      return;
    case SheetSpec::Kind::Range:
      // A 3-D prefix is quoted as a whole: 'Q 1:Q4'!B2.
      if (force_quotes || sheet_name_needs_quotes(s.first) || sheet_name_needs_quotes(s.last)) {
        out += '\'';
        append_doubled(out, s.first, '\'');
        out += ':';
        append_doubled(out, s.last, '\'');
        out += "'!";
      } else {
        out += s.first;
        out += ':';
        out += s.last;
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

// Pushes the children of `e` (and the texts between them) so that they
// print in order, appending at once whatever comes before the first child.
// `quote` forces the quotes on a sheet prefix the node starts with.
void print_node(std::string& out, const FormulaExpr& e, bool quote, detail::NodeStack<PrintTask, 64>& stack) {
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
    case ExprKind::Number: out += format_general_number(e.as_number()); return;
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
    case ExprKind::Ref: append_reference(out, e.as_ref(), ":", quote); return;
    case ExprKind::Name: append_name(out, e.as_name(), quote); return;
    case ExprKind::Structured:
      if (std::get_if<7>(&e.payload)->get()) out += structured_ref_text(e.as_structured(), true);
      return;
    case ExprKind::Unary: {
      const UnaryNode& u = e.as_unary();
      if (!u.child) return;
      const FormulaExpr& child = *u.child;
      if (is_trim(u.op)) {
        if (child.is(ExprKind::Error)) {
          stack.push(node_task(&child));
        } else if (child.is(ExprKind::Ref) && child.as_ref().kind != RefKind::Cell) {
          append_reference(out, child.as_ref(), trim_text(u.op), quote);
        } else if (child.is(ExprKind::Binary) && child.as_binary().op == BinaryOp::Range) {
          push_node(child.as_binary().right);
          stack.push(range_operator_task(trim_text(u.op)));
          push_node(child.as_binary().left);
        } else {
          out += "TRIMRANGE(";
          stack.push(text_task(trimrange_tail(u.op)));
          stack.push(node_task(&child));
        }
        return;
      }
      switch (u.op) {
        case UnaryOp::Negate: out += '-'; break;
        case UnaryOp::Plus: out += '+'; break;
        case UnaryOp::Implicit: out += '@'; break;
        case UnaryOp::Percent: stack.push(text_task("%")); break;
        case UnaryOp::Spill:
          // A spill whose anchor became #REF! prints as the bare error.
          if (!child.is(ExprKind::Error)) stack.push(text_task("#"));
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
        stack.push(range_operator_task(":"));
      } else {
        stack.push(text_task(binary_op_text(b.op)));
      }
      push_node(b.left);
      return;
    }
    case ExprKind::Function:
      out += e.as_function().name;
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

}  // namespace

void print_formula(std::string& out, const FormulaExpr& node) {
  detail::NodeStack<PrintTask, 64> stack;
  stack.push(node_task(&node));
  // Set by a range operator until the next text is written: nodes that
  // write nothing before their first child (a binary operator, a call, a
  // spill) pass it on to that child.
  bool quote_prefix = false;
  while (!stack.empty()) {
    PrintTask t = stack.pop();
    const size_t before = out.size();
    if (t.node) {
      print_node(out, *t.node, quote_prefix, stack);
      if (out.size() != before) quote_prefix = false;
    } else {
      quote_prefix = t.range_operator && ends_with_word_char(out);
      out.append(t.text, t.len);
    }
  }
}

std::string formula_to_text(const FormulaExpr& root) {
  std::string out;
  print_formula(out, root);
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
    size_t len = 1;
    char32_t c = decode_utf8_at(name, i, len);
    i += len;
    if (c == '.' || c == '_') continue;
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
