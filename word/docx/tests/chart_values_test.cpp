// The chart reader's texts: category cache entries as labels and the plain
// text of rich-text titles.
#include <gtest/gtest.h>

#include "word/docx/detail/drawingml/chart_part.h"
#include "word/docx/tests/drawing_xml_fixture.h"

namespace tavix {
namespace {

TEST(ChartPartTexts, CategoryLabels) {
  EXPECT_EQ(category_label(std::nullopt, std::string("0"), false), "");
  EXPECT_EQ(category_label(std::string(" 45292 "), std::string("d/m/yyyy"), false), "1/1/2024");
  EXPECT_EQ(category_label(std::string("North"), std::string("d/m/yyyy"), false), "North");
  EXPECT_EQ(category_label(std::string("12.50"), std::nullopt, false), "12.50");
  EXPECT_EQ(category_label(std::string(300, 'x'), std::nullopt, false).size(), 200u);
}

TEST(ChartPartTexts, RichText) {
  const XmlElement rich = draw_test::parse_element(
      "<c:rich><a:bodyPr/><a:p><a:r><a:t>Sales</a:t></a:r>stray</a:p><a:p><a:r><a:t> 2024</a:t></a:r></a:p></c:rich>");
  std::string text = ">";
  collect_rich_text(rich, text);
  EXPECT_EQ(text, ">Sales 2024");
}

}  // namespace
}  // namespace tavix
