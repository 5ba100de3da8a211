/*
 * Turns test inputs into workbook cells and compares two finished calculations. The comparison
 * takes the calculation state first, then each sheet's stored cells, then its spills. Each ASSERT
 * leaves the function at the first mismatch, so later steps can rely on earlier ones: both sheet
 * lists are indexed together only after their sizes agree.
 */
#include "sheet/calc/tests/same_calculation.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "sheet/calc/tests/test_host.h"

namespace tavix {

std::string a1_name(uint32_t row, uint32_t col) { return CellRef{row, col}.to_a1(); }

CellKey cell_key(std::string_view a1, uint64_t sheet) {
  const std::optional<CellRef> c = parse_cell_ref(a1);
  // EXPECT rather than ASSERT, which needs a function returning void. The test goes on after the
  // failure, so the return below must cope with an empty optional.
  EXPECT_TRUE(c) << a1;
  return c ? CellKey{sheet, c->row, c->col} : CellKey{};
}

void store_input(Workbook& wb, uint64_t sheet, uint32_t row, uint32_t col, const std::string& text) {
  Sheet& s = *wb.sheet_mut(size_t(sheet));
  if (text.empty()) {
    s.take_cell(row, col);
  } else if (text.front() == '=') {
    s.cells.put(row, col, Cell::from_formula(Formula::parse_input(text)));
  } else {
    double d = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    // The whole text must be used up: "12abc" stops at "a" and becomes a text, and so does
    // "1e999", which is out of range for a double.
    if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
      s.put_value(row, col, Value::number(d));
    } else {
      s.put_value(row, col, Value::text_from_str(text));
    }
  }
}

void expect_same_calculation(const Workbook& one, const CalcState& calc_one, const Workbook& other,
                             const CalcState& calc_other, const std::string& what) {
  ASSERT_EQ(calc_one.circular_cells, calc_other.circular_cells) << what;
  ASSERT_EQ(calc_one.random_state, calc_other.random_state) << what;
  ASSERT_EQ(calc_one.last_eval_count, calc_other.last_eval_count) << what;
  ASSERT_EQ(one.sheets.size(), other.sheets.size()) << what;
  for (size_t s = 0; s < one.sheets.size(); ++s) {
    const Sheet& a = *one.sheets[s];
    const Sheet& b = *other.sheets[s];
    ASSERT_EQ(a.cells.len(), b.cells.len()) << what;
    // Only the first workbook's cells are walked; the count check above rules out a second one
    // that holds more.
    for (const CellEntry e : a.cells.iter_range(RangeRef{{0, 0}, {kMaxRow, kMaxCol}})) {
      const Value& mine = e.cell.value;
      const Value& theirs = b.value_at(e.row, e.col);
      // Bit for bit: a number differing in its last bit differs here.
      const bool same = mine.kind() == theirs.kind() && show(mine) == show(theirs) &&
                        (!mine.is_number() || std::bit_cast<uint64_t>(mine.as_number()) ==
                                                  std::bit_cast<uint64_t>(theirs.as_number()));
      ASSERT_TRUE(same) << what << ": sheet " << s << " " << a1_name(e.row, e.col) << " is " << show(mine)
                        << " one way and " << show(theirs) << " the other";
    }
    ASSERT_EQ(a.spill_ranges, b.spill_ranges) << what;
    ASSERT_EQ(a.spills.size(), b.spills.size()) << what;
    // Spilled values compare by their shown text, and both tables must visit their cells in the
    // same order.
    std::vector<std::pair<CellRef, std::string>> ours, theirs;
    a.spills.for_each([&](CellRef at, const Value& v) { ours.emplace_back(at, show(v)); });
    b.spills.for_each([&](CellRef at, const Value& v) { theirs.emplace_back(at, show(v)); });
    ASSERT_EQ(ours, theirs) << what;
  }
}

}  // namespace tavix
