/*
 * Exercises the small rules that DOCX reading leans on, from picking an mc:AlternateContent branch
 * to joining text into runs. Markup cases go through parse_fragment or are passed as plain
 * strings. Paragraph cases build word::Paragraph lists with styled and toc_field, wrap them as
 * shared blocks and ask for a range. The last two cases check state rules: blocks shared by two
 * lists must be copied before an edit, and a ParagraphBuilder's text, runs and objects must grow
 * in step, with lengths counted in bytes.
 */
#include "word/docx/detail/wml/docx_shared.h"

#include <gtest/gtest.h>

#include <cmath>

#include "word/docx/detail/read/paragraph_assembly.h"
#include "word/docx/tests/element_xml_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using test::parse_fragment;
using word::CharProps;

TEST(DocxShared, AlternateContentChoice) {
  struct Case {
    std::string xml;
    std::string chosen;  // the "w:val" of the chosen branch's marker child, "" for none
  };
  const auto choice = [](const std::string& requires_list, const std::string& mark) {
    return "<mc:Choice Requires=\"" + requires_list + "\"><w:m w:val=\"" + mark + "\"/></mc:Choice>";
  };
  const std::string fallback = "<mc:Fallback><w:m w:val=\"fallback\"/></mc:Fallback>";
  // An unaccepted name such as xyz is passed over for a later branch, while a list that mixes it
  // with wps is still taken. A Choice with an empty Requires wins over the fallback behind it.
  // With no branch there is no result, shown here as an empty string.
  const Case cases[] = {
      {choice("wps", "wps") + fallback, "wps"},
      {choice("xyz", "xyz") + fallback, "fallback"},
      {choice("wps xyz", "first"), "first"},
      {choice("wp14 w14", "both") + fallback, "both"},
      {choice("xyz", "a") + choice("", "empty") + fallback, "empty"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const XmlElement alt = parse_fragment("<mc:AlternateContent>" + c.xml + "</mc:AlternateContent>");
    const XmlElement* chosen = choose_alternate_content(alt);
    if (c.chosen.empty()) {
      EXPECT_FALSE(chosen);
    } else {
      // ASSERT stops the test here, so the pointer is not followed when it is null.
      ASSERT_TRUE(chosen);
      EXPECT_EQ(chosen->child_val("w:m"), c.chosen);
    }
  }
}

TEST(DocxShared, FlagsTextsAndInstructions) {
  const XmlElement e = parse_fragment("<v:shape a=\"False\" b=\"off\" c=\"\" d=\"0\"/>");
  // A flag that is present counts as on unless its value is an exact spelling of off: "off" and
  // "0" clear it, but "False" with a capital and the empty value leave it set. A missing attribute
  // is off.
  expect_results<std::string_view, bool>([&](std::string_view name) { return attr_flag(e, name); }, {
      {"a", true},
      {"b", false},
      {"c", true},
      {"d", false},
      {"missing", false},
  });

  EXPECT_EQ(trimmed_text_limited("\tone\ntwo\r"), "one two");
  EXPECT_EQ(trimmed_text_limited(std::string(2000, 'x')), std::string(1024, 'x'));
  // The 1023 letters and one blank fill the 1024 limit, so z falls past the cut, and the blank
  // left at the end is trimmed as well.
  EXPECT_EQ(trimmed_text_limited(std::string(1023, 'y') + "  z"), std::string(1023, 'y'));

  // TOC must be a whole word, in either case and after leading blanks. ADDIN below is matched as a
  // bare prefix, since "addinEN.CITE" passes without a blank.
  expect_results<std::string_view, bool>(is_toc_instruction,
                                         {{" TOC \\o \"1-3\" \\h", true}, {"toc", true}, {"TOCX", false}, {"", false}});
  expect_results<std::string_view, bool>(is_toc_or_addin_instruction,
                                         {{" ADDIN ZOTERO_ITEM", true}, {"addinEN.CITE", true}, {"PAGE", false}});
}

TEST(DocxShared, KeptXmlWithDrawings) {
  const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  const std::string a = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  EXPECT_TRUE(kept_xml_has_drawing("<w:contentPart " + w + "/>"));
  EXPECT_TRUE(kept_xml_has_drawing("<a:graphic " + a + "/>"));
  // The same a:graphic that counts on its own does not count inside a plain w:drawing. Within
  // mc:AlternateContent a drawing does count, even with another element between it and the
  // graphic.
  EXPECT_FALSE(kept_xml_has_drawing("<w:drawing " + w + " " + a + "><a:graphic/></w:drawing>"));
  EXPECT_TRUE(kept_xml_has_drawing("<mc:AlternateContent " + mc + " " + w + " " + a +
                                   "><mc:Choice Requires=\"wps\"><w:drawing><w:x><a:graphic/></w:x></w:drawing></mc:Choice>"
                                   "</mc:AlternateContent>"));
  EXPECT_FALSE(kept_xml_has_drawing("<mc:AlternateContent " + mc + " " + w + " " + a +
                                    "><mc:Choice><w:pict/></mc:Choice><mc:Choice><w:drawing><a:graphic/></w:drawing>"
                                    "</mc:Choice></mc:AlternateContent>"));
  // Markup that cannot be parsed answers false instead of failing.
  EXPECT_FALSE(kept_xml_has_drawing("<broken"));
  // Kept markup carries no declarations of its own: the story part's count.
  EXPECT_TRUE(kept_xml_has_drawing("<w:contentPart r:id=\"rId4\"/>"));
  EXPECT_TRUE(kept_xml_has_drawing("<mc:AlternateContent><mc:Choice Requires=\"wpi\"><w:drawing><wp:inline><a:graphic/>"
                                   "</wp:inline></w:drawing></mc:Choice></mc:AlternateContent>"));
}

word::Paragraph styled(const std::string& style, const std::string& text = "x") {
  word::Paragraph p = word::Paragraph::from_text(text, {});
  p.props.mut().style = style;
  return p;
}

word::Paragraph toc_field(const std::string& instr, const std::string& result) {
  word::Paragraph p;
  word::InlineObject::Field f;
  f.instr = instr;
  f.result = result;
  // EXPECT is needed because the function returns a value, and the fatal ASSERT macros work only
  // in functions returning void.
  EXPECT_TRUE(p.insert_object(0, word::InlineObject(f), {}).has_value());
  return p;
}

TEST(DocxShared, TableOfContentsRange) {
  const auto list = [](std::vector<word::Paragraph> ps) {
    word::BlockList b;
    for (auto& p : ps) b.push_back(word::Block::shared(std::move(p)));
    return b;
  };
  // The field stands in block 1 and its last entry, TOC2, in block 3, which gives {1, 3}. The
  // Normal paragraphs on both sides stay out.
  EXPECT_EQ(find_toc_paragraph_range(list({styled("Normal"), toc_field(" TOC \\o", ""), styled("TOC1"), styled("TOC2"),
                                          styled("Normal")})),
            (std::pair<std::size_t, std::size_t>{1, 3}));
  // No range is found when the paragraph after the field is a heading and not an entry, when the
  // field carries its own result, when nothing follows it, or when the next style name is shorter
  // than "TOC".
  EXPECT_FALSE(find_toc_paragraph_range(list({toc_field("TOC", ""), styled("TOCHeading"), styled("TOC1")})));
  EXPECT_FALSE(find_toc_paragraph_range(list({toc_field("TOC", "cached"), styled("TOC1")})));
  EXPECT_FALSE(find_toc_paragraph_range(list({toc_field("TOC", "")})));
  EXPECT_FALSE(find_toc_paragraph_range(list({toc_field("TOC", ""), styled("TO")})));
}

TEST(DocxShared, CommentReferenceStyle) {
  word::StyleSheet sheet;
  EXPECT_EQ(comment_reference_style_id(sheet), "CommentReference");
  word::Style para;
  para.id = "P";
  para.name = "annotation reference";
  sheet.styles.push_back(para);
  // The sheet now has the right name, but on a style not marked as a character style, so the
  // built-in id is still returned. The character style added next matches although its name
  // differs in case.
  EXPECT_EQ(comment_reference_style_id(sheet), "CommentReference");
  word::Style chr = para;
  chr.id = "Rifcommento";
  chr.name = "Annotation Reference";
  chr.kind = word::StyleKind::Character;
  sheet.styles.push_back(chr);
  EXPECT_EQ(comment_reference_style_id(sheet), "Rifcommento");
}

TEST(DocxShared, LastParagraphThroughTablesCopiesSharedBlocks) {
  word::Table inner = word::Table::new_grid(1, 1, 100);
  word::BlockList blocks{word::Block::shared(word::Paragraph::from_text("first", {})), word::Block::shared(std::move(inner))};
  // This copy of the list holds the same blocks, so the edit below has to make its own copies on
  // the way down or it would show here too.
  const word::BlockList other_holder = blocks;
  word::Paragraph* last = last_paragraph_mut(blocks, 0);
  ASSERT_TRUE(last);
  last->text = "changed";
  EXPECT_NE(blocks[1].get(), other_holder[1].get());
  const word::Paragraph* old = other_holder[1]->table()->rows[0].cells[0].blocks[0]->para();
  // The other list still sees the empty paragraph that new_grid gave the cell.
  EXPECT_EQ(old->text, "");
  EXPECT_EQ(blocks[1]->table()->rows[0].cells[0].blocks[0]->para()->text, "changed");
  // Started at 30, the search no longer enters the table and returns null. A plain last paragraph
  // needs no descent, so further down it is found at 30 too.
  EXPECT_FALSE(last_paragraph_mut(blocks, 30));
  word::BlockList empty;
  EXPECT_FALSE(last_paragraph_mut(empty, 0));
  word::BlockList para_only{word::Block::shared(word::Paragraph::from_text("p", {}))};
  EXPECT_EQ(last_paragraph_mut(para_only, 30)->text, "p");
}

TEST(ParagraphAssembly, RunsMergeOnlyWithEqualFormatting) {
  CharProps bold;
  bold.bold = true;
  CharProps revised = bold;
  revised.fmt_change = word::Boxed<word::PropChange<CharProps>>::make();
  ParagraphBuilder b;
  b.text = "ab";
  push_run(b, 1, bold);
  push_run(b, 1, bold);
  push_inline_object(b, word::InlineObject(word::InlineObject::FieldEnd{}), bold);
  b.text += "c";
  push_run(b, 1, bold);
  ASSERT_EQ(b.runs.size(), 1u);
  // The length is in bytes: 1 + 1 for "ab", 3 for the object's placeholder character and 1 for
  // "c".
  EXPECT_EQ(b.runs[0].len, 6u);
  // The literal is split because a "c" straight after \xBC would be read as a further hex digit.
  EXPECT_EQ(b.text, "ab\xEF\xBF\xBC" "c");
  EXPECT_EQ(b.objects.size(), 1u);
  b.text += "d";
  push_run(b, 1, revised);
  // An empty push with equal formatting joins the last run. With unequal formatting it starts a
  // run of length zero, as the two NaN pushes below do.
  push_run(b, 0, revised);
  ASSERT_EQ(b.runs.size(), 2u);
  EXPECT_EQ(b.runs[1].len, 1u);
  CharProps nan;
  nan.size = NAN;
  push_run(b, 0, nan);
  push_run(b, 0, nan);
  EXPECT_EQ(b.runs.size(), 4u);  // a NaN never equals, itself included
}

}  // namespace
}  // namespace tavix
