/*
 * Exercises the canvas's context menu, first as a plain list of entries and then as drawn frames.
 * The list is built from the editor's present text and selection, and an entry is carried out
 * either directly or by a click at the place where its label was drawn. The open flag on the
 * canvas and the editor's dialog are the shared state through which the results are seen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text/tests/texts_of.h"
#include "word/ui/menus.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;
using test::FrameDriver;

std::vector<std::string> labels(const std::vector<ContextEntry>& entries) {
  return texts_of(entries, &ContextEntry::label);
}

TEST_F(EditorFixture, MisspeltWordGetsSuggestionsFirst) {
  make("This is a tset");
  auto entries = context_menu_entries(*editor);
  ASSERT_GT(entries.size(), 5u);
  EXPECT_EQ(entries.front().command, "spelling.replace");
  auto names = labels(entries);
  EXPECT_NE(std::find(names.begin(), names.end(), "test"), names.end());
  // Clipboard and the two dialogs follow, the first after a separator.
  auto cut = std::find(names.begin(), names.end(), "Cut");
  ASSERT_NE(cut, names.end());
  // The labels were copied in entry order, so a position among the names is also the index of its
  // entry.
  EXPECT_TRUE(entries[std::size_t(cut - names.begin())].separator_before);
  EXPECT_EQ(names.back(), "Paragraph…");
  // Choosing the suggestion replaces the word, and only it.
  const auto at = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.label == "test"; });
  run_context_entry(*editor, *at);
  EXPECT_EQ(body(), "This is a test");
  EXPECT_FALSE(editor->canvas.menu_open);
}

TEST_F(EditorFixture, CorrectWordsAndSelectionsGetNoSuggestions) {
  struct Case {
    std::string_view text;
    bool select_all;
  };
  // The second text has the same misspelling as the test above, so only the selection can be what
  // keeps suggestions away. The empty text and the digits hold no word to correct.
  const Case cases[] = {{"This is a test", false}, {"This is a tset", true}, {"", false}, {"12345", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    make(c.text);
    if (c.select_all) ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
    auto entries = context_menu_entries(*editor);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().label, "Cut");
  }
}

TEST_F(EditorFixture, ContextMenuOpensTheFontDialogAndCloses) {
  make("Ciao");
  editor->canvas.menu_open = true;
  editor->canvas.menu_pos = std::pair{100.f, 100.f};
  FrameDriver d;
  d.draw = [&](Ui& ui) { draw_canvas_context_menu(ui, *editor); };
  d.frame();
  ASSERT_TRUE(d.text_at("Font…"));
  EXPECT_TRUE(d.shows("Ctrl+C"));  // shortcuts beside their entries
  const ImVec2 at = *d.text_at("Font…");
  // Two units in from the label's reported position, so that the press lands inside the entry and
  // not on its edge.
  d.click({at.x + 2, at.y + 2});
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "font");
  EXPECT_FALSE(editor->canvas.menu_open);
  // A press outside closes it without running anything.
  editor->dialog.reset();
  editor->canvas.menu_open = true;
  // The point lies far from (100, 100), where the menu was first opened. The dialog was reset
  // above so that a new one would show here.
  d.click({900, 900});
  EXPECT_FALSE(editor->canvas.menu_open);
  EXPECT_FALSE(editor->dialog);
}

}  // namespace
}  // namespace tavix::word::ui
