// The function library: the joined, sorted listing, its filters, the
// category of evaluator-handled functions, and Insert Function's requests.
#include "sheet/engine/detail/function_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"
#include "sheet/functions/registry.h"

namespace tavix {
namespace {

// Names come out in the order of the list, which the is_sorted check on the lookup names relies
// on.
std::vector<std::string> names_of(const JsonValue& list) {
  std::vector<std::string> out;
  for (const JsonValue& e : list) out.push_back(e.at("name").get<std::string>());
  return out;
}

bool has(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(FunctionLibrary, ListingIsSortedUniqueAndJoinsEvaluatorFunctions) {
  const std::vector<FunctionEntry> all = list_functions();
  ASSERT_FALSE(all.empty());
  for (std::size_t i = 1; i < all.size(); ++i) {
    // Strict less-than between neighbours is enough for the whole list: the order is transitive,
    // so two equal names anywhere would fail some pair.
    EXPECT_LT(all[i - 1].name, all[i].name) << "sorted and without repeats at " << all[i].name;
  }
  // Every registry function is listed once with its own texts.
  for (const FunctionSpec& spec : FunctionRegistry::global().entries()) {
    auto it = std::find_if(all.begin(), all.end(), [&](const FunctionEntry& e) { return e.name == spec.name; });
    // ASSERT rather than EXPECT, because the lines below dereference the iterator.
    ASSERT_NE(it, all.end()) << spec.name;
    EXPECT_EQ(it->signature, spec.signature);
    EXPECT_EQ(it->category, function_category_name(spec.category));
  }
  // Functions the evaluator handles itself are offered too.
  for (std::string_view name : {"IF", "LET", "LAMBDA", "INDEX", "ISOMITTED", "TRIMRANGE"}) {
    // The name is printed on failure, since the loop runs the same check for six functions.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const FunctionEntry& e) { return e.name == name; })) << name;
  }
  auto if_entry = std::find_if(all.begin(), all.end(), [](const FunctionEntry& e) { return e.name == "IF"; });
  ASSERT_NE(if_entry, all.end());
  // The fixed texts hold only while the registry has no IF of its own. If it has one, the loop
  // over the registry has already compared the entry with the registry's texts.
  if (!FunctionRegistry::global().lookup("IF")) {
    EXPECT_EQ(if_entry->signature, "IF(logical_test, [value_if_true], [value_if_false])");
    EXPECT_EQ(if_entry->category, "Logical");
  }
}

TEST(FunctionLibrary, FiltersByCategoryAndSearch) {
  install_default_formula_language();
  EngineState state;  // listing needs no workbook
  // A failed command is reported here and yields an empty array, so the checks after it still run
  // and fail on their own terms.
  auto run = [&](JsonValue params) {
    auto r = execute_command(state, "formulas.functions", std::move(params));
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    return r ? *r : JsonValue::array();
  };

  const JsonValue lookup = run({{"category", "lookup"}});
  const std::vector<std::string> lookup_names = names_of(lookup);
  // The expected names also keep the category loop below from passing on an empty list.
  for (std::string_view n : {"CHOOSE", "ROW", "COLUMN", "INDEX", "OFFSET"}) EXPECT_TRUE(has(lookup_names, n)) << n;
  EXPECT_FALSE(has(lookup_names, "IF"));
  EXPECT_TRUE(std::is_sorted(lookup_names.begin(), lookup_names.end()));
  for (const JsonValue& e : lookup) EXPECT_EQ(e.at("category"), "Lookup");

  // Letter case of the category does not matter.
  EXPECT_EQ(run({{"category", "datetime"}}), run({{"category", "DateTime"}}));
  // An unknown category is an empty result and not an error; run() would report an error as a
  // failure.
  EXPECT_TRUE(run({{"category", "nothing"}}).empty());

  // Name or description; the signature is not searched.
  const std::vector<std::string> lambda = names_of(run({{"search", "lambda"}}));
  // MAP, BYROW, BYCOL, MAKEARRAY and ISOMITTED do not contain the word in their names, so they can
  // only be found through their descriptions. LAMBDA itself shows that letter case is ignored.
  for (std::string_view n : {"LAMBDA", "MAP", "BYROW", "BYCOL", "MAKEARRAY", "ISOMITTED"}) {
    EXPECT_TRUE(has(lambda, n)) << n;
  }
  // These two checks depend on the wording of the descriptions: mentioning lambda in either one
  // would make it a match.
  EXPECT_FALSE(has(lambda, "REDUCE"));
  EXPECT_FALSE(has(lambda, "SCAN"));

  // Both filters at once; an empty search keeps everything.
  const std::vector<std::string> both = names_of(run({{"category", "Logical"}, {"search", "LAMBDA"}}));
  // The two filters narrow each other. ISOMITTED passes the search, as shown above, and is dropped
  // by the category alone.
  EXPECT_TRUE(has(both, "MAP"));
  EXPECT_FALSE(has(both, "ISOMITTED"));  // Information
  // Compared with the live listing instead of a fixed count, so adding a function does not break
  // the test.
  EXPECT_EQ(run({{"search", ""}}).size(), list_functions().size());
  // A search of the wrong type is absent.
  EXPECT_EQ(run({{"search", 5}}).size(), list_functions().size());
}

TEST(FunctionLibrary, InsertFunctionRequests) {
  install_default_formula_language();
  EngineState state;
  ASSERT_TRUE(execute_command(state, "file.new", JsonValue()).has_value());
  const WorkbookRef before = state.active_window()->workbook;
  // Emptied so that the indexes 0 to 2 below stand for the three calls that follow, whatever
  // file.new may have queued.
  state.ui_requests.clear();

  // A given name is put in upper case and becomes the start of a formula, with the bracket left
  // open for the arguments: sumif gives =SUMIF(.
  auto r = execute_command(state, "formulas.insertFunction", {{"name", "sumif"}});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->is_null());
  r = execute_command(state, "formulas.insertFunction", JsonValue::object());
  ASSERT_TRUE(r.has_value());
  // A name that is not a string counts as no name, so this call asks for the dialog just as the
  // empty object does.
  r = execute_command(state, "formulas.insertFunction", {{"name", 3}});
  ASSERT_TRUE(r.has_value());

  ASSERT_EQ(state.ui_requests.size(), 3u);
  EXPECT_EQ(state.ui_requests[0].kind, UiRequest::Kind::StartEdit);
  EXPECT_EQ(state.ui_requests[0].text, "=SUMIF(");
  EXPECT_EQ(state.ui_requests[1].kind, UiRequest::Kind::Dialog);
  EXPECT_EQ(state.ui_requests[1].name, "insertFunction");
  EXPECT_EQ(state.ui_requests[1].args, JsonValue::object());
  EXPECT_EQ(state.ui_requests[2].kind, UiRequest::Kind::Dialog);
  // The workbook is untouched and stays clean.
  EXPECT_EQ(state.active_window()->workbook.get(), before.get());
  EXPECT_FALSE(state.active_window()->is_dirty());
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Each test starts with a new workbook made through the same commands a user would run. The
// helpers enter cells through cell.set and read formulas straight from the model of the first
// sheet.
class AutoSum : public ::testing::Test {
protected:
  // Called by gtest before each test, and again by SingleCellFindsItsRange to get a blank workbook
  // for each of its cases.
  void SetUp() override {
    install_default_formula_language();
    ASSERT_TRUE(execute_command(state, "file.new", JsonValue()).has_value());
  }
  // ASSERT in a helper leaves only the helper: a refused entry is reported, but the calling test
  // goes on.
  void put(std::string_view cell, std::string_view input) {
    auto r = execute_command(state, "cell.set", {{"cell", cell}, {"input", input}});
    ASSERT_TRUE(r.has_value()) << r.error();
  }
  // Row and column count from 0, so A3 is (2, 0) and D10 is (9, 3). A missing cell and a cell
  // without a formula both give an empty string; the stored text has no equals sign, so it is
  // added here.
  std::string formula_at(uint32_t row, uint32_t col) {
    const CellPtr c = state.active_window()->workbook->sheet(0)->cells.get(row, col);
    return c && c->formula ? "=" + c->formula->text : std::string();
  }
  EngineState state;
};

TEST_F(AutoSum, SingleCellFindsItsRange) {
  struct Case {
    std::vector<std::pair<std::string_view, std::string_view>> cells;
    std::string_view target;
    JsonValue want;  // null: proposed "=SUM()"
  };
  // One empty cell is bridged: without B5 the sum is still B2:B9. Two in a row, B5 and B6, end the
  // range, which leaves B7:B9. The text in E1 gives no column range, so the row A3:D3 is taken.
  // With D3 empty, the cell beside the target, the numbers in A3:C3 are not reached. An entry with
  // a leading apostrophe is text and is not summed.
  const Case cases[] = {
      {{{"B2", "1"}, {"B3", "2"}, {"B4", "3"}, {"B5", "4"}, {"B6", "5"}, {"B7", "6"}, {"B8", "7"}, {"B9", "8"}},
       "B10",
       "=SUM(B2:B9)"},
      {{{"B2", "1"}, {"B3", "2"}, {"B4", "3"}, {"B6", "5"}, {"B7", "6"}, {"B8", "7"}, {"B9", "8"}},
       "B10",
       "=SUM(B2:B9)"},
      {{{"B2", "1"}, {"B3", "2"}, {"B4", "3"}, {"B7", "6"}, {"B8", "7"}, {"B9", "8"}}, "B10", "=SUM(B7:B9)"},
      {{{"E1", "x"}, {"A3", "1"}, {"B3", "2"}, {"C3", "3"}, {"D3", "4"}}, "E3", "=SUM(A3:D3)"},
      {{{"A3", "1"}, {"B3", "2"}, {"C3", "3"}}, "E3", JsonValue()},
      {{{"A2", "'5"}}, "A3", JsonValue()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.want.dump());
    // The cells of one case would otherwise be picked up as neighbours by the next.
    SetUp();
    for (const auto& [cell, input] : c.cells) put(cell, input);
    state.ui_requests.clear();
    auto r = execute_command(state, "formulas.autoSum", {{"range", c.target}});
    ASSERT_TRUE(r.has_value()) << r.error();
    // With nothing to sum, the command returns null and leaves an edit request for =SUM(). With a
    // range found, it returns the formula and asks the interface for nothing.
    if (c.want.is_null()) {
      EXPECT_TRUE(r->is_null());
      ASSERT_EQ(state.ui_requests.size(), 1u);
      EXPECT_EQ(state.ui_requests[0].text, "=SUM()");
    } else {
      EXPECT_EQ(*r, JsonValue({{"formula", c.want}}));
      EXPECT_TRUE(state.ui_requests.empty());
    }
  }
}

TEST_F(AutoSum, EnterFalseProposesAndUndoIsOneStep) {
  put("A1", "1");
  put("A2", "2");
  // Taken after the two entries, so only the steps added by autoSum are counted.
  const std::size_t undo_before = state.active_window()->undo.size();
  // With enter off, the formula is returned and offered as an edit request while A3 stays empty.
  // The function name is accepted in lower case.
  auto r = execute_command(state, "formulas.autoSum", {{"range", "A3"}, {"enter", false}, {"function", "average"}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, JsonValue({{"formula", "=AVERAGE(A1:A2)"}}));
  EXPECT_EQ(formula_at(2, 0), "");
  EXPECT_EQ(state.ui_requests.back().text, "=AVERAGE(A1:A2)");

  r = execute_command(state, "formulas.autoSum", {{"range", "A3"}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(formula_at(2, 0), "=SUM(A1:A2)");
  // Both autoSum calls lie between the two counts, so the growth of one also shows that the
  // proposal added no undo step.
  EXPECT_EQ(state.active_window()->undo.size(), undo_before + 1);
  EXPECT_EQ(state.active_window()->undo.back().label, "AutoSum");
  ASSERT_TRUE(execute_command(state, "edit.undo", JsonValue()).has_value());
  EXPECT_EQ(formula_at(2, 0), "");
}

TEST_F(AutoSum, BlockWritesOneTotalPerColumn) {
  for (std::string_view c : {"B", "C", "D"}) {
    for (int row = 2; row <= 9; ++row) put(std::string(c) + std::to_string(row), "1");
  }
  auto r = execute_command(state, "formulas.autoSum", {{"range", "B2:D9"}});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->is_null());
  // Row index 9 is row 10, the first row under the block.
  EXPECT_EQ(formula_at(9, 1), "=SUM(B2:B9)");
  EXPECT_EQ(formula_at(9, 2), "=SUM(C2:C9)");
  EXPECT_EQ(formula_at(9, 3), "=SUM(D2:D9)");
  // Takes the totals out again, so that row 10 is empty for the second call.
  ASSERT_TRUE(execute_command(state, "edit.undo", JsonValue()).has_value());
  // With the empty row 10 inside the block, the totals go into row 10.
  r = execute_command(state, "formulas.autoSum", {{"range", "B2:D10"}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(formula_at(9, 3), "=SUM(D2:D9)");
  // Row 11 stays empty, so the totals were not placed below the larger block.
  EXPECT_EQ(formula_at(10, 3), "");

  // No room below the last sheet row; nothing changes.
  put("A1048576", "1");
  // Taken after the entry, which is itself an edit; the address then covers the refused call only.
  // The range ends on the last row, 1048576, so its totals would need a row that does not exist.
  const WorkbookRef before = state.active_window()->workbook;
  auto refused = execute_command(state, "formulas.autoSum", {{"range", "A1048575:A1048576"}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "There's no room below the selection for the totals.");
  EXPECT_EQ(state.active_window()->workbook.get(), before.get());
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The category commands run from the table, with no workbook open.
TEST(FunctionCategories, EachListsItsCategory) {
  install_default_formula_language();
  EngineState state;
  const std::vector<CommandRecord> records = function_category_records();
  // ASSERT, because the loop below uses one index for both the records and the seven cases; the
  // records must also come in the order of the table.
  ASSERT_EQ(records.size(), 7u);
  struct Case {
    std::string_view id, label, category;
  };
  const Case cases[] = {
      {"formulas.financial", "Financial", "Financial"},
      {"formulas.logical", "Logical", "Logical"},
      {"formulas.text", "Text", "Text"},
      {"formulas.dateTime", "Date & Time", "DateTime"},
      {"formulas.lookupReference", "Lookup & Reference", "Lookup"},
      {"formulas.mathTrig", "Math & Trig", "MathTrig"},
      {"formulas.moreFunctions", "More Functions", "Statistical"},
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].id));
    EXPECT_EQ(records[i].id, cases[i].id);
    EXPECT_EQ(records[i].label, cases[i].label);
    EXPECT_FALSE(records[i].recordable);
    EXPECT_EQ(records[i].available(state), std::nullopt);
    const CommandRecord* in_table = find_command(cases[i].id);
    ASSERT_NE(in_table, nullptr);
    // The record reachable by id must run the same handler as the one in the list, so the two
    // cannot drift apart.
    EXPECT_EQ(in_table->handler, records[i].handler);
    auto got = execute_command(state, cases[i].id, JsonValue::object());
    ASSERT_TRUE(got.has_value()) << got.error();
    auto want = execute_command(state, "formulas.functions", {{"category", cases[i].category}});
    ASSERT_TRUE(want.has_value());
    // Each command must give what formulas.functions gives for its category, so the listing code
    // is tested once and only the choice of category here.
    EXPECT_EQ(*got, *want);
    for (const JsonValue& e : *got) EXPECT_EQ(e.at("category"), cases[i].category);
  }
  const CommandRecord& more = records.back();
  // More Functions lists Statistical by default, but a category passed to it takes the place of
  // that default.
  EXPECT_EQ(*execute_command(state, more.id, {{"category", "Web"}}),
            *execute_command(state, "formulas.functions", {{"category", "Web"}}));
  // An empty category is still a given one: it matches nothing and does not bring back the
  // default.
  EXPECT_TRUE(execute_command(state, more.id, {{"category", ""}})->empty());
  // Covers the category commands and the formulas.functions calls alike: listing functions leaves
  // nothing in the log.
  EXPECT_TRUE(state.command_log.empty());
}

}  // namespace
}  // namespace tavix
