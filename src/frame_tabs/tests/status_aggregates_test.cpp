// The status bar's aggregates of the selected cells: which cells count, the
// Italian number texts and the English separators.
#include "src/frame_tabs/status_aggregates.h"

#include <gtest/gtest.h>

#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"

namespace tavix {
namespace {

class StatusAggregates : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Dati"}, 6, 4));
    // A1:A4 = 1000, 234,5 (a formula), a text, 1; B1 a formula giving 2.
    ASSERT_TRUE(app.document.set_cell("Dati", 0, 0, "1000"));
    ASSERT_TRUE(app.document.set_cell("Dati", 1, 0, "=469/2"));
    ASSERT_TRUE(app.document.set_cell("Dati", 2, 0, "penne"));
    ASSERT_TRUE(app.document.set_cell("Dati", 3, 0, "1"));
    ASSERT_TRUE(app.document.set_cell("Dati", 0, 1, "=A4*2"));
  }
  void TearDown() override { set_ui_language(FormulaLang::It); }
  void select(uint32_t r0, uint32_t c0, uint32_t r1, uint32_t c1) {
    app.sheet_selection = ActiveSelection{"Dati", r0, c0, r1, c1};
    app.sheet_active = true;
  }
  Application app = test::quiet_app();
};

TEST_F(StatusAggregates, NumbersOfTheSelectionWrittenTheItalianWay) {
  select(0, 0, 3, 1);
  const std::optional<SelectionAggregates> a = selection_aggregates(app);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->numbers, 4u);  // the text and the empty cells do not count
  EXPECT_DOUBLE_EQ(a->sum, 1237.5);
  EXPECT_DOUBLE_EQ(a->min, 1);
  EXPECT_DOUBLE_EQ(a->max, 1000);
  EXPECT_EQ(status_aggregates_text(app), "Somma: 1.237,5   Media: 309,38   Minimo: 1   Massimo: 1.000");
}

TEST_F(StatusAggregates, EnglishLabelsWithTheSeparatorsSwapped) {
  app.set_language(FormulaLang::En);
  select(0, 0, 1, 0);
  EXPECT_EQ(status_aggregates_text(app), "Sum: 1,234.5   Average: 617.25   Min: 234.5   Max: 1,000");
}

TEST_F(StatusAggregates, NothingForOneCellNoNumbersOrNoSelection) {
  select(0, 0, 0, 0);
  EXPECT_EQ(status_aggregates_text(app), "");
  select(2, 0, 2, 3);  // a text and empty cells
  EXPECT_FALSE(selection_aggregates(app));
  app.sheet_selection.reset();
  EXPECT_EQ(status_aggregates_text(app), "");
  app.sheet_selection = ActiveSelection{"Sparito", 0, 0, 3, 3};
  EXPECT_FALSE(selection_aggregates(app));
}

}  // namespace
}  // namespace tavix
