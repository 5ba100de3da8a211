/*
 * Checks the paper list and the margin presets by calling their functions directly on a
 * PageGeometry, with no window drawn. Lengths are in pixels at 96 to the inch, so Letter is 816 by
 * 1056. Choosing a paper size or a preset changes the page in place and keeps its margins between
 * zero and a third of the shorter side.
 */
#include "src/frame_windows/paper_sizes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix {
namespace {

// Italian labels write the decimal comma, as the page setup fields do.
TEST(PaperSizes, LabelsInTheUnitOfTheLanguage) {
  struct Case {
    std::size_t index;
    bool english;
    std::string label;
  };
  // The indexes pin the order of the list as well as the labels. Centimetres have one decimal and
  // inches two: 8.5 inches are 21.59 cm, shown as 21,6.
  for (const Case& c : std::vector<Case>{{0, false, "A4  (21,0 \u00D7 29,7 cm)"},
                                         {0, true, "A4  (8.27 \u00D7 11.69 in)"},
                                         {3, false, "Letter  (21,6 \u00D7 27,9 cm)"},
                                         {3, true, "Letter  (8.50 \u00D7 11.00 in)"},
                                         {5, false, "B5  (17,6 \u00D7 25,0 cm)"}}) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(paper_size_label(paper_sizes()[c.index], c.english), c.label);
  }
}

TEST(PaperSizes, TheCurrentSizeIsFoundWithinTolerance) {
  struct Case {
    float width, height;
    bool landscape;
    std::string name;  // "" for none
  };
  // Width and height stay in portrait order when the page is turned, so landscape A4 is still
  // found. A width of 800 is about 6 pixels off, which is beyond the tolerance.
  for (const Case& c : std::vector<Case>{{793.7f, 1122.5f, false, "A4"},
                                         {816, 1056, false, "Letter"},
                                         {793.7f, 1122.5f, true, "A4"},
                                         {800, 1122.5f, false, ""}}) {
    SCOPED_TRACE(c.name);
    PageGeometry page;
    page.width = c.width;
    page.height = c.height;
    page.landscape = c.landscape;
    const auto found = current_paper_size(page);
    EXPECT_EQ(found ? std::string(found->name) : std::string(), c.name);
  }
}

TEST(PaperSizes, ChoosingASizeKeepsTheMarginsInsideIt) {
  PageGeometry page;
  // A5's shorter side is 559.37, so 300 is cut to 186.46, and the negative margin is raised to
  // zero.
  page.margin_left = page.margin_right = page.margin_top = 300;
  page.margin_bottom = -5;
  apply_paper_size(page, paper_sizes()[1]);  // A5
  EXPECT_NEAR(page.width, 559.37, 0.01);
  EXPECT_NEAR(page.height, 793.70, 0.01);
  EXPECT_NEAR(page.margin_left, 186.46, 0.01);
  EXPECT_NEAR(page.margin_top, 186.46, 0.01);
  EXPECT_EQ(page.margin_bottom, 0);
}

TEST(PaperSizes, MarginPresetsAreMarkedOnlyWhenAllFourMatch) {
  PageGeometry page;
  // A new page has margins of 72 on all sides; changing just the bottom one unmarks every preset.
  EXPECT_TRUE(preset_marked(page, 72));
  page.margin_bottom = 48;
  for (const MarginPreset& p : margin_presets()) EXPECT_FALSE(preset_marked(page, p.value)) << p.label;
  apply_margin_preset(page, 110);
  EXPECT_TRUE(preset_marked(page, 110));
}

// A preset wider than a third of a small page would leave no room for text:
// it is bounded as the paper-size choice bounds margins.
TEST(PaperSizes, MarginPresetsAreBoundedToAThirdOfTheShorterSide) {
  PageGeometry page;
  // The shorter side is 240, so the limit is 80 and the preset of 110 is cut on all four sides.
  page.width = 240;
  page.height = 300;
  apply_margin_preset(page, 110);
  EXPECT_FLOAT_EQ(page.margin_left, 80);
  EXPECT_FLOAT_EQ(page.margin_right, 80);
  EXPECT_FLOAT_EQ(page.margin_top, 80);
  EXPECT_FLOAT_EQ(page.margin_bottom, 80);
}

}  // namespace
}  // namespace tavix
