// Letter case of calls to LAMBDA names.
//
// A defined name whose formula is a LAMBDA can be called like a worksheet
// function, in any letter case. Every such call is respelled with the name
// exactly as its definition writes it: the XLSX reader does it once for the
// whole workbook after reading (Workbook::respell_all_lambda_calls), paste
// does it for each formula tree it writes (Workbook::respell_lambda_calls).
//
// Trees are opaque to the model: the installed formula language rebuilds a
// tree bottom-up and asks the rule below for the new name of every
// function call, so only call names change. With no language installed no
// formula parses, and nothing is respelled.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sheet/model/cell_store.h"
#include "sheet/model/formula.h"
#include "sheet/model/workbook.h"

namespace tavix {

// The formula text, after every leading "=" and then leading white space,
// starts with "lambda(" in any ASCII letter case.
bool is_lambda_definition(const DefinedName& name) noexcept;

// The rule for one call: the first LAMBDA name equal to the called name
// without regard to ASCII case (equal byte lengths), or none to leave the
// call as it is.
std::optional<std::string_view> respell_lambda_call(std::span<const std::string> lambda_names,
                                                    std::string_view call_name) noexcept;

// A cell formula respelled, with the cell's position.
struct RespelledFormula {
  uint32_t row = 0;
  uint32_t col = 0;
  Formula formula;
};

// The cell's formula with its LAMBDA calls respelled (text printed from the
// rebuilt tree, the tree cached, the array range kept); none when the cell
// has no formula, its text does not parse, or nothing changes.
std::optional<RespelledFormula> respell_cell_formula(std::span<const std::string> lambda_names, uint32_t row,
                                                     uint32_t col, const Cell& cell);

}  // namespace tavix
