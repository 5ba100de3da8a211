// Defined names: the name rules, the removal rules, and the Defined Names
// commands run through `execute_command` (results, refusals that change
// nothing, renaming inside formulas, undo).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/detail/names.h"
#include "sheet/engine/params.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/engine/tests/sheets_window.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula.h"

namespace tavix {
namespace {

// Checks defined names at two levels: the text and removal helpers are called directly on plain
// values, and the commands run against a window with two sheets. The fixture plants names straight
// into the workbook, types cells through the command path, runs the command under test, then reads
// back the names, the formulas and the undo and log lists. Many checks rest on list order, because
// a defined or edited name is put at the end. Scopes are zero-based sheet indexes, and an empty
// scope means the whole workbook. This cell helper needs valid text, since it dereferences the
// parse unchecked.
CellRef at(std::string_view a1) { return *parse_cell_ref(a1); }

// Each test gets its own fixture object, so names, undo steps and log entries never carry over
// from one test to the next.
class NamesTest : public ::testing::Test {
protected:
  void SetUp() override { install_sheets_window(state, {"Sheet1", "Sheet2"}); }

  WorkbookWindow& window() { return *state.active_window(); }
  const Workbook& book() { return *window().workbook; }
  // Call this again after each command instead of keeping the reference: the list belongs to the
  // workbook the window holds at that moment, and a command may put another one there.
  const std::vector<DefinedName>& names() { return *book().names; }

  CommandResult run(std::string_view id, JsonValue params) { return execute_command(state, id, std::move(params)); }
  // Goes through cell.set, so each call is a real command, unlike add_name. A failed assertion
  // here leaves only this helper; the calling test runs on.
  void type(std::string_view cell, std::string_view input, uint64_t sheet = 0) {
    ASSERT_TRUE(run("cell.set", {{"cell", cell}, {"input", input}, {"sheet", sheet}}).has_value()) << cell;
  }
  // Gives the stored text, which has no leading equals sign. An empty cell and a cell holding a
  // plain value both give "(none)", so a lost formula fails the comparison instead of crashing the
  // test.
  std::string formula_at(std::string_view cell, std::size_t sheet = 0) {
    const CellRef p = at(cell);
    const CellPtr c = book().sheet(sheet)->cell_at(p.row, p.col);
    return c && c->formula ? c->formula->text : std::string("(none)");
  }
  // Writes to the list directly, past the command's checks and its undo step. That lets tests
  // plant what the command would refuse, such as an unparsable formula or a scope with no sheet,
  // and keeps undo counts limited to the commands run.
  void add_name(std::string name, std::string formula, NameScope scope = std::nullopt, bool hidden = false) {
    window().workbook_mut().names.mut().push_back(DefinedName{std::move(name), scope, std::move(formula), "", hidden});
  }

  EngineState state;
};

// --- name texts

TEST(DefinedNameText, Validity) {
  // These two lengths sit on either side of the limit: 255 characters pass and 256 do not.
  const std::string long_ok(255, 'a');
  const std::string too_long(256, 'a');
  // Anything readable as a cell is refused, in A1 style (A1, $B$7) and in row-column style (R, c7,
  // RC, R1C1), in either case. One further letter frees the text, as in R1X and C1A, and CAT has
  // no row number. The last entry is not valid UTF-8.
  expect_results<std::string, bool>(is_valid_defined_name, {
      {"Sales_2024", true}, {"_x", true},    {"\\path", true},  {"Tax\xC3\xA9", true}, {"Rate", true},
      {"CAT", true},        {"R1X", true},   {"C1A", true},     {"a.b?c", true},       {long_ok, true},
      {"2024", false},      {"A1", false},   {"$B$7", false},   {"R", false},          {"r12", false},
      {"C", false},         {"c7", false},   {"RC", false},     {"R1C1", false},       {"rc3", false},
      {"Total Sales", false}, {too_long, false}, {"", false},   {"a-b", false},        {"\xFF\xFE", false},
  });
}

TEST(DefinedNameText, LabelsBecomeNames) {
  // Blanks at the ends are trimmed, and characters a name cannot hold become underscores. An
  // underscore is put in front when the text starts with a digit or reads as a cell: A1 becomes
  // _A1, while Q1-Q2 becomes Q1_Q2 and needs no prefix. A blank label gives no name at all.
  expect_results<std::string_view, std::optional<std::string>>(label_to_defined_name, {
      {"Total Sales", "Total_Sales"}, {"  Jan  ", "Jan"}, {"2020", "_2020"}, {"", std::nullopt},
      {"   ", std::nullopt},          {"a.b", "a.b"},     {"A1", "_A1"},     {"Q1-Q2", "Q1_Q2"},
  });
}

TEST(DefinedNameText, AbsoluteTextsAndReferenceLists) {
  // Row and column are zero-based, so row 4, column 2 is $C$5.
  EXPECT_EQ(absolute_cell_text(4, 2), "$C$5");
  // A single cell is still written with both corners. The sheet name gets quotes only when it
  // needs them, as the blank in Q1 Data does on the next line.
  EXPECT_EQ(absolute_range_text("Data", RangeRef::single(at("B2"))), "Data!$B$2:$B$2");
  EXPECT_EQ(absolute_range_text("Q1 Data", RangeRef::from_corners(1, 1, 4, 3)), "'Q1 Data'!$B$2:$D$5");
  // Sheet prefixes and dollar signs are dropped, and the pieces are joined by bare commas. The
  // last input is split into two literals because a hex escape takes in every hex digit after it,
  // so B2 written straight after \x80 would become part of the escape.
  expect_each(normalise_reference_list, {
      {"Sheet1!$B$2:$B$4, $D$1", "B2:B4,D1"},
      {"'My Sheet'!$A$1,B2", "A1,B2"},
      {"'It''s'!$C$3", "C3"},
      {"", ""},
      // The Solver's saved lists may carry any Unicode blank around a piece.
      {"\xC2\xA0Sheet1!$A$1 ,\xE3\x80\x80" "B2", "A1,B2"},
  });
}

// --- removal rules

TEST(DefinedNameRemoval, RulesKeepOrderAndScope) {
  // Each formula is a serial number, so the survivors of a rule can be read off as digits. The
  // names come in pairs that differ in case, in scope or in both, to show which of these a rule
  // looks at.
  auto list = [] {
    return std::vector<DefinedName>{
        {"_sc_watch", std::nullopt, "1", "", true},      {"_SC_WATCH", std::nullopt, "2", "", true},
        {"_SC_SCENARIOS", std::nullopt, "3", "", true},  {"_sc_scenarios", uint64_t{0}, "4", "", true},
        {"solver_opt", uint64_t{0}, "5", "", true},       {"SOLVER_ADJ", uint64_t{0}, "6", "", true},
        {"solver_opt", uint64_t{1}, "7", "", true},       {"solver_opt", std::nullopt, "8", "", true},
        {"x", std::nullopt, "9", "", false},              {"X", uint64_t{1}, "10", "", false},
    };
  };
  auto formulas = [](const std::vector<DefinedName>& names) {
    std::string out;
    for (const DefinedName& n : names) out += n.formula + ",";
    return out;
  };
  struct Case {
    std::string_view rule;
    // A plain function pointer is enough because the lambdas below capture nothing. In the
    // "matching" rules the last argument has two levels of absence: std::nullopt accepts any scope
    // and removes 9 and 10, while an empty NameScope{} means workbook scope and removes 9 only.
    // The watch and exact rules respect case, so each removes just one of entries 1 and 2.
    std::size_t (*apply)(std::vector<DefinedName>&);
    std::string_view left;
  } cases[] = {
      {"watch", [](auto& n) { return remove_watch_names(n); }, "2,3,4,5,6,7,8,9,10,"},
      {"exact", [](auto& n) { return remove_names_exact(n, "_SC_WATCH"); }, "1,3,4,5,6,7,8,9,10,"},
      {"scenario", [](auto& n) { return remove_scenario_names(n); }, "1,2,4,5,6,7,8,9,10,"},
      {"solver", [](auto& n) { return remove_solver_names(n, 0); }, "1,2,3,4,7,8,9,10,"},
      {"matching any", [](auto& n) { return remove_names_matching(n, "x", std::nullopt); }, "1,2,3,4,5,6,7,8,"},
      {"matching workbook", [](auto& n) { return remove_names_matching(n, "X", NameScope{}); },
       "1,2,3,4,5,6,7,8,10,"},
      {"in scope", [](auto& n) { return remove_names_in_scope(n, "x", NameScope{1}); }, "1,2,3,4,5,6,7,8,9,"},
      {"workbook", [](auto& n) { return remove_workbook_names(n, "SOLVER_OPT"); }, "1,2,3,4,5,6,7,9,10,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule));
    // Every rule starts from a full list, since the previous one has already removed entries from
    // its own copy.
    auto names = list();
    const std::size_t before = names.size();
    const std::size_t removed = c.apply(names);
    EXPECT_EQ(formulas(names), c.left);
    EXPECT_EQ(removed, before - names.size());
  }
}

// --- formulas.defineName

TEST_F(NamesTest, DefiningReplacesTheSameNameInItsScopeOnly) {
  // TOTAL and Total count as the same name. The old entry is removed and the new one added at the
  // end, which is why Other moves to index 0.
  add_name("TOTAL", "1");
  add_name("Other", "2");
  auto r = run("formulas.defineName", {{"name", "Total"}, {"refersTo", "=SUM(A1:A3)"}});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, (JsonValue{{"name", "Total"}, {"refersTo", "=SUM(A1:A3)"}}));
  ASSERT_EQ(names().size(), 2u);
  EXPECT_EQ(names()[0].name, "Other");
  EXPECT_EQ(names()[1], (DefinedName{"Total", std::nullopt, "SUM(A1:A3)", "", false}));

  // The sheet is found regardless of case, and sheet2 resolves to index 1. The workbook's Total
  // stays because its scope differs.
  ASSERT_TRUE(run("formulas.defineName", {{"name", "Total"}, {"refersTo", "=1"}, {"scope", "sheet2"}}).has_value());
  ASSERT_EQ(names().size(), 3u);
  EXPECT_EQ(names()[2].scope, NameScope{1});
  EXPECT_EQ(names()[1].scope, NameScope{});
}

TEST_F(NamesTest, RefersToIsStoredRelativeToA1) {
  // Relative references are stored as offsets from the active cell, written as if that cell were
  // A1. From C3, C4 is one row down and becomes A2.
  window().set_selection({RangeRef::single(at("C3"))}, at("C3"), at("C3"));
  // The formula the name stores; the command's error when it fails.
  const auto stored = [&](std::string_view refers_to) -> std::string {
    // Every round redefines N and so replaces the previous entry, which keeps the newest formula
    // at the back of the list.
    auto r = run("formulas.defineName", {{"name", "N"}, {"refersTo", refers_to}});
    if (!r.has_value()) return "error: " + r.error();
    return names().back().formula;
  };
  // Parts marked with a dollar sign do not shift: $C4 keeps its column and moves two rows up to
  // $C2. A1 lies two rows and two columns before C3, so it wraps round the sheet's edges to
  // XFC1048575. Leading equals signs are dropped, even two of them, but the blanks after them
  // stay.
  expect_each(stored, {
      {"==Sheet1!C4", "Sheet1!A2"},
      {"=Sheet1!$C$4", "Sheet1!$C$4"},
      {"=$C4", "$C2"},
      {"=A1", "XFC1048575"},
      {"=  1 + 2", "  1 + 2"},
  });
}

TEST_F(NamesTest, WithoutRefersToTheSelectionIsNamed) {
  // The new sheet name contains a blank, so the generated reference has to be quoted.
  window().workbook_mut().sheet_mut(0)->name = "Q1 Data";
  window().set_selection({RangeRef::from_corners(1, 1, 4, 3)}, at("B2"), at("B2"));
  ASSERT_TRUE(run("formulas.defineName", {{"name", "Block"}}).has_value());
  EXPECT_EQ(names().back().formula, "'Q1 Data'!$B$2:$D$5");
  // One selected cell is stored as a single address, without the second corner that
  // absolute_range_text writes.
  window().set_selection({RangeRef::single(at("B2"))}, at("B2"), at("B2"));
  ASSERT_TRUE(run("formulas.defineName", {{"name", "One"}, {"comment", "first"}}).has_value());
  EXPECT_EQ(names().back().formula, "'Q1 Data'!$B$2");
  EXPECT_EQ(names().back().comment, "first");
}

TEST_F(NamesTest, WithoutANameTheDialogIsRequested) {
  // A missing name is not an error here: the command succeeds with a null result, queues a request
  // for the dialog and defines nothing.
  auto r = run("formulas.defineName", JsonValue::object());
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->is_null());
  ASSERT_EQ(state.ui_requests.size(), 1u);
  EXPECT_EQ(state.ui_requests[0].name, "defineName");
  EXPECT_TRUE(names().empty());
}

TEST_F(NamesTest, RefusalsChangeNothing) {
  add_name("Rate", "0.05");
  add_name("Grand", "1");
  struct Case {
    std::string_view id;
    JsonValue params;
    std::string_view error;
  } cases[] = {
      {"formulas.defineName", {{"name", "A1"}}, "The name that you entered is not valid."},
      {"formulas.defineName", {{"name", "Total Sales"}}, "The name that you entered is not valid."},
      {"formulas.defineName", {{"name", "N"}, {"scope", "workbook"}},
       "invalid parameters for `formulas.defineName`: no such sheet"},
      {"formulas.defineName", {{"name", "N"}, {"refersTo", "=SUM(("}}, "There's a problem with this formula."},
      {"formulas.defineName", {{"name", "N"}, {"oldName", "Missing"}},
       "invalid parameters for `formulas.defineName`: no such name to edit"},
      {"formulas.defineName", {{"name", "N"}, {"oldName", "Rate"}, {"oldScope", "Sheet2"}},
       "invalid parameters for `formulas.defineName`: no such name to edit"},
      {"formulas.defineName", {{"name", "grand"}, {"oldName", "Rate"}},
       "The name entered already exists. Enter a unique name."},
      {"formulas.deleteName", {{"name", "Missing"}}, "invalid parameters for `formulas.deleteName`: no such name"},
      {"formulas.deleteName", {{"name", "Rate"}, {"scope", "Sheet2"}},
       "invalid parameters for `formulas.deleteName`: no such name"},
      {"formulas.deleteName", {{"name", "Rate"}, {"scope", "Nowhere"}},
       "invalid parameters for `formulas.deleteName`: no such sheet"},
      {"formulas.deleteName", JsonValue::object(), "invalid parameters for `formulas.deleteName`: missing `name`"},
  };
  // Comparing the pointer is stricter than comparing contents: even an equal copy put in the
  // window by a refused command would fail. The undo and log checks hold because add_name records
  // nothing in either.
  const WorkbookRef before = window().workbook;
  for (const Case& c : cases) {
    SCOPED_TRACE(json_compact_text(c.params));
    auto r = run(c.id, c.params);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(window().workbook.get(), before.get());
    EXPECT_TRUE(window().undo.empty());
    EXPECT_TRUE(state.command_log.empty());
  }
}

// Three things must be told apart: formulas that see the workbook's Rate, formulas that see
// Sheet2's own RATE, and formulas that use neither.
TEST_F(NamesTest, EditingRenamesTheNameInFormulasWithinItsReach) {
  add_name("Rate", "0.05");
  add_name("RATE", "0.5", NameScope{1});  // shadows the workbook name on Sheet2
  add_name("Twice", "rate*2");
  add_name("Local", "Rate+1", NameScope{1});
  type("A1", "=Rate*100");
  type("A2", "=SUM(rate, 1)");
  type("A3", "=1+1");
  type("A1", "=Rate*3", 1);

  auto r = run("formulas.defineName", {{"name", "Interest"}, {"refersTo", "=0.05"}, {"oldName", "rate"}});
  ASSERT_TRUE(r.has_value()) << r.error();
  // A rewritten formula is printed afresh, so the blank in SUM(rate, 1) disappears. A3 does not
  // use the name and keeps its text.
  expect_each([&](const char* a) { return formula_at(a); }, {
      {"A1", "Interest*100"}, {"A2", "SUM(Interest,1)"}, {"A3", "1+1"},
  });
  // On Sheet2 the name means the sheet's own RATE, so neither this cell nor the formula of Local,
  // scoped to that sheet, may change. Twice has workbook scope and does follow the rename.
  EXPECT_EQ(formula_at("A1", 1), "Rate*3");
  ASSERT_EQ(names().size(), 4u);
  EXPECT_EQ(names()[0].name, "RATE");
  EXPECT_EQ(names()[1].formula, "Interest*2");
  EXPECT_EQ(names()[2].formula, "Rate+1");
  EXPECT_EQ(names()[3].name, "Interest");
  // The renamed formula must also be calculated: 0.05 * 100 gives 5.
  EXPECT_DOUBLE_EQ(book().sheet(0)->cell_at(0, 0)->value.as_number(), 5.0);

  // One undo step takes the rename back, formulas included.
  ASSERT_TRUE(run("edit.undo", JsonValue::object()).has_value());
  EXPECT_EQ(formula_at("A1"), "Rate*100");
  EXPECT_EQ(names()[0].name, "Rate");
}

// Names match regardless of case, so rate still finds RATE and the cell keeps the spelling its
// user typed.
TEST_F(NamesTest, ChangingOnlyTheCaseRewritesNoFormula) {
  add_name("Rate", "0.05");
  type("A1", "=rate*100");
  ASSERT_TRUE(run("formulas.defineName", {{"name", "RATE"}, {"refersTo", "=0.05"}, {"oldName", "Rate"}}).has_value());
  EXPECT_EQ(formula_at("A1"), "rate*100");
  ASSERT_EQ(names().size(), 1u);
  EXPECT_EQ(names()[0].name, "RATE");
}

// Both scopes hold a Rate, so oldScope has to pick Sheet2's entry. The same formula on Sheet1
// means the workbook name and stays as it was.
TEST_F(NamesTest, RenamingASheetNameReachesItsSheetOnly) {
  add_name("Rate", "0.5", NameScope{1});
  add_name("Rate", "0.05");
  type("A1", "=Rate", 0);
  type("A1", "=Rate", 1);
  auto r = run("formulas.defineName",
               {{"name", "Local"},
                {"refersTo", "=0.5"},
                {"scope", "Sheet2"},
                {"oldName", "Rate"},
                {"oldScope", "Sheet2"}});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(formula_at("A1", 0), "Rate");
  EXPECT_EQ(formula_at("A1", 1), "Local");
}

// --- formulas.deleteName

TEST_F(NamesTest, DeletingByScope) {
  add_name("x", "1");
  add_name("X", "2", NameScope{0});
  add_name("y", "3");
  // The scope "Workbook" limits the removal to the entry without a sheet; Sheet1's X, with formula
  // 2, survives.
  ASSERT_TRUE(run("formulas.deleteName", {{"name", "X"}, {"scope", "Workbook"}}).has_value());
  ASSERT_EQ(names().size(), 2u);
  EXPECT_EQ(names()[0].formula, "2");
  add_name("x", "4", NameScope{1});
  // Without a scope the name goes from every scope at once: here the entries of sheets 0 and 1, in
  // a single undo step.
  auto r = run("formulas.deleteName", {{"name", "x"}});
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->is_null());
  ASSERT_EQ(names().size(), 1u);
  EXPECT_EQ(names()[0].name, "y");
  // Two deletions make two steps; the names planted by add_name are not counted.
  EXPECT_EQ(window().undo.size(), 2u);
}

// --- formulas.nameManager

TEST_F(NamesTest, NameManagerListsVisibleNamesWithValues) {
  type("A1", "42");
  add_name("Cell", "Sheet1!$A$1");
  add_name("Secret", "1", std::nullopt, true);
  // No sheet has index 7. The entry is still listed, with its scope shown as Workbook.
  add_name("Gone", "2", NameScope{7});
  add_name("Bad", "SUM((");
  add_name("Local", "\"t\"", NameScope{1});
  window().workbook_mut().names.mut()[0].comment = "note";
  const std::size_t log = state.command_log.size();
  auto r = run("formulas.nameManager", JsonValue::object());
  ASSERT_TRUE(r.has_value()) << r.error();
  // Secret is left out because it is hidden. Bad cannot be parsed, yet it is listed with an error
  // value, so one broken name does not make the whole command fail.
  const JsonValue want = JsonValue::array({
      {{"comment", "note"}, {"name", "Cell"}, {"refersTo", "=Sheet1!$A$1"}, {"scope", "Workbook"}, {"value", 42.0}},
      {{"comment", ""}, {"name", "Gone"}, {"refersTo", "=2"}, {"scope", "Workbook"}, {"value", 2.0}},
      {{"comment", ""}, {"name", "Bad"}, {"refersTo", "=SUM(("}, {"scope", "Workbook"},
       {"value", {{"error", "#NAME?"}}}},
      {{"comment", ""}, {"name", "Local"}, {"refersTo", "=\"t\""}, {"scope", "Sheet2"}, {"value", "t"}},
  });
  EXPECT_EQ(*r, want);
  // Listing the names only reads, so it leaves no entry in the command log.
  EXPECT_EQ(state.command_log.size(), log);
}

// A name over a large area is listed with a bounded preview of
// its value (the first rows and columns, as the dialog shows them), never
// the whole area read into memory.
TEST_F(NamesTest, NameManagerPreviewsALargeValue) {
  // Every cell of A1:L12 holds its own row number, so an expected preview value follows from the
  // row alone.
  for (int r = 1; r <= 12; ++r) {
    for (char c : std::string("ABCDEFGHIJKL")) type(std::string(1, c) + std::to_string(r), std::to_string(r));
  }
  add_name("Small", "Sheet1!$A$1:$B$2");
  add_name("Wide", "Sheet1!$A$1:$L$12");
  // Nearly all of this area is empty; only its top left corner overlaps the filled block.
  add_name("Huge", "Sheet1!$A$1:$P$1000000");
  add_name("Computed", "Sheet1!$A$1:$L$12*2");
  auto r = run("formulas.nameManager", JsonValue::object());
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(r->size(), 4u);
  EXPECT_EQ((*r)[0]["value"], JsonValue::parse("[[1.0,1.0],[2.0,2.0]]"));
  EXPECT_FALSE((*r)[0].contains("truncated"));
  for (std::size_t i = 1; i < 4; ++i) {
    const JsonValue& e = (*r)[i];
    SCOPED_TRACE(e["name"].get<std::string>());
    // A missing key reads as false here, so an entry without the mark fails. Small fits whole and
    // carries no such key.
    EXPECT_EQ(e.value("truncated", false), true);
    const JsonValue& v = e["value"];
    ASSERT_TRUE(v.is_array());
    // The expected numbers hold only while both preview limits stay within the 12 filled rows and
    // columns. Index 3 is Computed, whose values are doubled.
    ASSERT_EQ(v.size(), kNamePreviewRows);
    for (std::size_t row = 0; row < v.size(); ++row) {
      ASSERT_EQ(v[row].size(), kNamePreviewCols);
      const double want = double(row + 1) * (i == 3 ? 2 : 1);
      EXPECT_EQ(v[row][0], want);
      EXPECT_EQ(v[row][kNamePreviewCols - 1], want);
    }
  }
}

// --- formulas.createFromSelection

TEST_F(NamesTest, CreateFromSelectionNamesDataByLabels) {
  type("A1", "Jan");
  type("B1", "Feb");
  type("A5", "Total");
  // Differs from the label Feb only in case, so it counts as taken: it is reported as skipped, or
  // replaced when the command is told to.
  add_name("feb", "1");
  // Labels are taken from the top edge unless "top" is false. In A1:C4 the blank C1 is passed over
  // without being reported. A single row or column that is itself the label edge has no data left
  // and creates nothing.
  struct Case {
    JsonValue params;
    JsonValue result;
    std::vector<std::pair<std::string, std::string>> names;  // workbook names after, in order
  } cases[] = {
      {{{"range", "A1:C4"}},
       {{"created", 1}, {"skipped", {"Feb"}}},
       {{"feb", "1"}, {"Jan", "Sheet1!$A$2:$A$4"}}},
      {{{"range", "A1:C4"}, {"replace", true}},
       {{"created", 2}, {"skipped", JsonValue::array()}},
       {{"Jan", "Sheet1!$A$2:$A$4"}, {"Feb", "Sheet1!$B$2:$B$4"}}},
      {{{"range", "A1:C1"}}, {{"created", 0}, {"skipped", JsonValue::array()}}, {{"feb", "1"}}},
      {{{"range", "A1:A5"}, {"top", false}, {"bottom", true}},
       {{"created", 1}, {"skipped", JsonValue::array()}},
       {{"feb", "1"}, {"Total", "Sheet1!$A$1:$A$4"}}},
      // A label row at the top edge that is also the bottom label names
      // nothing: the label is never its own data.
      {{{"range", "A1:C1"}, {"top", false}, {"bottom", true}},
       {{"created", 0}, {"skipped", JsonValue::array()}},
       {{"feb", "1"}}},
      {{{"range", "A1:A5"}, {"top", false}, {"right", true}},
       {{"created", 0}, {"skipped", JsonValue::array()}},
       {{"feb", "1"}}},
      {{{"range", "A1:B2"}, {"top", false}, {"left", true}},
       {{"created", 1}, {"skipped", JsonValue::array()}},
       {{"feb", "1"}, {"Jan", "Sheet1!$B$1:$B$1"}}},
  };
  const WorkbookRef start = window().workbook;
  for (const Case& c : cases) {
    SCOPED_TRACE(json_compact_text(c.params));
    // Every case starts from the same workbook, so names created by one case cannot be skipped or
    // replaced in the next.
    window().workbook = start;
    auto r = run("formulas.createFromSelection", c.params);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(*r, c.result);
    std::vector<std::pair<std::string, std::string>> got;
    for (const DefinedName& n : names()) got.emplace_back(n.name, n.formula);
    EXPECT_EQ(got, c.names);
  }
}

// The labels come from the range's own sheet, and the names
// cover that sheet's cells, whichever sheet is active.
TEST_F(NamesTest, CreateFromSelectionReadsTheSheetOfItsRange) {
  // A decoy: if labels were read from the active sheet, this text would turn up as a name.
  type("A1", "Active");
  type("A1", "Price", 1);
  type("B1", "Qty", 1);
  auto r = run("formulas.createFromSelection", {{"range", "Sheet2!A1:B3"}, {"top", true}});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, JsonValue({{"created", 2}, {"skipped", JsonValue::array()}}));
  std::vector<std::pair<std::string, std::string>> got;
  for (const DefinedName& n : names()) got.emplace_back(n.name, n.formula);
  const std::vector<std::pair<std::string, std::string>> want = {{"Price", "Sheet2!$A$2:$A$3"},
                                                                 {"Qty", "Sheet2!$B$2:$B$3"}};
  EXPECT_EQ(got, want);

  // A sheet that does not exist is refused and changes nothing.
  const WorkbookRef before = window().workbook;
  auto missing = run("formulas.createFromSelection", {{"range", "Nowhere!A1:B3"}});
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("Nowhere"), std::string::npos) << missing.error();
  EXPECT_EQ(window().workbook.get(), before.get());
}

TEST_F(NamesTest, CreateFromSelectionRefusesABadRange) {
  const WorkbookRef before = window().workbook;
  auto r = run("formulas.createFromSelection", {{"range", "A1:"}});
  ASSERT_FALSE(r.has_value());
  // The message must say which parameter was wrong; its full wording is left open.
  EXPECT_NE(r.error().find("`range`"), std::string::npos);
  EXPECT_EQ(window().workbook.get(), before.get());
}

}  // namespace
}  // namespace tavix
