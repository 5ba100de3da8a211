// The examples of File ▸ Esempi: their numbers, labels and descriptions in
// menu order, and the builder behind each number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/doc/document.h"

namespace tavix::examples {

struct ExampleEntry {
  std::string_view title;        // Italian, translated when shown
  std::string_view description;  // Italian, translated when shown
  uint8_t kind = 0;              // the example's number
};
// In menu order: 1, 2, 3, 4, 6, 5, 7, 8, 9, 0.
std::span<const ExampleEntry> example_entries();

// The example of that number built afresh; none while its builder is not in
// this version. Any number without an example of its own is the
// bathroom-renovation quote.
std::optional<doc::CompositeDocument> build_example(uint8_t kind);

// The number of the example a name stands for: its menu title as shown
// ("📝  Preventivo e fattura con listino") or the title without its symbol,
// ASCII case ignored.
std::optional<uint8_t> example_by_name(std::string_view name);

// What an opened example holds, for its checks and the benchmark: every
// sheet's stored cells (values and formulas) and the cells whose value is
// an error, in sheet order and row by row, as "Sheet!A1" with the error's
// text.
struct ExampleContents {
  std::size_t sheets = 0;
  std::size_t cells = 0;
  std::vector<std::pair<std::string, std::string>> error_cells;
};
ExampleContents example_contents(const doc::CompositeDocument& d);

}  // namespace tavix::examples
