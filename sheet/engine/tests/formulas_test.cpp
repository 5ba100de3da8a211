// The formulas tab: its records (order, texts, availability, flags), how
// its catalogue joins the command table, the dialog requests, and
// `formulas.useInFormula` run through `execute_command`.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/cmd/formulas.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

using Menu = std::vector<std::string_view>;

// Checks the formulas commands at three levels: the records as declared, their place in the
// command table, and a run through `execute_command`. A record joins `formulas_catalog()` only if
// it has a handler, and a command that is not in the table is refused as unknown.
// `formulas.useInFormula` writes no cell: it appends a request to `state.ui_requests` for the
// interface to carry out, so its tests watch that queue, the command log, the undo and redo stacks
// and the window's version. The menu paths here are shared by the record tables below.
const Menu kLibrary{"Formulas", "Function Library"};
const Menu kNames{"Formulas", "Defined Names"};
const Menu kAuditing{"Formulas", "Formula Auditing"};
const Menu kCalculation{"Formulas", "Calculation"};
// An empty path marks a command with no menu entry, which is reached by its id.
const Menu kById{};

// --- the records

TEST(FormulasRecords, OrderTextsAndFlags) {
  // The last three fields are easy to swap in the table, as all are bool. They are independent of
  // each other: "Calculate Now" is recordable but not undoable, and "Name Manager" is neither.
  struct Case {
    std::string_view id;
    std::string_view label;
    const Menu& menu;
    std::optional<std::string_view> shortcut;
    bool always;  // available without a workbook
    bool recordable;
    bool undoable;
  };
  const std::nullopt_t none = std::nullopt;
  // The order counts, because entry i is compared with record i. A new record needs its row at the
  // same position, or every row after it fails.
  const Case cases[] = {
      {"formulas.autoSum", "AutoSum", kLibrary, "Cmd+Shift+T", false, true, true},
      {"formulas.insertFunction", "Insert Function\xE2\x80\xA6", kLibrary, "Shift+F3", false, true, true},
      {"formulas.functions", "List Functions", kById, none, true, false, false},
      {"formulas.defineName", "Define Name\xE2\x80\xA6", kNames, none, false, true, true},
      {"formulas.deleteName", "Delete Name", kById, none, false, true, true},
      {"formulas.nameManager", "Name Manager", kNames, "Cmd+F3", false, false, false},
      {"formulas.createFromSelection", "Create from Selection", kNames, "Cmd+Shift+F3", false, true, true},
      {"formulas.tracePrecedents", "Trace Precedents", kAuditing, none, false, false, false},
      {"formulas.traceDependents", "Trace Dependents", kAuditing, none, false, false, false},
      {"formulas.removeArrows", "Remove Arrows", kAuditing, none, false, true, false},
      {"formulas.showFormulas", "Show Formulas", kAuditing, "Ctrl+`", false, true, true},
      {"formulas.errorChecking", "Error Checking", kAuditing, none, false, false, false},
      {"formulas.evaluateFormula", "Evaluate Formula", kAuditing, none, false, false, false},
      {"formulas.evaluate", "Evaluate", kById, none, false, false, false},
      {"formulas.calculateNow", "Calculate Now", kCalculation, "F9", false, true, false},
      {"formulas.calculateSheet", "Calculate Sheet", kCalculation, "Shift+F9", false, true, false},
      {"formulas.calculationOptions", "Calculation Options", kCalculation, none, false, true, true},
  };
  const std::vector<CommandRecord> records = formulas_records();
  // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
  ASSERT_EQ(records.size(), std::size(cases));
  const EngineState no_workbook;
  EngineState with_workbook;
  // A second state with a blank workbook, so that each record's `available` is asked under both
  // conditions.
  ASSERT_TRUE(execute_command(with_workbook, "file.new", JsonValue()).has_value());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Case& c = cases[i];
    const CommandRecord& r = records[i];
    SCOPED_TRACE(std::string(c.id));
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.label, c.label);
    EXPECT_EQ(r.menu_path, c.menu);
    EXPECT_EQ(r.shortcut, c.shortcut);
    EXPECT_EQ(r.recordable, c.recordable);
    EXPECT_EQ(r.undoable, c.undoable);
    // `available` is called right after this, so a missing one has to end the test here.
    ASSERT_NE(r.available, nullptr);
    if (c.always) {
      // No value means the command can run; otherwise the returned text is the reason it cannot.
      EXPECT_EQ(r.available(no_workbook), std::nullopt);
    } else {
      EXPECT_EQ(r.available(no_workbook), std::optional<std::string>("no workbook open"));
    }
    EXPECT_EQ(r.available(with_workbook), std::nullopt);
  }
}

// The parameter descriptions that carry quotes, backticks or characters
// beyond ASCII, byte for byte.
TEST(FormulasRecords, ParameterTextsThatAreEasyToGetWrong) {
  struct Case {
    std::string_view id;
    std::string_view params;
  };
  // The escapes are the UTF-8 bytes of characters such as the arrow, E2 86 92. The literal before
  // 32767 is split on purpose: a hex escape takes in every hex digit that follows, so without the
  // split \x93 would run on into the digits of the number.
  const Case cases[] = {
      {"formulas.insertFunction",
       "{name?: \"VLOOKUP\"} (UI opens the dialog; with a name, starts the formula in the active cell)"},
      {"formulas.functions", "{category?, search?} \xE2\x86\x92 [{name, category, signature, description}]"},
      {"formulas.defineName",
       "{name, refersTo?: \"=Sheet1!$A$1:$A$10\" (default: the selection), scope?: \"Workbook\"|sheet name, "
       "comment?, oldName?, oldScope?} (oldName: edit that name (Name Manager \xE2\x80\xBA Edit); a new name also "
       "renames it in formulas)"},
      {"formulas.createFromSelection",
       "{range?, top?: true, left?: false, bottom?: false, right?: false, replace?: false (existing names are kept "
       "and listed in `skipped`)}"},
      {"formulas.evaluate", "{formula: \"=SUM(A1:A3)\", cell?} \xE2\x86\x92 value without changing the sheet"},
      {"formulas.calculationOptions",
       "{mode?: automatic|automaticExceptTables|manual, iterative?: bool (Enable iterative calculation), "
       "maxIterations?: 1\xE2\x80\x93" "32767 (100), maxChange?: number (0.001)} \xE2\x86\x92 the settings. File "
       "\xE2\x80\xBA Options \xE2\x80\xBA Formulas \xE2\x80\xBA Calculation options; stored in the workbook."},
      {"formulas.removeArrows", "{}"},
      {"formulas.calculateNow", "{}"},
  };
  const std::vector<CommandRecord> records = formulas_records();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    // Looked up by id, because this table covers a selection of the records and its positions do
    // not match theirs.
    auto it = std::find_if(records.begin(), records.end(), [&](const CommandRecord& r) { return r.id == c.id; });
    ASSERT_NE(it, records.end());
    EXPECT_EQ(it->params, c.params);
  }
}

// The catalogue holds exactly the records whose handlers have landed, in
// the family's order and next to each other in the table; every other id of
// the family is unknown, even with a workbook open.
TEST(FormulasCatalog, HoldsTheLandedRecordsOnly) {
  const std::vector<CommandRecord> records = formulas_records();
  std::vector<std::string_view> landed;
  for (const CommandRecord& r : records) {
    if (r.handler != nullptr) landed.push_back(r.id);
  }
  std::vector<std::string_view> catalogued;
  for (const CommandRecord& r : formulas_catalog()) catalogued.push_back(r.id);
  // Compares the ids in sequence, so a record that is missing, extra or out of order in the
  // catalogue fails.
  EXPECT_EQ(catalogued, landed);

  const CommandRecord* previous = nullptr;
  for (std::string_view id : landed) {
    const CommandRecord* found = find_command(id);
    ASSERT_NE(found, nullptr) << id;
    if (previous != nullptr) {
      // `find_command` returns a pointer into the table, so neighbours in the table are neighbours
      // in memory. Another command placed between two of these would break the step of one.
      EXPECT_EQ(found, previous + 1) << id;
    }
    previous = found;
  }

  // With a workbook open, a refusal below cannot come from availability; it has to be the id that
  // is not known.
  EngineState state;
  ASSERT_TRUE(execute_command(state, "file.new", JsonValue()).has_value());
  for (const CommandRecord& r : records) {
    if (r.handler != nullptr) continue;
    SCOPED_TRACE(std::string(r.id));
    EXPECT_EQ(find_command(r.id), nullptr);
    auto got = execute_command(state, r.id, JsonValue());
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "unknown command `" + std::string(r.id) + "`");
  }
}

TEST(FormulasRequests, DialogIsNamedAfterTheCommandWithoutItsGroup) {
  struct Case {
    std::string_view command;
    std::string_view dialog;
  };
  const Case cases[] = {
      {"formulas.defineName", "defineName"},
      {"formulas.insertFunction", "insertFunction"},
      {"formulas.nameManager", "nameManager"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command));
    const UiRequest r = command_dialog_request(c.command);
    EXPECT_EQ(r.kind, UiRequest::Kind::Dialog);
    EXPECT_EQ(r.name, c.dialog);
    // The arguments are an empty object, not null, so a reader of the request can look up keys in
    // it.
    EXPECT_EQ(r.args, JsonValue::object());
    EXPECT_FALSE(r.text.has_value());
  }
}

// --- formulas.useInFormula

TEST(UseInFormula, Record) {
  const CommandRecord r = use_in_formula_record();
  EXPECT_EQ(r.id, "formulas.useInFormula");
  EXPECT_EQ(r.label, "Use in Formula");
  EXPECT_EQ(r.menu_path, kNames);
  EXPECT_EQ(r.shortcut, std::nullopt);
  EXPECT_EQ(r.params, "{name} (inserts the name into the cell being edited)");
  EXPECT_TRUE(r.recordable);
  EXPECT_TRUE(r.undoable);
  // Compares the function itself, so a record wired to another handler fails even if its texts are
  // right.
  EXPECT_EQ(r.handler, use_in_formula_command);
  EXPECT_EQ(r.available(EngineState{}), std::optional<std::string>("no workbook open"));
}

// Runs with a blank workbook open; the record comes from the extra
// commands' catalogue.
class UseInFormulaTest : public ::testing::Test {
protected:
  static constexpr std::string_view kId = "formulas.useInFormula";

  // A fatal failure in here keeps the test body from running, so the tests can rely on the command
  // being registered and a workbook being open.
  void SetUp() override {
    install_default_formula_language();
    const CommandRecord* r = find_command(kId);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->handler, use_in_formula_command);
    ASSERT_TRUE(execute_command(state, "file.new", JsonValue()).has_value());
  }

  // Dereferences the active window without a check; call it only while a workbook is open.
  WorkbookWindow& window() { return *state.active_window(); }

  EngineState state;
};

TEST_F(UseInFormulaTest, StartsEditingWithTheNameAsGiven) {
  struct Case {
    std::string_view name;
    std::string_view text;
  };
  // The text is "=" followed by the name with nothing changed, so spaces, case, a sheet prefix and
  // non-ASCII bytes all pass through.
  const Case cases[] = {
      {"TaxRate", "=TaxRate"},
      {"Rate", "=Rate"},
      {"tax_rate", "=tax_rate"},
      {" Rate ", "= Rate "},                       // not trimmed
      {"Sheet1!Rate", "=Sheet1!Rate"},             // not checked: the editor's entry is
      {"Pr\xC3\xA9vision", "=Pr\xC3\xA9vision"},   // "Prévision"
  };
  // A plain pointer is enough, as only identity matters: a command that installed a new workbook
  // would change it.
  const Workbook* before = window().workbook.get();
  // Counted from the present size, so whatever SetUp has logged does not matter.
  std::size_t logged = state.command_log.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const JsonValue params = {{"name", c.name}};
    auto got = execute_command(state, kId, params);
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(*got, JsonValue());
    const UiRequest& last = state.ui_requests.back();
    EXPECT_EQ(last.kind, UiRequest::Kind::StartEdit);
    EXPECT_EQ(last.text, std::optional<std::string>(c.text));
    // Each run adds exactly one entry. The count rises inside the check and carries over to the
    // next case.
    ASSERT_EQ(state.command_log.size(), ++logged);
    EXPECT_EQ(state.command_log.back().id, kId);
    EXPECT_EQ(state.command_log.back().params, params);
  }
  // One request per call, taken by the interface in the order asked.
  ASSERT_EQ(state.ui_requests.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(state.ui_requests[i].text, cases[i].text);
  // Undoable, but the workbook is untouched, so no step and no change.
  EXPECT_EQ(window().workbook.get(), before);
  EXPECT_TRUE(window().undo.empty());
  // Version 1 is where the new workbook from SetUp stands, so six runs have not moved it.
  EXPECT_EQ(window().version, 1u);
  EXPECT_FALSE(window().is_dirty());
}

// Asking the interface is no edit: the redo history survives it.
TEST_F(UseInFormulaTest, KeepsTheRedoHistory) {
  // An edit and its undo leave one step to redo, which an ordinary edit afterwards would throw
  // away.
  ASSERT_TRUE(execute_command(state, "cell.set", {{"cell", "A1"}, {"input", "5"}}).has_value());
  ASSERT_TRUE(execute_command(state, "edit.undo", JsonValue()).has_value());
  ASSERT_EQ(window().redo.size(), 1u);
  // Read after the undo, so the comparison covers the command under test and nothing before it.
  const uint64_t version = window().version;
  ASSERT_TRUE(execute_command(state, kId, {{"name", "Rate"}}).has_value());
  EXPECT_EQ(window().redo.size(), 1u);
  EXPECT_EQ(window().version, version);
  // The step must still work, not just be counted.
  EXPECT_TRUE(execute_command(state, "edit.redo", JsonValue()).has_value());
}

TEST_F(UseInFormulaTest, BadNameIsRefusedAndChangesNothing) {
  struct Case {
    std::string_view what;
    JsonValue params;
  };
  // All these forms get the same message. An empty text counts as missing, a value of another type
  // is not converted, the key is matched by exact case, and parameters that are no object are
  // treated as having no name.
  const Case cases[] = {
      {"no parameters", JsonValue()},
      {"empty object", JsonValue::object()},
      {"number", {{"name", 5}}},
      {"null", {{"name", nullptr}}},
      {"empty text", {{"name", ""}}},
      {"boolean", {{"name", true}}},
      {"array", {{"name", JsonValue::array({"Rate"})}}},
      {"object", {{"name", {{"text", "Rate"}}}}},
      {"key in another case", {{"Name", "Rate"}}},
      {"parameters as an array", JsonValue::array({"Rate"})},
      {"parameters as a text", JsonValue("Rate")},
  };
  const Workbook* before = window().workbook.get();
  const std::size_t logged = state.command_log.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    auto got = execute_command(state, kId, c.params);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "invalid parameters for `formulas.useInFormula`: missing `name`");
    // The state is shared by all cases, so a request left behind by one refusal would show here at
    // once. The same holds for the log, the undo and redo stacks and the version below.
    EXPECT_TRUE(state.ui_requests.empty());
    EXPECT_EQ(state.command_log.size(), logged);
    EXPECT_EQ(window().workbook.get(), before);
    EXPECT_TRUE(window().undo.empty());
    EXPECT_TRUE(window().redo.empty());
    EXPECT_EQ(window().version, 1u);
  }
}

TEST_F(UseInFormulaTest, NeedsAnOpenWorkbook) {
  state.close_window(state.active);
  // Taken after the window is closed, so only the refused call could change the count.
  const std::size_t logged = state.command_log.size();
  auto got = execute_command(state, kId, {{"name", "Rate"}});
  ASSERT_FALSE(got.has_value());
  // The refusal comes from the availability check and quotes its reason. Although the name is
  // valid, neither a request nor a log entry is left.
  EXPECT_EQ(got.error(), "command `formulas.useInFormula` is not available right now: no workbook open");
  EXPECT_TRUE(state.ui_requests.empty());
  EXPECT_EQ(state.command_log.size(), logged);
}

}  // namespace
}  // namespace tavix
