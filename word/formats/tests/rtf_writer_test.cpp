/*
 * Compares the RTF words that come out of the writer, from helpers such as escape_rtf_text() and
 * rtf_dttm() up to paragraphs, tables and whole documents. Flow blocks are built by hand, sent
 * through body_of() to write_blocks(), and the output is searched for a piece or compared in full.
 * While it writes a body, an RtfWriter collects fonts, colours, lists and revision authors, and
 * header() turns such tables into header groups. A test that wants both therefore writes the body
 * first. Tests that inspect the tables keep their own writer, and the others get a fresh one per
 * call.
 */
#include "word/formats/rtf/rtf_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "word/formats/flow_convert.h"
#include "word/formats/tests/rtf_test_support.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

// Writes blocks as body text outside a table cell, with \par as the word that ends the last
// paragraph. The caller owns the writer, so its tables can be read afterwards and keep growing
// over several calls.
std::string body_of(RtfWriter& w, const FlowBlocks& blocks) {
  std::string body;
  w.write_blocks(blocks, false, "\\par", body, 0);
  return body;
}

// Fills font slot 0, the default font, before writing. The first other font that a run needs then
// becomes \f1; with an empty table it would take \f0.
std::string body_of(const FlowBlocks& blocks) {
  RtfWriter w;
  w.fonts.push_back("Aptos");
  return body_of(w, blocks);
}

bool holds(const std::string& s, const std::string& piece) { return s.find(piece) != std::string::npos; }

TEST(RtfWriter, EscapesText) {
  expect_each(escape_rtf_text, {
      {"a\tb\nc\fd", "a\\tab b\\line c\\page d"},
      {"{\\}", "\\{\\\\\\}"},
      {"\u00A0\u00AD\u2011", "\\~\\-\\_"},
      {"x\r\x01\x7Fy", "xy"},
      {"\u00E9\u20AC\uFFFD", "\\u233?\\u8364?\\u-3?"},
      {"\U0001F600", "\\u-10179?\\u-8704?"},
  });
}

TEST(RtfWriter, PacksRevisionDates) {
  // The year sits between the month and the weekday in nine bits counted from 1900, so 1900 to
  // 2411 fit and the years 1899 and 2412 are just outside. An impossible day, a minute of one
  // digit or a wrong separator gives no value at all, not a partial one.
  expect_results<std::string, std::optional<std::int32_t>>(rtf_dttm, {
      {"2024-02-30", std::nullopt},
      {"1899-12-31", std::nullopt},
      {"2412-01-01", std::nullopt},
      {"2024-03-07 10:3", std::nullopt},
      {"2024-03-07x10:30", std::nullopt},
      {"March 2024", std::nullopt},
      // Thursday 7 March 2024, 10:30: weekday 4 sets the top bits.
      {"2024-03-07T10:30", static_cast<std::int32_t>(30u + 64 * 10 + 2048 * 7 + 65536 * 3 + 1048576u * 124 + 536870912u * 4)},
      {"2024-02-29", static_cast<std::int32_t>(2048u * 29 + 65536 * 2 + 1048576u * 124 + 536870912u * 4)},
  });
  // A space works as well as T between date and time, and the seconds and zone are dropped.
  EXPECT_EQ(rtf_dttm("2024-03-07 10:30"), rtf_dttm("2024-03-07T10:30:59Z"));
  // Weekday 4 times 536870912 is 2^31, the sign bit, so dates from Thursday to Saturday are
  // written as negative numbers.
  EXPECT_LT(*rtf_dttm("2024-03-07T10:30"), 0);
}

TEST(RtfWriter, FrameOfAnEmptyDocument) {
  word::Document doc;
  // With no blocks at all, the writer still has to produce one empty paragraph, which the
  // ends_with check below looks for.
  doc.body.clear();
  const std::string rtf = write_rtf(doc);
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset0 "
                              "Aptos;}}\n{\\colortbl;}\n{\\*\\generator Pennavelo;}\n{\\stylesheet{\\s0\\snext0 Normal;}"
                              "{\\s1\\sbasedon0\\snext0\\outlinelevel0\\keepn\\fs40 heading 1;}"))
      << rtf;
  EXPECT_TRUE(holds(rtf, "{\\s9\\sbasedon0\\snext9\\sa0\\fs20 Code;}}\n{\\info}\n\\paperw12240\\paperh15840\\margl1440"
                         "\\margr1440\\margt1440\\margb1440\\viewkind4\n\\sectd\\sbkpage\\pgwsxn12240"))
      << rtf;
  EXPECT_TRUE(rtf.ends_with("\\pard\\plain \\par\n}\n")) << rtf;
  // The list and revision tables are left out when the body used neither.
  EXPECT_FALSE(holds(rtf, "listtable"));
  EXPECT_FALSE(holds(rtf, "revtbl"));
}

TEST(RtfWriter, InformationGroup) {
  struct Case {
    std::string created, group;
  } cases[] = {
      {"2024-03-05T14:07:00Z", "{\\creatim\\yr2024\\mo3\\dy5\\hr14\\min7}"},
      {"2024-03-05", "{\\creatim\\yr2024\\mo3\\dy5\\hr0\\min0}"},
      {"March 2024", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.created);
    FlowDocument flow;
    flow.created = c.created;
    flow.title = "T \U0001F600";
    RtfWriter w;
    const std::string header = w.header(flow, SectionProps{});
    // The brace after the group closes \info, so for the unreadable date nothing may follow the
    // title. A date without a time gets hour and minute 0.
    EXPECT_TRUE(holds(header, "{\\info{\\title T \\u-10179?\\u-8704?}" + c.group + "}\n")) << header;
  }
}

TEST(RtfWriter, ParagraphsAndRuns) {
  EXPECT_EQ(body_of({text_paragraph("Hello")}), "\\pard\\plain\\ql Hello\\par\n");
  {
    RtfWriter w;
    FlowFormat f;
    f.bold = true;
    f.color = Rgb{255, 0, 0};
    EXPECT_EQ(body_of(w, {text_paragraph("Hello", f)}), "\\pard\\plain\\ql {\\b\\cf1 Hello}\\par\n");
    // \cf1 means colors[0]: number 0 is the automatic colour, the empty first entry of the colour
    // table.
    EXPECT_EQ(w.colors, (std::vector<Rgb>{{255, 0, 0}}));
  }
  struct Case {
    const char* name;
    // An accepted link becomes a HYPERLINK field. A refused one keeps the link's look but gets no
    // field, which the space before the group in the expected text shows. A quote inside the
    // address is written as %22, since it would end the quoted argument.
    std::optional<std::string> link;
    // Sizes are written in half points and held between 2 and 3276. 0.4 is raised to \fs2, 2000 is
    // lowered to \fs3276, and 11.25 gives 22.5, rounded up to 23.
    std::optional<float> size;
    std::string expected;
  } cases[] = {
      {"https link", "https://a.example", std::nullopt,
       "{\\field{\\*\\fldinst{HYPERLINK \"https://a.example\"}}{\\fldrslt{{\\ul\\cf1 text}}}}"},
      {"relative link", "#top", std::nullopt, "{\\field{\\*\\fldinst{HYPERLINK \"#top\"}}{\\fldrslt{{\\ul\\cf1 text}}}}"},
      {"quote in link", "a\"b", std::nullopt, "HYPERLINK \"a%22b\""},
      {"refused scheme", "javascript:x", std::nullopt, " {\\ul\\cf1 text}\\par"},
      {"other host", "//evil", std::nullopt, " {\\ul\\cf1 text}\\par"},
      {"tiny size", std::nullopt, 0.4f, "{\\fs2 text}"},
      {"huge size", std::nullopt, 2000.0f, "{\\fs3276 text}"},
      {"half away from zero", std::nullopt, 11.25f, "{\\fs23 text}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowFormat f;
    f.link = c.link;
    f.size = c.size;
    const std::string body = body_of({text_paragraph("text", f)});
    EXPECT_TRUE(holds(body, c.expected)) << body;
  }
}

TEST(RtfWriter, Pictures) {
  FlowParagraph p;
  FlowPicture empty;
  empty.format = "png";
  empty.width = 10;
  empty.height = 5;
  FlowPicture svg;
  svg.format = "svg";
  svg.data = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'<', 's', 'v', 'g', '>'});
  FlowPicture huge;  // a BMP header of 70,000 x 70,000 pixels is refused before any pixel is made
  const std::vector<std::uint8_t> bmp = bmp_24bit(70'000, 70'000);
  huge.format = "bmp";
  huge.data = std::make_shared<const std::vector<std::uint8_t>>(bmp);
  p.inlines = {empty, svg, huge};
  // The full comparison shows that the SVG and the oversized BMP leave nothing behind. The PNG
  // without data keeps its frame, with a pixel size of 1 x 1 and the goal size in twentieths: 10
  // gives 200 and 5 gives 100.
  EXPECT_EQ(body_of({p}), "\\pard\\plain\\ql {\\pict\\pngblip\\picw1\\pich1\\picwgoal200\\pichgoal100\n}\\par\n");
}

TEST(RtfWriter, KindsBordersAndLists) {
  {
    RtfWriter w;
    w.fonts.push_back("Aptos");
    FlowParagraph code = text_paragraph("x");
    code.kind = FlowParagraphKind::Code;
    FlowFormat courier;
    courier.font = "courier new";
    // The Code paragraphs enter their font first. The last run names it in lower case and must
    // find the same entry, so the table ends with two fonts and not three.
    const std::string body = body_of(w, {code, code, text_paragraph("y", courier)});
    EXPECT_TRUE(holds(body, "\\pard\\plain\\s9\\ql\\sa0\\f1\\fs20 x\\par")) << body;
    EXPECT_TRUE(holds(body, "{\\f1 y}")) << body;
    EXPECT_EQ(w.fonts.size(), 2u);
  }
  {
    FlowParagraph p = text_paragraph("x");
    word::Borders b;
    // Widths are written in twentieths within limits: 0.01 would round to 0 and is raised to 1,
    // and 10 would be 200 and is held to 150 below. The spacing of 2 becomes 40.
    b.top = word::Border{word::BorderStyle::Single, 0.01f, std::nullopt, 0};
    b.bottom = word::Border{word::BorderStyle::Double, 10.0f, Rgb{1, 2, 3}, 2.0f};
    p.borders = b;
    EXPECT_TRUE(holds(body_of({p}), "\\brdrt\\brdrs\\brdrw1\\brdrb\\brdrdb\\brdrw150\\brsp40\\brdrcf1 x"));
  }
  {
    FlowParagraph deep = text_paragraph("x");
    // RTF lists have nine levels, 0 to 8, so level 12 is written as 8. The indent follows the
    // lowered level: 9 * 720 is 6480.
    deep.list = FlowList{1, 12, true};
    EXPECT_TRUE(holds(body_of({deep}), "\\ls1\\ilvl8\\fi-360\\li6480"));
  }
  {
    RtfWriter w;
    FlowBlocks blocks;
    // The nested item starts its own count with "a." and must not reset the outer one, which goes
    // on with "2.".
    for (std::uint8_t level : {0, 1, 0}) {
      FlowParagraph p = text_paragraph("i");
      p.list = FlowList{1, level, true};
      blocks.push_back(p);
    }
    const std::string body = body_of(w, blocks);
    EXPECT_EQ(w.lists.size(), 1u);
    EXPECT_TRUE(holds(body, "{\\listtext\\pard\\plain 1.\\tab}"));
    EXPECT_TRUE(holds(body, "{\\listtext\\pard\\plain a.\\tab}"));
    EXPECT_TRUE(holds(body, "{\\listtext\\pard\\plain 2.\\tab}"));
  }
  {
    RtfWriter w;
    FlowParagraph a = text_paragraph("a"), b = text_paragraph("b"), c = text_paragraph("c");
    a.list = FlowList{1, 0, true};
    b.list = FlowList{1, 1, false};
    c.list = FlowList{1, 0, true};
    FlowParagraph bullet = text_paragraph("d");
    // A bullet at level 0 clashes with the numbering already set for that level, so it opens a
    // second list. The bullet at level 1 above fits into the first list, because that level was
    // still free. In w.lists, 1 stands for a numbered level and 0 for a bullet.
    bullet.list = FlowList{1, 0, false};
    body_of(w, {a, b, c, bullet});
    ASSERT_EQ(w.lists.size(), 2u);
    EXPECT_EQ(w.lists[0][0], 1);
    EXPECT_EQ(w.lists[0][1], 0);
    EXPECT_EQ(w.lists[0][2], 1);
    EXPECT_EQ(w.lists[1][0], 0);
    const std::string header = w.header(FlowDocument{}, SectionProps{});
    EXPECT_TRUE(holds(header, "{\\listoverride\\listid2\\listoverridecount0\\ls2}"));
  }
}

FlowCell cell(std::string text) {
  FlowCell c;
  c.blocks.push_back(text_paragraph(std::move(text)));
  return c;
}

TEST(RtfWriter, Tables) {
  {
    FlowTable t;
    // Without widths the columns share 9360, the page width of 12240 less two margins of 1440.
    // \cellx gives a cell's right edge, so the numbers add up: 3120, 6240, 9360.
    t.rows = {{cell("a"), cell("b"), cell("c")}, {cell("d"), cell("e"), cell("f")}};
    const std::string body = body_of({t});
    EXPECT_TRUE(holds(body, "\\cellx3120"));
    EXPECT_TRUE(holds(body, "\\cellx6240"));
    EXPECT_TRUE(holds(body, "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs"
                            "\\brdrw10\\cellx9360\n"));
    EXPECT_TRUE(holds(body, "\\pard\\plain\\intbl\\ql a\\cell\n"));
  }
  {
    FlowTable t;
    FlowCell wide = cell("a");
    wide.colspan = 2;
    t.rows = {{wide, cell("b")}, {cell("c"), cell("d"), FlowCell{}}};
    // The 0 doesn't make a column of no width; it counts like its neighbours of 100. The spanning
    // cell therefore ends at two thirds of 9360, which is 6240. The cell without blocks still
    // needs its \cell, as the row has declared an edge for it.
    t.widths = {100, 0, 100};
    t.no_borders = true;
    const std::string body = body_of({t});
    EXPECT_TRUE(holds(body, "\\trowd\\trgaph108\\trleft0\\cellx6240\\cellx9360\n")) << body;
    EXPECT_TRUE(holds(body, "\\pard\\plain\\intbl \\cell\n"));
  }
  {
    FlowTable t;
    FlowCell top = cell("a");
    top.rowspan = 2;
    top.header = true;
    FlowCell below;
    // A cell spanning rows needs a continuation cell in the row below. The first is written as the
    // start of a vertical merge and this one as its follower.
    below.continuation = true;
    t.rows = {{top}, {below}};
    const std::string body = body_of({t});
    EXPECT_TRUE(holds(body, "\\trhdr\\clvmgf"));
    EXPECT_TRUE(holds(body, "\\clvmrg\\clbrdrt"));
    // A header cell's text is written bold, the table's own cells unchanged.
    EXPECT_TRUE(holds(body, "{\\b a}")) << body;
    EXPECT_FALSE(top.blocks[0].paragraph()->inlines.empty());
    EXPECT_FALSE(std::get<FlowText>(top.blocks[0].paragraph()->inlines[0]).format.bold);
  }
  {
    FlowTable inner;
    inner.rows = {{cell("x"), cell("y")}};
    FlowCell outer;
    outer.blocks.push_back(inner);
    FlowTable t;
    t.rows = {{outer}};
    const std::string body = body_of({t});
    // The inner table is flattened: its cells become paragraphs of the outer cell, parted by \par,
    // and the last one takes the \cell that closes the outer cell.
    EXPECT_TRUE(holds(body, "\\pard\\plain\\intbl\\ql x\\par\n\\pard\\plain\\intbl\\ql y\\cell\n")) << body;
  }
}

TEST(RtfWriter, TrackedChangesAndSections) {
  RtfWriter w;
  FlowParagraph p = text_paragraph("x");
  // The spaces around the name are trimmed, so this author and the one of the deletion below share
  // entry 1. Entry 0 is "Unknown".
  p.mark_insert = FlowRevision{"  Editor  ", "2024-03-07T10:30", std::nullopt};
  const std::string value = std::to_string(*rtf_dttm("2024-03-07T10:30"));
  EXPECT_TRUE(holds(body_of(w, {p}), "x{\\revised\\revauth1\\revdttm" + value + " \\par}\n"));
  FlowFormat f;
  // An empty date leaves out the date word and keeps the author.
  f.deletion = FlowRevision{"Editor", "", std::nullopt};
  EXPECT_TRUE(holds(body_of(w, {text_paragraph("gone", f)}), "{\\deleted\\revauthdel1 gone}"));
  ASSERT_TRUE(w.revision_authors);
  EXPECT_EQ(w.revision_authors->size(), 1u);
  FlowFormat sales;
  // A semicolon ends an entry in the revision table, so the one inside the name is written as a
  // comma.
  sales.insertion = FlowRevision{"Sales; North", "", std::nullopt};
  body_of(w, {text_paragraph("s", sales)});
  EXPECT_TRUE(holds(w.header(FlowDocument{}, SectionProps{}), "{\\*\\revtbl {Unknown;}{Editor;}{Sales, North;}}\n"));

  std::string in_cell;
  w.write_blocks({p}, true, "\\cell", in_cell, 0);
  // Inside a cell the last paragraph ends with \cell, and its inserted mark gets no \revised
  // group.
  EXPECT_TRUE(in_cell.ends_with("x\\cell\n")) << in_cell;

  SectionProps two;
  two.columns.count = 2;
  two.columns.separator = true;
  two.landscape = true;
  // The section words hold a negative margin at 0, while the document's own \margl below keeps it
  // as -100.
  two.margin_left = -5;
  const std::string text = write_section_properties(two);
  EXPECT_TRUE(holds(text, "\\lndscpsxn\\marglsxn0"));
  EXPECT_TRUE(holds(text, "\\cols2\\colsx720\\linebetcol"));
  RtfWriter sections;
  // The sections are listed before the body is written. When the paragraph carrying section
  // properties ends the first one, \sect closes it and \sectd opens the next. That one has no
  // text, so an empty paragraph follows.
  sections.sections = {SectionProps{}, two};
  FlowParagraph ends = text_paragraph("end");
  ends.section = SectionProps{};
  const std::string body = body_of(sections, {ends});
  EXPECT_TRUE(holds(body, "end\\sect\n\\sectd"));
  EXPECT_TRUE(body.ends_with("\\pard\\plain \\par\n")) << body;
  EXPECT_TRUE(holds(sections.header(FlowDocument{}, two), "\\margl-100\\margr1440\\margt1440\\margb1440\\landscape"));
}

// A run's tracked format change names the properties it had before; a
// paragraph's, the paragraph properties it had; bookmarks, JPEG pictures and
// the page numbering words of a section.
TEST(RtfWriter, FormatChangesBookmarksAndNumbering) {
  // Both formats are taken by value, so the shared samples stay unchanged and can be used in
  // several cases.
  const auto changed = [](FlowFormat now, FlowFormat before) {
    now.format_change = std::make_unique<FlowFormatChange>(FlowFormatChange{FlowRevision{"Ann", "", std::nullopt}, before});
    return now;
  };
  FlowFormat bold, italic, code, size, red, none;
  bold.bold = true;
  italic.italic = true;
  code.code = true;
  size.size = 10;
  red.color = Rgb{255, 0, 0};
  struct Case {
    const char* name;
    FlowFormat format;
    const char* run;
  };
  // The \oldcprops group names just the properties that differ: \b0 for bold that is new, \i for
  // italic that is gone, \f0 and \cf0 for the default font and colour. Equal formats leave the
  // author alone in it. The group comes before the run's present formatting.
  const Case cases[] = {
      {"bold, italic before", changed(bold, italic), "{{\\*\\oldcprops \\b0\\i\\crauth1}\\b x}"},
      {"code, plain before", changed(code, none), "{{\\*\\oldcprops \\f0\\crauth1}\\f1 x}"},
      {"plain, smaller before", changed(none, size), "{{\\*\\oldcprops \\fs20\\crauth1} x}"},
      {"red, automatic before", changed(red, none), "{{\\*\\oldcprops \\cf0\\crauth1}\\cf1 x}"},
      {"nothing changed", changed(bold, bold), "{{\\*\\oldcprops \\crauth1}\\b x}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(body_of({text_paragraph("x", c.format)}), std::string("\\pard\\plain\\ql ") + c.run + "\\par\n");
  }

  FlowParagraph centred = text_paragraph("x");
  centred.align = Align::Center;
  FlowParagraph earlier;
  // The earlier list is left out while the paragraph itself has no list, as the first check shows.
  // Once it has one, the earlier list is written too, with level 10 lowered to 8.
  earlier.list = FlowList{1, 10, true};
  centred.props_change = std::make_unique<FlowParagraphChange>(FlowParagraphChange{FlowRevision{"Ann", "", std::nullopt}, earlier});
  EXPECT_EQ(body_of({centred}), "\\pard\\plain\\qc{\\*\\oldpprops \\pard\\plain\\ql}\\prauth1 x\\par\n");
  centred.list = FlowList{1, 0, true};
  EXPECT_TRUE(holds(body_of({centred}), "{\\*\\oldpprops \\pard\\plain\\ql\\ls1\\ilvl8}\\prauth1\\ls1\\ilvl0")) << body_of({centred});

  FlowParagraph marks;
  // Start and end stand side by side because the bookmark marks a point. Braces in its name are
  // escaped, or they would close the group early.
  marks.inlines.emplace_back(FlowBookmark{"b{1}"});
  std::string jpeg("\xFF\xD8\xFF\xE0", 4);
  // JPEG bytes are written as they are, in hexadecimal. These four hold no readable size, so the
  // pixel size falls back to 1 x 1, while 3 and 2 give goals of 60 and 40.
  marks.inlines.emplace_back(
      FlowPicture{"jpg", "not written", std::make_shared<const std::vector<std::uint8_t>>(jpeg.begin(), jpeg.end()), 3, 2});
  EXPECT_EQ(body_of({marks}), "\\pard\\plain\\ql {\\*\\bkmkstart b\\{1\\}}{\\*\\bkmkend b\\{1\\}}"
                              "{\\pict\\jpegblip\\picw1\\pich1\\picwgoal60\\pichgoal40\nffd8ffe0\n}\\par\n");

  SectionProps numbered;
  numbered.page_num_start = 3;
  numbered.title_page = true;
  const std::pair<word::NumFormat, const char*> forms[] = {{word::NumFormat::UpperRoman, "\\pgnucrm"},
                                                           {word::NumFormat::LowerRoman, "\\pgnlcrm"},
                                                           {word::NumFormat::UpperLetter, "\\pgnucltr"},
                                                           {word::NumFormat::LowerLetter, "\\pgnlcltr"},
                                                           {word::NumFormat::Decimal, ""}};
  // Decimal adds no word, being what RTF assumes. Matching the end of the text also fixes the
  // order: restart, start number, number form, title page.
  for (const auto& [form, keyword] : forms) {
    numbered.page_num_format = form;
    EXPECT_TRUE(
        write_section_properties(numbered).ends_with(std::string("\\pgnrestart\\pgnstarts3") + keyword + "\\titlepg\n"))
        << keyword;
  }
}

}  // namespace
}  // namespace tavix::formats
