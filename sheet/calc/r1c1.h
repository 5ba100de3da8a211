// R1C1 reference text rewritten as A1 text, for INDIRECT with its second
// argument FALSE.
//
// "R[1]C[-1]" means one row down and one column left of the cell being
// calculated; "R2C3" is the absolute cell C2. The conversion yields the A1
// text that INDIRECT then reads as any other reference text:
//
//   r1c1_text_to_a1("Sheet2!R1C1:R[1]C[1]", 4, 2)  ->  "Sheet2!$A$1:D6"
//
// Three outcomes: converted; not R1C1 at all (the caller goes on with the
// text as given); or a reference that leaves the sheet (#REF!). Nothing here
// allocates beyond the result text, and no input, however malformed, fails
// in another way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sheet/core/value.h"

namespace tavix {

struct R1C1Conversion {
  enum class Status : uint8_t { Converted, NotR1C1, Failed };
  Status status = Status::NotR1C1;
  std::string a1;                  // Converted: the A1 text
  CellError error = CellError::Ref;  // Failed: always #REF!

  static R1C1Conversion converted(std::string text) {
    return {Status::Converted, std::move(text), CellError::Ref};
  }
  static R1C1Conversion not_r1c1() { return {}; }
  static R1C1Conversion failed() { return {Status::Failed, {}, CellError::Ref}; }
};

// The whole text: an optional sheet prefix (everything up to and including
// the last "!", copied unchanged), then one cell or two cells joined by ":".
// `row` and `col` are the 0-based position of the calculated cell.
R1C1Conversion r1c1_text_to_a1(std::string_view text, uint32_t row, uint32_t col);

// One cell such as "R[-1]C", without sheet prefix or colon.
R1C1Conversion r1c1_cell_to_a1(std::string_view text, uint32_t row, uint32_t col);

// One part after R or after C: "" (the current index), "[n]" (an offset) or
// "m" (1-based absolute). `limit` is the number of rows or columns.
struct R1C1Part {
  enum class Status : uint8_t { Relative, Absolute, OutOfRange, Invalid };
  uint32_t index = 0;  // 0-based; meaningful for Relative and Absolute
  Status status = Status::Invalid;
};
R1C1Part parse_r1c1_part(std::string_view text, uint32_t current, uint32_t limit) noexcept;

}  // namespace tavix
