// The slicer commands through execute_command: the catalogue, inserting a
// panel (defaults and bounds), single and multiple selection as the sheet's
// AutoFilter criterion and the rows it hides, clearing, deleting, the
// column values, and every refusal leaving the workbook unchanged.
#include <gtest/gtest.h>

#include "sheet/engine/slicers.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Each test builds a small table, drives slicer commands by id through the fixture, and reads the
// sheet back. A toggle is followed through three places that must agree: the selection kept on the
// slicer, the criterion in the sheet's AutoFilter, and the hidden flags of the rows. The helpers
// read the active sheet afresh on each call, so they show the state after the latest command or
// undo. regions() has to run before insert(), because a slicer needs a table to attach to. Tests
// that loop over independent cases call SetUp() again to begin from a fresh workbook.
class SlicerTest : public EditFixture {
protected:
  // Table1 over A1:C6: Region holds East, North, East, South, West.
  void regions() {
    fill("A1", JsonValue::array({JsonValue::array({"Region", "City", "Sales"}), JsonValue::array({"East", "Rome", 10}),
                                 JsonValue::array({"North", "Milan", 20}), JsonValue::array({"East", "Turin", 5}),
                                 JsonValue::array({"South", "Bari", 7}), JsonValue::array({"West", "Genoa", 1})}));
    // The first table in a fresh workbook is named Table1, and the tests pass that name on.
    run("insert.table", {{"range", "A1:C6"}});
  }
  // Runs the insert and returns the new slicer's id, or 0 when the command gave no object back.
  uint32_t insert(JsonValue params = JsonValue::object()) {
    JsonValue out = run("insert.slicer", std::move(params));
    return out.is_object() ? out["slicer"].get<uint32_t>() : 0;
  }
  // The newest slicer on the active sheet. The list must not be empty, since back() on an empty
  // vector is undefined.
  const Slicer& slicer() { return sheet().slicers.back(); }
  std::optional<std::vector<std::string>> selected() { return slicer().selected; }
  // The data rows (2..6 as shown) that the filter hides, as "2,4".
  std::string hidden_rows() {
    std::string out;
    // Rows are zero-based here and row 0 is the header, so r = 1 and r = 3 hidden reads "2,4".
    for (uint32_t r = 1; r <= 5; ++r) {
      if (sheet().row_hidden(r)) out += (out.empty() ? "" : ",") + std::to_string(r + 1);
    }
    return out;
  }
  // Criteria are keyed by column offset from the left edge of the AutoFilter range, not by sheet
  // column. Null means either no AutoFilter or no criterion at that offset. The pointer leads into
  // the sheet's own map, so fetch it again after each command.
  const FilterCriterion* criterion(uint32_t offset) {
    if (!sheet().autofilter) return nullptr;
    auto it = sheet().autofilter->criteria.find(offset);
    return it == sheet().autofilter->criteria.end() ? nullptr : &it->second;
  }
};

using Texts = std::vector<std::string>;

TEST_F(SlicerTest, CatalogueHoldsTheSixCommandsInOrder) {
  const std::vector<CommandRecord> records = slicer_catalog();
  const std::vector<std::string_view> ids = {"insert.slicer",    "table.insertSlicer", "slicer.toggle",
                                             "slicer.selectAll", "slicer.clear",       "slicer.delete"};
  // Fatal on a mismatch, because the loop below indexes records by the length of ids.
  ASSERT_EQ(records.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(records[i].id, ids[i]);
    EXPECT_FALSE(records[i].shortcut.has_value());
    EXPECT_TRUE(records[i].recordable);
    EXPECT_TRUE(records[i].undoable);
  }
  EXPECT_EQ(records[0].params, "{table?, column?: \"Region\", columns?: 1, at?: \"H2\", width?, height?}");
  // Two ids sharing one handler behave alike, so the later tests mostly exercise one of each pair.
  EXPECT_EQ(find_command("insert.slicer")->handler, find_command("table.insertSlicer")->handler);
  EXPECT_EQ(find_command("slicer.clear")->handler, find_command("slicer.selectAll")->handler);
  // With no workbook the availability check answers first: even slicer.toggle, given no value,
  // reports the missing workbook and not the missing parameter.
  EngineState none;
  for (const CommandRecord& r : records) {
    CommandResult result = execute_command(none, r.id, JsonValue::object());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "command `" + std::string(r.id) + "` is not available right now: no workbook open");
  }
}

TEST_F(SlicerTest, InsertPlacesThePanelRightOfTheTable) {
  regions();
  // B3 lies inside the table, so it supplies both the table and the column that the bare insert
  // leaves out.
  select("B3");
  const uint32_t id = insert();
  const Slicer& s = slicer();
  EXPECT_EQ(s.id, id);
  EXPECT_EQ(s.table, "Table1");
  EXPECT_EQ(s.column, "City");  // the column under the active cell
  EXPECT_EQ(s.caption, "City");
  // The table ends at zero-based column 2, and the panel goes two columns further, to column 4.
  EXPECT_EQ(s.anchor.cell, (CellRef{0, 4}));  // E1: D stays empty
  EXPECT_EQ(s.anchor.dx, 4);
  EXPECT_EQ(s.anchor.dy, 4);
  EXPECT_EQ(s.anchor.width, 168);
  EXPECT_EQ(s.anchor.height, 200);
  EXPECT_EQ(s.anchor.mode, AnchorMode::MoveOnly);
  EXPECT_EQ(s.columns, 1u);
  EXPECT_FALSE(s.selected.has_value());
  EXPECT_FALSE(sheet().autofilter.has_value());  // inserting filters nothing
  // The next object id follows the table's.
  EXPECT_EQ(insert({{"table", "table1"}, {"column", "sales"}, {"at", "H2"}}), id + 1);
  // The parameter was "sales", but the slicer keeps the header's own spelling. The same holds for
  // "table1" finding Table1.
  EXPECT_EQ(slicer().column, "Sales");
  EXPECT_EQ(slicer().anchor.cell, (CellRef{1, 7}));
}

TEST_F(SlicerTest, InsertBoundsColumnsAndSize) {
  // Whole column counts are held to 1..10, so 0 and -3 give 1 and 25 gives 10. A fraction or a
  // string is no count at all and falls back to the default 1. Sizes are held to 60..10000, so
  // 59.5 becomes 60, while the string "300" leaves the default height of 200.
  struct Case {
    JsonValue params;
    uint32_t columns;
    float width, height;
  };
  const std::vector<Case> cases{
      {{{"columns", 0}}, 1, 168, 200},
      {{{"columns", 10}}, 10, 168, 200},
      {{{"columns", 11}}, 10, 168, 200},
      {{{"columns", 25}}, 10, 168, 200},
      {{{"columns", -3}}, 1, 168, 200},
      {{{"columns", 2.5}}, 1, 168, 200},
      {{{"columns", "4"}}, 1, 168, 200},
      {{{"columns", 5000000000ull}}, 10, 168, 200},
      {{{"width", 20}, {"height", 59.5}}, 1, 60, 60},
      {{{"width", 60}, {"height", 10000}}, 1, 60, 10000},
      {{{"width", 10000.5}, {"height", 1e9}}, 1, 10000, 10000},
      {{{"width", 99.25}, {"height", "300"}}, 1, 99.25f, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    // GoogleTest runs SetUp once per test, not once per case. Without this call the second case
    // would meet the table and slicer of the first.
    SetUp();
    regions();
    JsonValue p = c.params;
    p["table"] = "Table1";
    insert(p);
    EXPECT_EQ(slicer().columns, c.columns);
    // Exact float comparison is sound here because each expected size, 99.25 included, has an
    // exact binary form.
    EXPECT_EQ(slicer().anchor.width, c.width);
    EXPECT_EQ(slicer().anchor.height, c.height);
    EXPECT_EQ(slicer().column, "Region");  // active cell A1 lies in the first column
  }
}

TEST_F(SlicerTest, ATableEndingAtTheLastColumnKeepsThePanelInIt) {
  fill("XFC1", JsonValue::array({JsonValue::array({"A", "B"}), JsonValue::array({"x", "y"})}));
  run("insert.table", {{"range", "XFC1:XFD2"}});
  insert({{"table", "Table1"}});
  // XFD is zero-based column 16383, so two further right would be 16385, off the sheet. The anchor
  // is held at the last column instead.
  EXPECT_EQ(slicer().anchor.cell, (CellRef{0, kMaxCol}));
  // XFB lies one short of the edge: two to the right is the last column too.
  SetUp();
  fill("XFA1", JsonValue::array({JsonValue::array({"A", "B"}), JsonValue::array({"x", "y"})}));
  run("insert.table", {{"range", "XFA1:XFB2"}});
  insert({{"table", "Table1"}});
  EXPECT_EQ(slicer().anchor.cell, (CellRef{0, kMaxCol}));
}

TEST_F(SlicerTest, InsertRefusalsChangeNothing) {
  regions();
  // H9 is outside A1:C6, so the active cell cannot stand in for a missing table.
  select("H9");
  const std::size_t undo = window().undo.size();
  expect_refused("insert.slicer", {
      {JsonValue::object(), "Select a cell inside a table first, or pass `table`."},
      {{{"table", "Missing"}}, "Select a cell inside a table first, or pass `table`."},
      {{{"table", "Table1"}, {"column", "Zone"}},
       "invalid parameters for `insert.slicer`: table has no column `Zone`"},
      {{{"table", "Table1"}, {"sheet", "Nowhere"}}, "invalid parameters for `sheet`: no sheet named `Nowhere`"},
  });
  // Only the presence of a message is checked for a malformed cell, not its wording.
  EXPECT_FALSE(error_of("insert.slicer", {{"table", "Table1"}, {"at", "not a cell"}}).empty());
  EXPECT_TRUE(sheet().slicers.empty());
  // A refused command must leave no undo step either, or the user's next undo would appear to do
  // nothing.
  EXPECT_EQ(window().undo.size(), undo);
}

TEST_F(SlicerTest, SingleSelectionFiltersAndTogglesOff) {
  regions();
  insert({{"table", "Table1"}, {"column", "Region"}});
  // Counted after the insert, so the difference below belongs to the toggle alone.
  const std::size_t undo = window().undo.size();
  EXPECT_TRUE(run("slicer.toggle", {{"value", "East"}}).is_null());
  EXPECT_EQ(selected(), (Texts{"East"}));
  ASSERT_TRUE(sheet().autofilter.has_value());
  EXPECT_EQ(sheet().autofilter->range.to_a1(), "A1:C6");
  // Fatal, because the next line dereferences the pointer.
  ASSERT_NE(criterion(0), nullptr);
  EXPECT_EQ(*criterion(0), FilterCriterion(filter::Values{{"East"}, false}));
  // East stands in rows 2 and 4, which leaves 3, 5 and 6 hidden.
  EXPECT_EQ(hidden_rows(), "3,5,6");
  EXPECT_EQ(window().undo.size(), undo + 1);
  // Another value replaces the selection; the same one in other letter case
  // clears it.
  run("slicer.toggle", {{"value", "West"}});
  EXPECT_EQ(selected(), (Texts{"West"}));
  // Were the string taken as true, this would be a multi toggle that removes West and leaves an
  // empty list, which hides every data row. Read as a single toggle, it drops the selection
  // altogether.
  run("slicer.toggle", {{"value", "west"}, {"multi", "true"}});  // a string is not true
  EXPECT_FALSE(selected().has_value());
  EXPECT_EQ(criterion(0), nullptr);
  EXPECT_EQ(hidden_rows(), "");
  // One undo brings the West filter back.
  run("edit.undo");
  // Selection and hidden rows come back in the same step, so the panel and the grid cannot
  // disagree after an undo.
  EXPECT_EQ(selected(), (Texts{"West"}));
  EXPECT_EQ(hidden_rows(), "2,3,4,5");
}

TEST_F(SlicerTest, MultiSelectionStartsFromEveryValue) {
  regions();
  insert({{"table", "Table1"}});
  // The steps run in sequence on one slicer, each starting from the selection the previous one
  // left. Reordering them changes the expected results.
  struct Step {
    std::string value;
    std::optional<Texts> selected;
    std::string hidden;
  };
  // The column shows East, North, South, West.
  const std::vector<Step> steps{
      {"East", Texts{"North", "South", "West"}, "2,4"},
      {"North", Texts{"South", "West"}, "2,3,4"},
      {"EAST", Texts{"South", "West", "EAST"}, "3"},
      {"north", std::nullopt, ""},  // every value named again: no filter
      {"South", Texts{"East", "North", "West"}, "5"},
      {"East", Texts{"North", "West"}, "2,4,5"},
      {"North", Texts{"West"}, "2,3,4,5"},
      {"West", Texts{}, "2,3,4,5,6"},  // an empty list admits no value
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.value);
    // With no selection every value counts as chosen, so the first multi toggle of East removes it
    // and keeps the other three. Toggling a value back in appends it at the end in the spelling
    // given, hence "EAST", which still matches the East rows.
    run("slicer.toggle", {{"value", s.value}, {"multi", true}});
    EXPECT_EQ(selected(), s.selected);
    EXPECT_EQ(hidden_rows(), s.hidden);
  }
  ASSERT_NE(criterion(0), nullptr);
  // An empty list is a real criterion and differs from no selection: the first hides all five data
  // rows, the second hides none.
  EXPECT_EQ(*criterion(0), FilterCriterion(filter::Values{{}, false}));
}

TEST_F(SlicerTest, ClearAndSelectAllDropTheFilter) {
  for (std::string_view id : {"slicer.clear", "slicer.selectAll"}) {
    SCOPED_TRACE(id);
    SetUp();
    regions();
    insert({{"table", "Table1"}});
    // Clearing where there is no AutoFilter yet gives one with no criteria.
    run(id);
    // The clear at the top leaves an AutoFilter behind even though nothing was filtered.
    ASSERT_TRUE(sheet().autofilter.has_value());
    EXPECT_TRUE(sheet().autofilter->criteria.empty());
    run("slicer.toggle", {{"value", "South"}});
    EXPECT_EQ(hidden_rows(), "2,3,4,6");
    EXPECT_TRUE(run(id).is_null());
    EXPECT_FALSE(selected().has_value());
    EXPECT_EQ(hidden_rows(), "");
  }
}

TEST_F(SlicerTest, SlicersResolveByIdElseTheNewest) {
  regions();
  const uint32_t region = insert({{"table", "Table1"}, {"column", "Region"}});
  const uint32_t city = insert({{"table", "Table1"}, {"column", "City"}});
  run("slicer.toggle", {{"value", "Rome"}, {"slicer", "1"}});  // a string is ignored: the newest
  // Index 1 is the City slicer, inserted last. Rome is not a Region value, so picking the older
  // slicer would have been refused.
  EXPECT_EQ(sheet().slicers[1].selected, (Texts{"Rome"}));
  run("slicer.toggle", {{"value", "East"}, {"slicer", region}});
  EXPECT_EQ(sheet().slicers[0].selected, (Texts{"East"}));
  // Both criteria hold: East and Rome leaves row 2 alone.
  EXPECT_EQ(hidden_rows(), "3,4,5,6");
  // An id that matches no slicer is refused; it does not fall back to the newest as a missing or
  // non-numeric one does.
  EXPECT_EQ(error_of("slicer.toggle", {{"value", "East"}, {"slicer", city + 100}}),
            "invalid parameters for `slicer`: no slicer on this sheet");
}

TEST_F(SlicerTest, TwoSlicersOnOneColumnTheLastChangeDecides) {
  regions();
  const uint32_t a = insert({{"table", "Table1"}});
  const uint32_t b = insert({{"table", "Table1"}});
  run("slicer.toggle", {{"slicer", a}, {"value", "East"}});
  run("slicer.toggle", {{"slicer", b}, {"value", "West"}});
  // Both slicers write to the same column offset, so the second toggle replaces the first
  // criterion and East is no longer admitted.
  EXPECT_EQ(*criterion(0), FilterCriterion(filter::Values{{"West"}, false}));
  // The other slicer keeps its own stored selection, so a slicer's selection need not match the
  // filter in force.
  EXPECT_EQ(sheet().slicers[0].selected, (Texts{"East"}));
  EXPECT_EQ(hidden_rows(), "2,3,4,5");
}

TEST_F(SlicerTest, CriterionOffsetFollowsAnotherAutoFilterRange) {
  regions();
  insert({{"table", "Table1"}, {"column", "City"}});
  struct Case {
    std::string_view range;
    uint32_t offset;
  };
  // City is sheet column 1. From B the offset is 1 - 1 = 0 and from A it is 1 - 0 = 1. A range
  // starting at C lies to the right of City, and the expected offset stays at 0.
  for (const Case& c : {Case{"B1:C6", 0}, Case{"A1:C6", 1}, Case{"C1:C6", 0}}) {
    SCOPED_TRACE(c.range);
    sheet_mut().autofilter = AutoFilter{*parse_range_ref(c.range), {}};
    // This selects Rome on each pass only because the pass ends with a clear. Otherwise the second
    // pass would toggle Rome off and leave no criterion.
    run("slicer.toggle", {{"value", "Rome"}});
    EXPECT_NE(criterion(c.offset), nullptr);
    // An AutoFilter already on the sheet keeps its range; the toggle does not widen it to the
    // table.
    EXPECT_EQ(sheet().autofilter->range.to_a1(), c.range);
    run("slicer.clear");
  }
}

TEST_F(SlicerTest, ToggleRefusalsChangeNothing) {
  regions();
  EXPECT_EQ(error_of("slicer.toggle", {{"value", "East"}}), "invalid parameters for `slicer`: no slicer on this sheet");
  insert({{"table", "Table1"}});
  const std::size_t undo = window().undo.size();
  EXPECT_EQ(error_of("slicer.toggle"), "invalid parameters for `slicer.toggle`: missing `value`");
  // A number is not converted to text, so it counts as no value given.
  EXPECT_EQ(error_of("slicer.toggle", {{"value", 3}}), "invalid parameters for `slicer.toggle`: missing `value`");
  EXPECT_EQ(error_of("slicer.toggle", {{"value", "Nowhere"}}),
            "invalid parameters for `slicer.toggle`: value is not in the column");
  EXPECT_EQ(error_of("slicer.toggle", {{"value", ""}}),
            "invalid parameters for `slicer.toggle`: value is not in the column");
  // A slicer whose table went away: its toggles fail the same way.
  sheet_mut().slicers.back().table = "Gone";
  EXPECT_EQ(error_of("slicer.toggle", {{"value", "East"}}),
            "invalid parameters for `slicer.toggle`: value is not in the column");
  // ... and clearing it changes nothing on the sheet.
  run("slicer.clear");
  // Without its table the slicer has no range to filter, so no AutoFilter is created, unlike a
  // clear on a slicer whose table exists.
  EXPECT_FALSE(sheet().autofilter.has_value());
  // The refused toggles added no undo step; the one extra step comes from the clear, which is
  // recorded although the filter did not change.
  EXPECT_EQ(window().undo.size(), undo + 1);
}

TEST_F(SlicerTest, DeleteRemovesThePanelAndItsCriterion) {
  regions();
  insert({{"table", "Table1"}, {"column", "City"}});
  run("slicer.toggle", {{"value", "Rome"}});
  EXPECT_EQ(hidden_rows(), "3,4,5,6");
  EXPECT_TRUE(run("slicer.delete").is_null());
  EXPECT_TRUE(sheet().slicers.empty());
  EXPECT_EQ(criterion(1), nullptr);
  // Removing the criterion also shows the rows again; dropping it from the map alone would leave
  // them hidden.
  EXPECT_EQ(hidden_rows(), "");
  EXPECT_EQ(error_of("slicer.delete"), "invalid parameters for `slicer`: no slicer on this sheet");

  // Its table gone, the criterion stays and the filter is applied again.
  insert({{"table", "Table1"}, {"column", "City"}});
  run("slicer.toggle", {{"value", "Bari"}});
  sheet_mut().slicers.back().table = "Gone";
  // Index 1 is row 2 as shown, which holds Rome and so fails the Bari filter.
  sheet_mut().rows[1].hidden = false;  // shown by hand: the filter hides it again
  EXPECT_TRUE(run("slicer.delete").is_null());
  EXPECT_TRUE(sheet().slicers.empty());
  // Offset 1 is City within A1:C6, still holding the Bari criterion after its slicer is gone.
  EXPECT_NE(criterion(1), nullptr);
  EXPECT_EQ(hidden_rows(), "2,3,4,6");
}

TEST_F(SlicerTest, ColumnValuesAreShownTextsOnceEach) {
  fill("A1", JsonValue::array({JsonValue::array({"Region", "N"}), JsonValue::array({"East", 1}),
                               JsonValue::array({"", 2}), JsonValue::array({"East", 1.5}),
                               JsonValue::array({"west", 2}), JsonValue::array({"West", 1})}));
  run("insert.table", {{"range", "A1:B6"}});
  type("B7", "=1+1");  // outside the table
  // Replaces the 1 in the last table row with a formula that shows 2, a text the column already
  // has.
  type("B6", "=1+1");
  const std::size_t active = window().workbook->active_sheet;
  // The blank cell is skipped and the second East is dropped. Duplicates are compared by exact
  // case, so west and West both stay, whereas the table and column names are found in any case.
  // Order is first appearance.
  EXPECT_EQ(slicer_column_values(*window().workbook, active, "TABLE1", "region"), (Texts{"East", "west", "West"}));
  EXPECT_EQ(slicer_column_values(*window().workbook, active, "Table1", "N"), (Texts{"1", "2", "1.5"}));
  // An unknown column or table gives an empty list, not an error.
  EXPECT_TRUE(slicer_column_values(*window().workbook, active, "Table1", "Zone").empty());
  EXPECT_TRUE(slicer_column_values(*window().workbook, active, "Other", "N").empty());
  run("formulas.showFormulas", {{"on", true}});
  // B6 now displays its formula, so the list gains "=1+1": the values follow what the cells show,
  // not what they compute to. The 2 remains because of the plain numbers in B3 and B5.
  EXPECT_EQ(slicer_column_values(*window().workbook, active, "Table1", "N"), (Texts{"1", "2", "1.5", "=1+1"}));
}

}  // namespace
}  // namespace tavix
