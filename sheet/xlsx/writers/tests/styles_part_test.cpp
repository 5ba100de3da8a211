/*
 * Checks the styles part that write_styles_part makes from a workbook's style table, its named
 * cell styles, a list of differential formats and a list of extra number format codes. The tests
 * intern styles first, write the part, then cut out a piece with section() or cell_xf() and
 * compare it with exact XML. Style ids tie the two sides together: id 0 is the default style, so
 * the first one interned is 1 and is the second xf of cellXfs. The last large test sends the part
 * through the reader and compares the styles.
 */
#include <gtest/gtest.h>

#include "sheet/model/workbook.h"
#include "sheet/xlsx/detail/styles_reader.h"
#include "sheet/xlsx/writers/styles_writer.h"
#include "sheet/xlsx/detail/xml_tree.h"
#include "common/package/tests/package_entries.h"

namespace tavix {
namespace {

constexpr std::string_view kTail =
    "<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" defaultPivotStyle=\"PivotStyleLight16\"/>"
    "</styleSheet>";

// The text between the first "<{tag}" and the matching "</{tag}>" (both
// included), or "" when missing.
std::string section(const std::string& xml, std::string_view tag) {
  // Leaves out the closing bracket so that an element with attributes matches too. The search is
  // therefore by prefix: a tag such as font would stop at fonts. If nothing is found, the second
  // search starts at npos and fails as well.
  const auto start = xml.find("<" + std::string(tag));
  const auto end = xml.find("</" + std::string(tag) + ">", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  return xml.substr(start, end - start + tag.size() + 3);
}

// The i-th `xf` of cellXfs.
std::string cell_xf(const std::string& xml, std::size_t i) {
  const std::string xfs = section(xml, "cellXfs");
  // The space after xf keeps the search from stopping at the xfpb:xfComplement element inside a
  // checkbox format, which would throw the count off.
  std::size_t at = xfs.find("<xf ");
  for (std::size_t k = 0; k < i && at != std::string::npos; ++k) at = xfs.find("<xf ", at + 1);
  if (at == std::string::npos) return "";
  const auto close = xfs.find('>', at);
  // A slash before the first closing bracket means the xf has no children and ends there.
  // Otherwise it runs through its end tag, whose 5 characters are added to the length.
  if (xfs[close - 1] == '/') return xfs.substr(at, close - at + 1);
  return xfs.substr(at, xfs.find("</xf>", at) + 5 - at);
}

Style with_code(std::string_view code) {
  Style s;
  s.num_fmt = shared_str_from(code);
  return s;
}

TEST(StylesPartWriter, DefaultWorkbookGivesTheMinimalPart) {
  const Workbook wb;
  const StylesPart part = write_styles_part(wb, {}, {});
  // Two fills are present even with no styles, so a workbook's own fills start at id 2, while its
  // fonts and borders start at 1. The cases further down depend on those numbers. An empty dxfs
  // list is still written, as a pair of tags.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
      "<scheme val=\"minor\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"><bgColor indexed=\"64\"/></patternFill></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "<dxfs count=\"0\"></dxfs>" +
      std::string(kTail);
  EXPECT_EQ(part.xml, expected);
  EXPECT_TRUE(part.custom_format_ids.empty());
}

TEST(StylesPartWriter, CellFormatsByStyle) {
  struct Case {
    const char* what;
    Style style;
    std::string xf;
  };
  Style unlocked;
  unlocked.protection.locked = false;
  Style hidden;
  hidden.protection.hidden = true;
  Style rotated;
  // Downward angles are stored as 90 plus the degrees, so -45 is expected as 135. The 255 of the
  // stacked style passes through unchanged.
  rotated.align.rotation = -45;
  Style stacked;
  stacked.align.rotation = 255;
  Style odd_rotation;
  odd_rotation.align.rotation = 120;  // outside the file's range: no attribute, but an alignment
  Style aligned;
  aligned.align.h = HAlign::CenterAcross;
  aligned.align.v = VAlign::Top;
  aligned.align.wrap = true;
  aligned.align.indent = 3;
  aligned.align.shrink = true;
  Style checkbox = with_code("checkbox");
  Style bold;
  bold.font.bold = true;
  bold.font.underline = Underline::DoubleAccounting;
  bold.font.vert = FontVert::Superscript;
  // The tint is in thousandths: 400 comes out as 0.4.
  bold.font.color = Color::from_theme(4, 400);
  bold.font.size = 10.5f;
  Style filled;
  filled.fill.pattern = FillPattern::Solid;
  filled.fill.fg = Color::from_rgb(0xFFC000);
  Style bordered;
  // The file has one diagonal element for both directions. With two different lines set, the
  // expected element takes style and colour from diag_down, and diag_up survives only as the
  // diagonalUp flag.
  bordered.borders.diag_up.style = BorderLineStyle::Thin;
  bordered.borders.diag_down.style = BorderLineStyle::DashDot;
  bordered.borders.diag_down.color = Color::from_rgb(0x0000FF);

  // Code 0.00 maps to built-in id 2, but the dollar format gets a custom id, 164, although its
  // label ties it to built-in 5. A protection element spells out both attributes even when one has
  // its default. The checkbox code becomes an extension with no number format of its own.
  const Case cases[] = {
      {"two decimals", with_code("0.00"),
       "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"},
      {"currency of built-in 5", with_code(R"("$"#,##0_);\("$"#,##0\))"),
       "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"},
      {"unlocked", unlocked,
       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyProtection=\"1\">"
       "<protection locked=\"0\" hidden=\"0\"/></xf>"},
      {"hidden", hidden,
       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyProtection=\"1\">"
       "<protection locked=\"1\" hidden=\"1\"/></xf>"},
      {"rotation -45", rotated,
       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
       "<alignment textRotation=\"135\"/></xf>"},
      {"stacked", stacked,
       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
       "<alignment textRotation=\"255\"/></xf>"},
      {"rotation out of range", odd_rotation,
       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
       "<alignment/></xf>"},
      {"alignment attributes in order", aligned,
       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
       "<alignment horizontal=\"centerContinuous\" vertical=\"top\" wrapText=\"1\" indent=\"3\" "
       "shrinkToFit=\"1\"/></xf>"},
      {"checkbox", checkbox,
       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><extLst><ext "
       "uri=\"{C7286773-470A-42A8-94C5-96B5CB345126}\" "
       "xmlns:xfpb=\"http://schemas.microsoft.com/office/spreadsheetml/2022/featurepropertybag\">"
       "<xfpb:xfComplement i=\"0\"/></ext></extLst></xf>"},
      {"font", bold, "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"},
      {"fill", filled, "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFill=\"1\"/>"},
      {"border", bordered,
       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook wb;
    // The id must be 1, because cell_xf is asked for entry 1 below; a style equal to the default
    // would come back as 0.
    ASSERT_EQ(wb.styles.mut().intern(c.style), 1u);
    const StylesPart part = write_styles_part(wb, {}, {});
    EXPECT_EQ(cell_xf(part.xml, 1), c.xf);
    EXPECT_EQ(test::xml_fault(part.xml), "");
    // The three extra checks pick their case by address, so they depend on its place in the table:
    // 9 is the font, 10 the fill, 11 the border. A case inserted before them shifts these numbers,
    // and looping by value would make the comparisons never match.
    if (&c == &cases[9]) {
      EXPECT_NE(part.xml.find("<font><b/><u val=\"doubleAccounting\"/><vertAlign val=\"superscript\"/>"
                              "<sz val=\"10.5\"/><color theme=\"4\" tint=\"0.4\"/><name val=\"Calibri\"/>"
                              "<family val=\"2\"/></font>"),
                std::string::npos)
          << "only font 0 carries the scheme";
    }
    if (&c == &cases[10]) {
      EXPECT_NE(part.xml.find("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFC000\"/>"
                              "<bgColor indexed=\"64\"/></patternFill></fill>"),
                std::string::npos);
    }
    if (&c == &cases[11]) {
      EXPECT_NE(part.xml.find("<border diagonalUp=\"1\" diagonalDown=\"1\"><left/><right/><top/><bottom/>"
                              "<diagonal style=\"dashDot\"><color rgb=\"FF0000FF\"/></diagonal></border>"),
                std::string::npos);
    }
  }
}

TEST(StylesPartWriter, StylesDifferingInAlignmentShareTheirParts) {
  Workbook wb;
  Style a;
  a.font.italic = true;
  a.fill.pattern = FillPattern::LightGrid;
  a.borders.bottom.style = BorderLineStyle::Double;
  Style b = a;
  b.align.h = HAlign::Right;
  wb.styles.mut().intern(a);
  wb.styles.mut().intern(b);
  const StylesPart part = write_styles_part(wb, {}, {});
  // Both styles use the same font, fill and border, so each list grows by one: fonts and borders
  // from 1 to 2, fills from 2 to 3. The formats themselves stay separate, which gives 3 with the
  // default.
  EXPECT_NE(section(part.xml, "fonts").find("<fonts count=\"2\">"), std::string::npos);
  EXPECT_NE(section(part.xml, "fills").find("<fills count=\"3\">"), std::string::npos);
  EXPECT_NE(section(part.xml, "borders").find("<borders count=\"2\">"), std::string::npos);
  // The first 60 characters run from the start of the tag through xfId="0", covering all the id
  // attributes. What follows differs, since only the second style has an alignment.
  EXPECT_EQ(cell_xf(part.xml, 1).substr(0, 60), cell_xf(part.xml, 2).substr(0, 60));
  EXPECT_NE(section(part.xml, "cellXfs").find("<cellXfs count=\"3\">"), std::string::npos);
  // A patterned fill with both colours unset names the indexed default.
  EXPECT_NE(part.xml.find("<fill><patternFill patternType=\"lightGrid\"><fgColor indexed=\"64\"/>"
                          "<bgColor indexed=\"64\"/></patternFill></fill>"),
            std::string::npos);
  EXPECT_NE(part.xml.find("<bottom style=\"double\"><color indexed=\"64\"/></bottom>"), std::string::npos);
}

TEST(StylesPartWriter, CustomCodesInFirstUseOrderAcrossSections) {
  Workbook wb;
  wb.styles.mut().intern(with_code("0.0"));
  Style named = with_code("0.000");
  named.align.wrap = true;
  // Normal is written with default ids whatever style it holds, and an entry without a name is
  // skipped. Neither of their codes gets an id, and Good and A & B move up to xfId 1 and 2.
  wb.cell_styles.mut() = {{"Normal", with_code("ignored")}, {"", with_code("ignored too")}, {"Good", named},
                          {"A & B", Style{}}};
  const std::vector<Style> dxfs{with_code("0.0000"), with_code("0.00")};
  // Ids from 164 are handed out in the order cell formats, named styles, differential formats,
  // extra codes. That gives 0.0 the id 164, 0.000 165, 0.0000 166 and 0.00000 167. The second 0.0
  // reuses its id, and 0.00 is built in, so neither adds an entry.
  const StylesPart part = write_styles_part(wb, dxfs, {"0.00000", "0.0"});
  EXPECT_NE(part.xml.find("<numFmts count=\"4\"><numFmt numFmtId=\"164\" formatCode=\"0.0\"/>"
                          "<numFmt numFmtId=\"165\" formatCode=\"0.000\"/><numFmt numFmtId=\"166\" "
                          "formatCode=\"0.0000\"/><numFmt numFmtId=\"167\" formatCode=\"0.00000\"/></numFmts>"),
            std::string::npos);
  EXPECT_EQ(part.custom_format_ids.size(), 4u);
  EXPECT_EQ(part.custom_format_ids.at("0.00000"), 167u);
  EXPECT_EQ(section(part.xml, "cellStyleXfs"),
            "<cellStyleXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
            "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\"><alignment wrapText=\"1\"/></xf>"
            "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
  EXPECT_EQ(section(part.xml, "cellStyles"),
            "<cellStyles count=\"3\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
            "<cellStyle name=\"Good\" xfId=\"1\" customBuiltin=\"1\"/>"
            "<cellStyle name=\"A &amp; B\" xfId=\"2\" customBuiltin=\"1\"/></cellStyles>");
  // A differential format carries the code next to the id even for a built-in one such as 0.00
  // with id 2.
  EXPECT_EQ(section(part.xml, "dxfs"),
            "<dxfs count=\"2\"><dxf><numFmt numFmtId=\"166\" formatCode=\"0.0000\"/></dxf>"
            "<dxf><numFmt numFmtId=\"2\" formatCode=\"0.00\"/></dxf></dxfs>");
}

TEST(StylesPartWriter, DifferentialFormats) {
  struct Case {
    const char* what;
    Style dxf;
    std::string xml;
  };
  Style name_only;
  // Name and size are not written in a differential font, and with nothing else set the whole font
  // element is left out.
  name_only.font.name = "Arial";
  name_only.font.size = 20;
  Style solid_auto;
  solid_auto.fill.pattern = FillPattern::Solid;
  Style solid_red;
  solid_red.fill.pattern = FillPattern::Solid;
  solid_red.fill.fg = Color::from_rgb(0xFF0000);
  // This green is expected to vanish: a solid differential fill writes its foreground as both
  // colours. The darkUp pattern below keeps its own background.
  solid_red.fill.bg = Color::from_rgb(0x00FF00);
  Style everything;
  everything.font.strike = true;
  everything.font.color = Color::from_rgb(0x9C0006);
  everything.num_fmt = shared_str_from("0.0%");
  everything.fill.pattern = FillPattern::DarkUp;
  everything.fill.bg = Color::from_theme(3);
  everything.align.v = VAlign::Center;
  everything.borders.top.style = BorderLineStyle::Thick;
  everything.protection.locked = false;  // never written in a differential format
  const Case cases[] = {
      {"font name and size only", name_only, "<dxf></dxf>"},
      {"solid with no colour", solid_auto,
       "<dxf><fill><patternFill patternType=\"solid\"><fgColor auto=\"1\"/><bgColor auto=\"1\"/></patternFill>"
       "</fill></dxf>"},
      {"solid takes the foreground twice", solid_red,
       "<dxf><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/><bgColor rgb=\"FFFF0000\"/>"
       "</patternFill></fill></dxf>"},
      {"every element in order", everything,
       "<dxf><font><strike/><color rgb=\"FF9C0006\"/></font><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/>"
       "<fill><patternFill patternType=\"darkUp\"><fgColor indexed=\"64\"/><bgColor theme=\"3\"/></patternFill>"
       "</fill><alignment vertical=\"center\"/><border><left/><right/><top style=\"thick\"><color "
       "indexed=\"64\"/></top><bottom/><diagonal/></border></dxf>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StylesPart part = write_styles_part(Workbook{}, {c.dxf}, {});
    EXPECT_EQ(section(part.xml, "dxfs"), "<dxfs count=\"1\">" + c.xml + "</dxfs>");
  }
}

TEST(StylesPartWriter, FontZeroCarriesTheSchemeOnlyWhenItIsTheThemeFont) {
  Workbook wb;
  // Font 0 is still Calibri, so it no longer matches the theme's minor font and loses the scheme.
  // Interning a style with the theme's font then makes font 1, which must not gain it.
  wb.theme.minor_font = "Aptos";
  EXPECT_EQ(write_styles_part(wb, {}, {}).xml.find("<scheme"), std::string::npos);
  Style aptos;
  aptos.font.name = "Aptos";
  wb.styles.mut().intern(aptos);
  const std::string xml = write_styles_part(wb, {}, {}).xml;
  EXPECT_EQ(xml.find("<scheme"), std::string::npos) << "font 1 never carries it";
}

TEST(StylesPartWriter, EmptyStyleTableUsesTheBuiltInDefaultFont) {
  Workbook wb;
  // Replaces the table with one that lacks even the default style. cellXfs is then empty, but font
  // 0 is still written.
  wb.styles = StyleTable::from_styles({});
  const std::string xml = write_styles_part(wb, {}, {}).xml;
  EXPECT_NE(xml.find("<fonts count=\"1\"><font><sz val=\"11\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<cellXfs count=\"0\"></cellXfs>"), std::string::npos);
  EXPECT_EQ(test::xml_fault(xml), "");
}

// The reader brings every style the writer wrote back as it was. (A font
// in theme colour 1 without tint is the text colour, which the part writes
// for an unset colour too: it reads back unset, so the cases avoid it.)
TEST(StylesPartWriter, ReadsBackEqual) {
  Workbook wb;
  std::vector<Style> styles;
  // Each property cycles with its own period, so 40 rounds reach all the values used here in many
  // mixtures. The casts from i % n rely on the enums having values from 0 to n - 1; a change to an
  // enum has to be followed here.
  for (int i = 0; i < 40; ++i) {
    Style s;
    s.font.name = i % 3 == 0 ? "Arial" : "Calibri";
    s.font.size = 8.0f + float(i % 7) * 1.5f;
    s.font.bold = i % 2 == 0;
    s.font.italic = i % 5 == 0;
    s.font.strike = i % 7 == 0;
    s.font.underline = static_cast<Underline>(i % 5);
    s.font.vert = static_cast<FontVert>(i % 3);
    // The largest RGB value is 0x102030 * 4 = 0x4080C0, which stays within 24 bits. Theme indexes
    // start at 2, clear of the text colour, and the tint is -250, 0 or 250 thousandths.
    s.font.color = i % 4 == 0 ? Color::from_rgb(0x102030u * uint32_t(i % 5)) : i % 4 == 1 ? Color::from_theme(uint8_t(2 + i % 10), int16_t((i % 3 - 1) * 250)) : Color{};
    s.fill.pattern = static_cast<FillPattern>(i % 19);
    // Fill colours are set only where there is a pattern, and a background only where that pattern
    // is not solid.
    if (s.fill.pattern != FillPattern::None) {
      s.fill.fg = i % 2 ? Color::from_rgb(0xABCDEF) : Color::from_theme(5);
      if (s.fill.pattern != FillPattern::Solid) s.fill.bg = i % 3 ? Color::from_rgb(0x123456) : Color{};
    }
    s.borders.left.style = static_cast<BorderLineStyle>(i % 14);
    if (s.borders.left.style != BorderLineStyle::None && i % 2) s.borders.left.color = Color::from_rgb(0x00FF00);
    s.borders.bottom.style = static_cast<BorderLineStyle>((i + 3) % 14);
    if (i % 6 == 1) s.borders.diag_up.style = BorderLineStyle::Hair;
    s.align.h = static_cast<HAlign>(i % 8);
    s.align.v = static_cast<VAlign>(i % 5);
    s.align.wrap = i % 3 == 1;
    s.align.shrink = i % 4 == 2;
    s.align.indent = uint8_t(i % 4);
    s.align.rotation = i % 9 == 0 ? int16_t(-30) : i % 9 == 1 ? int16_t(255) : i % 9 == 2 ? int16_t(60) : int16_t(0);
    s.num_fmt = shared_str_from(i % 4 == 0 ? "General" : i % 4 == 1 ? "0.00" : i % 4 == 2 ? "#,##0.0 \"km\"" : "d-mmm-yy");
    s.protection.locked = i % 5 != 3;
    s.protection.hidden = i % 6 == 4;
    styles.push_back(s);
    wb.styles.mut().intern(s);
  }
  // The same list serves as differential formats, so one part exercises both sections.
  const StylesPart part = write_styles_part(wb, styles, {});
  ASSERT_EQ(test::xml_fault(part.xml), "");
  auto root = parse_sheet_xml_tree(part.xml);
  ASSERT_TRUE(root.has_value());
  const StylesPartContents read = read_styles_part(*root, {});
  // Has to stop the test on a mismatch, because the loop indexes both lists by the same position:
  // format i must be the style with id i.
  ASSERT_EQ(read.cell_formats.size(), wb.styles->size());
  for (std::size_t i = 0; i < read.cell_formats.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.cell_formats[i], wb.styles->styles()[i]);
  }
  // Only the number of differential formats is compared. They leave out font name, size and
  // protection, so the styles could not come back equal.
  ASSERT_EQ(read.dxfs.size(), styles.size());
}

}  // namespace
}  // namespace tavix
