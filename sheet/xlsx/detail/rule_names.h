// The names the worksheet and table parts give comparison operators,
// validation types and totals-row functions, each list in its
// enumeration's order (value_names.h).
#pragma once

#include <array>
#include <string_view>

#include "sheet/model/cond_format.h"
#include "sheet/model/tables.h"
#include "sheet/xlsx/detail/value_names.h"

namespace tavix::rule_names {

inline constexpr std::array<std::string_view, 8> kCompareOpNames{
    "between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};
static_assert(kCompareOpNames.size() == std::size_t(CompareOp::LessOrEqual) + 1);

// "none" is what the writer gives Any; the reader takes any name not
// listed as Any too.
inline constexpr std::array<std::string_view, 8> kValidationKindNames{
    "none", "whole", "decimal", "list", "date", "time", "textLength", "custom"};
static_assert(kValidationKindNames.size() == std::size_t(ValidationKind::Custom) + 1);

// None has no name: a column without a totals function leaves it out.
inline constexpr std::array<std::string_view, 10> kTotalsFunctionNames{
    "", "average", "count", "countNums", "max", "min", "sum", "stdDev", "var", "custom"};
static_assert(kTotalsFunctionNames.size() == std::size_t(TotalsFunction::Custom) + 1);

}  // namespace tavix::rule_names
