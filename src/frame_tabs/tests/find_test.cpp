/*
 * Exercises finding and replacing over a document that mixes paragraphs and workbook blocks, first
 * by direct calls and then through the window's buttons and keys. The options sit in app.find and
 * the current occurrence in app.find_match; find_next goes on from that occurrence, stores the
 * next one there and updates the cursor or sheet selection and the status text. An occurrence is a
 * block index plus a position, counted in characters for text and in cells for a workbook. The
 * replace calls work from the same state, so the options must be set before them. Tests that
 * switch the interface language put Italian back.
 */
#include "src/app/find.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "src/app/app.h"
#include "src/frame_tabs/shortcuts.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "common/text/utf8.h"
#include "src/app/translate.h"

namespace tavix {
namespace {

// An application whose active page holds the given paragraphs.
Application app_with_paragraphs(const std::vector<std::string>& texts) {
  Application app = test::quiet_app();
  // The blocks the application starts with are dropped, so a block's index in the document equals
  // the paragraph's index in `texts`.
  app.document.blocks.clear();
  for (const std::string& t : texts) app.document.blocks.push_back(doc::DocBlock::paragraph(t));
  return app;
}

// The block must be a paragraph: the result of text() is dereferenced unchecked.
std::string paragraph(const Application& app, std::size_t block) { return app.document.blocks[block].text()->text; }

// Sets the options only. app.find_match keeps its value, so a second search in the same
// application goes on from the old occurrence unless the test resets it.
void search(Application& app, std::string what, bool match_case = false) {
  app.find.find_text = std::move(what);
  app.find.match_case = match_case;
}

// Positions found in folded text are used on the original text, so the fold must keep the
// character count. Even the invalid byte \xFF becomes exactly one U+FFFD.
TEST(FindFold, FoldsOneCharacterForOne) {
  const auto f = [&](const auto& text, const auto& match_case) { return find_fold(text, match_case); };
  expect_calls<std::string, bool, std::u32string>(f, {
      {"AbC", false, U"abc"},
      {"AbC", true, U"AbC"},
      // Full lower-casing makes two characters of "İ"; the fold keeps one.
      {"\u0130x", false, U"ix"},
      {"\u00C0\u00DF", false, U"\u00E0\u00DF"},
      {"\xFFz", false, U"\uFFFDz"},
  });
  EXPECT_TRUE(find_contains("Totale IVA", "iva", false));
  EXPECT_FALSE(find_contains("Totale IVA", "iva", true));
  // An empty text counts as contained in everything, which is why the requests below have to stop
  // on an empty find text by themselves.
  EXPECT_TRUE(find_contains("x", "", false));
}

// In "abab" the occurrences are 0 and 2, and the third call wraps back to 0. The false result
// means the occurrence is not in a cell; find_next returns true for cells, as the FindCells tests
// show.
TEST(FindNext, WalksAParagraphThenWrapsToTheStart) {
  Application app = app_with_paragraphs({"abab"});
  search(app, "ab");
  const uint64_t expected[] = {0, 2, 0};
  for (uint64_t position : expected) {
    EXPECT_FALSE(find_next(app));
    ASSERT_TRUE(app.find_match);
    EXPECT_EQ(app.find_match->position, position);
  }
  const uint64_t id = app.document.blocks[0].text()->id;
  // The range runs from the first character to one past the last, so "ab" at 0 gives 0 to 2 and
  // the found word is selected.
  EXPECT_EQ(app.pending_cursor, (TextRange{id, 0, 2}));
  EXPECT_EQ(app.status_text, "Trovato «ab».");
  EXPECT_FALSE(app.sheet_active);
}

TEST(FindNext, ContinuesFromTheLastBlockInTheFirst) {
  Application app = app_with_paragraphs({"uno x", "due", "tre x"});
  search(app, "x");
  // Starting from the "x" of "tre x", the last block, the search has nothing left ahead and goes
  // on in block 0, where "uno x" has its "x" at 4.
  app.find_match = FindMatch{2, 4};
  find_next(app);
  EXPECT_EQ(app.find_match, (FindMatch{0, 4}));
  // The block of the current occurrence is searched once more from its start.
  app = app_with_paragraphs({"x due x"});
  search(app, "x");
  // With a single block, nothing follows position 6, so the only other occurrence, at 0, lies
  // before the starting point in the same block.
  app.find_match = FindMatch{0, 6};
  find_next(app);
  EXPECT_EQ(app.find_match, (FindMatch{0, 0}));
}

TEST(FindNext, PositionsFitTheOriginalTextWhenLowerCaseIsLonger) {
  // Lower-cased in full, "İİ" is four characters long and "ab" would be
  // found at 4, past the text's own "ab" at 2.
  Application app = app_with_paragraphs({"\u0130\u0130AB"});
  search(app, "ab");
  find_next(app);
  ASSERT_TRUE(app.find_match);
  EXPECT_EQ(app.find_match->position, 2u);
  EXPECT_EQ(app.pending_cursor->start, 2u);
  // The end is 2 + 2, counted in characters of the original text; in UTF-8 bytes the same "AB"
  // would start at 4, since each "İ" takes two.
  EXPECT_EQ(app.pending_cursor->end, 4u);
}

TEST(FindNext, NothingFoundClearsTheOccurrence) {
  Application app = app_with_paragraphs({"abc"});
  search(app, "zz");
  // A leftover occurrence is planted so that the failed search has something to clear.
  app.find_match = FindMatch{0, 0};
  find_next(app);
  EXPECT_FALSE(app.find_match);
  EXPECT_EQ(app.status_text, "«zz» non trovato.");
  search(app, "ABC", true);
  find_next(app);
  EXPECT_FALSE(app.find_match);
}

// Block 0 is text, block 1 a workbook with two entries of 10 rows by 5 columns, block 2 text
// again. A cell's position is entry * 1'000'000 + row * 5 + column, so positions grow entry by
// entry, then row by row.
class FindCells : public ::testing::Test {
 protected:
  void SetUp() override {
    app.document.blocks.clear();
    app.document.blocks.push_back(doc::DocBlock::paragraph("testo"));
    ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1", "Foglio2"}, 10, 5));
    app.document.blocks.push_back(doc::DocBlock::paragraph("fine"));
  }
  Application app = test::quiet_app();
};

TEST_F(FindCells, PositionsCountEntriesRowsAndColumns) {
  ASSERT_TRUE(app.document.set_cell("Foglio1", 2, 3, "Mela"));
  ASSERT_TRUE(app.document.set_cell("Foglio2", 0, 0, "mela rossa"));
  // Outside the 10 x 5 cells the block shows: never found.
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 7, "mela"));
  search(app, "mela");
  EXPECT_TRUE(find_next(app));
  // Row 2, column 3 of the first entry is 2 * 5 + 3 = 13, the cell the status text calls D3
  // because rows and columns count from 0 here.
  EXPECT_EQ(app.find_match, (FindMatch{1, 2 * 5 + 3}));
  EXPECT_EQ(app.sheet_selection, (ActiveSelection{"Foglio1", 2, 3, 2, 3}));
  EXPECT_TRUE(app.sheet_active);
  EXPECT_EQ(app.cell_edit.text(), "Mela");
  EXPECT_EQ(app.status_text, "Trovato «mela» in Foglio1!D3.");

  EXPECT_TRUE(find_next(app));
  // A1 of the second entry: 1 * 1'000'000 + 0. The search also has to bring that entry to the
  // front, or the selected cell would be on a hidden tab.
  EXPECT_EQ(app.find_match, (FindMatch{1, 1'000'000}));
  EXPECT_EQ(app.document.blocks[1].sheet()->active, 1u);
  EXPECT_EQ(app.sheet_selection->sheet, "Foglio2");
  EXPECT_EQ(app.status_text, "Trovato «mela» in Foglio2!A1.");

  // The way round passes blocks 2 and 0, "fine" and "testo", which do not hold the word.
  EXPECT_TRUE(find_next(app));  // round again to the first sheet
  EXPECT_EQ(app.find_match, (FindMatch{1, 13}));
}

TEST_F(FindCells, MatchesTheShownTextOfNumbersAndFormulas) {
  // The typed formula does not contain "42"; only its result does.
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "=20+22"));
  search(app, "42");
  EXPECT_TRUE(find_next(app));
  EXPECT_EQ(app.find_match, (FindMatch{1, 0}));
}

// A cell is found by the text the grid shows in the interface's language:
// in Italian the number 1234.5 shows "1234,5" and the logical TRUE "VERO",
// so those are found and the engine's own "1234.5" is not.
TEST_F(FindCells, MatchesTheTextTheInterfaceShows) {
  struct Case {
    FormulaLang language;
    std::string_view typed, searched;
    bool found;
  };
  const Case cases[] = {
      {FormulaLang::It, "1234.5", "1234,5", true}, {FormulaLang::It, "1234.5", "34.5", false},
      {FormulaLang::It, "TRUE", "vero", true},     {FormulaLang::It, "=1/4", "0,25", true},
      {FormulaLang::En, "1234.5", "1234.5", true}, {FormulaLang::En, "1234.5", "1234,5", false},
      {FormulaLang::En, "TRUE", "true", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " / " + std::string(c.searched));
    app.set_language(c.language);
    ASSERT_TRUE(app.document.set_cell("Foglio1", 1, 2, std::string(c.typed)));
    // Every case writes the same cell, at 1 * 5 + 2 = 7, so the previous occurrence is dropped to
    // make each search start afresh.
    app.find_match.reset();
    search(app, std::string(c.searched));
    EXPECT_EQ(find_next(app), c.found);
    EXPECT_EQ(app.find_match, c.found ? std::optional<FindMatch>(FindMatch{1, 1 * 5 + 2}) : std::nullopt);
  }
  app.set_language(FormulaLang::It);
}

TEST_F(FindCells, AMissingSheetCountsAsEmptyCells) {
  // Renaming the entry leaves it pointing at a sheet the document does not have. It still takes up
  // its number, so B2 of Foglio2 stays at 1'000'000 + 1 * 5 + 1.
  app.document.blocks[1].sheet()->sheets[0].name = "Sparito";
  ASSERT_TRUE(app.document.set_cell("Foglio2", 1, 1, "x1"));
  search(app, "x1");
  find_next(app);
  EXPECT_EQ(app.find_match, (FindMatch{1, 1'000'000 + 6}));
}

TEST_F(FindCells, ReplaceOneOnACellOnlyMovesOn) {
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "ab"));
  ASSERT_TRUE(app.document.set_cell("Foglio1", 1, 0, "ab"));
  search(app, "ab");
  app.find.replace_text = "zz";
  find_next(app);
  ASSERT_EQ(app.find_match, (FindMatch{1, 0}));
  // With a cell as the current occurrence nothing is written: the search moves from A1 at 0 to A2
  // at 1 * 5 + 0 = 5, without an undo step.
  replace_one(app);
  EXPECT_EQ(app.find_match, (FindMatch{1, 5}));
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "ab");
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.modified);
}

TEST_F(FindCells, ReplaceAllCountsTextAndCells) {
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "banana"));
  ASSERT_TRUE(app.document.set_cell("Foglio2", 3, 1, "ANANAS"));
  app.document.blocks[0].text()->text = "banana";
  // The text was assigned directly, so the formats must be brought back to one per character
  // before anything edits the paragraph.
  app.document.blocks[0].text()->fill_formats();
  search(app, "a");
  app.find.replace_text = "aa";
  replace_all(app);
  EXPECT_EQ(paragraph(app, 0), "baanaanaa");
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "baanaanaa");
  // Text is counted by occurrence, cells by cell: the three "a" of the paragraph give 3, while the
  // two cells give 2 although each holds several.
  EXPECT_EQ(app.status_text, "Sostituzioni: 3 nel testo, 2 nelle celle.");
  // Text and cells share one undo step, so a single undo brings both back.
  EXPECT_EQ(app.undo_stack.size(), 1u);
  app.undo();
  EXPECT_EQ(paragraph(app, 0), "banana");
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "banana");
}

TEST(ReplaceAll, ReplacesEachParagraphFromTheLastOccurrence) {
  struct Case {
    std::string text, what, with;
    bool match_case;
    std::string after;
  };
  const Case cases[] = {
      {"banana", "a", "aa", false, "baanaanaa"},
      {"aaaa", "aa", "b", false, "bb"},  // non-overlapping, left to right
      {"Ab ab AB", "ab", "x", false, "x x x"},
      {"Ab ab AB", "ab", "x", true, "Ab x AB"},
      {"abc", "b", "", false, "ac"},
      // Lower-cased in full this paragraph is longer: left unchanged...
      {"\u0130stanbul a", "a", "o", false, "\u0130stanbul a"},
      // ...unless the case is matched.
      {"\u0130stanbul a", "a", "o", true, "\u0130stonbul o"},
  };
  // The inserted text is not searched again: "a" replaced by "aa" would otherwise never end.
  for (const Case& c : cases) {
    Application app = app_with_paragraphs({c.text});
    search(app, c.what, c.match_case);
    app.find.replace_text = c.with;
    replace_all(app);
    EXPECT_EQ(paragraph(app, 0), c.after) << c.text << " / " << c.what;
    // Formats must stay one per character through every replacement, shorter, longer or empty:
    // "baanaanaa" needs 9.
    EXPECT_EQ(app.document.blocks[0].text()->formats.size(), utf8::count(c.after));
  }
}

// A replace that finds nothing changes nothing: no undo step, and the
// document stays unmodified.
TEST_F(FindCells, AReplaceThatChangesNothingLeavesTheDocumentUnmodified) {
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "banana"));
  app.modified = false;
  search(app, "kiwi");
  app.find.replace_text = "mela";
  replace_all(app);
  EXPECT_EQ(app.status_text, "Sostituzioni: 0 nel testo, 0 nelle celle.");
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.modified);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "banana");
}

TEST(ReplaceAll, WithoutWorkbookBlocksCountsNoCells) {
  // One occurrence in each paragraph adds up to 2 in the status text, which names the cells even
  // when there are none.
  Application app = app_with_paragraphs({"a", "b a"});
  search(app, "a");
  app.find.replace_text = "c";
  replace_all(app);
  EXPECT_EQ(app.status_text, "Sostituzioni: 2 nel testo, 0 nelle celle.");
  EXPECT_TRUE(app.modified);
}

TEST(ReplaceOne, ReplacesTheCurrentOccurrenceAndFindsTheNext) {
  Application app = app_with_paragraphs({"abab"});
  search(app, "ab");
  app.find.replace_text = "xyz";
  find_next(app);
  replace_one(app);
  EXPECT_EQ(paragraph(app, 0), "xyzab");
  // The search goes on after the inserted text: "xyz" fills 0 to 2, so the remaining "ab" is found
  // at 3.
  EXPECT_EQ(app.find_match, (FindMatch{0, 3}));
  EXPECT_EQ(app.undo_stack.size(), 1u);
  // An occurrence that is no longer there is not replaced.
  app.document.blocks[0].text()->replace_range(3, 5, "zz");
  // The occurrence still says position 3, but "zz" stands there now. The text is compared before
  // replacing, so no undo step is added, and the search that follows finds nothing and clears the
  // occurrence.
  replace_one(app);
  EXPECT_EQ(paragraph(app, 0), "xyzzz");
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_FALSE(app.find_match);
}

TEST(FindRequests, AnEmptyFindTextDoesNothing) {
  Application app = app_with_paragraphs({"abc"});
  app.status_text = "prima";
  for (FindRequest r : {FindRequest::Next, FindRequest::One, FindRequest::All}) {
    app.find.request = r;
    EXPECT_FALSE(run_find_request(app));
    // The request is used up even when there is nothing to search for; otherwise it would still be
    // pending at the next call.
    EXPECT_EQ(app.find.request, FindRequest::None);
  }
  EXPECT_EQ(app.status_text, "prima");
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_EQ(paragraph(app, 0), "abc");
}

TEST(FindRequests, WindowTitleFollowsModeAndLanguage) {
  EXPECT_EQ(find_window_title(false), "Trova");
  EXPECT_EQ(find_window_title(true), "Trova e sostituisci");
  // The language is set without an application, so it outlasts this test and has to be set back at
  // the end.
  set_ui_language(FormulaLang::En);
  EXPECT_EQ(find_window_title(false), "Find");
  EXPECT_EQ(find_window_title(true), "Find and replace");
  set_ui_language(FormulaLang::It);
}

TEST(FindRequests, CtrlFOpensFindModeAndCtrlHReplaceMode) {
  Application app = test::quiet_app();
  ShortcutInput in;
  ShortcutOutput out;
  in.presses.push_back({Key::H, true});
  handle_shortcuts(app, in, out);
  EXPECT_TRUE(app.find.open);
  EXPECT_TRUE(app.find.replace_mode);
  // Assigned rather than appended, so the second call sees Ctrl+F alone. The window is already
  // open and only its mode changes.
  in.presses = {{Key::F, true}};
  handle_shortcuts(app, in, out);
  EXPECT_TRUE(app.find.open);
  EXPECT_FALSE(app.find.replace_mode);
}

TEST(FindRequests, ANewDocumentForgetsTheOccurrence) {
  Application app = app_with_paragraphs({"ab"});
  search(app, "ab");
  find_next(app);
  // The occurrence is a block index and a position, which mean nothing in another document.
  app.run_file_action(PendingAction{PendingKind::New});
  EXPECT_FALSE(app.find_match);
}

// --- the window, drawn without a display

class FindWindow : public ::testing::Test, protected test::WindowFrames {
 protected:
  // The base is constructed before `app`, so the drawing function may only run once construction
  // is over; SetUp draws the first frame here. ImGui takes the window's ID from "###" onwards, so
  // the title can change with mode and language and the window stay the same.
  FindWindow() : WindowFrames("###find", ImVec2(8, 6), [this] { draw_find_window(app); }) {}
  void SetUp() override {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = kEnter;
    io.KeyMap[ImGuiKey_Tab] = kTab;
    io.KeyMap[ImGuiKey_KeyPadEnter] = kPadEnter;
    // Opened before the first frame, so that window() has something to return when a test begins.
    app.find.open = true;
    frame();
  }

  // Key indices of the tests' own, which io.KeyMap ties to ImGui's named keys. They must differ
  // from each other; Escape is tied only in the test that uses it.
  static constexpr int kEnter = 13;
  static constexpr int kTab = 9;
  static constexpr int kPadEnter = 14;
  static constexpr int kEscape = 27;

  // A button's ID is the hash of its label as drawn, so the Italian text goes through the
  // translation first. GetID reads up to the terminating null.
  ImGuiID button(std::string_view italian) { return window()->GetID(translate_ui_text(italian).data()); }
  // The field's ID is hashed on top of that of "find_grid", itself hashed on the window's. If the
  // window nests the field differently, this must follow.
  ImGuiID find_field() { return ImHashStr("##find_text", 0, window()->GetID("find_grid")); }

  Application app = app_with_paragraphs({"abab"});
};

TEST_F(FindWindow, ReplaceButtonTurnsReplaceModeOnWithoutSearching) {
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(find_window_title(app.find.replace_mode), "Trova");
  // "ab" is in the paragraph, so a search started by mistake would leave an occurrence and fail
  // the check below.
  app.find.find_text = "ab";
  const std::optional<ImVec2> at = locate(button("Sostituisci…"));
  ASSERT_TRUE(at);
  click(*at);
  EXPECT_TRUE(app.find.replace_mode);
  EXPECT_FALSE(app.find_match);  // no search ran
  EXPECT_EQ(find_window_title(app.find.replace_mode), "Trova e sostituisci");

  // "Trova successivo" searches and leaves the mode as it is.
  const std::optional<ImVec2> next = locate(button("Trova successivo"));
  ASSERT_TRUE(next);
  click(*next);
  EXPECT_EQ(app.find_match, (FindMatch{0, 0}));
  EXPECT_TRUE(app.find.replace_mode);
}

TEST_F(FindWindow, EnterInTheFindFieldAsksForTheNextMatchTabDoesNot) {
  // With the replace field shown, Tab leaves the find field for it.
  app.find.replace_mode = true;
  // Draws the replace field before the find field is located, so the position clicked belongs to
  // the new layout.
  frame();
  const std::optional<ImVec2> field = locate(find_field());
  ASSERT_TRUE(field);
  click(*field);
  ASSERT_EQ(context().ActiveId, find_field());
  type("ba");
  EXPECT_EQ(app.find.find_text, "ba");
  press(kTab);
  EXPECT_NE(context().ActiveId, find_field());
  EXPECT_FALSE(app.find_match);

  click(*field);
  ASSERT_EQ(context().ActiveId, find_field());
  press(kEnter);
  // "ba" begins at character 1 of "abab"; Tab left the field without searching, so this occurrence
  // comes from Enter.
  EXPECT_EQ(app.find_match, (FindMatch{0, 1}));
  EXPECT_EQ(app.status_text, "Trovato «ba».");
}

// Ctrl+F opened the window with the keyboard elsewhere: the text typed
// next went nowhere.
TEST_F(FindWindow, OpeningPutsTheKeyboardInTheFindField) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "Ctrl+H" : "Ctrl+F");
    // No window has the focus and the field is empty, so "ab" can arrive only if open_find moves
    // the keyboard there. The second round does the same with the window already open.
    ImGui::SetWindowFocus(nullptr);
    app.find.find_text.clear();
    frame();
    open_find(app, replace);
    frame();
    frame();
    ASSERT_EQ(context().ActiveId, find_field());
    type("ab");
    EXPECT_EQ(app.find.find_text, "ab");
  }
}

TEST_F(FindWindow, ClosingTheWindowClearsTheFlag) {
  ImGuiWindow* w = window();
  // "#CLOSE" is the ID ImGui gives the close button in a window's title bar.
  const std::optional<ImVec2> close = locate(w->GetID("#CLOSE"));
  ASSERT_TRUE(close);
  click(*close);
  EXPECT_FALSE(app.find.open);
}

TEST_F(FindWindow, EscapeLeavesTheFindFieldThenClosesTheWindow) {
  ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kEscape;
  open_find(app, false);
  frame();
  frame();
  ASSERT_EQ(context().ActiveId, find_field());
  press(kEscape);
  EXPECT_TRUE(app.find.open);  // the field lets go of the keyboard first
  // An ActiveId of 0 means no item holds the keyboard, so the next Escape reaches the window
  // itself.
  EXPECT_EQ(context().ActiveId, 0u);
  press(kEscape);
  EXPECT_FALSE(app.find.open);
  EXPECT_EQ(paragraph(app, 0), "abab");
}

}  // namespace
}  // namespace tavix
