/*
 * Exercises the document as a whole: how it starts out, how blocks are numbered and classified,
 * how snapshots share and restore state, and how sheets are found through pages. The active page's
 * blocks live in doc.blocks while its entry in doc.pages stays empty, so the tests edit doc.blocks
 * and look in doc.pages for the other pages. Snapshot tests record first, then edit, then compare
 * both by value and by identity of the shared copies. The fixture installs the formula language
 * before each test, because several of them enter formulas through the engine.
 */
#include "src/doc/document.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sheet/engine/execute.h"
#include "src/doc/tests/doc_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix::doc {
namespace {

using testing::sheet_block;
using testing::sheet_names;
using testing::workbook_with;

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { install_default_formula_language(); }
};

TEST_F(DocumentTest, NewDocumentHasOnePageOneEmptyParagraphAndAnEmptyWorkbook) {
  CompositeDocument doc = CompositeDocument::new_empty();
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(doc.pages[0].name, "Documento1");
  // The new paragraph sits in doc.blocks, so the active page's stored list has to be empty;
  // otherwise the same content would have two homes.
  EXPECT_TRUE(doc.pages[0].blocks.empty());
  EXPECT_EQ(doc.active_page, 0u);
  ASSERT_EQ(doc.blocks.size(), 1u);
  ASSERT_NE(doc.blocks[0].text(), nullptr);
  EXPECT_EQ(doc.blocks[0].text()->text, "");
  EXPECT_TRUE(doc.workbook().sheets.empty());
  ASSERT_EQ(doc.engine.windows.size(), 1u);
  EXPECT_EQ(doc.engine.active, 0u);
  EXPECT_EQ(doc.engine.options.user_name, "Tavix");
  EXPECT_EQ(doc.window().title, "Tavix");
  EXPECT_FALSE(doc.window().path.has_value());
  EXPECT_FALSE(doc.window().is_dirty());
}

TEST_F(DocumentTest, BlockIdsAreConsecutiveAcrossKindsAndKeptByCopies) {
  DocBlock a = DocBlock::paragraph("a");
  Figure f;
  WordBlock w;
  DocBlock b = DocBlock::paragraph("b");
  // The three block types draw from one counter in order of construction, so nothing that takes an
  // id may be built between the four declarations above. The checks are relative to the first id
  // because earlier tests in the same process may have used some.
  const uint64_t first = a.text()->id;
  EXPECT_GE(first, 1u);
  EXPECT_EQ(f.id, first + 1);
  EXPECT_EQ(w.id, first + 2);
  EXPECT_EQ(b.text()->id, first + 3);

  // A snapshot's copy names the same block; a split-off tail is a new one.
  CompositeDocument doc = CompositeDocument::from_workbook({a, DocBlock{f}, DocBlock{w}}, workbook_with({}));
  DocSnapshot snap = doc.snapshot();
  EXPECT_EQ(snap.blocks[0].text()->id, first);
  EXPECT_EQ(std::get<Figure>(snap.blocks[1].data).id, first + 1);
  EXPECT_EQ(std::get<WordBlock>(snap.blocks[2].data).id, first + 2);
  // Splitting at 0 still yields a block with a new id. Asking for greater, not equal, leaves room
  // for ids handed out since b was built.
  TextBlock tail = doc.blocks[0].text()->split_off(0);
  EXPECT_GT(tail.id, first + 3);
}

TEST_F(DocumentTest, BlockKindsFollowTheirOrder) {
  // Each block is built from its own type, so if kind() and the alternative held in data get out
  // of step, one of these lines fails.
  EXPECT_EQ(DocBlock::paragraph("").kind(), DocBlock::Kind::Text);
  EXPECT_EQ(sheet_block({"S"}).kind(), DocBlock::Kind::Sheet);
  EXPECT_EQ(DocBlock{PageBreak{}}.kind(), DocBlock::Kind::PageBreak);
  EXPECT_EQ(DocBlock{Figure{}}.kind(), DocBlock::Kind::Figure);
  EXPECT_EQ(DocBlock{WordBlock{}}.kind(), DocBlock::Kind::Word);
}

TEST_F(DocumentTest, SnapshotKeepsTheOldCellAndRestoreBringsItBackWithoutRecalculating) {
  CompositeDocument doc =
      CompositeDocument::from_workbook({DocBlock::paragraph(""), sheet_block({"Foglio1"})}, workbook_with({"Foglio1"}));
  ASSERT_TRUE(execute_command(doc.engine, "cell.set", {{"cell", "A1"}, {"input", "1"}}));
  ASSERT_TRUE(execute_command(doc.engine, "cell.set", {{"cell", "B1"}, {"input", "=A1*10"}}));
  // Looks the cell up through doc.workbook() on each call, since edits and restores swap the
  // workbook; a cell pointer kept from before would not follow. It reads row 0, so column 1 is B1.
  auto value = [&](uint32_t col) { return doc.workbook().sheet(0)->cell_at(0, col)->value.as_number(); };
  ASSERT_EQ(value(1), 10);

  DocSnapshot before = doc.snapshot();
  // Read after the snapshot and before the edit. The check after the restore wants a higher
  // number: going back to old content counts as a change too, and the version does not go back
  // with it.
  const uint64_t version = doc.window().version;
  ASSERT_TRUE(execute_command(doc.engine, "cell.set", {{"cell", "A1"}, {"input", "2"}}));
  doc.blocks.push_back(DocBlock::paragraph("later"));
  EXPECT_EQ(value(0), 2);
  EXPECT_EQ(value(1), 20);
  // The edit copied what the snapshot shares instead of writing it.
  EXPECT_EQ(before.workbook->sheet(0)->cell_at(0, 0)->value.as_number(), 1);
  EXPECT_EQ(before.workbook->sheet(0)->cell_at(0, 1)->value.as_number(), 10);

  // The raw pointer stays valid to the end of the test because before keeps the workbook alive.
  // Finding the same address after the restore shows that the recorded workbook itself came back,
  // with its stored result 10 in B1.
  const Workbook* old = before.workbook.get();
  doc.restore(before);
  EXPECT_EQ(doc.window().workbook.get(), old);
  EXPECT_EQ(value(0), 1);
  EXPECT_EQ(value(1), 10);
  EXPECT_EQ(doc.blocks.size(), 2u);
  EXPECT_GT(doc.window().version, version);

  // The rebuilt dependency graph carries the next edit through to B1.
  ASSERT_TRUE(execute_command(doc.engine, "cell.set", {{"cell", "A1"}, {"input", "3"}}));
  EXPECT_EQ(value(1), 30);
  // After the restore the document and before share this workbook again, so the edit to 3 had to
  // go to a copy here as well.
  EXPECT_EQ(old->sheet(0)->cell_at(0, 1)->value.as_number(), 10);
}

// Three pages, page 2 active; page 1 shows A and B, page 2 shows C, page 3 A.
CompositeDocument three_pages() {
  // Uses EXPECT because ASSERT needs a function returning void. Each add_page makes the new page
  // active with one empty paragraph, so the push_back after it lands on that page and gives it two
  // blocks.
  CompositeDocument doc = CompositeDocument::from_workbook(
      {DocBlock::paragraph("uno"), sheet_block({"A", "B"})}, workbook_with({"A", "B", "C"}));
  EXPECT_TRUE(doc.add_page("Due"));
  doc.blocks.push_back(sheet_block({"C"}));
  EXPECT_TRUE(doc.add_page("Tre"));
  doc.blocks.push_back(sheet_block({"A"}));
  doc.switch_page(1);
  return doc;
}

// Records taken one after another keep one copy of each block that did
// not change between them: wherever an edit moved it, whatever its kind.
TEST_F(DocumentTest, SnapshotsShareTheBlocksThatDidNotChange) {
  // A function instead of one shared vector, so that each case starts from newly built blocks.
  auto page = [] {
    return std::vector<DocBlock>{DocBlock::paragraph("uno"), sheet_block({"Foglio1"}), DocBlock::paragraph("due"),
                                 DocBlock{PageBreak{}}, DocBlock{Figure{FigIcon{"stella", 5}, 20, 20}},
                                 DocBlock::paragraph("tre")};
  };
  struct Case {
    const char* edit;
    // Indexed by the blocks after the edit, so the lengths differ: seven entries for the
    // insertion, with the new block first and false, and five for the deletion, all true.
    std::vector<bool> shared;  // per block of the document after the edit
  };
  const Case cases[] = {
      {"none", {true, true, true, true, true, true}},
      {"type in the third", {true, true, false, true, true, true}},
      {"insert at the top", {false, true, true, true, true, true, true}},
      {"delete the first", {true, true, true, true, true}},
      {"rename the sheet view", {true, false, true, true, true, true}},
      {"resize the figure", {true, true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    CompositeDocument doc = CompositeDocument::from_workbook(page(), workbook_with({"Foglio1"}));
    const DocSnapshot first = doc.snapshot();
    const std::string edit = c.edit;
    if (edit == "type in the third") doc.blocks[2].text()->replace_range(0, 0, "x");
    if (edit == "insert at the top") doc.blocks.insert(doc.blocks.begin(), DocBlock::paragraph("zero"));
    if (edit == "delete the first") doc.blocks.erase(doc.blocks.begin());
    if (edit == "rename the sheet view") doc.blocks[1].sheet()->title = "Conti";
    if (edit == "resize the figure") std::get<Figure>(doc.blocks[4].data).width = 30;
    // The earlier record is passed in so that the new one can take over its copies of unchanged
    // blocks.
    const DocSnapshot second = doc.snapshot(&first);
    ASSERT_EQ(second.blocks.size(), c.shared.size());
    for (std::size_t i = 0; i < c.shared.size(); ++i) {
      bool shared = false;
      // Looks through the whole first record because an edit can shift positions: after the
      // insertion at the top, block 3 of the second record is the same copy as block 2 of the
      // first.
      for (std::size_t j = 0; j < first.blocks.size(); ++j) shared = shared || second.blocks.same_copy(i, first.blocks, j);
      EXPECT_EQ(shared, c.shared[i]) << "block " << i;
      // Shared or not, each record holds what the document held.
      EXPECT_TRUE(second.blocks[i] == doc.blocks[i]) << "block " << i;
    }
    // The earlier record keeps its own state.
    EXPECT_EQ(first.blocks.size(), 6u);
    // In the cases that type or rename, the document now holds "xdue" or "Conti" here; the record
    // must still show the text and title from before.
    EXPECT_EQ(first.blocks[2].text()->text, "due");
    EXPECT_EQ(first.blocks[1].sheet()->title, "t");
    // Restoring either gives back the blocks of its moment.
    doc.restore(first);
    ASSERT_EQ(doc.blocks.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(doc.blocks[i] == first.blocks[i]) << "block " << i;
    doc.restore(second);
    EXPECT_EQ(doc.blocks.size(), c.shared.size());
  }
}

TEST_F(DocumentTest, SnapshotsShareTheBlocksOfThePagesNotShown) {
  CompositeDocument doc = CompositeDocument::from_workbook({DocBlock::paragraph("uno")}, workbook_with({}));
  ASSERT_TRUE(doc.add_page("Seconda"));
  // Page 2 is active after add_page, so this replaces its blocks while "uno" rests in pages[0].
  doc.blocks = {DocBlock::paragraph("a"), DocBlock::paragraph("b")};
  const DocSnapshot first = doc.snapshot();
  ASSERT_EQ(first.pages.size(), 2u);
  ASSERT_EQ(first.pages[0].blocks.size(), 1u);
  // An empty range at 1 inserts, turning "b" into "b!". Of the three blocks in the two pages, just
  // this one may lose its shared copy.
  doc.blocks[1].text()->replace_range(1, 1, "!");
  const DocSnapshot second = doc.snapshot(&first);
  EXPECT_TRUE(second.pages[0].blocks.same_copy(0, first.pages[0].blocks, 0));
  EXPECT_TRUE(second.blocks.same_copy(0, first.blocks, 0));
  EXPECT_FALSE(second.blocks.same_copy(1, first.blocks, 1));
  // A restore puts the names and the blocks of every page back.
  doc.rename_page(0, "Prima").value();
  doc.restore(first);
  EXPECT_EQ(doc.pages[0].name, "Documento1");
  EXPECT_EQ(doc.pages[0].blocks.at(0).text()->text, "uno");
  EXPECT_EQ(doc.blocks.at(1).text()->text, "b");
  EXPECT_EQ(doc.active_page, 1u);
}

TEST_F(DocumentTest, PagesWithCurrentPutsTheCurrentBlocksInTheActivePage) {
  CompositeDocument doc = three_pages();
  // The result is a separate list with the active page filled in. The document keeps its own
  // arrangement, as the last check shows: pages[1] is still empty there.
  std::vector<Page> all = doc.pages_with_current();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].name, "Due");
  ASSERT_EQ(all[1].blocks.size(), 2u);
  EXPECT_EQ(all[1].blocks[1].sheet()->sheets[0].name, "C");
  EXPECT_EQ(all[0].blocks.size(), 2u);
  EXPECT_EQ(all[2].blocks.size(), 2u);
  EXPECT_TRUE(doc.pages[1].blocks.empty());
}

TEST_F(DocumentTest, ShownSheetNamesListTheActivePageFirst) {
  CompositeDocument doc = three_pages();
  // C comes from the active second page, then A and B from page 1 and A from page 3. The repeated
  // A stays in the list, so callers must expect duplicates.
  EXPECT_EQ(doc.shown_sheet_names(), (std::vector<std::string>{"C", "A", "B", "A"}));
}

TEST_F(DocumentTest, PageOfSheetPrefersTheActivePageAndComparesBytes) {
  CompositeDocument doc = three_pages();
  const auto page = [&](const char* name) { return doc.page_of_sheet(name); };
  // With page index 1 active, A is shown on pages 0 and 2 and the earlier one wins. The lower-case
  // "a" finds nothing, unlike the engine's sheet lookup, which ignores ASCII case.
  expect_results<const char*, std::optional<std::size_t>>(
      page, {{"C", 1}, {"A", 0}, {"B", 0}, {"a", std::nullopt}, {"D", std::nullopt}});
  doc.switch_page(2);
  // The same name now gives 2, because the active page is searched before page 0.
  EXPECT_EQ(doc.page_of_sheet("A"), 2u);
}

}  // namespace
}  // namespace tavix::doc
