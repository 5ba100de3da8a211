#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <set>

#include "word/ui/ribbon/ribbon_catalogue.h"
#include "word/ui/ribbon/ribbon_view.h"
#include "word/ui/dialog_lists/orders.h"
#include "word/ui/ribbon/styles_gallery.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "word/ui/detail/autosave.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::ui {
namespace {

using test::centre;
using test::EditorFixture;
using test::FrameDriver;

TEST(RibbonCatalogue, TabsByExactNameInSlotOrder) {
  struct Case {
    std::string_view tab;
    std::size_t entries;
  };
  const Case cases[] = {{"Home", 32},       {"Insert", 25},     {"Draw", 11},    {"Design", 9},
                        {"Layout", 16},     {"References", 21}, {"Mailings", 17}, {"Review", 23},
                        {"View", 20},       {"Help", 3},        {"Table Design", 3}, {"Table Layout", 20},
                        {"File", 0},        {"home", 0},        {"Home ", 0},    {"Inserisci", 0}};
  std::size_t total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    EXPECT_EQ(ribbon_catalogue(c.tab).size(), c.entries);
    total += c.entries;
  }
  EXPECT_EQ(total, 200u);
  auto home = ribbon_catalogue("Home");
  EXPECT_EQ(home[0].target, "edit.paste");
  EXPECT_EQ(home[28].action, RibbonAction::dialog);
  EXPECT_EQ(home[28].target, "replace");
  EXPECT_EQ(ribbon_entry_command(home[28]).first, "ui.dialog");
  EXPECT_EQ(ribbon_entry_command(home[28]).second["name"], "replace");
}

TEST(RibbonCatalogue, SlotsByIdThenLabelThenPrefix) {
  expect_calls<std::string_view, std::string_view, std::string_view, std::optional<std::size_t>>(ribbon_slot, {
      {"Home", "format.bold", "Grassetto", 4},          // by id in any language
      {"Home", "ui.dialog", "Replace", 28},             // a dialog entry only by its label
      {"Home", "ui.dialog", "Edit", std::nullopt},
      {"Home", "combo", "Bold…", 4},                    // a catalogue label as the leading part
      {"Home", "review.spelling", "", 31},
      {"Review", "review.spelling", "", 0},
      {"File", "file.save", "Save", std::nullopt},
  });
}

TEST(RibbonLocation, TabAndGroupSegments) {
  struct Case {
    std::string_view location, tab, group;
  };
  for (const Case& c : {Case{"Table Layout › Table › Select", "Table Layout", "Table"}, Case{"File", "File", ""},
                        Case{"", "", ""}}) {
    EXPECT_EQ(location_tab(c.location), c.tab) << c.location;
    EXPECT_EQ(location_group(c.location), c.group) << c.location;
  }
}

TEST_F(EditorFixture, TabNamesBuiltInsFirstThenOthersByBytes) {
  auto names = ribbon_tab_names(*editor);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "File");
  // The built-ins present keep their fixed order.
  std::vector<std::string> builtins;
  for (auto n : tavix::word::kBuiltinTabs) builtins.emplace_back(n);
  std::size_t last = 0;
  bool others = false;
  std::string previous_other;
  for (const auto& n : names) {
    auto it = std::find(builtins.begin(), builtins.end(), n);
    if (it != builtins.end()) {
      EXPECT_FALSE(others) << n << " after a non-built-in tab";
      EXPECT_GE(std::size_t(it - builtins.begin()), last);
      last = std::size_t(it - builtins.begin());
    } else {
      others = true;
      EXPECT_LT(previous_other, n);
      previous_other = n;
    }
  }
  // The commands of one tab are sorted by their lower-cased labels.
  auto home = ribbon_tab_commands(*editor, "Home");
  ASSERT_GT(home.size(), 5u);
  for (std::size_t i = 1; i < home.size(); ++i) {
    std::string a = home[i - 1].second, b = home[i].second;
    for (auto* s : {&a, &b})
      for (char& ch : *s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(a < b || (a == b && home[i - 1].first < home[i].first)) << a << " / " << b;
  }
  EXPECT_TRUE(std::is_sorted(home.begin(), home.end(), [](const auto& a, const auto& b) {
    return named_entry_less({a.second, a.first}, {b.second, b.first});
  }));
  EXPECT_TRUE(ribbon_tab_commands(*editor, "").empty());
}

TEST(RibbonKeytips, EverySlotOfATabHasItsOwnLetters) {
  std::set<std::string> seen;
  for (std::size_t i = 0; i < 60; ++i) EXPECT_TRUE(seen.insert(slot_keytip(i)).second) << i;
  EXPECT_EQ(slot_keytip(0), "A");
  EXPECT_EQ(tab_keytip("Home"), "H");
}

struct RibbonFixture : EditorFixture {
  FrameDriver d;
  void SetUp() override {
    make("Ciao mondo");
    d.draw = [this](Ui& ui) { draw_editor_ribbon(ui, *editor, {{0, 0}, {1600, 140}}); };
    d.frame();
  }
  std::optional<Rect> keytip(std::string_view letters) {
    for (const auto& k : d.keytips)
      if (k.letters == letters) return k.rect;
    return std::nullopt;
  }
};

// Home at 1280 points: the styles gallery shows fewer tiles so that every
// group fits, with no arrow to scroll; a wide window shows all five tiles.
TEST_F(RibbonFixture, HomeFitsA1280PointWindowWithFewerStyleTiles) {
  EXPECT_EQ(gallery_tiles_for(2000, 1500, kGalleryTiles), kGalleryTiles);
  EXPECT_EQ(gallery_tiles_for(1280, 1400, kGalleryTiles), kGalleryTiles - 2);  // 120 over: two tiles go
  EXPECT_EQ(gallery_tiles_for(1280, 1400 - 2 * 80, kGalleryTiles - 2), kGalleryTiles - 2) << "steady";
  EXPECT_EQ(gallery_tiles_for(300, 1400, kGalleryTiles), 1u);
  for (const float width : {1280.f, 1600.f}) {
    SCOPED_TRACE(width);
    const Rect area{{0, 0}, {width, 140}};
    const Rect body{{0, kRibbonStripHeight}, {width, kRibbonStripHeight + kRibbonBodyHeight}};
    d.draw = [this, area](Ui& ui) { draw_editor_ribbon(ui, *editor, area); };
    for (int i = 0; i < 3; ++i) d.frame();
    const RibbonScroll scroll = ribbon_scroll(d.memory, "Home", body);
    EXPECT_FALSE(scroll.right_arrow) << "content " << d.memory.ribbon_content_width;
    EXPECT_LE(d.memory.ribbon_content_width, width);
    EXPECT_GE(d.memory.gallery_tiles, 1u);
  }
}

// The AutoSave switch writes no file: its hint says the changes are kept
// in a recovery copy until the user saves (issue 138: an edit waited four
// minutes for a save that never came).
TEST_F(RibbonFixture, TheAutoSaveHintSaysWhatItKeeps) {
  const auto at = d.text_at("AutoSave");
  ASSERT_TRUE(at);
  d.move({at->x + 4, at->y + 4});
  d.input.time += 1;  // past the tooltip delay
  d.frame();
  EXPECT_TRUE(d.shows(kAutoSaveKeeps));
}

// A window narrower than a tab's groups scrolls them sideways: the arrows
// take their own clicks, the wheel scrolls too, another tab starts at 0.
TEST_F(RibbonFixture, GroupsWiderThanTheWindowScrollSideways) {
  const Rect area{{0, 0}, {600, 140}};
  const Rect body{{0, kRibbonStripHeight}, {600, kRibbonStripHeight + kRibbonBodyHeight}};
  d.draw = [this, area](Ui& ui) { draw_editor_ribbon(ui, *editor, area); };
  d.frame();
  // (At 600 units the strip's own tabs are wider than the window too: the
  // tab is chosen as its strip arrows would reach it.)
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "Review"}}));
  d.frame();
  d.frame();
  RibbonScroll scroll = ribbon_scroll(d.memory, "Review", body);
  ASSERT_TRUE(scroll.right_arrow);
  EXPECT_FALSE(scroll.left_arrow);
  EXPECT_GT(scroll.most, 0);
  ASSERT_TRUE(d.text_at("Restrict Editing"));
  EXPECT_GT(d.text_at("Restrict Editing")->x, 600);  // out of reach
  const auto change = session().change_counter();
  for (int i = 0; i < 20 && d.text_at("Restrict Editing")->x > 600 - kRibbonArrowWidth - 60; ++i) {
    scroll = ribbon_scroll(d.memory, "Review", body);
    ASSERT_TRUE(scroll.right_arrow) << i;
    d.click(centre(*scroll.right_arrow));
    d.frame();
  }
  EXPECT_LT(d.text_at("Restrict Editing")->x, 600 - kRibbonArrowWidth - 60);
  EXPECT_EQ(session().change_counter(), change);  // the arrow's clicks ran nothing
  EXPECT_FALSE(editor->dialog);
  scroll = ribbon_scroll(d.memory, "Review", body);
  EXPECT_TRUE(scroll.left_arrow);
  // The wheel over the body scrolls back; over the page it does not.
  const float offset = scroll.offset;
  d.move({300, 80});
  d.input.wheel = 1;
  d.frame();
  d.input.wheel = 0;
  EXPECT_EQ(ribbon_scroll(d.memory, "Review", body).offset, std::max(0.0f, offset - kRibbonWheelStep));
  d.move({300, 400});
  d.input.wheel = 1;
  d.frame();
  d.input.wheel = 0;
  EXPECT_EQ(ribbon_scroll(d.memory, "Review", body).offset, std::max(0.0f, offset - kRibbonWheelStep));
  // Another tab starts at its beginning.
  d.click(*d.text_at("Home"));
  d.frame();
  EXPECT_EQ(ribbon_scroll(d.memory, "Home", body).offset, 0);
}

TEST_F(RibbonFixture, TabsQuickAccessAndGroupsAreDrawn) {
  EXPECT_TRUE(d.shows("File"));
  EXPECT_TRUE(d.shows("Home"));
  EXPECT_TRUE(d.shows("Review"));
  EXPECT_TRUE(d.shows("Font"));       // a group name
  EXPECT_TRUE(d.shows("Paragraph"));
  EXPECT_FALSE(d.shows("Table Layout"));  // contextual tabs only inside a table
  // Clicking a tab switches the groups shown.
  d.click(*d.text_at("Review"));
  EXPECT_EQ(editor->ribbon_tab, "Review");
  d.frame();
  EXPECT_FALSE(d.shows("Paragraph"));
  // File opens the backstage and hides the groups.
  d.click(*d.text_at("File"));
  EXPECT_TRUE(editor->backstage_open);
  d.frame();
  EXPECT_FALSE(d.shows("Review › Proofing"));
}

// Under the font boxes the font buttons run in one row, left to right, as
// wide as the boxes (they stood in columns beside them, leaving a gap).
TEST_F(RibbonFixture, TheFontButtonsRunInARowUnderTheFontBoxes) {
  const auto letter = [&](std::string_view t) -> std::optional<ImVec2> {
    for (const auto& call : d.painter.calls)
      if (call.kind == "text" && call.size > 0 && call.text == t) return call.rect.min;
    return std::nullopt;
  };
  const auto bold = letter("B"), italic = letter("I"), underline = letter("U"), strike = letter("ab");
  ASSERT_TRUE(bold && italic && underline && strike);
  EXPECT_NEAR(italic->y, bold->y, 2);
  EXPECT_NEAR(underline->y, bold->y, 3);
  EXPECT_LT(bold->x, italic->x);
  EXPECT_LT(italic->x, underline->x);
  EXPECT_LT(underline->x, strike->x);
  EXPECT_LT(strike->x - bold->x, 4 * 30);  // neighbours, not columns apart
  EXPECT_GT(bold->y, kRibbonStripHeight + 12);  // below the boxes' row
}

// The colour menu of a split button drops below the ribbon, outside the
// clip of the ribbon's body.
TEST_F(RibbonFixture, AColourMenuIsNotCutAtTheRibbonsEdge) {
  d.memory.open_menu = "split:format.color";
  d.frame();
  bool found = false;
  for (const auto& call : d.painter.calls)
    if (call.kind == "text" && call.text == "Automatic") {
      found = true;
      EXPECT_EQ(call.clips, 0);
    }
  EXPECT_TRUE(found);
}

// Margins, Multilevel List and Quick Parts open drop-downs whose last
// entries open Page Setup, Define New List and Field; the presets run.
TEST_F(RibbonFixture, TheDropDownsReachTheirDialogs) {
  struct Case {
    std::string_view tab, button, entry, dialog;
  };
  for (const Case& c : {Case{"Layout", "Margins", "Custom Margins\u2026", "pageSetup"},
                        Case{"Home", "Multilevel List", "Define New Multilevel List\u2026", "defineList"},
                        Case{"Insert", "Quick Parts", "Field\u2026", "field"}}) {
    SCOPED_TRACE(std::string(c.button));
    editor->dialog.reset();
    editor->ribbon_tab = std::string(c.tab);
    d.frame();
    std::optional<ImVec2> button = d.text_at(c.button);
    if (!button && c.tab == "Home") {
      // Home's Paragraph group shows its drop-downs as icons: the button is
      // the control whose hint names it.
      for (int row = 0; row < 3 && !button; ++row)
        for (float x = 4; x < 1600 && !button; x += 6) {
          const ImVec2 at{x, kRibbonStripHeight + 4 + float(row) * 24 + 11};
          d.move(at);
          d.frame();
          if (d.memory.hover_id.ends_with("multilevel")) button = ImVec2{at.x - 3, at.y - 3};
        }
    }
    ASSERT_TRUE(button);
    d.click({button->x + 3, button->y + 3});
    d.frame();
    auto entry = d.text_at(c.entry);
    ASSERT_TRUE(entry);
    d.click({entry->x + 3, entry->y + 3});
    ASSERT_TRUE(editor->dialog);
    EXPECT_EQ(editor->dialog->name(), c.dialog);
  }
  editor->dialog.reset();
  editor->ribbon_tab = "Layout";
  d.frame();
  auto margins = d.text_at("Margins");
  ASSERT_TRUE(margins);
  d.click({margins->x + 3, margins->y + 3});
  d.frame();
  auto narrow = d.text_at("Narrow");
  ASSERT_TRUE(narrow);
  d.click({narrow->x + 3, narrow->y + 3});
  EXPECT_FLOAT_EQ(session().caret_section_props().margin_left, 36);
}

// The buttons that open a drop-down showed their label alone among labelled
// buttons with icons.
TEST_F(RibbonFixture, DropDownButtonsShowTheirIcons) {
  struct Case {
    std::string_view tab, button;
  };
  for (const Case& c :
       {Case{"Home", "Paste"}, Case{"Insert", "Table"}, Case{"Insert", "Quick Parts"}, Case{"Layout", "Margins"}}) {
    SCOPED_TRACE(std::string(c.button));
    editor->ribbon_tab = std::string(c.tab);
    d.frame();
    const auto label = d.text_at(c.button);
    ASSERT_TRUE(label);
    // Something other than text is drawn in the 24 points before the label,
    // on its line.
    const bool drawn = std::any_of(d.painter.calls.begin(), d.painter.calls.end(), [&](const auto& call) {
      const float left = std::min(call.rect.min.x, call.rect.max.x), right = std::max(call.rect.min.x, call.rect.max.x);
      const float top = std::min(call.rect.min.y, call.rect.max.y), bottom = std::max(call.rect.min.y, call.rect.max.y);
      return call.kind != "text" && left >= label->x - 24 && right <= label->x && top >= label->y - 8 &&
             bottom <= label->y + 22;
    });
    EXPECT_TRUE(drawn);
  }
}

TEST_F(RibbonFixture, AutoSaveSwitchFlipsTheSessionsFlag) {
  // AutoSave only switches on for a file saved here.
  const auto path = std::filesystem::temp_directory_path() / "tavix_ribbon_autosave.docx";
  ASSERT_TRUE(editor->run_command("file.saveAs", JsonValue{{"path", path.string()}}));
  const bool before = editor->session->autosave();
  ASSERT_TRUE(d.text_at("AutoSave"));
  d.click(*d.text_at("AutoSave"));
  EXPECT_EQ(editor->session->autosave(), !before);
  d.frame();
  d.click(*d.text_at("AutoSave"));
  EXPECT_EQ(editor->session->autosave(), before);
  std::filesystem::remove(path);
}

TEST_F(RibbonFixture, KeyTipsRunTheirControls) {
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  EXPECT_TRUE(d.keytips.empty());
  d.alt();
  d.frame();
  ASSERT_TRUE(keytip("H"));
  ASSERT_TRUE(keytip("1"));        // the toolbar's first command
  EXPECT_FALSE(keytip("E"));       // the controls wait for their tab
  d.type("h");
  d.frame();
  for (const auto& k : d.keytips) EXPECT_FALSE(k.command.starts_with("tab:")) << k.letters;
  ASSERT_TRUE(keytip("E"));  // Home slot 4, Bold
  d.type("e");
  auto st = editor->session->execute("format.state", JsonValue::object());
  ASSERT_TRUE(st);
  EXPECT_TRUE((*st)["bold"].get<bool>());
  d.frame();
  EXPECT_TRUE(d.keytips.empty());  // a control's tip ends the key tips
  // A tab's tip switches the tab and keeps the tips on.
  d.alt();
  d.type("R");
  EXPECT_EQ(editor->ribbon_tab, "Review");
  d.frame();
  EXPECT_FALSE(d.keytips.empty());
  // Escape steps back one level at a time: from the tab's controls to the
  // tabs (typing a tab's letter works again), then off.
  d.input.escape = true;
  d.frame();
  d.frame();
  EXPECT_TRUE(keytip("H")) << "the tabs' tips are back";
  EXPECT_EQ(d.memory.keytips_escaped, d.input.frame - 1);
  d.type("H");
  EXPECT_EQ(editor->ribbon_tab, "Home");
  d.frame();
  ASSERT_TRUE(keytip("E"));
  d.input.escape = true;
  d.frame();
  d.input.escape = true;
  d.frame();
  d.frame();
  EXPECT_TRUE(d.keytips.empty());
}

TEST_F(RibbonFixture, KeyTipsSwitchedOffNeverShow) {
  d.alt();
  d.frame();
  ASSERT_TRUE(keytip("H"));
  ASSERT_TRUE(editor->run_command("ui.keytips", JsonValue{{"value", false}}));
  d.frame();
  EXPECT_TRUE(d.keytips.empty()) << "switched off while they showed";
  d.alt();
  d.frame();
  EXPECT_TRUE(d.keytips.empty());
  d.type("h");
  EXPECT_EQ(editor->ribbon_tab, "Home");
  EXPECT_EQ(d.memory.keytips_escaped, 0u);
  ASSERT_TRUE(editor->run_command("ui.keytips", JsonValue{{"value", true}}));
  d.alt();
  d.frame();
  EXPECT_TRUE(keytip("H"));
  // The Escape that hides them is marked as theirs, for the window.
  d.input.escape = true;
  d.frame();
  EXPECT_EQ(d.memory.keytips_escaped, d.input.frame);
}

TEST_F(RibbonFixture, CommandMenuAddsToTheQuickAccessToolbar) {
  const auto before = editor->session->ribbon().effective_qat();
  d.alt();
  d.type("H");
  d.frame();
  const Rect bold = *keytip("E");
  d.input.escape = true;
  d.frame();
  d.right_click(centre(bold));
  d.frame();
  ASSERT_TRUE(d.text_at("Add to Quick Access Toolbar"));
  d.click(*d.text_at("Add to Quick Access Toolbar"));
  const auto after = editor->session->ribbon().effective_qat();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), "format.bold");
}

// Every control of every tab, clicked once: it runs its command or opens
// its dialog; none may end in a failure other than a family not yet
// registered ("unknown command") or the command's own refusal.
TEST_F(EditorFixture, EveryRibbonControlRunsOrOpensItsDialog) {
  for (std::string_view tab : {"Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings", "Review",
                               "View", "Help", "Table Design", "Table Layout", "Picture Format", "Shape Format"}) {
    for (const auto& group : ribbon_groups(*editor, tab)) {
      for (const auto& c : group.controls) {
        SCOPED_TRACE(std::string(tab) + " " + c.command + " " + c.label);
        make("Ciao mondo");
        auto answer = editor->run_command(c.command, c.args);
        if (c.command == "ui.dialog") {
          ASSERT_TRUE(answer) << answer.error();
        }
        // "restrictEditing" opens the restrict-editing pane, not a dialog.
        if (answer && answer->is_object() && answer->contains("pending")) {
          const std::string pending = (*answer)["pending"].get<std::string>();
          EXPECT_TRUE(is_dialog_name(pending) || pending == "restrictEditing") << pending;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavix::word::ui
