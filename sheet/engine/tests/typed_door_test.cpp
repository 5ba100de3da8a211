// The application's typed door: each call does what its JSON command does
// (the same value, undo step, protection and log), and a read workbook is
// installed with one calculation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/typed_door.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

class TypedDoorTest : public EditFixture {
protected:
  // Two sheets make index 1 valid and index 2 the first one that must be refused; the tests below
  // use both.
  TypedDoorTest() : EditFixture(2) {}
};

// Each entry typed through both doors into a fresh engine: the stored
// value, the formula, the style and the undo step come out the same.
TEST_F(TypedDoorTest, ACellSetThroughEitherDoorEndsTheSame) {
  struct Case {
    const char* input;
    std::size_t sheet;
    CellRef cell;
  };
  // Cell positions are zero-based row and column, so {0, 3} is D1 and {4, 0} is A5. The inputs
  // include a decimal comma, a percentage, an unclosed formula and an empty entry. No expected
  // value is written down, because the test asks only that both doors agree.
  const Case cases[] = {
      {"12,5", 0, {1, 1}}, {"=1+2", 1, {0, 3}}, {"10%", 0, {4, 0}}, {"=SUM(1;2", 0, {0, 0}},
      {"testo", 1, {2, 2}}, {"", 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // Each case gets two new engines, so undo and log sizes count this one entry alone. The sheet
    // count is set before the window is made, because some cases write to sheet 1.
    EngineState json;
    json.options.new_workbook_sheets = 2;
    json.new_blank_window();
    EngineState typed;
    typed.options.new_workbook_sheets = 2;
    typed.new_blank_window();

    JsonValue params = JsonValue::object();
    params["sheet"] = c.sheet;
    params["cell"] = c.cell.to_a1();
    params["input"] = c.input;
    const CommandResult by_json = execute_command(json, "cell.set", params);
    const CommandResult by_type = set_cell_input(typed, c.sheet, c.cell, c.input);
    // Both doors may refuse an entry, as long as they refuse together. The returned values are
    // compared only on success, but the cell, undo and log checks below run either way.
    ASSERT_EQ(by_json.has_value(), by_type.has_value());
    if (by_json) {
      EXPECT_EQ(*by_json, *by_type);
    }

    const Sheet& a = *json.active_window()->workbook->sheet(c.sheet);
    const Sheet& b = *typed.active_window()->workbook->sheet(c.sheet);
    EXPECT_EQ(a.value_at(c.cell.row, c.cell.col).display_text(), b.value_at(c.cell.row, c.cell.col).display_text());
    EXPECT_EQ(a.style_id_at(c.cell.row, c.cell.col), b.style_id_at(c.cell.row, c.cell.col));
    // `cell_at` can return null, so a missing cell and a cell without a formula count as the same
    // here. The comparison covers whether a formula is present, not its text.
    const CellPtr fa = a.cell_at(c.cell.row, c.cell.col);
    const CellPtr fb = b.cell_at(c.cell.row, c.cell.col);
    EXPECT_EQ(fa != nullptr && fa->formula, fb != nullptr && fb->formula);
    EXPECT_EQ(json.active_window()->undo.size(), typed.active_window()->undo.size());
    EXPECT_EQ(json.command_log.size(), typed.command_log.size());
  }
}

TEST_F(TypedDoorTest, AFormulaIsCalculatedAndTheStepUndoes) {
  ASSERT_TRUE(set_cell_input(state, 0, {0, 0}, "4"));
  ASSERT_TRUE(set_cell_input(state, 0, {0, 1}, "=A1*2"));
  EXPECT_EQ(sheet(0).value_at(0, 1).display_text(), "8");
  ASSERT_TRUE(set_cell_input(state, 0, {0, 0}, "5"));
  EXPECT_EQ(sheet(0).value_at(0, 1).display_text(), "10") << "the reader is recalculated";
  // Three entries make three steps; the recalculation of B1 adds none. Undoing the last one takes
  // A1 from 5 back to 4, and B1 with it from 10 to 8.
  EXPECT_EQ(window().undo.size(), 3u);
  // The undo runs as a JSON command on steps that the typed door made, so both doors must share
  // one history.
  ASSERT_TRUE(execute_command(state, "edit.undo", JsonValue::object()));
  EXPECT_EQ(sheet(0).value_at(0, 0).display_text(), "4");
  EXPECT_EQ(sheet(0).value_at(0, 1).display_text(), "8");
  // The log keeps the command as a script would give it.
  ASSERT_FALSE(state.command_log.empty());
  EXPECT_EQ(state.command_log[0].id, "cell.set");
  EXPECT_EQ(state.command_log[0].params["cell"], "A1");
  EXPECT_EQ(state.command_log[0].params["input"], "4");
}

// The window's typed cell (issue 70): its validation rule and the entry in
// one call. A Stop alert refuses the entry and leaves no step and no log
// line; a Warning lets it in and says so; a valid entry is one `cell.set`.
TEST_F(TypedDoorTest, ATypedCellMeetsItsValidationRuleInOneCall) {
  // Sets a rule that accepts whole numbers from 1 to 9, so 12 breaks it and 7 meets it; only the
  // alert style differs between the two cells. `ASSERT_TRUE` in a lambda leaves the lambda and not
  // the test, and it needs a void return type.
  const auto rule = [&](const char* range, const char* style) {
    ASSERT_TRUE(execute_command(state, "data.validation",
                                JsonValue{{"range", range}, {"type", "whole"}, {"operator", "between"},
                                          {"formula1", "1"}, {"formula2", "9"}, {"errorTitle", "Quantità"},
                                          {"errorMessage", "Da 1 a 9"}, {"errorStyle", style}}));
  };
  rule("A1", "stop");
  rule("B1", "warning");
  // Taken after the rules are in place, so the steps and log lines of the setup do not count.
  const std::size_t undo = window().undo.size(), log = state.command_log.size();

  // The result has two layers: the outer one says whether the call could be carried out, the inner
  // optional holds the alert. A Stop alert is therefore a successful call with an alert inside,
  // and A1 stays empty.
  const auto stop = enter_cell_input(state, 0, {0, 0}, "12");
  ASSERT_TRUE(stop);
  ASSERT_TRUE(stop->has_value());
  EXPECT_TRUE((*stop)->stop);
  EXPECT_EQ((*stop)->title, "Quantità");
  EXPECT_EQ((*stop)->message, "Da 1 a 9");
  EXPECT_TRUE(sheet(0).value_at(0, 0).is_empty());
  EXPECT_EQ(window().undo.size(), undo);
  EXPECT_EQ(state.command_log.size(), log);

  // The alert is returned here as well, but with `stop` false, and the value is stored. A caller
  // must look at the flag and not just at the presence of an alert to know whether the entry went
  // in.
  const auto warned = enter_cell_input(state, 0, {0, 1}, "12");
  ASSERT_TRUE(warned);
  ASSERT_TRUE(warned->has_value());
  EXPECT_FALSE((*warned)->stop);
  EXPECT_EQ(sheet(0).value_at(0, 1).display_text(), "12");

  const auto fine = enter_cell_input(state, 0, {0, 0}, "7");
  ASSERT_TRUE(fine);
  EXPECT_FALSE(fine->has_value());
  EXPECT_EQ(sheet(0).value_at(0, 0).display_text(), "7");
  // The warned entry and the valid one add a step each; the stopped one adds none.
  EXPECT_EQ(window().undo.size(), undo + 2);
  ASSERT_EQ(state.command_log.size(), log + 2);
  EXPECT_EQ(state.command_log.back().id, "cell.set");
  EXPECT_EQ(state.command_log.back().params["input"], "7");

  // A missing sheet fails the outer result, unlike a Stop alert.
  EXPECT_FALSE(enter_cell_input(state, 7, {0, 0}, "1")) << "no such sheet";
}

TEST_F(TypedDoorTest, ProtectionAndBadPositionsAreRefusedAndChangeNothing) {
  // Protection is set on the workbook directly and not by a command, so the undo list and the log
  // are still empty for the checks at the end.
  window().workbook_mut().sheet_mut(0)->protection = SheetProtection{};
  window().saved_workbook = window().workbook;
  const Workbook* before = window().workbook.get();
  CommandResult r = set_cell_input(state, 0, {0, 0}, "1");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_FALSE(set_cell_input(state, 7, {0, 0}, "1")) << "no such sheet";
  // `kMaxRow` is the last valid row, so one more is the first outside. The call uses sheet 1
  // because sheet 0 is protected and would refuse the entry for that reason.
  EXPECT_FALSE(set_cell_input(state, 1, {kMaxRow + 1, 0}, "1")) << "outside the sheet";
  // Compares the pointer, not the contents: a refusal must leave the very same workbook object in
  // the window, not an equal copy.
  EXPECT_EQ(window().workbook.get(), before);
  EXPECT_TRUE(window().undo.empty());
  EXPECT_TRUE(state.command_log.empty());
}

// Activation and selection through both doors, on a workbook whose second
// sheet has a merged area: the same result, the same window state, the same
// log entries (a script replays them) and no undo step.
TEST_F(TypedDoorTest, ActivationAndSelectionThroughEitherDoorEndTheSame) {
  struct Case {
    const char* name;
    std::size_t sheet;
    RangeRef range;
    CellRef active;
  };
  const Case cases[] = {
      {"one cell on the first sheet", 0, RangeRef::single({3, 2}), {3, 2}},
      {"a range, active inside", 1, RangeRef::from_corners(0, 0, 4, 3), {2, 1}},
      {"a cell of the merged area widens to it", 1, RangeRef::single({6, 5}), {6, 5}},
      {"the last cell of the sheet", 1, RangeRef::single({kMaxRow, kMaxCol}), {kMaxRow, kMaxCol}},
  };
  // Prepares both engines in the same way. The merged area runs from row 5, column 4 to row 7,
  // column 6 (E6:G8), so the case at {6, 5}, which is F7, lies inside it.
  const auto fresh = [](EngineState& e) {
    e.options.new_workbook_sheets = 2;
    e.new_blank_window();
    e.active_window()->workbook_mut().sheet_mut(1)->merges.push_back(RangeRef::from_corners(5, 4, 7, 6));
    // Makes the workbook with the merge the saved one, so that the later `is_dirty` check measures
    // only activation and selection.
    e.active_window()->saved_workbook = e.active_window()->workbook;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineState json;
    fresh(json);
    EngineState typed;
    fresh(typed);

    JsonValue activate = JsonValue::object();
    activate["sheet"] = c.sheet;
    JsonValue select = JsonValue::object();
    select["range"] = c.range.to_a1();
    select["active"] = c.active.to_a1();
    // `selection.set` is given no sheet, so it works on the active one. Activation must come
    // first, or the cases meant for the second sheet would select on the first and miss the merged
    // area.
    const CommandResult json_activated = execute_command(json, "sheet.activate", activate);
    const CommandResult json_selected = execute_command(json, "selection.set", select);
    const CommandResult typed_activated = activate_sheet(typed, c.sheet);
    const CommandResult typed_selected = set_selection(typed, c.range, c.active);
    ASSERT_TRUE(json_activated && json_selected);
    ASSERT_TRUE(typed_activated && typed_selected);
    EXPECT_EQ(*json_activated, *typed_activated);
    EXPECT_EQ(*json_selected, *typed_selected);

    const WorkbookWindow& a = *json.active_window();
    const WorkbookWindow& b = *typed.active_window();
    // Checks the typed door against the case itself; the comparisons that follow show only that
    // the two doors agree.
    EXPECT_EQ(b.workbook->active_sheet, c.sheet);
    EXPECT_EQ(a.workbook->active_sheet, b.workbook->active_sheet);
    EXPECT_EQ(a.selection, b.selection);
    EXPECT_EQ(a.active_cell, b.active_cell);
    EXPECT_EQ(a.anchor, b.anchor);
    EXPECT_TRUE(b.undo.empty());
    EXPECT_FALSE(b.is_dirty()) << "a change of view leaves the window clean";
    ASSERT_EQ(a.undo.size(), b.undo.size());
    // Has to stop the test on a mismatch, because the loop uses one index for both logs. Equal
    // parameters mean that the typed door logs its references in the same form as the JSON
    // command.
    ASSERT_EQ(json.command_log.size(), typed.command_log.size());
    for (std::size_t i = 0; i < json.command_log.size(); ++i) {
      EXPECT_EQ(json.command_log[i].id, typed.command_log[i].id);
      EXPECT_EQ(json.command_log[i].params, typed.command_log[i].params);
    }
  }
}

TEST_F(TypedDoorTest, ActivationAndSelectionRefuseWhatIsNotThereAndChangeNothing) {
  // Starts from a selection of B2 and takes the log size after it, so any trace of the refused
  // calls below would show.
  ASSERT_TRUE(set_selection(state, RangeRef::single({1, 1}), {1, 1}));
  const std::size_t logged = state.command_log.size();
  const CommandResult no_sheet = activate_sheet(state, 2);
  ASSERT_FALSE(no_sheet);
  // The JSON command runs on the same engine and must be refused with the same text. It adds no
  // log entry either, as the count at the end includes it.
  EXPECT_EQ(no_sheet.error(), execute_command(state, "sheet.activate", {{"sheet", 2}}).error());
  EXPECT_FALSE(set_selection(state, RangeRef::single({kMaxRow + 1, 0}), {0, 0})) << "a row outside the sheet";
  EXPECT_FALSE(set_selection(state, RangeRef::single({0, 0}), {0, kMaxCol + 1})) << "an active cell outside";
  // Written with braces so that the start {4, 4} really lies below and to the right of the end {2,
  // 2}. All positions are within the sheet, which leaves the order of the corners as the only
  // reason to refuse.
  EXPECT_FALSE(set_selection(state, RangeRef{{4, 4}, {2, 2}}, {2, 2})) << "corners the wrong way round";
  EXPECT_EQ(window().workbook->active_sheet, 0u);
  ASSERT_EQ(window().selection.size(), 1u);
  EXPECT_EQ(window().selection[0], RangeRef::single({1, 1}));
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(window().active_cell, (CellRef{1, 1}));
  EXPECT_EQ(state.command_log.size(), logged);

  EngineState empty;
  EXPECT_FALSE(activate_sheet(empty, 0)) << "no workbook";
  EXPECT_FALSE(set_selection(empty, RangeRef::single({0, 0}), {0, 0}));
}

TEST_F(TypedDoorTest, AReadWorkbookIsInstalledCalculated) {
  // A formula as a reader stores it: parsed, its value not yet calculated.
  Workbook read;
  read.sheet_mut(0)->set_cell(0, 0, Cell::from_value(Value::number(3)));
  // Parses the entry for sheet 0, row 0, column 1 against the workbook being built. The cell is
  // then moved into the sheet, so `formula->cell` must not be used afterwards.
  auto formula = parse_cell_entry("=A1+1", 0, 0, 1, read);
  ASSERT_TRUE(formula && formula->cell.formula);
  read.sheet_mut(0)->set_cell(0, 1, std::move(formula->cell));
  // Makes sure the value is not there yet; otherwise the "4" expected after the install would not
  // prove that a calculation took place.
  ASSERT_NE(read.sheet(0)->value_at(0, 1).display_text(), "4");

  const std::size_t index = install_read_workbook(state, std::move(read), std::string("/tmp/x.xlsx"), "x.xlsx");
  EXPECT_EQ(state.active, index);
  EXPECT_EQ(window().title, "x.xlsx");
  // A1 holds 3, so the formula gives 3 + 1 = 4 with no edit or command after the install.
  EXPECT_EQ(sheet(0).value_at(0, 1).display_text(), "4");
  EXPECT_TRUE(window().undo.empty());
  // Both pointers must name one object, so the calculated values belong to the saved state as well
  // and do not count as a change.
  EXPECT_EQ(window().saved_workbook.get(), window().workbook.get()) << "a read workbook starts unmodified";
}

TEST_F(TypedDoorTest, AFileIsReadWithTheOpenCommandsMessages) {
  const std::string missing = (std::filesystem::temp_directory_path() / "tavix_no_such_file.xlsx").string();
  auto typed = read_workbook_file(missing);
  ASSERT_FALSE(typed);
  const CommandResult json = execute_command(state, "file.open", {{"path", missing}});
  ASSERT_FALSE(json);
  EXPECT_EQ(typed.error(), json.error());

  const std::filesystem::path damaged = std::filesystem::temp_directory_path() / "tavix_typed_door_damaged.xlsx";
  {
    // The inner block closes the stream, which writes the data out before either door reads the
    // file.
    std::ofstream out(damaged, std::ios::binary);
    // The content begins with the signature of a zip archive but holds no archive, so it differs
    // from the missing file above: it can be opened but not read as a workbook. The space after
    // `\x04` also ends the hex escape.
    out << "PK\x03\x04 not a package";
  }
  auto typed_damaged = read_workbook_file(damaged.string());
  const CommandResult json_damaged = execute_command(state, "file.open", {{"path", damaged.string()}});
  // Removed before the assertions, because a failing `ASSERT_FALSE` returns at once and would
  // leave the file in the temporary directory.
  std::filesystem::remove(damaged);
  ASSERT_FALSE(typed_damaged);
  ASSERT_FALSE(json_damaged);
  EXPECT_EQ(typed_damaged.error(), json_damaged.error());
}

}  // namespace
}  // namespace tavix
