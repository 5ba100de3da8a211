/*
 * Checks where paragraphs, page breaks, workbook blocks, figures and typed text land on the active
 * page, and what the block handle and the picture texture cache do. A test fills the page, places
 * a caret or a sheet selection, calls one insertion function, then compares the block order, the
 * undo stack, the cursor and the status line. The place of insertion comes from shared state in
 * the application: the focused paragraph and its selection, or the current block when no text has
 * the keyboard. Finding that place can itself split a paragraph, so a test that reuses the page
 * has to rebuild it first.
 */
#include "src/pageview/insert_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/doc/workbook_blocks.h"
#include "src/pageview/figure_view.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "common/image/tests/test_png.h"

namespace tavix {
namespace {

// GoogleTest builds a new fixture for each test, so the application state starts afresh there.
// Within a test it carries over from one page() call to the next.
class InsertBlocksTest : public ::testing::Test {
 protected:
  // The active page holds one paragraph per text ("" for a page break).
  void page(std::vector<std::string> texts) {
    // Blocks alone are replaced. Focus, selections, current_block and the undo stack keep their
    // values, so later steps of a test reset those that matter to them.
    app.document.blocks.clear();
    // The text "|" makes a page break; an empty string makes an empty paragraph.
    for (const std::string& t : texts)
      app.document.blocks.push_back(t == "|" ? doc::DocBlock{doc::PageBreak{}} : doc::DocBlock::paragraph(t));
  }
  // Block i must exist and be a text block, since the result of text() is dereferenced unchecked.
  uint64_t id_at(std::size_t i) const { return app.document.blocks[i].text()->id; }
  // The blocks as texts, "|" for a page break, "#" for a workbook block.
  std::vector<std::string> shape() const {
    std::vector<std::string> out;
    for (const doc::DocBlock& b : app.document.blocks) {
      // The kinds are tried in turn, and "?" stands for one that fits none of them. A workbook
      // block is shown by its first sheet, so it must have at least one.
      if (const doc::TextBlock* t = b.text()) out.push_back(t->text);
      else if (b.sheet() != nullptr) out.push_back("#" + b.sheet()->sheets[0].name);
      else if (b.kind() == doc::DocBlock::Kind::PageBreak) out.push_back("|");
      else out.push_back("?");
    }
    return out;
  }
  // Focus and selection must name the same paragraph to count as a live caret. Equal start and end
  // mean a plain caret without selected text.
  void caret(std::size_t block, std::size_t start, std::size_t end) {
    app.text_focus = id_at(block);
    app.editor_selection = TextRange{id_at(block), start, end};
  }

  Application app = test::quiet_app();
};

// The result is the index at which a new block should be put. For offset 3 in "abcdef" at index 1,
// "abc" stays at 1, "def" becomes block 2, and 2 is returned.
TEST_F(InsertBlocksTest, InsertionPointFollowsTheCaret) {
  struct Case {
    std::string name;
    std::size_t caret;  // in "abcdef", block 1 of three
    std::size_t expected;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"start of a text: before it", 0, 1, {"x", "abcdef", "y"}},
      {"inside: between the halves", 3, 2, {"x", "abc", "def", "y"}},
      {"end: after it", 6, 2, {"x", "abcdef", "y"}},
      {"past the end: after it", 99, 2, {"x", "abcdef", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for each case because the split in the second one changes the page.
    page({"x", "abcdef", "y"});
    caret(1, c.caret, c.caret);
    EXPECT_EQ(insertion_point(app), c.expected);
    EXPECT_EQ(shape(), c.after);
  }
  // The split half is a new paragraph; the caret's paragraph keeps its id.
  page({"abcdef"});
  // Read before the split, so the comparison shows which half kept its identity.
  const uint64_t id = id_at(0);
  caret(0, 3, 3);
  insertion_point(app);
  EXPECT_EQ(id_at(0), id);
  EXPECT_NE(id_at(1), id);

  // An empty paragraph: after it. No caret, or the keyboard on a sheet: one
  // after the current block, at most the end.
  page({""});
  // Offset 0 is both the start and the end of an empty text. The end rule wins, giving 1 and not
  // 0.
  caret(0, 0, 0);
  EXPECT_EQ(insertion_point(app), 1u);
  page({"a", "b", "c"});
  caret(1, 0, 0);
  app.sheet_active = true;
  // With the sheet active the current block decides: 0 + 1 = 1.
  app.current_block = 0;
  EXPECT_EQ(insertion_point(app), 1u);
  app.text_focus.reset();
  app.sheet_active = false;
  // 7 + 1 would lie beyond the page, so the result is held to its three blocks.
  app.current_block = 7;
  EXPECT_EQ(insertion_point(app), 3u);
}

// Offsets come back ordered and within the paragraph's length. The editor's range is used when its
// paragraph has the focus, otherwise the kept text_selection.
TEST_F(InsertBlocksTest, SelectionComesFromTheEditorOrTheKeptRange) {
  page({"abcdef", "xy"});
  const uint64_t a = id_at(0), b = id_at(1);
  EXPECT_EQ(app.paragraph_selection(a), (std::pair<std::size_t, std::size_t>{6, 6}));  // nothing: the end
  // Start 4 lies after end 1, as in a selection made backwards.
  app.text_selection = TextRange{a, 4, 1};
  EXPECT_EQ(app.paragraph_selection(a), (std::pair<std::size_t, std::size_t>{1, 4}));  // kept, ordered
  app.text_focus = a;
  // Both ranges now name this paragraph, and the focused editor's one is taken. Its end 9 is cut
  // to the length 6.
  app.editor_selection = TextRange{a, 2, 9};
  EXPECT_EQ(app.paragraph_selection(a), (std::pair<std::size_t, std::size_t>{2, 6}));  // live, limited
  // Neither range names the second paragraph, so its end, 2, is returned. An id that no block has
  // gives 0, 0.
  EXPECT_EQ(app.paragraph_selection(b), (std::pair<std::size_t, std::size_t>{2, 2}));
  EXPECT_EQ(app.paragraph_selection(999999), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST_F(InsertBlocksTest, ANonTextBlockIsAlwaysFollowedByAParagraph) {
  // Mid-paragraph: the break goes between the halves; the tail follows it.
  page({"abcdef"});
  caret(0, 3, 3);
  // Cleared so that the check below can show that this insertion asks for no cursor: the tail
  // "def" already serves as the following paragraph.
  app.pending_cursor.reset();
  // The returned index is where the block landed. Split and insertion together count as one undo
  // step.
  EXPECT_EQ(insert_block(app, doc::DocBlock{doc::PageBreak{}}), 1u);
  EXPECT_EQ(shape(), (std::vector<std::string>{"abc", "|", "def"}));
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_EQ(app.current_block, 1u);
  EXPECT_FALSE(app.pending_cursor);

  // At the end of the last paragraph: an empty paragraph is added after it
  // and takes the cursor.
  page({"abc"});
  caret(0, 3, 3);
  insert_block(app, doc::DocBlock{doc::PageBreak{}});
  ASSERT_EQ(shape(), (std::vector<std::string>{"abc", "|", ""}));
  EXPECT_EQ(app.pending_cursor, (TextRange{id_at(2), 0, 0}));

  // A paragraph inserted takes the cursor itself; the rule of a following
  // paragraph holds for it too.
  page({"abc", "|"});
  // Without focus and selection, current_block 0 decides and the paragraph goes to index 1. The
  // page break behind it is not text, so an empty paragraph is put between them.
  app.text_focus.reset();
  app.editor_selection.reset();
  app.current_block = 0;
  insert_block(app, doc::DocBlock::paragraph("new"));
  EXPECT_EQ(shape(), (std::vector<std::string>{"abc", "new", "", "|"}));
  EXPECT_EQ(app.pending_cursor, (TextRange{id_at(1), 0, 0}));

  // Undo gives the page back as it was, split paragraph included.
  page({"abcdef"});
  app.undo_stack.clear();
  caret(0, 3, 3);
  insert_block(app, doc::DocBlock{doc::PageBreak{}});
  // One undo must revert the split as well, so the snapshot has to be taken before the insertion
  // point is looked up.
  app.undo();
  EXPECT_EQ(shape(), (std::vector<std::string>{"abcdef"}));
}

TEST_F(InsertBlocksTest, WorkbookBlockWithANewSheet) {
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1", "Foglio2"}, 5, 4));
  // This drops the block just added, yet the sheet inserted below is still named Foglio3, while
  // the title Cartella1 is used again.
  page({"abcdef"});
  caret(0, 3, 3);
  // Sizes out of range are limited, not refused: 0 rows become 1 and 40 columns become 26.
  app.new_sheet_rows = 0;
  app.new_sheet_cols = 40;
  // A title of blanks counts as none, so a free one is chosen.
  app.new_block_title = "  ";
  insert_workbook_with_free_name(app);
  EXPECT_EQ(shape(), (std::vector<std::string>{"abc", "#Foglio3", "def"}));
  // This reference points into the block list and is valid until the page is rebuilt further down.
  const doc::WorkbookBlock& wb = *app.document.blocks[1].sheet();
  EXPECT_EQ(wb.sheets[0].rows, 1u);
  EXPECT_EQ(wb.sheets[0].cols, 26u);
  EXPECT_EQ(wb.title, "Cartella1");  // the old block was removed with the page: the title is free again
  ASSERT_TRUE(app.sheet_selection);
  EXPECT_EQ(app.sheet_selection->sheet, "Foglio3");
  EXPECT_EQ(app.sheet_selection->row, 0u);
  EXPECT_TRUE(app.sheet_active);
  EXPECT_EQ(app.current_block, 1u);
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_EQ(app.status_text,
            "Cartella inserita con il foglio Foglio3. Con + sotto la griglia aggiungi altri fogli; nelle formule usa "
            "Foglio3!A1.");
  // After an insertion the fields already hold the next names to propose.
  EXPECT_EQ(app.new_sheet_name, "Foglio4");
  EXPECT_EQ(app.new_block_title, "Cartella2");

  // At the end of the page an empty paragraph follows the block.
  page({"x"});
  // The first insertion left the sheet active and current_block at 1. Both are set back so that
  // the new block lands after "x".
  app.text_focus.reset();
  app.sheet_active = false;
  app.current_block = 0;
  // The blanks around the name are trimmed before it is used.
  app.new_sheet_name = " Dati ";
  app.new_block_title = "Conti";
  insert_workbook_block(app);
  EXPECT_EQ(shape(), (std::vector<std::string>{"x", "#Dati", ""}));
  EXPECT_EQ(app.document.blocks[1].sheet()->title, "Conti");
}

// The name has to be checked before the insertion point is looked up, because that lookup would
// already split "abcdef" at offset 3.
TEST_F(InsertBlocksTest, ARefusedSheetNameInsertsNothing) {
  struct Case {
    std::string name;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{"Foglio 3", "Il nome non può contenere spazi."},
                                         {"   ", "Il nome non può essere vuoto."}}) {
    SCOPED_TRACE(c.name);
    page({"abcdef"});
    caret(0, 3, 3);
    app.new_sheet_name = c.name;
    // Compared with the count before the call, so the check holds whatever steps exist already.
    const std::size_t undo = app.undo_stack.size();
    insert_workbook_block(app);
    EXPECT_EQ(app.status_text, c.message);
    EXPECT_EQ(shape(), (std::vector<std::string>{"abcdef"}));  // not even split
    EXPECT_EQ(app.undo_stack.size(), undo);
    EXPECT_TRUE(app.document.workbook().sheet_names().empty());
  }
}

TEST_F(InsertBlocksTest, TextGoesToTheCellEditorOrTheCaretOrNowhere) {
  page({"abcdef"});
  insert_text(app, "x");
  EXPECT_EQ(app.status_text, "Fai clic nel testo dove vuoi inserire.");
  EXPECT_EQ(shape(), (std::vector<std::string>{"abcdef"}));
  EXPECT_TRUE(app.undo_stack.empty());

  app.text_focus = id_at(0);
  // The paragraph has the focus but no editor range, so the kept range 1 to 3 is replaced: "bc"
  // gives way to "€é". The cursor lands at 1 + 2 = 3, so offsets count characters, not UTF-8
  // bytes.
  app.text_selection = TextRange{id_at(0), 1, 3};
  insert_text(app, "€é");
  EXPECT_EQ(shape(), (std::vector<std::string>{"a€édef"}));
  EXPECT_EQ(app.pending_cursor, (TextRange{id_at(0), 3, 3}));
  EXPECT_EQ(app.undo_stack.size(), 1u);

  ASSERT_TRUE(app.document.add_sheets(1, "C", {"Foglio1"}, 5, 4));
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  // The text focus is still set, but an active sheet takes precedence. The first call starts the
  // cell edit with the text and the second appends to it.
  app.sheet_active = true;
  insert_text(app, "05/03/2027");
  EXPECT_EQ(app.cell_edit.text(), "05/03/2027");
  EXPECT_TRUE(app.cell_edit.active());
  insert_text(app, "!");
  EXPECT_EQ(app.cell_edit.text(), "05/03/2027!");
  EXPECT_TRUE(app.cell_edit.focus_requested());
}

TEST_F(InsertBlocksTest, HandleMovesAndDeletes) {
  page({"a", "b", "c"});
  app.undo_stack.clear();
  apply_handle_answer(app, 0, HandleAnswer::Up);  // past the top: nothing, no undo step
  EXPECT_EQ(shape(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(app.undo_stack.empty());
  // current_block follows the moved block, here from 0 to 1.
  apply_handle_answer(app, 0, HandleAnswer::Down);
  EXPECT_EQ(shape(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(app.current_block, 1u);
  // The last block cannot go further down, so the count stays at the one step of the move above.
  apply_handle_answer(app, 2, HandleAnswer::Down);
  EXPECT_EQ(app.undo_stack.size(), 1u);
  apply_handle_answer(app, 1, HandleAnswer::Delete);
  EXPECT_EQ(shape(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(app.current_block, 0u);

  // Deleting a workbook block that shows the selected sheet drops the selection.
  ASSERT_TRUE(app.document.add_sheets(1, "C", {"Foglio1"}, 5, 4));
  // The workbook block went in at index 1, the one deleted below.
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  // The title edit refers to its block by index. If it outlived the deletion, index 1 would mean
  // the paragraph "c".
  app.title_edit = std::pair<std::size_t, std::string>{1, "x"};
  apply_handle_answer(app, 1, HandleAnswer::Delete);
  EXPECT_FALSE(app.sheet_selection);
  EXPECT_FALSE(app.title_edit);
  EXPECT_EQ(shape(), (std::vector<std::string>{"b", "c"}));
}

// Day and month are padded to two digits; a year longer than four digits is written in full.
TEST_F(InsertBlocksTest, DatesAreWrittenDayMonthYear) {
  EXPECT_EQ(date_text({2027, 3, 5}), "05/03/2027");
  EXPECT_EQ(date_text({2028, 12, 31}), "31/12/2028");
  EXPECT_EQ(date_text({12345, 1, 1}), "01/01/12345");
}

TEST_F(InsertBlocksTest, ShapesAndIconsGoIntoTheTextSelected) {
  page({"abcdef"});
  caret(0, 3, 3);
  app.sheet_active = false;
  insert_shape_in_text(app, "textBox");
  ASSERT_EQ(app.document.blocks.size(), 3u);
  // std::get throws if the block is no figure, which fails the test. The reference points into the
  // block list, so it is used before the next insertion and not after.
  const auto& box = std::get<doc::Figure>(app.document.blocks[1].data);
  EXPECT_EQ(std::get<doc::FigShape>(box.kind).text, "Testo (doppio clic per modificare)");
  EXPECT_EQ(app.selected_figure, box.id);
  EXPECT_EQ(shape()[2], "def");

  // The interface language is set outside the application object, so it is put back right after
  // the call. Otherwise later tests would run in English.
  set_ui_language(FormulaLang::En);
  app.text_focus.reset();
  // Without a focused text the icon goes after block 1, to index 2.
  app.current_block = 1;
  insert_icon_in_text(app, "star");
  set_ui_language(FormulaLang::It);
  const auto& icon = std::get<doc::Figure>(app.document.blocks[2].data);
  EXPECT_EQ(std::get<doc::FigIcon>(icon.kind).name, "star");  // the same name in either language
  EXPECT_EQ(app.selected_figure, icon.id);
  EXPECT_EQ(app.undo_stack.size(), 2u);
}

TEST_F(InsertBlocksTest, PicturesFromFilesOrARefusal) {
  page({"abc"});
  caret(0, 3, 3);
  const std::string dir = ::testing::TempDir();
  const std::string text_file = dir + "/not_a_picture.txt";
  FILE* f = std::fopen(text_file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("hello", f);
  std::fclose(f);
  // A refusal leaves page and undo stack as they were: no empty paragraph is added either.
  insert_picture_from_path(app, text_file);
  EXPECT_EQ(app.status_text, "Il file non è un'immagine che Tavix sa leggere (PNG, JPEG, GIF, BMP).");
  EXPECT_EQ(shape(), (std::vector<std::string>{"abc"}));
  insert_picture_from_path(app, dir + "/missing.png");
  EXPECT_EQ(app.status_text, file_error_text(ENOENT));
  EXPECT_EQ(shape(), (std::vector<std::string>{"abc"}));
  EXPECT_TRUE(app.undo_stack.empty());

  // A 1 x 1 GIF becomes a selected figure after the caret's paragraph.
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
                               0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
  const std::string gif_file = dir + "/dot.gif";
  f = std::fopen(gif_file.c_str(), "wb");
  std::fwrite(gif, 1, sizeof gif, f);
  std::fclose(f);
  insert_picture_from_path(app, gif_file);
  // The three blocks are "abc", the figure and the empty paragraph that follows it.
  ASSERT_EQ(app.document.blocks.size(), 3u);
  const auto* fig = std::get_if<doc::Figure>(&app.document.blocks[1].data);
  ASSERT_NE(fig, nullptr);
  EXPECT_EQ(std::get<doc::FigImage>(fig->kind).mime, "image/gif");
  EXPECT_FLOAT_EQ(fig->width, 0.75f);
  EXPECT_EQ(app.selected_figure, fig->id);
}

// Uploads nothing but counts: each texture a new id.
class CountingTextures final : public Textures {
 public:
  // The counter goes up before it is used, so the first id is 1 and a successful upload differs
  // from the null texture.
  std::expected<ImTextureID, std::string> upload_rgba(int, int, std::span<const std::uint8_t>) override {
    return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(++made));
  }
  void free_texture(ImTextureID) override { ++freed; }
  int made = 0;
  int freed = 0;
};

TEST(SheetPictureTextures, OnePerPictureAndBytesFailuresRetried) {
  // Declared outside the inner scope because the cache keeps a plain pointer to it and must be
  // destroyed first.
  CountingTextures uploader;
  {
    FigureTextures cache;
    cache.uploader = &uploader;
    Image a;
    a.id = 3;
    a.data = PictureBytes(test_png::solid(4, 3, {255, 0, 0, 255}));
    ImTextureID first = sheet_picture_texture(cache, a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sheet_picture_texture(cache, a), first);  // made once
    const Image copy = a;                                // the same shared bytes
    EXPECT_EQ(sheet_picture_texture(cache, copy), first);
    // The same id with replaced bytes: a texture of its own.
    Image replaced = a;
    // The id stays 3, so the cache has to tell pictures apart by their bytes too.
    replaced.data = PictureBytes(test_png::solid(4, 3, {0, 0, 255, 255}));
    EXPECT_NE(sheet_picture_texture(cache, replaced), first);
    EXPECT_EQ(uploader.made, 2);
    // Bytes that are no picture: none, and tried again each time.
    Image broken;
    broken.id = 4;
    broken.data = PictureBytes({1, 2, 3});
    // Two calls with unreadable bytes must add two decodes, which shows that a failure is not
    // remembered.
    const std::size_t decodes = cache.decodes;
    EXPECT_EQ(sheet_picture_texture(cache, broken), nullptr);
    EXPECT_EQ(sheet_picture_texture(cache, broken), nullptr);
    EXPECT_EQ(cache.decodes, decodes + 2);
  }
  // Read after the cache has gone out of scope: both textures made were given back.
  EXPECT_EQ(uploader.freed, 2);
}

}  // namespace
}  // namespace tavix
