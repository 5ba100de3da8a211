#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "word/ui/dialog_lists/orders.h"

namespace tavix::word::ui {
namespace {

TEST(Orders, IgnoringCaseAndFileBrowser) {
  std::vector<std::string> names = {"cherry", "Banana", "apple", "banana", "\xC3\x89toile", "eclair"};
  sort_names_ignoring_case(names);
  EXPECT_EQ(names, (std::vector<std::string>{"apple", "Banana", "banana", "cherry", "eclair", "\xC3\x89toile"}));
  std::vector<std::string> same = {"b", "B"};
  sort_names_ignoring_case(same);
  EXPECT_EQ(same, (std::vector<std::string>{"b", "B"}));  // stable
  // The sort keeps the comparison's order: ΑΣ (σ) after Ας (ς).
  std::vector<std::string> greek = {"\xCE\x91\xCE\xA3", "\xCE\x91\xCF\x82"};
  sort_names_ignoring_case(greek);
  EXPECT_EQ(greek, (std::vector<std::string>{"\xCE\x91\xCF\x82", "\xCE\x91\xCE\xA3"}));
  EXPECT_TRUE(std::is_sorted(greek.begin(), greek.end(), text_less_ignoring_case));
  EXPECT_TRUE(text_less_ignoring_case("ab", "ABC"));
  EXPECT_FALSE(text_less_ignoring_case("AB", "ab"));

  std::vector<NamedEntry> entries = {{"Style", "b"}, {"style", "a"}, {"Alpha", "z"}};
  sort_named_entries(entries);
  EXPECT_EQ(entries[0].primary, "Alpha");
  EXPECT_EQ(entries[1].secondary, "a");

  std::vector<FileBrowserEntry> files = {{1, "alpha", 0}, {1, "Zeta", 0}, {0, "zz", 5}, {0, "zz", 2}};
  sort_file_browser_entries(files);
  EXPECT_EQ(files[0].number, 2u);
  EXPECT_EQ(files[1].number, 5u);
  EXPECT_EQ(files[2].name, "Zeta");
  EXPECT_EQ(files[3].name, "alpha");
}

// The customisation dialogs' command order: labels ignoring case in full
// Unicode (an accented capital sorts with its small letter), then names.
TEST(Orders, CommandLabelLess) {
  struct Case {
    std::pair<std::string, std::string> first, second;  // (name, label); `first` sorts before `second`
  };
  const Case cases[] = {
      {{"b.align", "align left"}, {"a.zoom", "Zoom"}},
      {{"a.x", "Style"}, {"b.x", "style"}},  // equal ignoring case: by name
      {{"a.x", "style"}, {"b.x", "Style"}},
      {{"z.font", "Font"}, {"a.color", "Font Color"}},  // a prefix first
      {{"z.a", "\xC3\xA8" "a"}, {"a.b", "\xC3\x88" "b"}},    // èa before Èb
      {{"z.a", "Zoom"}, {"a.b", "\xC3\x80 capo"}},     // À after Z, as à is
  };
  // A command entry: its translated label first, its name second.
  const auto entry = [](const std::pair<std::string, std::string>& c) { return NamedEntry{c.second, c.first}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first.second + " / " + c.second.second);
    EXPECT_TRUE(named_entry_less(entry(c.first), entry(c.second)));
    EXPECT_FALSE(named_entry_less(entry(c.second), entry(c.first)));
  }
  EXPECT_FALSE(named_entry_less({"\xC3\x89", "a"}, {"\xC3\xA9", "a"}));  // É and é are one label
}

}  // namespace
}  // namespace tavix::word::ui
