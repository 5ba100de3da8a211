/*
 * Covers the life of pages: checking and proposing names, then adding, switching, renaming and
 * removing pages, and removing blocks. Switching moves block lists between doc.blocks and the
 * stored pages, so the tests put a recognizable text on a page and look for where it ends up.
 * Removal also reaches the workbook: a sheet goes when the last block showing it goes, and
 * formulas that read it are recalculated. Refused operations are checked for their message and, in
 * several tests, for leaving the pages as they were.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/doc/document.h"
#include "src/doc/tests/doc_fixture.h"

namespace tavix::doc {
namespace {

using testing::sheet_block;
using testing::sheet_names;
using testing::workbook_with;

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override { install_default_formula_language(); }
};

std::vector<std::string> page_names(const CompositeDocument& doc) {
  std::vector<std::string> out;
  for (const Page& p : doc.pages) out.push_back(p.name);
  return out;
}

std::vector<Page> pages_named(std::initializer_list<const char*> names) {
  std::vector<Page> out;
  for (const char* n : names) out.push_back(Page{n, {}});
  return out;
}

// One case wraps the name in a no-break space and an ideographic space, written as UTF-8 bytes, so
// trimming has to know more than ASCII white space. Case folding does stop at ASCII, and
// "Riepilògo" is free because the accented letter differs from the plain one.
TEST(PageNames, ValidationTrimsAndComparesWithoutAsciiCase) {
  const std::vector<Page> pages = pages_named({"Documento1", "Riepilogo"});
  const DocError empty{"Il nome della pagina non può essere vuoto.", "The page name cannot be empty."};
  // The message quotes the name as typed, after trimming, and not the existing page's spelling: "
  // riepilogo " is reported as "riepilogo" although the page is called "Riepilogo".
  auto taken = [](const char* n) {
    return DocError{std::string("Esiste già una pagina chiamata ") + n + ".",
                    std::string("A page called ") + n + " already exists."};
  };
  struct Case {
    const char* name;
    // Index of a page left out of the comparison, as a rename needs. With 1, "RIEPILOGO" passes
    // because it meets just itself, while "documento1" still clashes with page 0.
    std::optional<std::size_t> except;
    std::optional<std::string> ok;
    std::optional<DocError> error;
  } cases[] = {
      {"  Vendite\t", std::nullopt, "Vendite", std::nullopt},
      {"\xC2\xA0Vendite\xE3\x80\x80", std::nullopt, "Vendite", std::nullopt},
      {"   ", std::nullopt, std::nullopt, empty},
      {"", 1, std::nullopt, empty},
      {" riepilogo ", std::nullopt, std::nullopt, taken("riepilogo")},
      {"RIEPILOGO", 1, "RIEPILOGO", std::nullopt},
      {"documento1", 1, std::nullopt, taken("documento1")},
      {"Riepilògo", std::nullopt, "Riepilògo", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = validate_page_name(pages, c.name, c.except);
    // Each case sets exactly one of ok and error; the else branch dereferences error without
    // checking, so a new case must keep to that.
    if (c.ok) {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_EQ(*got, *c.ok);
    } else {
      ASSERT_FALSE(got.has_value()) << c.name;
      EXPECT_EQ(got.error(), *c.error) << c.name;
    }
  }
}

TEST(PageNames, NextFreeNameSkipsUsedNamesInAnyCase) {
  // The lowest free number is taken, not the highest plus one: with 1 and 3 in use the answer is
  // 2, and with just 2 in use it is 1.
  EXPECT_EQ(next_free_page_name(pages_named({"Documento1", "documento2"})), "Documento3");
  EXPECT_EQ(next_free_page_name(pages_named({"Documento2"})), "Documento1");
  EXPECT_EQ(next_free_page_name(pages_named({"DOCUMENTO1", "Documento3"})), "Documento2");
}

TEST_F(PagesTest, AddPageGoesAfterTheActivePageAndFailsWithoutChange) {
  CompositeDocument doc = CompositeDocument::new_empty();
  doc.blocks[0].text()->push_text("primo", CharFmt{});
  ASSERT_TRUE(doc.add_page("  Riepilogo "));
  EXPECT_EQ(page_names(doc), (std::vector<std::string>{"Documento1", "Riepilogo"}));
  EXPECT_EQ(doc.active_page, 1u);
  ASSERT_EQ(doc.blocks.size(), 1u);
  EXPECT_EQ(doc.blocks[0].text()->text, "");
  // Adding a page first puts the blocks of the page being left into its own entry, so "primo" is
  // found there and not in doc.blocks.
  EXPECT_EQ(doc.pages[0].blocks[0].text()->text, "primo");

  auto again = doc.add_page("riepilogo");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().italian, "Esiste già una pagina chiamata riepilogo.");
  EXPECT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(doc.add_page("   ").error().italian, "Il nome della pagina non può essere vuoto.");

  // Adding from page 0 inserts at index 1 and pushes Riepilogo to 2. The active index is 1 as
  // before, but now means the new page.
  doc.switch_page(0);
  ASSERT_TRUE(doc.add_page("Mezzo"));
  EXPECT_EQ(page_names(doc), (std::vector<std::string>{"Documento1", "Mezzo", "Riepilogo"}));
  EXPECT_EQ(doc.active_page, 1u);
}

TEST_F(PagesTest, SwitchMovesBlocksAndIgnoresTheActiveOrMissingPage) {
  CompositeDocument doc = CompositeDocument::new_empty();
  ASSERT_TRUE(doc.add_page("Due"));
  doc.blocks[0].text()->push_text("due", CharFmt{});
  const uint64_t id = doc.blocks[0].text()->id;
  // With two pages and index 1 active, these are the active page itself, the first index past the
  // end and one far beyond it. Comparing the block id shows that the block was left in place, not
  // rebuilt with equal text.
  for (std::size_t index : {std::size_t{1}, std::size_t{2}, std::size_t{99}}) {
    doc.switch_page(index);
    EXPECT_EQ(doc.active_page, 1u);
    EXPECT_EQ(doc.blocks[0].text()->id, id);
  }
  doc.switch_page(0);
  EXPECT_EQ(doc.active_page, 0u);
  // A switch empties the entry of the page it shows and fills the entry of the page it leaves; the
  // block keeps its id on the way.
  EXPECT_TRUE(doc.pages[0].blocks.empty());
  EXPECT_EQ(doc.pages[1].blocks[0].text()->id, id);
  doc.switch_page(1);
  EXPECT_EQ(doc.blocks[0].text()->text, "due");
  EXPECT_TRUE(doc.pages[1].blocks.empty());

  // A page whose stored list is empty shows one empty paragraph.
  doc.pages[0].blocks.clear();
  doc.switch_page(0);
  ASSERT_EQ(doc.blocks.size(), 1u);
  EXPECT_EQ(doc.blocks[0].text()->text, "");
}

TEST_F(PagesTest, RenameExceptsTheRenamedPage) {
  CompositeDocument doc = CompositeDocument::new_empty();
  ASSERT_TRUE(doc.add_page("Vendite"));
  // Without the exception this change of letter case would clash with the page's own name.
  EXPECT_TRUE(doc.rename_page(1, "VENDITE"));
  EXPECT_EQ(doc.pages[1].name, "VENDITE");
  // Trimmed to "documento1", the name meets page 0 regardless of case; the refused rename leaves
  // "VENDITE" in place.
  auto clash = doc.rename_page(1, " documento1 ");
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error().english, "A page called documento1 already exists.");
  EXPECT_EQ(doc.pages[1].name, "VENDITE");
  EXPECT_TRUE(doc.rename_page(0, " Inizio "));
  EXPECT_EQ(doc.pages[0].name, "Inizio");
}

TEST_F(PagesTest, RemovePageKeepsTheRightPageActive) {
  // Removing the active page shows the one before it, or the new first page when it was the first.
  // Removing a page before the active one must lower the active index: with C active at 2 and A
  // removed, C stays active at index 1.
  struct Case {
    std::size_t active;
    std::size_t remove;
    std::vector<std::string> left;
    std::string active_name;
  } cases[] = {
      {0, 0, {"B", "C"}, "B"},
      {1, 1, {"A", "C"}, "A"},
      {2, 0, {"B", "C"}, "C"},
      {0, 2, {"A", "B"}, "A"},
      {2, 2, {"A", "B"}, "B"},
  };
  for (const Case& c : cases) {
    CompositeDocument doc = CompositeDocument::new_empty();
    ASSERT_TRUE(doc.rename_page(0, "A"));
    // Each page holds its own name as text, so the checks below can tell whether doc.blocks
    // belongs to the page marked active.
    doc.blocks[0].text()->push_text("A", CharFmt{});
    for (const char* n : {"B", "C"}) {
      ASSERT_TRUE(doc.add_page(n));
      doc.blocks[0].text()->push_text(n, CharFmt{});
    }
    doc.switch_page(c.active);
    ASSERT_TRUE(doc.remove_page(c.remove));
    EXPECT_EQ(page_names(doc), c.left);
    // Stops the test here if the index is out of range, since the next lines use it to read
    // doc.pages.
    ASSERT_LT(doc.active_page, doc.pages.size());
    EXPECT_EQ(doc.pages[doc.active_page].name, c.active_name);
    EXPECT_EQ(doc.blocks[0].text()->text, c.active_name);
    EXPECT_TRUE(doc.pages[doc.active_page].blocks.empty());
  }
}

TEST_F(PagesTest, TheLastPageCannotBeRemoved) {
  CompositeDocument doc = CompositeDocument::new_empty();
  auto r = doc.remove_page(0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (DocError{"Il documento deve avere almeno una pagina.",
                                 "The document must have at least one page."}));
  EXPECT_EQ(doc.pages.size(), 1u);
}

// Page 1 shows Foglio1; page 2 shows Foglio2 and Foglio3 and also Foglio1
// (in another letter case); page 3 shows foglio3.
CompositeDocument shared_sheets() {
  // Page 3 is active on return, so tests that work on another page switch to it or pass its index.
  // The added pages begin with an empty paragraph, which puts their sheet blocks at index 1 and
  // up.
  CompositeDocument doc = CompositeDocument::from_workbook(
      {DocBlock::paragraph(""), sheet_block({"Foglio1"})}, workbook_with({"Foglio1", "Foglio2", "Foglio3"}));
  EXPECT_TRUE(doc.add_page("Due"));
  doc.blocks.push_back(sheet_block({"Foglio2", "Foglio3"}));
  doc.blocks.push_back(sheet_block({"FOGLIO1"}));
  EXPECT_TRUE(doc.add_page("Tre"));
  doc.blocks.push_back(sheet_block({"foglio3"}));
  return doc;
}

TEST_F(PagesTest, RemovingAPageRemovesOnlySheetsNoOtherBlockShows) {
  CompositeDocument doc = shared_sheets();
  doc.workbook_mut().active_sheet = 2;
  const DocSnapshot before = doc.snapshot();
  // Just Foglio2 goes with page 2: Foglio1 is still shown by page 1, and Foglio3 by page 3 under
  // the name "foglio3", which matches without regard to case.
  ASSERT_TRUE(doc.remove_page(1));
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio1", "Foglio3"}));
  // Two sheets remain, so the old active index 2 would lie past the end. It becomes 0, although
  // Foglio3, active before, now stands at 1.
  EXPECT_EQ(doc.workbook().active_sheet, 0u);
  // The snapshot still holds the workbook of its moment.
  EXPECT_EQ(before.workbook->sheets.size(), 3u);

  ASSERT_TRUE(doc.remove_page(1));  // the page showing foglio3, now active
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio1"}));
  EXPECT_EQ(doc.pages.size(), 1u);
}

TEST_F(PagesTest, RemovingAPageRecalculatesFormulasThatReadItsSheets) {
  Workbook wb = workbook_with({"Foglio1", "Foglio3"});
  wb.sheet_mut(0)->set_cell(0, 0, Cell::from_formula(Formula::parse_input("=Foglio3!A1+1")));
  wb.sheet_mut(1)->set_cell(0, 0, Cell::from_value(Value::number(41)));
  // The formula cell was built without a result, so reading 42 below (41 + 1) shows that
  // from_workbook calculates.
  CompositeDocument doc =
      CompositeDocument::from_workbook({DocBlock::paragraph(""), sheet_block({"Foglio1"})}, std::move(wb));
  ASSERT_EQ(doc.workbook().sheet(0)->cell_at(0, 0)->value.as_number(), 42);
  ASSERT_TRUE(doc.add_page("Dati"));
  // The new page is the one place that shows Foglio3, so removing that page takes the sheet out of
  // the workbook.
  doc.blocks.push_back(sheet_block({"Foglio3"}));
  ASSERT_TRUE(doc.remove_page(1));
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio1"}));
  // The formula has lost the sheet it reads. A stale 42 would still be a number and fail here.
  EXPECT_FALSE(doc.workbook().sheet(0)->cell_at(0, 0)->value.is_number());
}

TEST_F(PagesTest, RemovingABlockKeepsSheetsAnotherBlockShowsAndATextBlock) {
  CompositeDocument doc = shared_sheets();
  doc.switch_page(1);
  // Blocks of page 2: the empty paragraph, [Foglio2 Foglio3], [FOGLIO1].
  doc.remove_block(9);
  // Index 9 is past the three blocks, and the call changes nothing.
  EXPECT_EQ(doc.blocks.size(), 3u);
  doc.remove_block(1);
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio1", "Foglio3"}));
  doc.remove_block(0);  // the only text block: a new one comes after the rest
  ASSERT_EQ(doc.blocks.size(), 2u);
  EXPECT_EQ(doc.blocks[0].kind(), DocBlock::Kind::Sheet);
  ASSERT_EQ(doc.blocks[1].kind(), DocBlock::Kind::Text);
  EXPECT_EQ(doc.blocks[1].text()->text, "");
  doc.remove_block(0);  // FOGLIO1 is still shown by page 1
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio1", "Foglio3"}));
  // Page 2 no longer shows Foglio1, so page 1's block is the last one that does and its removal
  // takes the sheet along. Foglio3 survives through page 3, which is not on view.
  doc.switch_page(0);
  doc.remove_block(1);
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio3"}));
}

}  // namespace
}  // namespace tavix::doc
