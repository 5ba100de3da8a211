#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "word/engine/command_orderings.h"

namespace tavix::word {
namespace {

TEST(CommandOrderings, AutoCorrectEntriesByLowerCaseThenByBytes) {
  std::vector<AutoCorrectEntry> entries{{"teh", "the"}, {"Abc", "1"}, {"abc", "2"}, {"ÉTÉ", "3"}, {"été", "4"},
                                        {"ab", "5"}};
  sort_autocorrect_entries(entries);
  std::vector<std::string> order;
  for (const auto& e : entries) order.push_back(e.first);
  EXPECT_EQ(order, (std::vector<std::string>{"ab", "Abc", "abc", "teh", "ÉTÉ", "été"}));
}

TEST(CommandOrderings, TableSortKeysNumbersFirstInTheTotalOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const TableSortText text{{1}, {}, "x"};
  const std::vector<TableSortKey> keys{10.0, text, 2.0};
  EXPECT_EQ(table_sort_order(keys, false), (std::vector<std::size_t>{2, 0, 1}));
  EXPECT_EQ(table_sort_order(keys, true), (std::vector<std::size_t>{1, 0, 2}));

  const std::vector<TableSortKey> floats{nan, 0.0, -0.0, inf, -inf, -nan, -1.0};
  EXPECT_EQ(table_sort_order(floats, false), (std::vector<std::size_t>{5, 4, 6, 2, 1, 3, 0}));

  // Parts in turn, a prefix first; equal keys keep their order both ways.
  const std::vector<TableSortKey> texts{TableSortText{{1, 2}, {}, "a"}, TableSortText{{1}, {9}, "z"},
                                        TableSortText{{1}, {9}, "y"}, TableSortText{{1}, {9}, "y"}};
  EXPECT_EQ(table_sort_order(texts, false), (std::vector<std::size_t>{2, 3, 1, 0}));
  EXPECT_EQ(table_sort_order(texts, true), (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(CommandOrderings, RecipientsByRulesNumbersBeforeTexts) {
  const std::vector<std::vector<std::string>> rows{{"10"}, {" 9"}, {"b"}, {"A"}, {}, {"inf"}, {"1e999"}, {"-2.5e1"}};
  const RecipientSortRule ascending[] = {{0, false}};
  EXPECT_EQ(recipient_sort_order(rows, ascending), (std::vector<std::size_t>{7, 1, 0, 4, 6, 3, 2, 5}));

  // The first rule that tells the rows apart decides.
  const std::vector<std::vector<std::string>> people{{"Rossi", "Anna"}, {"Bianchi", "Luca"}, {"rossi", "Carla"}};
  const RecipientSortRule by_name[] = {{0, true}, {1, false}};
  EXPECT_EQ(recipient_sort_order(people, by_name), (std::vector<std::size_t>{0, 2, 1}));
  const RecipientSortRule by_first_descending[] = {{0, false}, {1, true}};
  EXPECT_EQ(recipient_sort_order(people, by_first_descending), (std::vector<std::size_t>{1, 2, 0}));
}

TEST(CommandOrderings, PermissionNamesMatchTheUser) {
  struct Case {
    std::vector<std::string> names;
    const char* user;
    bool match;
  };
  const Case cases[] = {
      {{"EVERYONE"}, "anyone", true},
      {{"Reviewer A"}, "reviewer a  ", true},
      {{"Reviewer A"}, "reviewer b", false},
      {{"RÉDACTION"}, "rédaction", false},
      {{}, "x", false},
      {{" Reviewer A"}, "Reviewer A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    EXPECT_EQ(permission_names_match(c.names, c.user), c.match);
  }
}

TEST(CommandOrderings, AccessibilityIssuesErrorsThenWarningsThenTheRest) {
  std::vector<JsonValue> issues{
      {{"kind", "warning"}, {"n", 0}}, {{"kind", "note"}, {"n", 1}}, {{"kind", "error"}, {"n", 2}},
      {{"n", 3}},                      {{"kind", "error"}, {"n", 4}}, {{"kind", "Error"}, {"n", 5}}};
  sort_accessibility_issues(issues);
  std::vector<int> order;
  for (const auto& i : issues) order.push_back(i["n"].get<int>());
  EXPECT_EQ(order, (std::vector<int>{2, 4, 0, 1, 3, 5}));
}

TEST(CommandOrderings, RecoveryEntriesWriteAllThreeKeys) {
  EXPECT_EQ(recovery_entries_value({}).dump(), "[]");
  const RecoveryEntry entries[] = {{}, {"7", "Lettera.docx", "2026-12-19T10:00:00Z"}};
  EXPECT_EQ(recovery_entries_value(entries).dump(),
            R"([{"id":"","name":"","savedAt":""},{"id":"7","name":"Lettera.docx","savedAt":"2026-12-19T10:00:00Z"}])");
}

}  // namespace
}  // namespace tavix::word
