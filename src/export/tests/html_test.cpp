#include <gtest/gtest.h>

#include "src/export/docx.h"
#include "src/export/file_names.h"
#include "src/export/html.h"
#include "src/export/tests/export_fixture.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "common/text/tests/expect_results.h"

namespace tavix::exports {
namespace {

using testing::count_of;
using testing::merged_a1_b2_document;
using testing::sheet_document;

TEST(WebPage, PagesParagraphsAndPlaceholders) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  d.blocks[0] = doc::DocBlock::paragraph("<b>Nota</b> & \x01");
  d.blocks[0].text()->formats[1].bold = true;
  d.blocks.push_back(doc::DocBlock::paragraph("uno"));
  d.blocks.back().text()->kind = doc::ParaStyle::Bullet;
  d.blocks.push_back(doc::DocBlock::paragraph("due"));
  d.blocks.back().text()->kind = doc::ParaStyle::Bullet;
  d.blocks.push_back(doc::DocBlock{doc::WordBlock{}});
  ASSERT_TRUE(d.add_page("Seconda"));
  const std::string html = export_html(d, {});
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  EXPECT_EQ(count_of(html, "</body>"), 1u);
  EXPECT_NE(html.find("&lt;<span style=\"font-weight:bold;\">b</span>&gt;Nota&lt;/b&gt; &amp; </p>"), std::string::npos);
  EXPECT_EQ(count_of(html, "<ul>"), 1u);
  EXPECT_EQ(count_of(html, "<li>"), 2u);
  EXPECT_NE(html.find(kWordPlaceholderItalian), std::string::npos);
  EXPECT_EQ(count_of(html, "<section"), 2u);
  EXPECT_NE(html.find("<section class=\"pagina nuova\">"), std::string::npos);
  EXPECT_NE(html.find("@page { size: 793.7px 1122.52px; margin: 72px 72px 72px 72px; }"), std::string::npos);
}

TEST(WebPage, AWordBlockShowsItsPagesAsPictures) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  const std::string body =
      "<w:p><w:r><w:t>Uno</w:t></w:r></w:p><w:p><w:r><w:br w:type=\"page\"/><w:t>Due</w:t></w:r></w:p>"
      "<w:sectPr><w:pgSz w:w=\"11900\" w:h=\"16840\"/></w:sectPr>";
  d.blocks.push_back(doc::DocBlock{doc::word_block_from_docx(doc::testing::docx_with_body(body), true)});
  const std::string html = export_html(d, {});
  EXPECT_EQ(count_of(html, "src=\"data:image/png;base64,iVBOR"), 2u);
  EXPECT_EQ(count_of(html, "style=\"display:block;width:595pt;height:842pt\""), 2u);
  EXPECT_EQ(html.find(kWordPlaceholderItalian), std::string::npos);
}

TEST(WebPage, SheetsAsTables) {
  doc::CompositeDocument d = merged_a1_b2_document(3, 3);
  ASSERT_TRUE(d.set_cell("F", 0, 2, "12"));
  ASSERT_TRUE(d.set_cell("F", 2, 0, "a<b"));
  d.sheet_mut("F")->rows[1].hidden = true;
  const std::string html = export_html(d, {});
  EXPECT_EQ(count_of(html, "<tr "), 2u);  // the hidden row is left out
  EXPECT_NE(html.find("<td colspan=\"2\">Unito</td>"), std::string::npos);
  EXPECT_NE(html.find("<td style=\"text-align:right;\">12</td>"), std::string::npos);
  EXPECT_NE(html.find(">a&lt;b</td>"), std::string::npos);
}

// The print page and the Word package show cells as the grid does: in the
// Italian interface the decimal comma, day-first short dates and VERO.
TEST(WebPage, CellsShowAsTheGridShowsThemInTheInterfaceLanguage) {
  doc::CompositeDocument d = sheet_document("F", 2, 3);
  ASSERT_TRUE(d.set_cell("F", 0, 0, "2.8"));
  ASSERT_TRUE(d.set_cell("F", 0, 1, "=1>0"));
  ASSERT_TRUE(d.set_cell("F", 0, 2, "1/4/2027"));
  d.recalc_all();
  struct Case {
    bool italian;
    std::string number, logical, date;
  } cases[] = {{true, ">2,8<", ">VERO<", ">04/01/2027<"}, {false, ">2.8<", ">TRUE<", ">1/4/2027<"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.italian);
    const std::string html = export_html(d, {}, {}, c.italian);
    const std::string table = sheet_table_xml(d, "F", 2, 3, doc::BlockWrap::Inline, c.italian);
    for (const std::string& shown : {c.number, c.logical}) {
      EXPECT_NE(html.find(shown), std::string::npos) << shown;
      EXPECT_NE(table.find(shown), std::string::npos) << shown;
    }
    const std::string date = c.date.substr(1, c.date.size() - 2);
    EXPECT_NE(html.find(date), std::string::npos) << date << "\n" << html.substr(html.find("<table"));
    EXPECT_NE(table.find(date), std::string::npos) << date;
  }
}

TEST(WebPage, PicturesInlineAndOnlyAsPictures) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  doc::Figure f;
  f.kind = doc::FigImage{{1, 2, 3}, "text/html"};
  f.width = 30;
  f.height = 20;
  d.blocks.push_back(doc::DocBlock{f});
  const std::string html = export_html(d, {});
  EXPECT_NE(html.find("src=\"data:application/octet-stream;base64,AQID\""), std::string::npos);
  EXPECT_NE(html.find("width:30pt;height:20pt"), std::string::npos);
}

TEST(FileNames, SanitizedNames) {
  expect_results<std::string, std::string>(sanitize_file_name, {
      {"Q1/Q2: \"rev\"", "Q1-Q2- -rev-"},
      {"a\\b*c?d<e>f|g", "a-b-c-d-e-f-g"},
      {"città", "città"},
      {std::string("a\0b\tc", 5), "a-b-c"},
      {"", "-"},
      {".", "-"},
      {"..", "--"},
      {"...", "..."},
  });
}

}  // namespace
}  // namespace tavix::exports
