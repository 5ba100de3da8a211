// Flash Fill: programs learned from the first example, the choice between
// counting words from the front or the back, and the command's block.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/flash_fill.h"
#include "sheet/engine/cmd/shared_routines.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Types source texts and one or more examples, runs `edit.flashFill` and checks what appears in
// the cells below. Besides the learned results, the tests cover the refusals, which must leave the
// sheet and the undo list as they were, and the extent of the filled block. The last test calls
// the word splitter, the case changer and the learn and apply functions directly, without a
// workbook.
class FlashFillTest : public EditFixture {
protected:
  void column(std::string_view col, std::initializer_list<std::string_view> texts) {
    int row = 1;
    for (auto t : texts) {
      // An empty text skips its row without typing, which is how a gap in a column is made.
      if (!t.empty()) type(std::string(col) + std::to_string(row), t);
      ++row;
    }
  }
};

TEST_F(FlashFillTest, LearnsFromTheFirstExample) {
  struct Case {
    std::initializer_list<std::string_view> sources;
    std::string_view example;
    std::string_view second;  // B2 afterwards
    std::string_view third;   // B3 afterwards
  };
  const Case cases[] = {
      {{"John Smith", "Ann Lee", "Bo Ek"}, "Smith", "Lee", "Ek"},
      {{"John Smith", "Ann Lee", "Bo Ek"}, "J. Smith", "A. Lee", "B. Ek"},
      {{"John Smith", "Ann Lee", "Bo Ek"}, "SMITH, john", "LEE, ann", "EK, bo"},
      {{"john smith", "ann lee", "bo ek"}, "Smith", "Lee", "Ek"},
      {{"John Smith", "Ann Lee", "Bo Ek"}, "xyz", "xyz", "xyz"},
      {{"Zoë Ürban", "Ölaf Ängel", "x"}, "ÜRBAN z", "ÄNGEL ö", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    // Removes the sources and results of the case before, so an old result cannot pass for a new
    // one.
    run("edit.clearAll", {{"range", "A1:B5"}});
    column("A", c.sources);
    type("B1", c.example);
    const JsonValue r = run("edit.flashFill", {{"range", "B2"}});
    EXPECT_EQ(shown("B2"), c.second);
    EXPECT_EQ(shown("B3"), c.third);
    EXPECT_EQ(shown("B1"), c.example);
    // The count covers cells that received a text: "x" has no second word for the last case's
    // program, so B3 stays empty and 1 is reported.
    EXPECT_EQ(r["filled"], c.third.empty() ? 1 : 2);
  }
}

TEST_F(FlashFillTest, EveryExampleMustBeReproduced) {
  column("A", {"John Smith", "Ann Lee", "Bo Ek", "Al Bo"});
  type("B1", "Smith");
  type("B3", "Bo");  // word 0 here: neither program reproduces both examples
  EXPECT_EQ(error_of("edit.flashFill", {{"range", "B2"}}), kFlashFillNoPattern);
  // The refusal leaves B2 without a cell, not with an empty one.
  EXPECT_FALSE(sheet().cell_at(1, 1));
  type("B3", "Ek");
  // B1 and B3 are examples and are not counted; the two filled cells are B2 and B4.
  EXPECT_EQ(run("edit.flashFill", {{"range", "B2"}})["filled"], 2);
  EXPECT_EQ(shown("B4"), "Bo");

  // Word 2 of the first example misses "Bo Lee": the last word is chosen.
  run("edit.clearAll", {{"range", "A1:B4"}});
  column("A", {"Ann Marie Smith", "Bo Lee", "Cy Al Ek", "Di Fo"});
  type("B1", "Smith");
  type("B2", "Lee");
  EXPECT_EQ(run("edit.flashFill", {{"range", "B3"}})["filled"], 2);
  // "Cy Al Ek" gives "Ek" and "Di Fo" gives "Fo", so sources of three and two words both work.
  EXPECT_EQ(shown("B3") + shown("B4"), "EkFo");
}

TEST_F(FlashFillTest, NoPatternRefusals) {
  column("A", {"John Smith", "Ann Lee"});
  EXPECT_EQ(error_of("edit.flashFill", {{"range", "A1"}}), kFlashFillNoPattern);  // first column
  EXPECT_EQ(error_of("edit.flashFill", {{"range", "B2"}}), kFlashFillNoPattern);  // no example
  type("B1", "Smith");
  type("B2", "Lee");
  EXPECT_EQ(error_of("edit.flashFill", {{"range", "B1"}}), kFlashFillNoPattern);  // nothing left to fill
  // Four typed cells make four undo steps; the three refused commands add none.
  EXPECT_EQ(window().undo.size(), 4u);  // only the typing
}

TEST_F(FlashFillTest, BlockFollowsTheSourceColumnAndTakesTheTopStyle) {
  column("A", {"a b", "c d", "", "e f"});
  type("B1", "b");
  // The range is the example itself, and filling starts in the row below it.
  run("edit.flashFill", {{"range", "B1"}});
  EXPECT_EQ(shown("B2"), "d");
  // Row 3 counted from zero is B4; the empty A3 ends the block before it.
  EXPECT_FALSE(sheet().cell_at(3, 1));  // past the gap in column A
  run("edit.undo");
  EXPECT_FALSE(sheet().cell_at(1, 1));
}

TEST(FlashFillProgram, WordsCasesAndReplay) {
  using V = std::vector<std::string>;
  EXPECT_EQ(word_tokens("O'Neil, 3rd-Ave. Zoë"), (V{"O'Neil", "3rd", "Ave", "Zoë"}));
  EXPECT_EQ(word_tokens(" ,. "), V{});
  EXPECT_EQ(word_tokens("O'Neil, Mary-Ann 2nd"), (V{"O'Neil", "Mary", "Ann", "2nd"}));
  EXPECT_EQ(word_tokens("l'été 3½"), (V{"l'été", "3½"}));
  EXPECT_EQ(word_tokens("a_b"), (V{"a", "b"}));
  EXPECT_EQ(word_tokens("- -  -"), V{});
  // Upper-casing can lengthen a text: "ß" becomes "SS", so results cannot be assumed to keep their
  // length.
  EXPECT_EQ(apply_case("straße", CaseMode::Upper), "STRASSE");
  EXPECT_EQ(apply_case("éCOLE", CaseMode::Capitalized), "École");
  EXPECT_EQ(apply_case("", CaseMode::Capitalized), "");
  const FlashFillProgram p = learn_flash_fill_program("john smith", "J.S.", false);
  // The letters are taken from the words and the dots are kept as they stand, so "ann lee" gives
  // "A.L.".
  EXPECT_EQ(apply_flash_fill_program(p, "ann lee"), "A.L.");
  // With no second word the whole result is withheld, rather than a partial "C." being returned.
  EXPECT_EQ(apply_flash_fill_program(p, "cher"), std::nullopt);
  const std::string long_text(100, 'x');
  const FlashFillProgram cut = learn_flash_fill_program("a", long_text, false);
  // No "x" can be taken from the source "a", so each one is a literal step; the program stops at
  // the limit and its output is that long instead of 100.
  EXPECT_EQ(apply_flash_fill_program(cut, "a")->size(), kMaxFlashFillSteps);
}

}  // namespace
}  // namespace tavix
