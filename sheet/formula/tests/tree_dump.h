// Test helper: a formula tree in a compact notation, for comparing shapes
// (`Binary(Add, Number 1, Ref A1)`). Recursive: only for the small trees of
// test tables.
#pragma once

#include <charconv>
#include <string>

#include "sheet/core/ref.h"
#include "sheet/formula/tree.h"

namespace tavix::test {

// Turns a formula tree into one line of text, depth first: dump() picks a form by node kind and
// calls itself on the children, so nesting in the output is nesting in the tree. References go
// through dump_ref() and dump_cell(), which turn zero-based rows and columns into sheet notation,
// and operators through name tables indexed by enum value. Paren and Missing nodes have forms of
// their own, so trees that differ just in those still dump differently.
inline std::string dump_number(double d) {
  // The shortest text that reads back as the same double takes at most 24 characters, so it fits
  // and the error code is not looked at.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

inline std::string dump_cell(const CellAddr& a) {
  return (a.col_abs ? "$" : "") + column_letters(a.col) + (a.row_abs ? "$" : "") + std::to_string(a.row + 1);
}

inline std::string dump_ref(const Reference& r) {
  std::string out;
  // Sheets print in square brackets rather than with formula quoting: a span from Jan to Mar gives
  // `[Jan:Mar]!`.
  switch (r.sheet.kind()) {
    case SheetSpec::Kind::None: break;
    case SheetSpec::Kind::Single: out += "[" + r.sheet.first() + "]!"; break;
    case SheetSpec::Kind::Range: out += "[" + r.sheet.first() + ":" + r.sheet.last() + "]!"; break;
  }
  switch (r.kind) {
    case RefKind::Cell: out += dump_cell(r.start); break;
    case RefKind::Area: out += dump_cell(r.start) + ":" + dump_cell(r.end); break;
    case RefKind::Rows:
      out += std::string("rows ") + (r.first_abs() ? "$" : "") + std::to_string(r.first() + 1) + ":" +
             (r.last_abs() ? "$" : "") + std::to_string(r.last() + 1);
      break;
    case RefKind::Cols:
      out += std::string("cols ") + (r.first_abs() ? "$" : "") + column_letters(r.first()) + ":" +
             (r.last_abs() ? "$" : "") + column_letters(r.last());
      break;
  }
  return out;
}

inline const char* unary_name(UnaryOp op) {
  // Indexed by the enum's value, so the order must match UnaryOp; a new operator needs its entry
  // at the same position.
  static const char* k[] = {"Trim(Leading)", "Trim(Trailing)", "Trim(All)", "Negate",
                            "Plus",          "Percent",        "Implicit",  "Spill"};
  return k[size_t(op)];
}

inline const char* binary_name(BinaryOp op) {
  // Depends on the order of BinaryOp in the same way.
  static const char* k[] = {"Add", "Sub", "Mul", "Div", "Pow", "Concat", "Eq", "Ne",
                            "Lt",  "Gt",  "Le",  "Ge",  "Range", "Union", "Intersect"};
  return k[size_t(op)];
}

inline std::string dump(const FormulaExpr& e) {
  auto list = [](const std::vector<FormulaExpr>& xs) {
    std::string out;
    for (size_t i = 0; i < xs.size(); ++i) out += (i ? ", " : "") + dump(xs[i]);
    return out;
  };
  switch (e.kind()) {
    case ExprKind::Number: return "Number " + dump_number(e.as_number());
    case ExprKind::Text: return "Text \"" + std::string(e.as_text()) + "\"";
    case ExprKind::Bool: return e.as_bool() ? "Bool TRUE" : "Bool FALSE";
    case ExprKind::Error: return "Error " + std::string(error_literal(e.as_error()));
    case ExprKind::Array: {
      std::string out = "Array{";
      const auto& rows = e.as_array().rows;
      // Semicolons part the rows and commas the items: {1,2;3} gives `Array{Number 1, Number 2;
      // Number 3}`.
      for (size_t i = 0; i < rows.size(); ++i) out += (i ? "; " : "") + list(rows[i]);
      return out + "}";
    }
    case ExprKind::Ref: return "Ref " + dump_ref(e.as_ref());
    case ExprKind::Name: return "Name " + std::string(e.as_name());
    case ExprKind::Structured: {
      const StructuredRef& s = e.as_structured();
      static const char* items[] = {"All", "Data", "Headers", "Totals", "ThisRow"};
      // Both semicolons are written even when a part is empty: table Sales with column Amount and
      // no items gives `Structured(Sales;; [Amount])`.
      std::string out = "Structured(" + s.table + ";";
      for (TableItem it : s.items) out += std::string(" ") + items[size_t(it)];
      out += ";";
      if (s.first_column) out += " [" + *s.first_column + "]";
      if (s.last_column) out += " [" + *s.last_column + "]";
      return out + ")";
    }
    case ExprKind::Unary:
      return std::string(unary_name(e.as_unary().op)) + "(" + dump(*e.as_unary().child) + ")";
    case ExprKind::Binary:
      return std::string(binary_name(e.as_binary().op)) + "(" + dump(*e.as_binary().left) + ", " +
             dump(*e.as_binary().right) + ")";
    case ExprKind::Function: return "Function " + std::string(e.as_function().name.view()) + "(" + list(e.as_function().args) + ")";
    case ExprKind::Call: return "Call[" + dump(*e.as_call().callee) + "](" + list(e.as_call().args) + ")";
    case ExprKind::Missing: return "Missing";
    case ExprKind::Paren: return "Paren(" + dump(*e.as_paren().child) + ")";
  }
  // Reached only by a kind outside the cases above. With no default label, compilers can warn when
  // a new kind is not handled.
  return "?";
}

}  // namespace tavix::test
