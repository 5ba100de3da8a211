// Read-only queries: the format cache, display, grid and input texts,
// hidden formulas, the current region and selection statistics.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/tests/workbook_fixture.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/queries.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// The tests write cells, styles and spills straight into the sheet and supply formula results by
// hand, so each query is checked against a known state rather than against whatever a calculation
// would give.
class QueriesTest : public WorkbookFixture {
protected:
  // Interns a style that differs from the default only in its hidden flag. The flag has no effect
  // until the sheet itself is protected.
  StyleId protected_style(bool hidden) {
    Style s;
    s.protection.hidden = hidden;
    return wb.styles.mut().intern(s);
  }
  // Stores the formula and its result independently, so the result need not follow from the text:
  // a test can give =A2+1 the value 3 while A2 is empty. The address is dereferenced unchecked and
  // must parse.
  void put_formula(std::string_view a1, std::string_view text, Value result, StyleId style = kDefaultStyleId) {
    const CellRef at = *parse_cell_ref(a1);
    Cell c = Cell::from_formula(Formula::parse_input(text));
    c.value = std::move(result);
    c.style = style;
    sheet().set_cell(at.row, at.col, std::move(c));
  }
  // The start cell may be empty. A region of one cell prints as "E5", not "E5:E5".
  std::string region(std::string_view a1) {
    const CellRef at = *parse_cell_ref(a1);
    return current_region(sheet(), at.row, at.col).to_a1();
  }
};

TEST_F(QueriesTest, FormatCacheIsDroppedWholeAtItsLimit) {
  // The cache outlives a single test, so the exact sizes below hold only when counting starts from
  // empty.
  clear_number_format_cache();
  const Shared<ParsedFormat> first = parsed_number_format("0.00");
  EXPECT_EQ(parsed_number_format("0.00").get(), first.get());  // served from the cache
  // Starts at 1 because "0.00" already takes one entry. The limit minus one further codes, 0"1",
  // 0"2" and so on, fill the cache exactly to its limit without passing it.
  for (std::size_t i = 1; i < kNumberFormatCacheLimit; ++i) parsed_number_format("0\"" + std::to_string(i) + "\"");
  EXPECT_EQ(number_format_cache_size(), kNumberFormatCacheLimit);
  // A hit in a full cache drops nothing; it takes a new code to do that.
  EXPECT_EQ(parsed_number_format("0.00").get(), first.get());
  parsed_number_format("#,##0 \"new\"");  // the 4,097th distinct code
  // The old entries go before the new code is stored, which leaves that code alone in the cache.
  EXPECT_EQ(number_format_cache_size(), 1u);
  // The old parse is still held by first, so the new one cannot sit at the same address and
  // comparing pointers is meaningful.
  EXPECT_NE(parsed_number_format("0.00").get(), first.get());  // parsed again
  EXPECT_EQ(number_format_cache_size(), 2u);
}

TEST_F(QueriesTest, DisplayTextThroughTheNumberFormat) {
  put("A1", Value::number(1234.5), style_with_code("#,##0.00"));
  put("A2", Value::number(1234), style_with_code("\"$\"* #,##0"));  // fill between "$" and the digits
  put("A3", Value::number(0.5));
  // Positions are zero-based {row, column}, so this is A4, which has a spilled value but no cell
  // of its own.
  sheet().spills.put({3, 0}, Value::number(7));
  EXPECT_EQ(cell_display_text(wb, sheet(), 0, 0), "1,234.50");
  // The fill "* " comes out as one space, since the text is made without a column width to fill.
  EXPECT_EQ(cell_display_text(wb, sheet(), 1, 0), "$ 1,234");
  EXPECT_EQ(cell_display_text(wb, sheet(), 2, 0), "0.5");
  EXPECT_EQ(cell_display_text(wb, sheet(), 3, 0), "7");
  EXPECT_EQ(cell_display_text(wb, sheet(), 9, 9), "");
  // A row style applies to its empty cells' values too (spills).
  sheet().rows[3].style = style_with_code("0.00");
  EXPECT_EQ(cell_display_text(wb, sheet(), 3, 0), "7.00");
}

TEST_F(QueriesTest, GridShowsFormulasUnlessProtectionHidesThem) {
  struct Case {
    bool protect;
    bool hidden;
    bool show_formulas;
    std::string_view grid;
  };
  // The formula is replaced by its result only when protection and the hidden flag are both set.
  // With show_formulas off, the grid has the result in either case.
  const Case cases[] = {
      {false, false, true, "=A2+1"}, {false, true, true, "=A2+1"}, {true, false, true, "=A2+1"},
      {true, true, true, "3"},       {true, true, false, "3"},     {false, false, false, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.protect << c.hidden << c.show_formulas);
    put_formula("A1", "=A2+1", Value::number(3), protected_style(c.hidden));
    sheet().protection = c.protect ? std::optional<SheetProtection>(SheetProtection{}) : std::nullopt;
    sheet().show_formulas = c.show_formulas;
    EXPECT_EQ(grid_cell_text(wb, sheet(), 0, 0), c.grid);
    // Whether a formula is hidden does not depend on show_formulas, so the expectation leaves that
    // flag out.
    EXPECT_EQ(is_formula_hidden(wb, sheet(), 0, 0), c.protect && c.hidden);
  }
}

TEST_F(QueriesTest, SpilledCellIsHiddenWithItsFormula) {
  sheet().protection = SheetProtection{};
  // A spill is built in two parts: the range, keyed by its top-left cell A1, and the values of A2
  // and A3. The value of A1 stays in its own cell.
  sheet().spill_ranges[{0, 0}] = *parse_range_ref("A1:A3");
  sheet().spills.put({1, 0}, Value::number(2));
  sheet().spills.put({2, 0}, Value::number(3));
  // A2 carries a hidden style of its own; only the spilling cell's counts.
  sheet().set_style_at(1, 0, protected_style(true));
  put_formula("A1", "=SEQUENCE(3)", Value::number(1), protected_style(false));
  EXPECT_FALSE(is_formula_hidden(wb, sheet(), 1, 0));
  EXPECT_FALSE(is_formula_hidden(wb, sheet(), 2, 0));
  // Only A1 is rewritten here, yet the answer for A3 changes.
  put_formula("A1", "=SEQUENCE(3)", Value::number(1), protected_style(true));
  EXPECT_TRUE(is_formula_hidden(wb, sheet(), 2, 0));
}

TEST_F(QueriesTest, InputTextOfDatesReadsBack) {
  struct Case {
    double value;
    std::string_view code;
    std::string_view input;
  };
  // Serial 45000 is 15 March 2023, and 0.75 of a day is 18:00. Under "h" the display would be 18,
  // which typed back is a plain number, so the input text spells out the full time.
  const Case cases[] = {
      {45000, "m/d/yyyy", "3/15/2023"},       // the display reads back
      {45000, "mmmm", "2023-03-15"},          // the display drops the day and year
      {0.75, "h", "18:00:00"},
      {45000.5, "mmmm", "2023-03-15 12:00:00"},
      {45000, "General", "45000"},            // no date format: plain
      {0.75, "0.00", "0.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    put("B2", Value::number(c.value), style_with_code(c.code));
    EXPECT_EQ(cell_input_text(wb, sheet(), 1, 1), c.input);
  }
  // A formula takes precedence over the date format: the text is the formula, not the date that
  // its result 2 stands for.
  put_formula("C1", "=1+1", Value::number(2), style_with_code("mmmm"));
  EXPECT_EQ(cell_input_text(wb, sheet(), 0, 2), "=1+1");
  put("C2", Value::text_from_str("'quoted"));
  EXPECT_EQ(cell_input_text(wb, sheet(), 1, 2), "'quoted");
  // A picture has no text form to edit, so its input text is empty.
  sheet().place_picture(2, 2, std::make_shared<const CellPicture>());
  EXPECT_EQ(cell_input_text(wb, sheet(), 2, 2), "");
}

TEST_F(QueriesTest, CurrentRegionGrowsThroughDiagonals) {
  EXPECT_EQ(region("E5"), "E5");
  for (std::string_view a1 : {"A1", "B1", "A2", "B2"}) put(a1, Value::number(1));
  // C3 touches the block A1:B2 only at the corner of B2, so reaching it depends on diagonal
  // neighbours.
  put("C3", Value::number(1));
  EXPECT_EQ(region("A1"), "A1:C3");
  EXPECT_EQ(region("D4"), "A1:D4");  // an empty start cell touching C3
  // A style alone does not fill a cell; a spilled value does.
  sheet().set_style_at(4, 4, style_with_code("0.00"));
  EXPECT_EQ(region("A1"), "A1:C3");
  sheet().spills.put({3, 3}, Value::number(2));
  // E5 touches the region only now that D4 is filled. Were its style enough to fill it, the result
  // would be A1:E5.
  EXPECT_EQ(region("A1"), "A1:D4");
  // Growth stops at the last row and column.
  put("XFC1048575", Value::number(1));
  // The start is the very last cell of the sheet and is empty; its filled neighbour lies
  // diagonally up and to the left.
  EXPECT_EQ(region("XFD1048576"), "XFC1048575:XFD1048576");
  put("A1048576", Value::number(1));
  EXPECT_EQ(region("B1048575"), "A1048575:B1048576");
}

// Each figure of the statistics against the one given.
void expect_stats(const SelectionStats& s, uint64_t count, uint64_t numeric, double sum, double min, double max,
                  std::optional<double> average) {
  EXPECT_EQ(s.count, count);
  EXPECT_EQ(s.numeric, numeric);
  // Doubles are compared exactly, so callers should pass figures that binary floating point
  // represents exactly, such as 10 and 2.5.
  EXPECT_EQ(s.sum, sum);
  EXPECT_EQ(s.min, min);
  EXPECT_EQ(s.max, max);
  EXPECT_EQ(s.average, average);
}

TEST_F(QueriesTest, StatisticsCountEachPositionOnce) {
  for (int r = 0; r < 4; ++r) sheet().set_cell(uint32_t(r), 0, Cell::from_value(Value::number(r + 1)));
  // The ranges share A2 and A3. Adding them up separately would give a count of 6 and a sum of 6 +
  // 9 = 15 instead of 4 and 10.
  const std::vector<RangeRef> ranges{*parse_range_ref("A1:A3"), *parse_range_ref("A2:A4")};
  SelectionStats s = selection_statistics(sheet(), ranges);
  expect_stats(s, 4, 4, 10, 1, 4, 2.5);

  // Whole columns cost only what they hold; hidden rows are left out;
  // spilled values count.
  sheet().rows[1].hidden = true;
  put_formula("A9", "=SEQUENCE(2,1,50,50)", Value::number(50));
  sheet().spill_ranges[{8, 0}] = *parse_range_ref("A9:A10");
  sheet().spills.put({9, 0}, Value::number(100));
  const std::vector<RangeRef> column{RangeRef::whole_columns(0, 0)};
  s = selection_statistics(sheet(), column);
  EXPECT_EQ(s.count, 5u);
  EXPECT_EQ(s.sum, 1 + 3 + 4 + 50 + 100);
}

TEST_F(QueriesTest, StatisticsOfTextsOnly) {
  put("A1", Value::text_from_str("a"));
  put("A2", Value::boolean(true));
  put("A3", Value::error(CellError::NA));
  // Of the 18 positions three are filled. They raise the count, but neither the boolean nor the
  // error is numeric, and the error does not spoil the sum.
  const std::vector<RangeRef> ranges{*parse_range_ref("A1:B9")};
  SelectionStats s = selection_statistics(sheet(), ranges);
  expect_stats(s, 3, 0, 0, 0, 0, std::nullopt);
  Workbook empty;
  EXPECT_EQ(selection_statistics(*empty.sheet(0), ranges).count, 0u);
}

TEST(SelectionStatsCommand, AnswersForTheActiveSelection) {
  install_default_formula_language();
  EngineState state;
  EXPECT_EQ(selection_stats_command(state, JsonValue::object()).error(), "no workbook open");
  state.new_blank_window();
  // The flat list runs down from A1, which is why the selection A1:A3 below counts three values.
  ASSERT_TRUE(execute_command(state, "range.setValues", {{"range", "A1"}, {"values", {1, 2, "x"}}}).has_value());
  WorkbookWindow& w = *state.active_window();
  w.set_selection({*parse_range_ref("A1:A3")}, {0, 0}, {0, 0});
  CommandResult r = selection_stats_command(state, JsonValue::object());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->dump(), R"({"average":1.5,"count":3,"max":2.0,"min":1.0,"numeric":2,"sum":3.0})");
  w.set_selection({*parse_range_ref("C1")}, {0, 2}, {0, 2});
  // With nothing numeric selected, the average is null while the other figures are 0, so null is
  // what tells this case from a real average of 0.
  EXPECT_EQ(selection_stats_command(state, JsonValue::object())->dump(),
            R"({"average":null,"count":0,"max":0.0,"min":0.0,"numeric":0,"sum":0.0})");
}

}  // namespace
}  // namespace tavix
