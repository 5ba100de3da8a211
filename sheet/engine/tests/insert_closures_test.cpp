// The insert commands' per-element steps: pictures moving with their cells,
// and the range of a chart series' values.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/insert_closures.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

TEST(InsertClosures, PicturesMoveDownWithTheirCells) {
  const auto picture = std::make_shared<const CellPicture>();
  struct Case {
    CellRef at;
    std::optional<CellRef> after;
  };
  // r0 = 4, c0 = 1, c1 = 3.
  const Case cases[] = {{{4, 1}, CellRef{5, 1}}, {{3, 2}, CellRef{3, 2}}, {{10, 4}, CellRef{10, 4}},
                        {{1048575, 2}, std::nullopt}, {{1048575, 5}, CellRef{1048575, 5}}};
  for (const Case& c : cases) {
    auto entry = shift_cell_picture_down(4, 1, 3, {c.at, picture});
    ASSERT_EQ(entry.has_value(), c.after.has_value()) << c.at.to_a1();
    if (entry) {
      EXPECT_EQ(entry->first, *c.after);
      EXPECT_EQ(entry->second, picture);
    }
  }
  EXPECT_EQ(picture.use_count(), 1);  // the dropped entry let go of it
}

TEST(InsertClosures, SeriesValuesRange) {
  install_default_formula_language();
  auto range_of = [](const char* text) {
    Series s;
    s.values = text;
    return series_values_range(s);
  };
  expect_results<const char*, std::optional<RangeRef>>(range_of, {
      {"Sheet1!$B$2:$B$9", RangeRef::from_corners(1, 1, 8, 1)},
      {"B:B", RangeRef::from_corners(0, 1, kMaxRow, 1)},
      {"3:4", RangeRef::from_corners(2, 0, 3, kMaxCol)},
      {"C7", RangeRef::from_corners(6, 2, 6, 2)},
      {"(B2:B3,C2:C3)", std::nullopt},
      {"SUM(B2:B3)", std::nullopt},
      {"", std::nullopt},
      {"((", std::nullopt},
  });
}

}  // namespace
}  // namespace tavix
