// Formula text as the grid and the editors show it: the references of a
// formula with their byte spans, one colour per distinct reference (the
// same colours outline the cells in the grid), the Italian exchange of the
// decimal point and comma, and the text a reference picked with the
// pointer writes into the formula.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/numfmt/interface.h"
#include "src/paint/painter.h"

namespace tavix::grid {

struct ReferenceSpan {
  std::optional<std::string> sheet;  // unquoted
  uint32_t start = 0;                // byte range in the text
  uint32_t end = 0;
  RangeRef range;
  friend bool operator==(const ReferenceSpan&, const ReferenceSpan&) = default;
};

// No spans unless the text starts with "="; otherwise the cell and range
// references in order of appearance. Texts in double quotes are skipped; a
// text that does not scan to its end yields the references before the
// fault. Works on the Italian and the English form alike.
std::vector<ReferenceSpan> formula_reference_spans(std::string_view text);

// One 0xRRGGBB colour per span: each distinct reference (sheet compared
// exactly, and its range) takes the next colour of a palette of seven,
// starting again after the seventh; a repeated reference its first colour.
std::vector<uint32_t> reference_colours(std::span<const ReferenceSpan> spans);

// The interface's number texts (sheet/numfmt/interface.h).
using ::tavix::swap_decimal_separators;

// The formula text as one layout job: each reference in its colour, the
// rest in `default_colour`; never wrapped.
paint::TextJob formula_text_job(std::string_view text, const paint::FontSpec& font, paint::Rgba default_colour);

// The text a picked range writes: "B3" or "B3:C4", prefixed with the
// sheet's name and "!" when `sheet` is not the selection's sheet (exact
// comparison; no selection counts as another sheet). A name that the
// formula grammar would not read bare is quoted ('Vendite 2024'!C4), so the
// formula still parses.
std::string reference_text(std::string_view sheet, std::optional<std::string_view> selection_sheet,
                           const RangeRef& range);

// Cuts the edit text at min(cut, its length) and appends the reference.
void insert_reference_text(std::string& edit_text, std::size_t cut, std::string_view reference);

}  // namespace tavix::grid
