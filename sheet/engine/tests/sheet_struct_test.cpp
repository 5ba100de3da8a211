// The sheet-structure family run through `execute_command`: the catalogue,
// inserting, deleting, renaming, moving and copying sheets, visibility, tab
// colours and activation, refusals that change nothing, and random runs of
// the commands with undo and redo.
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula.h"

namespace tavix {
namespace {

// The parse result is dereferenced without a check, so the text must be a valid cell reference.
// The tests here pass literals or addresses they build from a column letter and a row number.
CellRef at(std::string_view a1) { return *parse_cell_ref(a1); }

// Everything a sheet-structure command may change, as one text: sheets in
// order with their visibility, tab colour, tables, charts and formulas, the
// defined names, the active sheet.
std::string fingerprint(const Workbook& wb) {
  // The active sheet is part of the text although switching sheets is not an undo step: undoing a
  // later command must bring back the sheet that was active just before that command, and the
  // random runs compare exactly that.
  std::string out = "active " + std::to_string(wb.active_sheet) + "\n";
  for (const auto& sheet : wb.sheets) {
    out += "sheet " + sheet->name + " vis " + std::to_string(int(sheet->visibility));
    if (sheet->tab_color) out += " tab " + std::to_string(sheet->tab_color->rgb);
    out += " tables " + std::to_string(sheet->tables.size()) + "\n";
    for (auto [row, col, cell] : sheet->cells.iter_range(RangeRef::whole_sheet())) {
      // input_text gives what the user would type, with the leading = for a formula, so a
      // rewritten reference shows up here while a change of style alone does not.
      out += "  " + CellRef{row, col}.to_a1() + " " + cell.input_text() + "\n";
    }
    for (const RangeRef& m : sheet->merges) out += "  merge " + m.to_a1() + "\n";
    for (const auto& [col, info] : sheet->cols) {
      // A column record without a width of its own prints as -1, which keeps it apart both from a
      // column with a set width and from a column with no record, which prints no line.
      out += "  col " + std::to_string(col) + " " + std::to_string(info.size.value_or(-1)) + "\n";
    }
    for (const auto& [cell, comment] : sheet->comments) out += "  comment " + cell.to_a1() + " " + comment.text + "\n";
    for (const Chart& chart : sheet->charts) {
      const Anchor& a = chart.anchor;
      out += "  chart at " + a.cell.to_a1() + " " + std::to_string(a.width) + "x" + std::to_string(a.height) + "\n";
      for (const Series& s : chart.series) out += "  series " + s.values + "\n";
      if (chart.pivot) out += "  pivot " + *chart.pivot + "\n";
    }
  }
  for (const DefinedName& n : *wb.names) {
    // A name for the whole workbook prints - instead of a number, so it cannot be confused with a
    // name local to sheet 0. The scope is a sheet index, which is why inserting, moving or
    // deleting sheets has to renumber it.
    out += "name " + n.name + " " + (n.scope ? std::to_string(*n.scope) : "-") + " " + n.formula + "\n";
  }
  return out;
}

// Shared ground for the tests of the command family: one engine state with one open window,
// helpers that run commands through execute_command, and readers for the resulting workbook. A
// test calls open first, except where it checks the engine with no workbook.
class SheetStructTest : public ::testing::Test {
protected:
  // The formula language is installed before a test types its first formula, since the
  // expectations depend on formulas being parsed, rewritten and printed again.
  void SetUp() override { install_default_formula_language(); }

  // A workbook of sheets with these names; the second argument makes sheets
  // hidden by position.
  void open(std::vector<std::string> sheets, uint64_t active = 0, std::vector<std::size_t> hidden = {}) {
    // A new Workbook already has a sheet, so the list is emptied first; otherwise that sheet would
    // sit at index 0 and shift the positions the tests count on.
    Workbook wb;
    wb.sheets.clear();
    for (std::string& name : sheets) wb.sheets.push_back(Shared<Sheet>::make(Sheet(std::move(name))));
    // Sheets are hidden on the workbook before it gets a window, so the setup runs no command and
    // a test starts with an empty undo list and an empty command log.
    for (std::size_t h : hidden) wb.sheet_mut(h)->visibility = SheetVisibility::Hidden;
    wb.active_sheet = active;
    state.install_window(new_workbook_window(std::move(wb), std::nullopt, "Book1"));
  }

  // Looks the window up again on each call, because tests that loop over cases replace the whole
  // state and open a new workbook. It needs an open workbook, as the result is dereferenced at
  // once.
  WorkbookWindow& window() { return *state.active_window(); }
  const Workbook& book() { return *window().workbook; }
  std::vector<std::string> sheet_names() {
    std::vector<std::string> out;
    for (const auto& s : book().sheets) out.push_back(s->name);
    return out;
  }

  // Single entry point to the commands in this fixture. Going through execute_command means the
  // availability check, the log and the undo bookkeeping are exercised along with the command
  // itself.
  CommandResult run(std::string_view id, JsonValue params = JsonValue::object()) {
    return execute_command(state, id, std::move(params));
  }
  void ok(std::string_view id, JsonValue params = JsonValue::object()) {
    auto r = run(id, params);
    // An ASSERT inside a helper leaves the helper, not the test that called it, so after a failure
    // here the test goes on with its next line. The message therefore carries the command and its
    // parameters.
    ASSERT_TRUE(r.has_value()) << id << " " << params.dump() << ": " << r.error();
  }
  // A refusal with exactly this text that changes nothing.
  void refused(std::string_view id, JsonValue params, std::string_view message) {
    // Holding this reference keeps the old workbook alive, so its address cannot be reused for a
    // new one. Equal pointers below then mean that the window still has the very same workbook,
    // which is stricter than comparing contents.
    const WorkbookRef before = window().workbook;
    const std::size_t undo = window().undo.size();
    auto r = run(id, params);
    ASSERT_FALSE(r.has_value()) << id << " " << params.dump();
    EXPECT_EQ(r.error(), message) << id << " " << params.dump();
    EXPECT_EQ(window().workbook.get(), before.get()) << id;
    // A refused command must not leave an undo step behind either, as an undo would then appear to
    // do nothing.
    EXPECT_EQ(window().undo.size(), undo) << id;
  }
  // Types through the cell.set command, so the cell gets the same parsing as user input and the
  // edit lands on the undo list. Tests that count undo steps read the size after their typing.
  void type(std::string_view cell, std::string_view input, uint64_t sheet = 0) {
    ASSERT_TRUE(run("cell.set", {{"cell", cell}, {"input", input}, {"sheet", sheet}}).has_value()) << cell;
  }
  std::string input_at(std::string_view cell, std::size_t sheet = 0) {
    const CellRef p = at(cell);
    const CellPtr c = book().sheet(sheet)->cell_at(p.row, p.col);
    // A cell that does not exist reads as (none), which differs from a cell whose input is an
    // empty text.
    return c ? c->input_text() : std::string("(none)");
  }
  void add_name(std::string name, std::string formula, std::optional<uint64_t> scope = std::nullopt) {
    // Adds the name straight to the workbook, with no command, no undo step and no check of the
    // formula. That is what lets a test store a name whose formula does not parse.
    window().workbook_mut().names.mut().push_back(DefinedName{std::move(name), scope, std::move(formula), "", false});
  }
  // Finds a name by its exact spelling and exact scope, so the same name on two sheets can be told
  // apart; nullopt asks for the workbook-wide one. The pointer goes into the current workbook and
  // should be fetched again after a command has run.
  const DefinedName* name_scoped(std::string_view name, std::optional<uint64_t> scope) {
    for (const DefinedName& n : *book().names) {
      if (n.name == name && n.scope == scope) return &n;
    }
    return nullptr;
  }

  // Tests that run several cases assign a new EngineState here before they open the next workbook,
  // so that no clipboard, undo step or stored selection leaks from one case into the next.
  EngineState state;
};

// --- catalogue

TEST_F(SheetStructTest, CatalogOrderFlagsAndAvailability) {
  const std::vector<CommandRecord> records = sheet_catalog();
  // The expected order matters, since the checks below reach single records by position: 2 is
  // home.deleteRows, 4 is sheet.moveColumns, 8 is home.insertSheet and 13 is sheet.hide. A record
  // put in front of these shifts the numbers.
  const std::vector<std::string_view> landed{"home.insertRows",   "home.insertColumns", "home.deleteRows",
                                             "home.deleteColumns", "sheet.moveColumns",  "home.insertCells",
                                             "home.insertCopiedCells", "home.deleteCells",
                                             "home.insertSheet", "home.deleteSheet", "sheet.rename",
                                             "sheet.move",       "sheet.tabColor",    "sheet.hide",
                                             "sheet.unhide",     "sheet.activate",    "sheet.next",
                                             "sheet.previous"};
  // Stops here on a different count, because the loop below reads both lists with the same index.
  ASSERT_EQ(records.size(), landed.size());
  for (std::size_t i = 0; i < landed.size(); ++i) {
    SCOPED_TRACE(landed[i]);
    EXPECT_EQ(records[i].id, landed[i]);
    EXPECT_TRUE(records[i].recordable);
    // The three commands that only switch sheets can be recorded in a macro like the rest but are
    // not undoable.
    const bool switches = landed[i] == "sheet.activate" || landed[i] == "sheet.next" || landed[i] == "sheet.previous";
    EXPECT_EQ(records[i].undoable, !switches);
    ASSERT_NE(find_command(landed[i]), nullptr);
    // No workbook: every command is unavailable with the same reason.
    EXPECT_EQ(records[i].available(state), std::optional<std::string>("no workbook open"));
  }
  EXPECT_EQ(records[8].shortcut, std::optional<std::string_view>("Shift+F11"));
  EXPECT_EQ(records[2].shortcut, std::optional<std::string_view>("Cmd+-"));
  // sheet.moveColumns has no place in a menu.
  EXPECT_TRUE(records[4].menu_path.empty());
  EXPECT_EQ(records[13].menu_path, (std::vector<std::string_view>{"Home", "Cells", "Format", "Hide & Unhide"}));
  open({"Sheet1"});
  // With a workbook open only Insert Copied Cells waits, for a copy.
  for (const CommandRecord& r : records) {
    const bool waits = r.id == "home.insertCopiedCells";
    // Availability looks no deeper than this: with a single visible sheet, home.deleteSheet,
    // sheet.hide and sheet.unhide still count as available, and they refuse with a message of
    // their own when they are run.
    EXPECT_EQ(r.available(state), waits ? std::optional<std::string>("the clipboard is empty") : std::nullopt) << r.id;
  }
}

TEST_F(SheetStructTest, ActivationIsLoggedButNeverAnUndoStep) {
  open({"A", "B", "C"});
  // The path is A to C, back to B, and on to C. All three commands reach the log, yet the undo
  // list stays empty and the workbook does not count as changed.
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
  // The active sheet is at 1, so without a usable position the new sheet goes to 2, right behind
  // it. A position past the end is capped: 10 becomes 3. The values -1 and 1.5 are treated as if
  // none was given, and so is a name that is no text, which yields the next default name, Sheet4.
  // A given name keeps its outer spaces.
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
    // With three sheets and the middle one active, the three possible places (front, behind the
    // active sheet, end) are different indexes, so each rule can be told from the others.
    open({"Sheet1", "Sheet2", "Sheet3"}, 1);
    auto r = run("home.insertSheet", c.params);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(sheet_names(), c.sheets);
    // The result reports where the sheet landed after capping and under which name, and the new
    // sheet becomes the active one. The insertion and the switch together are one undo step.
    EXPECT_EQ((*r)["index"], c.index);
    EXPECT_EQ((*r)["name"], c.sheets[c.index]);
    EXPECT_EQ(book().active_sheet, c.index);
    EXPECT_EQ(window().undo.size(), 1u);
  }
}

TEST_F(SheetStructTest, InsertSheetShiftsScopesAndStoredSelections) {
  open({"Sheet1", "Sheet2"}, 0);
  // The selection is set on Sheet1 and the switch that follows stores it away for that sheet. This
  // gives the insertion a stored selection to shift along with the sheets.
  window().set_selection({RangeRef::single(at("C3"))}, at("C3"), at("C3"));
  ok("sheet.activate", {{"sheet", 1}});
  add_name("Local1", "Sheet2!$A$1", 1);
  add_name("Global", "Sheet1!$A$1");
  ok("home.insertSheet", {{"before", 0}});
  // Local1 belonged to sheet index 1, and a sheet inserted at 0 makes that index 2. The name
  // without a scope keeps none.
  EXPECT_NE(name_scoped("Local1", 2), nullptr);
  EXPECT_NE(name_scoped("Global", std::nullopt), nullptr);
  EXPECT_EQ(window().active_cell, CellRef{});
  ASSERT_GE(window().sheet_selections.size(), 2u);
  // Sheet1's stored selection moved with it to position 1.
  EXPECT_EQ(window().sheet_selections[1].active_cell, at("C3"));
}

TEST_F(SheetStructTest, InsertSheetRefusals) {
  open({"Sheet1", "Data"});
  // Names are compared without regard to letter case, so DATA collides with Data.
  refused("home.insertSheet", {{"name", "DATA"}}, "That name is already taken. Try a different one.");
  refused("home.insertSheet", {{"name", ""}}, "A sheet name can't be blank.");
  refused("home.insertSheet", {{"name", "a/b"}}, "A sheet name can't contain any of these characters: : \\ / ? * [ ]");
  // Protection of the structure is set directly on the workbook. With valid default parameters
  // nothing else could refuse the insertion, so the message must come from the protection.
  window().workbook_mut().protected_structure = true;
  refused("home.insertSheet", JsonValue::object(), "The workbook is protected and cannot be changed.");
}

// --- delete

TEST_F(SheetStructTest, DeleteSheetRewritesReferencesAndScopes) {
  open({"Sheet1", "Sheet2", "Sheet3"});
  // Five ways to refer to sheets around the deleted one. A direct reference to Sheet2 is lost. A
  // span of sheets survives if one of its ends does: Sheet1:Sheet3 keeps both ends, Sheet2:Sheet3
  // shrinks to Sheet3, Sheet1:Sheet2 shrinks to Sheet1. A reference to Sheet3 is untouched, as
  // sheets are written by name and not by index.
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
  expect_each([&](const char* a) { return input_at(a); }, {
      {"A1", "=#REF!"}, {"A2", "=SUM(Sheet1:Sheet3!A1)"}, {"A3", "=SUM(Sheet3!A1)"}, {"A4", "=SUM(Sheet1!B1)"},
      {"A5", "=Sheet3!B2+1"},
  });
  // After the deletion index 1 is Sheet3. The local name of the deleted sheet must go with it and
  // not pass to the sheet that took over its index, while the name of Sheet3 moves from scope 2 to
  // 1.
  EXPECT_EQ(name_scoped("OnTwo", 1), nullptr);
  ASSERT_NE(name_scoped("OnThree", 1), nullptr);
  // Only the part that pointed at the deleted sheet turns into an error; the rest of the formula
  // is kept.
  EXPECT_EQ(name_scoped("OnThree", 1)->formula, "#REF!+Sheet3!$B$1");
  EXPECT_EQ(name_scoped("Plain", std::nullopt)->formula, "Sheet3!$A$1");
}

TEST_F(SheetStructTest, DeleteSheetKeepsUnparsableFormulasAndNames) {
  open({"Sheet1", "Sheet2"});
  // The formula lacks its closing parenthesis and is stored directly as text. References are
  // rewritten on the parsed form, so a text that does not parse is kept letter by letter, even
  // though it names the deleted sheet.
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
    // After a deletion the window has one plain selection, a single default cell, also in the case
    // where the active sheet itself was not the one deleted.
    EXPECT_EQ(window().selection, std::vector<RangeRef>{RangeRef::single({})});
  }
}

TEST_F(SheetStructTest, DeleteSheetRefusals) {
  open({"Shown", "Secret"}, 0, {1});
  // Without a parameter the command takes the active sheet, here the last visible one. The hidden
  // sheet is refused as well: the rule counts the visible sheets and asks for more than one before
  // it deletes anything, whichever sheet is named.
  refused("home.deleteSheet", JsonValue::object(), "A workbook must contain at least one visible worksheet.");
  refused("home.deleteSheet", {{"sheet", 1}}, "A workbook must contain at least one visible worksheet.");
  refused("home.deleteSheet", {{"sheet", 7}}, "invalid parameters for `sheet`: no such sheet");
  // The second sheet is shown again first, so that the protection is the sole remaining reason for
  // a refusal.
  window().workbook_mut().sheet_mut(1)->visibility = SheetVisibility::Visible;
  window().workbook_mut().protected_structure = true;
  refused("home.deleteSheet", {{"sheet", 1}}, "The workbook is protected and cannot be changed.");
}

// --- rename

TEST_F(SheetStructTest, RenameRewritesFormulasNamesAndCharts) {
  open({"Sheet1", "Sheet2"});
  // These cover a plain reference, a span of sheets and a bare reference. The first two change
  // because they name Sheet1; the bare one on Sheet1 itself names no sheet and stays as typed.
  type("A1", "=Sheet1!A1+1", 1);
  type("A2", "=SUM(Sheet1:Sheet2!B1)", 1);
  type("A3", "=B1*2");
  add_name("Rate", "Sheet1!$B$1");
  {
    Chart chart;
    chart.series.push_back(Series{.name = "Sheet1!$B$1", .categories = "Sheet1!$A$2:$A$5",
                                  .values = "Sheet1!$B$2:$B$5"});
    // Series texts are formulas too, and one that does not parse is kept as it is.
    chart.series.push_back(Series{.values = "not a (reference"});
    chart.pivot = "[Book1.xlsx]'Sheet1'!PivotTable1";
    window().workbook_mut().sheet_mut(1)->charts.push_back(chart);
    // Pivot table sources and sparkline data on any sheet; a bare source
    // names a table or a defined name, never the sheet.
    PivotTable by_range;
    by_range.source = "Sheet1!$A$1:$B$5";
    PivotTable by_name;
    by_name.name = "PivotTable2";
    by_name.source = "Sheet1";
    window().workbook_mut().sheet_mut(1)->pivots = {by_range, by_name};
    Sparkline line;
    line.source = "Sheet1!A2:A5";
    Sparkline own;
    own.cell = {1, 1};
    own.source = "A2:A5";
    window().workbook_mut().sheet_mut(0)->sparklines = {line, own};
  }
  // The name is trimmed before it is stored, unlike in home.insertSheet, which keeps the outer
  // spaces of a given name.
  ok("sheet.rename", {{"sheet", 0}, {"name", " My Data "}});
  EXPECT_EQ(sheet_names()[0], "My Data");
  EXPECT_EQ(input_at("A1", 1), "='My Data'!A1+1");
  // A space in the name calls for quotes, and for a span one pair goes around both sheet names
  // together, not around each.
  EXPECT_EQ(input_at("A2", 1), "=SUM('My Data:Sheet2'!B1)");
  EXPECT_EQ(input_at("A3"), "=B1*2");
  EXPECT_EQ(name_scoped("Rate", std::nullopt)->formula, "'My Data'!$B$1");
  const Chart& chart = book().sheet(1)->charts[0];
  EXPECT_EQ(chart.series[0].values, "'My Data'!$B$2:$B$5");
  EXPECT_EQ(chart.series[0].categories, "'My Data'!$A$2:$A$5");
  EXPECT_EQ(chart.series[0].name, "'My Data'!$B$1");
  EXPECT_EQ(chart.series[1].values, "not a (reference");
  // The pivot link of the chart is written anew with the new sheet name; the workbook name in
  // brackets that stood in front is gone.
  EXPECT_EQ(chart.pivot, "'My Data'!PivotTable1");
  EXPECT_EQ(book().sheet(1)->pivots[0].source, "'My Data'!$A$1:$B$5");
  EXPECT_EQ(book().sheet(1)->pivots[1].source, "Sheet1");
  EXPECT_EQ(book().sheet(0)->sparklines[0].source, "'My Data'!A2:A5");
  EXPECT_EQ(book().sheet(0)->sparklines[1].source, "A2:A5");
  EXPECT_EQ(book().active_sheet, 0u);
}

TEST_F(SheetStructTest, RenameChecks) {
  open({"Data", "Other"});
  // A sheet may be given its own name in other letter case, so the search for a taken name has to
  // leave out the sheet being renamed. Without that, Data could not become DATA.
  ok("sheet.rename", {{"sheet", 0}, {"name", "DATA"}});
  EXPECT_EQ(sheet_names()[0], "DATA");
  refused("sheet.rename", {{"sheet", 0}, {"name", "other"}}, "That name is already taken. Try a different one.");
  // Blankness is judged after trimming and before the search for control characters, so a tab
  // between two spaces counts as a blank name and not as a forbidden character.
  refused("sheet.rename", {{"sheet", 0}, {"name", " \t "}}, "A sheet name can't be blank.");
  // The characters no saved workbook can carry in a sheet name.
  for (const char* name : {"Other\x07", "\x07", "Da\tta", "Da\nta", "Da\rta", "\x01" "Data", "x\xEF\xBF\xBE",
                           "x\xEF\xBF\xBFy"}) {
    SCOPED_TRACE(name);
    // The byte EF starts the UTF-8 form of U+FFFE and U+FFFF and occurs in no other name of the
    // list, so it is enough to pick the expected message.
    const std::string_view message = std::string_view(name).find('\xEF') != std::string_view::npos
                                         ? "A sheet name can't contain the characters U+FFFE and U+FFFF."
                                         : "A sheet name can't contain control characters, such as a tab or a line break.";
    refused("sheet.rename", {{"sheet", 0}, {"name", name}}, message);
    // Inserting a sheet applies the same character rules as renaming one, with the same messages.
    refused("home.insertSheet", {{"name", name}}, message);
  }
  // 41 characters with a control character at the end break two rules at once. The length is
  // reported, so it is checked first.
  refused("sheet.rename", {{"sheet", 0}, {"name", std::string(40, 'x') + "\x07"}},
          "A sheet name can't be longer than 31 characters.");
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"DATA", "Other"}));
  refused("sheet.rename", {{"sheet", 0}}, "invalid parameters for `sheet.rename`: missing `name`");
  refused("sheet.rename", {{"sheet", 0}, {"name", 3}}, "invalid parameters for `sheet.rename`: missing `name`");
  // A text for the sheet is looked up by name and has its own message, different from the one for
  // an index out of range.
  refused("sheet.rename", {{"sheet", "Nope"}, {"name", "X"}}, "invalid parameters for `sheet`: no sheet named `Nope`");
  // Structure protection covers renaming too.
  window().workbook_mut().protected_structure = true;
  // The sheet is left out here, so the command would rename the active one if the protection did
  // not stop it.
  refused("sheet.rename", {{"name", "X"}}, "The workbook is protected and cannot be changed.");
}

// --- move and copy

TEST_F(SheetStructTest, MoveSheetPositionsAndScopes) {
  open({"A", "B", "C", "D"});
  // Names local to B and to D show the renumbering from both sides: moving D from 3 to 0 turns the
  // scope of D into 0 and pushes B from 1 to 2.
  add_name("OnB", "1", 1);
  add_name("OnD", "2", 3);
  ok("sheet.move", {{"sheet", 3}, {"to", 0}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"D", "A", "B", "C"}));
  EXPECT_NE(name_scoped("OnB", 2), nullptr);
  EXPECT_NE(name_scoped("OnD", 0), nullptr);
  // The moved sheet becomes the active one, although A was active before.
  EXPECT_EQ(book().active_sheet, 0u);
  // A target past the end is capped, so 10 puts D last, at index 3.
  ok("sheet.move", {{"sheet", 0}, {"to", 10}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(book().active_sheet, 3u);
  // The string "true" is no boolean: the sheet is moved.
  ok("sheet.move", {{"sheet", 0}, {"to", 1}, {"copy", "true"}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"B", "A", "C", "D"}));
  // Moving a sheet to its own index leaves the order alone but still makes that sheet active,
  // which is why the active index ends at 2. The call before it shows that the target is the final
  // index: A moved from 0 to 1 stands behind B.
  ok("sheet.move", {{"sheet", 2}, {"to", 2}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"B", "A", "C", "D"}));
  EXPECT_EQ(book().active_sheet, 2u);
}

TEST_F(SheetStructTest, CopySheetNamesTablesAndLocalNames) {
  open({"Sheet1", "My Sheet", "Other"});
  {
    Workbook& wb = window().workbook_mut();
    Sheet* s = wb.sheet_mut(1);
    // The sheet to be copied gets a table, a hidden state and a value, three things that a copy
    // treats differently: the table stays behind, the other two are taken over.
    s->tables.push_back(Table{});
    s->visibility = SheetVisibility::Hidden;
    s->put_value(0, 0, Value::number(5));
  }
  add_name("Rate", "'My Sheet'!$B$1", 1);
  add_name("Far", "1", 2);
  // The copy goes in at index 1 and pushes the original to 2. Since scopes are indexes, the local
  // name of the original must move from 1 to 2 and that of Other from 2 to 3.
  ok("sheet.move", {{"sheet", 1}, {"to", 1}, {"copy", true}});
  EXPECT_EQ(sheet_names(), (std::vector<std::string>{"Sheet1", "My Sheet (2)", "My Sheet", "Other"}));
  const Sheet& copy = *book().sheet(1);
  EXPECT_TRUE(copy.tables.empty());
  EXPECT_EQ(book().sheet(2)->tables.size(), 1u);
  EXPECT_EQ(copy.visibility, SheetVisibility::Hidden);
  EXPECT_EQ(input_at("A1", 1), "5");
  // The copy is made active even though it took over the hidden state of its source.
  EXPECT_EQ(book().active_sheet, 1u);
  ASSERT_NE(name_scoped("Rate", 1), nullptr);
  // The copy gets its own Rate, whose reference to the source sheet by name now points at the
  // copy. The Rate of the original still points at the original.
  EXPECT_EQ(name_scoped("Rate", 1)->formula, "'My Sheet (2)'!$B$1");
  ASSERT_NE(name_scoped("Rate", 2), nullptr);
  EXPECT_EQ(name_scoped("Rate", 2)->formula, "'My Sheet'!$B$1");
  EXPECT_NE(name_scoped("Far", 3), nullptr);

  // Copies are put at the end, so index 0 remains Sheet1 for both calls. The number counts up
  // while the name is taken: (2), then (3). Copying Sheet1 (2) appends a new suffix to the whole
  // name instead of raising the number in it.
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
  // The suffix has four characters, which leaves 27 of the 31 for the old name: the two accented
  // letters and 25 of the x.
  EXPECT_EQ(sheet_names()[1], "\xC3\xA9\xC3\xA9" + std::string(25, 'x') + " (2)");
  // Trailing spaces of the cut are dropped before the suffix.
  state = EngineState();
  // The first 27 characters are the 26 letters and one space. That space is dropped, so the result
  // has 30 characters and no double space before the suffix.
  open({std::string(26, 'a') + "  bcd"});
  ok("sheet.move", {{"to", 1}, {"copy", true}});
  EXPECT_EQ(sheet_names()[1], std::string(26, 'a') + " (2)");
}

TEST_F(SheetStructTest, MoveRefusals) {
  open({"A", "B"});
  // The target must be a whole number of zero or more in integer form: 2.0 is refused like a
  // negative number or a text. Null stands for leaving the parameter out, and the erase below does
  // so.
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
  // Without a parameter the active sheet is hidden, so another one has to take its place. From
  // index 1 the choice falls on 0; once 0 is hidden too, 2 is the sole visible sheet and becomes
  // active.
  ok("sheet.hide");
  EXPECT_EQ(book().sheet(1)->visibility, SheetVisibility::Hidden);
  EXPECT_EQ(book().active_sheet, 0u);
  ok("sheet.hide", {{"sheet", 0}});
  EXPECT_EQ(book().active_sheet, 2u);
  refused("sheet.hide", {{"sheet", 2}}, "A workbook must contain at least one visible worksheet.");
  // Sheet 1 is already hidden, yet the request is refused as well, as one visible sheet is all
  // that is left.
  refused("sheet.hide", {{"sheet", 1}}, "A workbook must contain at least one visible worksheet.");

  // A sheet that is very hidden is still offered and can be shown by name. Without a sheet to
  // show, the command changes no visibility and posts a request to the user interface with the
  // names of the hidden sheets.
  window().workbook_mut().sheet_mut(0)->visibility = SheetVisibility::VeryHidden;
  ok("sheet.unhide");
  ASSERT_EQ(state.ui_requests.size(), 1u);
  EXPECT_EQ(state.ui_requests[0].name, "unhideSheet");
  EXPECT_EQ(state.ui_requests[0].args, (JsonValue{{"sheets", {"One", "Two"}}}));
  // The name matches in any letter case, and the sheet that is shown becomes the active one.
  ok("sheet.unhide", {{"sheet", "one"}});
  EXPECT_EQ(book().sheet(0)->visibility, SheetVisibility::Visible);
  EXPECT_EQ(book().active_sheet, 0u);
  ok("sheet.unhide", {{"sheet", 1}});
  refused("sheet.unhide", JsonValue::object(), "No sheets are hidden.");
  // The refusal before this posted no request: the count is still the one from the earlier call.
  EXPECT_EQ(state.ui_requests.size(), 1u);
  window().workbook_mut().protected_structure = true;
  refused("sheet.hide", {{"sheet", 1}}, "The workbook is protected and cannot be changed.");
  refused("sheet.unhide", {{"sheet", 1}}, "The workbook is protected and cannot be changed.");
}

// Texts lose outer spaces and leading # signs, and of eight digits the first two are dropped. A
// tint is stored in thousandths, so -0.25 gives -250, and is limited to -1, so -3 gives -1000. A
// theme number is first cut to eight bits and then capped at 11: 260 becomes 4 and 20 becomes 11.
// What cannot be read as a colour clears the tab colour.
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
    // Each case starts from a tab with a colour no case expects, so that both a wrong colour and a
    // colour that was not cleared are noticed.
    window().workbook_mut().sheet_mut(0)->tab_color = Color::from_rgb(0x123456);
    ok("sheet.tabColor", c.params);
    EXPECT_EQ(book().sheet(0)->tab_color, c.color);
  }
  window().workbook_mut().protected_structure = true;
  refused("sheet.tabColor", {{"color", "#FF0000"}}, "The workbook is protected and cannot be changed.");
}

TEST_F(SheetStructTest, ActivateNextPrevious) {
  open({"A", "B", "C"}, 0, {1});
  // A hidden sheet can be activated when it is named, in any letter case. The result gives its
  // name as stored, B, with its index.
  auto r = run("sheet.activate", {{"sheet", "b"}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (JsonValue{{"name", "B"}, {"sheet", 1}}));
  EXPECT_EQ(book().active_sheet, 1u);
  ok("sheet.activate", {{"sheet", 0}});
  // Next and previous pass over the hidden sheet at 1: from 0 to 2 and back. At either end the
  // command succeeds and stays where it is, without wrapping around.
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
  // The same parameters go to four commands that need different ones or none. The answer is the
  // same for them, so availability is decided before the parameters are read.
  for (std::string_view id : {"home.insertSheet", "sheet.rename", "sheet.next", "sheet.unhide"}) {
    auto r = run(id, {{"name", "X"}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "command `" + std::string(id) + "` is not available right now: no workbook open");
  }
}

// --- undo and redo of random runs

TEST_F(SheetStructTest, RandomRunsUndoToTheStateBefore) {
  // The seed is fixed, so a failing round can be run again with the same commands.
  std::mt19937 random(2512);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    state = EngineState();
    open({"Sheet1", "Sheet2", "Sheet3"});
    // The starting formulas reach across sheets, over a span of sheets and back to the first
    // sheet, so that edits of one sheet have to rewrite formulas on others.
    type("A1", "=Sheet2!A1+SUM(Sheet1:Sheet3!B1)");
    type("A1", "=Sheet3!A1*2", 1);
    type("C4", "=SUM(A1:B6)+Sheet1!D5", 1);
    type("E6", "7", 0);
    {
      // These records are set directly and add no undo step. The reference lives in its own block
      // because later commands may put another workbook in the window.
      Sheet& first = *window().workbook_mut().sheet_mut(0);
      first.merges.push_back(*parse_range_ref("B2:C4"));
      first.cols[2] = LineInfo{.size = 90.0f};
      first.comments[at("D3")] = Comment{.text = "n"};
      Chart chart;
      chart.anchor = Anchor{.cell = at("B3"), .dx = 5, .dy = 4, .width = 200, .height = 90};
      chart.series.push_back(Series{.values = "Sheet1!$B$2:$C$5"});
      first.charts.push_back(chart);
    }
    add_name("Rate", "Sheet2!$A$1", 1);
    add_name("All", "SUM(Sheet1:Sheet3!$C$1)");
    // One text for each undo step made in this loop: the state just before the command that made
    // it. The steps of the typing above are not in it.
    std::vector<std::string> before;
    for (int step = 0; step < 12; ++step) {
      const std::size_t n = book().sheets.size();
      // An index drawn from the sheets that exist now, since the number of sheets changes as the
      // steps go on.
      const uint64_t any = random() % n;
      JsonValue params;
      std::string id;
      const std::string line = std::to_string(1 + random() % 6);
      const std::string column(1, char('A' + random() % 5));
      // 15 outcomes: 0 to 13 are spelled out and the remaining 14 is the default, a plain
      // activation. Some draws are refused, and that is wanted, as refusals must leave no trace
      // either.
      switch (random() % 15) {
        // The position can be one past the last valid place, which covers the capping.
        case 0: id = "home.insertSheet"; params = {{"before", random() % (n + 2)}}; break;
        case 1: id = "home.deleteSheet"; params = {{"sheet", any}}; break;
        // Just five different names, so that collisions with an existing sheet happen and the
        // refusal for a taken name is exercised.
        case 2: id = "sheet.rename"; params = {{"sheet", any}, {"name", "R" + std::to_string(random() % 5)}}; break;
        case 3: id = "sheet.move"; params = {{"sheet", any}, {"to", random() % (n + 1)}, {"copy", bool(random() % 2)}}; break;
        case 4: id = "sheet.hide"; params = {{"sheet", any}}; break;
        case 5: id = "sheet.unhide"; params = {{"sheet", any}}; break;
        case 6: id = "sheet.tabColor"; params = {{"sheet", any}, {"color", random() % 2 ? "#00FF00" : "none"}}; break;
        case 7: id = "home.insertRows"; params = {{"sheet", any}, {"rows", line + ":" + line}, {"count", random() % 3}}; break;
        // The first row is 1 to 6 and the last 6 or 7, so the span is never backwards and always
        // has at least one row.
        case 8: id = "home.deleteRows"; params = {{"sheet", any}, {"rows", line + ":" + std::to_string(7 - random() % 2)}}; break;
        case 9: id = "home.insertColumns"; params = {{"sheet", any}, {"cols", column + ":" + column}}; break;
        case 10: id = "home.deleteColumns"; params = {{"sheet", any}, {"cols", column + ":" + column}}; break;
        case 11: id = random() % 2 ? "home.insertCells" : "home.deleteCells";
          params = {{"sheet", any}, {"range", column + line + ":C4"}, {"shift", random() % 2 ? "down" : "left"}};
          break;
        case 12: id = "sheet.moveColumns"; params = {{"sheet", any}, {"cols", column + ":" + column}, {"before", random() % 7}}; break;
        case 13: {
          // Lines or a block copied or cut on the active sheet, then
          // inserted: a move when cut lines.
          const std::string copied[] = {line + ":" + std::to_string(7 - random() % 2), column + ":C", "B2:" + column + line};
          id = "home.insertCopiedCells";
          // The copy or cut runs before the state is recorded below. It must succeed, and it must
          // add no undo step of its own, or the count of steps to take back at the end would be
          // wrong.
          ok(random() % 2 ? "edit.cut" : "edit.copy", {{"range", copied[random() % 3]}});
          params = {{"at", column + std::to_string(1 + random() % 8)}};
          break;
        }
        default: id = "sheet.activate"; params = {{"sheet", any}}; break;
      }
      // Read after the switch, so that a copy or cut made there is already included and the
      // comparison covers just the command itself.
      const std::string was = fingerprint(book());
      const std::size_t steps = window().undo.size();
      // A refusal must leave the workbook as it was; the step is then left out of the list of
      // states.
      if (!run(id, params)) {
        EXPECT_EQ(fingerprint(book()), was) << id << params.dump();
        continue;
      }
      // Activations and other commands without an undo step change the state but are not recorded.
      // The next recorded state contains their effect, which is the state that the undo must
      // restore.
      if (window().undo.size() > steps) before.push_back(was);
      for (const auto& sheet : book().sheets) {
        // The cell store is checked after each successful command, so a broken structure is
        // reported with the command that caused it and not many steps later.
        auto sound = sheet->cells.check_invariants();
        ASSERT_TRUE(sound.has_value()) << id << params.dump() << ": " << sound.error();
      }
    }
    // Redo brings back the state the first undo left, later activations
    // included.
    const std::string last = fingerprint(book());
    // Takes back as many steps as were recorded, newest first, and stops before the typing of the
    // setup.
    while (!before.empty()) {
      ok("edit.undo");
      EXPECT_EQ(fingerprint(book()), before.back());
      before.pop_back();
    }
    while (!window().redo.empty()) ok("edit.redo");
    EXPECT_EQ(fingerprint(book()), last);
  }
}

// --- rows and columns

TEST_F(SheetStructTest, InsertRowsCountsAndFormulas) {
  // The number of rows comes from count if it is given and from the span otherwise; 0 and -2 count
  // as 1. For rows 3:5 without a count, three rows go in: A3 moves to A6, A10 to A13, and the
  // formula becomes =A6+SUM(A1:A8).
  struct Case {
    JsonValue params;
    uint32_t inserted;
  } cases[] = {
      {{{"rows", "3:5"}}, 3},
      {{{"rows", "3:5"}, {"count", 1}}, 1},
      {{{"rows", "3:5"}, {"count", 0}}, 1},
      {{{"range", "C3"}, {"count", 2}}, 2},
      {{{"rows", "3:3"}, {"count", -2}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    state = EngineState();
    open({"Sheet1"});
    type("A3", "1");
    type("A10", "=A3+SUM(A1:A5)");
    ok("home.insertRows", c.params);
    const std::string moved = "A" + std::to_string(3 + c.inserted);
    EXPECT_EQ(input_at(moved), "1");
    EXPECT_EQ(input_at("A" + std::to_string(10 + c.inserted)),
              "=" + moved + "+SUM(A1:A" + std::to_string(5 + c.inserted) + ")");
  }
}

TEST_F(SheetStructTest, RowEditsFollowTheReferenceRule) {
  open({"Sheet1", "Sheet2"});
  // A single reference at the insertion point moves down: A5 becomes A7. A range that contains the
  // point grows instead: A1:A10 becomes A1:A12.
  type("B1", "=A5");
  type("B2", "=SUM(A1:A10)");
  ok("home.insertRows", {{"rows", "5:6"}});
  EXPECT_EQ(input_at("B1"), "=A7");
  EXPECT_EQ(input_at("B2"), "=SUM(A1:A12)");

  // Deleting rows 5 to 7 cuts the tail of A3:A6 and leaves A3:A4. A range is lost only when
  // nothing of it remains.
  type("C1", "=SUM(A3:A6)");
  ok("home.deleteRows", {{"rows", "5:7"}});
  EXPECT_EQ(input_at("C1"), "=SUM(A3:A4)");

  type("A1", "=Sheet1!A5", 1);
  add_name("Qualified", "Sheet1!$A$5");
  // A reference in a name that names no sheet does not follow the edit, as nothing ties it to the
  // edited sheet; the qualified one moves from row 5 to row 3.
  add_name("Bare", "$A$5");
  ok("home.deleteRows", {{"rows", "2:3"}});
  EXPECT_EQ(input_at("A1", 1), "=Sheet1!A3");
  EXPECT_EQ(name_scoped("Qualified", std::nullopt)->formula, "Sheet1!$A$3");
  EXPECT_EQ(name_scoped("Bare", std::nullopt)->formula, "$A$5");
}

TEST_F(SheetStructTest, DeleteRowsMergesSpans) {
  // The spans refer to the rows as numbered before the deletion, in any order, and are joined
  // first. So 2:4,3:6 removes rows 2 to 6 once and leaves 1, 7 and 8. Deleting one span after the
  // other from the top would hit rows that had already moved up.
  struct Case {
    std::string rows;
    std::vector<std::string> kept;  // A1.. after the deletion
  } cases[] = {
      {"2:4,3:6", {"1", "7", "8"}},
      {"2:3,4:5", {"1", "6", "7"}},
      {"2:3,5:5", {"1", "4", "6"}},
      {"5:5,2:3", {"1", "4", "6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    state = EngineState();
    open({"Sheet1"});
    for (int r = 1; r <= 8; ++r) type("A" + std::to_string(r), std::to_string(r));
    // Read after the typing, which has added a step for each cell.
    const std::size_t steps = window().undo.size();
    ok("home.deleteRows", {{"rows", c.rows}});
    for (std::size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(input_at("A" + std::to_string(i + 1)), c.kept[i]);
    // Several spans, one undo step.
    EXPECT_EQ(window().undo.size(), steps + 1);
  }
  // `count` caps at the sheet's end.
  state = EngineState();
  open({"Sheet1"});
  type("A1048576", "x");
  type("A1048574", "y");
  // Three rows from 1048575 on would end one past the last row, so two are deleted and the row
  // above them is untouched.
  ok("home.deleteRows", {{"rows", "1048575:1048576"}, {"count", 3}});
  EXPECT_EQ(input_at("A1048576"), "(none)");
  EXPECT_EQ(input_at("A1048574"), "y");
}

TEST_F(SheetStructTest, ColumnEditsMoveCellsAndFormulas) {
  open({"Sheet1"});
  type("C1", "3");
  type("A2", "=C1*2+SUM(B1:D1)");
  ok("home.insertColumns", {{"cols", "C:D"}});
  EXPECT_EQ(input_at("E1"), "3");
  EXPECT_EQ(input_at("A2"), "=E1*2+SUM(B1:F1)");
  // B and D go: the range loses two columns, C1 lands on C1.
  ok("home.deleteColumns", {{"cols", "B:B,D:D"}});
  EXPECT_EQ(input_at("C1"), "3");
  EXPECT_EQ(input_at("A2"), "=C1*2+SUM(B1:D1)");
}

TEST_F(SheetStructTest, LineEditRefusals) {
  open({"Sheet1"});
  // The list is split at commas and each part must be a range. A comma at the end leaves an empty
  // part, which is refused and not skipped, and one bad part stops the whole command.
  refused("home.deleteColumns", {{"cols", "B:C,x"}}, "invalid parameters for `cols`: not a range: `x`");
  refused("home.deleteColumns", {{"cols", "B:C,"}}, "invalid parameters for `cols`: not a range: ``");
  // The text was given as range, but the message speaks of rows, the parameter that this command
  // is about.
  refused("home.insertRows", {{"range", "nope"}}, "invalid parameters for `rows`: not a range: `nope`");
  refused("home.insertColumns", {{"cols", "XFD:XFD"}, {"count", 2}},
          "invalid parameters for `home.insertColumns`: the inserted lines would extend past the end of the "
          "worksheet");
  // The cell is one row above the end, so the first insertion still fits and moves it to the last
  // row. After that a further insertion would push it off, even one at the last row itself.
  type("A1048575", "x");
  ok("home.insertRows", {{"rows", "1:1"}});
  const std::string loss = "To prevent possible loss of data, Tavix cannot shift nonblank cells off of the worksheet.";
  refused("home.insertRows", {{"rows", "1:1"}}, loss);
  refused("home.insertRows", {{"rows", "1048576:1048576"}}, loss);
  refused("home.insertRows", {{"rows", "5:5"}, {"sheet", 3}}, "invalid parameters for `sheet`: no such sheet");

  // A default protection grants nothing, so inserting and deleting are both refused. Allowing the
  // deletion of columns below is still not enough while the columns hold locked cells.
  window().workbook_mut().sheet_mut(0)->protection = SheetProtection{};
  const std::string locked = "The cell or chart you're trying to change is on a protected sheet.";
  refused("home.insertRows", {{"rows", "2:2"}}, locked);
  refused("home.deleteColumns", {{"cols", "B:B"}}, locked);
  window().workbook_mut().sheet_mut(0)->protection->delete_columns = true;
  // Every line has the default style, which is locked.
  refused("home.deleteColumns", {{"cols", "B:B"}}, locked);
}

TEST_F(SheetStructTest, LineEditsMoveTheSheetsRecords) {
  open({"Sheet1"});
  {
    Sheet& s = *window().workbook_mut().sheet_mut(0);
    // Rows 2 and 3 will go. A1:A3 shrinks to a single cell and is then no merge any more; C5:D6
    // moves up by two. Of the two formats the second covers just the deleted rows and disappears.
    // The comment in B2 and the filter on E2:F3 go with their rows.
    s.merges = {*parse_range_ref("A1:A3"), *parse_range_ref("C5:D6")};
    s.cond_formats.push_back(CondFormat{.ranges = {*parse_range_ref("A5:A6"), *parse_range_ref("C1")}});
    s.cond_formats.push_back(CondFormat{.ranges = {*parse_range_ref("B2:B3")}});
    s.validations.push_back(Validation{.ranges = {*parse_range_ref("A:A")}});
    s.comments[at("B9")] = Comment{.text = "note"};
    s.comments[at("B2")] = Comment{.text = "gone"};
    s.hyperlinks[at("C1048576")] = Hyperlink{.target = "https://example.org"};
    s.autofilter = AutoFilter{.range = *parse_range_ref("E2:F3")};
    s.print.print_area = *parse_range_ref("A1:F20");
    // The row above the later insertion has a size, a hidden state and an outline level, so that
    // the test can tell what new rows take over from it.
    s.rows[0] = LineInfo{.size = 30.0f, .hidden = true, .outline = 2, .style = 0, .custom = true};
    Chart chart;
    chart.series.push_back(Series{.values = "Sheet1!B2:B9"});
    s.charts.push_back(chart);
    s.sparklines.push_back(Sparkline{.cell = at("H2"), .source = "A2:A5"});
  }
  ok("home.deleteRows", {{"rows", "2:3"}});
  const Sheet& s = *book().sheet(0);
  EXPECT_EQ(s.merges, (std::vector<RangeRef>{*parse_range_ref("C3:D4")}));
  ASSERT_EQ(s.cond_formats.size(), 1u);
  EXPECT_EQ(s.cond_formats[0].ranges, (std::vector<RangeRef>{*parse_range_ref("A3:A4"), *parse_range_ref("C1")}));
  // A stored range is an area: the whole column loses its last two rows.
  EXPECT_EQ(s.validations[0].ranges, (std::vector<RangeRef>{*parse_range_ref("A1:A1048574")}));
  EXPECT_EQ(s.comments.size(), 1u);
  EXPECT_EQ(s.comments.at(at("B7")).text, "note");
  EXPECT_FALSE(s.autofilter.has_value());
  EXPECT_EQ(s.print.print_area, parse_range_ref("A1:F18"));
  EXPECT_EQ(s.charts[0].series[0].values, "Sheet1!B2:B7");
  // The sparkline's place moves only when its row stays; its source follows
  // the rule.
  EXPECT_EQ(s.sparklines[0].cell, at("H2"));
  EXPECT_EQ(s.sparklines[0].source, "A2:A3");
  EXPECT_EQ(s.hyperlinks.count(at("C1048574")), 1u);

  ok("home.insertRows", {{"rows", "2:3"}});
  const Sheet& t = *book().sheet(0);
  // The new rows copy the size and style of row 1, not its hidden state or
  // outline.
  ASSERT_EQ(t.rows.count(1), 1u);
  EXPECT_EQ(t.rows.at(1).size, 30.0f);
  EXPECT_TRUE(t.rows.at(2).custom);
  EXPECT_FALSE(t.rows.at(2).hidden);
  EXPECT_EQ(t.rows.at(2).outline, 0);
  // Both ends of the range lie at or below the insertion point, so B2:B7 moves as a whole instead
  // of growing.
  EXPECT_EQ(t.charts[0].series[0].values, "Sheet1!B4:B9");
  EXPECT_EQ(t.hyperlinks.count(at("C1048576")), 1u);
  // Pushed past the last row: the hyperlink is discarded.
  ok("home.insertRows", {{"rows", "1:1"}});
  EXPECT_TRUE(book().sheet(0)->hyperlinks.empty());
}

TEST_F(SheetStructTest, TableColumnsFollowColumnEdits) {
  open({"Sheet1"});
  {
    Table table;
    table.name = "T";
    table.range = *parse_range_ref("B1:D4");
    for (const char* n : {"Column1", "Column2", "Column3"}) table.columns.push_back(TableColumn{.name = n});
    window().workbook_mut().sheet_mut(0)->tables.push_back(table);
  }
  // Reads the table from the current workbook at each call, since a command may have put another
  // workbook in the window.
  auto columns = [&] {
    std::vector<std::string> out;
    for (const TableColumn& c : book().sheet(0)->tables[0].columns) out.push_back(c.name);
    return out;
  };
  // An insertion inside the table widens it and adds a column at that place; the one at A below
  // lies before the table and moves it without a new column.
  ok("home.insertColumns", {{"cols", "C:C"}});
  EXPECT_EQ(columns(), (std::vector<std::string>{"Column1", "Column4", "Column2", "Column3"}));
  EXPECT_EQ(book().sheet(0)->tables[0].range, *parse_range_ref("B1:E4"));
  ok("home.insertColumns", {{"cols", "A:A"}});
  EXPECT_EQ(columns().size(), 4u);
  EXPECT_EQ(book().sheet(0)->tables[0].range, *parse_range_ref("C1:F4"));
  // The table now starts at C, so D is its second column, the one that was inserted, and the
  // original three names remain. Deleting A:G afterwards takes the whole range and with it the
  // table.
  ok("home.deleteColumns", {{"cols", "D:D"}});
  EXPECT_EQ(columns(), (std::vector<std::string>{"Column1", "Column2", "Column3"}));
  ok("home.deleteColumns", {{"cols", "A:G"}});
  EXPECT_TRUE(book().sheet(0)->tables.empty());
}

// A column inserted inside a table with a header row is named "Column"
// and the first counter past the table's column count whose name is free
// (letter case ignored), and its header cell shows that name; the other
// columns keep their names. Cells inserted across the whole table with
// the shift to the right add columns the same way.
TEST_F(SheetStructTest, ColumnsInsertedInsideATableTakeTheNextFreeName) {
  struct Case {
    std::vector<std::string> headers;
    const char* cols;
    std::vector<std::string> names;
    bool cells = false;  // home.insertCells over `cols` (a range), shifting right
  };
  // With three columns the count starts at 4. In the second case column4 already has that number
  // in other letter case, so Column5 is taken; two inserted columns take 4 and 5; with 4, 5 and 6
  // in use the new one gets 7.
  const Case cases[] = {
      {{"Column1", "Column2", "Column3"}, "B:B", {"Column1", "Column4", "Column2", "Column3"}},
      {{"Column1", "column4", "Column3"}, "C:C", {"Column1", "column4", "Column5", "Column3"}},
      {{"Item", "Price", "Qty"}, "B:C", {"Item", "Column4", "Column5", "Price", "Qty"}},
      {{"Column4", "Column5", "Column6"}, "C:C", {"Column4", "Column5", "Column7", "Column6"}},
      {{"Column1", "Column2", "Column3"}, "B1:B3", {"Column1", "Column4", "Column2", "Column3"}, true},
      {{"Item", "Price", "Qty"}, "C1:D3", {"Item", "Price", "Column4", "Column5", "Qty"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols);
    state = EngineState();
    open({"Sheet1"});
    Table table;
    table.name = "T";
    table.range = *parse_range_ref("A1:C3");
    table.header_row = true;
    for (const std::string& h : c.headers) table.columns.push_back(TableColumn{.name = h});
    Sheet& sheet = *window().workbook_mut().sheet_mut(0);
    // The header cells are filled with the same texts as the column names, so that the comparison
    // at the end can demand that both still agree.
    for (uint32_t col = 0; col < 3; ++col) sheet.put_value(0, col, Value::text_from_str(c.headers[col]));
    sheet.tables.push_back(table);
    if (c.cells) {
      ok("home.insertCells", {{"range", c.cols}, {"shift", "right"}});
    } else {
      ok("home.insertColumns", {{"cols", c.cols}});
    }
    const Sheet& after = *book().sheet(0);
    ASSERT_EQ(after.tables.size(), 1u);
    std::vector<std::string> names, shown;
    for (const TableColumn& col : after.tables[0].columns) names.push_back(col.name);
    for (uint32_t col = 0; col < names.size(); ++col) {
      const CellPtr cell = after.cell_at(0, col);
      // A header cell that is missing or holds no text becomes an empty string, which matches none
      // of the expected names.
      shown.push_back(cell && cell->value.is_text() ? std::string(cell->value.as_text()) : "");
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(shown, c.names);
  }
}

TEST_F(SheetStructTest, LineEditsDiscardTheClipboardOfTheirWindow) {
  open({"Sheet1"});
  // The clipboard is tied to a window by its document id. An edit of rows or columns drops it if
  // it came from this window; the id raised by 1000 stands for another window, whose clipboard
  // must survive.
  state.clipboard = EngineClipboard{.workbook = window().workbook, .document_id = window().document_id};
  ok("home.insertRows", {{"rows", "1:1"}});
  EXPECT_FALSE(state.clipboard.has_value());
  state.clipboard = EngineClipboard{.workbook = window().workbook, .document_id = window().document_id + 1000};
  ok("home.deleteRows", {{"rows", "1:1"}});
  EXPECT_TRUE(state.clipboard.has_value());
  // A refusal keeps it either way.
  state.clipboard->document_id = window().document_id;
  refused("home.deleteRows", {{"rows", "x"}}, "invalid parameters for `rows`: not a range: `x`");
  EXPECT_TRUE(state.clipboard.has_value());
}
// --- blocks of cells

TEST_F(SheetStructTest, InsertAndDeleteCellsShiftNeighbours) {
  open({"Sheet1", "Sheet2"});
  // Each cell holds its own address as text, so after a shift the content tells where the cell
  // came from.
  for (std::string_view cell : {"A2", "B2", "B5", "C3", "D2"}) type(cell, std::string(cell));
  type("A1", "=B5+A5", 1);
  type("F1", "=Sheet1!B5");
  // With no direction given the cells move down, by the two rows of the block: B2 goes to B4, B5
  // to B7, C3 to C5. Columns A and D do not move. The formula on Sheet1 follows, while the bare
  // references on Sheet2 mean that sheet and stay.
  ok("home.insertCells", {{"range", "B2:C3"}});
  expect_each([&](const char* a) { return input_at(a); }, {
      {"B4", "B2"}, {"B7", "B5"}, {"C5", "C3"}, {"A2", "A2"}, {"D2", "D2"}, {"F1", "=Sheet1!B7"},
  });
  EXPECT_EQ(input_at("A1", 1), "=B5+A5");

  ok("home.deleteCells", {{"range", "B2:C3"}, {"shift", "up"}});
  EXPECT_EQ(input_at("B2"), "B2");
  EXPECT_EQ(input_at("F1"), "=Sheet1!B5");
  type("G1", "=B2+B4");
  // With no direction given a deletion pulls cells up. B2 is deleted, so the reference to it is
  // lost; B4 moves to B2 and the other reference follows.
  ok("home.deleteCells", {{"range", "B2:B3"}});
  EXPECT_EQ(input_at("G1"), "=#REF!+B2");

  // The block is two columns wide, so D2 moves to F2 while A2, left of the block, stays. The
  // deletion to the left is the exact way back.
  ok("home.insertCells", {{"range", "B2:C3"}, {"shift", "right"}});
  EXPECT_EQ(input_at("F2"), "D2");
  EXPECT_EQ(input_at("A2"), "A2");
  ok("home.deleteCells", {{"range", "B2:C3"}, {"shift", "left"}});
  EXPECT_EQ(input_at("D2"), "D2");
  // Case counts: "Right" shifts down.
  ok("home.insertCells", {{"range", "D2"}, {"shift", "Right"}});
  EXPECT_EQ(input_at("D3"), "D2");
}

TEST_F(SheetStructTest, DeletedCellsCloseUpAcrossBands) {
  // Columns A to D down 200 rows (four bands): deleting B3:C5 upwards pulls
  // B and C up by three rows and leaves A and D; deleting A10:B12 to the
  // left pulls rows 10 to 12 in by two columns.
  open({"Sheet1"});
  {
    Sheet& s = *window().workbook_mut().sheet_mut(0);
    for (uint32_t r = 0; r < 200; ++r) {
      // The value encodes the place, row times ten plus column, so each number read later reveals
      // its origin.
      for (uint32_t c = 0; c < 4; ++c) s.put_value(r, c, Value::number(r * 10 + c));
    }
  }
  auto number_at = [&](uint32_t row, uint32_t col) {
    const CellPtr c = book().sheet(0)->cell_at(row, col);
    // -1 marks a missing cell; the stored numbers are zero or more, so the two cannot be mixed up.
    return c ? c->value.as_number() : -1.0;
  };
  ok("home.deleteCells", {{"range", "B3:C5"}, {"shift", "up"}});
  for (uint32_t r : {0u, 1u, 2u, 63u, 64u, 130u, 196u}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(number_at(r, 0), r * 10.0);
    EXPECT_EQ(number_at(r, 3), r * 10.0 + 3);
    // Rows 0 and 1 lie above the block and keep their value. From index 2 on a row holds what was
    // three rows further down: row 63 shows 661, from row 66. Row 196 is the last with a source,
    // row 199, so 197 and below are empty.
    const double b = r < 2 ? r * 10.0 + 1 : (r + 3) * 10.0 + 1;
    EXPECT_EQ(number_at(r, 1), b);
  }
  EXPECT_EQ(number_at(197, 1), -1.0);
  EXPECT_EQ(number_at(199, 2), -1.0);
  ok("home.deleteCells", {{"range", "A10:B12"}, {"shift", "left"}});
  // Rows 10 to 12 are row indexes 9 to 11; C11 held old C14.
  EXPECT_EQ(number_at(10, 0), 132.0);
  // D11 held 103 and has moved two columns to the left into B11. Nothing follows from the right,
  // so C11 is empty.
  EXPECT_EQ(number_at(10, 1), 103.0);
  EXPECT_EQ(number_at(10, 2), -1.0);
  EXPECT_EQ(number_at(11, 0), 142.0);
  // Row index 12 is just below the deleted block and is untouched by the shift to the left; its C
  // cell still shows 152 from the first deletion.
  EXPECT_EQ(number_at(12, 0), 120.0);
  EXPECT_EQ(number_at(12, 2), 152.0);
  auto sound = book().sheet(0)->cells.check_invariants();
  EXPECT_TRUE(sound.has_value()) << sound.error();
}

TEST_F(SheetStructTest, CellCommandsWholeLineForms) {
  open({"Sheet1"});
  type("A2", "x");
  // The words row and entireRow, column and entireColumn turn the block into whole lines. B2:C3 as
  // rows inserts two rows and moves A2 to A4; as columns it inserts B and C and leaves column A
  // alone.
  ok("home.insertCells", {{"range", "B2:C3"}, {"shift", "row"}});
  EXPECT_EQ(input_at("A4"), "x");
  ok("home.insertCells", {{"range", "B2:C3"}, {"shift", "entireColumn"}});
  EXPECT_EQ(input_at("A4"), "x");
  type("D4", "y");
  ok("home.deleteCells", {{"range", "B1:C2"}, {"shift", "column"}});
  EXPECT_EQ(input_at("A4"), "x");
  EXPECT_EQ(input_at("B4"), "y");
  // Rows 1 to 3 are deleted across the sheet although the range is in column B, so A4 comes up to
  // A1.
  ok("home.deleteCells", {{"range", "B1:B3"}, {"shift", "entireRow"}});
  EXPECT_EQ(input_at("A1"), "x");
}

TEST_F(SheetStructTest, CellShiftsThatWouldTearATable) {
  const std::string tear = "This operation isn't allowed: it would shift cells in a table on your worksheet.";
  // A shift may move a table as a whole but not a part of it. Inserting at A2:A5 covers all rows
  // of B2:C5 and is allowed, while B1 alone would push one of two columns down. Removing the first
  // row over the full width is allowed unless that row is the header.
  struct Case {
    std::string table;
    bool header;
    std::string id;
    JsonValue params;
    bool refused;
  } cases[] = {
      {"A1:C5", true, "home.deleteCells", {{"range", "A1"}, {"shift", "left"}}, true},
      {"B2:C5", true, "home.insertCells", {{"range", "A2:A5"}, {"shift", "right"}}, false},
      {"A1:C5", true, "home.deleteCells", {{"range", "A1:C1"}, {"shift", "up"}}, true},
      {"A1:C5", false, "home.deleteCells", {{"range", "A1:C1"}, {"shift", "up"}}, false},
      {"B3:C5", true, "home.insertCells", {{"range", "B1"}}, true},
      {"B3:C5", true, "home.insertCells", {{"range", "A1:D1"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + " " + c.params.dump());
    state = EngineState();
    open({"Sheet1"});
    Table table;
    table.range = *parse_range_ref(c.table);
    table.header_row = c.header;
    // The table gets one column entry for each column of its range, so that the two agree before
    // the edit.
    for (uint32_t i = table.range.start.col; i <= table.range.end.col; ++i) {
      table.columns.push_back(TableColumn{.name = "Column" + std::to_string(i)});
    }
    window().workbook_mut().sheet_mut(0)->tables.push_back(table);
    if (c.refused) {
      refused(c.id, c.params, tear);
    } else {
      ok(c.id, c.params);
    }
  }
  // The allowed sideways insert moved the table right by one column.
  state = EngineState();
  open({"Sheet1"});
  Table table;
  table.range = *parse_range_ref("B2:C5");
  table.columns = {TableColumn{.name = "a"}, TableColumn{.name = "b"}};
  window().workbook_mut().sheet_mut(0)->tables.push_back(table);
  ok("home.insertCells", {{"range", "A2:A5"}, {"shift", "right"}});
  EXPECT_EQ(book().sheet(0)->tables[0].range, *parse_range_ref("C2:D5"));
  EXPECT_EQ(book().sheet(0)->tables[0].columns.size(), 2u);
}


// --- floating objects and cell-keyed records under line edits

TEST_F(SheetStructTest, AnchorsFollowRowEdits) {
  // Rows are 20 high: a chart over rows 2 to 9 (top in row 2, bottom 4
  // points into row 10).
  struct Case {
    std::string name;
    AnchorMode mode;
    std::string id;
    std::string rows;
    std::string top;
    // The height of 164 is eight rows of 20 plus 4. Three rows inserted inside make it 224, two
    // deleted inside make it 124. Deleting rows 1 to 3 removes two of the covered rows, also 124,
    // and the top moves to row 1. An anchor that only moves keeps 164 throughout.
    float height;
  } cases[] = {
      {"inserted above", AnchorMode::MoveAndSize, "home.insertRows", "1:2", "B4", 164},
      {"inserted inside", AnchorMode::MoveAndSize, "home.insertRows", "5:7", "B2", 224},
      {"inserted below", AnchorMode::MoveAndSize, "home.insertRows", "11:11", "B2", 164},
      {"deleted inside", AnchorMode::MoveAndSize, "home.deleteRows", "4:5", "B2", 124},
      {"deleted over the top", AnchorMode::MoveAndSize, "home.deleteRows", "1:3", "B1", 124},
      // The bottom corner's row goes: the corner closes up on the top row,
      // keeping its offset inside its cell.
      {"deleted over the bottom", AnchorMode::MoveAndSize, "home.deleteRows", "8:12", "B2", 4},
      {"move only, inserted inside", AnchorMode::MoveOnly, "home.insertRows", "5:7", "B2", 164},
      {"move only, top deleted", AnchorMode::MoveOnly, "home.deleteRows", "2:3", "B2", 164},
      {"move only, deleted above", AnchorMode::MoveOnly, "home.deleteRows", "1:1", "B1", 164},
      {"absolute", AnchorMode::Absolute, "home.insertRows", "1:5", "B2", 164},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = EngineState();
    open({"Sheet1"});
    {
      Sheet& s = *window().workbook_mut().sheet_mut(0);
      Chart chart;
      chart.anchor = Anchor{.cell = at("B2"), .dx = 3, .dy = 0, .width = 100, .height = 164, .mode = c.mode};
      s.charts.push_back(chart);
      Image image;
      // The image shares the anchor of the chart, so one table of cases checks that both kinds of
      // object follow the same rule.
      image.anchor = chart.anchor;
      s.images.push_back(image);
    }
    ok(c.id, {{"rows", c.rows}});
    const Sheet& s = *book().sheet(0);
    for (const Anchor* a : {&s.charts[0].anchor, &s.images[0].anchor}) {
      EXPECT_EQ(a->cell, at(c.top));
      EXPECT_FLOAT_EQ(a->height, c.height);
      // Edits of rows must leave the horizontal side alone, both the width and the offset inside
      // the cell.
      EXPECT_FLOAT_EQ(a->width, 100);
      EXPECT_FLOAT_EQ(a->dx, 3);
    }
  }
}

TEST_F(SheetStructTest, AnchorsFollowColumnEditsAndStayOnTheSheet) {
  open({"Sheet1"});
  {
    Sheet& s = *window().workbook_mut().sheet_mut(0);
    s.cols[3] = LineInfo{.size = 100.0f};
    Shape shape;
    // From B (64 wide) over C and D to 10 points into E.
    shape.anchor = Anchor{.cell = at("B1"), .width = 64 + 64 + 100 + 10};
    s.shapes.push_back(shape);
    Chart far;
    // An object in the last column that moves without resizing: the deletion brings it one column
    // to the left, and the insertion of two columns would carry it past the end.
    far.anchor = Anchor{.cell = at("XFD1"), .width = 30, .mode = AnchorMode::MoveOnly};
    s.charts.push_back(far);
  }
  // Column D (100 wide) goes: the shape loses its width.
  ok("home.deleteColumns", {{"cols", "D:D"}});
  EXPECT_EQ(book().sheet(0)->shapes[0].anchor.cell, at("B1"));
  EXPECT_FLOAT_EQ(book().sheet(0)->shapes[0].anchor.width, 138);
  EXPECT_EQ(book().sheet(0)->charts[0].anchor.cell, at("XFC1"));
  ok("home.insertColumns", {{"cols", "A:B"}});
  EXPECT_EQ(book().sheet(0)->shapes[0].anchor.cell, at("D1"));
  // Both corners are moved by two columns, so the width does not change.
  EXPECT_FLOAT_EQ(book().sheet(0)->shapes[0].anchor.width, 138);
  // Pushed on past the last column, the chart stays in it.
  EXPECT_EQ(book().sheet(0)->charts[0].anchor.cell, at("XFD1"));
}

TEST_F(SheetStructTest, CellRecordsFollowTheLineRule) {
  // Rows 5 to 7 deleted: a comment at row index 3 stays, 4 to 6 go, 7 moves
  // to 4.
  open({"Sheet1"});
  {
    Sheet& s = *window().workbook_mut().sheet_mut(0);
    for (uint32_t row : {3u, 4u, 5u, 6u, 7u}) s.comments[CellRef{row, 1}] = Comment{.text = std::to_string(row)};
    s.hyperlinks[CellRef{9, 1}] = Hyperlink{.target = "b"};
    s.hyperlinks[CellRef{9, 2}] = Hyperlink{.target = "c"};
    // The picture sits in the last row, so deleting three rows moves it up by three. The four rows
    // inserted at the end later push it just past the last row, where it is discarded.
    s.cell_pictures[CellRef{kMaxRow, 0}] = std::make_shared<const CellPicture>();
  }
  ok("home.deleteRows", {{"rows", "5:7"}});
  std::vector<std::pair<CellRef, std::string>> comments;
  for (const auto& [cell, c] : book().sheet(0)->comments) comments.emplace_back(cell, c.text);
  EXPECT_EQ(comments, (std::vector<std::pair<CellRef, std::string>>{{CellRef{3, 1}, "3"}, {CellRef{4, 1}, "7"}}));
  EXPECT_EQ(book().sheet(0)->cell_pictures.count(CellRef{kMaxRow - 3, 0}), 1u);

  // Two columns at C: the hyperlink in column B stays, the one in C moves
  // to E; rows never change.
  ok("home.insertColumns", {{"cols", "C:D"}});
  // The hyperlinks started at row index 9 and came to 6 with the deletion above, as the three
  // deleted rows lie before them.
  EXPECT_EQ(book().sheet(0)->hyperlinks.at(CellRef{6, 1}).target, "b");
  EXPECT_EQ(book().sheet(0)->hyperlinks.at(CellRef{6, 4}).target, "c");
  EXPECT_EQ(book().sheet(0)->hyperlinks.size(), 2u);
  ok("home.insertRows", {{"rows", "1048573:1048576"}});
  EXPECT_TRUE(book().sheet(0)->cell_pictures.empty());
}

TEST(LineRule, MapPositionAndRekeying) {
  const auto mapped = [](const LineEdit& edit, CellRef from) { return edit.map_position(from); };
  expect_calls<LineEdit, CellRef, std::optional<CellRef>>(mapped, {
      {{Axis::Rows, 4, 3, false}, {3, 2}, CellRef{3, 2}},
      {{Axis::Rows, 4, 3, false}, {4, 2}, std::nullopt},
      {{Axis::Rows, 4, 3, false}, {6, 2}, std::nullopt},
      {{Axis::Rows, 4, 3, false}, {7, 2}, CellRef{4, 2}},
      {{Axis::Columns, 2, 2, true}, {9, 1}, CellRef{9, 1}},
      {{Axis::Columns, 2, 2, true}, {9, 2}, CellRef{9, 4}},
      {{Axis::Columns, 0, 5, false}, {7, 1}, std::nullopt},
      // The rule itself has no sheet end, only the 32-bit one.
      {{Axis::Rows, 0, 10, true}, {kMaxRow, 0}, CellRef{kMaxRow + 10, 0}},
      {{Axis::Rows, 0, UINT32_MAX, true}, {1, 0}, std::nullopt},
  });

  // Several records landing on one cell: the one with the largest old
  // position stays; the rebuilt map is in new-position order.
  std::map<CellRef, std::string> records{{{0, 0}, "a"}, {{0, 5}, "b"}, {{1, 0}, "c"},
                                         {{2, 0}, "d"}, {{3, 0}, "e"}, {{4, 0}, "f"}};
  // The records b and c both land on the cell at row 0, column 1, and c, with the later old
  // position, wins. The record e has no new place, and f would lie past the last row, so both are
  // dropped. What remains comes out as d, c, a, the reverse of the old order.
  rekey_cell_map(records, [](CellRef at) -> std::optional<CellRef> {
    if (at.row == 3) return std::nullopt;
    if (at.row == 4) return CellRef{kMaxRow + 1, 0};
    if (at.col == 5) return CellRef{0, 1};
    // Only rows 0 to 2 get this far, so the unsigned subtraction cannot wrap.
    return CellRef{0, 2 - at.row};
  }, true);
  EXPECT_EQ(records, (std::map<CellRef, std::string>{{{0, 0}, "d"}, {{0, 1}, "c"}, {{0, 2}, "a"}}));
  std::map<CellRef, int> empty;
  rekey_cell_map(empty, [](CellRef at) { return std::optional<CellRef>(at); }, false);
  EXPECT_TRUE(empty.empty());
}

// --- moving columns

TEST_F(SheetStructTest, MoveColumnsCellsFormulasAndResult) {
  // The target is a column index in the old numbering, and the columns land in front of it. Moving
  // B:C before 5 puts them at D:E once their old place has closed; moving D:E before 1 gives the
  // same order. The targets 1, 2 and 3 for B:C are its own edges or inside it, so nothing moves.
  struct Case {
    std::string cols;
    uint32_t before;
    std::string result;
    std::vector<std::string> row;  // A1:F1 after the move
    // A range moves along if the moved columns contain it: B1:C1 becomes D1:E1. When B alone is
    // moved, the range keeps what stays, the old column C, which is now B, while the single
    // references follow their cells to D1 and C1.
    std::string formula;           // G1 was =B1+D1+SUM(B1:C1)
    std::string b1;                // where Sheet2's =Sheet1!B1 points after
  } cases[] = {
      {"B:C", 5, "D:E", {"A", "D", "E", "B", "C", "F"}, "=D1+B1+SUM(D1:E1)", "D1"},
      {"D:E", 1, "B:C", {"A", "D", "E", "B", "C", "F"}, "=D1+B1+SUM(D1:E1)", "D1"},
      {"B:C", 1, "B:C", {"A", "B", "C", "D", "E", "F"}, "=B1+D1+SUM(B1:C1)", "B1"},
      {"B:C", 2, "B:C", {"A", "B", "C", "D", "E", "F"}, "=B1+D1+SUM(B1:C1)", "B1"},
      {"B:C", 3, "B:C", {"A", "B", "C", "D", "E", "F"}, "=B1+D1+SUM(B1:C1)", "B1"},
      // A range that covers the moved column in part does not follow it.
      {"B:B", 4, "D:D", {"A", "C", "D", "B", "E", "F"}, "=D1+C1+SUM(B1:B1)", "D1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols + " before " + std::to_string(c.before));
    state = EngineState();
    open({"Sheet1", "Sheet2"});
    for (char col = 'A'; col <= 'F'; ++col) type(std::string(1, col) + "1", std::string(1, col));
    type("G1", "=B1+D1+SUM(B1:C1)");
    type("A1", "=Sheet1!B1", 1);
    // The clipboard belongs to this window, so a real move must discard it.
    state.clipboard = EngineClipboard{.workbook = window().workbook, .document_id = window().document_id};
    const WorkbookRef was = window().workbook;
    auto r = run("sheet.moveColumns", {{"cols", c.cols}, {"before", c.before}});
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(*r, (JsonValue{{"cols", c.result}}));
    for (std::size_t i = 0; i < c.row.size(); ++i) EXPECT_EQ(input_at(std::string(1, char('A' + i)) + "1"), c.row[i]);
    EXPECT_EQ(input_at("G1"), c.formula);
    // If the second cell of the row still reads B, the move landed in place.
    const bool moved = c.row[1] != "B";
    // Landing in place changes nothing and keeps the clipboard.
    EXPECT_EQ(state.clipboard.has_value(), !moved);
    // Landing in place succeeds but must leave the very same workbook in the window, not an equal
    // copy.
    EXPECT_EQ(window().workbook.get() == was.get(), !moved);
    EXPECT_EQ(input_at("A1", 1), "=Sheet1!" + c.b1);
    if (moved) {
      ok("edit.undo");
      EXPECT_EQ(input_at("B1"), "B");
      EXPECT_EQ(input_at("G1"), "=B1+D1+SUM(B1:C1)");
    }
  }
}

TEST_F(SheetStructTest, MoveColumnsToTheSheetsEnd) {
  open({"Sheet1"});
  type("A1", "a");
  type("B1", "b");
  window().set_selection({RangeRef::single(at("A7"))}, at("A7"), at("A7"));
  const std::size_t steps = window().undo.size();
  // 16383 is the index of the last column, XFD. Column A goes in front of it and its old place
  // closes, so it ends at 16382, which is XFC, and the old B becomes A.
  auto r = run("sheet.moveColumns", {{"cols", "A:A"}, {"before", 16383}});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, (JsonValue{{"cols", "XFC:XFC"}}));
  EXPECT_EQ(input_at("XFC1"), "a");
  EXPECT_EQ(input_at("A1"), "b");
  // The selection is the moved columns, the active cell on its old row.
  EXPECT_EQ(window().selection, std::vector<RangeRef>{RangeRef::whole_columns(16382, 16382)});
  EXPECT_EQ(window().active_cell, at("XFC7"));
  EXPECT_EQ(window().anchor, at("XFC7"));
  EXPECT_EQ(window().undo.size(), steps + 1);
}

TEST_F(SheetStructTest, MoveColumnsTakesTheirRecordsAndObjects) {
  open({"Sheet1"});
  {
    Sheet& s = *window().workbook_mut().sheet_mut(0);
    // The test puts one record of several kinds on column C, next to a merge over E:G that the
    // move passes. C goes from index 2 to 6, and D to G each move one to the left.
    s.merges = {*parse_range_ref("C1:C3"), *parse_range_ref("E5:G5")};
    s.cols[2] = LineInfo{.size = 120.0f};
    s.comments[at("C2")] = Comment{.text = "note"};
    s.cond_formats.push_back(CondFormat{.ranges = {*parse_range_ref("C1:C9")}});
    s.place_picture(3, 2, std::make_shared<const CellPicture>(CellPicture{.alt = "pic"}));
    Chart chart;
    chart.anchor = Anchor{.cell = at("C4"), .dx = 2, .width = 300, .height = 50};
    s.charts.push_back(chart);
    Shape fixed;
    fixed.anchor = Anchor{.cell = at("C4"), .width = 10, .height = 10, .mode = AnchorMode::Absolute};
    s.shapes.push_back(fixed);
  }
  type("C1", "x");
  type("A1", "=C1");
  // Column C to the right of G: C1 lands in G1.
  ok("sheet.moveColumns", {{"cols", "C:C"}, {"before", 7}});
  const Sheet& s = *book().sheet(0);
  EXPECT_EQ(input_at("G1"), "x");
  EXPECT_EQ(input_at("A1"), "=G1");
  // The merge inside the column goes with it; the merge across E:G loses
  // nothing and moves one column left.
  EXPECT_EQ(s.merges, (std::vector<RangeRef>{*parse_range_ref("G1:G3"), *parse_range_ref("D5:F5")}));
  // Column D had no width of its own, so after it moved into the place of C there is no record at
  // index 2.
  EXPECT_EQ(s.cols.count(2), 0u);
  ASSERT_EQ(s.cols.count(6), 1u);
  EXPECT_EQ(s.cols.at(6).size, 120.0f);
  EXPECT_EQ(s.comments.count(at("G2")), 1u);
  EXPECT_EQ(s.cond_formats[0].ranges, std::vector<RangeRef>{*parse_range_ref("G1:G9")});
  ASSERT_EQ(s.cell_pictures.count(at("G4")), 1u);
  EXPECT_EQ(s.cell_pictures.at(at("G4"))->alt, "pic");
  EXPECT_EQ(s.cell_pictures.size(), 1u);
  EXPECT_EQ(s.charts[0].anchor.cell, at("G4"));
  // The chart moves with the column in which it starts, and its width stays at 300 although it
  // reached over columns that were shifted. The shape with the absolute anchor does not move.
  EXPECT_FLOAT_EQ(s.charts[0].anchor.width, 300);
  EXPECT_EQ(s.shapes[0].anchor.cell, at("C4"));

  // A merge B1:D1 that column C alone leaves keeps two columns.
  state = EngineState();
  open({"Sheet1"});
  window().workbook_mut().sheet_mut(0)->merges = {*parse_range_ref("B1:D1")};
  ok("sheet.moveColumns", {{"cols", "C:C"}, {"before", 6}});
  EXPECT_EQ(book().sheet(0)->merges, std::vector<RangeRef>{*parse_range_ref("B1:C1")});
}

TEST_F(SheetStructTest, MoveColumnsRefusals) {
  open({"Sheet1"});
  const std::string missing = "invalid parameters for `sheet.moveColumns`: missing `before`";
  // The target must be an integer of zero or more, as for moving sheets; null again stands for a
  // missing parameter.
  for (const JsonValue& before : {JsonValue(), JsonValue(-1), JsonValue(1.5), JsonValue("3")}) {
    JsonValue params = {{"cols", "B:C"}, {"before", before}};
    if (before.is_null()) params.erase("before");
    refused("sheet.moveColumns", params, missing);
  }
  refused("sheet.moveColumns", {{"cols", "x"}, {"before", 1}}, "invalid parameters for `cols`: not a range: `x`");
  // The count replaces the width of the given span, so two columns from XFD on would reach past
  // the sheet.
  refused("sheet.moveColumns", {{"cols", "XFD:XFD"}, {"count", 2}, {"before", 1}},
          "invalid parameters for `sheet.moveColumns`: source columns are outside the worksheet");
  refused("sheet.moveColumns", {{"cols", "A:A"}, {"before", 16384}},
          "invalid parameters for `sheet.moveColumns`: destination columns are outside the worksheet");
  // The target plus the number of moved columns must not exceed 16384. Here 16382 and 3 give
  // 16385; for the single column above, 16384 and 1 give the same sum, while 16383 would still be
  // accepted.
  refused("sheet.moveColumns", {{"cols", "A:C"}, {"before", 16382}},
          "invalid parameters for `sheet.moveColumns`: destination columns are outside the worksheet");
  // A gap of three columns at the front would push the source, which is already at the right edge,
  // off the sheet. With a filled cell in XFD the same request is refused with the message about
  // lost data instead.
  refused("sheet.moveColumns", {{"cols", "XFB:XFD"}, {"before", 0}},
          "invalid parameters for `sheet.moveColumns`: the move is too close to the worksheet boundary");
  refused("sheet.moveColumns", {{"cols", "B:B"}, {"before", 0}, {"sheet", 4}},
          "invalid parameters for `sheet`: no such sheet");
  type("XFD2", "edge");
  refused("sheet.moveColumns", {{"cols", "XFB:XFD"}, {"before", 0}},
          "To prevent possible loss of data, columns cannot be shifted off of the worksheet.");
  state = EngineState();
  open({"Sheet1"});
  state.clipboard = EngineClipboard{.workbook = window().workbook, .document_id = window().document_id};
  // Permission to insert columns alone does not allow a move, which also takes columns away from
  // their old place.
  window().workbook_mut().sheet_mut(0)->protection = SheetProtection{.insert_columns = true};
  refused("sheet.moveColumns", {{"cols", "B:B"}, {"before", 5}},
          "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_TRUE(state.clipboard.has_value());
}

TEST(RetargetThroughSeveralEdits, OnePassGivesWhatAPassPerEditGives) {
  install_default_formula_language();
  // Formulas of every shape on the edited sheet and another, each pass of
  // the column move: a gap before H, B:C moved into it, B:C closed.
  const std::vector<std::string> inputs{
      "=J1",          "=B1+C1",      "=SUM(B1:I1)", "=SUM(B1:C9)", "=E5*2",         "=A:A",       "=B:C",
      "=SUM(C1:H1)",  "=Sheet1!I4",  "=Other!B1",   "=$B$1+$H$2",  "=XFC1",         "=SUM(A1:XFD1)", "=(B1",
      "=Sheet1:Other!B1", "=SUM(H1:J1)", "=INDEX(B1:C3,1,1)"};
  // A new workbook already holds Sheet1, so Other becomes the second sheet.
  Workbook base;
  base.sheets.push_back(Shared<Sheet>::make(Sheet("Other")));
  for (std::size_t s = 0; s < 2; ++s) {
    for (uint32_t i = 0; i < inputs.size(); ++i) {
      // The formulas are all stored in column M, one per row, on both sheets. The retargeting
      // rewrites references but moves no cells, so the results can be compared cell by cell at the
      // same addresses.
      base.sheet_mut(s)->set_cell(i, 12, Cell::from_formula(Formula::parse_input(inputs[i])));
    }
  }
  // An array formula has a range of its own besides the references in its text. It lies in the
  // moved columns, so both have to follow.
  base.sheet_mut(0)->set_cell(40, 1, Cell::from_formula(Formula::from_text("B1*2", *parse_range_ref("B41:C42"))));
  base.names.mut().push_back(DefinedName{"Span", std::nullopt, "Sheet1!$B$1:$C$4", "", false});
  // One column move written as three edits in order. Followed through, B1 stays B1 with the gap,
  // becomes H1 with the move and F1 when the two old columns close; C1 ends at G1 in the same way.
  const StructuralChange changes[] = {
      {StructuralChange::Insert{7, 2, Axis::Columns}},
      {StructuralChange::Move{RangeRef::whole_columns(1, 2), 0, 7}},
      {StructuralChange::Delete{1, 2, Axis::Columns}},
  };
  auto texts = [](const Workbook& wb) {
    std::string out;
    for (const auto& sheet : wb.sheets) {
      for (auto [row, col, cell] : sheet->cells.iter_range(RangeRef::whole_sheet())) {
        out += CellRef{row, col}.to_a1() + " " + cell.input_text();
        // The formula can be dereferenced without a check because this workbook holds no other
        // cells than formulas.
        if (cell.formula->array) out += " array " + cell.formula->array->to_a1();
        out += "\n";
      }
    }
    for (const DefinedName& n : *wb.names) out += n.name + " " + n.formula + "\n";
    return out;
  };
  Workbook one_pass = base;
  retarget_workbook_formulas(one_pass, "Sheet1", changes);
  Workbook pass_each = base;
  // Here each edit goes through the workbook on its own, so the second pass works on the formulas
  // that the first one has written.
  for (const StructuralChange& c : changes) retarget_workbook_formulas(pass_each, "Sheet1", c);
  EXPECT_EQ(texts(one_pass), texts(pass_each));
  // And the read-only test that spares unreached formulas passes over none
  // that the rewrite changes: the same without it.
  Workbook unfiltered = base;
  for (const StructuralChange& c : changes) {
    for (std::size_t s = 0; s < unfiltered.sheets.size(); ++s) {
      const std::string host = unfiltered.sheet(s)->name;
      // Each formula is rewritten here without asking first whether the edit reaches it. The sheet
      // that holds the formula is passed along, as a bare reference means that sheet; for the same
      // reason an array range is mapped just on Sheet1.
      rewrite_sheet_formulas(unfiltered, s, [&](std::size_t, FormulaExpr e) {
        return retarget_references(std::move(e), host, "Sheet1", c);
      }, StoreRewritten::WhenChanged, [&](const RangeRef& r) { return host == "Sheet1" ? map_range_through_edit(r, c) : std::nullopt; });
    }
  }
  const std::string one = texts(one_pass);
  const std::string all = texts(unfiltered);
  // This loop rewrites cell formulas but not defined names. The names come last in the text, so
  // both texts are compared up to the first of them.
  EXPECT_EQ(one.substr(0, one.find("Span")), all.substr(0, all.find("Span")));
  // Guards against versions that agree because none of them changed anything: =B1+C1 must have
  // become =F1+G1, and the name must have followed too.
  EXPECT_NE(one.find("=F1+G1"), std::string::npos) << one;
  EXPECT_NE(one.find("Span Sheet1!$F$1:$G$4"), std::string::npos) << one;
  EXPECT_TRUE(one_pass.sheet(0)->cells.check_invariants().has_value());
}

// Formula texts outside cells follow the edits of one sheet in order; a
// reference to another sheet, or a text that does not parse, stays.
TEST(RetargetFormulaText, FollowsTheEditsOfTheEditedSheet) {
  install_default_formula_language();
  // Two rows are inserted before the second row. A1:A3 contains that place and grows to A1:A5, and
  // B2 moves to B4.
  const StructuralChange insert_rows[] = {{StructuralChange::Insert{1, 2, Axis::Rows}}};
  // The edits apply in this order, each to the result of the one before. B2 becomes B4 and then,
  // as column A goes, A4; the range in column A first grows and is then lost as a whole.
  const StructuralChange insert_then_delete[] = {{StructuralChange::Insert{1, 2, Axis::Rows}},
                                                 {StructuralChange::Delete{0, 1, Axis::Columns}}};
  const auto retargeted = [](std::string_view text, std::string_view host, std::span<const StructuralChange> changes) {
    // The edited sheet is Sheet1 in each case, and the host is the sheet to which the text
    // belongs. A bare reference follows the edits only when the two are the same.
    return retarget_formula_text(text, host, "Sheet1", changes);
  };
  expect_calls<std::string_view, std::string_view, std::span<const StructuralChange>, std::string>(retargeted, {
      {"SUM(A1:A3)", "Sheet1", insert_rows, "SUM(A1:A5)"},
      {"Sheet1!$B$2*2", "Other", insert_rows, "Sheet1!$B$4*2"},
      {"Other!B2", "Sheet1", insert_rows, "Other!B2"},
      {"SUM(A1:A3)+B2", "Sheet1", insert_then_delete, "SUM(#REF!)+A4"},
      {"SUM((A1", "Sheet1", insert_rows, "SUM((A1"},
  });
}

}  // namespace
}  // namespace tavix
