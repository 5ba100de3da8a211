// The HTML flavour of the clipboard: the table written by copy, the reader
// of another program's table on paste with its number hints, and the copy
// of a multiple selection glued into one block.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/clipboard.h"
#include "sheet/engine/cmd/file_html.h"
#include "sheet/engine/cmd/html_table.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/engine/tests/html_style.h"

namespace tavix {
namespace {

constexpr std::string_view kOpen =
    "<table style=\"border-collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt\">";
// Ends inside the style attribute: td() adds the cell's own declarations and then the closing
// quote.
constexpr std::string_view kTd = "<td style=\"border:1px solid #d4d4d4;padding:2px 4px;white-space:pre-wrap;";

class HtmlTableTest : public EditFixture {
protected:
  // The range must be a valid reference, as the parse result is dereferenced unchecked. The last
  // argument is a number of bytes held against the cap on the HTML; 0 leaves the whole cap to the
  // table.
  std::optional<std::string> html(std::string_view range) {
    return range_to_html(*window().workbook, 0, *parse_range_ref(range), 0);
  }
  // The spans follow the closing quote of the style, so they must begin with a space.
  std::string td(std::string_view css, std::string_view text, std::string_view spans = "") {
    return std::string(kTd) + std::string(css) + "\"" + std::string(spans) + ">" + std::string(text) + "</td>";
  }
};

TEST_F(HtmlTableTest, CopiedBlockIsOneTableOnOneLine) {
  type("A1", "ab");
  type("B1", "12");
  // The alignment is written out even for unstyled cells: text to the left, numbers to the right.
  EXPECT_EQ(html("A1:B1"), std::string(kOpen) + "<tr>" + td("text-align:left;", "ab") +
                               td("text-align:right;", "12") + "</tr></table>");
  const Style s = test::html_styled(window().workbook->styles->get(0), 0x112233, 0xFFFF00);
  sheet_mut().set_style_at(0, 0, window().workbook_mut().styles.mut().intern(s));
  const std::string css = "font-weight:bold;font-style:italic;color:#112233;background:#FFFF00;text-align:center;";
  EXPECT_EQ(cell_html_style(*window().workbook, sheet(), 0, 0), css);
  EXPECT_EQ(html("A1"), std::string(kOpen) + "<tr>" + td(css, "ab") + "</tr></table>");
  // Set directly in the model to keep the line ends as given. CR LF, CR and LF each become one
  // break, so the pair must not count twice.
  sheet_mut().set_cell(1, 0, Cell::from_value(Value::text_from_str("a\r\nb\rc\nd <b> & \"q\"")));
  EXPECT_EQ(html("A2"), std::string(kOpen) + "<tr>" +
                            td("text-align:left;", "a<br>b<br>c<br>d &lt;b&gt; &amp; &quot;q&quot;") +
                            "</tr></table>");
}

TEST_F(HtmlTableTest, MergedAreasBecomeSpansClippedToTheCopy) {
  sheet_mut().merges.push_back(*parse_range_ref("A1:B2"));
  const std::string left = td("text-align:left;", "", " rowspan=\"2\" colspan=\"2\"");
  const std::string plain = td("text-align:left;", "");
  // The covered cells B1, A2 and B2 get no td of their own; a reader would otherwise push C1 and
  // C2 out of place.
  EXPECT_EQ(html("A1:C2"), std::string(kOpen) + "<tr>" + left + plain + "</tr><tr>" + plain + "</tr></table>");
  // The copy starts inside the merge, so the span moves to B1 and covers only the one column that
  // was copied.
  EXPECT_EQ(html("B1:C2"), std::string(kOpen) + "<tr>" + td("text-align:left;", "", " rowspan=\"2\" colspan=\"1\"") +
                               plain + "</tr><tr>" + plain + "</tr></table>");
  sheet_mut().merges = {*parse_range_ref("D1:D3")};
  sheet_mut().rows[1].hidden = true;
  // Row 2 is hidden and left out, so three merged rows span two. The last row still gets its empty
  // tr, or the span would reach past the table.
  EXPECT_EQ(html("D1:D3"), std::string(kOpen) + "<tr>" + td("text-align:left;", "", " rowspan=\"2\" colspan=\"1\"") +
                               "</tr><tr></tr></table>");
}

TEST_F(HtmlTableTest, LimitsGiveNoHtml) {
  // CV is column 100, so this is 10,000 cells, the largest block that still gives HTML.
  EXPECT_TRUE(html("A1:CV100"));   // 100 x 100
  EXPECT_FALSE(html("A1:CV101"));  // 101 x 100
  EXPECT_FALSE(range_to_html(*window().workbook, 0, *parse_range_ref("A1"), kMaxHtmlCopyBytes + 1));
  // The workbook has no sheet at index 3; the answer is no HTML instead of an error.
  EXPECT_FALSE(range_to_html(*window().workbook, 3, *parse_range_ref("A1"), 0));
  type("A1", "x");
  JsonValue with = run("edit.copy", {{"range", "A1"}, {"html", true}});
  EXPECT_EQ(with["html"], *html("A1"));
  // The flag must be a real boolean. In this case and for the oversized block the copy itself goes
  // through and only the HTML is missing.
  EXPECT_FALSE(run("edit.copy", {{"range", "A1"}, {"html", "yes"}}).contains("html"));
  EXPECT_FALSE(run("edit.copy", {{"range", "A1:CV101"}, {"html", true}}).contains("html"));
}

// Text whose escaping passes the cap: the cells' own text is well within it,
// the HTML written for them is not, and the table is given up whole.
TEST_F(HtmlTableTest, TableGrownPastTheCapGivesNoHtml) {
  const std::string angles(32000, '<');  // 4 bytes each once escaped
  for (int r = 0; r < 32; ++r) sheet_mut().set_cell(uint32_t(r), 0, Cell::from_value(Value::text_from_str(angles)));
  EXPECT_TRUE(html("A1:A32")) << "32 x 128000 bytes stay within 4 MiB";
  // 40 x 128,000 is 5,120,000 bytes, above the 4,194,304 of 4 MiB, while the raw text is only
  // 1,280,000.
  for (int r = 32; r < 40; ++r) sheet_mut().set_cell(uint32_t(r), 0, Cell::from_value(Value::text_from_str(angles)));
  EXPECT_FALSE(html("A1:A40"));
}

// Writes the rows as one short string for the table of cases: brackets round a row, a bar after
// each cell, and a number hint after a hash sign.
std::string cells_text(const HtmlRows& rows) {
  std::string out;
  for (const auto& row : rows) {
    out += "[";
    for (const HtmlCell& c : row) {
      out += c.text;
      if (c.has_number) out += "#" + format_general_number(c.number);
      out += "|";
    }
    out += "]";
  }
  return out;
}

TEST(HtmlReader, ReadsTheFirstTable) {
  const auto cells = [](std::string_view html) { return cells_text(read_html_table(html)); };
  // A colspan adds empty cells after its own; values that are negative, zero or not a number count
  // as 1. A number in x:num wins over sdval, and a bare x:num falls back to it, but an empty
  // x:num="" gives no number at all. Entities are decoded once, so &amp;lt; becomes &lt;, and
  // unknown or invalid ones stay as written. Only the first table with rows is read, and a nested
  // table ends it. A tag, comment or script that is never closed ends the reading, with the
  // earlier cells kept.
  expect_each(cells, {
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</tr></table>", "[a|b|][c|]"},
      {"<TABLE><TR><TD colspan=3>a<TD>b</TABLE>", "[a|||b|]"},
      {"<table><tr><td colspan=\" +2 \">a<td colspan=-1>b<td colspan=0>c<td colspan=2x>d", "[a||b|c|d|]"},
      {"<table><tr><td x:num=\"1234.5\">EUR 1,234.50<td sdval=\"7\" x:num>x<td sdval=\"7\">y<td x:num=\"abc\">z",
       "[EUR 1,234.50#1234.5|x#7|y#7|z|]"},
      {"<table><tr><td x:num=' 1e3 ' sdval=\"9\">k<td x:num=\"\" sdval=2>l", "[k#1000|l|]"},
      {"<table><tr><td>&amp;lt;&lt;&#65;&#x41;&#X+41;&copy;&#xD800;&#1114112;&toolongname;", "[&lt;<AAA&copy;&#xD800;&#1114112;&toolongname;|]"},
      {"<table><tr><td>  a \n\t b&nbsp;c<br>d<br/>e </td>", "[a b\u00A0c d e|]"},
      {"<table><tr><td>1</table><table><tr><td>2</table>", "[1|]"},
      {"<table><tr><td>1<table><tr><td>2</table>", "[1|]"},
      {"</table><table></table><table><tr><td>3", "[3|]"},
      {"<td>out</td><table><tr><td>in", "[in|]"},
      {"<table><tr><td><style>td{x:1}</STYLE>a<script>if(a<b)</script >b", "[ab|]"},
      {"<table><tr><td><!-- hidden <td>x -->v<td title=\"a>b\">w", "[v|w|]"},
      {"<table><tr><td>a<td title=\"never closed>b", "[a|]"},
      {"<table><tr><td>a<!-- never closed", "[a|]"},
      {"<table><tr><td>a<script>no end", "[a|]"},
      {"<table><tr><td>tail text", "[tail text|]"},
      {"", ""},
  });
}

TEST(HtmlReader, HostileTablesStayBounded) {
  std::string wide = "<table><tr>";
  for (int i = 0; i < 5; ++i) wide += "<td colspan=99999999999999999999999>x";
  HtmlRows rows = read_html_table(wide);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size(), 5u);  // a colspan beyond 64 bits counts as 1
  std::string huge = "<table><tr>";
  for (int i = 0; i < 3; ++i) huge += "<td colspan=100000>x";
  rows = read_html_table(huge);
  // Three spans of 100,000 share one row, and the limit applies to the row as a whole.
  EXPECT_EQ(rows[0].size(), kMaxHtmlColspan);
  std::string many = "<table>";
  for (int i = 0; i < 100; ++i) many += "<tr><td colspan=16384>x";
  std::size_t cells = 0;
  for (const auto& r : read_html_table(many)) cells += r.size();
  // 100 rows of up to 16,384 cells would pass the limit; the reader stops at exactly kMaxHtmlCells
  // over all rows.
  EXPECT_EQ(cells, kMaxHtmlCells);
  std::string rows_only = "<table>";
  // Rows without cells never add to the cell count, so the number of rows needs its own bound.
  for (std::size_t i = 0; i < kMaxHtmlCells + 10; ++i) rows_only += "<tr>";
  EXPECT_EQ(read_html_table(rows_only).size(), kMaxHtmlCells);
  EXPECT_EQ(find_tag_attribute(" a=1 B = \"two\" c d='3'", "b"), "two");
  EXPECT_EQ(find_tag_attribute("a=1 b", "b"), std::nullopt);
  // A stray slash and a value without a name are skipped, and a quote that is never closed runs to
  // the end of the tag.
  EXPECT_EQ(find_tag_attribute("/ =x d='3", "d"), "3");
}

TEST(HtmlReader, InferredNumberFormats) {
  // A format is inferred only when it would show the number as the text does: EUR 1,234.50 gives a
  // quoted prefix, grouping and two decimals. A decimal comma, brackets for a negative, a text
  // without the number, digits split by a space and 31 decimals all give none.
  expect_calls<std::string_view, double, std::optional<std::string>>(infer_number_format, {
      {"EUR 1,234.50", 1234.5, "\"EUR \"#,##0.00"},
      {"1.234,50 \u20AC", 1234.5, std::nullopt},
      {"12 kg", 12, "0\" kg\""},
      {"-3.5", -3.5, "0.0"},
      {"(3.5)", -3.5, std::nullopt},
      {"abc", 1, std::nullopt},
      {"1 2", 12, std::nullopt},
      {"0.1234567890123456789012345678901", 0.1234567890123456789, std::nullopt},
  });
  EXPECT_EQ(normalise_spaces("\u00A0 a \u2003 b\u00A0"), "a b");
  // The inner quote is left out, because it would close the literal early.
  EXPECT_EQ(quote_format_literal("a\"b"), "\"ab\"");
  EXPECT_EQ(quote_format_literal(""), "");
}

TEST_F(HtmlTableTest, PastedTextKeepsTheRecordedNumbers) {
  const std::string table =
      "<table><tr><td x:num=\"1234.5\">EUR 1,234.50</td><td x:num=\"1234.5\">1.234,50 \u20AC</td>"
      "<td x:num=\"5\">other</td><td x:num=\"8\">8 pcs</td></tr></table>";
  // The text decides what is pasted; the table only adds numbers, and only to cells where it shows
  // the same text.
  run("edit.paste", {{"text", "EUR 1,234.50\t1.234,50 \u20AC\tfive\t8 pcs"}, {"html", table}, {"at", "A1"}});
  const Sheet& s = sheet();
  EXPECT_EQ(s.cell_at(0, 0)->value.as_number(), 1234.5);
  EXPECT_EQ(window().workbook->styles->get(s.cell_at(0, 0)->style).num_fmt.view(), "\"EUR \"#,##0.00");
  EXPECT_EQ(shown("A1"), "EUR 1,234.50");
  EXPECT_EQ(s.cell_at(0, 1)->value.as_number(), 1234.5);
  // The recorded number is kept although no format could be inferred from the decimal comma, so
  // the cell stays General.
  EXPECT_EQ(window().workbook->styles->get(s.cell_at(0, 1)->style).num_fmt.view(), "General");
  EXPECT_EQ(shown("C1"), "five");  // the table shows another text
  EXPECT_EQ(shown("D1"), "8 pcs");
  EXPECT_EQ(s.cell_at(0, 3)->value.as_number(), 8);

  // A Text cell keeps the text; an oversized flavour is not read.
  sheet_mut().set_style_at(4, 0, style_with_number_format(window().workbook_mut().styles.mut(), 0, "@"));
  run("edit.paste", {{"text", "8 pcs"}, {"html", "<table><tr><td x:num=8>8 pcs"}, {"at", "A5"}});
  EXPECT_TRUE(sheet().cell_at(4, 0)->value.is_text());
  std::string big = "<table><tr><td x:num=8>8 pcs</td></tr></table>";
  // Padded with spaces to one byte over the limit. The table in front is complete, so only the
  // size can be the reason that A6 stays text.
  big.resize(kMaxPasteHtmlBytes + 1, ' ');
  run("edit.paste", {{"text", "8 pcs"}, {"html", big}, {"at", "A6"}});
  EXPECT_TRUE(sheet().cell_at(5, 0)->value.is_text());
}

TEST_F(HtmlTableTest, MultipleSelectionsGlueIntoOneBlock) {
  struct Case {
    std::string_view ranges;
    std::optional<std::string_view> glued;
  };
  // Ranges on the same rows are set side by side and ranges on the same columns are stacked, by
  // position on the sheet and not by order of selection. Differing rows, an overlap and a repeated
  // range cannot be glued.
  const Case cases[] = {
      {"A1:A3,C1:C3", "A1:B3"}, {"C1:C3,A1:A3", "A1:B3"}, {"A1:B1,A3:B3", "A1:B2"},
      {"A1:A3,C2:C4", {}},      {"A1:C1,B1:D1", {}},      {"A1:A3,A1:A3", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ranges);
    std::vector<RangeRef> ranges;
    std::string_view rest = c.ranges;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      // Without a comma the position is npos and substr takes everything left, which is the last
      // range.
      ranges.push_back(*parse_range_ref(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    auto glued = glue_selection(window().workbook, 0, ranges);
    // ASSERT, so that the expected range below is read only when there is one.
    ASSERT_EQ(glued.has_value(), c.glued.has_value());
    if (glued) {
      EXPECT_EQ(glued->range.to_a1(), *c.glued);
    }
  }
}

TEST_F(HtmlTableTest, GluedCopyCarriesValuesStylesCommentsAndMerges) {
  // Column B lies between the two ranges: it must not be copied, and C becomes the second column
  // of the glued block.
  type_cells({{"A1", "1"}, {"A2", "2"}, {"C1", "=A1+A2"}, {"B1", "gap"}});
  sheet_mut().comments[CellRef{0, 2}] = Comment{"me", "on C1", {}};
  sheet_mut().cols[2].size = 40.0f;
  sheet_mut().merges = {*parse_range_ref("C2:C3"), *parse_range_ref("A3:B3")};
  JsonValue r = run("edit.copy", {{"range", "A1:A3,C1:C3"}});
  EXPECT_EQ(r["range"], "A1:B3");
  EXPECT_EQ(r["text"], "1\t3\n2\t\n\t\n");
  ASSERT_EQ(state.clipboard->ranges.size(), 2u);
  const Sheet& glued = *state.clipboard->workbook->sheet(0);
  // C1 arrives as its value 3 without the formula, whose references belong to the old layout.
  EXPECT_FALSE(glued.cell_at(0, 1)->formula);
  EXPECT_EQ(glued.cell_at(0, 1)->value.as_number(), 3);
  EXPECT_EQ(glued.comments.at(CellRef{0, 1}).text, "on C1");
  EXPECT_EQ(glued.cols.at(1).size, 40.0f);
  // A3:B3 crossed a range's edge and is gone; C2:C3 lies outside the block.
  ASSERT_EQ(glued.merges.size(), 2u);
  EXPECT_EQ(glued.merges[0].to_a1(), "C2:C3");
  // This is C2:C3 again, moved to where column C landed in the block. The original stays in the
  // list too, which makes two merges.
  EXPECT_EQ(glued.merges[1].to_a1(), "B2:B3");
  EXPECT_EQ(sheet().cell_at(0, 1)->value.as_text(), "gap");  // the window's workbook is untouched

  select("E1");
  run("edit.pasteSpecial");
  // Reads 1, 3 and 2: A1, C1 and A2 at their places in the glued block.
  EXPECT_EQ(shown("E1") + shown("F1") + shown("E2"), "132");
  EXPECT_EQ(error_of("edit.pasteSpecial", {{"link", true}}), "This action won't work on multiple selections.");
  EXPECT_EQ(error_of("edit.cut", {{"range", "A1:A3,C1:C3"}}), "This action won't work on multiple selections.");
  EXPECT_EQ(error_of("edit.copy", {{"range", "A1:A3,C2:C4"}}), "This action won't work on multiple selections.");
  // The refused cut and copy must not replace the selection copied earlier.
  EXPECT_EQ(state.clipboard->ranges.size(), 2u);
}

}  // namespace
}  // namespace tavix
