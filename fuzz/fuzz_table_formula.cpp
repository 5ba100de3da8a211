// Table formulas: any text evaluates to a finite number or fails with a
// message, within the formula limits, against a small table of numbers and
// words; a picture switch never fails.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/detail/table_formula.h"

using namespace tavix;

namespace {

word::Table fuzz_formula_table() {
  word::Table t = word::Table::new_grid(4, 3, 300);
  const char* texts[] = {"1", "2,5", "x", "(40)", "", "$1,250.00", "7", "n/a", "3", "0", "-2", "1e3"};
  for (std::uint32_t r = 0; r < 4; ++r) {
    for (std::uint32_t c = 0; c < 3; ++c) {
      t.rows[r].cells[c].blocks =
          word::BlockList{word::Block::shared(word::Paragraph::from_text(texts[r * 3 + c], word::CharProps{}))};
    }
  }
  t.rows[1].cells[0].props.mut().span = 2;
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;
  static const word::Table table = fuzz_formula_table();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t row = size ? data[0] % 5 : 0;
  const auto value = word::evaluate_table_formula(table, nullptr, std::nullopt, row, 1, text);
  if (value) fuzz::check(std::isfinite(*value), "a formula gave a number that is not finite", text);
  else fuzz::check(!value.error().message().empty(), "a formula failed without a message", text);
  // A result may be empty: a picture whose chosen section is empty (";x"
  // for a positive value) shows that section's text, nothing.
  (void)word::formula_field_result(table, nullptr, "it-IT", row, 2, text);
  (void)word::format_number_picture(size ? static_cast<double>(data[0]) - 100.5 : 0, text);
  return 0;
}
