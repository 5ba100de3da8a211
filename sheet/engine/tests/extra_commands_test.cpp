/*
 * Runs the extra commands through the command execution on an open workbook and checks their
 * answers, the sheet they leave, the undo steps and whether the window counts as changed. Scripts
 * and custom views are kept as JSON in hidden defined names of the workbook, so what one command
 * writes another reads back, and some tests read or write that store directly. Objects must be
 * inserted before they can be arranged, and a script must be saved before it runs. The catalogue
 * and the selection figures are checked without a window.
 */
#include "sheet/engine/cmd/extra_commands.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/insert_objects.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Adds the insert commands to the edit fixture, because the arrange tests make their shapes and
// pictures through them.
class Extra : public EditFixture {
protected:
  // The base setup comes first. The records are registered again before each test, so registering
  // the same ids repeatedly has to work.
  void SetUp() override {
    EditFixture::SetUp();
    for (CommandRecord& r : insert_object_records()) register_extra_command(std::move(r));
  }
  // Gives the first name that matches, or null. The pointer leads into the current workbook's
  // list, so use it before the next command that may replace that list.
  const DefinedName* store(std::string_view name) {
    for (const DefinedName& n : *window().workbook->names) {
      if (n.name == name) return &n;
    }
    return nullptr;
  }
};

// --- the catalogue

TEST(ExtraCatalog, HoldsTheFamilyInOrder) {
  // The family's full order; records whose handlers have not landed yet
  // are left out, the others keep this order.
  const std::vector<std::string_view> order{
      "chart.addElement", "chart.quickLayout", "chart.changeColors", "chart.selectData", "chart.changeType",
      "chart.move", "chart.formatSelection", "chart.shapeFill", "chart.shapeOutline", "arrange.bringForward",
      "arrange.sendBackward", "arrange.selectionPane", "arrange.align", "arrange.group", "arrange.rotate",
      "view.normal", "view.pageLayout", "view.pageBreakPreview", "view.customViews", "view.split",
      "view.newWindow", "view.arrangeAll", "view.hideWindow", "view.unhideWindow", "view.switchWindows",
      "view.ruler", "view.macros", "table.resize", "table.removeDuplicates", "data.fromTextCsv", "data.getData",
      "data.fromTableRange", "data.queriesConnections", "automate.recordActions", "automate.newScript",
      "automate.allScripts", "automate.runScript", "automate.deleteScript", "insert.checkbox",
      "cell.toggleCheckbox", "pageLayout.themeColors", "pageLayout.themeFonts", "pageLayout.themeEffects",
      "pageLayout.background", "home.drawBorder", "home.newCellStyle", "home.addIns", "formulas.recentlyUsed",
      "formulas.financial", "formulas.logical", "formulas.text", "formulas.dateTime", "formulas.lookupReference",
      "formulas.mathTrig", "formulas.moreFunctions", "formulas.useInFormula", "formulas.watchWindow"};
  // Guards the list above: an entry lost from it would otherwise show up only as a confusing order
  // failure.
  ASSERT_EQ(order.size(), 57u);
  const std::vector<CommandRecord> records = extra_catalog();
  EXPECT_GE(records.size(), 45u);
  // This position only moves forward, so one pass proves that the records are a subsequence of the
  // full order.
  std::size_t at = 0;
  for (const CommandRecord& r : records) {
    SCOPED_TRACE(std::string(r.id));
    while (at < order.size() && order[at] != r.id) ++at;
    // An unknown id, a repeated one and one that comes too early all run the search to the end and
    // stop here.
    ASSERT_LT(at, order.size()) << "out of order or unknown";
    // Steps past the match, so a second record with the same id cannot match it again.
    ++at;
    EXPECT_NE(r.handler, nullptr);
    const bool always = r.available == always_available;
    // Spells out which commands work without a workbook. For example `formulas.logical` does,
    // while `formulas.watchWindow` needs one because it works on cells.
    EXPECT_EQ(always, r.id == "view.switchWindows" || r.id == "home.addIns" ||
                          (r.id.starts_with("formulas.") && r.id != "formulas.recentlyUsed" &&
                           r.id != "formulas.useInFormula" && r.id != "formulas.watchWindow"));
    EXPECT_EQ(r.shortcut.has_value(), r.id == "cell.toggleCheckbox");
    // Changing a view is logged, so it can be recorded, but gives no undo step. The two view
    // commands left out here only list things.
    const bool view_logged = r.id.starts_with("view.") && r.id != "view.switchWindows" && r.id != "view.macros";
    if (view_logged || r.id == "automate.recordActions") {
      EXPECT_TRUE(r.recordable && !r.undoable);
    }
  }
  int both = 0, neither = 0;
  for (const CommandRecord& r : records) {
    if (r.recordable && r.undoable) ++both;
    if (!r.recordable && !r.undoable) ++neither;
  }
  // An exact count here, but only an upper bound for the commands that are both logged and
  // undoable, since those may still be incomplete.
  EXPECT_EQ(neither, 15);  // every one of them has landed
  EXPECT_LE(both, 31);
  // These three stay in the catalogue and can be run by id, but the empty path keeps them out of
  // the menus.
  for (std::string_view id : {"automate.runScript", "automate.deleteScript", "cell.toggleCheckbox"}) {
    auto it = std::find_if(records.begin(), records.end(), [&](const CommandRecord& r) { return r.id == id; });
    ASSERT_NE(it, records.end());
    EXPECT_TRUE(it->menu_path.empty()) << id;
  }
}

TEST_F(Extra, SharedHandlersGiveTheSameAnswers) {
  // The step has no params. Saving accepts it, and the listing only counts steps without running
  // them.
  run("automate.newScript", {{"name", "s"}, {"commands", JsonValue::array({{{"command", "cell.set"}}})}});
  EXPECT_EQ(run("view.macros"), run("automate.allScripts"));
  EXPECT_EQ(run("view.macros"), JsonValue::array({{{"name", "s"}, {"steps", 1}}}));
  // An unused name is no error here; the answer is null.
  EXPECT_TRUE(run("pageLayout.themeEffects", {{"name", "anything"}}).is_null());
  EXPECT_TRUE(run("view.arrangeAll").is_null());
}

TEST(ExtraAvailability, AlwaysAvailableRunWithoutWorkbook) {
  EngineState state;
  CommandResult r = execute_command(state, "formulas.financial", JsonValue::object());
  EXPECT_TRUE(r.has_value());
  // With no window the list is an empty array, not an error.
  EXPECT_EQ(execute_command(state, "view.switchWindows", JsonValue::object()), JsonValue::array());
  // The contrast to the two calls above: a script is stored in a workbook, so this one is refused
  // before its handler runs.
  EXPECT_EQ(execute_command(state, "automate.newScript", {{"name", "x"}}).error(),
            unavailable_error("automate.newScript", "no workbook open"));
}

// --- hidden stores and scripts

TEST_F(Extra, HiddenStoreRoundTripsQuotesAndMovesToTheEnd) {
  // An ordinary name is defined first, so the last-place check below has something for the store
  // to come after.
  run("formulas.defineName", {{"name", "Other"}, {"refersTo", "=1"}});
  run("automate.newScript", {{"name", "say \"hi\""}});
  const DefinedName* n = store("_sc_scripts");
  ASSERT_NE(n, nullptr);
  // Two layers of quoting. The JSON text is {"say \"hi\"":[]}, with the inner quotes escaped by
  // backslashes; it then becomes a text formula, wrapped in quotes and with each quote inside
  // doubled. Reading must undo the layers in the reverse order.
  EXPECT_EQ(n->formula, "\"{\"\"say \\\"\"hi\\\"\"\"\":[]}\"");
  EXPECT_TRUE(n->hidden);
  EXPECT_FALSE(n->scope.has_value());
  EXPECT_EQ(read_hidden_store(*window().workbook->names, "_sc_scripts"), (JsonValue{{"say \"hi\"", JsonValue::array()}}));
  EXPECT_EQ(window().workbook->names->back().name, "_sc_scripts");

  // Broken JSON inside a text, a number in place of a text, and a lone quote: each reads as an
  // empty store, so a damaged workbook does not make the script commands fail.
  for (const char* damaged : {"\"{oops\"", "12", "\""}) {
    SCOPED_TRACE(damaged);
    std::vector<DefinedName> names{DefinedName{"_sc_scripts", std::nullopt, damaged, "", true}};
    EXPECT_EQ(read_hidden_store(names, "_sc_scripts"), JsonValue::object());
  }
}

TEST_F(Extra, ScriptCommandsCheckTheirParameters) {
  // Leaving `commands` out is allowed and gives an empty script, but an explicit null is refused.
  expect_invalid_params("automate.newScript", {
      {JsonValue::object(), "missing `name`"},
      {{{"name", "a"}, {"commands", nullptr}}, "`commands` must be an array"},
  });
  // A name of the wrong type is reported just like a missing one.
  expect_invalid_params("automate.deleteScript", {
      {{{"name", 3}}, "missing `name`"},
  });
  expect_invalid_params("automate.runScript", {
      {JsonValue::object(), "missing `name`"},
      {{{"name", "nope"}}, "no such script"},
  });
  // Parameters are checked before anything is written, so none of the refused calls leaves a step.
  EXPECT_TRUE(window().undo.empty());
}

TEST_F(Extra, RunScriptRunsStepsSkipsScriptCommandsAndUndoesAsOne) {
  JsonValue steps = JsonValue::array();
  steps.push_back({{"command", "cell.set"}, {"params", {{"cell", "A1"}, {"input", "1"}}}});
  // The script names itself here. Running that step would recurse, so it is skipped and not
  // counted, which makes the answer 2 for three steps.
  steps.push_back({{"command", "automate.runScript"}, {"params", {{"name", "s"}}}});
  steps.push_back({{"command", "cell.set"}, {"params", {{"cell", "A2"}, {"input", "=A1*2"}}}});
  run("automate.newScript", {{"name", "s"}, {"commands", steps}});
  // Saving the script may already have changed the list, so the run is measured against this size
  // and not against zero.
  const std::size_t undo_before = window().undo.size();
  EXPECT_EQ(run("automate.runScript", {{"name", "s"}}), (JsonValue{{"ran", 2}}));
  EXPECT_EQ(shown("A2"), "2");
  EXPECT_EQ(window().undo.size(), undo_before + 1);
  EXPECT_EQ(window().undo.back().label, "Run Script");
  // One undo must clear both cells, because the steps ran nested inside a single command.
  run("edit.undo");
  EXPECT_EQ(shown("A1"), "");
  EXPECT_EQ(shown("A2"), "");

  // An empty script changes nothing and leaves no undo step.
  run("automate.newScript", {{"name", "empty"}});
  const std::size_t steps_now = window().undo.size();
  EXPECT_EQ(run("automate.runScript", {{"name", "empty"}}), (JsonValue{{"ran", 0}}));
  EXPECT_EQ(window().undo.size(), steps_now);
}

// A failing step ends the run with its own error; the steps before it stay
// applied and one undo takes them back. The run leaves no log entry.
TEST_F(Extra, FailedStepStopsTheRunAndKeepsTheStepsBefore) {
  JsonValue steps = JsonValue::array();
  steps.push_back({{"command", "cell.set"}, {"params", {{"cell", "A1"}, {"input", "1"}}}});
  steps.push_back({{"command", "cell.set"}, {"params", {{"cell", "A2"}, {"input", "2"}}}});
  steps.push_back({{"params", JsonValue::object()}});  // no command text
  steps.push_back({{"command", "cell.set"}, {"params", {{"cell", "A3"}, {"input", "3"}}}});
  run("automate.newScript", {{"name", "bad"}, {"commands", steps}});
  const std::size_t undo_before = window().undo.size();
  const std::size_t log_before = state.command_log.size();
  // A step without a command text is run as the empty id, so the ordinary lookup error comes back
  // instead of one of the script's own.
  EXPECT_EQ(error_of("automate.runScript", {{"name", "bad"}}), unknown_command_error(""));
  expect_shown({{"A1", "1"}, {"A2", "2"}, {"A3", ""}});
  EXPECT_EQ(state.command_log.size(), log_before);
  // The command failed, but the workbook had changed by then, so a step is pushed all the same.
  // Without it the two typed cells could not be undone.
  ASSERT_EQ(window().undo.size(), undo_before + 1);
  run("edit.undo");
  EXPECT_EQ(shown("A1"), "");
  EXPECT_EQ(shown("A2"), "");
}

// One step more than the limit: the run stops at the limit and reports that number as a success,
// not as an error.
TEST_F(Extra, ScriptStopsAfterItsStepLimit) {
  JsonValue steps = JsonValue::array();
  for (std::size_t i = 0; i < kMaxScriptSteps + 1; ++i) {
    steps.push_back({{"command", "sheet.next"}});
  }
  run("automate.newScript", {{"name", "long"}, {"commands", std::move(steps)}});
  EXPECT_EQ(run("automate.runScript", {{"name", "long"}}), (JsonValue{{"ran", kMaxScriptSteps}}));
}

TEST_F(Extra, RecordingSavesTheLoggedCommands) {
  EXPECT_EQ(run("automate.recordActions"), (JsonValue{{"recording", true}}));
  // Read while the recording is still on, because the saved script takes its number from this
  // mark.
  const uint64_t mark = *state.recording_from;
  type("A1", "5");
  run("formulas.watchWindow", {{"add", "A1"}});  // not recorded
  (void)execute_command(state, "cell.set", {{"cell", "not a cell"}, {"input", "1"}});  // failed: not recorded
  run("home.bold", {{"range", "A1"}});
  // The same command ends the recording when one is running. It saves the commands logged since
  // the mark, here the typed cell and the bold command.
  JsonValue r = run("automate.recordActions");
  const std::string name = "Script " + std::to_string(mark);
  EXPECT_EQ(r, (JsonValue{{"recording", false}, {"saved", name}, {"steps", 2}}));
  JsonValue saved = read_hidden_store(*window().workbook->names, "_sc_scripts")[name];
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0]["command"], "cell.set");
  EXPECT_EQ(saved[1]["command"], "home.bold");
  // With `stop` and no recording running, nothing starts and nothing is saved.
  EXPECT_EQ(run("automate.recordActions", {{"stop", true}}), (JsonValue{{"recording", false}}));
}

// --- views and windows

TEST_F(Extra, ViewModeKeepsACleanWindowClean) {
  ASSERT_FALSE(window().is_dirty());
  EXPECT_EQ(run("view.pageLayout"), (JsonValue{{"view", "pageLayout"}}));
  EXPECT_EQ(sheet().view, SheetViewMode::PageLayout);
  EXPECT_FALSE(window().is_dirty());
  // Makes the window changed, so the second half can check that a view change does not make it
  // look saved.
  type("A1", "1");
  run("home.insertSheet", {{"name", "Two"}});
  // Goes back to the first sheet, so that `sheet` below names one that is not active and the
  // command cannot simply take the current sheet.
  run("sheet.activate", {{"sheet", 0}});
  EXPECT_EQ(run("view.pageBreakPreview", {{"sheet", "Two"}}), (JsonValue{{"view", "pageBreakPreview"}}));
  EXPECT_EQ(sheet(1).view, SheetViewMode::PageBreakPreview);
  EXPECT_EQ(sheet(0).view, SheetViewMode::PageLayout);
  EXPECT_TRUE(window().is_dirty());
  const std::size_t steps = window().undo.size();
  run("view.normal");
  // Switching the view pushes no step, even in a window that already has changes.
  EXPECT_EQ(window().undo.size(), steps);
  EXPECT_EQ(error_of("view.normal", {{"sheet", "Nope"}}), invalid_params_error("sheet", "no sheet named `Nope`"));
}

TEST_F(Extra, CustomViewsSaveShowAndDelete) {
  select("C3:D4", "D4");
  // Set directly on the sheet instead of through a command, so the undo list is still empty for
  // the check at the end.
  sheet_mut().freeze = std::pair<uint32_t, uint32_t>{2, 1};
  JsonValue views = run("view.customViews", {{"save", "v"}});
  // The answer is the whole store, not just the view saved. The view holds the panes, the
  // selection, the sheet index and the zoom.
  EXPECT_EQ(views, (JsonValue{{"v", {{"freeze", JsonValue::array({2, 1})}, {"selection", "C3:D4"}, {"sheet", 0},
                                     {"zoom", 100}}}}));
  // Both the panes and the selection are changed away from the saved ones, or showing the view
  // would prove nothing.
  sheet_mut().freeze.reset();
  select("A1");
  run("view.customViews", {{"show", "v"}});
  EXPECT_EQ(selection_text(), "C3:D4");
  ASSERT_TRUE(sheet().freeze.has_value());
  EXPECT_EQ(*sheet().freeze, (std::pair<uint32_t, uint32_t>{2, 1}));
  EXPECT_EQ(error_of("view.customViews", {{"show", "w"}}), invalid_params_error("view.customViews", "no such view"));
  // Deleting a view that does not exist is no error and gives the store back unchanged.
  EXPECT_EQ(run("view.customViews", {{"delete", "unknown"}}), views);
  EXPECT_EQ(run("view.customViews", {{"delete", "v"}}), JsonValue::object());
  // Saving, showing and deleting a view all leave the undo list alone.
  EXPECT_TRUE(window().undo.empty());
}

TEST_F(Extra, CustomViewWithBadFreezeClearsThePanes) {
  sheet_mut().freeze = std::pair<uint32_t, uint32_t>{3, 3};
  // Written straight into the store, since saving a view would not produce a negative column. The
  // view also lacks a sheet, a selection and a zoom, and showing it must still work.
  JsonValue store = {{"v", {{"freeze", JsonValue::array({1, -1})}}}};
  write_hidden_store(window().workbook_mut(), "_sc_custom_views", store);
  run("view.customViews", {{"show", "v"}});
  // Panes that cannot be used mean none, so the earlier 3 by 3 freeze goes instead of staying.
  EXPECT_FALSE(sheet().freeze.has_value());
}

TEST_F(Extra, WindowsListHideUnhideAndNewWindow) {
  EXPECT_EQ(run("view.newWindow"), (JsonValue{{"index", 1}}));
  JsonValue list = run("view.switchWindows");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["active"], false);
  EXPECT_EQ(list[1]["active"], true);
  // Both windows hold the same workbook object; opening the second one copies nothing.
  EXPECT_EQ(state.windows[1].workbook.get(), state.windows[0].workbook.get());
  EXPECT_EQ(state.windows[1].title, state.windows[0].title + ":2");
  state.active = 0;
  run("view.hideWindow");
  // Hiding the active window hands the active place to one that is still visible.
  EXPECT_EQ(state.active, 1u);
  list = run("view.switchWindows");
  // A hidden window stays in the list with its index and is only marked.
  EXPECT_EQ(list[0]["hidden"], true);
  // Called without saying which window: the hidden one comes back and becomes active.
  run("view.unhideWindow");
  EXPECT_EQ(state.active, 0u);
  EXPECT_TRUE(state.hidden_windows.empty());
  // Without a value the ruler flips, from on to off here; with `on` it takes the value given.
  EXPECT_EQ(run("view.ruler"), (JsonValue{{"on", false}}));
  EXPECT_EQ(run("view.ruler", {{"on", true}}), (JsonValue{{"on", true}}));
}

// --- lists

TEST_F(Extra, WatchWindowReportsValuesAndFormulas) {
  type("B5", "=1+2");
  run("home.insertSheet", {{"name", "Data"}});
  run("sheet.activate", {{"sheet", 0}});
  run("formulas.watchWindow", {{"add", "Sheet1!B5"}});
  // Adding the same cell twice keeps one entry, so the list below has two and not three.
  run("formulas.watchWindow", {{"add", "Sheet1!B5"}});
  JsonValue r = run("formulas.watchWindow", {{"add", "Totals"}});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (JsonValue{{"cell", "Sheet1!B5"}, {"formula", "=1+2"}, {"value", "3"}}));
  // A watch that leads to no cell is kept and shown with a null formula and an empty value,
  // instead of being refused.
  EXPECT_EQ(r[1], (JsonValue{{"cell", "Totals"}, {"formula", nullptr}, {"value", ""}}));
  // The watch list counts as a change to the document.
  EXPECT_TRUE(window().is_dirty());
  r = run("formulas.watchWindow", {{"remove", "Totals"}});
  EXPECT_EQ(r.size(), 1u);
}

// The newest entry, plain text, has no functions. A2 gives MAX, ABS and SUM from left to right,
// and the SUM of A1 is older and already listed, so it is not repeated.
TEST_F(Extra, RecentlyUsedWalksTheLogNewestFirst) {
  type_cells({{"A1", "=SUM(1,2)"}, {"A2", "=MAX(ABS(-1),SUM(3))"}, {"A3", "plain"}});
  EXPECT_EQ(run("formulas.recentlyUsed"), JsonValue::array({"MAX", "ABS", "SUM"}));
}

TEST_F(Extra, QueriesListEveryTable) {
  EXPECT_EQ(run("data.queriesConnections"), JsonValue::array());
  Table t;
  t.name = "Sales";
  t.range = *parse_range_ref("B2:D6");
  // B2:D6 covers five rows; the answer says four because the header row is not counted.
  sheet_mut().tables.push_back(t);
  EXPECT_EQ(run("data.queriesConnections"),
            JsonValue::array({{{"name", "Sales"}, {"range", "B2:D6"}, {"rows", 4}, {"sheet", "Sheet1"}}}));
}

// --- arrange

TEST_F(Extra, ArrangeReordersWithinAKind) {
  std::vector<uint32_t> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(run("insert.shape")["shape"].get<uint32_t>());
  // Reads the order straight from the sheet's list. The last shape is the front one, so bringing
  // forward moves a shape toward the end.
  const auto order = [&] {
    std::vector<uint32_t> out;
    for (const Shape& s : sheet().shapes) out.push_back(s.id);
    return out;
  };
  struct Case {
    const char* id;
    JsonValue params;
    std::vector<uint32_t> after;
  };
  // Each case starts from the order the one before it left, so they cannot be rearranged. From
  // 0,1,2, raising 0 gives 1,0,2; sending 1 to the front gives 0,2,1; sending it to the back gives
  // 1,0,2. At either end a further move changes nothing. For `sendBackward`, `toFront` means all
  // the way to the back.
  const Case cases[] = {
      {"arrange.bringForward", {{"id", ids[2]}}, {ids[0], ids[1], ids[2]}},
      {"arrange.bringForward", {{"id", ids[0]}}, {ids[1], ids[0], ids[2]}},
      {"arrange.bringForward", {{"id", ids[1]}, {"toFront", true}}, {ids[0], ids[2], ids[1]}},
      {"arrange.sendBackward", {{"id", ids[1]}, {"toFront", true}}, {ids[1], ids[0], ids[2]}},
      {"arrange.sendBackward", {{"id", ids[1]}}, {ids[1], ids[0], ids[2]}},
      {"arrange.bringForward", {{"id", ids[1]}, {"kind", "Chart"}}, {ids[0], ids[1], ids[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.params.dump());
    run(c.id, c.params);
    EXPECT_EQ(order(), c.after);
  }
  // The error names the shared `arrange` instead of the full command id.
  EXPECT_EQ(error_of("arrange.bringForward"), invalid_params_error("arrange", "missing `id`"));
  // The last object brought forward stays where it is, without an undo step.
  const std::size_t steps = window().undo.size();
  // Nothing moves, so the workbook must not be replaced either; an empty undo step would confuse
  // the user.
  run("arrange.bringForward", {{"id", ids[2]}});
  EXPECT_EQ(window().undo.size(), steps);
}

TEST_F(Extra, AlignLinesUpEdges) {
  // Column width 64: x = 10 in A, x = 100 in B at dx 36.
  const uint32_t a = run("insert.shape", {{"width", 50}})["shape"].get<uint32_t>();
  const uint32_t b = run("insert.shape", {{"at", "B1"}, {"width", 20}})["shape"].get<uint32_t>();
  run("object.move", {{"kind", "shape"}, {"id", a}, {"dx", 10}});
  run("object.move", {{"kind", "shape"}, {"id", b}, {"dx", 36}});
  // The right edges are 10 + 50 = 60 and 100 + 20 = 120. The first shape moves to x = 120 - 50 =
  // 70, which is 6 past the start of B, and the second already sits at the edge. The unknown id
  // 999 is passed over.
  run("arrange.align", {{"ids", JsonValue::array({a, b, 999})}, {"align", "right"}});
  // A reference into the current sheet, so it is read before the next command changes the shapes.
  const Anchor& first = sheet().shapes[0].anchor;
  EXPECT_EQ(first.cell.to_a1(), "B1");
  EXPECT_FLOAT_EQ(first.dx, 6);  // x' = 70
  EXPECT_EQ(sheet().shapes[1].anchor.cell.to_a1(), "B1");
  EXPECT_FLOAT_EQ(sheet().shapes[1].anchor.dx, 36);

  // Grouping lines the objects up on the left and ignores `align`: the left edges are now 70 and
  // 100, so the second shape moves to 70.
  run("arrange.group", {{"ids", JsonValue::array({a, b})}, {"align", "top"}});
  EXPECT_EQ(sheet().shapes[1].anchor.cell.to_a1(), "B1");
  EXPECT_FLOAT_EQ(sheet().shapes[1].anchor.dx, 6);  // aligned left, not top

  const std::size_t steps = window().undo.size();
  run("arrange.align", {{"ids", JsonValue::array({a})}});
  EXPECT_EQ(window().undo.size(), steps);  // one object: nothing changes
}

TEST_F(Extra, RotateAndSelectionPane) {
  run("insert.picture", {{"base64", "iVBORw0KGgo="}, {"at", "C3"}});
  const uint32_t s = run("insert.shape", {{"width", 10}, {"height", 30}})["shape"].get<uint32_t>();
  // A turn is kept as an exchange of width and height: 10 by 30 becomes 30 by 10. With no id given
  // the shape is turned, even though `kind` says image.
  run("arrange.rotate", {{"kind", "image"}});
  EXPECT_EQ(sheet().shapes[0].anchor.width, 30);
  EXPECT_EQ(sheet().shapes[0].anchor.height, 10);
  EXPECT_EQ(error_of("arrange.rotate", {{"id", s + 50}}), invalid_params_error("shape", "no such shape"));
  JsonValue pane = run("arrange.selectionPane");
  ASSERT_EQ(pane.size(), 2u);
  // Shapes are listed before images, although the picture was inserted first.
  EXPECT_EQ(pane[0]["kind"], "shape");
  // The pane makes the name from the kind of shape and its id.
  EXPECT_EQ(pane[0]["name"], "Rectangle " + std::to_string(s));
  EXPECT_EQ(pane[1]["kind"], "image");
  EXPECT_EQ(pane[1]["at"], "C3");
  EXPECT_EQ(pane[1]["anchorMode"], "moveOnly");
}

// --- import

TEST_F(Extra, ImportJsonRecordsMakesASheet) {
  // Leading spaces do not hide the JSON. Columns are the keys of all records, in the order a, b, c
  // and not as written. The rows are a header plus one for each of the three entries, including
  // the 5, which is no record.
  JsonValue r = run("data.getData", {{"text", "  [{\"b\":1,\"a\":2},{\"c\":3},5]"}, {"sheet", "Imported"}});
  EXPECT_EQ(r, (JsonValue{{"cols", 3}, {"rows", 4}, {"sheet", "Imported"}}));
  ASSERT_EQ(window().workbook->sheets.size(), 2u);
  EXPECT_EQ(shown("A1"), "");  // sheet 0 untouched
  const Sheet& s = sheet(1);
  EXPECT_EQ(s.value_at(0, 0).display_text(), "a");
  EXPECT_EQ(s.value_at(0, 2).display_text(), "c");
  EXPECT_EQ(s.value_at(1, 0).as_number(), 2);
  EXPECT_EQ(s.value_at(1, 1).as_number(), 1);
  // A record fills only the columns it has a key for, so 3 lands in C3 and the cells before it
  // stay empty.
  EXPECT_EQ(s.value_at(2, 2).as_number(), 3);
  // The entry that is no record still takes its row, which stays blank.
  EXPECT_TRUE(s.value_at(3, 0).is_empty());
  // One undo removes the whole import.
  run("edit.undo");
  // The new sheet and its cells come from one command, so there is no undo that leaves an empty
  // sheet behind.
  EXPECT_EQ(window().workbook->sheets.size(), 1u);
}

TEST_F(Extra, ImportDelimitedText) {
  // What B2 of the new sheet shows; the answer names that sheet.
  const auto b2 = [&](const JsonValue& params) {
    // Each import adds a sheet at the end, so the last sheet is the one this call made.
    JsonValue r = run("data.fromTextCsv", params);
    const std::size_t last = window().workbook->sheets.size() - 1;
    EXPECT_EQ(r["sheet"], sheet(last).name) << params.dump();
    return sheet(last).value_at(1, 1).display_text();
  };
  // Tabs and commas are found without help. Text split by semicolons stays in one column, which
  // leaves B2 empty, until the delimiter is given.
  expect_results<JsonValue, std::string>(b2, {
      {{{"text", "x\ty\n1\t2"}}, "2"},
      {{{"text", "x;y\n1;2"}}, ""},  // semicolons are never guessed
      {{{"text", "x;y\n1;2"}, {"delimiter", ";"}}, "2"},
      {{{"text", "x,y\n=A1,'007"}}, "7"},
  });
  EXPECT_EQ(error_of("data.fromTextCsv", {{"text", ""}}), "The file is empty.");
  // Text that starts with a bracket is taken as JSON even by the CSV command, so the error names
  // `data.getData`.
  EXPECT_TRUE(error_of("data.fromTextCsv", {{"text", "[1,"}}).starts_with("invalid parameters for `data.getData`: "));
  EXPECT_TRUE(error_of("data.fromTextCsv", {{"text", "a\"b"}, {"delimiter", "\""}})
                  .ends_with("the delimiter and quote character must differ"));
  // With no text there is nothing to import yet: the command succeeds with null and asks the UI
  // for its open dialog.
  EXPECT_TRUE(run("data.fromTextCsv").is_null());
  ASSERT_EQ(state.ui_requests.size(), 1u);
  EXPECT_EQ(state.ui_requests[0].name, "open");
}

TEST_F(Extra, ImportNamesTheSheetAfterTheFile) {
  // Longer than a sheet name may be; the import cuts it to 31 characters instead of failing.
  const std::string stem(40, 'n');
  JsonValue r = run("data.fromTextCsv", {{"text", "a\n1"}, {"path", "/nowhere/sales 2024.csv"}});
  // The folder and the extension are dropped; the space in the name stays.
  EXPECT_EQ(r["sheet"], "sales 2024");
  r = run("data.fromTextCsv", {{"text", "a\n1"}, {"path", "/nowhere/sales 2024.csv"}});
  EXPECT_NE(r["sheet"], "sales 2024");  // taken: a default name
  r = run("data.fromTextCsv", {{"text", "a\n1"}, {"path", "/x/" + stem + ".csv"}});
  EXPECT_EQ(r["sheet"], std::string(31, 'n'));
}

// --- checkboxes and theme fonts

TEST_F(Extra, CheckboxesInsertAndToggle) {
  // One cell of each sort: A1 empty, A2 a number, A3 already a boolean. B1 follows A1, to show
  // that toggling recalculates.
  type_cells({{"A2", "5"}, {"A3", "TRUE"}, {"B1", "=A1"}});
  run("insert.checkbox", {{"range", "A1:A3"}});
  // Only an empty cell gets a value. The others keep theirs, and all three take the checkbox
  // format.
  EXPECT_EQ(shown("A1"), "FALSE");
  EXPECT_EQ(shown("A2"), "5");
  for (const char* cell : {"A1", "A2", "A3"}) {
    auto c = parse_cell_ref(cell);
    const Style& s = window().workbook->styles->get(sheet().style_id_at(c->row, c->col));
    EXPECT_EQ(s.num_fmt.view(), "checkbox") << cell;
    EXPECT_EQ(s.align.h, HAlign::Center) << cell;
  }
  run("cell.toggleCheckbox", {{"cell", "A1"}});
  EXPECT_EQ(shown("A1"), "TRUE");
  EXPECT_EQ(shown("B1"), "TRUE");
  run("cell.toggleCheckbox", {{"cell", "A2"}});  // not a boolean: skipped
  EXPECT_EQ(shown("A2"), "5");
  select("A1:A3");
  // With no cell given the whole selection is toggled: A1 and A3 go from TRUE to FALSE, and the 5
  // between them is skipped without an error.
  run("cell.toggleCheckbox");
  EXPECT_EQ(shown("A1"), "FALSE");
  EXPECT_EQ(shown("A3"), "FALSE");
  type("C1", "TRUE");
  // Both are needed, a boolean value and the checkbox format, so a typed TRUE does not flip by
  // accident.
  run("cell.toggleCheckbox", {{"cell", "C1"}});  // plain boolean, no checkbox
  EXPECT_EQ(shown("C1"), "TRUE");

  // One cell over the limit. The last call of the test takes exactly 100,000 cells and must be
  // accepted.
  EXPECT_EQ(error_of("insert.checkbox", {{"range", "A1:A100001"}}),
            invalid_params_error("insert.checkbox", "range too large"));
  run("insert.checkbox", {{"range", "D1:D100000"}});
}

TEST_F(Extra, ThemeFontsChangeOnlyTheGivenFont) {
  // A copy, because the command replaces the theme that a reference would be reading.
  const Theme before = window().workbook->theme;
  EXPECT_TRUE(run("pageLayout.themeFonts", {{"major", "Georgia"}}).is_null());
  const Theme& after = window().workbook->theme;
  EXPECT_EQ(after.major_font, "Georgia");
  EXPECT_EQ(after.minor_font, before.minor_font);
  EXPECT_EQ(after.name, before.name);
  EXPECT_EQ(after.colors, before.colors);
  // A font that is not a text is ignored without an error, and the old one stays.
  run("pageLayout.themeFonts", {{"minor", 12}});
  EXPECT_EQ(window().workbook->theme.minor_font, before.minor_font);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// JSON has no infinity or NaN, so such figures become null. Two cells of which none is numeric
// have no average, while sum, min and max stay at 0.
TEST(SelectionStatsJson, NonFiniteFiguresAreNull) {
  SelectionStats none;
  none.count = 2;
  EXPECT_EQ(selection_stats_to_json(none), (JsonValue{{"average", nullptr}, {"count", 2}, {"max", 0.0},
                                                      {"min", 0.0}, {"numeric", 0}, {"sum", 0.0}}));
  SelectionStats huge;
  huge.count = huge.numeric = 2;
  huge.sum = std::numeric_limits<double>::infinity();
  // Half of infinity is still infinity, so the average is lost with the sum. Two values of 1e308
  // can bring this about, as their sum is past the largest double.
  huge.average = huge.sum / 2;
  huge.min = huge.max = 1e308;
  const JsonValue j = selection_stats_to_json(huge);
  EXPECT_TRUE(j["sum"].is_null());
  EXPECT_TRUE(j["average"].is_null());
  // A very large but finite figure passes unchanged; only the figures that overflowed are dropped.
  EXPECT_EQ(j["max"], 1e308);
}

}  // namespace
}  // namespace tavix
