// Name matching and list entries shared by the pivot and script commands.
#include "common/text/tests/expect_named_calls.h"
#include "sheet/engine/detail/list_entries.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

// Calls three list helpers directly on small tables, with no workbook or command involved. One
// turns requested names into column positions, one sums up a script as a name and a step count,
// and one pairs sheet rows with pivot label text. Input that matches nothing is dropped, counted
// as 0 or given an empty piece.
TEST(FieldPositionsByName, Cases) {
  // "sales" also stands at position 3, yet the request "  SALES\t" gives 1, the first match.
  // Positions follow the order of the request, not of the columns.
  const std::vector<std::string> columns = {"Region", "Sales", " Qty", "sales"};
  const auto f = [&](const auto& names) { return field_positions_by_name(names, columns); };
  expect_named_calls<std::vector<std::string>, std::vector<std::size_t>>(f, {
      {"trimmed, other letter case, first match", {"  SALES\t", "region"}, {1, 0}},
      {"reverse order", {"region", "sales"}, {0, 1}},
      {"unknown names are dropped", {"Cost", "Region", ""}, {0}},
      {"column names are not trimmed", {"Qty"}, {}},
      {"non-ASCII letters are not folded", {"\xC3\x89"}, {}},
  });
  EXPECT_TRUE(field_positions_by_name(std::vector<std::string>{"a"}, {}).empty());
}

TEST(ScriptListEntry, CountsStepsOfAnArrayOnly) {
  EXPECT_EQ(script_list_entry("Macro1", JsonValue::array({1, 2, 3})), (JsonValue{{"name", "Macro1"}, {"steps", 3}}));
  // Steps that are not an array count as 0, even an object with one member.
  EXPECT_EQ(script_list_entry("m", JsonValue::object({{"a", 1}})), (JsonValue{{"name", "m"}, {"steps", 0}}));
  EXPECT_EQ(script_list_entry("m", "text"), (JsonValue{{"name", "m"}, {"steps", 0}}));
}

TEST(PivotRowLabels, Cases) {
  using Kind = PivotRowNode::Kind;
  // Each number picks an item from the field at the same position: {1, 0} is item 1 of the first
  // field, West, then item 0 of the second, Apples.
  const std::vector<PivotRowNode> nodes = {
      {Kind::Item, {0}},         // East
      {Kind::Subtotal, {0}},
      {Kind::Item, {}},          // no levels
      {Kind::GrandTotal, {}},
      {Kind::Item, {1, 0}},      // West - Apples
      {Kind::Item, {7, 9}},      // indexes the fields do not have
  };
  const std::vector<std::vector<std::string>> fields = {{"East", "West"}, {"Apples"}};
  const std::vector<std::string> values = {"Sum of Sales", "Count of Qty"};
  struct Case {
    const char* name;
    // An entry holds a node index, whether it names a value field, and that field's index.
    std::vector<PivotRowEntry> entries;
    std::size_t value_count;
    std::vector<std::pair<uint32_t, std::string>> expect;
  };
  // For {7, 9} with value field 9 all three pieces are empty, and joining them with " - " leaves "
  // -  - ".
  const std::vector<Case> cases = {
      {"two value fields add the field's name", {{0, true, 0}}, 2, {{10, "East - Sum of Sales"}}},
      {"one value field: the item alone", {{0, true, 0}}, 1, {{10, "East"}}},
      {"no levels: Total, or the value name",
       {{2, false, 0}, {2, true, 1}},
       1,
       {{10, "Total"}, {11, "Count of Qty"}}},
      {"subtotals and grand totals take a row but get no pair",
       {{1, false, 0}, {3, false, 0}, {4, false, 0}},
       1,
       {{12, "West - Apples"}}},
      {"unknown items and value fields give empty pieces", {{5, true, 9}}, 2, {{10, " -  - "}}},
      {"an entry naming no node is skipped", {{99, false, 0}, {0, false, 0}}, 1, {{11, "East"}}},
      {"no value field: nothing", {{0, true, 0}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows start at 10 and advance with every entry, labelled or not: after a subtotal and a grand
    // total, West - Apples lands on 12.
    const PivotRowLabelling report{nodes, fields, values, c.value_count, 10};
    EXPECT_EQ(pivot_row_labels(c.entries, report), c.expect);
  }
}

}  // namespace
}  // namespace tavix
