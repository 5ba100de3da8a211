// `data.sort` orders a column of mixed values exactly as a stable sort by
// Value::sort_key_compare does, in both directions, whatever shortcut the
// command takes for texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class SortOrderTest : public EditFixture {};

// Fills column A with mixed values and column B with their original row numbers, sorts both, and
// reads B back as the permutation the command applied.
TEST_F(SortOrderTest, MixedColumnMatchesTheValueOrder) {
  const char* pieces[] = {"ka", "Lo", "MI", "\xC3\xA9", "\xC3\x89", "\xC3\x9F", "SS", "\xC4\xB0", "i",
                          "\xCE\xA3", "\xCF\x82", "z", "Q", "", "10", "9"};
  // A fixed seed gives the same column in every run, so a failing row can be reproduced.
  std::mt19937 rng(7);
  std::vector<Value> column;
  for (int i = 0; i < 400; ++i) {
    switch (rng() % 6) {
      case 0: column.push_back(Value::number(double(int(rng() % 50)) - 25)); break;
      case 1: column.push_back(Value::boolean(rng() % 2 == 0)); break;
      case 2: column.push_back(Value()); break;
      default: {
        std::string s;
        for (unsigned k = 0; k < 1 + rng() % 3; ++k) s += pieces[rng() % std::size(pieces)];
        // A text built only from empty pieces is stored as an empty value, not as an empty text.
        column.push_back(s.empty() ? Value() : Value::text(std::move(s)));
      }
    }
  }
  for (const bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    // The cells are written again for each direction, since the previous sort has moved them.
    Sheet& s = sheet_mut();
    for (uint32_t r = 0; r < column.size(); ++r) {
      s.set_cell(r, 0, Cell::from_value(column[r]));
      s.set_cell(r, 1, Cell::from_value(Value::number(r)));  // the original row
    }
    run("data.sort", {{"range", "A1:B400"},
                      {"header", false},
                      {"keys", JsonValue::array({{{"column", "A"}, {"order", descending ? "desc" : "asc"}}})}});
    std::vector<uint32_t> want(column.size());
    std::iota(want.begin(), want.end(), 0u);
    std::stable_sort(want.begin(), want.end(), [&](uint32_t a, uint32_t b) {
      const Value& x = column[a];
      const Value& y = column[b];
      // Swapping the arguments, rather than reversing the result, keeps equal values in their
      // original order. Pairs with an empty value keep the ascending comparison, so descending
      // order doesn't move the blanks.
      if (descending && !x.is_empty() && !y.is_empty()) return Value::sort_key_compare(y, x) < 0;
      return Value::sort_key_compare(x, y) < 0;
    });
    for (uint32_t r = 0; r < column.size(); ++r) {
      const CellPtr moved = sheet().cell_at(r, 1);
      ASSERT_NE(moved, nullptr);
      // Comparing row numbers also catches equal values that changed places, which comparing the
      // values would miss.
      ASSERT_EQ(moved->value.as_number(), want[r]) << "row " << r;
    }
  }
}

}  // namespace
}  // namespace tavix
