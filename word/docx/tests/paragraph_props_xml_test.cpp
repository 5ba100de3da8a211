/*
 * Checks that the children of w:pPr are read into ParaProps and written back in normalised form.
 * The helper read() wraps a fragment in w:pPr and parses it, and write() returns the children
 * without that wrapper, so a round trip goes through test::reparse, which puts it back. Lengths
 * are twips in the XML and points in the record, 20 to 1, and character units are hundredths. Many
 * cases feed odd, repeated or out-of-range values and pin both what is stored and what is written,
 * because the two directions each apply limits.
 */
#include "word/docx/detail/wml/paragraph_props_xml.h"

#include <gtest/gtest.h>

#include <cmath>

#include "word/docx/tests/element_xml_fixture.h"

namespace tavix {
namespace {

using test::parse_fragment;
using word::ParaProps;

// Returns the paragraph part only; a test that needs the properties of the paragraph mark calls
// read_para_props itself.
ParaProps read(const std::string& children, const ReadContext& ctx = {}) {
  return read_para_props(ctx, parse_fragment("<w:pPr>" + children + "</w:pPr>")).para;
}

// The drop_cap flag decides whether a drop cap or a text frame is written, as the framePr test
// shows.
std::string write(const ParaProps& p, bool drop_cap = false) {
  std::string out;
  write_para_props_children(out, p, drop_cap);
  return out;
}

TEST(ParagraphPropsXml, Indents) {
  struct Case {
    std::string xml;
    std::optional<float> left, first, first_chars;
    std::string written;
  };
  // 720 twips are 36 points. A valid left beats start, but an unreadable one gives way to it.
  // Hanging beats firstLine and is stored as a negative first-line indent. A hangingChars of 0
  // yields to firstLineChars, and alone it gives zero, written as firstLineChars. In the last case
  // an unreadable value in a repeated element leaves the earlier one standing.
  const Case cases[] = {
      {"<w:ind w:left=\"720\" w:start=\"360\"/>", 36.0f, std::nullopt, std::nullopt, "<w:ind w:left=\"720\"/>"},
      {"<w:ind w:left=\"abc\" w:start=\"360\"/>", 18.0f, std::nullopt, std::nullopt, "<w:ind w:left=\"360\"/>"},
      {"<w:ind w:hanging=\"360\" w:firstLine=\"720\"/>", std::nullopt, -18.0f, std::nullopt, "<w:ind w:hanging=\"360\"/>"},
      {"<w:ind w:firstLine=\"0.5in\"/>", std::nullopt, 36.0f, std::nullopt, "<w:ind w:firstLine=\"720\"/>"},
      {"<w:ind w:hangingChars=\"0\" w:firstLineChars=\"100\"/>", std::nullopt, std::nullopt, 1.0f,
       "<w:ind w:firstLineChars=\"100\"/>"},
      {"<w:ind w:hangingChars=\"0\"/>", std::nullopt, std::nullopt, -0.0f, "<w:ind w:firstLineChars=\"0\"/>"},
      {"<w:ind w:hangingChars=\"250\"/>", std::nullopt, std::nullopt, -2.5f, "<w:ind w:hangingChars=\"250\"/>"},
      {"<w:ind w:left=\"720\"/><w:ind w:left=\"bad\"/>", 36.0f, std::nullopt, std::nullopt, "<w:ind w:left=\"720\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const ParaProps p = read(c.xml);
    EXPECT_EQ(p.indent_left, c.left);
    EXPECT_EQ(p.indent_first, c.first);
    EXPECT_EQ(p.indent_first_chars, c.first_chars);
    EXPECT_EQ(write(p), c.written);
  }
  const ParaProps chars = read("<w:ind w:startChars=\"999999999\" w:rightChars=\"-50\" w:right=\"-100\"/>");
  // 999999999 hundredths are cut to 1584 characters, which write back as 158400. Start comes out
  // as left.
  EXPECT_EQ(chars.indent_left_chars, 1584.0f);
  EXPECT_EQ(write(chars), "<w:ind w:leftChars=\"158400\" w:rightChars=\"-50\" w:right=\"-100\"/>");
}

TEST(ParagraphPropsXml, Spacing) {
  using word::LineRule;
  struct Case {
    std::string xml;
    std::optional<word::LineSpacing> line;
    std::string written;
  };
  // With the auto rule the value counts 240ths of a line, so 360 is 1.5 lines; with the other
  // rules it is twips, so 360 is 18 points. A negative value loses its sign. Zero is raised to
  // 0.06 lines, and 0.06 times 240 is 14.4, written as 14. Unlike an indent, a later unreadable
  // line value clears the earlier one.
  const Case cases[] = {
      {"<w:spacing w:line=\"360\"/>", word::LineSpacing{LineRule::Multiple, 1.5f},
       "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>"},
      {"<w:spacing w:line=\"360\" w:lineRule=\"AtLeast\"/>", word::LineSpacing{LineRule::AtLeast, 18},
       "<w:spacing w:line=\"360\" w:lineRule=\"atLeast\"/>"},
      {"<w:spacing w:line=\"-240\" w:lineRule=\"exact\"/>", word::LineSpacing{LineRule::Exactly, 12},
       "<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>"},
      {"<w:spacing w:line=\"12pt\" w:lineRule=\"auto\"/>", word::LineSpacing{LineRule::Multiple, 1},
       "<w:spacing w:line=\"240\" w:lineRule=\"auto\"/>"},
      {"<w:spacing w:line=\"0\"/>", word::LineSpacing{LineRule::Multiple, 0.06f},
       "<w:spacing w:line=\"14\" w:lineRule=\"auto\"/>"},
      {"<w:spacing w:line=\"240\"/><w:spacing w:line=\"many\"/>", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const ParaProps p = read(c.xml);
    EXPECT_EQ(p.line_spacing, c.line);
    EXPECT_EQ(write(p), c.written);
  }
  const ParaProps around =
      read("<w:spacing w:before=\"-240\" w:after=\"120\" w:beforeAutospacing=\"True\" w:afterAutospacing=\" on \"/>");
  // Negative space before becomes 0. The on/off token is trimmed but matched with its case, so "
  // on " is true and "True" is false. That false is still a set value, and is written out as 0.
  EXPECT_EQ(around.space_before, 0.0f);
  EXPECT_EQ(around.space_before_auto, false);
  EXPECT_EQ(around.space_after_auto, true);
  EXPECT_EQ(write(around), "<w:spacing w:before=\"0\" w:beforeAutospacing=\"0\" w:after=\"120\" w:afterAutospacing=\"1\"/>");
}

TEST(ParagraphPropsXml, NumberingOutlineAndAlignment) {
  ParaProps p = read("<w:numPr><w:ilvl w:val=\"2\"/></w:numPr>");
  // Without a numId the reference holds the largest 32-bit value, so the level is kept and both
  // are written back.
  EXPECT_EQ(p.numbering, (word::NumRef{4294967295u, 2}));
  EXPECT_EQ(write(p), "<w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"4294967295\"/></w:numPr>");
  // Levels stop at 8, a negative numId becomes 0 and an unreadable level counts as 0.
  EXPECT_EQ(read("<w:numPr><w:numId w:val=\"5\"/><w:ilvl w:val=\"12\"/></w:numPr>").numbering, (word::NumRef{5, 8}));
  EXPECT_EQ(read("<w:numPr><w:numId w:val=\"-5\"/><w:ilvl w:val=\"x\"/></w:numPr>").numbering, (word::NumRef{0, 0}));
  EXPECT_FALSE(read("<w:numPr/>").numbering);
  // The change record is passed as ready attributes and must land inside numPr, after ilvl and
  // numId, with the attributes in the given order.
  XmlAttrs change{{"w:id", "1"}, {"w:author", "A"}, {"w:original", "1."}};
  std::string out;
  write_para_props_children(out, p, false, &change);
  EXPECT_EQ(out,
            "<w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"4294967295\"/>"
            "<w:numberingChange w:id=\"1\" w:author=\"A\" w:original=\"1.\"/></w:numPr>");

  // Outline levels stop at 9, and a later unreadable value clears an earlier one.
  EXPECT_EQ(read("<w:outlineLvl w:val=\"12\"/>").outline_level, 9);
  EXPECT_FALSE(read("<w:outlineLvl w:val=\"1\"/><w:outlineLvl w:val=\"abc\"/>").outline_level);

  struct Jc {
    std::string token;
    word::Align align;
    std::string written;
  };
  // Several tokens collapse into one alignment, so the token written can differ from the one read.
  // Matching is case-sensitive: "Center" is unknown and falls back to left.
  const Jc jcs[] = {{"start", word::Align::Left, "left"},       {"end", word::Align::Right, "right"},
                    {"thaiDistribute", word::Align::Distribute, "distribute"},
                    {"mediumKashida", word::Align::Justify, "both"}, {"Center", word::Align::Left, "left"}};
  for (const Jc& j : jcs) {
    SCOPED_TRACE(j.token);
    const ParaProps a = read("<w:jc w:val=\"" + j.token + "\"/>");
    EXPECT_EQ(a.align, j.align);
    EXPECT_EQ(write(a), "<w:jc w:val=\"" + j.written + "\"/>");
  }
  EXPECT_FALSE(read("<w:jc w:val=\"center\"/><w:jc/>").align);
}

TEST(ParagraphPropsXml, TabsKeepTheFirstSixtyFour) {
  std::string tabs = "<w:tabs><w:tab w:val=\"center\"/>";  // no position: dropped, but counted
  for (int i = 1; i < 70; ++i) tabs += "<w:tab w:val=\"decimal\" w:leader=\"heavy\" w:pos=\"" + std::to_string(i * 20) + "\"/>";
  tabs += "</w:tabs>";
  const ParaProps p = read(tabs);
  ASSERT_TRUE(p.tabs);
  // The list holds 70 tabs, of which the first 64 are looked at; the one without a position is
  // dropped, leaving 63. The first kept tab is at 20 twips, which is 1 point.
  ASSERT_EQ(p.tabs->size(), 63u);
  EXPECT_EQ(p.tabs->front(), (word::TabStop{1, word::TabAlign::Decimal, word::TabLeader::Underscore}));
  const std::string out = write(p);
  EXPECT_TRUE(out.starts_with("<w:tabs><w:tab w:val=\"decimal\" w:leader=\"underscore\" w:pos=\"20\"/>"));
  EXPECT_EQ(read_para_props({}, test::reparse("w:pPr", out)).para.tabs, p.tabs);
  // An empty list is stored as an empty vector, distinct from having no tabs element at all.
  EXPECT_EQ(read("<w:tabs/>").tabs, std::vector<word::TabStop>{});
  EXPECT_EQ(read_tab_stop(parse_fragment("<w:tab w:val=\"end\" w:leader=\"hyphen\" w:pos=\"1cm\"/>"))->align,
            word::TabAlign::Right);
}

TEST(ParagraphPropsXml, DropCapsAndTextFrames) {
  ParaProps drop = read("<w:framePr w:dropCap=\"drop\"/>");
  // Without w:lines a drop cap spans 3 lines; given values are held between 1 and 10. A drop cap
  // does not fill the frame field.
  EXPECT_EQ(drop.drop_cap, 3);
  EXPECT_FALSE(drop.frame);
  EXPECT_EQ(read("<w:framePr w:dropCap=\"margin\" w:lines=\"0\" w:hSpace=\"99999\"/>").drop_cap, 1);
  drop = read("<w:framePr w:dropCap=\"margin\" w:lines=\"40\" w:hSpace=\"144\"/>");
  EXPECT_EQ(drop.drop_cap, 10);
  EXPECT_EQ(drop.drop_cap_margin, true);
  EXPECT_EQ(drop.drop_cap_distance, 7.2f);
  EXPECT_EQ(write(drop, true),
            "<w:framePr w:dropCap=\"margin\" w:lines=\"10\" w:hSpace=\"144\" w:wrap=\"around\" w:vAnchor=\"text\" "
            "w:hAnchor=\"text\"/>");
  // With the flag off the drop cap is left out, so a caller that wants it written must ask for it.
  EXPECT_EQ(write(drop, false), "");

  const ParaProps frame = read(
      "<w:framePr w:w=\"2880\" w:h=\"-1440\" w:hRule=\"exact\" w:x=\"1440\" w:xAlign=\"center\" w:y=\"99999\" "
      "w:yAlign=\"middle\" w:hAnchor=\"column\" w:vAnchor=\"text\" w:wrap=\"bogus\" w:hSpace=\"-20\"/>");
  ASSERT_TRUE(frame.frame);
  const word::TextFrame& f = *frame.frame;
  // The negative height loses its sign: 1440 twips are 72 points. The y offset is cut to 1584
  // points, written as 31680 twips. Of the unsupported words, yAlign is dropped, the anchor
  // becomes "page" and the wrap "auto"; negative spacing becomes 0.
  EXPECT_EQ(f.w, 144.0f);
  EXPECT_EQ(f.h, 72.0f);
  EXPECT_TRUE(f.h_exact);
  EXPECT_EQ(f.x, 72.0f);
  EXPECT_EQ(f.y, 1584.0f);
  EXPECT_EQ(f.x_align, "center");
  EXPECT_FALSE(f.y_align);
  EXPECT_EQ(f.h_anchor, "page");
  EXPECT_EQ(f.wrap, "auto");
  EXPECT_EQ(f.h_space, 0.0f);
  EXPECT_EQ(write(frame),
            "<w:framePr w:w=\"2880\" w:h=\"1440\" w:hRule=\"exact\" w:wrap=\"auto\" w:vAnchor=\"text\" "
            "w:hAnchor=\"page\" w:xAlign=\"center\" w:y=\"31680\"/>");
  // The alignment stands for the offset, which is not written beside it.
  word::TextFrame expected = f;
  expected.x = 0;
  const ParaProps back = read_para_props({}, test::reparse("w:pPr", write(frame))).para;
  ASSERT_TRUE(back.frame);
  EXPECT_EQ(*back.frame, expected);

  // When a record has both, the drop cap is written in place of the frame, so the frame's
  // alignment does not appear.
  ParaProps both = frame;
  both.drop_cap = 2;
  EXPECT_EQ(write(both, true).find("w:xAlign"), std::string::npos);
}

TEST(ParagraphPropsXml, StylesFlagsMarkAndChildrenOrder) {
  ReadContext ctx;
  // Maps the id used in the file to the one stored in the record. An id without an entry passes
  // through unchanged, and a later empty id clears the style.
  ctx.style_ids["Titolo1"] = "Heading1";
  const ParaPropsRead r = read_para_props(
      ctx, parse_fragment("<w:pPr><w:pStyle w:val=\"Titolo1\"/><w:keepNext/><w:widowControl w:val=\"off\"/>"
                          "<w:suppressAutoHyphens/><w:textDirection w:val=\"tbRl\"/><w:rPr><w:b/></w:rPr>"
                          "<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/><w:pBdr><w:top/><w:insideV/></w:pBdr></w:pPr>"));
  EXPECT_EQ(r.para.style, "Heading1");
  EXPECT_EQ(r.mark.bold, true);
  EXPECT_EQ(read("<w:pStyle w:val=\"Other\"/>", ctx).style, "Other");
  EXPECT_FALSE(read("<w:pStyle w:val=\"Other\"/><w:pStyle w:val=\"\"/>", ctx).style);
  // Children come out in the schema's order, not the input order: pBdr and shd precede
  // suppressAutoHyphens. The paragraph mark goes to r.mark, textDirection and insideV are not
  // written, and the bare top border gains explicit values.
  EXPECT_EQ(write(r.para),
            "<w:pStyle w:val=\"Heading1\"/><w:keepNext/><w:widowControl w:val=\"0\"/>"
            "<w:pBdr><w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/></w:pBdr>"
            "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/><w:suppressAutoHyphens/>");
}

// Flags are set to a mix of true and false because an explicit false must not come back as unset.
// Lengths are whole twips or hundredths, such as 1.25 characters for 125, so that exact comparison
// works. A new field needs a value here, or its loss in the round trip goes unnoticed.
TEST(ParagraphPropsXml, FullRecordRoundTrips) {
  ParaProps p;
  p.style = "Body";
  p.align = word::Align::Justify;
  p.indent_left = 36;
  p.indent_right = -9;
  p.indent_first = -18;
  p.indent_left_chars = 2;
  p.indent_right_chars = 0.5f;
  p.indent_first_chars = 1.25f;
  p.space_before = 6;
  p.space_after = 12;
  p.space_before_auto = true;
  p.space_after_auto = false;
  p.line_spacing = word::LineSpacing{word::LineRule::AtLeast, 14};
  p.contextual_spacing = true;
  p.mirror_indents = false;
  p.keep_next = true;
  p.keep_lines = false;
  p.page_break_before = true;
  p.widow_control = true;
  p.outline_level = 3;
  p.numbering = word::NumRef{7, 1};
  p.tabs = std::vector<word::TabStop>{{72, word::TabAlign::Bar, word::TabLeader::MiddleDot}};
  p.shading = word::Rgb{1, 2, 3};
  p.borders = word::Borders{};
  p.borders->between = word::Border{word::BorderStyle::Thick, 2, std::nullopt, 4};
  p.suppress_hyphens = true;
  p.suppress_line_numbers = false;
  p.bidi = true;
  p.kinsoku = false;
  p.word_wrap = true;
  p.overflow_punct = true;
  p.top_line_punct = false;
  p.auto_space_de = true;
  p.auto_space_dn = false;
  p.snap_to_grid = false;
  EXPECT_EQ(read_para_props({}, test::reparse("w:pPr", write(p))).para, p);
}

// These values are set in code and never pass through the reader, so the writer has to apply
// limits itself. NaN needs care because comparisons with it are false and converting it to an
// integer is undefined; it is written as 0. The line multiple ends at 31680, which is 132 lines of
// 240.
TEST(ParagraphPropsXml, HostileNumbersWriteClamped) {
  ParaProps p;
  p.space_before = 1e9f;
  p.indent_left = NAN;
  p.indent_first_chars = -1e9f;
  p.line_spacing = word::LineSpacing{word::LineRule::Multiple, 1e9f};
  p.outline_level = 200;
  EXPECT_EQ(write(p),
            "<w:spacing w:before=\"288000\" w:line=\"31680\" w:lineRule=\"auto\"/>"
            "<w:ind w:left=\"0\" w:hangingChars=\"158400\"/><w:outlineLvl w:val=\"9\"/>");
}

}  // namespace
}  // namespace tavix
