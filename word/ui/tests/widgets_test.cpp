/*
 * Checks the text of shortcuts and hover hints, then the ribbon's buttons and menus under a
 * synthetic pointer. The button tests give FrameDriver a draw callback; its frames call the
 * widget, which leaves its rectangle or answer in a captured variable and its drawing in a
 * recording painter. A frame must therefore run before a test can aim a click at that rectangle.
 * Availability is switched through the editor's own state, such as no_document_since, and shows up
 * in hints, clicks and colours alike.
 */
#include <gtest/gtest.h>

#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "word/ui/icons/icons.h"
#include "word/ui/widgets.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::ui {
namespace {

using test::centre;
using test::EditorFixture;
using test::FrameDriver;

// The replacement works on the text "Mod+", not on whole key names: a lone "Mod" stays, while
// "XMod+Y" becomes "XCtrl+Y".
TEST(PlatformShortcut, ModBecomesCtrlEverywhere) {
  expect_each([](const char* in) { return platform_shortcut(in); },
              {{"Mod+B", "Ctrl+B"},
               {"Mod+Shift+Mod+X", "Ctrl+Shift+Ctrl+X"},
               {"Alt+F2", "Alt+F2"},
               {"", ""},
               {"Mod", "Mod"},
               {"XMod+Y", "XCtrl+Y"}});
}

// The fourth value is the reason a command is unavailable: nullopt adds no line, an empty string
// gives the general sentence, and other text gets a capital first letter, accented ones included.
// A title that already ends in a shortcut, "⌘F" too, gets no second one.
TEST(HintContent, TitleLineAndBodyLines) {
  expect_calls<std::string_view, std::string_view, std::string_view, std::optional<std::string>, HintLines>(
      hint_content, {
      {"Bold", "Ctrl+B", "", std::nullopt, {"Bold (Ctrl+B)", {}}},
      {"Find (Ctrl+F)", "Ctrl+F", "", std::nullopt, {"Find (Ctrl+F)", {}}},
      {"Find (⌘F)", "Ctrl+F", "", std::nullopt, {"Find (⌘F)", {}}},
      // A parenthesis that names no modifier is not a shortcut.
      {"Preview (beta)", "Ctrl+P", "", std::nullopt, {"Preview (beta) (Ctrl+P)", {}}},
      {"Bold", "", "Home › Font", std::nullopt, {"Bold", {"Home › Font"}}},
      {"Bold", "", "", std::string(), {"Bold", {"Not available right now"}}},
      {"Bold", "", "Home", std::string("select some text"), {"Bold", {"Home", "Select some text"}}},
      {"Bold", "", "", std::string("élan"), {"Bold", {"Élan"}}},
  });
}

TEST_F(EditorFixture, CommandHintsNameShortcutPlaceAndReason) {
  // Three bindings: only the first is shown.
  HintLines open = command_hint_lines(*editor, "Open", "file.open");
  EXPECT_EQ(open.title, "Open (Ctrl+O)");
  HintLines bold = command_hint_lines(*editor, "Bold", "format.bold");
  EXPECT_EQ(bold.title, "Bold (Ctrl+B)");
  ASSERT_EQ(bold.body.size(), 1u);
  EXPECT_EQ(bold.body[0], "Home › Font");
  // A user's own binding first? No: the built-in binding still leads.
  // With no document, the reason says what to do.
  editor->no_document_since = session().generation();
  // The reason is added after the place, so the body grows from one line to two.
  bold = command_hint_lines(*editor, "Bold", "format.bold");
  ASSERT_EQ(bold.body.size(), 2u);
  EXPECT_EQ(bold.body[1], "Open a document first");
  // An editor command that gives no reason of its own.
  editor->no_document_since.reset();
  editor->zotero_operation = "sync";
  HintLines z = command_hint_lines(*editor, "Refresh", "ui.zotero.refresh");
  ASSERT_FALSE(z.body.empty());
  EXPECT_EQ(z.body.back(), "Not available right now");
}

// The callback reads `command` and `checked` anew in each frame, so a test changes them and draws
// again instead of building another button.
struct ButtonFixture : EditorFixture {
  FrameDriver d;
  Rect last{};
  std::string command = "format.bold";
  bool checked = false;
  void SetUp() override {
    make("Ciao");
    // Selects the text so that format.bold has something to act on and format.state can report it.
    ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
    d.draw = [this](Ui& ui) {
      ui.cursor = {10, 10};
      last = command_button(ui, *editor, "bold", {}, "Bold", command, JsonValue::object(), checked).rect;
    };
    d.frame();
  }
  // A failed query or a "bold" that is not a boolean counts as not bold.
  bool bold() {
    auto st = editor->session->execute("format.state", JsonValue::object());
    return st && (*st)["bold"].is_boolean() && (*st)["bold"].get<bool>();
  }
};

TEST_F(ButtonFixture, ClickRunsTheCommandAndSendsTypingBack) {
  // Cleared first, so that finding it set afterwards can only come from the click.
  editor->canvas.focus_request = false;
  d.click(centre(last));
  EXPECT_TRUE(bold());
  EXPECT_TRUE(editor->canvas.focus_request);
  // A press that slides off and is let go elsewhere runs nothing.
  d.click(centre(last), ImVec2{300, 300});
  // This check relies on format.bold being a toggle: a second run would have switched bold off
  // again.
  EXPECT_TRUE(bold());
}

TEST_F(ButtonFixture, EditorCommandsKeepTheFocusWhereItIs) {
  command = "ui.quickAccessToolbar";
  // Redraws with the new command, so `last` is the rectangle of the button about to be clicked.
  d.frame();
  editor->canvas.focus_request = false;
  d.click(centre(last));
  EXPECT_FALSE(editor->canvas.focus_request);
}

TEST_F(ButtonFixture, DisabledButtonRunsNothingButShowsWhy) {
  editor->no_document_since = session().generation();
  d.move(centre(last));
  d.input.time += 1;  // past the tooltip delay
  d.click(centre(last));
  EXPECT_FALSE(bold());
  // The clock moves only by hand here; the pointer rests a further second after the click before
  // the hint is looked for.
  d.input.time += 1;
  d.frame();
  EXPECT_TRUE(d.shows("Open a document first"));
}

TEST_F(ButtonFixture, CheckedAndPressedShowsPressedFillWithOutline) {
  checked = true;
  d.move(centre(last));
  // Pressed without a release, so the button is still held down when the frame is drawn; a full
  // click would have let it go.
  d.input.primary_down = d.input.primary_pressed = true;
  d.frame();
  const UiPalette p = UiPalette::light();
  // The pressed fill replaces the checked one rather than covering it, so the outline in
  // half-strength accent is what still tells that the button is checked.
  EXPECT_EQ(d.painter.count_colour(p.pressed_fill), 1u);
  EXPECT_EQ(d.painter.count_colour(p.checked_fill), 0u);
  bool outlined = false;
  for (const auto& c : d.painter.calls) outlined |= c.kind == "stroke" && c.colour == scale_colour(p.accent, 0.5f);
  EXPECT_TRUE(outlined);
}

TEST_F(EditorFixture, SplitButtonOpensItsMenuOnlyWhenEnabled) {
  make("Ciao");
  FrameDriver d;
  SplitAnswer answer;
  d.draw = [&](Ui& ui) {
    ui.cursor = {10, 10};
    answer = split_color_button(ui, *editor, "fontcolor", "Font Color", "format.color",
                                JsonValue{{"color", "FF0000"}}, false, IM_COL32(255, 0, 0, 255));
  };
  d.frame();
  // Five pixels right of the main part's edge, level with its middle, which lands on the part that
  // opens the menu.
  const ImVec2 drop{answer.main.rect.max.x + 5, centre(answer.main.rect).y};
  d.click(drop);
  EXPECT_TRUE(answer.menu_open);
  d.click(drop);
  EXPECT_FALSE(answer.menu_open);
  // Disabled: the bar in the disabled colour and no menu.
  editor->no_document_since = session().generation();
  d.click(drop);
  EXPECT_FALSE(answer.menu_open);
  // The red bar must be gone altogether, while the disabled colour may be used by more than one
  // piece of the button, hence "at least".
  EXPECT_EQ(d.painter.count_colour(IM_COL32(255, 0, 0, 255)), 0u);
  EXPECT_GE(d.painter.count_colour(UiPalette::light().text_disabled), 1u);
}

TEST_F(EditorFixture, CustomizeItemsFollowTheToolbarFlag) {
  EXPECT_EQ(ribbon_customize_menu_labels(*editor).size(), 2u);
  editor->quick_access_toolbar = false;
  auto labels = ribbon_customize_menu_labels(*editor);
  // Hiding the toolbar adds the entry that brings it back, at the front; running it returns the
  // menu to two entries. Items are run by their label, so the label text is also the key.
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0], "Show Quick Access Toolbar");
  run_ribbon_customize_item(*editor, labels[0]);
  EXPECT_TRUE(editor->quick_access_toolbar);
  EXPECT_EQ(ribbon_customize_menu_labels(*editor).size(), 2u);
  // Both ways in open one dialog on different pages, replacing the pending one.
  editor->dialog = open_dialog("zoom", *editor);
  // The zoom dialog is still pending here, so the new kind shows that it was replaced. Mode 0 is
  // the ribbon's page and mode 1 the toolbar's.
  run_ribbon_customize_item(*editor, "Customize the Ribbon…");
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->kind, "customizeRibbon");
  EXPECT_EQ(editor->dialog->mode, 0);
  run_ribbon_customize_item(*editor, "Customize Quick Access Toolbar…");
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->mode, 1);
}

}  // namespace
}  // namespace tavix::word::ui
