/*
 * Checks how field instructions such as PAGE, PAGEREF and STYLEREF turn into text, first by
 * calling the evaluators directly and then by laying out whole documents. Small builders make a
 * page context, a paragraph or a document; the direct tests compare returned strings, while the
 * layout tests run layout_document with a LayoutCache and read the glyph runs of a page back
 * through shown_text. STYLEREF tests first build an index of the document's paragraphs and then
 * ask it from an anchor, which says where on the pages the field stands. A further group checks
 * the texts and hashes that serve as layout keys: which edits must change them and which must not.
 * Stored field results are mostly given values that the right answer never contains, so a result
 * that was not refreshed shows up.
 */
#include <gtest/gtest.h>

#include <string>

#include "word/doc/styles.h"
#include "word/layout/fields.h"
#include "word/layout/display.h"
#include "word/layout/fingerprint.h"
#include "word/layout/pages.h"
#include "common/text/tests/expect_results.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace tavix::word::layout {
namespace {

// The page count, section page count and section number differ from each other (12, 3, 2), so a
// field that reads the wrong one gives a visibly wrong text.
FieldPageContext page(std::uint32_t number, NumFormat format = NumFormat::Decimal) {
  FieldPageContext c;
  c.page_number = number;
  c.page_count = 12;
  c.section_page_count = 3;
  c.section_number = 2;
  c.page_number_format = format;
  c.title = std::make_shared<const std::string>("The title");
  c.author = std::make_shared<const std::string>("Ada");
  c.file_name = std::make_shared<const std::string>("a.docx");
  // The bookmark pages carry their own number format: "intro" is page 7 in lower-case Roman, so
  // PAGEREF intro reads "vii" whatever the format of the page that holds the field.
  auto marks = std::make_shared<std::unordered_map<std::string, std::pair<std::uint32_t, NumFormat>>>();
  (*marks)["intro"] = {7, NumFormat::LowerRoman};
  (*marks)["two words"] = {9, NumFormat::Decimal};
  // The map is filled before this point, and the context then shares it instead of building its
  // own.
  c.bookmark_pages = marks;
  return c;
}

// A document whose body is the one paragraph.
Document with_body_paragraph(Paragraph p) {
  Document doc;
  // Starts from an empty list, so the body holds just the block pushed next and paragraph indexes
  // can be counted from 0.
  doc.body = StoryBlocks{};
  doc.body.push_back(Block::shared(std::move(p)));
  return doc;
}

// The text of the page's glyph runs (those of nested lists left out).
std::string shown_text(const Document& doc, const LayoutPage& page) {
  std::string text;
  // get_if gives null for other kinds of item, which are skipped. The runs are joined in display
  // order with nothing between them, so header and footer text comes before the body's and
  // neighbouring fields touch.
  for (const auto& item : build_page_display_list(doc, page, {}))
    if (const auto* g = std::get_if<display::GlyphRun>(&item.v)) text += g->text;
  return text;
}

// Each row evaluates one instruction with no layout involved. A result is marked page dependent
// when it was computed from the page context; text that falls back to the stored result or to a
// document property is not, as the PAGEREF rows show: "intro" gives "vii" and true, "missing"
// gives "?" and false.
TEST(Fields, EvaluationTable) {
  struct Case {
    const char* instr;
    // The result saved with the field. It is what comes out when the instruction cannot be
    // computed, and for TITLE it wins over the context's title unless it is empty; SET and ASK
    // drop it and show nothing.
    const char* stored;
    std::uint32_t page;
    // Applies to PAGE when no \* switch names a number format: page 4 with UpperRoman gives "IV".
    // NUMPAGES does not follow it and stays "12" in the same setting.
    NumFormat section_format;
    // The expected text. MERGEFORMAT is passed over in favour of a later number format, so "PAGE
    // \* MERGEFORMAT \* ALPHABETIC" on page 4 gives "D", and a \* with nothing after it leaves the
    // section's format in force.
    const char* text;
    bool dependent;
  } cases[] = {
      {"PAGE \\* roman", "1", 4, NumFormat::Decimal, "iv", true},
      {"PAGE", "1", 4, NumFormat::UpperRoman, "IV", true},
      {" page ", "1", 4, NumFormat::Decimal, "4", true},
      {"=page", "1", 4, NumFormat::Decimal, "4", true},
      {"NUMPAGES", "0", 4, NumFormat::UpperRoman, "12", true},
      {"SECTION", "", 4, NumFormat::Decimal, "2", true},
      {"SECTIONPAGES \\* ALPHABETIC", "", 4, NumFormat::Decimal, "C", true},
      {"PAGE \\* MERGEFORMAT \\* ALPHABETIC", "", 4, NumFormat::Decimal, "D", true},
      {"PAGE \\*roman", "", 4, NumFormat::Decimal, "iv", true},
      {"PAGE \\* roman\\h", "", 4, NumFormat::Decimal, "iv", true},
      {"PAGE \\*", "", 4, NumFormat::LowerRoman, "iv", true},
      {"SET x 1", "old", 4, NumFormat::Decimal, "", false},
      {"ASK x", "old", 4, NumFormat::Decimal, "", false},
      {"TITLE", "Kept", 4, NumFormat::Decimal, "Kept", false},
      {"TITLE", "", 4, NumFormat::Decimal, "The title", false},
      {"AUTHOR", "", 4, NumFormat::Decimal, "Ada", false},
      {"FILENAME \\p", "", 4, NumFormat::Decimal, "a.docx", false},
      {"PAGEREF intro \\h", "?", 4, NumFormat::Decimal, "vii", true},
      {"PAGEREF intro \\* Arabic", "?", 4, NumFormat::Decimal, "7", true},
      {"PAGEREF \"two words\"", "?", 4, NumFormat::Decimal, "9", true},
      {"PAGEREF intro \\p", "?", 4, NumFormat::Decimal, "?", false},
      {"PAGEREF intro \\pq", "?", 4, NumFormat::Decimal, "vii", true},
      {"PAGEREF missing", "?", 4, NumFormat::Decimal, "?", false},
      {"PAGEREF", "?", 4, NumFormat::Decimal, "?", false},
      {"STYLEREF 1", "Stored", 4, NumFormat::Decimal, "Stored", false},
      {"DATE", "1 Jan", 4, NumFormat::Decimal, "1 Jan", false},
      {"", "x", 4, NumFormat::Decimal, "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instr);
    const auto ctx = page(c.page, c.section_format);
    // The page number goes in twice, inside the context and as the last argument, and the two
    // agree in each row.
    const auto e = evaluate_field(c.instr, c.stored, ctx, c.page);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.page_dependent, c.dependent);
  }
  // This form takes no separate page number, so the 9 can only come from the context.
  EXPECT_EQ(evaluate_field_on_page("PAGE", "", page(9)).text, "9");
}

// The keyword is found after skipping leading blanks and equals signs and is returned in upper
// case, so later comparisons need just one spelling.
TEST(Fields, KeywordsSwitchesAndCodes) {
  EXPECT_EQ(field_keyword("  ==pAge \\* roman"), "PAGE");
  // An instruction of blanks alone has no keyword and gives an empty string.
  EXPECT_EQ(field_keyword("   "), "");
  // A non-ASCII argument after the keyword must not disturb the reading of the keyword itself.
  EXPECT_EQ(field_keyword("styleref é"), "STYLEREF");
  EXPECT_EQ(field_number_format("PAGE \\* chinesenum3"), NumFormat::IdeographDigital);
  EXPECT_EQ(field_number_format("PAGE \\* CHINESENUM1"), NumFormat::ChineseCountingThousand);
  // Neither Hex nor Upper yields a number format here, so the caller gets no value and can fall
  // back to another format.
  EXPECT_EQ(field_number_format("PAGE \\* Hex \\* Upper"), std::nullopt);
  // Outer blanks are trimmed before the braces go on, while the inside of the instruction stays as
  // written.
  EXPECT_EQ(field_code_text("  PAGE \\* roman  "), "{ PAGE \\* roman }");
  // The \h switch counts in either case and even when it touches the bookmark name, as in "REF
  // intro\h". It does not count inside quotes, nor as the start of a longer word such as \hx, and
  // the keyword must be exactly REF, so REFS gives no target.
  expect_results<const char*, std::optional<std::string>>(ref_hyperlink_target, {
      {"REF intro \\h", "#intro"},
      {" ref \"a name\" \\H", "#a name"},
      {"REF \"a \\h name\"", std::nullopt},
      {"REF intro \\hx", std::nullopt},
      {"REFS intro \\h", std::nullopt},
      {"REF intro", std::nullopt},
      {"REF \"open", std::nullopt},
      {"REF intro\\h", "#intro"},
  });
}

// The table maps a note to the number and format it shows. The format passed as the last argument
// matters only when the note has no entry.
TEST(NoteLabels, TableEntryWinsOverTheDefault) {
  NoteNumberTable t;
  // With no entry the label is the number 1 in the default format, not the note's own key: key 4
  // gives "i", not "iv".
  EXPECT_EQ(note_reference_label(t, 4, NumFormat::LowerRoman), "i");
  // The entry's format beats the Decimal passed below, so number 3 reads "C".
  t[3] = {3, NumFormat::UpperLetter};
  EXPECT_EQ(note_reference_label(t, 3, NumFormat::Decimal), "C");
  // Adding an entry for note 3 leaves note 4 on the default, since the lookup is by exact key.
  EXPECT_EQ(note_reference_label(t, 4, NumFormat::LowerRoman), "i");
  // Bullet and None have no way to write a number, so the label is empty even though the entry
  // holds 2.
  t[5] = {2, NumFormat::Bullet};
  t[6] = {2, NumFormat::None};
  EXPECT_EQ(note_reference_label(t, 5, NumFormat::Decimal), "");
  EXPECT_EQ(note_reference_label(t, 6, NumFormat::Decimal), "");
  std::string out;
  // The serializer appends to its output instead of replacing it, which is why the four quoted
  // names end up side by side.
  for (auto f : {NumFormat::DecimalZero, NumFormat::Bullet, NumFormat::None, NumFormat::DollarText})
    serialize_num_format_json(f, out);
  EXPECT_EQ(out, "\"decimalZero\"\"bullet\"\"none\"\"dollarText\"");
}

// The three classes are tested separately because they do not follow from one another: the digit 1
// (0x31) is no Latin letter yet starts a Latin word, and the ideographic comma 0x3001 belongs to
// none of them.
TEST(CharacterClasses, EastAsianAndLatinLetters) {
  struct Case {
    char32_t c;
    // The first two flags are asked of the code point, the third of a UTF-8 string that begins
    // with it.
    bool east_asian, latin, word_start;
  } cases[] = {
      {0x4E2D, true, false, false}, {0x3042, true, false, false}, {0x3001, false, false, false},
      {0x3000, false, false, false}, {0xAC00, false, false, true}, {0xFF21, true, false, false},
      {0x00E9, false, true, true},  {0x0031, false, false, true}, {0xFF11, true, false, false},
      {'a', false, true, true},     {'Z', false, true, true},     {0x03B1, false, true, true},
      {0x0436, false, true, true},  {0x00BD, false, false, true}, {0x00B2, false, false, true},
      {0x00AA, false, true, true},  {' ', false, false, false},   {'.', false, false, false},
  };
  for (const auto& k : cases) {
    // Traces the decimal value of the code point, since a char32_t cannot be passed on as readable
    // text directly.
    SCOPED_TRACE(std::to_string(std::uint32_t(k.c)));
    EXPECT_EQ(is_east_asian_letter(k.c), k.east_asian);
    EXPECT_EQ(is_latin_letter(k.c), k.latin);
    std::string s;
    // Encodes the code point as UTF-8 by hand in one, two or three bytes. For 0x00E9 the two-byte
    // branch gives 0xC3 and 0xA9. There is no four-byte branch, so a new row must stay at or below
    // 0xFFFF.
    if (k.c < 0x80) s += char(k.c);
    else if (k.c < 0x800) s += {char(0xC0 | (k.c >> 6)), char(0x80 | (k.c & 0x3F))};
    else s += {char(0xE0 | (k.c >> 12)), char(0x80 | ((k.c >> 6) & 0x3F)), char(0x80 | (k.c & 0x3F))};
    // The three bytes added are U+4E2D, which the table lists as no word start, so a true answer
    // can come only from the character under test.
    EXPECT_EQ(is_latin_word_start(s + "\xE4\xB8\xAD"), k.word_start);
  }
  // An empty string has no first character and must give false.
  EXPECT_FALSE(is_latin_word_start(""));
}

// ---- STYLEREF ----

Paragraph styled(std::string_view text, std::string_view style) {
  // The style is given by its id, such as "Heading1"; STYLEREF can also name it as "heading 1" or,
  // for headings, by the bare level.
  return Paragraph::with_style(Paragraph::from_text(text, CharProps{}), style);
}

// The position of a paragraph in the list is its index in the STYLEREF anchors used below. The
// paragraphs are taken by value and then moved into shared blocks.
Document doc_of(std::vector<Paragraph> paragraphs) {
  Document doc;
  doc.body = StoryBlocks{};
  for (auto& p : paragraphs) doc.body.push_back(Block::shared(std::move(p)));
  return doc;
}

// An anchor for a field that stands on a page and not in one of its paragraphs, such as one in a
// header. Both ends are body paragraph indexes and belong to the page.
StyleRefAnchor on_page(std::uint32_t first, std::uint32_t last) {
  return {StyleRefAnchor::Kind::OnPage, first, last};
}

// A field on a page takes the first match on that page from the top, or the last one with \l. With
// no match there, the search goes back before the page, and last of all forward after it. For the
// page of paragraphs 3 and 4 there is no heading, so the search steps back to paragraph 2, "Two".
TEST(StyleRef, SearchOrderFromPagesAndParagraphs) {
  // 0 H1 "One", 1 body, 2 H1 "Two", 3 body, 4 body, 5 H1 "Three", 6 body
  const Document doc = doc_of({styled("One", "Heading1"), styled("a", "Normal"), styled("Two", "Heading1"),
                               styled("b", "Normal"), styled("c", "Normal"), styled("Three", "Heading1"),
                               styled("d", "Normal")});
  const auto index = build_styleref_index(doc);
  // Body text is indexed along with the headings, because the search works by paragraph position
  // and can be asked for the Normal style too.
  ASSERT_EQ(index.paragraphs.size(), 7u);
  // Binds the one index, so that a row needs only an instruction and an anchor.
  const auto styleref = [&](const auto& instr, const auto& anchor) { return evaluate_styleref(index, instr, anchor); };
  // With \p the answer is a direction instead of the text: "above" when the match lies before the
  // page, "below" when it stands on the page. Numbers that match no heading in this document (0,
  // 12 and 300) give the error text, as an unknown style name does.
  expect_calls<const char*, StyleRefAnchor, const char*>(styleref, {
      {"STYLEREF 1", on_page(1, 6), "Two"},
      {"STYLEREF 1 \\l", on_page(1, 6), "Three"},
      {"STYLEREF \"heading 1\"", on_page(3, 4), "Two"},        // before the page
      {"STYLEREF HEADING 1", on_page(3, 4), "Two"},
      {"STYLEREF Heading1 \\p", on_page(3, 4), "above"},
      {"STYLEREF 1 \\p", on_page(2, 3), "below"},
      {"STYLEREF 1", {StyleRefAnchor::Kind::BeforeParagraph, 0, 0}, "One"},  // the first after
      {"STYLEREF 1", {StyleRefAnchor::Kind::AtParagraph, 4, 0}, "Two"},
      {"STYLEREF 0", on_page(0, 6), "Error: no paragraph in this style."},
      {"STYLEREF 12", on_page(0, 6), "Error: no paragraph in this style."},
      {"STYLEREF 300", on_page(0, 6), "Error: no paragraph in this style."},
      {"STYLEREF Nothing", on_page(0, 6), "Error: no paragraph in this style."},
      {"STYLEREF Normal \\* MERGEFORMAT", on_page(0, 0), "a"},
      {"STYLEREF Normal \\n", on_page(4, 4), "3"},  // the third Normal paragraph, no list label
  });
  // An index with no paragraphs must end in the error text, not in an access to a paragraph that
  // does not exist.
  EXPECT_EQ(evaluate_styleref(StyleRefIndex{}, "STYLEREF 1", on_page(0, 0)), STYLEREF_ERROR);
}

TEST(StyleRef, InstructionParsing) {
  auto a = parse_styleref_instruction("STYLEREF \"head \\\"x\\\\\" \\l \\P \\n \\w \\* MERGEFORMAT tail");
  EXPECT_EQ(a.style, "head \"x\\ tail");  // later unquoted words join the style
  EXPECT_TRUE(a.from_bottom);
  EXPECT_TRUE(a.position);
  // Both \n and \w are given, and the mode ends up as the one for \w.
  EXPECT_EQ(a.number_mode, StyleRefNumberMode::FullContext);
  // An unquoted style name may have several words. The lone backslash is neither added to the name
  // nor the end of parsing, since the \t after it still takes effect.
  a = parse_styleref_instruction("STYLEREF Heading 1 \\s \\ \\t");
  EXPECT_EQ(a.style, "Heading 1");
  EXPECT_EQ(a.number_mode, StyleRefNumberMode::Suppress);
  EXPECT_TRUE(a.suppress_text);
}

// Checks how list labels are rebuilt for \n, \s and \w, and how a character style is matched by
// runs within a paragraph instead of by the paragraph's own style.
TEST(StyleRef, NumberedHeadingsAndCharacterStyles) {
  Document doc;
  doc.body = StoryBlocks{};
  Numbering& nb = doc.numbering.mut();
  std::vector<Level> levels(3);
  // The levels are counted from 0 in the code but from 1 in the label patterns, so %1 stands for
  // the counter of levels[0].
  levels[0].text = "Chapter %1.";
  levels[1].text = "%1.%2.";
  levels[2].text = "%3)";
  const auto id = nb.add(levels, std::nullopt);
  // The list id is dereferenced in the lambda below, so the test must stop here if the list could
  // not be added.
  ASSERT_TRUE(id);
  const auto numbered = [&](std::string_view text, std::uint8_t level) {
    // The style stays Heading1 at each list level, so "STYLEREF 1" matches these paragraphs and
    // only the list level makes the labels differ.
    Paragraph p = styled(text, "Heading1");
    p.props.mut().numbering = NumRef{*id, level};
    return p;
  };
  // The elements of a braced list are const, so each paragraph is copied into its block. The
  // labels come out as Chapter 1. to Chapter 3. for the first three, 3.1. for "Sub", then 1) and
  // 2) for the two items.
  for (auto& p : {numbered("Alpha", 0), numbered("Beta", 0), numbered("Gamma", 0), numbered("Sub", 1),
                  numbered("Item", 2), numbered("Item", 2)})
    doc.body.push_back(Block::shared(Paragraph(p)));
  // A character style run, split by unstyled text.
  Paragraph c = Paragraph::from_text("x", CharProps{});
  // The inserted runs follow one another: "x" at 0, "keep" from 1, a space at 5 and "this" from 6.
  // The positions must be kept in step with the lengths of these texts.
  CharProps emphasis;
  emphasis.style = "Strong";
  (void)c.insert_text(1, "keep", emphasis);
  (void)c.insert_text(5, " ", CharProps{});
  (void)c.insert_text(6, "this", emphasis);
  doc.body.push_back(Block::shared(std::move(c)));
  const auto index = build_styleref_index(doc);
  // Indexes follow the order of the pushes: Alpha 0, Beta 1, Gamma 2, Sub 3, the items 4 and 5,
  // and the paragraph with the character style 6.
  const StyleRefAnchor at_sub{StyleRefAnchor::Kind::AtParagraph, 3, 0};
  const StyleRefAnchor at_item{StyleRefAnchor::Kind::AtParagraph, 5, 0};
  const StyleRefAnchor at_beta{StyleRefAnchor::Kind::AtParagraph, 1, 0};
  // The label "Chapter 2." loses its final full stop. With \t the word goes too, which leaves "2".
  EXPECT_EQ(evaluate_styleref(index, "STYLEREF 1 \\n", at_beta), "Chapter 2");
  EXPECT_EQ(evaluate_styleref(index, "STYLEREF 1 \\n \\t", at_beta), "2");
  EXPECT_EQ(evaluate_styleref(index, "STYLEREF 1 \\s", at_beta), "2");
  EXPECT_EQ(evaluate_styleref(index, "STYLEREF 1 \\n", at_sub), "3.1");
  // The item's own label is "2)" and names neither of the upper levels, so \w puts the label of
  // "Sub" in front of it: "3.1." and "2)" make "3.1.2)".
  EXPECT_EQ(evaluate_styleref(index, "STYLEREF 1 \\w", at_item), "3.1.2)");
  EXPECT_EQ(evaluate_styleref(index, "STYLEREF 1 \\w", at_sub), "3.1");  // %1 and %2 are in its own text
  const StyleRefAnchor at_end{StyleRefAnchor::Kind::AtParagraph, 6, 0};
  EXPECT_EQ(evaluate_styleref(index, "STYLEREF Strong", at_end), "keepthis");  // the unstyled space is no part of the group
}

// An anchor is worked out from the places a page shows. If none of them counts as an indexed
// paragraph, the last argument, a paragraph position, is used instead.
TEST(StyleRef, PageAnchors) {
  const Document doc = doc_of({styled("a", "Normal"), styled("b", "Normal"), styled("c", "Normal"),
                               styled("d", "Normal"), styled("e", "Normal"), styled("f", "Normal"),
                               styled("g", "Normal"), styled("h", "Normal")});
  const auto index = build_styleref_index(doc);
  // The entries need not be in order: 7, 3 and 5 give the range 3 to 7, and the last argument
  // plays no part.
  EXPECT_EQ(styleref_page_anchor(index, {{{7}, 0}, {{3}, 0}, {{5}, 0}}, 3), on_page(3, 7));
  const StyleRefAnchor before{StyleRefAnchor::Kind::BeforeParagraph, 4, 4};
  // Neither entry counts: the first has 1 as its second value, and 99 lies past the eight
  // paragraphs. The anchor therefore falls back to position 4.
  EXPECT_EQ(styleref_page_anchor(index, {{{7}, 1}, {{99}, 0}}, 4), before);
  // The position 20 is cut down to 8, the number of paragraphs, so the anchor lies just behind the
  // last one.
  const StyleRefAnchor after_all{StyleRefAnchor::Kind::BeforeParagraph, 8, 8};
  EXPECT_EQ(styleref_page_anchor(index, {}, 20), after_all);
}

// The headings are chosen so that the joined results look alike: "ab" with an empty text, "ab"
// alone, and "a" with "b" would all read "ab". The hash has to mark where each result ends, or a
// paragraph laid out for one set could be taken for another.
TEST(StyleRef, DependencyHashClosesEveryResult) {
  const Document doc = doc_of({styled("ab", "Heading1"), styled("", "Heading2"), styled("a", "Heading3"),
                               styled("b", "Heading4")});
  auto index = std::make_shared<const StyleRefIndex>(build_styleref_index(doc));
  FieldPageContext ctx;
  ctx.styleref_index = index;
  // Puts the fields into an otherwise empty paragraph, each at the current end, so they are
  // evaluated in the order given.
  const auto with_fields = [](std::vector<std::string> instrs) {
    Paragraph p = Paragraph::from_text("", CharProps{});
    for (std::size_t i = 0; i < instrs.size(); ++i) {
      InlineObject::Field f;
      f.instr = instrs[i];
      (void)p.insert_object(p.text.size(), InlineObject(f), CharProps{});
    }
    return p;
  };
  const Paragraph none = with_fields({});
  // The index alone is not enough: without an anchor there is no place to search from, and the
  // hash is 0.
  EXPECT_EQ(styleref_dependency_hash(ctx, none), 0u);  // no anchor
  ctx.anchor = on_page(0, 3);
  // With an anchor, a paragraph that has no STYLEREF field gets one fixed value. A PAGE field
  // leaves that value as it is, since only STYLEREF results are hashed.
  EXPECT_EQ(styleref_dependency_hash(ctx, none), 0xD1FBA762150C532CULL);
  EXPECT_EQ(styleref_dependency_hash(ctx, with_fields({"PAGE"})), 0xD1FBA762150C532CULL);
  const auto ab_empty = styleref_dependency_hash(ctx, with_fields({"STYLEREF 1", "STYLEREF 2"}));
  const auto ab = styleref_dependency_hash(ctx, with_fields({"STYLEREF 1"}));
  const auto a_b = styleref_dependency_hash(ctx, with_fields({"STYLEREF 3", "STYLEREF 4"}));
  // Three comparisons are needed because two unequal pairs would not rule out that the third pair
  // is equal.
  EXPECT_NE(ab_empty, ab);
  EXPECT_NE(ab, a_b);
  EXPECT_NE(ab_empty, a_b);
  // Any of the fields may be the STYLEREF, and a leading blank or lower-case keyword must not hide
  // it.
  EXPECT_TRUE(paragraph_has_styleref(with_fields({"PAGE", " styleref 1"})));
  EXPECT_FALSE(paragraph_has_styleref(with_fields({"PAGE"})));
  // This asks about parts such as headers, not about the body, and the document has none.
  EXPECT_FALSE(parts_have_styleref(doc));
}

TEST(StyleRef, CleanFieldText) {
  // The control character between the letters becomes a blank, and blanks left at the ends are
  // trimmed. The literal is split after \x01 because the b that follows would otherwise be read as
  // another digit of the escape.
  EXPECT_EQ(clean_field_text("\t a\x01" "b\xC2\x85 "), "a b");
  EXPECT_EQ(clean_field_text(""), "");
}

// A format is found in the text by its name, both in the settings and inside a list level. The
// whole text is printed when the search fails.
TEST(LayoutFingerprint, NumberFormatsAreWrittenByName) {
  Document d = doc_of({styled("text", "Normal")});
  d.settings.footnote_format = NumFormat::UpperRoman;
  Level level;
  level.format = NumFormat::LowerLetter;
  (void)d.numbering.mut().add({level}, std::nullopt);
  const std::string text = layout_fingerprint_text(d);
  EXPECT_NE(text.find("footnote_format: \"upperRoman\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"lowerLetter\""), std::string::npos) << text;
}

// Both tables compare against one base key. The rows marked false matter as much as the others:
// they name edits that must leave the key as it is, such as a change to the body text.
TEST(LayoutFingerprint, FollowsStylesListsSettingsAndOptions) {
  const Document base = doc_of({styled("text", "Normal")});
  const LayoutOptions o;
  const std::uint64_t fp = layout_fingerprint(base, o);
  EXPECT_EQ(layout_fingerprint(base, o), fp);
  // A copy of the records, held apart, gives the same key; the key does not
  // depend on where the records live.
  Document copy = base;
  copy.styles.mut();
  copy.numbering.mut();
  EXPECT_EQ(layout_fingerprint_text(copy), layout_fingerprint_text(base));
  EXPECT_EQ(layout_fingerprint(copy, o), fp);

  struct Change {
    const char* name;
    std::function<void(Document&)> edit;
    // Says whether the edit must give another fingerprint. The row compares this flag with the
    // result of !=, so a key that changes without need fails too.
    bool changes;
  } changes[] = {
      {"rename a style", [](Document& d) { d.styles.mut().styles[1].name += "x"; }, true},
      {"priority", [](Document& d) { d.styles.mut().styles[1].priority = 7; }, true},
      {"reorder", [](Document& d) { std::swap(d.styles.mut().styles[1], d.styles.mut().styles[2]); }, true},
      {"list level indent",
       [](Document& d) { (void)d.numbering.mut().add({Level{}}, std::nullopt); }, true},
      {"default tab", [](Document& d) { d.settings.default_tab = 40; }, true},
      {"footnote format", [](Document& d) { d.settings.footnote_format = NumFormat::UpperRoman; }, true},
      {"hyphenation zone", [](Document& d) { d.settings.hyphenation_zone = 20; }, true},
      {"endnote format", [](Document& d) { d.settings.endnote_format = NumFormat::Decimal; }, false},
      {"text", [](Document& d) { d.body.push_back(Block::shared(styled("more", "Normal"))); }, false},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    // Each edit works on a fresh copy. The records are changed through mut(), which must leave
    // those of base alone, or later rows would start from a changed document.
    Document d = base;
    c.edit(d);
    EXPECT_EQ(layout_fingerprint(d, o) != fp, c.changes);
  }

  // Options get their own table because they enter through the second argument. The rows for
  // spelling, grammar and internet flip the flag instead of setting it, so they change something
  // whatever the default is.
  struct Option {
    const char* name;
    std::function<void(LayoutOptions&)> edit;
    bool changes;
  } options[] = {
      {"field codes", [](LayoutOptions& x) { x.show_field_codes = true; }, true},
      {"hidden text", [](LayoutOptions& x) { x.show_hidden = true; }, true},
      {"markup", [](LayoutOptions& x) { x.hide_markup = true; }, true},
      {"spelling", [](LayoutOptions& x) { x.check_spelling = !x.check_spelling; }, true},
      {"grammar", [](LayoutOptions& x) { x.mark_grammar = !x.mark_grammar; }, true},
      {"internet", [](LayoutOptions& x) { x.ignore_internet = !x.ignore_internet; }, true},
      {"web view", [](LayoutOptions& x) { x.view_mode = 1; }, false},
      {"draft view", [](LayoutOptions& x) { x.view_mode = 2; }, false},
      {"outline view", [](LayoutOptions& x) { x.view_mode = 4; }, true},
  };
  for (const auto& c : options) {
    SCOPED_TRACE(c.name);
    LayoutOptions x;
    c.edit(x);
    EXPECT_EQ(layout_fingerprint(base, x) != fp, c.changes);
  }
  // In the outline view only show_formatting is seen to change the key; show_level and
  // first_line_only leave it alone.
  LayoutOptions outline;
  outline.view_mode = 4;
  outline.outline = OutlineView{};
  const auto with_formatting = layout_fingerprint(base, outline);
  outline.outline->show_formatting = false;
  EXPECT_NE(layout_fingerprint(base, outline), with_formatting);
  // Set back first, so that the comparison below depends only on the two fields changed after it.
  outline.outline->show_formatting = true;
  outline.outline->show_level = 2;
  outline.outline->first_line_only = true;
  EXPECT_EQ(layout_fingerprint(base, outline), with_formatting);

  // NaN and infinity share one key text, while both must differ from a normal tab width. NaN is
  // unequal even to itself, so the keys are compared here and not the settings.
  Document nan = base, inf = base;
  nan.settings.default_tab = NAN;
  inf.settings.default_tab = INFINITY;
  EXPECT_EQ(layout_fingerprint(nan, o), layout_fingerprint(inf, o));
  EXPECT_EQ(layout_fingerprint_text(nan), layout_fingerprint_text(inf));
  EXPECT_NE(layout_fingerprint_text(nan), layout_fingerprint_text(base));
}

// Every field of the style sheet and of the numbering reaches the key, and
// a field left unset differs from one set to its default value.
TEST(LayoutFingerprint, RecordKeyFollowsEveryField) {
  Document base = doc_of({styled("text", "Normal")});
  Level level;
  level.chr.size = 10;
  // The second level is there so that the row that reorders levels has something to swap.
  const std::uint32_t list = *base.numbering.mut().add({level, Level::bullet(1, U'\u2022')}, "list");
  Num over;
  over.id = 77;
  // A second instance of the same list under its own id. The rows on instances edit this one, the
  // last in nums.
  over.abstract_id = base.numbering->num(list)->abstract_id;
  base.numbering.mut().nums.push_back(over);
  Style table;
  table.id = "Grid";
  table.kind = StyleKind::Table;
  // The parts must be present, since many rows below reach through table-> without a check.
  table.table = TableStyleParts{};
  base.styles.mut().styles.push_back(table);
  const std::string key = layout_records_text(base);
  // An empty key would make the comparisons below say nothing about the fields.
  ASSERT_FALSE(key.empty());

  // Returns a reference into the records of the document passed in, so an edit through it must go
  // to the copy made for that row. The table style was pushed last and is therefore back().
  const auto last_style = [](Document& d) -> Style& { return d.styles.mut().styles.back(); };
  const auto first_level = [](Document& d) -> Level& { return d.numbering.mut().abstracts.back().levels[0]; };
  struct Change {
    const char* name;
    // There is no flag for the expected outcome, because each edit here has to change the key.
    // Several only make a value present, such as an empty based_on, a priority of 0 or a table
    // region created by the [] access.
    std::function<void(Document&)> edit;
  } changes[] = {
      {"default size", [](Document& d) { d.styles.mut().default_chr.size = 13.25f; }},
      {"default paragraph present", [](Document& d) { d.styles.mut().default_para_present = false; }},
      {"default space after", [](Document& d) { d.styles.mut().default_para.space_after = 1.5f; }},
      {"latent styles", [](Document& d) { d.styles.mut().latent_styles = ""; }},
      {"style id", [&](Document& d) { last_style(d).id += "2"; }},
      {"style kind", [&](Document& d) { last_style(d).kind = StyleKind::Character; }},
      {"based on, empty", [&](Document& d) { last_style(d).based_on = ""; }},
      {"next", [&](Document& d) { last_style(d).next = "Normal"; }},
      {"linked", [&](Document& d) { last_style(d).linked = "Normal"; }},
      {"priority 0", [&](Document& d) { last_style(d).priority = 0; }},
      {"quick", [&](Document& d) { last_style(d).quick = true; }},
      {"hidden", [&](Document& d) { last_style(d).hidden = true; }},
      {"builtin", [&](Document& d) { last_style(d).builtin = true; }},
      {"locked", [&](Document& d) { last_style(d).locked = true; }},
      {"default", [&](Document& d) { last_style(d).default_ = true; }},
      {"style paragraph", [&](Document& d) { last_style(d).para.indent_left = -0.0f; }},
      {"style characters", [&](Document& d) { last_style(d).chr.bold = false; }},
      {"no table parts", [&](Document& d) { last_style(d).table.reset(); }},
      {"table fill", [&](Document& d) { last_style(d).table->fill = Rgb{0, 0, 0}; }},
      {"table margins", [&](Document& d) { last_style(d).table->cell_margins = std::array<float, 4>{}; }},
      {"band size", [&](Document& d) { last_style(d).table->band_size = 1; }},
      {"header characters", [&](Document& d) { last_style(d).table->header_chr.italic = true; }},
      {"column band characters", [&](Document& d) { last_style(d).table->col_band_chr.caps = true; }},
      {"empty region", [&](Document& d) { last_style(d).table->regions[TableRegion::FirstRow]; }},
      {"region alignment",
       [&](Document& d) { last_style(d).table->regions[TableRegion::LastRow].align = Align::Center; }},
      {"level start", [&](Document& d) { first_level(d).start = 2; }},
      {"level format", [&](Document& d) { first_level(d).format = NumFormat::LowerRoman; }},
      {"level text", [&](Document& d) { first_level(d).text = "%1)"; }},
      {"level indent", [&](Document& d) { first_level(d).indent = 37; }},
      {"level hanging", [&](Document& d) { first_level(d).hanging = 0; }},
      {"level suffix", [&](Document& d) { first_level(d).suffix = word::LevelSuffix::Space; }},
      {"level characters", [&](Document& d) { first_level(d).chr.size = 10.5f; }},
      {"level restart", [&](Document& d) { first_level(d).restart = false; }},
      {"restart after 0", [&](Document& d) { first_level(d).restart_after = 0; }},
      {"tab 0", [&](Document& d) { first_level(d).tab = 0.0f; }},
      {"legal", [&](Document& d) { first_level(d).legal = true; }},
      {"level style", [&](Document& d) { first_level(d).style = "Normal"; }},
      {"list name", [](Document& d) { d.numbering.mut().abstracts.back().name.reset(); }},
      {"nsid", [](Document& d) { d.numbering.mut().abstracts.back().nsid = "1"; }},
      {"template", [](Document& d) { d.numbering.mut().abstracts.back().tmpl = "1"; }},
      {"multi level", [](Document& d) { d.numbering.mut().abstracts.back().multi_level_type = "x"; }},
      {"levels reordered",
       [](Document& d) {
         // The list is fetched for writing once and both levels are taken from that same vector,
         // so the swap works within one copy.
         auto& levels = d.numbering.mut().abstracts.back().levels;
         std::swap(levels[0], levels[1]);
       }},
      {"instance id", [](Document& d) { d.numbering.mut().nums.back().id = 78; }},
      {"instance list", [](Document& d) { d.numbering.mut().nums.back().abstract_id += 1; }},
      {"start override", [](Document& d) { d.numbering.mut().nums.back().start_overrides.push_back({0, 1}); }},
      {"level override", [](Document& d) { d.numbering.mut().nums.back().level_overrides.push_back({0, Level{}}); }},
  };
  // Starts with the unedited key. Since insert reports false for a text already held, the loop
  // finds two edits that cannot be told apart as well as one that changed nothing.
  std::set<std::string> keys{key};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    Document d = base;
    c.edit(d);
    const std::string changed = layout_records_text(d);
    EXPECT_NE(changed, key);
    EXPECT_TRUE(keys.insert(changed).second) << "same key as another change";
    // The fingerprint has to follow the records text, or a change seen there would still reuse an
    // old layout.
    EXPECT_NE(layout_fingerprint(d, LayoutOptions{}), layout_fingerprint(base, LayoutOptions{}));
  }
  // A text that holds the key's own punctuation stays one field.
  Document quote = base, split = base;
  // If the quote were written as it stands, this name would read like the name "a" followed by the
  // next style "b", which is exactly what the other document holds.
  last_style(quote).name = "a\", next: Some(\"b";
  last_style(split).name = "a";
  last_style(split).next = "b";
  EXPECT_NE(layout_records_text(quote), layout_records_text(split));
}

// The number of pages is known after a run: a run that shows it runs again
// with the counts the first one found.
TEST(FieldsOnPages, PageCountsComeFromTheRunBefore) {
  CharProps cp;
  cp.font = "DejaVu Serif";
  cp.size = 11;
  Document doc;
  doc.body = StoryBlocks{};
  // The first paragraph shows the numbers and the other two each open a new page, which makes
  // three pages in one section.
  for (int i = 0; i < 3; ++i) {
    Paragraph p = Paragraph::from_text(i == 0 ? "Pagina " : "Altro testo", cp);
    if (i == 0) {
      for (const char* instr : {"PAGE", "NUMPAGES", "SECTIONPAGES"}) {
        InlineObject::Field f;
        f.instr = instr;
        // The stored 7 matches none of the right numbers, so it cannot pass for a computed one.
        f.result = "7";
        (void)p.insert_object(p.text.size(), InlineObject(f), cp);
        (void)p.insert_text(p.text.size(), "/", cp);
      }
    } else {
      p.props.mut().page_break_before = true;
    }
    doc.body.push_back(Block::shared(std::move(p)));
  }
  LayoutCache cache;
  const auto pages = layout_document(doc, cache, {});
  ASSERT_EQ(pages.pages.size(), 3u);
  const std::string text = shown_text(doc, pages.pages[0]);
  // The page is 1, and both the document and its only section have 3 pages. A first run alone
  // could not know the two counts when it reached this paragraph.
  EXPECT_NE(text.find("1/3/3/"), std::string::npos) << text;
}

// The two fields stand side by side with no text between them, so their results must join as "i1".
TEST(FieldsOnPages, PageFieldsShowTheirPage) {
  CharProps cp;
  cp.font = "DejaVu Serif";
  cp.size = 11;
  Paragraph p = Paragraph::from_text("Page ", cp);
  InlineObject::Field page;
  page.instr = "PAGE \\* roman";
  page.result = "9";
  (void)p.insert_object(p.text.size(), InlineObject(page), cp);
  InlineObject::Field count;
  count.instr = "NUMPAGES";
  count.result = "8";
  (void)p.insert_object(p.text.size(), InlineObject(count), cp);
  const Document doc = with_body_paragraph(std::move(p));
  LayoutCache cache;
  const auto pages = layout_document(doc, cache, {});
  ASSERT_EQ(pages.pages.size(), 1u);
  std::string text = shown_text(doc, pages.pages[0]);
  EXPECT_NE(text.find("i1"), std::string::npos) << text;
  // The stored page number was 9, so a 9 in the text would mean that the old result was drawn.
  EXPECT_EQ(text.find('9'), std::string::npos) << text;
  LayoutOptions codes;
  codes.show_field_codes = true;
  // A cache of its own, so this run starts without paragraphs laid out for the results.
  LayoutCache other;
  const auto coded = layout_document(doc, other, codes);
  text = shown_text(doc, coded.pages[0]);
  // With field codes on, the instructions take the place of the results, trimmed and set in
  // braces.
  EXPECT_NE(text.find("{ PAGE \\* roman }{ NUMPAGES }"), std::string::npos) << text;
}

// Three REF fields cover the cases: \h gives a link to the bookmark, no \h gives none, and a link
// already in the field's character properties wins over the one from \h.
TEST(FieldsOnPages, RefWithHyperlinkSwitchLinksItsResult) {
  CharProps cp;
  cp.font = "DejaVu Serif";
  cp.size = 11;
  CharProps own = cp;
  own.link = "https://example.org";
  Paragraph p = Paragraph::from_text("See ", cp);
  // The field takes the given properties, while the blank after it has the plain ones, so a link
  // on the field does not spread to the next field.
  const auto add = [&](std::string instr, std::string result, const CharProps& props) {
    InlineObject::Field f;
    f.instr = std::move(instr);
    f.result = std::move(result);
    (void)p.insert_object(p.text.size(), InlineObject(f), props);
    (void)p.insert_text(p.text.size(), " ", cp);
  };
  add("REF intro \\h", "Linked", cp);
  add("REF intro", "Plain", cp);
  add("REF intro \\h", "Own", own);
  const Document doc = with_body_paragraph(std::move(p));
  LayoutCache cache;
  const auto pages = layout_document(doc, cache, {});
  ASSERT_EQ(pages.pages.size(), 1u);
  std::map<std::string, std::optional<std::string>> links;
  for (const auto& item : build_page_display_list(doc, pages.pages[0], {}))
    if (const auto* g = std::get_if<display::GlyphRun>(&item.v))
      for (const char* word : {"Linked", "Plain", "Own"})
        if (g->text.find(word) != std::string::npos) links[word] = g->link;
  // The [] access below would create a missing entry with no link, and the check for "Plain" would
  // then pass without the word ever having been drawn.
  ASSERT_TRUE(links.count("Linked") && links.count("Plain") && links.count("Own"));
  EXPECT_EQ(links["Linked"], std::optional<std::string>("#intro"));
  EXPECT_EQ(links["Plain"], std::nullopt);
  EXPECT_EQ(links["Own"], std::optional<std::string>("https://example.org"));
}

// Values that count as different for layout must give different key texts, even where the language
// compares them as equal, and equal states must give equal texts.
TEST(KeyTexts, EveryFieldCounts) {
  CharProps none, size_set, size_default, neg, nan_a, nan_b;
  size_set.size = 12;
  size_default.size = 11;
  // -0.0f == 0.0f is true in C++, so a key built on comparison would merge the two. The text keeps
  // the sign.
  neg.size = -0.0f;
  CharProps zero;
  zero.size = 0.0f;
  // The two NaNs are made with different payloads, which must not reach the text, or the same
  // unusable size would have more than one key.
  nan_a.size = std::nanf("1");
  nan_b.size = std::nanf("2");
  EXPECT_EQ(key_text(none), key_text(CharProps{}));
  EXPECT_NE(key_text(none), key_text(size_default));  // unset and set to the default differ
  EXPECT_NE(key_text(size_set), key_text(size_default));
  EXPECT_NE(key_text(neg), key_text(zero));
  EXPECT_EQ(key_text(nan_a), key_text(nan_b));
  ParaProps a, b;
  b.style = "Heading1";
  // A cell text is keyed by its paragraph and its character properties. Each is varied alone here,
  // so that neither can be left out.
  EXPECT_NE(key_text(CellText{a, none}), key_text(CellText{b, none}));
  EXPECT_NE(key_text(CellText{a, none}), key_text(CellText{a, size_set}));
  EXPECT_EQ(key_text(std::vector<std::pair<std::uint64_t, float>>{}), "[]");
  // Whole floats are written with a decimal part and the negative zero with its sign, while the
  // integer half of the pair has neither.
  EXPECT_EQ(key_text(std::vector<std::pair<std::uint64_t, float>>{{3, 12.0f}, {4, -0.0f}}), "[(3, 12.0), (4, -0.0)]");
  Exclusion e;
  e.right = 10;
  // The copy differs from e in the side alone, so the side must be part of the key.
  Exclusion f = e;
  f.side = WrapSide::Left;
  EXPECT_NE(key_text(std::vector<Exclusion>{e}), key_text(std::vector<Exclusion>{f}));
  EXPECT_EQ(key_text(std::vector<Exclusion>{}), "[]");
}

// The header holds one STYLEREF field, and its text must be worked out anew for each page. The
// third page has no heading of its own, so it has to look back.
TEST(FieldsOnPages, StyleRefRunningHeadsFollowThePage) {
  CharProps cp;
  cp.font = "DejaVu Serif";
  cp.size = 11;
  const auto heading = [&](std::string_view text, bool new_page) {
    Paragraph p = Paragraph::with_style(Paragraph::from_text(text, cp), "Heading1");
    p.props.mut().page_break_before = new_page;
    return p;
  };
  Document doc = doc_of({heading("Chapter one", false), styled("body", "Normal"), heading("Chapter two", true),
                         styled("more", "Normal"), Paragraph::from_text("no heading here", cp)});
  // Replaces the last paragraph by one that opens a new page, which makes the third page start
  // without a heading.
  doc.body[4] = Block::shared([&] {
    Paragraph p = Paragraph::from_text("no heading here", cp);
    p.props.mut().page_break_before = true;
    return p;
  }());
  Paragraph head = Paragraph::from_text("", cp);
  InlineObject::Field f;
  f.instr = "STYLEREF \"heading 1\"";
  f.result = "stale";
  (void)head.insert_object(0, InlineObject(f), cp);
  // The header is stored as a part of the document, and the section refers to it by the returned
  // id.
  doc.last_section.headers.default_ = doc.add_part_id(PartKind::header, BlockList{Block::shared(std::move(head))});
  EXPECT_TRUE(parts_have_styleref(doc));
  LayoutCache cache;
  const auto pages = layout_document(doc, cache, {});
  ASSERT_EQ(pages.pages.size(), 3u);
  std::vector<std::string> heads;
  for (const auto& page : pages.pages) heads.push_back(shown_text(doc, page));
  // The header's runs come first in the display list and the body follows without a separator, so
  // only the start of the text can be compared.
  EXPECT_TRUE(heads[0].starts_with("Chapter one")) << heads[0];
  EXPECT_TRUE(heads[1].starts_with("Chapter two")) << heads[1];
  EXPECT_TRUE(heads[2].starts_with("Chapter two")) << heads[2];  // the last one before the page
  for (const auto& h : heads) EXPECT_EQ(h.find("stale"), std::string::npos);
}

// Text and fields share this font and size, so the results measure like the text around them.
CharProps field_font() {
  CharProps cp;
  cp.font = "DejaVu Serif";
  cp.size = 11;
  return cp;
}

// Appends each field at the current end with a slash after it. The slash keeps neighbouring
// numbers apart: pages 1 and 1 read "1/1/" and not "11".
Paragraph with_fields(std::string_view text, std::vector<std::pair<const char*, const char*>> fields) {
  Paragraph p = Paragraph::from_text(text, field_font());
  for (const auto& [instr, stored] : fields) {
    InlineObject::Field f;
    f.instr = instr;
    f.result = stored;
    (void)p.insert_object(p.text.size(), InlineObject(f), field_font());
    (void)p.insert_text(p.text.size(), "/", field_font());
  }
  return p;
}

TEST(FieldsOnPages, PageNumbersFollowTheirSectionsFormatAndStart) {
  // Section 1: two pages in decimal; section 2: from 4 in upper-case Roman.
  Document doc;
  doc.body = StoryBlocks{};
  for (int i = 0; i < 4; ++i) {
    Paragraph p = with_fields("P", {{"PAGE", "99"}, {"SECTION", "99"}});
    // The second and later paragraphs open a new page, so paragraph i stands on page index i.
    if (i) p.props.mut().page_break_before = true;
    doc.body.push_back(Block::shared(std::move(p)));
  }
  const std::uint32_t footer =
      doc.add_part_id(PartKind::footer, BlockList{Block::shared(with_fields("F", {{"PAGE", "99"}, {"SECTION", "99"}}))});
  // Copied before last_section gets its Roman format and its start value, so the first section
  // keeps the default numbering.
  SectionProps first = doc.last_section;
  first.footers.default_ = footer;
  // The section properties sit on its last paragraph, so section 1 ends with paragraph 1 and the
  // other two fall to last_section. The block is shared, hence the private copy before it is
  // written to.
  Block::make_private(doc.body[1]).para()->section = first;
  doc.last_section.footers.default_ = footer;
  doc.last_section.page_num_format = NumFormat::UpperRoman;
  doc.last_section.page_num_start = 4;
  doc.last_section.page_num_set = true;
  LayoutCache cache;
  const auto layout = layout_document(doc, cache, {});
  ASSERT_EQ(layout.pages.size(), 4u);
  // The footer's text comes before the body's. The third page is number 4 of section 2, so it
  // reads IV and 2, and the next one reads V.
  const char* expected[] = {"F1/1/P1/1/", "F2/1/P2/1/", "FIV/2/PIV/2/", "FV/2/PV/2/"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(shown_text(doc, layout.pages[i]), expected[i]) << i;
}

TEST(FieldsOnPages, AParagraphMovedToTheNextPageShowsThatPage) {
  // The first page is filled up to its last line, so that the field's
  // paragraph (kept whole) moves on.
  Document doc;
  doc.body = StoryBlocks{};
  SectionProps& s = doc.last_section;
  s.page_w = s.page_h = 200;
  // Leaves an area of 160 by 160, too low for the 30 lines that follow, so there must be more than
  // one page.
  s.margin_top = s.margin_bottom = s.margin_left = s.margin_right = 20;
  for (int i = 0; i < 30; ++i) {
    Paragraph filler = Paragraph::from_text("riga", field_font());
    // No space between the paragraphs, so the lines fill the page evenly.
    filler.props.mut().space_after = 0;
    doc.body.push_back(Block::shared(std::move(filler)));
  }
  Paragraph p = with_fields("P", {{"PAGE", "99"}});
  p.props.mut().keep_lines = true;
  doc.body.push_back(Block::shared(std::move(p)));
  LayoutCache cache;
  const auto layout = layout_document(doc, cache, {});
  ASSERT_GE(layout.pages.size(), 2u);
  const auto& last = layout.pages.back();
  const std::string text = shown_text(doc, last);
  ASSERT_NE(text.find("P"), std::string::npos) << text << " pages " << layout.pages.size();
  // Numbering starts at 1, so the last page's number equals the page count: with three pages the
  // text must hold "P3/". A number taken before the paragraph moved on would be one lower.
  EXPECT_NE(text.find("P" + std::to_string(layout.pages.size()) + "/"), std::string::npos) << text;
}

TEST(FieldsOnPages, AParagraphAcrossPagesShowsEachLinesOwnPage) {
  // One paragraph of page numbers runs over three pages: every line shows
  // the page it stands on, also after a page break inside the paragraph
  // and in a section that starts its numbering at 4.
  struct Case {
    const char* name;
    bool break_inside;
    // No value means that the section keeps its default numbering, which starts at 1.
    std::optional<std::uint32_t> start;
  };
  // From 9 the number grows wider on the next page: the lines of page 9
  // stay as they were and page 10 shows 10.
  for (const Case& c : {Case{"plain", false, {}}, Case{"page break inside", true, {}}, Case{"from 4", false, 4},
                        Case{"from 9", false, 9}}) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.body = StoryBlocks{};
    SectionProps& s = doc.last_section;
    s.page_w = s.page_h = 200;
    s.margin_top = s.margin_bottom = s.margin_left = s.margin_right = 20;
    if (c.start) {
      s.page_num_start = *c.start;
      s.page_num_set = true;
    }
    // Enough fields to fill at least three pages. With a break inside, 150 stand before it and 150
    // more are added after it.
    std::vector<std::pair<const char*, const char*>> fields(c.break_inside ? 150 : 400, {"PAGE", "99"});
    Paragraph p = with_fields("", fields);
    p.props.mut().space_after = 0;
    if (c.break_inside) {
      // The form feed is the page break within the text. The insertions are asserted because a
      // missing one could leave too few pages or hide the case under test.
      ASSERT_TRUE(p.insert_text(p.text.size(), "\f", field_font()));
      for (int i = 0; i < 150; ++i) {
        InlineObject::Field f;
        f.instr = "PAGE";
        ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject(f), field_font()));
        ASSERT_TRUE(p.insert_text(p.text.size(), "/", field_font()));
      }
    }
    doc.body.push_back(Block::shared(std::move(p)));
    LayoutCache cache;
    const auto layout = layout_document(doc, cache, {});
    ASSERT_GE(layout.pages.size(), 3u);
    // There is no header or footer, so the text of a page consists of its own number and slashes
    // alone.
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
      const std::string text = shown_text(doc, layout.pages[i]);
      // For the case from 9 the first page expects "9/" and the second "10/", so the length of one
      // piece changes between pages.
      const std::string number = std::to_string(c.start.value_or(1) + i) + "/";
      // An empty page would pass the two checks below without having shown any number.
      ASSERT_FALSE(text.empty()) << i;
      // The length must be a whole multiple of one piece, or the steps of the loop would leave
      // part of a number at the end.
      ASSERT_EQ(text.size() % number.size(), 0u) << i << ": " << text;
      for (std::size_t k = 0; k < text.size(); k += number.size())
        ASSERT_EQ(text.substr(k, number.size()), number) << "page " << i << ": " << text;
    }
  }
}

// These fields depend on the document and the options, not on the page, so a cached paragraph must
// be tied to those values as well.
TEST(FieldsOnPages, DocumentPropertyFieldsShowTheDocumentsValues) {
  Document doc;
  doc.body = StoryBlocks{};
  doc.body.push_back(Block::shared(with_fields(
      "", {{"TITLE", ""}, {"AUTHOR", ""}, {"FILENAME", ""}, {"TITLE", "Stored"}, {" author  \\* Upper", ""}})));
  doc.core.title = "Relazione";
  doc.core.creator = "Ada";
  LayoutOptions options;
  options.file_name = "relazione.docx";
  // One cache serves both runs on purpose, since the second run checks that the first run's
  // paragraph is not handed out again.
  LayoutCache cache;
  auto layout = layout_document(doc, cache, options);
  // An empty stored result gives way to the document's value; a stored one stays.
  EXPECT_EQ(shown_text(doc, layout.pages[0]), "Relazione/Ada/relazione.docx/Stored/Ada/");
  // The same cache with other properties lays the paragraph out again.
  doc.core.title = "Bilancio";
  // The title and the file name change while the author stays, so the second text must mix new
  // values with "Ada" and with the stored title.
  options.file_name = "bilancio.docx";
  layout = layout_document(doc, cache, options);
  EXPECT_EQ(shown_text(doc, layout.pages[0]), "Bilancio/Ada/bilancio.docx/Stored/Ada/");
}

}  // namespace
}  // namespace tavix::word::layout
