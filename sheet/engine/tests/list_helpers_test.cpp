// The list helpers that name, move and describe the model's lists for the
// commands: tables, scenarios, report sheets, trendlines, ranges through a
// structural edit, date columns, windows and the function catalogue.
#include "sheet/engine/list_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sheet/engine/cmd/inspect.h"
#include "sheet/engine/engine_state.h"

namespace tavix {
namespace {

// Small model records are built by hand and the list helpers' results are compared with literal
// lists, so a change in order, wording or filtering shows as a mismatch. Ranges are parsed from
// text, put through a structural edit and turned back into text for the comparison. The window
// test fills an engine state directly, without running commands. The parsing helper dereferences
// its result unchecked, so it needs valid range text.
RangeRef range(const char* text) { return *parse_range_ref(text); }

std::vector<std::string> texts(const std::vector<RangeRef>& ranges) { return ranges_to_texts(ranges); }

TEST(ListHelpers, NamesOfTablesScenariosReportsAndTrendlines) {
  Table table;
  EXPECT_TRUE(stored_table_column_names(table).empty());
  table.columns = {TableColumn{.name = "Region"}, TableColumn{.name = "Sales"}};
  EXPECT_EQ(stored_table_column_names(table), (std::vector<std::string>{"Region", "Sales"}));

  EXPECT_TRUE(scenario_names({}).empty());
  EXPECT_EQ(scenario_names({Scenario{.name = "Best"}, Scenario{.name = "worst"}}),
            (std::vector<std::string>{"Best", "worst"}));

  // A type local to the test is accepted, so new_sheet_names relies on the record having a name,
  // not on one fixed report type.
  struct Report {
    std::string name;
    int cells = 0;
  };
  EXPECT_EQ(new_sheet_names(std::vector<Report>{{"Answer Report 1"}, {"Limits Report 1"}}),
            (std::vector<std::string>{"Answer Report 1", "Limits Report 1"}));

  Chart chart;
  Series first, second;
  first.trendlines = {Trendline{.kind = TrendlineKind::of(TrendlineType::Linear)},
                      Trendline{.kind = TrendlineKind::polynomial(3)}};
  second.trendlines = {Trendline{.kind = TrendlineKind::moving_average(2)},
                       Trendline{.kind = TrendlineKind::of(TrendlineType::Power)}};
  // The middle series has no trendlines and leaves no placeholder: the result is one flat list, in
  // series order and then in trendline order.
  chart.series = {first, Series{}, second};
  EXPECT_EQ(trendline_kind_texts(chart),
            (std::vector<std::string>{"Linear", "Polynomial(3)", "MovingAverage(2)", "Power"}));
  EXPECT_TRUE(trendline_kind_texts(Chart{}).empty());
}

TEST(ListHelpers, DrawingOrderIsStableByOrderKey) {
  struct Record {
    uint32_t order;
  };
  // Equal keys keep their input order: the zeros give 2, 5 and the fives give 1, 3. The key
  // 4294967295 is the largest uint32_t and must come last; read as a signed number it would be -1
  // and come first.
  std::vector<std::pair<int, Record>> objects = {{1, {5}}, {2, {0}}, {3, {5}}, {4, {4294967295u}}, {5, {0}}};
  std::stable_sort(objects.begin(), objects.end(), drawing_order<int, Record>);
  std::vector<int> ids;
  for (const auto& [id, r] : objects) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{2, 5, 1, 3, 4}));
}

TEST(ListHelpers, RangesAndMergesThroughAStructuralEdit) {
  // Row 3 (index 2) deleted: a merge B3:C3 goes with it, A2:A3 shrinks to a
  // cell (kept as a range, dropped as a merge), D5:E6 moves up one row.
  const StructuralChange del{StructuralChange::Delete{2, 1, Axis::Rows}};
  const std::vector<RangeRef> list = {range("B3:C3"), range("A2:A3"), range("D5:E6")};
  EXPECT_EQ(texts(adjusted_ranges(list, del)), (std::vector<std::string>{"A2", "D4:E5"}));
  EXPECT_EQ(texts(adjusted_merges(list, del)), (std::vector<std::string>{"D4:E5"}));
  // Two columns inserted before B.
  const StructuralChange ins{StructuralChange::Insert{1, 2, Axis::Columns}};
  // Column index 1 is B, so A1:B2 spans the insertion point: its start stays and its end moves
  // from B to D. C3 lies wholly after it and shifts to E3.
  EXPECT_EQ(texts(adjusted_ranges({range("A1:B2"), range("C3")}, ins)), (std::vector<std::string>{"A1:D2", "E3"}));
  EXPECT_TRUE(adjusted_merges({}, ins).empty());
}

TEST(ListHelpers, DateColumnsAreFlaggedColumnsWithADateOrTimeFormat) {
  const std::vector<bool> flags = {true, true, false, true, true};
  const std::vector<std::string> codes = {"dd/mm/yyyy", "0.00", "yyyy-mm-dd", "h:mm", "General"};
  // Both conditions must hold. Index 2 has a date code but no flag, index 3 passes on a time code
  // alone, and General fails despite its flag.
  EXPECT_EQ(date_format_flags(flags, codes, 0), (std::vector<bool>{true, false, false, true, false}));
  // The result begins at the given column, so position 0 here stands for column 3 (h:mm) and
  // position 1 for column 4.
  EXPECT_EQ(date_format_flags(flags, codes, 3), (std::vector<bool>{true, false}));
  EXPECT_TRUE(date_format_flags({}, {}, 0).empty());
}

TEST(ListHelpers, WindowEntriesAndFunctionCatalogue) {
  EngineState state;
  state.install_window(new_workbook_window(Workbook{}, std::string("/tmp/Budget 2026.xlsx"), "Budget 2026"));
  state.install_window(new_workbook_window(Workbook{}, std::string("/tmp/Piano.xlsx"), "Piano"));
  state.install_window(new_workbook_window(Workbook{}, std::string("/tmp/Nascosta.xlsx"), "Nascosta"));
  state.active = 1;
  state.hidden_windows = {2};
  const std::vector<JsonValue> all = window_list_entries(state, 0);
  ASSERT_EQ(all.size(), 3u);
  for (std::size_t k = 0; k < all.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(all[k]["index"], k);
    EXPECT_EQ(all[k]["title"], window_file_stem(state.windows[k]));
    EXPECT_EQ(all[k]["active"], k == 1);
    EXPECT_EQ(all[k]["hidden"], k == 2);
  }
  EXPECT_EQ(all[1]["title"], "Piano");
  const std::vector<JsonValue> tail = window_list_entries(state, 2);
  ASSERT_EQ(tail.size(), 1u);
  // The index still counts from the first window, not from the start of the tail.
  EXPECT_EQ(tail[0]["index"], 2);
  EXPECT_TRUE(window_list_entries(state, 5).empty());

  const std::vector<JsonValue> entries = function_catalogue_entries(
      {FunctionEntry{"IF", "Logical", "IF(logical_test, [value_if_true], [value_if_false])", "Checks a condition."}});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], (JsonValue{{"name", "IF"},
                                   {"category", "Logical"},
                                   {"signature", "IF(logical_test, [value_if_true], [value_if_false])"},
                                   {"description", "Checks a condition."}}));
  EXPECT_TRUE(function_catalogue_entries({}).empty());
}

}  // namespace
}  // namespace tavix
