// The names the worksheet and table parts give comparison operators,
// validation types and totals-row functions, read and written by one list
// each (named_values.h).
#pragma once

#include <array>

#include "sheet/model/cond_format.h"
#include "sheet/model/tables.h"
#include "sheet/xlsx/detail/named_values.h"

namespace tavix::rule_names {

using named_values::NamedValue;

inline constexpr std::array<NamedValue, 8> kCompareOpNames{{
    {"between", uint8_t(CompareOp::Between)},
    {"notBetween", uint8_t(CompareOp::NotBetween)},
    {"equal", uint8_t(CompareOp::Equal)},
    {"notEqual", uint8_t(CompareOp::NotEqual)},
    {"greaterThan", uint8_t(CompareOp::Greater)},
    {"lessThan", uint8_t(CompareOp::Less)},
    {"greaterThanOrEqual", uint8_t(CompareOp::GreaterOrEqual)},
    {"lessThanOrEqual", uint8_t(CompareOp::LessOrEqual)},
}};

// "none" is what the writer gives Any; the reader takes any name not
// listed as Any too.
inline constexpr std::array<NamedValue, 8> kValidationKindNames{{
    {"none", uint8_t(ValidationKind::Any)},
    {"whole", uint8_t(ValidationKind::Whole)},
    {"decimal", uint8_t(ValidationKind::Decimal)},
    {"list", uint8_t(ValidationKind::List)},
    {"date", uint8_t(ValidationKind::Date)},
    {"time", uint8_t(ValidationKind::Time)},
    {"textLength", uint8_t(ValidationKind::TextLength)},
    {"custom", uint8_t(ValidationKind::Custom)},
}};

// None has no name: a column without a totals function leaves it out.
inline constexpr std::array<NamedValue, 9> kTotalsFunctionNames{{
    {"average", uint8_t(TotalsFunction::Average)},
    {"count", uint8_t(TotalsFunction::Count)},
    {"countNums", uint8_t(TotalsFunction::CountNums)},
    {"max", uint8_t(TotalsFunction::Max)},
    {"min", uint8_t(TotalsFunction::Min)},
    {"sum", uint8_t(TotalsFunction::Sum)},
    {"stdDev", uint8_t(TotalsFunction::StdDev)},
    {"var", uint8_t(TotalsFunction::Var)},
    {"custom", uint8_t(TotalsFunction::Custom)},
}};

}  // namespace tavix::rule_names
