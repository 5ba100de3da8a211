/*
 * Evaluates validation formulas as seen from the checked cell, prepares and matches custom filter
 * conditions, counts hidden rows and prints absolute addresses. The numeric form of a validation
 * formula builds on the value form, so both move the text from the anchor first. Workbook and
 * sheet data are only read.
 */
#include "sheet/engine/detail/data_helpers.h"

#include <charconv>

#include "sheet/calc/side_eval.h"
#include "sheet/core/ref.h"
#include "sheet/engine/cf_eval.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/cmd/paste_special.h"

namespace tavix {

Value validation_formula_value(const ValidationFormulaContext& at, std::string_view formula) {
  const std::string moved =
      relocate_formula_text(formula, CellRef{at.anchor_row, at.anchor_col}, CellRef{at.row, at.col});
  return evaluate_formula_text(*at.workbook, at.sheet, at.row, at.col, moved);
}

std::optional<double> validation_formula_number(const ValidationFormulaContext& at, std::string_view formula) {
  const std::expected<double, CellError> n = validation_formula_value(at, formula).to_number();
  if (!n) return std::nullopt;
  return *n;
}

bool custom_filter_wildcard_match(std::string_view cell_text, std::string_view criterion) {
  // Both sides are lowered first, so that case makes no difference to the match.
  return find_wildcard_match(fold_lower(cell_text), fold_lower(criterion));
}

CustomCondition custom_filter_second_condition(std::string_view op, const JsonValue& custom) {
  CustomCondition out{std::string(op), {}};
  if (custom.is_object()) {
    const auto it = custom.find("value2");
    // Without a "value2" entry the condition keeps its operator and an empty value.
    if (it != custom.end()) out.value = value_to_plain_text(*it);
  }
  return out;
}

uint64_t count_hidden_rows(const Sheet& sheet) {
  uint64_t n = 0;
  for (const auto& [row, info] : sheet.rows) n += info.hidden ? 1 : 0;
  return n;
}

std::string no_filter_error() { return "no filter"; }

std::string absolute_cell_address(uint32_t row, uint32_t col) {
  std::string out = "$";
  out += column_letters(col);
  out += '$';
  char digits[16];
  // Rows count from zero, so row 2 prints as 3; widening first keeps the largest 32-bit row from
  // wrapping to 0.
  const auto end = std::to_chars(digits, digits + sizeof digits, uint64_t(row) + 1).ptr;
  out.append(digits, end);
  return out;
}

}  // namespace tavix
