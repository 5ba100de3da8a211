/*
 * Checks which entries the canvas's context menu offers for the state of the session, and what
 * choosing one of them does. The tests put a caret, selection, field, table or equation in place,
 * ask context_menu_entries for the list and look entries up by label, command or position; some
 * then run one through run_context_entry. The list describes the moment it was asked for, so it is
 * built again after the caret has moved. Only the last test draws the menu, and it chooses an
 * entry by clicking where its text was found.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text/tests/texts_of.h"
#include "word/engine/tables.h"
#include "word/ui/canvas/menus.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;
using test::FrameDriver;

// Keeps the order of the entries, so a position found among the labels is also the position of the
// entry itself.
std::vector<std::string> labels(const std::vector<ContextEntry>& entries) {
  return texts_of(entries, &ContextEntry::label);
}

TEST_F(EditorFixture, MisspeltWordGetsSuggestionsFirst) {
  // The caret is left at the end of "tset", and a caret touching the word's end is enough for the
  // word to be found.
  make("This is a tset");
  auto entries = context_menu_entries(*editor);
  ASSERT_GT(entries.size(), 5u);
  EXPECT_EQ(entries.front().command, "spelling.replace");
  auto names = labels(entries);
  EXPECT_NE(std::find(names.begin(), names.end(), "test"), names.end());
  // Clipboard and the two dialogs follow, the first after a separator.
  auto cut = std::find(names.begin(), names.end(), "Cut");
  // Fatal, because the position of "Cut" is used below as an index into the entries, as is the one
  // before it.
  ASSERT_NE(cut, names.end());
  EXPECT_TRUE(entries[std::size_t(cut - names.begin())].separator_before);
  // The spelling entries end with the dictionary's; the dialogs and a new
  // comment come last.
  EXPECT_EQ(entries[std::size_t(cut - names.begin()) - 1].command, "review.addToDictionary");
  EXPECT_EQ(entries[std::size_t(cut - names.begin()) - 1].args, (JsonValue{{"word", "tset"}}));
  EXPECT_EQ(names.back(), "New Comment");
  // Choosing the suggestion replaces the word, and only it.
  const auto at = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.label == "test"; });
  // The entry carries its own command and arguments, so running it needs nothing else from the
  // menu.
  run_context_entry(*editor, *at);
  EXPECT_EQ(body(), "This is a test");
  EXPECT_FALSE(editor->canvas.menu_open);
}

// Copy is offered greyed with nothing selected, as Cut is (issue 138), and
// with a selection it copies.
TEST_F(EditorFixture, CopyNeedsASelection) {
  make("Ciao mondo");
  // Builds the menu anew at each call, so it follows the selection set just before. It hands back
  // a copy because the list lives only as long as the loop, and nullopt if there is no such entry.
  auto copy_of = [&] {
    for (const ContextEntry& e : context_menu_entries(*editor))
      if (e.command == "edit.copy") return std::optional<ContextEntry>(e);
    return std::optional<ContextEntry>();
  };
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 2)));
  ASSERT_TRUE(copy_of());
  EXPECT_FALSE(copy_of()->enabled);
  // Selects "Ciao", the characters from offset 0 to 4; the caret above stood inside the same word,
  // which is not enough to enable Copy.
  session().set_selection(Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 4)});
  ASSERT_TRUE(copy_of());
  EXPECT_TRUE(copy_of()->enabled);
}

// In a document whose default language is Italian, a run without its own
// language is proofed and corrected from the Italian dictionary: a word it
// accepts gets no spelling entries, a misspelt one Italian suggestions.
TEST_F(EditorFixture, SuggestionsComeFromTheDictionaryOfTheWordsLanguage) {
  make("la letera tornato sbagliatta documeto");
  ASSERT_TRUE(session().execute("review.language", JsonValue{{"lang", "it-IT"}, {"default", true}}));
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  struct Case {
    std::uint64_t off;
    std::string_view word, want;  // want: empty for a correct word
  };
  // Each offset lies one character inside its word: "letera" starts at 3, "tornato" at 10,
  // "sbagliatta" at 18 and "documeto" at 29. The caret is thus within the word, not at an edge
  // shared with a space.
  for (const Case c : {Case{4, "letera", "lettera"}, Case{11, "tornato", ""}, Case{19, "sbagliatta", "sbagliata"},
                       Case{30, "documeto", "documento"}}) {
    SCOPED_TRACE(c.word);
    session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, c.off)));
    const auto miss = misspelt_word_at_caret(session());
    if (c.want.empty()) {
      EXPECT_FALSE(miss) << "a word the Italian dictionary accepts";
      // A correct word gives no result, so there is nothing to look into below.
      continue;
    }
    ASSERT_TRUE(miss);
    EXPECT_EQ(miss->word, c.word);
    EXPECT_NE(std::find(miss->suggestions.begin(), miss->suggestions.end(), c.want), miss->suggestions.end())
        << testing::PrintToString(miss->suggestions);
    // English words near to "letera" and "tornato"; one of them among the suggestions would mean
    // that the English dictionary had been asked.
    for (std::string_view english : {"lefter", "lenora", "lester", "tornado"})
      EXPECT_EQ(std::find(miss->suggestions.begin(), miss->suggestions.end(), english), miss->suggestions.end());
  }
}

// A misspelt word the dictionary has nothing near to still gets its
// spelling group, headed by the label that says so.
TEST_F(EditorFixture, MisspeltWordWithoutSuggestionsSaysSo) {
  make("qzxqjvkw");
  const auto miss = misspelt_word_at_caret(session());
  ASSERT_TRUE(miss);
  // The premise of the test: if the dictionary did offer something for this word, the label
  // checked below would have no reason to appear.
  ASSERT_TRUE(miss->suggestions.empty()) << testing::PrintToString(miss->suggestions);
  const auto names = labels(context_menu_entries(*editor));
  // Fatal, because the first four labels are read by index.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "(no suggestions)");
  EXPECT_EQ(names[1], "Ignore All");
  EXPECT_EQ(names[2], "Add to Dictionary");
  EXPECT_EQ(names[3], "Cut");
}

TEST_F(EditorFixture, CorrectWordsAndSelectionsGetNoSuggestions) {
  struct Case {
    std::string_view text;
    bool select_all;
  };
  // The second text does hold a misspelt word, the same one that gets suggestions with a bare
  // caret; selecting everything is what takes them away. The empty text and the number have no
  // word to correct.
  const Case cases[] = {{"This is a test", false}, {"This is a tset", true}, {"", false}, {"12345", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    make(c.text);
    if (c.select_all) ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
    auto entries = context_menu_entries(*editor);
    // Guards front(), which is undefined on an empty vector.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().label, "Cut");
  }
}

// Returns a pointer into the vector that was passed, to the first entry with this label, or null
// if there is none. The vector must be a named one that outlives the pointer, not a temporary, and
// must not change while the pointer is in use.
const ContextEntry* entry_labelled(const std::vector<ContextEntry>& entries, std::string_view label) {
  const auto at = std::find_if(entries.begin(), entries.end(), [&](const ContextEntry& e) { return e.label == label; });
  return at == entries.end() ? nullptr : &*at;
}

TEST_F(EditorFixture, ContextMenuUpdatesTheTableOfContentsAtTheCaret) {
  make("Chapter A");
  // A heading gives the table of contents something to list. The caret then goes to its start, so
  // that the table is inserted ahead of the heading and the last block lies past it.
  ASSERT_TRUE(editor->run_command("para.style", JsonValue{{"style", "Heading1"}}));
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  {
    auto toc = editor->run_command("references.toc", JsonValue{{"levels", 3}});
    ASSERT_TRUE(toc);
    // With the levels given, the command is expected to run at once and not to ask through a
    // dialog; its result is printed if one did open.
    ASSERT_FALSE(editor->dialog) << *toc;
  }
  // The caret on an entry of the table of contents, which holds no field.
  const std::size_t blocks = session().document().body.size();
  // Block 2 is used next as an entry of the table, and the last block as a place outside it, so
  // there must be at least three.
  ASSERT_GE(blocks, 3u);
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(2, 0)));
  // With no field selected, "Update Field" can come only from the caret being in the table of
  // contents.
  ASSERT_TRUE(session().selected_fields().empty());
  auto entries = context_menu_entries(*editor);
  const ContextEntry* update = entry_labelled(entries, "Update Field");
  ASSERT_NE(update, nullptr);
  // The label is the same as for ordinary fields, where it runs references.updateFields; the
  // command is what tells the two apart.
  EXPECT_EQ(update->command, "references.updateToc");
  EXPECT_TRUE(update->separator_before);
  const ContextEntry* remove = entry_labelled(entries, "Remove Table of Contents");
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->command, "references.removeToc");
  // Past the table of contents: neither entry.
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(blocks - 1, 0)));
  // Replaces the list, so the pointers update and remove no longer point to valid entries and are
  // not used after this.
  entries = context_menu_entries(*editor);
  EXPECT_EQ(entry_labelled(entries, "Update Field"), nullptr);
  EXPECT_EQ(entry_labelled(entries, "Remove Table of Contents"), nullptr);
  // The link and comment entries are always there; the alt text only on an
  // object or in a table.
  EXPECT_NE(entry_labelled(entries, "Link…"), nullptr);
  EXPECT_NE(entry_labelled(entries, "New Comment"), nullptr);
  EXPECT_EQ(entry_labelled(entries, "View Alt Text…"), nullptr);
}

TEST_F(EditorFixture, ContextMenuActsOnTheFieldsTheSelectionTouches) {
  make("x");
  ASSERT_TRUE(editor->run_command("insert.field", JsonValue{{"instr", "AUTHOR"}, {"result", "me"}}));
  // The inserted field has to be touched by the selection; selecting everything makes sure of it
  // wherever the insertion left the caret.
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  ASSERT_FALSE(session().selected_fields().empty());
  auto entries = context_menu_entries(*editor);
  struct Case {
    std::string_view label, command;
  };
  for (const Case c : {Case{"Update Field", "references.updateFields"}, Case{"Edit Field…", "fields.setCode"},
                       Case{"Toggle Field Codes", "fields.toggleCode"}}) {
    SCOPED_TRACE(c.label);
    const ContextEntry* e = entry_labelled(entries, c.label);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->command, c.command);
  }
  EXPECT_EQ(entry_labelled(entries, "Remove Table of Contents"), nullptr);
}

TEST_F(EditorFixture, ContextMenuOffersAltTextInATable) {
  make();
  ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
  // Inserting the table leaves the caret in one of its cells, which the entry depends on; this
  // checks it before the menu is built.
  ASSERT_TRUE(tavix::word::path_enclosing_cell(session().selection().focus.path));
  const auto entries = context_menu_entries(*editor);
  const ContextEntry* alt = entry_labelled(entries, "View Alt Text…");
  ASSERT_NE(alt, nullptr);
  EXPECT_EQ(alt->command, "view.altTextPane");
  EXPECT_EQ(alt->args, (JsonValue{{"value", true}}));
}

TEST_F(EditorFixture, WhileAnEquationIsEditedTheMenuHoldsItsActionsOnly) {
  make("x");
  ASSERT_TRUE(editor->run_command("insert.equation", JsonValue{{"linear", "a/b"}}));
  // Inserting the equation also begins editing it; the menu is a different one for as long as that
  // lasts.
  ASSERT_TRUE(session().equation_edit());
  const auto entries = context_menu_entries(*editor);
  const auto names = labels(entries);
  EXPECT_EQ(std::find(names.begin(), names.end(), "Cut"), names.end());
  const auto form = std::find_if(entries.begin(), entries.end(), [](const ContextEntry& e) { return e.command == "equation.display"; });
  ASSERT_NE(form, entries.end());
  // The entry's label depends on the form the equation has now, and either is accepted. The
  // argument must agree with it: true when the label offers the display form, false otherwise.
  EXPECT_EQ(form->args, (JsonValue{{"value", form->label == "Change to Display"}}));
  // The entry needs a separator only if something stands above it.
  EXPECT_TRUE(form->separator_before || form == entries.begin());
  for (std::string_view label : {"Professional", "Linear", "Equation Number", "Close Equation"})
    EXPECT_NE(entry_labelled(entries, label), nullptr) << label;
  EXPECT_EQ(names.back(), "Close Equation");
  run_context_entry(*editor, *entry_labelled(entries, "Close Equation"));
  EXPECT_FALSE(session().equation_edit());
}

TEST_F(EditorFixture, ContextMenuOpensTheFontDialogAndCloses) {
  make("Ciao");
  // Opens the menu by setting its state directly, without a right click; drawing depends on both
  // the flag and the position.
  editor->canvas.menu_open = true;
  editor->canvas.menu_pos = std::pair{100.f, 100.f};
  FrameDriver d;
  d.draw = [&](Ui& ui) { draw_canvas_context_menu(ui, *editor); };
  // One frame has to be drawn before text can be looked up, since the entry's place comes from
  // what was drawn.
  d.frame();
  ASSERT_TRUE(d.text_at("Font…"));
  EXPECT_TRUE(d.shows("Ctrl+C"));  // shortcuts beside their entries
  const ImVec2 at = *d.text_at("Font…");
  // Two pixels in from where the text was found, so the press falls on the entry and not on its
  // edge.
  d.click({at.x + 2, at.y + 2});
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "font");
  EXPECT_FALSE(editor->canvas.menu_open);
  // A press outside closes it without running anything.
  editor->dialog.reset();
  editor->canvas.menu_open = true;
  // Far from the menu, which still opens at (100, 100).
  d.click({900, 900});
  EXPECT_FALSE(editor->canvas.menu_open);
  EXPECT_FALSE(editor->dialog);
}

}  // namespace
}  // namespace tavix::word::ui
