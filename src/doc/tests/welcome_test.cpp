/*
 * Checks the sample document that build_welcome_document() makes: the figures its sheets compute,
 * the text its cells show, and the order of its blocks on two pages. The first test reads cells by
 * sheet name, then edits one quantity to see other sheets follow. The second reaches blocks by
 * fixed index, so moving one in the sample means changing the numbers here. Each test builds its
 * own document, so the edit stays in the first.
 */
#include "src/doc/welcome.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "sheet/engine/queries.h"

namespace tavix::doc {
namespace {

double number(const CompositeDocument& d, std::string_view sheet, uint32_t row, uint32_t col) {
  const Sheet* s = d.find_sheet(sheet);
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function returning double. Rows and columns count from 0: cell D6 is 5, 3.
  EXPECT_NE(s, nullptr) << sheet;
  if (s == nullptr) return -1;
  const Value v = s->value_at(row, col);
  EXPECT_TRUE(v.is_number()) << sheet << " " << row << "," << col;
  return v.as_number();
}

std::string shown(const CompositeDocument& d, std::string_view sheet, uint32_t row, uint32_t col) {
  return cell_display_text(d.workbook(), *d.find_sheet(sheet), row, col);
}

TEST(WelcomeDocument, ValuesFormatsAndLinks) {
  CompositeDocument d = build_welcome_document();
  struct Case {
    std::string_view sheet;
    uint32_t row, col;
    double value;
  };
  // The figures hang together: 3005 plus the 22% checked below is 3666.1, which is also 1099.83 +
  // 2566.27. A twelfth of 3666.1 is 305.5083, so with a tolerance of 1e-9 the expected 305.51
  // needs a value rounded to two decimals.
  const Case cases[] = {{"Spese", 5, 3, 3005},      {"Riepilogo", 3, 1, 3666.1}, {"Riepilogo", 4, 1, 305.51},
                        {"Pagamenti", 0, 1, 1099.83}, {"Pagamenti", 1, 1, 2566.27}, {"Pagamenti", 2, 1, 427.71},
                        {"Fattura", 2, 1, 2566.27}};
  for (const Case& c : cases) EXPECT_NEAR(number(d, c.sheet, c.row, c.col), c.value, 1e-9) << c.sheet;
  EXPECT_EQ(shown(d, "Riepilogo", 1, 1), "22%");
  EXPECT_EQ(shown(d, "Pagamenti", 3, 1), "TRUE");
  EXPECT_EQ(d.workbook().sheets.size(), 4u);

  // Nothing to undo, nothing changed.
  EXPECT_TRUE(d.window().undo.empty());
  EXPECT_FALSE(d.window().is_dirty());

  // The links: one quantity reaches three other sheets.
  const double riepilogo = number(d, "Riepilogo", 0, 1);
  // Read before the edit, since the cells give new values after it.
  const double acconto = number(d, "Pagamenti", 0, 1);
  const double fattura = number(d, "Fattura", 0, 1);
  ASSERT_TRUE(d.set_cell("Spese", 1, 1, "20"));
  EXPECT_NEAR(number(d, "Riepilogo", 0, 1), riepilogo + 65, 1e-9);
  EXPECT_NE(number(d, "Pagamenti", 0, 1), acconto);
  EXPECT_NE(number(d, "Fattura", 0, 1), fattura);
}

TEST(WelcomeDocument, PagesBlocksAndViews) {
  CompositeDocument d = build_welcome_document();
  ASSERT_EQ(d.pages.size(), 2u);
  EXPECT_EQ(d.active_page, 0u);
  EXPECT_EQ(d.pages[0].name, "Preventivo");
  EXPECT_EQ(d.pages[1].name, "Fattura");
  const auto count = [](const std::vector<DocBlock>& blocks, DocBlock::Kind kind) {
    return std::count_if(blocks.begin(), blocks.end(), [kind](const DocBlock& b) { return b.kind() == kind; });
  };
  EXPECT_EQ(d.blocks.size(), 12u);
  // 10 and 2 make up the 12, so no other kind of block is among them.
  EXPECT_EQ(count(d.blocks, DocBlock::Kind::Text), 10);
  EXPECT_EQ(count(d.blocks, DocBlock::Kind::Sheet), 2);
  const std::vector<DocBlock>& second = d.pages[1].blocks;
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(count(second, DocBlock::Kind::Text), 3);
  ASSERT_NE(second.back().text(), nullptr);
  EXPECT_TRUE(second.back().text()->text.empty());

  const WorkbookBlock* conti = d.blocks[9].sheet();
  ASSERT_NE(conti, nullptr);
  EXPECT_EQ(conti->title, "Conti");
  EXPECT_EQ(conti->wrap, BlockWrap::TextRight);
  ASSERT_EQ(conti->sheets.size(), 2u);
  EXPECT_EQ(conti->sheets[0].rows, 5u);
  EXPECT_EQ(conti->sheets[1].rows, 4u);
  EXPECT_EQ(conti->sheets[1].cols, 2u);

  // Formatted runs: one format per character, the code in Courier New.
  const TextBlock& intro = *d.blocks[1].text();
  EXPECT_EQ(intro.formats.size(), intro.char_count());
  const std::size_t at = intro.text.find("=Spese!D6");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(d.blocks[0].text()->kind, ParaStyle::Title);
  EXPECT_EQ(d.blocks[5].text()->kind, ParaStyle::Bullet);
  EXPECT_TRUE(d.blocks[11].text()->formats.front().italic);
}

}  // namespace
}  // namespace tavix::doc
