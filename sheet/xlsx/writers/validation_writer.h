// Data validations and auto filters as SpreadsheetML: the worksheet's
// `dataValidations` element, and the `autoFilter` element that both the
// worksheet (its own filter) and a table part (the table's filter) write.
// Text only; nothing fails. Colour criteria register a differential format
// in the workbook's list, shared with the conditional formats.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/model/cond_format.h"
#include "sheet/model/style.h"
#include "sheet/model/tables.h"

namespace tavix {

// The `dataValidations` element of the validations that have ranges, or ""
// when none has.
std::string write_data_validations(const std::vector<Validation>& validations);

// The escaped text of a `formula1`/`formula2` element: a quoted literal
// list stays as written; anything else loses one leading "=" and is put in
// the file's formula form ("=$D$1:$D$5" -> "$D$1:$D$5").
std::string validation_formula_text(std::string_view text);

// The `autoFilter` element of a filter over `range` (its header row
// included) with criteria keyed by the column offset within the range.
std::string write_auto_filter(const RangeRef& range, const std::map<uint32_t, FilterCriterion>& criteria,
                              std::vector<Style>& dxfs);

}  // namespace tavix
