/*
 * Checks how a w:sectPr is turned into section properties and back, and in the last test how four
 * side measurements become attribute texts. The read helper keeps only the properties, so the test
 * for header and footer references calls read_sect_pr itself to see those as well. Page lengths
 * are twentieths of a point in the XML and points in the record, so 12240 stands for 612. Even a
 * default section writes its type, page size, margins and columns, which is why many checks search
 * the output for one piece instead of comparing all of it.
 */
#include "word/docx/detail/wml/section_props_xml.h"

#include <gtest/gtest.h>

#include <cmath>

#include "word/docx/detail/xml/side_measurements.h"
#include "word/docx/tests/element_xml_fixture.h"

namespace tavix {
namespace {

using test::parse_fragment;
using word::SectionProps;

SectionProps read(const std::string& children) { return read_sect_pr(parse_fragment("<w:sectPr>" + children + "</w:sectPr>")).props; }

std::string write(const SectionProps& p) {
  std::string out;
  write_sect_pr_children(out, p);
  return out;
}

SectionProps round_trip(const SectionProps& p) { return read_sect_pr(test::reparse("w:sectPr", write(p))).props; }

// An empty element must read as a default-constructed record, and the writer then spells the
// defaults out instead of leaving them to the reader.
TEST(SectionPropsXml, EmptySectionIsLetterAndWritesItsDefaults) {
  const SectionProps p = read("");
  EXPECT_EQ(p, SectionProps{});
  EXPECT_EQ(write(p),
            "<w:type w:val=\"nextPage\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
            "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
            "w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\" w:num=\"1\"/>");
}

TEST(SectionPropsXml, PageSizeOrientationAndMargins) {
  // Without w:orient the shape decides, so a page wider than tall is landscape. An explicit
  // orientation overrides the shape in both directions.
  EXPECT_TRUE(read("<w:pgSz w:w=\"15840\" w:h=\"12240\"/>").landscape);
  EXPECT_FALSE(read("<w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"portrait\"/>").landscape);
  // A width of 500 is 25 points. It is replaced by the default 612, not raised to some minimum.
  EXPECT_EQ(read("<w:pgSz w:w=\"500\" w:h=\"12240\"/>").page_w, 612.0f);
  const SectionProps land = read("<w:pgSz w:w=\"12240\" w:h=\"15840\" w:orient=\"landscape\"/>");
  EXPECT_TRUE(land.landscape);
  EXPECT_NE(write(land).find("w:orient=\"landscape\""), std::string::npos);
  // A portrait page wider than tall stays portrait when read back (found
  // by the fuzz target): without the attribute its shape would say landscape.
  const SectionProps wide_portrait = read("<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"portrait\"/>");
  EXPECT_FALSE(round_trip(wide_portrait).landscape);
  EXPECT_EQ(write(round_trip(wide_portrait)), write(wide_portrait));
  // The default page is portrait and taller than wide, so its shape already says enough and no
  // attribute is written.
  EXPECT_EQ(write(SectionProps{}).find("w:orient"), std::string::npos);

  EXPECT_EQ(read("<w:pgMar w:top=\"-1440\"/>").margin_top, 72.0f);
  // 30000 is 1500 points, more than the page allows, so the margin is held to the page height of
  // 792.
  EXPECT_EQ(read("<w:pgMar w:top=\"30000\"/>").margin_top, 792.0f);
  // The limit depends on the order of the elements. A margin that comes before w:pgSz is measured
  // against the default page and stops at 792, while one that comes after it is measured against
  // the 1000 points (20000 / 20) just read.
  EXPECT_EQ(read("<w:pgMar w:left=\"30000\"/><w:pgSz w:w=\"20000\" w:h=\"20000\"/>").margin_left, 792.0f);
  EXPECT_EQ(read("<w:pgSz w:w=\"20000\" w:h=\"20000\"/><w:pgMar w:left=\"30000\"/>").margin_left, 1000.0f);
  // A negative top margin is allowed and written as -400, but a negative left margin is raised to
  // 0.
  SectionProps neg;
  neg.margin_top = -20;
  neg.margin_left = -20;
  EXPECT_NE(write(neg).find("w:top=\"-400\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"0\""), std::string::npos);
}

TEST(SectionPropsXml, Columns) {
  // The count is held between 1 and 45, and a negative gap becomes 0.
  EXPECT_EQ(read("<w:cols w:num=\"100\"/>").columns.count, 45u);
  EXPECT_EQ(read("<w:cols w:num=\"-2\" w:space=\"-5\"/>").columns, (word::Columns{1, 0, false, {}}));
  // The listed w:col elements decide the count, so w:num="2" gives way to 3. A negative or
  // unreadable width becomes 0, as does a missing gap, but the column keeps its place: the last
  // one still has its gap of 40 / 20 = 2.
  const SectionProps three = read(
      "<w:cols w:num=\"2\" w:equalWidth=\"0\" w:sep=\"1\"><w:col w:w=\"2000\" w:space=\"200\"/><w:col w:w=\"-1\"/>"
      "<w:col w:w=\"x\" w:space=\"40\"/></w:cols>");
  EXPECT_EQ(three.columns.count, 3u);
  EXPECT_TRUE(three.columns.separator);
  EXPECT_EQ(three.columns.widths, (std::vector<std::pair<float, float>>{{100, 10}, {0, 0}, {0, 2}}));
  EXPECT_NE(write(three).find("<w:cols w:space=\"720\" w:num=\"3\" w:sep=\"1\" w:equalWidth=\"0\"><w:col w:w=\"2000\" "
                              "w:space=\"200\"/><w:col w:w=\"0\" w:space=\"0\"/><w:col w:w=\"0\" w:space=\"40\"/></w:cols>"),
            std::string::npos);
  EXPECT_EQ(round_trip(three).columns, three.columns);
  // With no w:col to count, w:num stands and the widths stay empty even though equal width is off.
  const SectionProps none = read("<w:cols w:num=\"2\" w:equalWidth=\"off\"/>");
  EXPECT_EQ(none.columns.count, 2u);
  EXPECT_TRUE(none.columns.widths.empty());
}

TEST(SectionPropsXml, NumberingGridAndFlags) {
  // The stored start is one more than the attribute, so 0 reads as 1 and is written as 0 again. An
  // interval of 0 is raised to 1.
  const SectionProps ln = read("<w:lnNumType w:countBy=\"0\" w:start=\"0\"/>");
  EXPECT_EQ(ln.line_numbers, (word::LineNumbering{1, 1, 0, word::LineNumberRestart::Page}));
  EXPECT_NE(write(ln).find("<w:lnNumType w:countBy=\"1\" w:start=\"0\" w:restart=\"newPage\"/>"), std::string::npos);
  // The upper limits are 100 for the interval and 32768 for the stored start; the distance of 360
  // becomes 18 points.
  const SectionProps ln2 = read("<w:lnNumType w:countBy=\"500\" w:start=\"99999\" w:distance=\"360\" w:restart=\"newSection\"/>");
  EXPECT_EQ(ln2.line_numbers, (word::LineNumbering{100, 32768, 18, word::LineNumberRestart::Section}));
  EXPECT_EQ(round_trip(ln2).line_numbers, ln2.line_numbers);

  // A format alone does not mark page numbering as set, but an empty element does. The empty one
  // is then written with its format spelled out as decimal.
  const SectionProps roman = read("<w:pgNumType w:fmt=\"lowerRoman\"/>");
  EXPECT_FALSE(roman.page_num_set);
  EXPECT_NE(write(roman).find("<w:pgNumType w:fmt=\"lowerRoman\"/>"), std::string::npos);
  const SectionProps empty = read("<w:pgNumType/>");
  EXPECT_TRUE(empty.page_num_set);
  EXPECT_NE(write(empty).find("<w:pgNumType w:fmt=\"decimal\"/>"), std::string::npos);
  EXPECT_EQ(read("<w:pgNumType w:start=\"-4\"/>").page_num_start, 0u);

  // A pitch of 0 becomes 18 points, written as 360, and the character spacing is cut to 6488064. A
  // pitch that is too large is held to 1584 points.
  const SectionProps grid = read("<w:docGrid w:linePitch=\"0\" w:charSpace=\"9999999\" w:type=\"lines\"/>");
  EXPECT_EQ(grid.doc_grid, (word::DocGrid{word::DocGridType::Lines, 18, 6488064}));
  EXPECT_NE(write(grid).find("<w:docGrid w:linePitch=\"360\" w:type=\"lines\" w:charSpace=\"6488064\"/>"), std::string::npos);
  EXPECT_EQ(read("<w:docGrid w:linePitch=\"99999\" w:type=\"odd\"/>").doc_grid,
            (word::DocGrid{word::DocGridType::Default, 1584, 0}));

  for (const char* v : {"both", "center", "bottom"}) {
    SCOPED_TRACE(v);
    const SectionProps a = read(std::string("<w:vAlign w:val=\"") + v + "\"/>");
    EXPECT_EQ(round_trip(a).valign, a.valign);
    EXPECT_NE(write(a).find(std::string("<w:vAlign w:val=\"") + v + "\"/>"), std::string::npos);
  }
  // An explicit false is written with its value, since leaving the element out would turn it into
  // unset. True is written as a bare element.
  const SectionProps off = read("<w:formProt w:val=\"0\"/>");
  EXPECT_EQ(off.form_prot, false);
  EXPECT_NE(write(off).find("<w:formProt w:val=\"0\"/>"), std::string::npos);
  EXPECT_NE(write(read("<w:formProt/>")).find("<w:formProt/>"), std::string::npos);
  const SectionProps dir = read("<w:textDirection w:val=\"lrTb\"/><w:bidi/><w:titlePg/><w:type w:val=\"oddPage\"/>");
  EXPECT_EQ(round_trip(dir), dir);
}

TEST(SectionPropsXml, ReferencesBordersAndNotes) {
  const SectPrRead r = read_sect_pr(parse_fragment(
      "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rId4\"/><w:footerReference r:id=\"rId5\"/>"
      "<w:headerReference w:type=\"even\"/><w:pgBorders w:offsetFrom=\"page\"><w:start w:val=\"double\"/>"
      "</w:pgBorders><w:footnotePr><w:numStart w:val=\"0\"/></w:footnotePr>"
      "<w:endnotePr><w:pos w:val=\"sectEnd\"/><w:numFmt w:val=\"upperLetter\"/><w:numRestart w:val=\"eachPage\"/>"
      "<w:numStart w:val=\"40000\"/></w:endnotePr></w:sectPr>"));
  // Three references are given, but the even header has no r:id and is dropped. The footer without
  // a type becomes "default".
  ASSERT_EQ(r.refs.size(), 2u);
  EXPECT_EQ(r.refs[0], (HeaderFooterRef{false, "first", "rId4"}));
  EXPECT_EQ(r.refs[1], (HeaderFooterRef{true, "default", "rId5"}));
  // Note numbering starts between 1 and 32767, so 0 is raised and 40000 is cut.
  EXPECT_EQ(r.props.footnote_pr.num_start, 1u);
  EXPECT_EQ(r.props.endnote_pr.num_start, 32767u);
  EXPECT_EQ(r.props.endnote_pr.num_fmt, word::NumFormat::UpperLetter);
  // The endnote children come out in the writer's own order: w:numStart now precedes w:numRestart,
  // although it was read after it.
  const std::string out = write(r.props);
  EXPECT_TRUE(out.starts_with("<w:footnotePr><w:numStart w:val=\"1\"/></w:footnotePr><w:endnotePr><w:pos "
                              "w:val=\"sectEnd\"/><w:numFmt w:val=\"upperLetter\"/><w:numStart w:val=\"32767\"/>"
                              "<w:numRestart w:val=\"eachPage\"/></w:endnotePr>"));
  // The border given as w:start is taken as the left one and written under that name.
  EXPECT_NE(out.find("<w:pgBorders w:offsetFrom=\"text\"><w:left w:val=\"double\""), std::string::npos);
  EXPECT_EQ(round_trip(r.props), r.props);
  // A decimal footnote format is held as unset.
  EXPECT_FALSE(read_note_pr(parse_fragment("<w:footnotePr><w:numFmt w:val=\"decimal\"/></w:footnotePr>"), false).num_fmt);
  EXPECT_EQ(write(SectionProps{}).find("footnotePr"), std::string::npos);
}

TEST(SideMeasurements, EachValueClampedAndRoundedOnItsOwn) {
  // Extents are points times 12700, so 1.5 gives 19050. Negative zero must give "0" and not "-0".
  EXPECT_EQ(effect_extent_texts(0, -0.0f, 1.5f, -0.5f), (SideTexts{"0", "0", "19050", "-6350"}));
  // Infinity stops at the limit of 14400 points, which is 182880000 EMU, and NaN becomes 0.
  EXPECT_EQ(effect_extent_texts(20000, INFINITY, NAN, -INFINITY), (SideTexts{"182880000", "182880000", "0", "-182880000"}));
  // Distances are points times 20. 0.025 gives 0.5, and halves round away from zero, so the two
  // signs give 1 and -1.
  EXPECT_EQ(text_distance_texts(9, 0.025f, -0.025f, NAN), (SideTexts{"180", "1", "-1", "0"}));
  EXPECT_EQ(text_distance_texts(14400, 1e9f, -14400, -INFINITY), (SideTexts{"288000", "288000", "-288000", "-288000"}));
  // Insets are already whole EMU, so they are only capped, here at 20116800, which is 1584 points.
  EXPECT_EQ(inset_texts(91440, 45720, 4294967295u, 0), (SideTexts{"91440", "45720", "20116800", "0"}));
}

}  // namespace
}  // namespace tavix
