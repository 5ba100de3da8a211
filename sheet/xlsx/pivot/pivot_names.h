// The names the pivot table part gives value functions and show-values-as
// forms, each list in its enumeration's order (value_names.h).
#pragma once

#include <array>
#include <string_view>

#include "sheet/model/tables.h"
#include "sheet/xlsx/detail/value_names.h"

namespace tavix::pivot_names {

// The writer leaves Sum out: it is what a data field without `subtotal` means.
inline constexpr std::array<std::string_view, 11> kFunctionNames{
    "sum", "count", "average", "max", "min", "product", "countNums", "stdDev", "stdDevp", "var", "varp"};
static_assert(kFunctionNames.size() == std::size_t(PivotFunction::VarP) + 1);

// Rank has no name: the part keeps it in an extension. The writer leaves
// Normal out.
inline constexpr std::array<std::string_view, 6> kShowAsNames{
    "normal", "percentOfTotal", "percentOfCol", "percentOfRow", "runTotal", ""};
static_assert(kShowAsNames.size() == std::size_t(PivotShowAs::Rank) + 1);

}  // namespace tavix::pivot_names
