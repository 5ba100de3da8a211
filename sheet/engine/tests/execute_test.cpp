// Command execution, the engine state and its windows: lookup and
// availability, the command log and its trim, undo steps, recovery from a
// handler's internal failure, nesting, and the window operations.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/detail/sample.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// --- commands registered for these tests only

// What the last run of `test.echo` received.
JsonValue g_echoed;

// Keeps the params as they arrive here, after the command execution has had its say, so a test can
// compare them with what it passed in. The copy is global and outlives a test; read it only right
// after a run.
CommandResult echo_handler(EngineState&, const JsonValue& params) {
  g_echoed = params;
  return JsonValue("ok");
}

// An ordinary refusal rather than a broken invariant: the text reaches the caller as it is, with
// no "internal error" around it.
CommandResult fail_handler(EngineState&, const JsonValue&) { return command_message("refused"); }

// Writes A1 through an edit session, moves the selection, then finds an
// invariant broken.
CommandResult boom_handler(EngineState& state, const JsonValue&) {
  // The body succeeds, so the cell and the moved selection have already reached the window when
  // the invariant fails. Without a finished edit the recovery would have nothing to take back.
  auto body = [](EditSession& s) -> CommandResult {
    s.put_cell(0, 0, 0, Cell::from_value(Value::number(99)));
    s.selection = {RangeRef::single({7, 7})};
    s.active_cell = {7, 7};
    return JsonValue();
  };
  // A failed edit must leave here as a plain error; otherwise the test could mistake it for the
  // failure below.
  if (auto r = run_edit(state, body); !r) return r;
  fail_engine_invariant("boom");
}

// Removes the active window before failing, so the recovery meets a state in which the window it
// would restore is gone.
CommandResult close_and_boom_handler(EngineState& state, const JsonValue&) {
  state.close_window(state.active);
  fail_engine_invariant("closed");
}

// An int carries no message and is no std::exception, which tests the fallback text used when
// nothing can be read from what was thrown.
CommandResult throw_int_handler(EngineState&, const JsonValue&) { throw 42; }

// Unlike the other throwing handlers, this one must get its exception all the way out of
// execute_command. It asks for a writable workbook first, so the throw comes in the middle of a
// change.
CommandResult bad_alloc_handler(EngineState& state, const JsonValue&) {
  state.active_window()->workbook_mut();
  throw std::bad_alloc();
}

// Changes the workbook reference directly (no edit session).
CommandResult touch_handler(EngineState& state, const JsonValue&) {
  state.active_window()->workbook_mut().props.title = "touched";
  return JsonValue();
}

// Changes only the selection.
CommandResult select_handler(EngineState& state, const JsonValue&) {
  WorkbookWindow* w = state.active_window();
  // The arguments are the ranges, the active cell and the anchor, in that order. The workbook
  // reference is left alone, which is what decides that no undo step is made.
  w->set_selection({RangeRef::single({3, 3})}, {3, 3}, {3, 3});
  return JsonValue();
}

// Types two cells through the command execution, as AutoSum does.
CommandResult nested_handler(EngineState& state, const JsonValue&) {
  // The first failing inner command ends the handler with its error. Both inner commands run one
  // level deeper than this one, so logging and the undo step are left to the outer command.
  if (auto r = execute_command(state, "cell.set", {{"cell", "A1"}, {"input", "1"}}); !r) return r;
  return execute_command(state, "cell.set", {{"cell", "A2"}, {"input", "2"}});
}

// The two flags at the end are easy to swap: the first decides whether a run is logged, the second
// whether a change gives an undo step.
CommandRecord test_record(std::string_view id, std::string_view label, AvailabilityCheck available,
                          CommandHandler handler, bool recordable, bool undoable) {
  return CommandRecord{std::nullopt, id, label, {}, "{}", available, handler, recordable, undoable};
}

// Each test gets its own engine state with no window open, while the commands registered for the
// suite are shared by all of them. Tests that need a workbook call open_blank or new_blank_window
// first.
class ExecuteTest : public ::testing::Test {
protected:
  // Registration takes no engine state, so once for the suite is enough and the records outlive
  // each test's `state`.
  static void SetUpTestSuite() {
    install_default_formula_language();
    // Logged but not undoable, and available without a workbook, so the log tests can run it
    // thousands of times without building undo steps.
    register_extra_command(test_record("test.echo", "Echo", always_available, echo_handler, true, false));
    register_extra_command(test_record("test.fail", "Fail", always_available, fail_handler, true, true));
    register_extra_command(test_record("test.boom", "Boom", requires_workbook, boom_handler, true, true));
    register_extra_command(
        test_record("test.closeBoom", "Close Boom", requires_workbook, close_and_boom_handler, true, true));
    register_extra_command(test_record("test.throwInt", "Throw", always_available, throw_int_handler, true, true));
    register_extra_command(
        test_record("test.badAlloc", "Bad Alloc", requires_workbook, bad_alloc_handler, true, true));
    // The label ends in the single ellipsis character on purpose: the undo label test checks that
    // it is cut off.
    register_extra_command(
        test_record("test.touch", "Paste Special\u2026", requires_workbook, touch_handler, true, true));
    register_extra_command(test_record("test.select", "Select", requires_workbook, select_handler, true, true));
    register_extra_command(test_record("test.nested", "AutoSum", requires_workbook, nested_handler, true, true));
  }

  EngineState state;

  // Dereferences the active window without a check, so it may be called only while a window is
  // open.
  WorkbookWindow& window() { return *state.active_window(); }
  // An ASSERT inside a helper returns from the helper only; the calling test goes on even when
  // opening failed.
  void open_blank() { ASSERT_TRUE(execute_command(state, "file.new", JsonValue()).has_value()); }
  // An unexpected success is reported and gives an empty string, so the caller's comparison fails
  // as well instead of reading an error that is not there.
  std::string error_of(std::string_view id, JsonValue params = JsonValue()) {
    CommandResult r = execute_command(state, id, std::move(params));
    EXPECT_FALSE(r.has_value()) << id;
    return r ? std::string() : r.error();
  }
  // An unexpected failure is reported with its message and gives null, so the test can continue.
  JsonValue run(std::string_view id, JsonValue params = JsonValue()) {
    CommandResult r = execute_command(state, id, std::move(params));
    EXPECT_TRUE(r.has_value()) << id << ": " << (r ? "" : r.error());
    return r ? *r : JsonValue();
  }
  // Row comes first and both count from zero, always on the first sheet: a1(1, 0) is A2 and a1(0,
  // 1) is B1.
  Value a1(uint32_t row = 0, uint32_t col = 0) { return window().workbook->sheet(0)->value_at(row, col); }
};

// With no window open, a known id gets the availability message and an unknown one the lookup
// message, which shows the order of the two checks. Ids match exactly: a capital letter or a
// leading space makes them unknown.
TEST_F(ExecuteTest, LookupComesBeforeAvailability) {
  const auto error = [&](std::string_view id) { return error_of(id, {{"cell", "A1"}, {"input", "5"}}); };
  expect_results<std::string_view, std::string>(error, {
      {"xx.yy", "unknown command `xx.yy`"},
      {"", "unknown command ``"},
      {"Cell.set", "unknown command `Cell.set`"},
      {" cell.set", "unknown command ` cell.set`"},
      {"cell.set", "command `cell.set` is not available right now: no workbook open"},
      {"range.setValues", "command `range.setValues` is not available right now: no workbook open"},
      {"edit.undo", "command `edit.undo` is not available right now: no workbook open"},
      {"edit.redo", "command `edit.redo` is not available right now: no workbook open"},
      {"edit.beginEdit", "command `edit.beginEdit` is not available right now: no workbook open"},
  });
  // A command turned away before its handler runs leaves no trace in the log or among the UI
  // requests.
  EXPECT_TRUE(state.command_log.empty());
  EXPECT_TRUE(state.ui_requests.empty());
}

TEST_F(ExecuteTest, TypingACellMakesOneUndoStepAndOneLogEntry) {
  open_blank();
  // Holding the reference keeps the old workbook alive, so the address comparison below proves
  // that the undo step stores that very object and not a copy.
  const WorkbookRef before = window().workbook;
  EXPECT_FALSE(window().is_dirty());
  EXPECT_EQ(run("cell.set", {{"cell", "A1"}, {"input", "5"}}), JsonValue({{"cell", "A1"}, {"value", "5"}}));
  ASSERT_EQ(window().undo.size(), 1u);
  EXPECT_EQ(window().undo[0].label, "Enter Cell");
  EXPECT_EQ(window().undo[0].workbook.get(), before.get());
  // A new window starts at version 1, and one change makes it 2.
  EXPECT_EQ(window().version, 2u);
  EXPECT_TRUE(window().is_dirty());
  // Opening the workbook is itself recordable, so its entry comes before the cell's.
  ASSERT_EQ(state.command_log.size(), 2u);
  EXPECT_EQ(state.command_log[0].id, "file.new");
  EXPECT_EQ(state.command_log[1].id, "cell.set");
  EXPECT_EQ(state.command_log[1].params, JsonValue({{"cell", "A1"}, {"input", "5"}}));
}

// Only null is replaced, by {}. An array such as [1, 2] or a bare 7 reaches the handler untouched,
// so handlers must check the type themselves.
TEST_F(ExecuteTest, HandlerGetsAnEmptyObjectForNullAndOtherValuesUnchanged) {
  const JsonValue cases[] = {JsonValue(), JsonValue::array({1, 2}), JsonValue(7), JsonValue("text"),
                             JsonValue(true)};
  for (const JsonValue& given : cases) {
    SCOPED_TRACE(given.dump());
    run("test.echo", given);
    EXPECT_EQ(g_echoed, given.is_null() ? JsonValue::object() : given);
  }
}

TEST_F(ExecuteTest, OnlySuccessfulRecordableCommandsAreLogged) {
  open_blank();
  // Drops the entry left by opening the workbook, so an empty log below means that the failures
  // added nothing.
  state.command_log.clear();
  EXPECT_EQ(error_of("test.fail"), "refused");
  EXPECT_EQ(error_of("cell.set", {{"cell", "A1"}}), "invalid parameters for `cell.set`: missing `input` (or `value`)");
  EXPECT_TRUE(state.command_log.empty());
  run("test.echo", {{"k", 1}});
  ASSERT_EQ(state.command_log.size(), 1u);
  EXPECT_EQ(state.command_log[0].id, "test.echo");
}

// Keys are matched without regard to case and inside longer names, and nested objects are searched
// too. Only the matching keys go; their neighbours and the enclosing object stay.
TEST_F(ExecuteTest, TheLogNeverHoldsASecret) {
  run("test.echo", {{"path", "a.xlsx"}, {"password", "s1"}, {"nested", {{"editPASSWORD", "s2"}, {"x", 1}}}});
  ASSERT_EQ(state.command_log.size(), 1u);
  EXPECT_EQ(state.command_log[0].params, JsonValue({{"path", "a.xlsx"}, {"nested", {{"x", 1}}}}));
  EXPECT_EQ(state.command_log[0].params.dump().find("s1"), std::string::npos);
}

// The trim happens when the limit is passed, not when it is reached: 10,000 entries stay, and the
// next one makes 10,001, from which the oldest 5,000 are dropped. That leaves 5,001 entries,
// numbered 5,001 to 10,001.
TEST_F(ExecuteTest, TheLogIsTrimmedByFiveThousandEntriesPastTenThousand) {
  for (int i = 1; i <= 10'000; ++i) run("test.echo", {{"n", i}});
  EXPECT_EQ(state.command_log.size(), 10'000u);
  run("test.echo", {{"n", 10'001}});
  ASSERT_EQ(state.command_log.size(), 5'001u);
  EXPECT_EQ(state.command_log.front().params["n"], 5'001);
  EXPECT_EQ(state.command_log.back().params["n"], 10'001);
}

TEST_F(ExecuteTest, UndoListKeepsTheNewestHundredSteps) {
  open_blank();
  // These addresses are only compared, never followed, as the list may have let go of a workbook
  // by then.
  std::vector<const Workbook*> before;
  for (int i = 1; i <= 101; ++i) {
    before.push_back(window().workbook.get());
    run("cell.set", {{"cell", "A1"}, {"input", std::to_string(i)}});
  }
  ASSERT_EQ(window().undo.size(), kMaxUndoSteps);
  // The first change's step is gone: the oldest kept is the second one's.
  EXPECT_EQ(window().undo.front().workbook.get(), before[1]);
  EXPECT_EQ(window().undo.back().workbook.get(), before[100]);
  // The version counts all 101 changes on top of the starting 1, although one step was dropped.
  EXPECT_EQ(window().version, 102u);
}

// An engine whose holder keeps the history leaves no step, releases each
// workbook it replaced, and still counts every change.
TEST_F(ExecuteTest, WithoutAHistoryOfItsOwnTheEngineOnlyCountsChanges) {
  // Set before the first command, so no step is ever pushed.
  state.keeps_undo_history = false;
  open_blank();
  const uint64_t version = window().version;
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  // A weak reference, because a strong one held by the test would itself keep the replaced
  // workbook alive. It is taken after the first edit since the opened workbook is still held as
  // the saved one.
  std::weak_ptr<const Workbook> replaced = window().workbook;  // the opened one stays the saved one
  run("test.nested");
  run("test.select");  // no change: not counted
  // The nested command counts once although it types two cells, and the selection change counts
  // nothing: 1 + 1 + 0.
  EXPECT_EQ(window().version, version + 2);
  EXPECT_TRUE(window().undo.empty());
  EXPECT_TRUE(window().redo.empty());
  EXPECT_TRUE(replaced.expired()) << "no step holds the workbook it replaced";
  EXPECT_NE(error_of("edit.undo").find("nothing to undo"), std::string::npos);
  EXPECT_NE(error_of("edit.redo").find("nothing to redo"), std::string::npos);
  EXPECT_EQ(a1().as_number(), 1);
}

// Two edits and one undo leave one step on each side. A change to the workbook empties redo and
// brings undo to two; a selection move or a failed command leaves both lists alone.
TEST_F(ExecuteTest, RedoIsEmptiedOnlyByANewChange) {
  open_blank();
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  run("cell.set", {{"cell", "A1"}, {"input", "2"}});
  run("edit.undo");
  ASSERT_EQ(window().redo.size(), 1u);
  // Undoable but the workbook reference stays: no step, redo kept.
  run("test.select");
  EXPECT_EQ(window().redo.size(), 1u);
  EXPECT_EQ(window().undo.size(), 1u);
  // A failing command that changed nothing keeps it as well.
  error_of("cell.set", {{"cell", "A1"}, {"input", "=ABS()"}});
  EXPECT_EQ(window().redo.size(), 1u);
  run("cell.set", {{"cell", "B1"}, {"input", "3"}});
  EXPECT_TRUE(window().redo.empty());
  EXPECT_EQ(window().undo.size(), 2u);
}

TEST_F(ExecuteTest, UndoLabelDropsTrailingEllipsis) {
  open_blank();
  run("test.touch");
  ASSERT_EQ(window().undo.size(), 1u);
  EXPECT_EQ(window().undo[0].label, "Paste Special");
}

TEST_F(ExecuteTest, InternalFailureRestoresTheWindow) {
  open_blank();
  run("cell.set", {{"cell", "A1"}, {"input", "5"}});
  // The range, active cell and anchor all differ from the H8 that the failing handler selects, and
  // from each other, so each restored field is checked separately.
  window().set_selection({RangeRef::from_corners(1, 1, 2, 2)}, {1, 1}, {2, 2});
  const WorkbookRef before = window().workbook;
  const uint64_t version = window().version;
  const std::size_t undo_size = window().undo.size();
  const std::size_t log_size = state.command_log.size();

  EXPECT_EQ(error_of("test.boom"), "internal error in `test.boom` (the workbook was kept as it was): boom");
  EXPECT_EQ(window().workbook.get(), before.get());
  EXPECT_EQ(a1().as_number(), 5);
  EXPECT_EQ(window().selection, std::vector<RangeRef>{RangeRef::from_corners(1, 1, 2, 2)});
  EXPECT_EQ(window().active_cell, (CellRef{1, 1}));
  EXPECT_EQ(window().anchor, (CellRef{2, 2}));
  // The handler's edit was complete before the failure, yet it is neither counted nor kept as a
  // step.
  EXPECT_EQ(window().version, version);
  EXPECT_EQ(window().undo.size(), undo_size);
  EXPECT_EQ(state.command_log.size(), log_size);
  // The depth must be back at zero, or the next command would be taken for a nested one and would
  // neither log nor push a step.
  EXPECT_EQ(state.command_depth, 0u);

  // The rebuilt calculation state serves later commands.
  run("cell.set", {{"cell", "B1"}, {"input", "=A1*2"}});
  // B1 first shows 10 from A1 = 5; the new A1 = 7 must carry through the formula and give 14,
  // which needs working dependencies after the recovery.
  run("cell.set", {{"cell", "A1"}, {"input", "7"}});
  EXPECT_EQ(a1(0, 1).as_number(), 14);
}

// Recovery must cope with a missing window and still report the failure. The second call runs with
// no window at all.
TEST_F(ExecuteTest, InternalFailureWithoutAWindowToRestore) {
  open_blank();
  EXPECT_EQ(error_of("test.closeBoom"), "internal error in `test.closeBoom` (the workbook was kept as it was): closed");
  EXPECT_TRUE(state.windows.empty());
  EXPECT_EQ(error_of("test.throwInt"), "internal error in `test.throwInt` (the workbook was kept as it was): panic");
}

// Other exceptions become an error result; this one passes through to the caller. The state it
// leaves behind is not checked.
TEST_F(ExecuteTest, RunningOutOfMemoryIsNotCaught) {
  open_blank();
  EXPECT_THROW(execute_command(state, "test.badAlloc", JsonValue()), std::bad_alloc);
}

TEST_F(ExecuteTest, ANestedCommandNeitherLogsNorPushesAStep) {
  open_blank();
  state.command_log.clear();
  run("test.nested");
  ASSERT_EQ(state.command_log.size(), 1u);
  EXPECT_EQ(state.command_log[0].id, "test.nested");
  ASSERT_EQ(window().undo.size(), 1u);
  EXPECT_EQ(window().undo[0].label, "AutoSum");
  // Two cells typed, one change counted: only the outermost command moves the version.
  EXPECT_EQ(window().version, 2u);
  run("edit.undo");
  EXPECT_TRUE(a1(0, 0).is_empty());
  EXPECT_TRUE(a1(1, 0).is_empty());
}

TEST_F(ExecuteTest, FileNewTitlesAndSampleNames) {
  EXPECT_EQ(run("file.new"), JsonValue({{"index", 0}, {"title", "Book1"}}));
  // A sample that is not a string is ignored and a blank workbook opens.
  EXPECT_EQ(run("file.new", {{"sample", 3}}), JsonValue({{"index", 1}, {"title", "Book2"}}));
  EXPECT_EQ(state.active, 1u);
  // Sample ids are matched with their case, and a refused one opens no window.
  EXPECT_EQ(error_of("file.new", {{"sample", "Sales"}}), "invalid parameters for `file.new`: unknown sample `Sales`");
  EXPECT_EQ(state.windows.size(), 2u);
  // A sample is built by its script, once every command the script runs exists.
  for (const char* id : {"budget", "sales", "grades"}) {
    SCOPED_TRACE(id);
    const std::size_t windows = state.windows.size();
    if (missing_sample_commands(id).empty()) {
      EXPECT_EQ(run("file.new", {{"sample", id}})["title"], std::string(sample_title(id)));
      // Popping the window directly does not adjust the active index as closing would, so the
      // index is set back by hand.
      state.windows.pop_back();
      state.active = 1;
    } else {
      EXPECT_EQ(error_of("file.new", {{"sample", id}}),
                "invalid parameters for `file.new`: unknown sample `" + std::string(id) + "`");
    }
    EXPECT_EQ(state.windows.size(), windows);
  }
  // A window with a path does not hold its title's number.
  state.windows[0].path = "/tmp/Book1.xlsx";
  // Book1 is free again because its window now has a path, even though that window is still open
  // and titled so.
  EXPECT_EQ(run("file.new")["title"], "Book1");
  state.windows[1].path = "/tmp/x/Book2.xlsx";
  EXPECT_EQ(run("file.new")["title"], "Book2");
}

// The option is brought into the range 1 to 255: 0 gives one sheet and 1000 gives 255.
TEST_F(ExecuteTest, NewBlankWorkbookSheetCount) {
  struct Case {
    uint64_t option;
    std::size_t sheets;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{1000, 255}}) {
    SCOPED_TRACE(c.option);
    EngineState s;
    s.options.new_workbook_sheets = c.option;
    s.new_blank_window();
    const Workbook& wb = *s.active_window()->workbook;
    ASSERT_EQ(wb.sheets.size(), c.sheets);
    EXPECT_EQ(wb.sheets.back()->name, "Sheet" + std::to_string(c.sheets));
  }
}

TEST_F(ExecuteTest, NewWindowStartsAtTheStoredActiveCell) {
  Workbook wb;
  // Row 4, column 2 counted from zero is C5; the window must start there instead of at A1.
  wb.sheet_mut(0)->view_active = {4, 2};
  WorkbookWindow w = new_workbook_window(std::move(wb), std::nullopt, "T");
  EXPECT_EQ(w.selection, std::vector<RangeRef>{RangeRef::single({4, 2})});
  EXPECT_EQ(w.active_cell, (CellRef{4, 2}));
  EXPECT_EQ(w.anchor, (CellRef{4, 2}));
  EXPECT_EQ(w.version, 1u);
  EXPECT_FALSE(w.is_dirty());
  WorkbookWindow other = new_workbook_window(Workbook(), std::nullopt, "U");
  // Each window's document gets an id of its own, and zero is not given out.
  EXPECT_NE(w.document_id, other.document_id);
  EXPECT_NE(w.document_id, 0u);
}

// Closing the active last window moves the index back from 2 to 1, and an index past the end is
// ignored. Closing the active first window keeps index 0, which now means the next window. With
// none left the index stays 0 and active_window gives null.
TEST_F(ExecuteTest, ClosingWindowsMovesTheActiveIndex) {
  for (int i = 0; i < 3; ++i) state.new_blank_window();
  ASSERT_EQ(state.active, 2u);
  state.close_window(2);
  EXPECT_EQ(state.active, 1u);
  state.close_window(7);
  EXPECT_EQ(state.windows.size(), 2u);
  state.active = 0;
  state.close_window(0);
  EXPECT_EQ(state.active, 0u);
  EXPECT_EQ(state.windows[0].title, "Book2");
  state.close_window(0);
  EXPECT_EQ(state.active, 0u);
  EXPECT_EQ(state.active_window(), nullptr);
  EXPECT_EQ(error_of("cell.set", {{"input", "1"}}), "command `cell.set` is not available right now: no workbook open");
}

TEST_F(ExecuteTest, ActivatingSheetsKeepsSelectionsAndCleanliness) {
  state.options.new_workbook_sheets = 2;
  state.new_blank_window();
  WorkbookWindow& w = window();
  // Activating the current sheet or one past the end changes nothing.
  const Workbook* same = w.workbook.get();
  w.activate_sheet(0);
  w.activate_sheet(5);
  EXPECT_EQ(w.workbook.get(), same);

  w.activate_sheet(1);
  EXPECT_EQ(w.workbook->active_sheet, 1u);
  // The active sheet is part of the workbook, yet switching it must not make a saved document look
  // changed.
  EXPECT_FALSE(w.is_dirty());
  EXPECT_EQ(w.active_cell, (CellRef{0, 0}));  // first visit: A1
  // Leaving the sheet and coming back must bring D4 back, so each sheet keeps its own selection.
  w.set_selection({RangeRef::single({3, 3})}, {3, 3}, {3, 3});
  w.activate_sheet(0);
  w.activate_sheet(1);
  EXPECT_EQ(w.active_cell, (CellRef{3, 3}));
  EXPECT_EQ(w.selection, std::vector<RangeRef>{RangeRef::single({3, 3})});

  ASSERT_TRUE(execute_command(state, "cell.set", {{"cell", "A1"}, {"input", "1"}}).has_value());
  ASSERT_TRUE(window().is_dirty());
  window().activate_sheet(0);
  // The reverse case: switching sheets must not make a changed window look saved either.
  EXPECT_TRUE(window().is_dirty());
}

TEST_F(ExecuteTest, WorkbookMutCopiesOnlyWhenShared) {
  state.new_blank_window();
  WorkbookWindow& w = window();
  const Workbook* first = w.workbook.get();
  {
    WorkbookRef other = w.workbook;  // a second holder: the write must copy
    w.workbook_mut().props.title = "x";
    EXPECT_NE(w.workbook.get(), first);
    EXPECT_EQ(other->props.title, "");
    // The copy is shallow, so writing a workbook property does not cost a copy of each sheet.
    EXPECT_EQ(w.workbook->sheets[0].get(), other->sheets[0].get());  // sheets stay shared
  }
  w.saved_workbook = w.workbook;
  // Lets go of the saved reference, so the window is the only holder and the next write may happen
  // in place, at the same address.
  w.saved_workbook.reset();
  const Workbook* second = w.workbook.get();
  w.workbook_mut().props.title = "y";
  EXPECT_EQ(w.workbook.get(), second);
}

}  // namespace
}  // namespace tavix
