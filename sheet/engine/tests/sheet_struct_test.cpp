// The sheet-structure family run through `execute_command`: the catalogue,
// inserting, deleting, renaming, moving and copying sheets, visibility, tab
// colours and activation, refusals that change nothing, and random runs of
// the commands with undo and redo.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula.h"

namespace tavix {
namespace {

CellRef at(std::string_view a1) { return *parse_cell_ref(a1); }

// Everything a sheet-structure command may change, as one text: sheets in
// order with their visibility, tab colour, tables, charts and formulas, the
// defined names, the active sheet.
std::string fingerprint(const Workbook& wb) {
  std::string out = "active " + std::to_string(wb.active_sheet) + "\n";
  for (const auto& sheet : wb.sheets) {
    out += "sheet " + sheet->name + " vis " + std::to_string(int(sheet->visibility));
    if (sheet->tab_color) out += " tab " + std::to_string(sheet->tab_color->rgb);
    out += " tables " + std::to_string(sheet->tables.size()) + "\n";
    for (auto [row, col, cell] : sheet->cells.iter_range(RangeRef::whole_sheet())) {
      out += "  " + CellRef{row, col}.to_a1() + " " + cell.input_text() + "\n";
    }
    for (const Chart& chart : sheet->charts) {
      for (const Series& s : chart.series) out += "  series " + s.values + "\n";
      if (chart.pivot) out += "  pivot " + *chart.pivot + "\n";
    }
  }
  for (const DefinedName& n : *wb.names) {
    out += "name " + n.name + " " + (n.scope ? std::to_string(*n.scope) : "-") + " " + n.formula + "\n";
  }
  return out;
}

class SheetStructTest : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  // A workbook of sheets with these names; the second argument makes sheets
  // hidden by position.
  void open(std::vector<std::string> sheets, uint64_t active = 0, std::vector<std::size_t> hidden = {}) {
    Workbook wb;
    wb.sheets.clear();
    for (std::string& name : sheets) wb.sheets.push_back(Shared<Sheet>::make(Sheet(std::move(name))));
    for (std::size_t h : hidden) wb.sheet_mut(h)->visibility = SheetVisibility::Hidden;
    wb.active_sheet = active;
    state.install_window(new_workbook_window(std::move(wb), std::nullopt, "Book1"));
  }

  WorkbookWindow& window() { return *state.active_window(); }
  const Workbook& book() { return *window().workbook; }
  std::vector<std::string> sheet_names() {
    std::vector<std::string> out;
    for (const auto& s : book().sheets) out.push_back(s->name);
    return out;
  }

  CommandResult run(std::string_view id, JsonValue params = JsonValue::object()) {
    return execute_command(state, id, std::move(params));
  }
  void ok(std::string_view id, JsonValue params = JsonValue::object()) {
    auto r = run(id, params);
    ASSERT_TRUE(r.has_value()) << id << " " << params.dump() << ": " << r.error();
  }
  // A refusal with exactly this text that changes nothing.
  void refused(std::string_view id, JsonValue params, std::string_view message) {
    const WorkbookRef before = window().workbook;
    const std::size_t undo = window().undo.size();
    auto r = run(id, params);
    ASSERT_FALSE(r.has_value()) << id << " " << params.dump();
    EXPECT_EQ(r.error(), message) << id << " " << params.dump();
    EXPECT_EQ(window().workbook.get(), before.get()) << id;
    EXPECT_EQ(window().undo.size(), undo) << id;
  }
  void type(std::string_view cell, std::string_view input, uint64_t sheet = 0) {
    ASSERT_TRUE(run("cell.set", {{"cell", cell}, {"input", input}, {"sheet", sheet}}).has_value()) << cell;
  }
  std::string input_at(std::string_view cell, std::size_t sheet = 0) {
    const CellRef p = at(cell);
    const Cell* c = book().sheet(sheet)->cell_at(p.row, p.col);
    return c ? c->input_text() : std::string("(none)");
  }
  void add_name(std::string name, std::string formula, std::optional<uint64_t> scope = std::nullopt) {
    window().workbook_mut().names.mut().push_back(DefinedName{std::move(name), scope, std::move(formula), "", false});
  }
  const DefinedName* name_scoped(std::string_view name, std::optional<uint64_t> scope) {
    for (const DefinedName& n : *book().names) {
      if (n.name == name && n.scope == scope) return &n;
    }
    return nullptr;
  }

  EngineState state;
};

// --- catalogue

TEST_F(SheetStructTest, CatalogOrderFlagsAndAvailability) {
  const std::vector<CommandRecord> records = sheet_catalog();
  const std::vector<std::string_view> landed{"home.insertSheet", "home.deleteSheet", "sheet.rename",
                                             "sheet.move",       "sheet.tabColor",    "sheet.hide",
                                             "sheet.unhide",     "sheet.activate",    "sheet.next",
                                             "sheet.previous"};
  ASSERT_EQ(records.size(), landed.size());
  for (std::size_t i = 0; i < landed.size(); ++i) {
    SCOPED_TRACE(landed[i]);
    EXPECT_EQ(records[i].id, landed[i]);
    EXPECT_TRUE(records[i].recordable);
    const bool switches = landed[i] == "sheet.activate" || landed[i] == "sheet.next" || landed[i] == "sheet.previous";
    EXPECT_EQ(records[i].undoable, !switches);
    ASSERT_NE(find_command(landed[i]), nullptr);
    // No workbook: every command is unavailable with the same reason.
    EXPECT_EQ(records[i].available(state), std::optional<std::string>("no workbook open"));
  }
  EXPECT_EQ(records[0].shortcut, std::optional<std::string_view>("Shift+F11"));
  EXPECT_EQ(records[5].menu_path, (std::vector<std::string_view>{"Home", "Cells", "Format", "Hide & Unhide"}));
  open({"Sheet1"});
  for (const CommandRecord& r : records) EXPECT_EQ(r.available(state), std::nullopt) << r.id;
}

TEST_F(SheetStructTest, ActivationIsLoggedButNeverAnUndoStep) {
  open({"A", "B", "C"});
  ok("sheet.activate", {{"sheet", 2}});
  ok("sheet.previous");
  ok("sheet.next");
  EXPECT_TRUE(window().undo.empty());
  EXPECT_FALSE(window().is_dirty());
  ASSERT_EQ(state.command_log.size(), 3u);
  EXPECT_EQ(state.command_log[1].id, "sheet.previous");
}

// --- insert

TEST_F(SheetStructTest, InsertSheetPositionsAndNames) {
  struct Case {
    JsonValue params;
    std::vector<std::string> sheets;
    uint64_t index;
  } cases[] = {
      {JsonValue::object(), {"Sheet1", "Sheet2", "Sheet4", "Sheet3"}, 2},
      {{{"before", 0}}, {"Sheet4", "Sheet1", "Sheet2", "Sheet3"}, 0},
      {{{"before", 10}}, {"Sheet1", "Sheet2", "Sheet3", "Sheet4"}, 3},
      {{{"before", -1}}, {"Sheet1", "Sheet2", "Sheet4", "Sheet3"}, 2},
      {{{"before", 1.5}}, {"Sheet1", "Sheet2", "Sheet4", "Sheet3"}, 2},
      {{{"name", " Data "}}, {"Sheet1", "Sheet2", " Data ", "Sheet3"}, 2},
      {{{"name", 5}, {"before", 1}}, {"Sheet1", "Sheet4", "Sheet2", "Sheet3"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    state = EngineState();
    open({"Sheet1", "Sheet2", "Sheet3"}, 1);
    auto r = run("home.insertSheet", c.params);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(sheet_names(), c.sheets);
    EXPECT_EQ((*r)["index"], c.index);
    EXPECT_EQ((*r)["name"], c.sheets[c.index]);
    EXPECT_EQ(book().active_sheet, c.index);
    EXPECT_EQ(window().undo.size(), 1u);
  }
}

TEST_F(SheetStructTest, InsertSheetShiftsScopesAndStoredSelections) {
  open({"Sheet1", "Sheet2"}, 0);
  window().set_selection({RangeRef::single(at("C3"))}, at("C3"), at("C3"));
  ok("sheet.activate", {{"sheet", 1}});
  add_name("Local1", "Sheet2!$A$1", 1);
  add_name("Global", "Sheet1!$A$1");
  ok("home.insertSheet", {{"before", 0}});
  EXPECT_NE(name_scoped("Local1", 2), nullptr);
  EXPECT_NE(name_scoped("Global", std::nullopt), nullptr);
  EXPECT_EQ(window().active_cell, CellRef{});
  ASSERT_GE(window().sheet_selections.size(), 2u);
  // Sheet1's stored selection moved with it to position 1.
  EXPECT_EQ(window().sheet_selections[1].active_cell, at("C3"));
}

TEST_F(SheetStructTest, InsertSheetRefusals) {
  open({"Sheet1", "Data"});
  refused("home.insertSheet", {{"name", "DATA"}}, "That name is already taken. Try a different one.");
  refused("home.insertSheet", {{"name", ""}}, "A sheet name can't be blank.");
  refused("home.insertSheet", {{"name", "a/b"}}, "A sheet name can't contain any of these characters: : \\ / ? * [ ]");
  window().workbook_mut().protected_structure = true;
  refused("home.insertSheet", JsonValue::object(), "The workbook is protected and cannot be changed.");
}

// --- delete

TEST_F(SheetStructTest, DeleteSheetRewritesReferencesAndScopes) {
  open({"Sheet1", "Sheet2", "Sheet3"});
  type("A1", "=Sheet2!A1");
  type("A2", "=SUM(Sheet1:Sheet3!A1)");
  type("A3", "=SUM(Sheet2:Sheet3!A1)");
  type("A4", "=SUM(Sheet1:Sheet2!B1)");
  type("A5", "=Sheet3!B2+1");
  add_name("OnTwo", "Sheet1!$A$1", 1);
  add_name("OnThree", "Sheet2!$A$1+Sheet3!$B$1", 2);
  add_name("Plain", "Sheet3!$A$1");
  ok("home.deleteSheet", {{"sheet", "Sheet2"}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"Sheet1", "Sheet3"}));
  EXPECT_EQ(input_at("A1"), "=#REF!");
  EXPECT_EQ(input_at("A2"), "=SUM(Sheet1:Sheet3!A1)");
  EXPECT_EQ(input_at("A3"), "=SUM(Sheet3!A1)");
  EXPECT_EQ(input_at("A4"), "=SUM(Sheet1!B1)");
  EXPECT_EQ(input_at("A5"), "=Sheet3!B2+1");
  EXPECT_EQ(name_scoped("OnTwo", 1), nullptr);
  ASSERT_NE(name_scoped("OnThree", 1), nullptr);
  EXPECT_EQ(name_scoped("OnThree", 1)->formula, "#REF!+Sheet3!$B$1");
  EXPECT_EQ(name_scoped("Plain", std::nullopt)->formula, "Sheet3!$A$1");
}

TEST_F(SheetStructTest, DeleteSheetKeepsUnparsableFormulasAndNames) {
  open({"Sheet1", "Sheet2"});
  window().workbook_mut().sheet_mut(0)->set_cell(0, 0, Cell::from_formula(Formula::from_text("SUM(Sheet2!A1")));
  add_name("Broken", "Sheet2!A1+(");
  ok("home.deleteSheet", {{"sheet", 1}});
  EXPECT_EQ(input_at("A1"), "=SUM(Sheet2!A1");
  EXPECT_EQ(name_scoped("Broken", std::nullopt)->formula, "Sheet2!A1+(");
}

TEST_F(SheetStructTest, DeleteSheetActiveSheet) {
  struct Case {
    uint64_t active;
    uint64_t deleted;
    uint64_t active_after;
  } cases[] = {
      {3, 3, 2},  // the last sheet, active: the new last one
      {2, 0, 1},  // the third stays active at its new index
      {1, 1, 1},  // the active one: the sheet that moved into its place
      {0, 2, 0},  // before the deleted one: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.active) + " " + std::to_string(c.deleted));
    state = EngineState();
    open({"A", "B", "C", "D"}, c.active);
    ok("home.deleteSheet", {{"sheet", c.deleted}});
    EXPECT_EQ(book().active_sheet, c.active_after);
    EXPECT_EQ(window().selection, std::vector<RangeRef>{RangeRef::single({})});
  }
}

TEST_F(SheetStructTest, DeleteSheetRefusals) {
  open({"Shown", "Secret"}, 0, {1});
  refused("home.deleteSheet", JsonValue::object(), "A workbook must contain at least one visible worksheet.");
  refused("home.deleteSheet", {{"sheet", 1}}, "A workbook must contain at least one visible worksheet.");
  refused("home.deleteSheet", {{"sheet", 7}}, "invalid parameters for `sheet`: no such sheet");
  window().workbook_mut().sheet_mut(1)->visibility = SheetVisibility::Visible;
  window().workbook_mut().protected_structure = true;
  refused("home.deleteSheet", {{"sheet", 1}}, "The workbook is protected and cannot be changed.");
}

// --- rename

TEST_F(SheetStructTest, RenameRewritesFormulasNamesAndCharts) {
  open({"Sheet1", "Sheet2"});
  type("A1", "=Sheet1!A1+1", 1);
  type("A2", "=SUM(Sheet1:Sheet2!B1)", 1);
  type("A3", "=B1*2");
  add_name("Rate", "Sheet1!$B$1");
  {
    Chart chart;
    chart.series.push_back(Series{.name = "Sheet1!$B$1", .categories = "Sheet1!$A$2:$A$5",
                                  .values = "Sheet1!$B$2:$B$5"});
    chart.series.push_back(Series{.values = "not a (reference"});
    chart.pivot = "[Book1.xlsx]'Sheet1'!PivotTable1";
    window().workbook_mut().sheet_mut(1)->charts.push_back(chart);
  }
  ok("sheet.rename", {{"sheet", 0}, {"name", " My Data "}});
  EXPECT_EQ(sheet_names()[0], "My Data");
  EXPECT_EQ(input_at("A1", 1), "='My Data'!A1+1");
  EXPECT_EQ(input_at("A2", 1), "=SUM('My Data:Sheet2'!B1)");
  EXPECT_EQ(input_at("A3"), "=B1*2");
  EXPECT_EQ(name_scoped("Rate", std::nullopt)->formula, "'My Data'!$B$1");
  const Chart& chart = book().sheet(1)->charts[0];
  EXPECT_EQ(chart.series[0].values, "'My Data'!$B$2:$B$5");
  EXPECT_EQ(chart.series[0].categories, "'My Data'!$A$2:$A$5");
  EXPECT_EQ(chart.series[0].name, "'My Data'!$B$1");
  EXPECT_EQ(chart.series[1].values, "not a (reference");
  EXPECT_EQ(chart.pivot, "'My Data'!PivotTable1");
  EXPECT_EQ(book().active_sheet, 0u);
}

TEST_F(SheetStructTest, RenameChecks) {
  open({"Data", "Other"});
  ok("sheet.rename", {{"sheet", 0}, {"name", "DATA"}});
  EXPECT_EQ(sheet_names()[0], "DATA");
  refused("sheet.rename", {{"sheet", 0}, {"name", "other"}}, "That name is already taken. Try a different one.");
  refused("sheet.rename", {{"sheet", 0}, {"name", " \t "}}, "A sheet name can't be blank.");
  refused("sheet.rename", {{"sheet", 0}}, "invalid parameters for `sheet.rename`: missing `name`");
  refused("sheet.rename", {{"sheet", 0}, {"name", 3}}, "invalid parameters for `sheet.rename`: missing `name`");
  refused("sheet.rename", {{"sheet", "Nope"}, {"name", "X"}}, "invalid parameters for `sheet`: no sheet named `Nope`");
  // Structure protection covers renaming too.
  window().workbook_mut().protected_structure = true;
  refused("sheet.rename", {{"name", "X"}}, "The workbook is protected and cannot be changed.");
}

// --- move and copy

TEST_F(SheetStructTest, MoveSheetPositionsAndScopes) {
  open({"A", "B", "C", "D"});
  add_name("OnB", "1", 1);
  add_name("OnD", "2", 3);
  ok("sheet.move", {{"sheet", 3}, {"to", 0}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"D", "A", "B", "C"}));
  EXPECT_NE(name_scoped("OnB", 2), nullptr);
  EXPECT_NE(name_scoped("OnD", 0), nullptr);
  EXPECT_EQ(book().active_sheet, 0u);
  ok("sheet.move", {{"sheet", 0}, {"to", 10}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(book().active_sheet, 3u);
  // The string "true" is no boolean: the sheet is moved.
  ok("sheet.move", {{"sheet", 0}, {"to", 1}, {"copy", "true"}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"B", "A", "C", "D"}));
  ok("sheet.move", {{"sheet", 2}, {"to", 2}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"B", "A", "C", "D"}));
  EXPECT_EQ(book().active_sheet, 2u);
}

TEST_F(SheetStructTest, CopySheetNamesTablesAndLocalNames) {
  open({"Sheet1", "My Sheet", "Other"});
  {
    Workbook& wb = window().workbook_mut();
    Sheet* s = wb.sheet_mut(1);
    s->tables.push_back(Table{});
    s->visibility = SheetVisibility::Hidden;
    s->put_value(0, 0, Value::number(5));
  }
  add_name("Rate", "'My Sheet'!$B$1", 1);
  add_name("Far", "1", 2);
  ok("sheet.move", {{"sheet", 1}, {"to", 1}, {"copy", true}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"Sheet1", "My Sheet (2)", "My Sheet", "Other"}));
  const Sheet& copy = *book().sheet(1);
  EXPECT_TRUE(copy.tables.empty());
  EXPECT_EQ(book().sheet(2)->tables.size(), 1u);
  EXPECT_EQ(copy.visibility, SheetVisibility::Hidden);
  EXPECT_EQ(input_at("A1", 1), "5");
  EXPECT_EQ(book().active_sheet, 1u);
  ASSERT_NE(name_scoped("Rate", 1), nullptr);
  EXPECT_EQ(name_scoped("Rate", 1)->formula, "'My Sheet (2)'!$B$1");
  ASSERT_NE(name_scoped("Rate", 2), nullptr);
  EXPECT_EQ(name_scoped("Rate", 2)->formula, "'My Sheet'!$B$1");
  EXPECT_NE(name_scoped("Far", 3), nullptr);

  ok("sheet.move", {{"sheet", 0}, {"to", 10}, {"copy", true}});
  ok("sheet.move", {{"sheet", 0}, {"to", 10}, {"copy", true}});
  ok("sheet.move", {{"sheet", "Sheet1 (2)"}, {"to", 10}, {"copy", true}});
  EXPECT_EQ(sheet_names()[4], "Sheet1 (2)");
  EXPECT_EQ(sheet_names()[5], "Sheet1 (3)");
  EXPECT_EQ(sheet_names()[6], "Sheet1 (2) (2)");
}

TEST_F(SheetStructTest, CopyNameStaysWithinThirtyOneCharacters) {
  // 31 characters, two of them two bytes long: the cut keeps 27
  // characters, not 27 bytes.
  const std::string long_name = "\xC3\xA9\xC3\xA9" + std::string(29, 'x');
  open({long_name});
  ok("sheet.move", {{"to", 1}, {"copy", true}});
  EXPECT_EQ(sheet_names()[1], "\xC3\xA9\xC3\xA9" + std::string(25, 'x') + " (2)");
  // Trailing spaces of the cut are dropped before the suffix.
  state = EngineState();
  open({std::string(26, 'a') + "  bcd"});
  ok("sheet.move", {{"to", 1}, {"copy", true}});
  EXPECT_EQ(sheet_names()[1], std::string(26, 'a') + " (2)");
}

TEST_F(SheetStructTest, MoveRefusals) {
  open({"A", "B"});
  for (const JsonValue& to : {JsonValue(), JsonValue(-1), JsonValue(2.0), JsonValue("1")}) {
    JsonValue params = {{"sheet", 0}, {"to", to}};
    if (to.is_null()) params.erase("to");
    refused("sheet.move", params, "invalid parameters for `sheet.move`: missing `to`");
  }
  refused("sheet.move", {{"sheet", 5}, {"to", 0}}, "invalid parameters for `sheet`: no such sheet");
  window().workbook_mut().protected_structure = true;
  refused("sheet.move", {{"to", 1}, {"copy", true}}, "The workbook is protected and cannot be changed.");
}

// --- visibility, tab colour, activation

TEST_F(SheetStructTest, HideAndUnhide) {
  open({"One", "Two", "Three"}, 1);
  ok("sheet.hide");
  EXPECT_EQ(book().sheet(1)->visibility, SheetVisibility::Hidden);
  EXPECT_EQ(book().active_sheet, 0u);
  ok("sheet.hide", {{"sheet", 0}});
  EXPECT_EQ(book().active_sheet, 2u);
  refused("sheet.hide", {{"sheet", 2}}, "A workbook must contain at least one visible worksheet.");
  refused("sheet.hide", {{"sheet", 1}}, "A workbook must contain at least one visible worksheet.");

  window().workbook_mut().sheet_mut(0)->visibility = SheetVisibility::VeryHidden;
  ok("sheet.unhide");
  ASSERT_EQ(state.ui_requests.size(), 1u);
  EXPECT_EQ(state.ui_requests[0].name, "unhideSheet");
  EXPECT_EQ(state.ui_requests[0].args, (JsonValue{{"sheets", {"One", "Two"}}}));
  ok("sheet.unhide", {{"sheet", "one"}});
  EXPECT_EQ(book().sheet(0)->visibility, SheetVisibility::Visible);
  EXPECT_EQ(book().active_sheet, 0u);
  ok("sheet.unhide", {{"sheet", 1}});
  refused("sheet.unhide", JsonValue::object(), "No sheets are hidden.");
  EXPECT_EQ(state.ui_requests.size(), 1u);
  window().workbook_mut().protected_structure = true;
  refused("sheet.hide", {{"sheet", 1}}, "The workbook is protected and cannot be changed.");
  refused("sheet.unhide", {{"sheet", 1}}, "The workbook is protected and cannot be changed.");
}

TEST_F(SheetStructTest, TabColor) {
  struct Case {
    JsonValue params;
    std::optional<Color> color;
  } cases[] = {
      {{{"color", "#FF0000"}}, Color::from_rgb(0xFF0000)},
      {{{"color", " ##c00000 "}}, Color::from_rgb(0xC00000)},
      {{{"color", "FF00B050"}}, Color::from_rgb(0x00B050)},
      {{{"color", {{"theme", 4}, {"tint", -0.25}}}}, Color::from_theme(4, -250)},
      {{{"color", {{"theme", 260}, {"tint", -3}}}}, Color::from_theme(4, -1000)},
      {{{"color", {{"theme", 20}}}}, Color::from_theme(11, 0)},
      {{{"color", "NONE"}}, std::nullopt},
      {{{"color", "Automatic"}}, std::nullopt},
      {{{"color", "blue"}}, std::nullopt},
      {{{"color", {{"theme", 4.0}}}}, std::nullopt},
      {JsonValue::object(), std::nullopt},
  };
  open({"Sheet1"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    window().workbook_mut().sheet_mut(0)->tab_color = Color::from_rgb(0x123456);
    ok("sheet.tabColor", c.params);
    EXPECT_EQ(book().sheet(0)->tab_color, c.color);
  }
  window().workbook_mut().protected_structure = true;
  refused("sheet.tabColor", {{"color", "#FF0000"}}, "The workbook is protected and cannot be changed.");
}

TEST_F(SheetStructTest, ActivateNextPrevious) {
  open({"A", "B", "C"}, 0, {1});
  auto r = run("sheet.activate", {{"sheet", "b"}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (JsonValue{{"name", "B"}, {"sheet", 1}}));
  EXPECT_EQ(book().active_sheet, 1u);
  ok("sheet.activate", {{"sheet", 0}});
  ok("sheet.next");
  EXPECT_EQ(book().active_sheet, 2u);
  ok("sheet.next");
  EXPECT_EQ(book().active_sheet, 2u);
  ok("sheet.previous");
  EXPECT_EQ(book().active_sheet, 0u);
  ok("sheet.previous");
  EXPECT_EQ(book().active_sheet, 0u);
  refused("sheet.activate", {{"sheet", 9}}, "invalid parameters for `sheet`: no such sheet");
  // The selection of each sheet comes back with it.
  window().set_selection({RangeRef::single(at("D4"))}, at("D4"), at("D4"));
  ok("sheet.next");
  EXPECT_EQ(window().active_cell, CellRef{});
  ok("sheet.previous");
  EXPECT_EQ(window().active_cell, at("D4"));
}

TEST_F(SheetStructTest, NoWorkbookOpen) {
  for (std::string_view id : {"home.insertSheet", "sheet.rename", "sheet.next", "sheet.unhide"}) {
    auto r = run(id, {{"name", "X"}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "command `" + std::string(id) + "` is not available right now: no workbook open");
  }
}

// --- undo and redo of random runs

TEST_F(SheetStructTest, RandomRunsUndoToTheStateBefore) {
  std::mt19937 random(2512);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    state = EngineState();
    open({"Sheet1", "Sheet2", "Sheet3"});
    type("A1", "=Sheet2!A1+SUM(Sheet1:Sheet3!B1)");
    type("A1", "=Sheet3!A1*2", 1);
    add_name("Rate", "Sheet2!$A$1", 1);
    add_name("All", "SUM(Sheet1:Sheet3!$C$1)");
    std::vector<std::string> before;
    for (int step = 0; step < 12; ++step) {
      const std::size_t n = book().sheets.size();
      const uint64_t any = random() % n;
      JsonValue params;
      std::string id;
      switch (random() % 8) {
        case 0: id = "home.insertSheet"; params = {{"before", random() % (n + 2)}}; break;
        case 1: id = "home.deleteSheet"; params = {{"sheet", any}}; break;
        case 2: id = "sheet.rename"; params = {{"sheet", any}, {"name", "R" + std::to_string(random() % 5)}}; break;
        case 3: id = "sheet.move"; params = {{"sheet", any}, {"to", random() % (n + 1)}, {"copy", bool(random() % 2)}}; break;
        case 4: id = "sheet.hide"; params = {{"sheet", any}}; break;
        case 5: id = "sheet.unhide"; params = {{"sheet", any}}; break;
        case 6: id = "sheet.tabColor"; params = {{"sheet", any}, {"color", random() % 2 ? "#00FF00" : "none"}}; break;
        default: id = "sheet.activate"; params = {{"sheet", any}}; break;
      }
      const std::string was = fingerprint(book());
      const std::size_t steps = window().undo.size();
      if (!run(id, params)) {
        EXPECT_EQ(fingerprint(book()), was) << id << params.dump();
        continue;
      }
      if (window().undo.size() > steps) before.push_back(was);
    }
    // Redo brings back the state the first undo left, later activations
    // included.
    const std::string last = fingerprint(book());
    while (!before.empty()) {
      ok("edit.undo");
      EXPECT_EQ(fingerprint(book()), before.back());
      before.pop_back();
    }
    while (!window().redo.empty()) ok("edit.redo");
    EXPECT_EQ(fingerprint(book()), last);
  }
}

}  // namespace
}  // namespace tavix
