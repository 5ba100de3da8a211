// The table of contents: its instruction, the headings it collects, the
// entries with page numbers, tab stops and links, rebuilding and removal.
#include <gtest/gtest.h>

#include "word/engine/detail/orderings.h"
#include "word/engine/detail/toc.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_error.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;
using test::error_of;

// A path of one index names a top-level block of the body. Positions inside a table need the
// longer form of block, row, cell and block, written out where they are used.
Pos at(std::uint32_t block, std::uint64_t off = 0) { return Pos{StoryRef::body(), IndexPath{block}, off}; }

// Paragraphs given as (style or "", text).
void toc_load(Session& s, const std::vector<std::pair<std::string, std::string>>& paragraphs) {
  // The newline goes between the texts and not after the last, so paragraph i of the document
  // matches entry i of the list and the style loop can use the same index.
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) text += (i ? "\n" : "") + paragraphs[i].second;
  s.load_document(Document::from_plain_text(text));
  for (std::uint32_t i = 0; i < paragraphs.size(); ++i)
    if (!paragraphs[i].first.empty())
      (*s.state().document.paragraph_at_or_err(StoryRef::body(), {i}))->props.mut().style = paragraphs[i].first;
  // The caret starts at the very beginning, so a test that doesn't move it inserts its table of
  // contents before the first paragraph's text.
  s.state().selection = Selection::collapsed_at(at(0));
}

// Equality lets whole lists be compared in one check, and the stream operator makes a failed check
// print style and text.
struct TocLine {
  std::string style;
  std::string text;
  friend bool operator==(const TocLine&, const TocLine&) = default;
  friend std::ostream& operator<<(std::ostream& os, const TocLine& l) { return os << l.style << ": " << l.text; }
};

// Gives the entries without the title: the range found starts at the title paragraph, which is
// skipped, and its end is inclusive. Without a table of contents the list is empty.
std::vector<TocLine> toc_lines(const Session& s) {
  std::vector<TocLine> out;
  const auto range = find_toc_range(s.document().body);
  if (!range) return out;
  for (std::uint32_t i = range->first + 1; i <= range->second; ++i) {
    const Paragraph* p = s.document().body[i]->para();
    out.push_back({p->props->style.value_or(""), p->text});
  }
  return out;
}

// With the default levels 1 to 3, only `Chapter A` and `Section` are collected: `Too deep` is at
// level 4, and the unstyled paragraphs have no level.
const std::vector<std::pair<std::string, std::string>> kTocDoc = {
    {"", "Intro"}, {"Heading1", "Chapter A"}, {"Heading2", "Section"}, {"Heading4", "Too deep"}, {"", "Body"}};

TEST(TocLevelRange, Reads) {
  using R = std::optional<std::pair<std::uint8_t, std::uint8_t>>;
  // The bounds are put in order and held to 1 through 9, so `9-1` and `0-12` both give 1 to 9. A
  // single number is both ends, and a third part is ignored. Text that isn't a number or a missing
  // end gives nothing, and so does 300, although 12 is clamped.
  for (const auto& [text, want] : std::vector<std::pair<std::string, R>>{{"1-3", R{{1, 3}}},
                                                                       {"9-1", R{{1, 9}}},
                                                                       {"2", R{{2, 2}}},
                                                                       {" +2 - 4 ", R{{2, 4}}},
                                                                       {"0-12", R{{1, 9}}},
                                                                       {"1-3-5", R{{1, 3}}},
                                                                       {"a-3", R{}},
                                                                       {"1-", R{}},
                                                                       {"", R{}},
                                                                       {"300", R{}}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_level_range(text), want);
  }
}

TEST(TocInstruction, FromArguments) {
  struct Case {
    std::string_view args;
    std::string_view want;
  };
  // `levels` loses its fraction (2.7 gives 2) and is held to 1 through 9, so 0 gives 1 and 12
  // gives 9. A negative number instead falls back to the default of 3. When page numbers are off,
  // `\n` is written and the `\p` separator is left out, even with `rightAlign` false.
  for (const Case& c : std::vector<Case>{
           {"{}", R"(TOC \o "1-3" \h \z \u)"},
           {R"({"levels": 0})", R"(TOC \o "1-1" \h \z \u)"},
           {R"({"levels": 12})", R"(TOC \o "1-9" \h \z \u)"},
           {R"({"levels": -2})", R"(TOC \o "1-3" \h \z \u)"},
           {R"({"levels": 2.7, "hyperlinks": false, "outlineLevels": false})", R"(TOC \o "1-2" \z)"},
           {R"({"headingStyles": false, "tcFields": true})", R"(TOC \h \z \u \f \l "1-3")"},
           {R"({"pageNumbers": false, "rightAlign": false})", R"(TOC \o "1-3" \h \z \u \n "1-3")"},
           {R"({"rightAlign": false})", R"(TOC \o "1-3" \h \z \u \p " ")"},
           {R"({"styleLevels": {" Quote ": 2, "Big": 0, "": 3, "Bad": "x", "Neg": -1, "Huge": 40}})",
            R"(TOC \o "1-3" \h \z \u \t "Quote,2,Big,1,Huge,9")"},
       }) {
    SCOPED_TRACE(c.args);
    // In the style list, names are trimmed, and an entry with an empty name, a level that isn't a
    // number or a negative level is dropped. The others are clamped like `levels`: 0 becomes 1 and
    // 40 becomes 9.
    EXPECT_EQ(toc_instruction_from_args(J(c.args)), c.want);
  }
}

TEST(TocCommands, InsertsWithDefaults) {
  Session s;
  toc_load(s, kTocDoc);
  const CommandResult r = s.execute("references.toc", J("{}"));
  ASSERT_TRUE(r) << error_of(r);
  // The caret at the start of "Intro" splits it: an empty paragraph stays
  // before the title.
  ASSERT_EQ(find_toc_range(s.document().body), (std::pair<std::uint32_t, std::uint32_t>{1, 3}));
  EXPECT_EQ(s.document().body[0]->para()->text, "");
  const Paragraph* title = s.document().body[1]->para();
  EXPECT_EQ(title->props->style, "TOCHeading");
  // Only the first eight characters are compared, the length of `Contents`, because the title's
  // text also holds a placeholder for the field object.
  EXPECT_EQ(title->text.substr(0, 8), "Contents");
  ASSERT_EQ(title->objects.size(), 1u);
  // The instruction lives in a field object inside the title paragraph, which is where a later
  // rebuild can read its options from.
  EXPECT_EQ(title->objects[0].as<InlineObject::Field>()->instr, R"(TOC \o "1-3" \h \z \u)");
  EXPECT_EQ(toc_lines(s), (std::vector<TocLine>{{"TOC1", "Chapter A\t1"}, {"TOC2", "Section\t1"}}));
  // Letter page, 72 pt margins: the right stop at 467.5 with dots; a link
  // to the heading's _Toc bookmark.
  const Paragraph* entry = s.document().body[2]->para();
  ASSERT_TRUE(entry->props->tabs);
  // A Letter page is 612 pt wide, so the text area is 612 - 2 x 72 = 468 pt, and the stop sits
  // half a point inside its right edge.
  EXPECT_EQ(entry->props->tabs->back(), (TabStop{467.5f, TabAlign::Right, TabLeader::Dot}));
  EXPECT_EQ(entry->runs.front().props->link, "#_Toc000000001");
  const std::vector<Bookmark> marks = s.document().bookmarks();
  // Two bookmarks for two entries: `Too deep` isn't collected, so it gets none.
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].name, "_Toc000000001");
  // Block 5 follows from the layout after insertion: 0 is the empty paragraph, 1 the title, 2 and
  // 3 the entries, 4 `Intro` and 5 `Chapter A`.
  EXPECT_EQ(marks[0].pos, at(5, 0));  // "Chapter A"
  EXPECT_EQ(s.document().body[5]->para()->objects.size(), 2u);
}

TEST(TocCommands, RebuildKeepsBookmarksAndLeader) {
  Session s;
  toc_load(s, kTocDoc);
  ASSERT_TRUE(s.execute("references.toc", J(R"({"tabLeader": "hyphen", "title": ""})")));
  const std::vector<TocLine> first = toc_lines(s);
  // A copy of the document, kept so that the bookmarks can be compared after two rebuilds.
  const Document before = s.document();
  ASSERT_TRUE(s.execute("references.updateToc", J("{}")));
  // Running the insert command again with no arguments must keep the hyphen leader and the empty
  // title chosen at first, not go back to the defaults.
  ASSERT_TRUE(s.execute("references.toc", J("{}")));
  EXPECT_EQ(toc_lines(s), first);
  EXPECT_EQ(s.document().bookmarks(), before.bookmarks());
  EXPECT_EQ(s.document().body[2]->para()->props->tabs->back().leader, TabLeader::Hyphen);
  // The three bytes are U+FFFC in UTF-8, the object replacement character that stands in the text
  // for an inline object.
  EXPECT_EQ(s.document().body[1]->para()->text, "\xEF\xBF\xBC");  // an empty title keeps only the field
}

TEST(TocCommands, PageNumbersFollowAnEdit) {
  Session s;
  toc_load(s, kTocDoc);
  ASSERT_TRUE(s.execute("references.toc", J("{}")));
  // "Section" moves to the next page; the field update refreshes the TOC.
  Paragraph& section = **s.state().document.paragraph_at_or_err(StoryRef::body(), {6});
  // Block 6 is `Section`, since the table of contents moved it down by four. The paragraph is
  // edited in place, not through a command, so its revision has to be renewed by hand afterwards.
  section.props.mut().page_break_before = true;
  section.renew_rev();
  ASSERT_TRUE(s.execute("references.updateFields", J("{}")));
  EXPECT_EQ(toc_lines(s), (std::vector<TocLine>{{"TOC1", "Chapter A\t1"}, {"TOC2", "Section\t2"}}));
}

TEST(TocCommands, ReplacingWithOptions) {
  struct Case {
    std::string_view args;
    std::vector<TocLine> want;
    bool right_stop;
  };
  // Without page numbers an entry is the heading text alone. With them but without right
  // alignment, a space takes the place of the tab, so neither case needs a right stop. Level 4
  // brings in `Too deep`.
  for (const Case& c : std::vector<Case>{
           {R"({"pageNumbers": false})", {{"TOC1", "Chapter A"}, {"TOC2", "Section"}}, false},
           {R"({"rightAlign": false})", {{"TOC1", "Chapter A 1"}, {"TOC2", "Section 1"}}, false},
           {R"({"levels": 4, "hyperlinks": false})",
            {{"TOC1", "Chapter A\t1"}, {"TOC2", "Section\t1"}, {"TOC4", "Too deep\t1"}},
            true},
       }) {
    SCOPED_TRACE(c.args);
    Session s;
    toc_load(s, kTocDoc);
    ASSERT_TRUE(s.execute("references.toc", J("{}")));
    // Block 7 is `Too deep`, well away from the table of contents, so the check below shows that
    // the old one is replaced where it stands and no second one appears at the caret.
    s.state().selection = Selection::collapsed_at(at(7));
    ASSERT_TRUE(s.execute("references.toc", J(c.args)));
    EXPECT_EQ(toc_lines(s), c.want);
    // The seven are the empty paragraph from the split, the title and the five source paragraphs;
    // the entries come on top.
    EXPECT_EQ(s.document().body.size(), 7u + c.want.size());  // still one title, in the same place
    const Paragraph* entry = s.document().body[2]->para();
    // The presence of tabs is tested first, since an entry without a right stop may have no tab
    // list at all.
    EXPECT_EQ(entry->props->tabs.has_value() && entry->props->tabs->back().align == TabAlign::Right, c.right_stop);
  }
}

TEST(TocCommands, CollectsByOutlineAndStyleLevels) {
  Session s;
  toc_load(s, {{"Heading1", "Hidden"}, {"", "Outlined"}, {"Quote", "Quoted"}, {"Heading1", "1 Numbered"}});
  (*s.state().document.paragraph_at_or_err(StoryRef::body(), {0}))->props.mut().outline_level = 9;
  (*s.state().document.paragraph_at_or_err(StoryRef::body(), {1}))->props.mut().outline_level = 1;
  // Outline level 9 means body text and hides a paragraph despite its Heading1 style. Lower values
  // count from 0, so 1 puts `Outlined` at TOC2. The key `quote` finds the style `Quote`, so case
  // doesn't matter.
  ASSERT_TRUE(s.execute("references.toc", J(R"({"styleLevels": {"quote": 3}, "pageNumbers": false})")));
  // Entries follow the order of the document, not their level.
  EXPECT_EQ(toc_lines(s), (std::vector<TocLine>{{"TOC2", "Outlined"}, {"TOC3", "Quoted"}, {"TOC1", "1 Numbered"}}));
  // `\t` naming the style brings back a paragraph marked as body text.
  ASSERT_TRUE(s.execute("references.toc", J(R"({"styleLevels": {"Heading 1": 2}, "pageNumbers": false})")));
  // The display name `Heading 1` also finds the style with id `Heading1`, and its level 2 wins
  // over both the heading's own level and the body text mark.
  EXPECT_EQ(toc_lines(s).front(), (TocLine{"TOC2", "Hidden"}));
}

TEST(TocCommands, AddTextAndRemove) {
  Session s;
  toc_load(s, kTocDoc);
  // Block 2 is `Section`. Level 0 marks it as body text, so it must be missing from the entries
  // below although its style is Heading2.
  s.state().selection = Selection::collapsed_at(at(2));
  ASSERT_TRUE(s.execute("references.addText", J(R"({"level": 0})")));
  EXPECT_EQ(s.document().body[2]->para()->props->outline_level, 9);
  s.state().selection = Selection::collapsed_at(at(4));
  // `Body` has no heading style, so it can be collected only through the outline level set here.
  // The argument counts from 1 and gives TOC2.
  ASSERT_TRUE(s.execute("references.addText", J(R"({"level": 2})")));
  s.state().selection = Selection::collapsed_at(at(0, 5));  // the end of "Intro"
  ASSERT_TRUE(s.execute("references.toc", J(R"({"pageNumbers": false})")));
  EXPECT_EQ(toc_lines(s), (std::vector<TocLine>{{"TOC1", "Chapter A"}, {"TOC2", "Body"}}));
  ASSERT_TRUE(s.execute("references.removeToc", J("{}")));
  EXPECT_FALSE(find_toc_range(s.document().body));
  EXPECT_EQ(s.document().body.size(), 6u);  // the split left an empty paragraph after "Intro"
  // Without a TOC both commands change nothing.
  const Document before = s.document();
  ASSERT_TRUE(s.execute("references.removeToc", J("{}")));
  ASSERT_TRUE(s.execute("references.updateToc", J("{}")));
  EXPECT_EQ(s.document().body.size(), before.body.size());
}

TEST(TocCommands, RefusedInATable) {
  Session s;
  toc_load(s, kTocDoc);
  Table t = Table::new_grid(1, 1, 200);
  t.rows[0].cells[0].blocks = BlockList{Block::shared(Paragraph::from_text("cell", CharProps{}))};
  ASSERT_TRUE(s.state().document.insert_block(StoryRef::body(), {0}, Block(std::move(t))));
  // The path reads block 0, row 0, cell 0, block 0: the caret is inside the word `cell` of the
  // table just inserted before `Intro`.
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {0, 0, 0, 0}, 2});
  const std::size_t blocks = s.document().body.size();
  EXPECT_EQ(error_of(s.execute("references.toc", J(R"({"levels": 2})"))), "a table of contents goes in the main text");
  // The refusal has to come before any edit, so the split at the caret must not have happened
  // either.
  EXPECT_EQ(s.document().body.size(), blocks);
  EXPECT_FALSE(find_toc_range(s.document().body));
}

TEST(TocCommands, AdoptsAComplexTocField) {
  Session s;
  toc_load(s, {{"", ""}, {"", "old entry"}, {"", ""}, {"Heading1", "Chapter"}});
  // Builds a field in its other form: a start object and an end object in separate paragraphs,
  // with an old entry between them.
  ASSERT_TRUE(s.state().document.insert_object(at(0), InlineObject::FieldStart{R"(TOC \o "1-3")"}, CharProps{}));
  ASSERT_TRUE(s.state().document.insert_object(at(2), InlineObject::FieldEnd{}, CharProps{}));
  ASSERT_TRUE(s.execute("references.updateToc", J("{}")));
  ASSERT_TRUE(find_toc_range(s.document().body));
  // The update replaces the start and end pair with the form that `find_toc_range` knows, so no
  // field range may be left, and the old entry goes with it.
  EXPECT_TRUE(s.document().field_ranges(StoryRef::body()).empty());
  EXPECT_EQ(toc_lines(s), (std::vector<TocLine>{{"TOC1", "Chapter\t1"}}));
}

TEST(TocOrderings, FindTableOfContentsAndLinkTargets) {
  // The defaults describe a field that qualifies, outermost and unlocked, so a case spells out
  // only what differs.
  const auto range = [](std::string instr, IndexPath start, IndexPath end, std::uint32_t level = 0, bool locked = false) {
    return FieldRange{std::move(instr), locked, Pos{StoryRef::body(), std::move(start), 0},
                      Pos{StoryRef::body(), std::move(end), 0}, level};
  };
  // The first five fail for different reasons: a caption list, a nested field, a locked one, one
  // inside a table cell and one that isn't a TOC. The last qualifies, and its lower case shows
  // that the field name is matched without regard to case.
  const std::vector<FieldRange> fields = {
      range(R"(TOC \c "Figure")", {0}, {1}),
      range(R"(TOC \o "1-3")", {1}, {2}, 1),
      range(R"(TOC \o "1-3")", {1}, {2}, 0, true),
      range(R"(TOC \o "1-3")", {3, 0, 0, 0}, {3, 0, 0, 1}),
      range("REF x", {2}, {2}),
      range(R"(toc \o "1-3")", {4}, {6}),
  };
  EXPECT_EQ(find_table_of_contents(fields), (std::pair<std::uint32_t, std::uint32_t>{4, 6}));
  // Without the last field nothing is found, which proves that the other five are refused and not
  // merely ranked lower.
  EXPECT_EQ(find_table_of_contents(std::span(fields).first(5)), std::nullopt);

  const std::vector<TocEntry> entries = {{{2}, "Intro", 0, 0}, {{3, 0, 0, 1}, "In a cell", 0, 1}, {{5}, "Deep", 1, 8}};
  // The entry in a cell is left out, since its path is longer than one index. Levels go from
  // counting at 0 to counting at 1, so 8 becomes 9.
  EXPECT_EQ(link_target_entries(entries),
            (std::vector<LinkTargetEntry>{{"Intro", 2, 1}, {"Deep", 5, 9}}));
}

}  // namespace
}  // namespace tavix::word
