/*
 * Runs four helpers directly on small hand-made inputs, with no session or command table involved.
 * Two of them sort a vector in place, one matches a user against permission names and one writes
 * recovery entries as JSON. The sorting tests read the vector back as keys or numbers, so a
 * failure shows the order reached.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "word/engine/command_orderings.h"

namespace tavix::word {
namespace {

TEST(CommandOrderings, AutoCorrectEntriesByLowerCaseThenByBytes) {
  std::vector<AutoCorrectEntry> entries{{"teh", "the"}, {"Abc", "1"}, {"abc", "2"}, {"ÉTÉ", "3"}, {"été", "4"},
                                        {"ab", "5"}};
  sort_autocorrect_entries(entries);
  std::vector<std::string> order;
  for (const auto& e : entries) order.push_back(e.first);
  // Abc and abc tie in lower case, so their bytes decide: A (0x41) comes before a (0x61).
  EXPECT_EQ(order, (std::vector<std::string>{"ab", "Abc", "abc", "teh", "ÉTÉ", "été"}));
}

TEST(CommandOrderings, PermissionNamesMatchTheUser) {
  // Case is folded for ASCII letters but not for É; spaces after the user's name are ignored, a
  // space before the permission's name counts.
  expect_calls<std::vector<std::string>, const char*, bool>(permission_names_match, {
      {{"EVERYONE"}, "anyone", true},
      {{"Reviewer A"}, "reviewer a  ", true},
      {{"Reviewer A"}, "reviewer b", false},
      {{"RÉDACTION"}, "rédaction", false},
      {{}, "x", false},
      {{" Reviewer A"}, "Reviewer A", false},
  });
}

TEST(CommandOrderings, AccessibilityIssuesErrorsThenWarningsThenTheRest) {
  std::vector<JsonValue> issues{
      {{"kind", "warning"}, {"n", 0}}, {{"kind", "note"}, {"n", 1}}, {{"kind", "error"}, {"n", 2}},
      {{"n", 3}},                      {{"kind", "error"}, {"n", 4}}, {{"kind", "Error"}, {"n", 5}}};
  sort_accessibility_issues(issues);
  std::vector<int> order;
  for (const auto& i : issues) order.push_back(i["n"].get<int>());
  // Equal ranks keep their input order; "Error" with a capital ranks with the rest.
  EXPECT_EQ(order, (std::vector<int>{2, 4, 0, 1, 3, 5}));
}

TEST(CommandOrderings, RecoveryEntriesWriteAllThreeKeys) {
  EXPECT_EQ(recovery_entries_value({}).dump(), "[]");
  // An empty entry still writes its keys.
  const RecoveryEntry entries[] = {{}, {"7", "Lettera.docx", "2026-12-19T10:00:00Z"}};
  EXPECT_EQ(recovery_entries_value(entries).dump(),
            R"([{"id":"","name":"","savedAt":""},{"id":"7","name":"Lettera.docx","savedAt":"2026-12-19T10:00:00Z"}])");
}

}  // namespace
}  // namespace tavix::word
