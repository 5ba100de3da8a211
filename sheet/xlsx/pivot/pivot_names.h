// The names the pivot table part gives value functions and show-values-as
// forms, read and written by one list each (named_values.h).
#pragma once

#include <array>

#include "sheet/model/tables.h"
#include "sheet/xlsx/detail/named_values.h"

namespace tavix::pivot_names {

using named_values::NamedValue;

// The writer leaves Sum out: it is what a data field without `subtotal` means.
inline constexpr std::array<NamedValue, 11> kFunctionNames{{
    {"sum", uint8_t(PivotFunction::Sum)},
    {"count", uint8_t(PivotFunction::Count)},
    {"average", uint8_t(PivotFunction::Average)},
    {"max", uint8_t(PivotFunction::Max)},
    {"min", uint8_t(PivotFunction::Min)},
    {"product", uint8_t(PivotFunction::Product)},
    {"countNums", uint8_t(PivotFunction::CountNumbers)},
    {"stdDev", uint8_t(PivotFunction::StdDev)},
    {"stdDevp", uint8_t(PivotFunction::StdDevP)},
    {"var", uint8_t(PivotFunction::Var)},
    {"varp", uint8_t(PivotFunction::VarP)},
}};

// Rank has no name here: the part keeps it in an extension. The writer
// leaves Normal out.
inline constexpr std::array<NamedValue, 5> kShowAsNames{{
    {"normal", uint8_t(PivotShowAs::Normal)},
    {"percentOfTotal", uint8_t(PivotShowAs::PercentOfGrandTotal)},
    {"percentOfCol", uint8_t(PivotShowAs::PercentOfColumnTotal)},
    {"percentOfRow", uint8_t(PivotShowAs::PercentOfRowTotal)},
    {"runTotal", uint8_t(PivotShowAs::RunningTotal)},
}};

}  // namespace tavix::pivot_names
