// Sums, counts and averages over windows sliding down a column, typed and
// edited through the commands: after every edit, undo and redo each window
// holds what adding its cells one by one in row order gives, bit for bit,
// whether its column's running totals answer it (whole numbers) or its
// cells are read (decimal fractions, which no exact totals hold).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class WindowSums : public EditFixture {
protected:
  static constexpr uint32_t kData = 300;
  static constexpr uint32_t kWindows = 280;
  static constexpr uint32_t kSpan = 20;

  void SetUp() override {
    EditFixture::SetUp();
    JsonValue rows = JsonValue::array();
    for (uint32_t r = 0; r < kData; ++r) {
      const int i = int(r) + 1;
      JsonValue row = {i * 3 - 400, "", double(i % 23) * 0.1 - 1.1};
      if (r < kWindows) {
        const std::string top = std::to_string(r + 1), bottom = std::to_string(r + kSpan);
        row[1] = "=SUM(A" + top + ":A" + bottom + ")";
        row.push_back("=SUM(C" + top + ":C" + bottom + ")");
        row.push_back("=COUNT(A" + top + ":A" + bottom + ")");
        row.push_back("=AVERAGE(A" + top + ":A" + bottom + ")");
      }
      rows.push_back(row);
    }
    fill("A1", rows);
  }

  // The value a window over rows first.. of column `col` should hold: the
  // numbers added in row order, the first error, as `what` says.
  enum class What { Sum, Count, Average };
  Value expected(uint32_t col, uint32_t first, What what) {
    double sum = 0;
    uint64_t count = 0;
    for (uint32_t r = first; r < first + kSpan; ++r) {
      const Value v = sheet().value_at(r, col);
      if (v.is_number()) {
        sum += v.as_number();
        ++count;
      } else if (v.is_error() && what != What::Count) {
        return v;
      }
    }
    if (what == What::Count) return Value::number(double(count));
    if (what == What::Average) {
      if (count == 0) return Value::error(CellError::Div0);
      sum /= double(count);
    }
    return Value::number(sum == 0 ? 0.0 : sum);
  }

  void expect_windows(const std::string& after) {
    SCOPED_TRACE(after);
    struct Column {
      uint32_t col, data;
      What what;
    };
    for (const Column c : {Column{1, 0, What::Sum}, Column{3, 2, What::Sum}, Column{4, 0, What::Count},
                           Column{5, 0, What::Average}}) {
      for (uint32_t r = 0; r < kWindows; ++r) {
        const Value want = expected(c.data, r, c.what);
        const Value got = sheet().value_at(r, c.col);
        ASSERT_EQ(got.kind(), want.kind()) << "row " << r + 1 << " column " << c.col;
        if (want.is_number()) {
          ASSERT_EQ(std::bit_cast<uint64_t>(got.as_number()), std::bit_cast<uint64_t>(want.as_number()))
              << "row " << r + 1 << " column " << c.col << ": " << got.as_number() << " for " << want.as_number();
        } else {
          ASSERT_EQ(got.display_text(), want.display_text()) << "row " << r + 1 << " column " << c.col;
        }
      }
    }
  }
};

TEST_F(WindowSums, EveryWindowIsTheRowOrderSumThroughEditsUndoAndRedo) {
  expect_windows("typing");
  const struct {
    const char* cell;
    const char* input;
  } edits[] = {
      {"A50", "7"}, {"A60", "x"}, {"A70", "#N/A"}, {"A80", "0.3"}, {"C90", "2"}, {"A10", ""}, {"A295", "9"},
  };
  for (const auto& e : edits) {
    type(e.cell, e.input);
    expect_windows(std::string("typing ") + e.input + " in " + e.cell);
  }
  for (size_t k = 0; k < std::size(edits); ++k) {
    run("edit.undo");
    expect_windows("undo " + std::to_string(k + 1));
  }
  for (size_t k = 0; k < std::size(edits); ++k) {
    run("edit.redo");
    expect_windows("redo " + std::to_string(k + 1));
  }
}

}  // namespace
}  // namespace tavix
