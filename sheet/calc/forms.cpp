// The table of forms the evaluator computes itself, with the argument counts
// each accepts, and the lookup by name.
#include "sheet/calc/forms.h"

#include <array>
#include <cstring>

namespace tavix {

namespace {

// Stands in the max column for no upper bound. `accepts` tests for this value before it compares,
// so it never acts as a limit of 65535.
constexpr uint16_t kAny = kFormUnbounded;

// Sorted by name length, then by name: `find_form` scans only the names of
// the right length.
constexpr FormSpec kForms[] = {
    // name         min  max   parity             notice handler-count handler
    {"IF", 1, 3, FormParity::Any, false, false, form_if},
    {"IFS", 2, kAny, FormParity::Even, false, false, form_ifs},
    {"LET", 3, kAny, FormParity::Odd, false, false, form_let},
    {"MAP", 2, kAny, FormParity::Any, false, false, form_map},
    {"ROW", 0, kAny, FormParity::Any, false, false, form_row},
    {"CELL", 1, kAny, FormParity::Any, false, false, form_cell},
    {"IFNA", 2, 2, FormParity::Any, false, false, form_ifna},
    {"ROWS", 1, 1, FormParity::Any, false, false, form_rows},
    {"SCAN", 3, 3, FormParity::Any, false, false, form_scan},
    {"TEXT", 2, 2, FormParity::Any, false, false, form_text},
    {"AREAS", 1, kAny, FormParity::Any, false, false, form_areas},
    {"BYCOL", 2, 2, FormParity::Any, false, false, form_bycol},
    {"BYROW", 2, 2, FormParity::Any, false, false, form_byrow},
    {"INDEX", 1, 4, FormParity::Any, false, false, form_index},
    {"ISREF", 0, kAny, FormParity::Any, false, false, form_isref},
    {"SHEET", 0, kAny, FormParity::Any, false, false, form_sheet},
    {"CHOOSE", 2, kAny, FormParity::Any, false, false, form_choose},
    {"COLUMN", 0, kAny, FormParity::Any, false, false, form_column},
    {"LAMBDA", 1, kAny, FormParity::Any, false, false, form_lambda},
    {"OFFSET", 0, kAny, FormParity::Any, false, true, form_offset},
    {"REDUCE", 3, 3, FormParity::Any, false, false, form_reduce},
    {"SHEETS", 0, kAny, FormParity::Any, false, false, form_sheets},
    {"SWITCH", 3, kAny, FormParity::Any, false, false, form_switch},
    {"COLUMNS", 1, 1, FormParity::Any, false, false, form_columns},
    {"IFERROR", 2, 2, FormParity::Any, false, false, form_iferror},
    {"XLOOKUP", 0, kAny, FormParity::Any, false, true, form_xlookup},
    {"INDIRECT", 1, 2, FormParity::Any, true, false, form_indirect},
    {"SUBTOTAL", 2, kAny, FormParity::Any, false, false, form_subtotal},
    {"AGGREGATE", 3, kAny, FormParity::Any, false, false, form_aggregate},
    {"ISFORMULA", 0, kAny, FormParity::Any, false, false, form_isformula},
    {"ISOMITTED", 0, kAny, FormParity::Any, false, false, form_isomitted},
    {"MAKEARRAY", 3, 3, FormParity::Any, false, false, form_makearray},
    {"TRIMRANGE", 1, 3, FormParity::Any, false, false, form_trimrange},
    {"FORMULATEXT", 0, kAny, FormParity::Any, false, false, form_formulatext},
};

// The length of FORMULATEXT, the longest name in the table. A longer name added without raising
// this would never be found, since `find_form` turns away longer names before it looks.
constexpr size_t kMaxFormName = 11;

// First table index of each name length (kForms is sorted by length).
constexpr std::array<uint8_t, kMaxFormName + 2> length_starts() {
  // Two entries more than the longest length: index 0 is a slot too, and `find_form` reads the
  // entry after a name's length as its end.
  std::array<uint8_t, kMaxFormName + 2> starts{};
  size_t i = 0;
  // `i` only moves forward, so the table must stay sorted by length. A length no name has gets an
  // empty stretch: for 10, starts[10] and starts[11] are both 33, the index of FORMULATEXT, and
  // starts[12] is 34, the table's end.
  for (size_t len = 0; len <= kMaxFormName + 1; ++len) {
    while (i < std::size(kForms) && kForms[i].name.size() < len) ++i;
    // Indexes are kept in one byte, which holds while the table has at most 255 entries.
    starts[len] = static_cast<uint8_t>(i);
  }
  return starts;
}
constexpr auto kStarts = length_starts();

}  // namespace

bool FormSpec::accepts(size_t n) const noexcept {
  if (n < min_args) return false;
  if (max_args != kFormUnbounded && n > max_args) return false;
  // Parity narrows the range further: IFS takes 2 or 4 arguments but not 3, LET takes 3 or 5 but
  // not 4.
  if (parity == FormParity::Even && n % 2 != 0) return false;
  if (parity == FormParity::Odd && n % 2 != 1) return false;
  return true;
}

const FormSpec* find_form(std::string_view name) noexcept {
  const size_t len = name.size();
  // Also keeps `len + 1` within `kStarts`, whose last index is 12.
  if (len < 2 || len > kMaxFormName) return nullptr;
  // For a name of 3 letters this scans indexes 1 to 4: IFS, LET, MAP and ROW.
  for (size_t i = kStarts[len]; i < kStarts[len + 1]; ++i) {
    // Every name in this stretch has exactly `len` characters, so comparing `len` bytes reads past
    // neither. The match is exact, so a lower-case name finds nothing. The pointer is into the
    // constant table and stays valid for the whole program.
    if (std::memcmp(kForms[i].name.data(), name.data(), len) == 0) return &kForms[i];
  }
  return nullptr;
}

std::span<const FormSpec> evaluator_forms() noexcept { return kForms; }

}  // namespace tavix
