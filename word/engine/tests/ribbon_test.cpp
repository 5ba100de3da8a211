// The ribbon layout: its operations and normalisation, reading a layout
// from JSON within its limits, tools.customizeRibbon and tools.search.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "common/text/tests/texts_of.h"
#include "ribbon_fixture.h"
#include "word/engine/ribbon.h"

namespace tavix::word {
namespace {

using testing::CustomizeSession;
using test::J;

// Checks how a ribbon layout changes, normalises, reads and writes itself. The first tests call
// RibbonLayout directly, later ones go through normalize_ribbon_tabs and read_ribbon_layout, and
// the last ones send JSON to the commands, mostly by way of a session. Two stored states run
// through them: an empty tab list stands for the default tabs, and an unset toolbar for the
// default toolbar, which is not the same as an empty one. Many tests go on changing one layout or
// session, so their statements depend on the order they stand in.
std::vector<std::string> names(const std::vector<RibbonTab>& tabs) { return texts_of(tabs, &RibbonTab::name); }

// The order counts as well as the names: expected lists are built from it by position, so Help is
// at index 11 and a custom tab that follows the built-in ones is at index 12.
const std::vector<std::string> kDefaultNames = {"Home",     "Insert", "Draw", "Design",    "Layout", "References",
                                                "Mailings", "Review", "View", "Developer", "Zotero", "Help"};

// Takes the list by value, so the shared default list stays as it is. `at` may equal the size,
// which appends: with(kDefaultNames, 12, "Tools") puts Tools after Help. Anything larger would be
// past the end iterator.
std::vector<std::string> with(std::vector<std::string> list, std::size_t at, const std::string& name) {
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), name);
  return list;
}

std::string repeat(const std::string& piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Compares exactly, case included, and searches the stored list, so it gives null for "Home" while
// the layout is at its default and stores no tabs. The pointer leads into that list: fetch it
// again after a change to the layout.
const RibbonTab* tab_named(const RibbonLayout& r, const std::string& name) {
  for (const RibbonTab& t : r.tabs) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

TEST(RibbonLayout, FreshLayout) {
  const RibbonLayout r;
  // The effective lists fill in the defaults that the layout itself leaves unstored.
  EXPECT_EQ(names(r.effective_tabs()), kDefaultNames);
  EXPECT_EQ(r.effective_qat(), (std::vector<std::string>{"file.save", "edit.undo", "edit.redo"}));
  const JsonValue json = r.to_json();
  ASSERT_EQ(json["tabs"].size(), 12u);
  // A flag that is false and a built-in tab's empty group list are left out of the JSON.
  EXPECT_EQ(json["tabs"][0], J(R"({"name": "Home"})"));
  EXPECT_EQ(json["qat"], J(R"(["file.save", "edit.undo", "edit.redo"])"));
}

TEST(RibbonLayout, HideAndShowCollapseToTheDefault) {
  RibbonLayout r;
  ASSERT_TRUE(r.set_hidden("Home", true));
  // The first change writes out the full list of twelve tabs; the list empties again once it
  // equals the default, as after the call that shows Home.
  ASSERT_EQ(r.tabs.size(), 12u);
  EXPECT_TRUE(r.tabs[0].hidden);
  EXPECT_EQ(r.to_json()["tabs"][0], J(R"({"name": "Home", "hidden": true})"));
  ASSERT_TRUE(r.set_hidden("Home", false));
  EXPECT_TRUE(r.tabs.empty());
  ASSERT_TRUE(r.set_hidden("Home", false));  // setting the flag it has is no error
  EXPECT_TRUE(r.tabs.empty());
  // Looking up a tab respects case, so "home" fails, although a new name is compared with the
  // taken ones without regard to case.
  for (const char* tab : {"File", "home", "Table Design"}) {
    SCOPED_TRACE(tab);
    auto failed = r.set_hidden(tab, true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "no tab `" + std::string(tab) + "`");
  }
  EXPECT_TRUE(r.tabs.empty());
}

TEST(RibbonLayout, TabNames) {
  RibbonLayout r;
  EXPECT_EQ(r.add_tab(std::nullopt, std::nullopt), "New Tab");
  // Numbering starts at 2 and takes the first free number. The next line gets 3 because "New Tab"
  // and "New Tab 2" are both taken when case is ignored, and it keeps the spelling it was given.
  EXPECT_EQ(r.add_tab(std::nullopt, std::nullopt), "New Tab 2");
  EXPECT_EQ(r.add_tab("new tab", std::nullopt), "new tab 3");
  EXPECT_EQ(r.add_tab("file", std::nullopt), "file 2");  // the same name as the reserved "File"
  // Blanks at both ends go before the comparison. "Equation" is not among the default tabs, yet
  // its name is reserved, so the new tab becomes "Equation 2".
  EXPECT_EQ(r.add_tab("  Equation\t", std::nullopt), "Equation 2");
  EXPECT_EQ(r.add_tab("  Tools ", std::nullopt), "Tools");
  // The ideographic space U+3000 counts as a blank too, so nothing is left of this name.
  auto blank = r.add_tab("  \u3000 ", std::nullopt);
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error(), "a tab needs a name");
  // Names hold at most 64 characters (not bytes).
  EXPECT_EQ(r.add_tab(repeat("\u00e8", 70), std::nullopt), repeat("\u00e8", 64));
  // The name has 65 characters. Cutting it to 64 leaves a blank at the end, which must go as well,
  // hence 63: trimming before the cut alone would not do.
  EXPECT_EQ(r.add_tab(repeat("x", 63) + " y", std::nullopt), repeat("x", 63));
  // A number that would carry a taken name past the limit shortens it, so
  // that the name reads back as it was made.
  EXPECT_EQ(r.add_tab(repeat("\u00e8", 64), std::nullopt), repeat("\u00e8", 62) + " 2");
  // 62 characters and " 3" make exactly 64. The shortened name is tested for being taken in its
  // turn, and " 2" went to the line before.
  EXPECT_EQ(r.add_tab(repeat("\u00e8", 64), std::nullopt), repeat("\u00e8", 62) + " 3");
  // Reading applies the trimming, length and duplicate rules again, so equal tabs show that the
  // names made above already keep to them.
  EXPECT_EQ(read_ribbon_layout(r.to_json()).tabs, r.tabs);
  // The full lower-case forms compare, not an ASCII fold.
  EXPECT_EQ(r.add_tab("\u00c9T\u00c9", std::nullopt), "\u00c9T\u00c9");
  // Its lower-case form equals that of the tab just added, so it counts as taken.
  EXPECT_EQ(r.add_tab("\u00e9t\u00e9", std::nullopt), "\u00e9t\u00e9 2");
}

TEST(RibbonLayout, NewTabsAndGroups) {
  RibbonLayout r;
  // The second argument names the tab to insert after: Home is at index 0, so Tools lands at index
  // 1.
  ASSERT_EQ(r.add_tab("Tools", "Home"), "Tools");
  EXPECT_EQ(names(r.tabs), with(kDefaultNames, 1, "Tools"));
  const RibbonTab* tools = tab_named(r, "Tools");
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->custom);
  EXPECT_FALSE(tools->hidden);
  // A new tab starts with one empty group. That group already holds the plain name, so the groups
  // added next get the numbers 2 and 3.
  EXPECT_EQ(tools->groups, (std::vector<RibbonGroup>{{"New Group", {}}}));
  EXPECT_EQ(r.add_group("Tools", std::nullopt), "New Group 2");
  EXPECT_EQ(r.add_group("Tools", "NEW GROUP"), "NEW GROUP 3");
  EXPECT_EQ(r.add_group("Home", "Mine"), "Mine");  // built-in tabs take custom groups too
  EXPECT_EQ(r.add_group("Insert", "Mine"), "Mine");  // unique within its tab only
  auto no_name = r.add_group("Tools", " ");
  ASSERT_FALSE(no_name);
  EXPECT_EQ(no_name.error(), "a group needs a name");
  EXPECT_EQ(r.add_group("File", std::nullopt).error(), "no tab `File`");
  EXPECT_EQ(r.add_tab("X", "Nowhere").error(), "no tab `Nowhere`");
  // An unknown neighbour refuses the whole call; the tab must not be added at the end instead.
  EXPECT_EQ(tab_named(r, "X"), nullptr);
}

TEST(RibbonLayout, Limits) {
  RibbonLayout r;
  // The twelve built-in tabs count towards the limit: 12 + 52 = 64.
  for (int i = 0; i < 52; ++i) ASSERT_TRUE(r.add_tab("T" + std::to_string(i), std::nullopt));
  ASSERT_EQ(r.tabs.size(), kMaxTabs);
  const RibbonLayout full = r;
  EXPECT_EQ(r.add_tab("One more", std::nullopt).error(), "too many tabs");
  EXPECT_EQ(r, full);

  // T0 was made with its "New Group", so 63 more groups fill it to 64.
  for (int i = 1; i < 64; ++i) ASSERT_TRUE(r.add_group("T0", "G" + std::to_string(i)));
  EXPECT_EQ(r.add_group("T0", "G64").error(), "too many groups on this tab");

  std::vector<CommandSpec> specs;
  std::vector<std::string> ids;
  for (int i = 0; i < 201; ++i) ids.push_back("c.command" + std::to_string(i));
  // The specs are made after the list of ids is complete: growing that vector could move its
  // strings, and a spec that merely referred to one would be left dangling.
  for (const std::string& id : ids) specs.push_back({id, "Command"});
  const CommandTable table(specs);
  // The result is compared with true rather than tested for success, because false is a success
  // too: it means the command was already there.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(r.add_command(table, "T0", "New Group", ids[i], std::nullopt), true);
  // The check for a repeat comes before the one for room, so a full group answers false here and
  // not with an error.
  EXPECT_EQ(r.add_command(table, "T0", "New Group", ids[5], std::nullopt), false);  // already there
  EXPECT_EQ(r.add_command(table, "T0", "New Group", ids[200], std::nullopt).error(), "too many commands in this group");

  // The toolbar starts from its three default commands, so the 197 ids from 3 to 199 bring it to
  // 200.
  for (int i = 3; i < 200; ++i) ASSERT_EQ(r.qat_add(table, ids[i], std::nullopt), true);
  EXPECT_EQ(r.effective_qat().size(), kMaxQatCommands);
  EXPECT_EQ(r.qat_add(table, ids[200], std::nullopt).error(), "the Quick Access Toolbar is full");
}

TEST(RibbonLayout, Commands) {
  const auto table = testing::customize_test_table();
  RibbonLayout r;
  ASSERT_TRUE(r.add_tab("Tools", std::nullopt));
  EXPECT_EQ(r.add_command(*table, "Tools", "New Group", "format.bold", std::nullopt), true);
  EXPECT_EQ(r.add_command(*table, "Tools", "New Group", "view.zoom", std::nullopt), true);
  // The last argument names the command to insert after, which puts edit.find between format.bold
  // and view.zoom.
  EXPECT_EQ(r.add_command(*table, "Tools", "New Group", "edit.find", "format.bold"), true);
  EXPECT_EQ(r.add_command(*table, "Tools", "New Group", "file.save", "not.there"), true);  // goes to the end
  const RibbonGroup* group = &tab_named(r, "Tools")->groups[0];
  EXPECT_EQ(group->commands, (std::vector<std::string>{"format.bold", "edit.find", "view.zoom", "file.save"}));
  const RibbonLayout before = r;
  // A group holds a command once. Adding it again succeeds with false and leaves its position
  // alone.
  EXPECT_EQ(r.add_command(*table, "Tools", "New Group", "format.bold", std::nullopt), false);
  EXPECT_EQ(r, before);
  EXPECT_EQ(r.add_command(*table, "Tools", "New Group", "no.such", std::nullopt).error(), "unknown command `no.such`");
  EXPECT_EQ(r.add_command(*table, "Tool", "New Group", "edit.find", std::nullopt).error(), "no tab `Tool`");
  // Only custom groups are stored and can be addressed; the name of a group that the command table
  // places on Home is unknown here.
  EXPECT_EQ(r.add_command(*table, "Home", "Font", "edit.find", std::nullopt).error(),
            "tab `Home` has no custom group `Font`");

  // view.zoom is at index 2, and 2 - 5 is clamped to 0, so a move that is too long ends at the
  // edge instead of failing.
  ASSERT_TRUE(r.move_by("Tools", std::string("New Group"), std::string("view.zoom"), -5));
  // The pointer is taken again because the move may have rebuilt the lists it led into.
  group = &tab_named(r, "Tools")->groups[0];
  EXPECT_EQ(group->commands, (std::vector<std::string>{"view.zoom", "format.bold", "edit.find", "file.save"}));
  EXPECT_EQ(r.move_by("Tools", std::string("New Group"), std::string("para.style"), 1).error(),
            "`New Group` doesn't have `para.style`");
  ASSERT_TRUE(r.remove_entry("Tools", std::string("New Group"), std::string("edit.find")));
  EXPECT_EQ(r.remove_entry("Tools", std::string("New Group"), std::string("edit.find")).error(),
            "`New Group` doesn't have `edit.find`");
  // Without a command the call removes the group itself, along with the three commands it still
  // holds. The tab stays, with no groups.
  ASSERT_TRUE(r.remove_entry("Tools", std::string("New Group"), std::nullopt));
  EXPECT_TRUE(tab_named(r, "Tools")->groups.empty());
  EXPECT_EQ(r.remove_entry("Tools", std::string("New Group"), std::nullopt).error(),
            "tab `Tools` has no custom group `New Group`");
}

TEST(RibbonLayout, RemoveAndRename) {
  RibbonLayout r;
  ASSERT_TRUE(r.add_tab("Tools", std::nullopt));
  ASSERT_TRUE(r.add_group("Home", "Mine"));
  ASSERT_TRUE(r.add_group("Home", "Other"));
  EXPECT_EQ(r.remove_entry("Home", std::nullopt, std::nullopt).error(), "`Home` is a built-in tab: hide it instead");
  EXPECT_EQ(r.remove_entry("Home", std::nullopt, std::string("edit.find")).error(),
            "`Home` is a built-in tab: hide it instead");  // a command without a group is ignored
  EXPECT_EQ(r.rename_entry("Home", std::nullopt, "Start").error(), "`Home` is a built-in tab and keeps its name");
  // The new name is trimmed and then compared without regard to case. A clash refuses the rename,
  // whereas adding a group under a taken name gives it a number.
  EXPECT_EQ(r.rename_entry("Home", std::string("Mine"), "  OTHER ").error(),
            "`Home` already has a group named `OTHER`");
  // An entry does not clash with itself, so a change of case alone goes through.
  EXPECT_EQ(r.rename_entry("Home", std::string("Mine"), "MINE"), "MINE");
  EXPECT_EQ(r.rename_entry("Home", std::string("Nope"), "x").error(), "tab `Home` has no custom group `Nope`");
  EXPECT_EQ(r.rename_entry("Tools", std::nullopt, "review").error(), "there is already a tab named `review`");
  // Reserved names are refused on renaming as they are on adding, even though no Equation tab is
  // in the list.
  EXPECT_EQ(r.rename_entry("Tools", std::nullopt, "equation").error(), "there is already a tab named `equation`");
  EXPECT_EQ(r.rename_entry("Tools", std::nullopt, " \t").error(), "the new name is empty");
  EXPECT_EQ(r.rename_entry("Tool", std::nullopt, "x").error(), "no tab `Tool`");
  EXPECT_EQ(r.rename_entry("Tools", std::nullopt, "TOOLS"), "TOOLS");
  EXPECT_NE(tab_named(r, "TOOLS"), nullptr);
  // The group must now be addressed by its new spelling. The stored list empties only when the
  // last custom group and the custom tab have gone.
  ASSERT_TRUE(r.remove_entry("Home", std::string("MINE"), std::nullopt));
  ASSERT_TRUE(r.remove_entry("Home", std::string("Other"), std::nullopt));
  ASSERT_TRUE(r.remove_entry("TOOLS", std::nullopt, std::nullopt));
  EXPECT_TRUE(r.tabs.empty());  // back to the default
}

TEST(RibbonLayout, MoveTabsAndGroups) {
  RibbonLayout r;
  // Help is at index 11, and 11 - 100 is clamped to 0.
  ASSERT_TRUE(r.move_by("Help", std::nullopt, std::nullopt, -100));
  EXPECT_EQ(names(r.tabs).front(), "Help");
  r = RibbonLayout();
  // The distance counts places in the resulting order: Home goes from index 0 to 5, and the five
  // tabs it passes each move up by one.
  ASSERT_TRUE(r.move_by("Home", std::nullopt, std::nullopt, 5));
  EXPECT_EQ(names(r.tabs), (std::vector<std::string>{"Insert", "Draw", "Design", "Layout", "References", "Home",
                                                     "Mailings", "Review", "View", "Developer", "Zotero", "Help"}));
  ASSERT_TRUE(r.move_by("Home", std::nullopt, std::string("x.y"), -5));  // a command without a group moves the tab
  EXPECT_TRUE(r.tabs.empty());
  ASSERT_TRUE(r.move_by("Home", std::nullopt, std::nullopt, -1));  // already first
  EXPECT_TRUE(r.tabs.empty());
  // Saturating at both ends of the 64-bit range.
  ASSERT_TRUE(r.move_by("Insert", std::nullopt, std::nullopt, std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(names(r.tabs).back(), "Insert");
  // The move before this one started at index 1, where adding the largest 64-bit value would
  // overflow, so the sum has to be limited first. It ended at index 11, and this one brings Insert
  // to index 0.
  ASSERT_TRUE(r.move_by("Insert", std::nullopt, std::nullopt, std::numeric_limits<std::int64_t>::min()));
  EXPECT_EQ(names(r.tabs).front(), "Insert");
  // One place on from the front is where Insert belongs by default, so the list equals the default
  // and empties.
  ASSERT_TRUE(r.move_by("Insert", std::nullopt, std::nullopt, 1));
  EXPECT_TRUE(r.tabs.empty());

  ASSERT_TRUE(r.add_group("View", "A"));
  ASSERT_TRUE(r.add_group("View", "B"));
  ASSERT_TRUE(r.add_group("View", "C"));
  ASSERT_TRUE(r.move_by("View", std::string("C"), std::nullopt, -1));
  std::vector<std::string> groups;
  for (const RibbonGroup& g : tab_named(r, "View")->groups) groups.push_back(g.name);
  EXPECT_EQ(groups, (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(r.move_by("View", std::string("D"), std::nullopt, 1).error(), "tab `View` has no custom group `D`");
  EXPECT_EQ(r.move_by("Vista", std::nullopt, std::nullopt, 1).error(), "no tab `Vista`");
}

TEST(RibbonLayout, QuickAccessToolbar) {
  const auto table = testing::customize_test_table();
  RibbonLayout r;
  // edit.undo is on the default toolbar, so nothing changes. Such a call must not store a copy of
  // the default, which would turn an untouched toolbar into a customised one.
  EXPECT_EQ(r.qat_add(*table, "edit.undo", std::nullopt), false);
  EXPECT_FALSE(r.qat);  // still the default toolbar
  EXPECT_EQ(r.qat_add(*table, "no.such", std::nullopt).error(), "unknown command `no.such`");
  EXPECT_EQ(r.qat_remove("format.bold"), false);
  EXPECT_FALSE(r.qat);
  // The first real change copies the default commands into the stored toolbar and then inserts
  // after file.save.
  EXPECT_EQ(r.qat_add(*table, "format.bold", "file.save"), true);
  EXPECT_EQ(r.effective_qat(), (std::vector<std::string>{"file.save", "format.bold", "edit.undo", "edit.redo"}));
  ASSERT_TRUE(r.qat_move("file.save", 2));
  EXPECT_EQ(r.effective_qat(), (std::vector<std::string>{"format.bold", "edit.undo", "file.save", "edit.redo"}));
  EXPECT_EQ(r.qat_move("view.zoom", 1).error(), "`view.zoom` isn't on the Quick Access Toolbar");
  for (const char* id : {"format.bold", "edit.undo", "file.save", "edit.redo"}) EXPECT_TRUE(r.qat_remove(id));
  // From here on, being set and being empty are told apart: an unset toolbar would show the three
  // defaults.
  ASSERT_TRUE(r.qat);
  EXPECT_TRUE(r.qat->empty());  // present and empty, not the default
  EXPECT_EQ(r.to_json()["qat"], JsonValue::array());
  // A changed toolbar that equals the default stays present.
  ASSERT_TRUE(r.qat_add(*table, "file.save", std::nullopt));
  ASSERT_TRUE(r.qat_add(*table, "edit.undo", std::nullopt));
  ASSERT_TRUE(r.qat_add(*table, "edit.redo", std::nullopt));
  // This differs from the tabs, whose stored list empties as soon as it matches the default.
  EXPECT_TRUE(r.qat);
}

TEST(RibbonLayout, Normalisation) {
  struct Case {
    const char* name;
    // Input to the normalisation, in the order given; built-in tabs may be missing, repeated or
    // misspelt.
    std::vector<RibbonTab> tabs;
    std::vector<std::string> want;  // empty: the default list (stored empty)
  };
  auto custom = [](const char* name) { return RibbonTab{name, {}, true, false}; };
  auto builtin = [](const char* name) { return RibbonTab{name, {}, false, false}; };
  // A missing built-in tab goes in after the one that precedes it in the default order, and Home,
  // which has none, goes first. In the third case View, Developer and Zotero therefore follow
  // Review, and Design to Mailings follow Draw, while Mine keeps its place between the two runs.
  // Names that are reserved or repeated when case is ignored add no second tab.
  const Case cases[] = {
      {"reserved and unknown names", {custom("Insert"), builtin("home"), custom("Tools"), custom("tools")},
       with(kDefaultNames, 12, "Tools")},
      {"a custom tab first", {custom("Tools"), builtin("Home"), builtin("Insert"), builtin("Draw"), builtin("Design"),
                              builtin("Layout"), builtin("References"), builtin("Mailings"), builtin("Review"),
                              builtin("View"), builtin("Developer"), builtin("Zotero"), builtin("Help")},
       with(kDefaultNames, 0, "Tools")},
      {"missing tabs after their predecessors", {builtin("Review"), custom("Mine"), builtin("Draw"), builtin("Help")},
       {"Home", "Insert", "Review", "View", "Developer", "Zotero", "Mine", "Draw", "Design", "Layout", "References",
        "Mailings", "Help"}},
      {"File and contextual tabs", {builtin("File"), custom("File"), custom("Picture Format"), builtin("Equation")},
       {}},
      {"repeated built-in entries", {builtin("Help"), builtin("Help"), custom("HELP"), custom("Mine")},
       with(kDefaultNames, 12, "Mine")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Normalising works in place, so it gets a copy of the constant case.
    std::vector<RibbonTab> tabs = c.tabs;
    normalize_ribbon_tabs(tabs);
    EXPECT_EQ(names(tabs), c.want);
  }
}

TEST(ReadRibbonLayout, Bounds) {
  // 70 tab elements: only the first 64 are looked at, skipped ones included.
  JsonValue tabs = JsonValue::array();
  // The name is not a string, so this element is skipped, but it still uses up one of the 64
  // places. That leaves T1 to T63.
  tabs.push_back(J(R"({"name": 5})"));
  for (int i = 1; i < 70; ++i) tabs.push_back(JsonValue{{"name", "T" + std::to_string(i)}, {"custom", true}});
  RibbonLayout r = read_ribbon_layout(JsonValue{{"tabs", tabs}});
  // 63 custom tabs read, then the twelve built-in ones complete the list;
  // the custom tabs past the limit of 64 go.
  ASSERT_EQ(r.tabs.size(), kMaxTabs);
  // 63 custom and 12 built-in tabs make 75. The built-in ones are kept whatever the number, so T53
  // to T63 go and T52 is the last.
  const std::vector<std::string> read = names(r.tabs);
  EXPECT_EQ(std::vector<std::string>(read.begin(), read.begin() + 12), kDefaultNames);
  EXPECT_EQ(r.tabs[12].name, "T1");
  EXPECT_EQ(r.tabs.back().name, "T52");

  // 64 groups a tab, 200 entries a command list, ids of 1 to 128 bytes.
  JsonValue groups = JsonValue::array();
  for (int i = 0; i < 70; ++i) groups.push_back(JsonValue{{"name", "G" + std::to_string(i)}});
  JsonValue commands = JsonValue::array();
  commands.push_back(std::string(128, 'a'));
  commands.push_back(std::string(129, 'b'));
  for (int i = 0; i < 250; ++i) commands.push_back("c" + std::to_string(i));
  // The commands have to be in place before the layout is put together below, which copies the
  // groups.
  groups[0]["commands"] = commands;
  JsonValue layout{{"tabs", JsonValue::array({JsonValue{{"name", "Tools"}, {"custom", true}, {"groups", groups}}})},
                   {"qat", commands}};
  r = read_ribbon_layout(layout);
  const RibbonTab* tools = tab_named(r, "Tools");
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->groups.size(), kMaxGroups);
  EXPECT_EQ(tools->groups.back().name, "G63");
  const std::vector<std::string>& kept = tools->groups[0].commands;
  // The 200 elements are the two long ids and c0 to c197; without the 129-byte one, 199 remain.
  // The limit applies to elements looked at, not to ids kept, so c198 does not move up.
  ASSERT_EQ(kept.size(), 199u);  // of the first 200 elements, the 129-byte id goes
  EXPECT_EQ(kept[0], std::string(128, 'a'));
  EXPECT_EQ(kept.back(), "c197");
  ASSERT_TRUE(r.qat);
  // The toolbar is read by the same rules as a group's commands.
  EXPECT_EQ(*r.qat, kept);
}

TEST(ReadRibbonLayout, Elements) {
  // Elements of the wrong type or without a usable name are skipped one by one, and the rest of
  // the layout is still read.
  const RibbonLayout r = read_ribbon_layout(J(R"({"tabs": [
      {"name": "   "},
      {"name": 3, "custom": true},
      {"custom": true},
      {"name": "  Tools  ", "custom": "yes", "hidden": 1},
      {"name": "Mine", "custom": true, "hidden": true, "groups": [
        {"name": "Tools", "commands": ["a", "a", "", 5, "b", null, ["c"]]},
        {"name": "TOOLS", "commands": ["z"]},
        {"name": " "},
        {"commands": ["y"]},
        {"name": "Other", "commands": "a"},
        "group"
      ]},
      "tab"
    ], "qat": "file.save"})"));
  // "Tools" is a built-in entry of no known name (its "custom" is no boolean): dropped.
  ASSERT_EQ(r.tabs.size(), 13u);
  // Of the commands, the repeated "a", the empty id and the values that are no strings go. "TOOLS"
  // repeats "Tools" and is dropped, not numbered as add_group would do. "Other" stays with an
  // empty list, because only its commands are malformed.
  EXPECT_EQ(r.tabs.back(), (RibbonTab{"Mine", {{"Tools", {"a", "b"}}, {"Other", {}}}, true, true}));
  // A toolbar that is no array leaves the default in force, unlike an empty array.
  EXPECT_FALSE(r.qat);
}

TEST(ReadRibbonLayout, DefaultsAndNames) {
  // Reading gives a layout and not an error: input that is no object counts as one with nothing in
  // it.
  EXPECT_EQ(read_ribbon_layout(JsonValue()), RibbonLayout());
  EXPECT_EQ(read_ribbon_layout(J("[1, 2]")), RibbonLayout());
  EXPECT_EQ(read_ribbon_layout(J(R"({"qat": []})")).qat, std::vector<std::string>{});
  // The second name is written as two literals because a hexadecimal escape runs on as far as it
  // can, and "b" is a hexadecimal digit.
  const RibbonLayout r = read_ribbon_layout(JsonValue{
      {"tabs", JsonValue::array({JsonValue{{"name", std::string(100, 'n')}, {"custom", true}},
                                 JsonValue{{"name", " a\xff" "b "}, {"custom", true}}})}});
  EXPECT_EQ(r.tabs[12].name, std::string(64, 'n'));
  EXPECT_EQ(r.tabs[13].name, "a\ufffd" "b");  // a broken byte counts as one character
  // What a layout writes reads back as the same layout.
  EXPECT_EQ(read_ribbon_layout(r.to_json()).tabs, r.tabs);
}

// The customisation command through the dispatcher.
TEST(CustomizeRibbon, NoActionOpensTheDialog) {
  // An action whose value has the wrong type or is null counts as not given. With none left, the
  // command changes nothing, asks for the dialog and still returns the layout.
  const char* cases[] = {"{}", R"({"hide": 5})", R"({"qatAdd": null, "show": ["Home"]})", "null"};
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    // A session for each case keeps the list of window requests at exactly one.
    CustomizeSession s;
    auto r = s.execute("tools.customizeRibbon", J(args));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, s.ribbon().to_json());
    EXPECT_EQ((*r)["tabs"].size(), 12u);
    EXPECT_EQ((*r)["qat"], J(R"(["file.save", "edit.undo", "edit.redo"])"));
    EXPECT_EQ(s.ui_requests(), std::vector<JsonValue>{J(R"({"open": "customizeRibbon"})")});
    EXPECT_TRUE(s.undo().empty());
  }
}

TEST(CustomizeRibbon, Actions) {
  CustomizeSession s;
  // The new tab is made before the new group, so one call can name the tab it creates. The tab
  // brings its own "New Group", hence the number 2.
  auto r = s.execute("tools.customizeRibbon", J(R"({"newTab": {"name": "A"}, "newGroup": {"tab": "A"}})"));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["tab"], "A");
  EXPECT_EQ((*r)["group"], "New Group 2");
  EXPECT_EQ((*r)["tabs"][12], J(R"({"name": "A", "custom": true, "groups": [
      {"name": "New Group", "commands": []}, {"name": "New Group 2", "commands": []}]})"));
  // The value true asks for a tab with the default name.
  r = s.execute("tools.customizeRibbon", J(R"({"newTab": true})"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["tab"], "New Tab");

  // Several actions share one result. Adding to the group puts true in `added`, then edit.undo,
  // already on the toolbar, replaces it with false. Hiding comes before showing, so Help ends up
  // visible.
  r = s.execute("tools.customizeRibbon", J(R"({
      "add": {"tab": "A", "group": "New Group", "command": "format.bold"},
      "qatAdd": "edit.undo",
      "qatRemove": "edit.redo",
      "rename": {"tab": "A", "group": "New Group 2", "to": "  Mine "},
      "hide": "Help", "show": "Help"})"));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["added"], false);  // the toolbar's answer replaces the group's
  EXPECT_EQ((*r)["removed"], true);
  EXPECT_EQ((*r)["name"], "Mine");
  EXPECT_EQ((*r)["qat"], J(R"(["file.save", "edit.undo"])"));
  EXPECT_EQ((*r)["tabs"][11], J(R"({"name": "Help"})"));
  EXPECT_EQ((*r)["tabs"][12]["groups"][0]["commands"], J(R"(["format.bold"])"));

  // A is at index 12, after the built-in tabs, so -12 brings it exactly to the front.
  r = s.execute("tools.customizeRibbon",
                J(R"({"move": {"tab": "A", "by": -12}, "qatMove": {"command": "edit.undo", "by": -1}})"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["tabs"][0]["name"], "A");
  EXPECT_EQ((*r)["qat"], J(R"(["edit.undo", "file.save"])"));
  // Resetting the toolbar leaves the tabs alone: with A gone from the front, New Tab moves from
  // index 13 to 12.
  r = s.execute("tools.customizeRibbon", J(R"({"remove": {"tab": "A"}, "reset": "qat"})"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["qat"], J(R"(["file.save", "edit.undo", "edit.redo"])"));
  EXPECT_EQ((*r)["tabs"][12],
            J(R"({"name": "New Tab", "custom": true, "groups": [{"name": "New Group", "commands": []}]})"));
  // This reset clears the tabs and spares the toolbar, to which view.zoom is added at the end.
  r = s.execute("tools.customizeRibbon", J(R"({"reset": "ribbon", "qatAdd": "view.zoom"})"));
  ASSERT_TRUE(r);
  EXPECT_TRUE(s.ribbon().tabs.empty());
  EXPECT_EQ(s.ribbon().qat->back(), "view.zoom");
  r = s.execute("tools.customizeRibbon", J(R"({"reset": true})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(s.ribbon(), RibbonLayout());
  // Calls that carry out an action open no dialog.
  EXPECT_TRUE(s.ui_requests().empty());
  // Changes to the ribbon are not document edits and leave no undo step, even after the calls
  // above.
  EXPECT_TRUE(s.undo().empty());
}

TEST(CustomizeRibbon, LayoutArgument) {
  CustomizeSession s;
  // The command checks ids against the session's table and drops unknown ones, keeping the order
  // of the rest. read_ribbon_layout has no table to ask and keeps such ids.
  auto r = s.execute("tools.customizeRibbon", J(R"({"layout": {
      "tabs": [{"name": "Mine", "custom": true, "groups": [
        {"name": "G", "commands": ["no.such", "format.bold", "x", "view.zoom"]}]}],
      "qat": ["gone", "edit.find", "file.save", "gone too"]}})"));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["tabs"][12]["groups"][0]["commands"], J(R"(["format.bold", "view.zoom"])"));
  EXPECT_EQ((*r)["qat"], J(R"(["edit.find", "file.save"])"));
  // What the command returns, given back, changes nothing.
  const RibbonLayout before = s.ribbon();
  r = s.execute("tools.customizeRibbon", JsonValue{{"layout", *r}});
  ASSERT_TRUE(r);
  EXPECT_EQ(s.ribbon(), before);
  // The argument replaces the whole layout: without tabs in it the custom tab is gone, while the
  // empty toolbar is kept as empty.
  r = s.execute("tools.customizeRibbon", J(R"({"layout": {"qat": []}})"));
  ASSERT_TRUE(r);
  EXPECT_TRUE(s.ribbon().tabs.empty());
  EXPECT_EQ((*r)["qat"], JsonValue::array());
}

TEST(CustomizeRibbon, Errors) {
  // Each refusal is a bad-parameters one and leaves the ribbon and the
  // window as they were.
  const auto refused = [](const std::string& args) -> std::string {
    // A session for each row, so that a change left behind by one refusal cannot show up in the
    // next.
    CustomizeSession s;
    auto r = s.execute("tools.customizeRibbon", J(args));
    EXPECT_EQ(s.ribbon(), RibbonLayout()) << args;
    EXPECT_TRUE(s.ui_requests().empty()) << args;
    // A row that succeeds against expectation then fails on this text, without asking a successful
    // result for its error.
    if (r) return "(succeeded)";
    EXPECT_EQ(r.error().kind(), SessionError::Kind::bad_params) << args;
    return r.error().message();
  };
  // Whether `by` is an integer depends on how the number is written: 1.0 and 1e2 are read as
  // floating point, and 9223372036854775808 is one more than a signed 64-bit integer holds. A
  // `reset` of false is refused, not taken as absent, and so is a `newGroup` that is a plain
  // string.
  expect_results<std::string, std::string>(refused, {
      {R"({"reset": false})", "`reset` is true, \"ribbon\" or \"qat\""},
      {R"({"reset": "all"})", "`reset` is true, \"ribbon\" or \"qat\""},
      {R"({"move": {"tab": "Home"}})", "`by` (integer, e.g. -1 or 1) is required"},
      {R"({"move": {"tab": "Home", "by": 1.0}})", "`by` (integer, e.g. -1 or 1) is required"},
      {R"({"move": {"tab": "Home", "by": 1e2}})", "`by` (integer, e.g. -1 or 1) is required"},
      {R"({"move": {"tab": "Home", "by": 9223372036854775808}})", "`by` (integer, e.g. -1 or 1) is required"},
      {R"({"move": {"by": 1}})", "`tab` (string) is required"},
      {R"({"add": {"tab": "Home", "group": "Font", "command": "edit.find"}})", "tab `Home` has no custom group `Font`"},
      {R"({"add": {"tab": "Home", "command": "edit.find"}})", "`group` (string) is required"},
      {R"({"add": {"tab": "Home", "group": "G"}})", "`command` (string) is required"},
      {R"({"newGroup": {"name": "G"}})", "`tab` (string) is required"},
      {R"({"newGroup": "Home"})", "`tab` (string) is required"},
      {R"({"remove": {"group": "G"}})", "`tab` (string) is required"},
      {R"({"rename": {"tab": "Home", "group": 4}})", "`to` (string) is required"},
      {R"({"qatMove": {"command": "edit.find", "by": 1}})", "`edit.find` isn't on the Quick Access Toolbar"},
      {R"({"qatMove": {"by": 1}})", "`command` (string) is required"},
      {R"({"qatAdd": "no.such"})", "unknown command `no.such`"},
      {R"({"hide": "File"})", "no tab `File`"},
  });
}

// The actions run one after another without rollback: the tab is made, then the rename fails. A
// caller that gets an error must not assume that the layout is unchanged.
TEST(CustomizeRibbon, StepsBeforeAFailureStay) {
  CustomizeSession s;
  auto r = s.execute("tools.customizeRibbon",
                     J(R"({"newTab": {"name": "A"}, "rename": {"tab": "Nowhere", "to": "B"}})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: no tab `Nowhere`");
  EXPECT_NE(tab_named(s.ribbon(), "A"), nullptr);
  r = s.execute("tools.customizeRibbon", J(R"({"move": {"tab": "Home", "by": -1}})"));
  ASSERT_TRUE(r);
}

TEST(CommandSearch, WordsInAnyOrderAndCase) {
  CustomizeSession s;
  auto ids = [&](const char* query) {
    auto r = s.execute("tools.search", JsonValue{{"query", query}});
    // The lambda returns a value, so it cannot use ASSERT_TRUE, which leaves its function with a
    // plain return.
    EXPECT_TRUE(r);
    std::vector<std::string> out;
    for (const JsonValue& m : (*r)["matches"]) out.push_back(m["id"].get<std::string>());
    return out;
  };
  // In table order; the matches are not ranked, so the order of the words in the query makes no
  // difference.
  const std::vector<std::string> font = {"format.bold", "format.font", "format.size"};
  EXPECT_EQ(ids("FONT home"), font);
  EXPECT_EQ(ids("home font"), font);
  EXPECT_EQ(ids(" \u3000font\u00a0font "), font);  // two words may match one place
  EXPECT_EQ(ids("para."), (std::vector<std::string>{"para.style", "para.spacing"}));  // through the id only
  EXPECT_EQ(ids("\u203a font"), font);  // the location's separator is searched too
  EXPECT_EQ(ids("\u00e0CCENTO"), std::vector<std::string>{"review.accent"});
  EXPECT_EQ(ids("ext nex"), std::vector<std::string>{"edit.findNext"});  // inside longer words
  // Each word has to be found in the same command, and none has both.
  EXPECT_EQ(ids("font zoom"), std::vector<std::string>{});
  EXPECT_TRUE(s.ui_requests().empty());

  auto r = s.execute("tools.search", J(R"({"query": "bold"})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, J(R"({"matches": [
      {"id": "format.bold", "label": "Bold", "location": "Home \u203a Font", "shortcut": "Mod+B"}]})"));
}

TEST(CommandSearch, NoQuery) {
  CustomizeSession s;
  // A blank string is still a query, one without words, so it matches nothing and opens nothing. A
  // value that is no string counts as no query and opens the command list.
  auto r = s.execute("tools.search", J(R"({"query": "  \t "})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, J(R"({"matches": []})"));
  EXPECT_TRUE(s.ui_requests().empty());
  r = s.execute("tools.search", J(R"({"query": 5})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, J(R"({"matches": []})"));
  EXPECT_EQ(s.ui_requests(), std::vector<JsonValue>{J(R"({"open": "commands"})")});
  r = s.execute("tools.search", JsonValue::object());
  ASSERT_TRUE(r);
  // Requests add up in the session: one from the number above and one from the missing query.
  EXPECT_EQ(s.ui_requests().size(), 2u);
}

// On the engine's own table: a common letter gives the first 50 commands
// that hold it, in table order.
TEST(CommandSearch, AtMostFiftyInTableOrder) {
  Session s;
  // Called directly on a plain session, whose table is long enough to reach the limit.
  const auto r = tools_search(s, J(R"({"query": "E"})"));
  ASSERT_TRUE(r);
  const JsonValue& matches = (*r)["matches"];
  std::vector<std::string> want;
  for (const CommandSpec& spec : s.commands()->commands()) {
    // The expected matches are worked out independently of the search from the same three texts.
    // With a query of one letter, joining them cannot create a match across a boundary.
    const std::string text = std::string(spec.label) + " " + std::string(spec.location) + " " + std::string(spec.name);
    if (text.find('e') != std::string::npos || text.find('E') != std::string::npos) want.emplace_back(spec.name);
  }
  // With 50 or fewer matches the limit would go untested, and below 50 the resize would pad the
  // list with empty names.
  ASSERT_GT(want.size(), 50u);
  want.resize(50);
  std::vector<std::string> got;
  for (const JsonValue& m : matches) got.push_back(m["id"].get<std::string>());
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tavix::word
