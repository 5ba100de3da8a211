// The formula printer: a formula tree back into formula text, without the
// leading "=".
//
// The text is the English form the engine stores: "," between arguments and
// array columns, ";" between array rows, "." as the decimal point, TRUE and
// FALSE, function names exactly as the tree holds them. The printer adds no
// blanks and no parentheses of its own: parentheses come from Paren nodes,
// and the only blank it writes is the intersection operator.
//
// Printing the parse of a text gives back a text that parses into the same
// tree, except for numbers needing more than 15 significant digits (they come
// back rounded), a trim over something that is not a range (written as a
// TRIMRANGE call), a spill or trim over an error (written as the bare error)
// and the #CIRC! literal, which the parser refuses.
//
// Printing never fails and never recurses: every node, however deep the tree
// (a 200,000-term `1+1+...`), is written from one explicit stack.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sheet/formula/tree.h"

namespace tavix {

// The whole formula as a new text, without the leading "=".
std::string formula_to_text(const FormulaExpr& root);

// One reference as formula_to_text_listing_refs wrote it: `text[begin,
// end)` is its corners and separator after any sheet prefix. `plain` is
// false for a reference written inside a trim operator (`A1.:.B2`), whose
// span is then empty.
struct PrintedRef {
  size_t begin = 0;
  size_t end = 0;
  const Reference* ref = nullptr;
  bool plain = true;
};

// formula_to_text, listing every reference in written order into `refs`
// (pointing into `root`): what a matcher of texts of one shape needs.
std::string formula_to_text_listing_refs(const FormulaExpr& root, std::vector<PrintedRef>& refs);

// Appends the text of `node` and of its children to `out`.
void print_formula(std::string& out, const FormulaExpr& node);

// True when a sheet name must be quoted before "!": it is empty, starts with
// an ASCII digit, holds a character that is neither a Unicode letter or
// number nor "." or "_", reads as an A1 cell reference, or is TRUE or FALSE
// in any ASCII case.
bool sheet_name_needs_quotes(std::string_view name);

// The sheet name as a reference prefix needs it (without the "!"): quoted,
// with apostrophes doubled, when sheet_name_needs_quotes holds; else as is.
std::string quote_sheet_name(std::string_view name);

// The text of a table reference, table name first. With
// `this_row_shorthand`, the lone item #This Row is written "@" (the printer's
// form); without it, "[#This Row]" is spelled out (the file form).
std::string structured_ref_text(const StructuredRef& ref, bool this_row_shorthand);

}  // namespace tavix
