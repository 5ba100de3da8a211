// Routines several command families share: recorded script steps, the
// names a copied sheet takes along and the caseless lookups of the
// scenario and pivot commands.
#include "sheet/engine/cmd/shared_routines.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

// Checks small routines that filter, copy or search lists by name, each against a short list made
// up on the spot. The first turns a command log into script steps, and the next carries sheet
// names over to a copied sheet. The others look names up without regard to case, where both a hit
// and a near miss are tried.
TEST(RecordedScriptSteps, LeavesOutTheRecordersOwnCommands) {
  const std::vector<CommandLogEntry> log = {
      {"home.italic", JsonValue::object()},
      {"cell.set", JsonValue{{"cell", "A1"}}},
      {"automate.newScript", JsonValue{{"name", "x"}}},
      {"automate", JsonValue::object()},
      {"home.bold", JsonValue::object()},
  };
  // Reading starts at entry 1, so home.italic is skipped. The dot matters: automate.newScript is
  // dropped, while plain automate is kept.
  const std::vector<JsonValue> steps = recorded_script_steps(log, 1);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0], (JsonValue{{"command", "cell.set"}, {"params", {{"cell", "A1"}}}}));
  EXPECT_EQ(steps[1]["command"], "automate");
  EXPECT_EQ(steps[2]["command"], "home.bold");
  EXPECT_TRUE(recorded_script_steps(log, 5).empty());
}

TEST(CopySheetScopedNames, FollowTheCopyAndKeepUnreadableFormulas) {
  const std::vector<DefinedName> names = {
      {"Rate", 1, "'My Sheet'!$B$1", "the rate", true},
      {"Book", std::nullopt, "'My Sheet'!$A$1", "", false},
      {"Broken", 1, "SUM((", "", false},
      {"Other", 2, "1", "", false},
  };
  // Only names scoped to sheet 1 are copied. Their scope becomes 3 and references to the old sheet
  // follow the copy, while a formula that cannot be parsed keeps its text.
  const std::vector<DefinedName> copied = copy_sheet_scoped_names(names, 1, "My Sheet", 3, "My Sheet (2)");
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0], (DefinedName{"Rate", 3, "'My Sheet (2)'!$B$1", "the rate", true}));
  EXPECT_EQ(copied[1], (DefinedName{"Broken", 3, "SUM((", "", false}));
}

TEST(PositionOfPairCaseless, Cases) {
  const std::vector<std::pair<std::string, std::string>> pairs = {{"Sheet1", "Worst"}, {"Sheet1", "Best"}};
  EXPECT_EQ(position_of_pair_caseless(pairs, "SHEET1", "best"), std::optional<std::size_t>(1));
  // Case is ignored but blanks are not trimmed, and the two parts are not interchangeable.
  EXPECT_EQ(position_of_pair_caseless(pairs, "Sheet1 ", "best"), std::nullopt);
  EXPECT_EQ(position_of_pair_caseless(pairs, "Best", "Sheet1"), std::nullopt);
  EXPECT_EQ(position_of_pair_caseless({}, "a", "b"), std::nullopt);
}

TEST(NotScenarioStoreName, OnlyTheWorkbookStore) {
  // The answer is false for the store itself, so the predicate selects the names to keep. The same
  // name scoped to a sheet is an ordinary one.
  EXPECT_FALSE(not_scenario_store_name(DefinedName{"_SC_Scenarios", std::nullopt, "", "", true}));
  EXPECT_TRUE(not_scenario_store_name(DefinedName{"_sc_scenarios", 0, "", "", true}));
  EXPECT_TRUE(not_scenario_store_name(DefinedName{"_sc_scenario", std::nullopt, "", "", true}));
}

TEST(PushIfAbsentCaseless, SearchesOneListAndExtendsAnother) {
  std::vector<std::string> search = {"Region"};
  std::vector<std::string> extend;
  EXPECT_TRUE(push_if_absent_caseless(search, "REGION", extend));
  EXPECT_TRUE(extend.empty());
  EXPECT_FALSE(push_if_absent_caseless(search, "Sales", extend));
  EXPECT_EQ(extend, std::vector<std::string>{"Sales"});
  // One list may serve as both arguments. The accent makes this a different name, so it is
  // appended.
  EXPECT_FALSE(push_if_absent_caseless(search, "Région", search));
  EXPECT_EQ(search, (std::vector<std::string>{"Region", "Région"}));
}

}  // namespace
}  // namespace tavix
