// Small helpers that data validation, the AutoFilter's custom conditions and
// the chart data dialog share.
//
// A validation rule's formula is written for the first cell of its first
// range (the anchor) and is evaluated at the checked cell as a copied
// formula would be: relative references move by the distance between the two
// cells. The evaluation never fails: a formula that does not parse is #NAME?.
//
//   ValidationFormulaContext at{&workbook, sheet, 4, 1, 1, 1};  // B5, anchor B2
//   Value v = validation_formula_value(at, "A2>0");          // A5>0 at B5
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/core/value.h"
#include "sheet/engine/json.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Where a rule's formula is evaluated: the workbook as it will be with the
// candidate value in the target cell, the rule's sheet, the target cell and
// the anchor cell (0-based).
struct ValidationFormulaContext {
  const Workbook* workbook = nullptr;
  uint64_t sheet = 0;
  uint32_t row = 0;
  uint32_t col = 0;
  uint32_t anchor_row = 0;
  uint32_t anchor_col = 0;
};

// The rule's formula moved from the anchor to the target and evaluated
// there.
Value validation_formula_value(const ValidationFormulaContext& at, std::string_view formula);

// The same value as a number; none when it does not read as one (an error
// value, a text that is no number).
std::optional<double> validation_formula_number(const ValidationFormulaContext& at, std::string_view formula);

// A custom filter criterion with `*`, `?` or `~` against the whole cell
// text, without regard to case.
bool custom_filter_wildcard_match(std::string_view cell_text, std::string_view criterion);

// One condition of a custom filter criterion: an operator ("=", "<>", ">",
// ...) and the value text it compares with.
struct CustomCondition {
  std::string op;
  std::string value;
  friend bool operator==(const CustomCondition&, const CustomCondition&) = default;
};

// The second condition of a custom criterion: the operator given under
// "op2" and the plain text of the object's "value2" (empty when the object
// has none or is no object).
CustomCondition custom_filter_second_condition(std::string_view op, const JsonValue& custom);

// Rows of the sheet whose row record is hidden.
uint64_t count_hidden_rows(const Sheet& sheet);

// The error text a filter command answers when the sheet has no filter.
std::string no_filter_error();

// "$B$5" for row 4, column 1.
std::string absolute_cell_address(uint32_t row, uint32_t col);

}  // namespace tavix
