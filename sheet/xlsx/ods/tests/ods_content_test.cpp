/*
 * Feeds hand-built ODS content XML straight to read_ods_content, with no zip package around it,
 * and checks the state the reader leaves: sheets, cells, merges, styles, warnings and running
 * totals. Table rows are mostly wrapped by ods_table and then ods_content, and read or read_tables
 * runs the result on a fresh state, so no document inherits the totals or sheets of another.
 * Refused documents are compared by exact error text, and a few cases also look at what a refused
 * read left behind. Many inputs come in pairs, one right at a limit and one just past it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sheet/xlsx/ods/ods_content.h"
#include "sheet/xlsx/ods/tests/ods_fixture.h"

namespace tavix {
namespace {

using test::ods_content;
using test::ods_table;

// Keeps the outcome and the reader state together because the result carries only success or an
// error. The workbook is reached through the state, which stays open to inspection after a refused
// read too.
struct Read {
  std::expected<void, SpreadsheetFileError> result;
  OdsReaderState state;
};

// Runs one document on a new state. The state is filled in place, so it is returned whole whether
// or not the read succeeded.
Read read(std::string_view content) {
  Read out;
  // The tests index sheets from 0 and compare the full list of names, so any sheet a
  // default-constructed workbook starts with has to go first.
  out.state.workbook.sheets.clear();
  out.result = read_ods_content(out.state, content);
  return out;
}

// The string built by ods_content lives until the end of this return expression, so the view
// handed to read stays valid for the whole parse.
Read read_tables(std::string_view tables) { return read(ods_content(tables)); }

// Gives a marker instead of dereferencing null when the cell is missing or holds something other
// than text. The marker also keeps an absent cell apart from a text cell that is empty, which
// gives "".
std::string cell_text(const Sheet& sheet, uint32_t row, uint32_t col) {
  const CellPtr c = sheet.cells.get(row, col);
  return c && c->value.is_text() ? std::string(c->value.as_text()) : std::string("<not text>");
}

// Joins n copies of s. A count of zero or less gives an empty string.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Cells, merges and text bytes share this one message, so a matching detail does not tell which
// limit was hit. An input that expects it should exceed just one of the three.
constexpr std::string_view kLimit = "ODS expands beyond the import limit (1 million cells, 100000 merges or 64 MiB of text)";

// The content is an owned string because most cases concatenate it. The name and detail are views
// and must point at literals or constants that outlive the table, such as kLimit.
struct ErrorCase {
  std::string_view name;
  std::string content;
  SpreadsheetFileErrorKind kind;
  std::string_view detail;
};

// Runs one table of malformed or oversized documents and expects both the error kind and the exact
// detail text for each.
TEST(OdsContent, DamagedAndHostileDocumentsGiveOneError) {
  using K = SpreadsheetFileErrorKind;
  const std::string ns(test::kOdsNamespaces);
  // Left open on purpose: cases append their own body, or none, to get documents that stop or
  // close at a chosen point. The end string closes all three elements that body opens.
  const std::string root = "<office:document-content " + ns + ">";
  const std::string body = root + "<office:body><office:spreadsheet>";
  const std::string end = "</office:spreadsheet></office:body></office:document-content>";
  const std::string value = R"(<table:table-cell office:value-type="float" office:value="1"/>)";
  std::string deep = body + "<table:table table:name=\"T\">";
  // With document-content, body, spreadsheet and table already open, this makes 264 nested
  // elements. None is closed, so the case passes only if depth is checked while reading; otherwise
  // the input would end as an incomplete document.
  for (int i = 0; i < 260; ++i) deep += "<x>";
  // Most counts sit one step past an edge. A sheet has 16384 columns and 1048576 rows, so a span
  // of 16385 fails by itself, and a two-row span fails after 1048575 rows because only one row is
  // left. 4294967296 is 2^32 and is refused as a count, while 4294967295 is accepted as a count
  // and fails later on the row width. Zero gives the bounds error, not the invalid count error. In
  // the UTF-8 case, \xC3 opens a two-byte sequence that "(" cannot continue.
  const ErrorCase cases[] = {
      {"nested too deeply", deep, K::InvalidXml, "ODS: XML nested too deeply"},
      {"wrong root", "<office:body " + ns + "/>", K::InvalidXml, "ODS: expected office:document-content with a spreadsheet"},
      {"wrong root element", "<office:body " + ns + "></office:body>", K::InvalidXml,
       "ODS: expected one office:document-content root"},
      {"second root", ods_content(ods_table("A", "")) + root + "</office:document-content>", K::InvalidXml,
       "ODS: expected one office:document-content root"},
      {"root without namespace", "<document-content></document-content>", K::InvalidXml,
       "ODS: expected one office:document-content root"},
      {"text outside", "x" + ods_content(""), K::InvalidXml, "ODS: text outside the document"},
      {"doctype", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + ods_content(""), K::InvalidXml, "ODS: DOCTYPE is not supported"},
      {"nbsp", ods_content(ods_table("A", "<table:table-row><table:table-cell><text:p>a&nbsp;b</text:p>"
                                          "</table:table-cell></table:table-row>")),
       K::InvalidXml, "ODS: unsupported XML entity"},
      {"entity outside cells", body + "&foo;" + end, K::InvalidXml, "ODS: unsupported XML entity"},
      {"incomplete", body, K::InvalidXml, "ODS: incomplete ODS document"},
      {"no spreadsheet", root + "<office:body/></office:document-content>", K::InvalidXml,
       "ODS: incomplete ODS document"},
      {"empty input", "", K::InvalidXml, "ODS: incomplete ODS document"},
      {"two spreadsheets", root + "<office:body><office:spreadsheet/><office:spreadsheet/></office:body>" +
                               "</office:document-content>",
       K::InvalidXml, "ODS: multiple spreadsheets in one document"},
      {"closing nothing", ods_content("") + "</x>", K::InvalidXml, "ODS: unexpected closing element"},
      {"bad repeat", ods_content(ods_table("A", R"(<table:table-row table:number-rows-repeated="x"/>)")),
       K::InvalidSpreadsheet, "invalid ODS repeat or span count"},
      {"negative repeat", ods_content(ods_table("A", R"(<table:table-row table:number-rows-repeated="-1"/>)")),
       K::InvalidSpreadsheet, "invalid ODS repeat or span count"},
      {"repeat past 32 bits", ods_content(ods_table("A", R"(<table:table-row table:number-rows-repeated="4294967296"/>)")),
       K::InvalidSpreadsheet, "invalid ODS repeat or span count"},
      {"zero repeat", ods_content(ods_table("A", R"(<table:table-row table:number-rows-repeated="0"/>)")),
       K::TooLarge, "ODS repeat or span exceeds worksheet bounds"},
      {"span past the sheet",
       ods_content(ods_table("A", R"(<table:table-row><table:table-cell table:number-columns-spanned="16385"/></table:table-row>)")),
       K::TooLarge, "ODS repeat or span exceeds worksheet bounds"},
      {"value past the last column",
       ods_content(ods_table("A", "<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/>" + value +
                                      "</table:table-row>")),
       K::TooLarge, "ODS row exceeds worksheet width"},
      {"repeated value past the last column",
       ods_content(ods_table("A", R"(<table:table-row><table:table-cell table:number-columns-repeated="16385" office:value-type="float" office:value="1"/></table:table-row>)")),
       K::TooLarge, "ODS row exceeds worksheet width"},
      {"value below the last row",
       ods_content(ods_table("A", R"(<table:table-row table:number-rows-repeated="1048576"/><table:table-row>)" + value +
                                      "</table:table-row>")),
       K::TooLarge, "ODS exceeds worksheet height"},
      {"rows times columns",
       ods_content(ods_table("A", R"(<table:table-row table:number-rows-repeated="1001"><table:table-cell table:number-columns-repeated="1000" office:value-type="float" office:value="1"/></table:table-row>)")),
       K::TooLarge, kLimit},
      {"huge repeats", ods_content(ods_table("A", R"(<table:table-row table:number-rows-repeated="4294967295"><table:table-cell table:number-columns-repeated="4294967295" office:value-type="float" office:value="1"/></table:table-row>)")),
       K::TooLarge, "ODS row exceeds worksheet width"},
      {"merged cell past the sheet",
       ods_content(ods_table("A", R"(<table:table-row><table:table-cell table:number-columns-repeated="16383"/><table:table-cell table:number-columns-spanned="2"/></table:table-row>)")),
       K::TooLarge, "ODS merged cell exceeds worksheet bounds"},
      {"merged rows past the sheet",
       ods_content(ods_table("A", R"(<table:table-row table:number-rows-repeated="1048575"/><table:table-row><table:table-cell table:number-rows-spanned="2"/></table:table-row>)")),
       K::TooLarge, "ODS merged cell exceeds worksheet bounds"},
      {"repeated spanning cell",
       ods_content(ods_table("A", R"(<table:table-row><table:table-cell table:number-columns-spanned="2" table:number-columns-repeated="3"/></table:table-row>)")),
       K::InvalidSpreadsheet, "repeated ODS cells have overlapping merges"},
      {"row-spanning cell in a repeated row",
       ods_content(ods_table("A", R"(<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-rows-spanned="2"/></table:table-row>)")),
       K::InvalidSpreadsheet, "repeated ODS cells have overlapping merges"},
      {"too many spaces",
       ods_content(ods_table("A", R"(<table:table-row><table:table-cell><text:p><text:s text:c="1048577"/></text:p></table:table-cell></table:table-row>)")),
       K::TooLarge, "ODS repeated spaces exceed 1 MiB"},
      {"bad space count",
       ods_content(ods_table("A", R"(<table:table-row><table:table-cell><text:p><text:s text:c="two"/></text:p></table:table-cell></table:table-row>)")),
       K::InvalidXml, "ODS: invalid text:c count \"two\""},
      {"mismatched end tag", ods_content("<table:table></table:tablex>"), K::InvalidXml,
       "ODS: end tag </table:tablex> does not match <table:table>"},
      {"invalid character reference", ods_content("&#0;"), K::InvalidXml, "ODS: invalid character reference &#0;"},
      {"bad UTF-8", ods_content(ods_table("A", "<table:table-row><table:table-cell><text:p>\xC3(</text:p></table:table-cell></table:table-row>")),
       K::InvalidXml, "ODS: text is not valid UTF-8"},
      {"duplicate attribute", ods_content(R"(<table:table table:name="a" table:name="b"/>)"), K::InvalidXml,
       "ODS: duplicate attribute table:name"},
      {"entity in a read attribute", ods_content(R"(<table:table table:name="a&nbsp;"/>)"), K::InvalidXml,
       "undefined entity &nbsp; in an attribute value"},
      {"long attribute", ods_content("<table:table table:name=\"" + std::string((1u << 20) + 1, 'a') + "\"/>"),
       K::TooLarge, "ODS attribute exceeds 1 MiB"},
  };
  for (const ErrorCase& c : cases) {
    // The cases share the assertions below, so the name is what identifies the failing one.
    SCOPED_TRACE(c.name);
    Read r = read(c.content);
    // Must stop here on success, since error() may not be called on a result that holds no error.
    // The assertion leaves the whole test, so later cases do not run after such a failure.
    ASSERT_FALSE(r.result);
    EXPECT_EQ(r.result.error().kind, c.kind);
    EXPECT_EQ(r.result.error().detail, c.detail);
  }
}

TEST(OdsContent, LimitsAreCheckedBeforeAnythingIsWritten) {
  // 1,001 rows x 1,000 columns: the one pending cell is refused whole.
  Read r = read_tables(ods_table("A", R"(<table:table-row table:number-rows-repeated="1001"><table:table-cell table:number-columns-repeated="1000" office:value-type="float" office:value="1"/></table:table-row>)"));
  ASSERT_FALSE(r.result);
  // The sheet being read is reached through the state, and it must still be set after the refusal
  // before the next line dereferences it twice.
  ASSERT_TRUE(r.state.sheet);
  // 1001 x 1000 is 1,001,000 cells, 1,000 over the limit. A reader that counted while writing
  // would have left up to a million cells here.
  EXPECT_TRUE((*r.state.sheet)->cells.empty());
  // Exactly 1,000,000 is within the limit.
  Read ok = read_tables(ods_table("A", R"(<table:table-row table:number-rows-repeated="1000"><table:table-cell table:number-columns-repeated="1000" office:value-type="float" office:value="1"/></table:table-row>)"));
  ASSERT_TRUE(ok.result) << ok.result.error().detail;
  // The total counts cells after expansion: one cell element repeated 1000 times across and 1000
  // times down adds 1,000,000.
  EXPECT_EQ(ok.state.cell_total, 1'000'000u);
  // The totals run across sheets.
  const std::string half = R"(<table:table-row table:number-rows-repeated="500"><table:table-cell table:number-columns-repeated="1000" office:value-type="float" office:value="1"/></table:table-row>)";
  // Sheets A and B hold 500 x 1000 cells each and together reach exactly 1,000,000, so the single
  // cell in C is the one that goes over. A total restarted per sheet would accept all three.
  Read two = read_tables(ods_table("A", half) + ods_table("B", half) +
                         ods_table("C", R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)"));
  ASSERT_FALSE(two.result);
  EXPECT_EQ(two.result.error().detail, kLimit);
  // Text bytes: 65 x 1 MiB.
  const std::string mib(1u << 20, 'x');
  // The input holds 1 MiB of text once, but the repeated row makes it 65 MiB against a limit of 64
  // MiB. Text is therefore counted for each copy of a cell.
  Read text = read_tables(ods_table("A", "<table:table-row table:number-rows-repeated=\"65\"><table:table-cell><text:p>" +
                                             mib + "</text:p></table:table-cell></table:table-row>"));
  ASSERT_FALSE(text.result);
  EXPECT_EQ(text.result.error().detail, kLimit);
  // Merges: 100,001 merged ranges.
  Read merges = read_tables(ods_table(
      "A", R"(<table:table-row table:number-rows-repeated="100001"><table:table-cell table:number-columns-spanned="2"/></table:table-row>)"));
  // A column span stays inside its own row, so the repeated row gives 100,001 separate ranges with
  // no overlap. The spanning cells hold no value, which leaves the merge limit as the one
  // exceeded.
  ASSERT_FALSE(merges.result);
  EXPECT_EQ(merges.result.error().detail, kLimit);
  // Cell text: exactly 1 MiB is kept, one byte more is refused.
  Read full = read_tables(ods_table("A", "<table:table-row><table:table-cell><text:p>" + mib +
                                             "</text:p></table:table-cell></table:table-row>"));
  ASSERT_TRUE(full.result);
  Read over = read_tables(ods_table("A", "<table:table-row><table:table-cell><text:p>" + mib +
                                             "<text:s/></text:p></table:table-cell></table:table-row>"));
  // A text:s element without a count stands for one space, which brings the cell to 1,048,577
  // bytes.
  ASSERT_FALSE(over.result);
  EXPECT_EQ(over.result.error().detail, "ODS cell text exceeds 1 MiB");
  // 1,025 tables.
  Read sheets = read_tables(repeat("<table:table/>", 1025));
  ASSERT_FALSE(sheets.result);
  EXPECT_EQ(sheets.result.error().detail, "ODS contains more than 1024 sheets");
  // The same input with one table fewer is accepted, which fixes the limit at 1024 sheets
  // inclusive. The tables have no names, so the reader has to supply them.
  EXPECT_TRUE(read_tables(repeat("<table:table/>", 1024)).result);
}

TEST(OdsContent, RepeatsAtTheEdgesOfTheSheet) {
  // The last empty rows run to the bottom of the sheet and are cut there.
  Read rows = read_tables(ods_table("A", R"(<table:table-row table:number-rows-repeated="600"><table:table-cell office:value-type="float" office:value="1"/></table:table-row><table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"));
  ASSERT_TRUE(rows.result) << rows.result.error().detail;
  // 600 + 1,048,000 is 1,048,600, which is 24 rows past the sheet. The surplus is dropped without
  // an error because those rows are empty, and next_row stops at the maximum.
  EXPECT_EQ(rows.state.next_row, kOdsMaxRows);
  // Row index 599 is the last of the 600 repeated rows, so the value reached the end of its run
  // before the empty rows began.
  EXPECT_EQ(rows.state.workbook.sheets.at(0)->cells.get(599, 0)->value.as_number(), 1);
  // A final empty cell repeated past the last column is cut.
  Read cols = read_tables(ods_table("A", R"(<table:table-row><table:table-cell office:value-type="float" office:value="7"/><table:table-cell table:number-columns-repeated="16384"/></table:table-row><table:table-row table:number-rows-repeated="4294967295"/>)"));
  // One value plus 16384 empty cells is a column too many, and the empty row below repeats far
  // past the sheet. Both pass because nothing follows them; an empty run followed by a value is
  // refused in the error table.
  ASSERT_TRUE(cols.result) << cols.result.error().detail;
  const Sheet& sheet = *cols.state.workbook.sheets.at(0);
  EXPECT_EQ(sheet.cells.get(0, 0)->value.as_number(), 7);
  EXPECT_EQ(sheet.cells.get(0, 1), nullptr);
  // Repeated rows and columns of values are written everywhere they repeat.
  Read grid = read_tables(ods_table("A", R"(<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="3" office:value-type="string"><text:p>v</text:p></table:table-cell><table:table-cell office:value-type="boolean" office:boolean-value="true"/></table:table-row><table:table-row><table:table-cell/><table:table-cell office:value-type="float" office:value="2"/></table:table-row>)"));
  ASSERT_TRUE(grid.result);
  const Sheet& g = *grid.state.workbook.sheets.at(0);
  // The first row element covers rows 0 and 1. Its repeated cell fills columns 0 to 2, which
  // pushes the boolean to column 3.
  for (uint32_t r = 0; r < 2; ++r) {
    for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(cell_text(g, r, c), "v");
    EXPECT_TRUE(g.cells.get(r, 3)->value.as_bool());
  }
  EXPECT_EQ(g.cells.get(2, 0), nullptr);
  EXPECT_EQ(g.cells.get(2, 1)->value.as_number(), 2);
  // Two rows of four cells plus the single number make 9. The empty cell before that number moves
  // it to column 1 but is not counted.
  EXPECT_EQ(grid.state.cell_total, 9u);
}

TEST(OdsContent, MergesAndCoveredCells) {
  // Spans give merged ranges; a covered cell holding a value is written as
  // an ordinary cell inside its range, and its own spans are ignored.
  Read r = read_tables(ods_table("A", R"(<table:table-row><table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="2" office:value-type="float" office:value="1"/><table:covered-table-cell office:value-type="float" office:value="5" table:number-columns-spanned="9"/><table:table-cell office:value-type="float" office:value="3"/></table:table-row><table:table-row><table:covered-table-cell table:number-columns-repeated="2"/><table:table-cell office:value-type="float" office:value="4"/></table:table-row>)"));
  ASSERT_TRUE(r.result) << r.result.error().detail;
  const Sheet& s = *r.state.workbook.sheets.at(0);
  // A single range shows that the nine-column span on the covered cell made no merge of its own.
  ASSERT_EQ(s.merges.size(), 1u);
  // The corners are inclusive, so a 2 by 2 span at the origin ends at row 1, column 1.
  EXPECT_EQ(s.merges[0], RangeRef::from_corners(0, 0, 1, 1));
  EXPECT_EQ(s.cells.get(0, 1)->value.as_number(), 5);
  // The covered cell takes up column 1, so the next cell lands in column 2. In the second row the
  // covered cell repeated twice does the same for columns 0 and 1.
  EXPECT_EQ(s.cells.get(0, 2)->value.as_number(), 3);
  EXPECT_EQ(s.cells.get(1, 2)->value.as_number(), 4);
  // A column span in a row repeated three times gives three ranges.
  Read rep = read_tables(ods_table("A", R"(<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-spanned="2"/><table:covered-table-cell/></table:table-row>)"));
  ASSERT_TRUE(rep.result) << rep.result.error().detail;
  const Sheet& t = *rep.state.workbook.sheets.at(0);
  ASSERT_EQ(t.merges.size(), 3u);
  // The third copy lies on row 2 and covers columns 0 and 1. A row span in a repeated row would
  // overlap itself and is refused in the error table.
  EXPECT_EQ(t.merges[2], RangeRef::from_corners(2, 0, 2, 1));
}

TEST(OdsContent, CellText) {
  struct Case {
    std::string_view name;
    std::string cell;  // the cell's content
    std::string_view expected;
  };
  // Plain white space shrinks to one space between words and vanishes at the paragraph ends, while
  // text:s spaces are literal and add to a waiting one, so "a " plus one text:s gives two. An
  // escaped carriage return counts as text, which is why the space before the final one survives.
  // A second paragraph adds a line feed even after an empty first one. The expected string for the
  // references is split before "A" because A is a hex digit and would otherwise be read as part of
  // the \xA0 escape.
  const Case cases[] = {
      {"white space collapses", "<text:p>  a   b  </text:p>", "a b"},
      {"paragraphs", "<text:p>x</text:p><text:p>y</text:p>", "x\ny"},
      {"repeated spaces", "<text:p>a<text:s text:c=\"3\"/>b</text:p>", "a   b"},
      {"one space, plus sign", "<text:p>a<text:s text:c=\"+1\"/>b</text:p>", "a b"},
      {"no spaces", "<text:p>a<text:s text:c=\"0\"/>b</text:p>", "ab"},
      {"pending space before a space element", "<text:p>a <text:s/>b</text:p>", "a  b"},
      {"tab and line break", "<text:p>a<text:tab/>b<text:line-break/>c</text:p>", "a\tb\nc"},
      {"spans and links", "<text:p><text:span>a</text:span> <text:a>b<text:span>c</text:span></text:a></text:p>",
       "a bc"},
      {"annotation dropped",
       "<office:annotation><text:p>note</text:p></office:annotation><text:p>shown</text:p>", "shown"},
      {"note inside a paragraph dropped", "<text:p>a<text:note><text:p>n</text:p></text:note>b</text:p>", "ab"},
      {"references", "<text:p>&lt;a&gt; &amp; &#160;&#x41;</text:p>", "<a> & \xC2\xA0" "A"},
      {"CDATA", "<text:p><![CDATA[x  y]]></text:p>", "x y"},
      // A literal CR LF is a line end, white space; a CR written as a
      // reference stays.
      {"literal line ends", "<text:p>a\r\nb\rc</text:p>", "a b c"},
      {"escaped carriage return", "<text:p>a&#13;b &#xD;</text:p>", "a\rb \r"},
      {"comment", "<text:p>a<!-- c -->b</text:p>", "ab"},
      {"empty paragraph then text", "<text:p/><text:p>z</text:p>", "\nz"},
      {"table inside a cell", "<table:table><table:table-row><table:table-cell><text:p>in</text:p></table:table-cell>"
                              "</table:table-row></table:table><text:p>out</text:p>", "out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r = read_tables(ods_table("A", "<table:table-row><table:table-cell>" + c.cell +
                                            "</table:table-cell></table:table-row>"));
    ASSERT_TRUE(r.result) << r.result.error().detail;
    EXPECT_EQ(cell_text(*r.state.workbook.sheets.at(0), 0, 0), c.expected);
    // The case with a table inside a cell must not add a second sheet.
    EXPECT_EQ(r.state.workbook.sheets.size(), 1u);
  }
}

TEST(OdsContent, NamespacesMatchByUri) {
  // The table namespace bound to another prefix reads the same, and a
  // default namespace serves unprefixed elements; unprefixed attributes
  // are never read.
  const std::string doc =
      R"(<o:document-content xmlns:o="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:t="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:x="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:example:other">)"
      R"(<o:body><o:spreadsheet><t:table t:name="Renamed"><t:table-row t:number-rows-repeated="2">)"
      R"(<t:table-cell o:value-type="float" o:value="4" number-columns-repeated="5"/>)"
      R"(<table:table-cell o:value-type="float" o:value="8"/>)"
      R"(<t:table-cell><x:p>p</x:p></t:table-cell>)"
      R"(</t:table-row><table-row xmlns="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><table-cell o:value-type="float" o:value="6"/></table-row>)"
      R"(</t:table></o:spreadsheet></o:body></o:document-content>)";
  // Calls read directly because the document declares its own prefixes on its own root, which
  // ods_content would fix to the usual ones.
  Read r = read(doc);
  ASSERT_TRUE(r.result) << r.result.error().detail;
  const Sheet& s = *r.state.workbook.sheets.at(0);
  EXPECT_EQ(s.name, "Renamed");
  // Row 1 is the second copy of the repeated row. The unprefixed repeat count of 5 is ignored, so
  // the 4 fills column 0 alone.
  EXPECT_EQ(s.cells.get(1, 0)->value.as_number(), 4);
  EXPECT_EQ(s.cells.get(0, 2), nullptr);  // another namespace: not a cell
  // The cell in the other namespace takes up no column, so the text cell after it lands in column
  // 1, not column 2.
  EXPECT_EQ(cell_text(s, 1, 1), "p");
  // This row and its cell have no prefix and are matched through the default namespace declared on
  // the row itself. It follows the two repeated rows, so its index is 2.
  EXPECT_EQ(s.cells.get(2, 0)->value.as_number(), 6);
}

TEST(OdsContent, PrefixesRedeclaredInsideHoldOnlyThere) {
  Read r = read_tables(ods_table("A", R"(<table:table-row><table:table-cell xmlns:table="urn:example:other" office:value-type="float" office:value="1"/><table:table-cell office:value-type="float" office:value="2"/></table:table-row>)"));
  ASSERT_TRUE(r.result) << r.result.error().detail;
  const Sheet& s = *r.state.workbook.sheets.at(0);
  // A declaration applies to the element that carries it, so the first cell is already outside the
  // table namespace and is skipped without using a column. The outer binding is back for its
  // sibling, whose 2 lands in column 0.
  EXPECT_EQ(s.cells.get(0, 0)->value.as_number(), 2);
  EXPECT_EQ(s.cells.get(0, 1), nullptr);
}

// Builds inputs whose cost would explode with linear lookups or late limit checks. No time is
// measured; the assertions cover the results and how much is held.
TEST(OdsContent, HostileShapesStayCheap) {
  // Thousands of declarations and attributes: lookups do not scan them.
  std::string decls, attrs;
  for (int i = 0; i < 20000; ++i) decls += " xmlns:p" + std::to_string(i) + "=\"urn:p" + std::to_string(i) + "\"";
  for (int i = 0; i < 20000; ++i) attrs += " a" + std::to_string(i) + "=\"\"";
  const std::string cells = repeat(R"(<table:table-cell office:value-type="float" office:value="1"/>)", 1000);
  std::string doc = ods_content(ods_table("A", "<table:table-row>" + cells + "</table:table-row>"));
  // The first match lies inside the root start tag, so the 20,000 declarations are in scope for
  // every one of the 1000 cells looked up below it.
  doc.insert(doc.find(" office:version"), decls);
  Read many = read(doc);
  ASSERT_TRUE(many.result) << many.result.error().detail;
  EXPECT_EQ(many.state.cell_total, 1000u);
  // The repeated name is the first of 20,000 distinct ones and comes back at the very end, so the
  // duplicate must be found across the whole list.
  Read dup = read(ods_content("<x" + attrs + " a0=\"\"/>"));
  ASSERT_FALSE(dup.result);
  EXPECT_EQ(dup.result.error().detail, "ODS: duplicate attribute a0");
  // A row of cells made of repeated spaces stops at the text limit while
  // the row is read, not after holding gigabytes.
  const std::string spaces = R"(<table:table-cell><text:p>x<text:s text:c="1048574"/>x</text:p></table:table-cell>)";
  // Each cell is 1 + 1,048,574 + 1 bytes, exactly 1 MiB, so the limit for a single cell never
  // triggers. The 65th of the 16384 cells takes the total past 64 MiB.
  Read bomb = read_tables(ods_table("A", "<table:table-row>" + repeat(spaces, 16384) + "</table:table-row>"));
  ASSERT_FALSE(bomb.result);
  EXPECT_EQ(bomb.result.error().detail, kLimit);
  // Cells wait in pending while their row is read. At 1 MiB each, 64 of them fill the text limit
  // exactly, so more would mean the check came too late.
  EXPECT_LE(bomb.state.pending.size(), 64u);
}

// Header rows and nested row groups do not restart the numbering: their rows go to 0 and 1 in
// document order. The row inside a column group is not read, so its 9 appears nowhere below them.
TEST(OdsContent, RowsInsideRowGroupsAndNotElsewhere) {
  Read r = read_tables(ods_table("A", R"(<table:table-header-rows><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table-header-rows><table:table-row-group><table:table-rows><table:table-row><table:table-cell office:value-type="float" office:value="2"/></table:table-row></table:table-rows></table:table-row-group><table:table-column-group><table:table-row><table:table-cell office:value-type="float" office:value="9"/></table:table-row></table:table-column-group>)"));
  ASSERT_TRUE(r.result) << r.result.error().detail;
  const Sheet& s = *r.state.workbook.sheets.at(0);
  EXPECT_EQ(s.cells.get(0, 0)->value.as_number(), 1);
  EXPECT_EQ(s.cells.get(1, 0)->value.as_number(), 2);
  EXPECT_EQ(s.cells.get(2, 0), nullptr);
}

TEST(OdsContent, SheetNames) {
  Read r = read_tables(ods_table("'Q1'", "") + ods_table("Data", "") + ods_table("data", "") + "<table:table/>" +
                       ods_table("a[b]", "") + ods_table("History", ""));
  ASSERT_TRUE(r.result) << r.result.error().detail;
  std::vector<std::string> names;
  for (const auto& s : r.state.workbook.sheets) names.push_back(s->name);
  // Quotes around a name and square brackets are dropped. "data" clashes with "Data" because names
  // are compared without regard to case, and takes a number. The unnamed fourth table becomes
  // Sheet4, and History, a name Excel reserves, is replaced by Sheet1.
  EXPECT_EQ(names, (std::vector<std::string>{"Q1", "Data", "data (2)", "Sheet4", "ab", "Sheet1"}));
  // Several names changed, yet the warning is given once for the document. Names that are already
  // valid and unique give none, as the second read shows.
  ASSERT_EQ(r.state.warnings.size(), 1u);
  EXPECT_EQ(r.state.warnings[0], "Some ODS sheet names were shortened or renamed to valid, unique XLSX sheet names.");
  Read plain = read_tables(ods_table("One", "") + ods_table("Two", ""));
  ASSERT_TRUE(plain.result);
  EXPECT_TRUE(plain.state.warnings.empty());
}

TEST(OdsContent, NumberFormatsOfPercentagesDatesAndTimes) {
  Read r = read_tables(ods_table("A", R"(<table:table-row><table:table-cell office:value-type="percentage" office:value="0.125"/><table:table-cell office:value-type="date" office:date-value="2024-02-29"/><table:table-cell office:value-type="time" office:time-value="PT36H"/><table:table-cell office:value-type="percentage" office:value="1"/><table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0" calcext:value-type="error"><text:p>#DIV/0!</text:p></table:table-cell></table:table-row>)"));
  ASSERT_TRUE(r.result) << r.result.error().detail;
  const Sheet& s = *r.state.workbook.sheets.at(0);
  const StyleTable& styles = *r.state.workbook.styles;
  EXPECT_EQ(s.cells.get(0, 0)->value.as_number(), 0.125);
  EXPECT_EQ(styles.get(s.cells.get(0, 0)->style).num_fmt.view(), "0.00%");
  EXPECT_EQ(styles.get(s.cells.get(0, 1)->style).num_fmt.view(), "yyyy-mm-dd");
  // Times are stored as fractions of a day, so 36 hours is 36 / 24 = 1.5. The [h] in the format
  // below lets the hours run past 24 when shown.
  EXPECT_EQ(s.cells.get(0, 2)->value.as_number(), 1.5);
  EXPECT_EQ(styles.get(s.cells.get(0, 2)->style).num_fmt.view(), "[h]:mm:ss.000");
  // Both percentages must share one style, so equal formats do not add a new style per cell.
  EXPECT_EQ(s.cells.get(0, 3)->style, s.cells.get(0, 0)->style);
  // The cell carries the number 0 beside an error type, and the text it showed is kept in place of
  // that 0. This replacement accounts for the one warning expected below.
  EXPECT_EQ(cell_text(s, 0, 4), "#DIV/0!");
  EXPECT_EQ(r.state.warnings.size(), 1u);
}

}  // namespace
}  // namespace tavix
