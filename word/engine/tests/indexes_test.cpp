// The index: marking entries, the INDEX instruction, and the lines the
// builder writes from the XE fields of the body.
#include <gtest/gtest.h>

#include "word/engine/detail/indexes.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/references_fixture.h"

namespace tavix::word::indexes_tests {
namespace {

using test::J;
using references_fixture::error_of;
using references_fixture::at;
using references_fixture::para;
using references_fixture::append_field;

// A document of `pages` one-paragraph pages ("p1" ...), then an empty
// paragraph for the index.
void paged(Session& s, std::uint32_t pages) {
  // Each page number is its block index plus one: "p1" is block 0 on page 1. The last line break
  // leaves the empty paragraph, which gets no page break and so follows the text of the last page.
  std::string text;
  for (std::uint32_t i = 1; i <= pages; ++i) text += "p" + std::to_string(i) + "\n";
  s.load_document(Document::from_plain_text(text));
  for (std::uint32_t b = 1; b < pages; ++b) para(s, b)->props.mut().page_break_before = true;
}

// What the layout tests compare of an entry. An indent of -1 marks a paragraph that sets none,
// which keeps it apart from a real indent of 0.
struct Line {
  std::string text;
  float indent = 0;
  friend bool operator==(const Line&, const Line&) = default;
};

// The entry lines after the index paragraph at `block`.
std::vector<Line> lines_after(const Session& s, std::uint32_t block) {
  // Collects until the first table or the first paragraph of another style. Letter headings and
  // the empty lines between groups carry the same style as the entries, so they are part of the
  // result.
  std::vector<Line> out;
  for (std::size_t i = block + 1; i < s.document().body.size(); ++i) {
    const Paragraph* p = s.document().body[i]->para();
    if (!p || p->props->style != "ListEntry") break;
    out.push_back({p->visible_text(), p->props->indent_left.value_or(-1)});
  }
  return out;
}

// Declared early because insert_index needs it for its return value.
std::uint32_t index_block(const Session& s);

// The caret goes to the last block, the empty paragraph that paged leaves. The entries are built
// within the same command, so XE fields have to be in place before this call. The block is
// searched for afterwards instead of being assumed.
std::uint32_t insert_index(Session& s, std::string_view args) {
  s.state().selection = Selection::collapsed_at(at(static_cast<std::uint32_t>(s.state().document.body.size() - 1)));
  const CommandResult r = s.execute("references.index", J(args));
  EXPECT_TRUE(r) << error_of(r);
  return index_block(s);
}

// Finds the first paragraph with an INDEX field. It returns 0 when there is none, which cannot be
// mistaken for a hit here, as the index is placed after the numbered pages.
std::uint32_t index_block(const Session& s) {
  for (std::uint32_t i = 0; i < s.document().body.size(); ++i) {
    const Paragraph* p = s.document().body[i]->para();
    if (!p) continue;
    for (const InlineObject& o : p->objects)
      if (const auto* f = o.as<InlineObject::Field>(); f && f->instr.starts_with("INDEX")) return i;
  }
  return 0;
}

TEST(IndexInstruction, FromArguments) {
  struct Case {
    std::string_view args;
    std::string_view want;
  };
  // Letter headings are on unless switched off. Columns are cut to a whole number and limited to
  // 4, so 2.9 gives 2 and 9 gives 4; one or fewer writes no switch. Right alignment is written as
  // a tab between entry and page.
  for (const Case& c : std::vector<Case>{
           {"{}", "INDEX \\h \"A\""},
           {R"({"headings": false})", "INDEX"},
           {R"({"columns": 2.9, "type": "runIn"})", "INDEX \\h \"A\" \\c \"2\" \\r"},
           {R"({"columns": 9, "headings": false})", "INDEX \\c \"4\""},
           {R"({"columns": 1, "headings": false, "type": "indented"})", "INDEX"},
           {R"({"columns": -3, "headings": false})", "INDEX"},
           {R"({"rightAlign": true, "headings": false})", "INDEX \\e \"\t\""},
       }) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(index_instruction(J(c.args)), c.want);
  }
  // Levels are trimmed, empty ones are dropped, and nine are kept at most. The empty piece between
  // the first two colons vanishes, "i" is the ninth level, and "j" to "l" are cut.
  EXPECT_EQ(index_entry_levels(" a : : b :c:d:e:f:g:h:i:j:k:l"),
            (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i"}));
  EXPECT_TRUE(index_entry_levels(": : ").empty());
}

TEST(MarkEntry, InstructionPiecesAndErrors) {
  struct Case {
    std::string_view args;
    std::string_view want;  // the instruction, or the error
  };
  // Ends up as 200 characters: quotes, line break and trailing spaces go, then the "q" and 199 of
  // the 250 "x" are kept.
  const std::string long_entry = "\"q\"\n" + std::string(250, 'x');
  // A cross-reference wins over a bookmark, so the missing "nope" is never reported. A bookmark
  // name is looked up with its spaces and " Mark " is not found, while one of spaces only counts
  // as not given. A blank entry with nothing selected is refused.
  for (const Case& c : std::vector<Case>{
           {R"({"entry": "Fruit", "subentry": "Apple", "bold": true})", "XE \"Fruit:Apple\" \\b"},
           {R"({"entry": "A", "crossReference": "See B", "bookmark": "nope"})", "XE \"A\" \\t \"See B\""},
           {R"({"entry": "A", "bookmark": "Mark", "italic": true})", "XE \"A\" \\r Mark \\i"},
           {R"({"entry": "A", "bookmark": " Mark "})", "bad parameters: no bookmark ` Mark `"},
           {R"({"entry": "A", "bookmark": "   "})", "XE \"A\""},
           {R"({"entry": "   "})", "bad parameters: select a word or give `entry`"},
           {"{}", "bad parameters: select a word or give `entry`"},
       }) {
    SCOPED_TRACE(c.args);
    Session s;
    s.load_document(Document::from_plain_text("word"));
    // The end goes in before the start, because an object inserted at 0 moves everything behind it
    // by three bytes. The paragraph is then 3 + 4 + 3 = 10 bytes long, which is why the caret and
    // the new field are at 10.
    ASSERT_TRUE(s.state().document.insert_object(at(0, 4), InlineObject(InlineObject::BookmarkEnd{"Mark"}), CharProps{}));
    ASSERT_TRUE(s.state().document.insert_object(at(0, 0), InlineObject(InlineObject::BookmarkStart{"Mark"}), CharProps{}));
    s.state().selection = Selection::collapsed_at(at(0, 10));
    const CommandResult r = s.execute("references.markEntry", J(c.args));
    // Successes and errors share the `want` column. A case that should succeed but fails is still
    // caught, since its error text does not match the instruction.
    if (!r) {
      EXPECT_EQ(r.error().display(), c.want);
      continue;
    }
    EXPECT_EQ((*r)["marked"], 1);
    const InlineObject* o = s.document().body[0]->para()->object_at(10);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->as<InlineObject::Field>()->instr, c.want);
  }
  Session s;
  s.load_document(Document::from_plain_text("w"));
  const CommandResult r = s.execute("references.markEntry", JsonValue{{"entry", long_entry + "  "}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["entry"], "q" + std::string(199, 'x'));
}

TEST(MarkEntry, MarkAllTakesWholeWordsOncePerParagraph) {
  Session s;
  // Of the five paragraphs only "cat." and "the cat" count. "concatenate" has the word inside
  // another, "Cat" differs in case, and the last one is skipped for its table of contents style,
  // set on the next line.
  s.load_document(Document::from_plain_text("cat.\nconcatenate\nCat\nthe cat\ncat"));
  para(s, 4)->props.mut().style = "TOC1";
  const JsonValue args = J(R"({"entry": "cat", "all": true})");
  CommandResult r = s.execute("references.markEntry", args);
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, J(R"({"entry": "cat", "marked": 2})"));
  // The field is placed right behind the word: at 3 in "cat." and at 7 in "the cat".
  EXPECT_NE(s.document().body[0]->para()->object_at(3), nullptr);
  EXPECT_NE(s.document().body[3]->para()->object_at(7), nullptr);
  // The same call again finds both places already marked, so repeating it adds no duplicates.
  r = s.execute("references.markEntry", args);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["marked"], 0);
  EXPECT_EQ(error_of(s.execute("references.markEntry", J(R"({"entry": "cat", "all": true, "text": ""})"))),
            "bad parameters: nothing to look for");
}

TEST(IndexBuilder, IndentedAndRunInLayouts) {
  struct Case {
    std::string_view args;
    std::vector<Line> want;
  };
  // A sublevel is indented by 18 points more than its parent. The run-in form puts everything on
  // one line, with a colon after the main entry and semicolons between the subentries.
  for (const Case& c : std::vector<Case>{
           {R"({"headings": false})", {{"Fruit, 9", 18}, {"Apple, 2", 36}, {"Pear, 5", 36}}},
           {R"({"headings": false, "type": "runIn"})", {{"Fruit, 9: Apple, 2; Pear, 5", 18}}},
       }) {
    SCOPED_TRACE(c.args);
    Session s;
    paged(s, 9);
    append_field(s, 1, "XE \"Fruit:Apple\"");
    append_field(s, 4, "XE \"Fruit:Pear\"");
    // Differs from the other two only in its capital. It joins their "Fruit" entry and gives it
    // page 9, and the spelling met first is the one shown.
    append_field(s, 8, "XE \"fruit\"");
    const std::uint32_t block = insert_index(s, c.args);
    // The paragraph that holds the INDEX field is itself the heading; the entries start in the
    // block after it.
    EXPECT_EQ(s.document().body[block]->para()->props->style, "Heading1");
    EXPECT_EQ(lines_after(s, block), c.want);
  }
}

TEST(IndexBuilder, EntryCases) {
  struct Case {
    std::string_view name;
    std::vector<std::pair<std::uint32_t, std::string>> fields;  // (page - 1, XE instruction)
    std::string_view args;
    std::vector<std::string> want;
  };
  // Parents without a page of their own still get a line. In run-in form a third level is written
  // behind its second, as "B, C, 4". A term marked twice on page 2 lists that page once, and a
  // field with a cross-reference adds its text but no page.
  for (const Case& c : std::vector<Case>{
           {"three levels, indented", {{3, "XE \"A:B:C\""}}, R"({"headings": false})", {"A", "B", "C, 4"}},
           {"three levels, run-in", {{3, "XE \"A:B:C\""}}, R"({"headings": false, "type": "runIn"})", {"A: B; B, C, 4"}},
           {"a page once, in bold", {{1, "XE \"T\""}, {1, "XE \"T\" \\b"}}, R"({"headings": false})", {"T, 2"}},
           {"cross-reference only", {{1, "XE \"Term\" \\t \"See Other\""}}, R"({"headings": false})", {"Term. See Other"}},
           {"page and cross-reference",
            {{3, "XE \"Term\""}, {1, "XE \"Term\" \\t \"See Other\""}},
            R"({"headings": false})",
            {"Term, 4; See Other"}},
           {"letter headings",
            {{0, "XE \"apple\""}, {1, "XE \"avocado\""}, {2, "XE \"banana\""}},
            "{}",
            {"A", "apple, 1", "avocado, 2", "B", "banana, 3"}},
           {"no entry text, only colons", {{0, "XE \": :\""}, {0, "XE"}}, R"({"headings": false})", {}},
       }) {
    SCOPED_TRACE(c.name);
    Session s;
    paged(s, 5);
    for (const auto& [block, instr] : c.fields) append_field(s, block, instr);
    const std::uint32_t block = insert_index(s, c.args);
    std::vector<std::string> got;
    for (const Line& l : lines_after(s, block)) got.push_back(l.text);
    EXPECT_EQ(got, c.want);
  }
}

TEST(IndexBuilder, RunFormattingAndSwitchesOfTheField) {
  Session s;
    paged(s, 4);
  append_field(s, 1, "XE \"T\" \\b");
  append_field(s, 2, "XE \"T\" \\t \"See U\"");
  append_field(s, 3, "XE \"blank\"");
  // Written by hand to reach values the arguments do not give: an empty separator joins term and
  // page as "blank4", an empty heading puts a blank line between letter groups, and a column count
  // that is no number means one column.
  append_field(s, 3, "INDEX \\e \"\" \\h \"\" \\c \"x\"");
  // The caret is far from the index in block 3, so updateIndex has to find the field by itself.
  s.state().selection = Selection::collapsed_at(at(0));
  ASSERT_TRUE(s.execute("references.updateIndex", J("{}")));
  const std::vector<Line> lines = lines_after(s, 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "blank4");
  EXPECT_EQ(lines[1].text, "");  // the empty line between letter groups
  EXPECT_EQ(lines[2].text, "T2; See U");
  // The index is in block 3 and its three lines are blocks 4 to 6, so this is the "T" line. Offset
  // 2 yields the format of the page digit, and the end of the text that of the cross-reference.
  const Paragraph* t = s.document().body[6]->para();
  EXPECT_EQ(t->char_props_at(2).bold, true);                          // the page
  EXPECT_EQ(t->char_props_at(t->text.size()).italic, true);           // the cross-reference
  EXPECT_FALSE(t->char_props_at(t->text.size()).bold.value_or(false));
  // One column ("x"): no section properties anywhere.
  for (const SharedBlock& b : s.document().body) EXPECT_FALSE(b->para()->section);
}

TEST(IndexBuilder, RightAlignedPagesAndLeaders) {
  Session s;
    paged(s, 3);
  append_field(s, 1, "XE \"Alpha\"");
  append_field(s, 2, "XE \"Beta:Sub\"");
  const std::uint32_t block = insert_index(s, R"({"headings": false, "rightAlign": true, "tabLeader": "middleDot"})");
  std::vector<const Paragraph*> entries;
  for (std::size_t i = block + 1; i < block + 4; ++i) entries.push_back(s.document().body[i]->para());
  EXPECT_EQ(entries[0]->visible_text(), "Alpha\t2");
  ASSERT_TRUE(entries[0]->props->tabs);
  // Letter paper with 1-inch margins leaves 612 - 144 = 468 points for text, and the stop sits
  // half a point inside that.
  EXPECT_EQ(*entries[0]->props->tabs, (std::vector<TabStop>{{467.5f, TabAlign::Right, TabLeader::MiddleDot}}));
  EXPECT_EQ(entries[1]->visible_text(), "Beta");  // no pages: no tab, no stop
  EXPECT_FALSE(entries[1]->props->tabs);
  EXPECT_EQ(entries[2]->visible_text(), "Sub\t3");
  // An update keeps the leader; another setting replaces the instruction
  // without a second title.
  ASSERT_TRUE(s.execute("references.updateIndex", J("{}")));
  // The update was given no arguments, so the leader can only come from what the index already
  // holds.
  EXPECT_EQ(s.document().body[block + 1]->para()->props->tabs->front().leader, TabLeader::MiddleDot);
  const std::size_t blocks = s.document().body.size();
  ASSERT_TRUE(s.execute("references.index", J(R"({"headings": false, "rightAlign": true, "tabLeader": "dots"})")));
  EXPECT_EQ(s.document().body.size(), blocks);
  EXPECT_EQ(s.document().body[block + 1]->para()->props->tabs->front().leader, TabLeader::Dot);
}

TEST(IndexBuilder, TwoColumnsAtTheEndOfTheBody) {
  Session s;
    paged(s, 2);
  append_field(s, 0, "XE \"One\"");
  append_field(s, 1, "XE \"Two\"");
  // The index paragraph is the body's last block.
  append_field(s, 2, "INDEX \\c \"2\"");
  ASSERT_TRUE(s.execute("references.updateIndex", J("{}")));
  // Three blocks have become six: the two pages, the index paragraph, the two entries and a new
  // empty paragraph.
  ASSERT_EQ(s.document().body.size(), 6u);
  const Paragraph* index = s.document().body[2]->para();
  const Paragraph* last = s.document().body[4]->para();
  // Section properties on a paragraph end a section there. Those on the index paragraph close the
  // text before the entries, and those on the last entry close the two-column part. The added
  // empty paragraph then holds the body's final section, which must also be continuous to avoid a
  // page break.
  ASSERT_TRUE(index->section);
  ASSERT_TRUE(last->section);
  EXPECT_EQ(last->section->columns.count, 2u);
  EXPECT_EQ(last->section->start, SectionStart::Continuous);
  EXPECT_EQ(s.document().body[5]->para()->text, "");
  EXPECT_EQ(s.document().last_section.start, SectionStart::Continuous);
  // Letter paper, 1-inch margins, 2 columns 36 pt apart.
  const std::vector<Line> lines = lines_after(s, 2);
  ASSERT_EQ(lines.size(), 2u);
  // Rebuilt with one column: the column sections go away again.
  para(s, 2)->objects[0].as<InlineObject::Field>()->instr = "INDEX \\e \"\t\"";
  ASSERT_TRUE(s.execute("references.updateIndex", J("{}")));
  EXPECT_FALSE(s.document().body[2]->para()->section);
  // With one column the stop is back at the full width: 468 - 0.5 = 467.5.
  EXPECT_EQ(s.document().body[3]->para()->props->tabs->front().pos, 467.5f);
  para(s, 2)->objects[0].as<InlineObject::Field>()->instr = "INDEX \\c \"2\" \\e \"\t\"";
  ASSERT_TRUE(s.execute("references.updateIndex", J("{}")));
  // Each column is (468 - 36) / 2 = 216 points wide, and the stop is again half a point inside it.
  EXPECT_EQ(s.document().body[3]->para()->props->tabs->front().pos, 215.5f);
}

TEST(IndexBuilder, RebuildRemovesExactlyItsOwnEntries) {
  Session s;
    paged(s, 3);
  append_field(s, 1, "XE \"B\"");
  append_field(s, 2, "XE \"A\"");
  const std::uint32_t block = insert_index(s, R"({"headings": false})");
  // The text of the whole body is kept, not just the entries. A stale line left behind, a doubled
  // entry or a neighbouring paragraph removed by mistake would each make the two lists differ.
  std::vector<std::string> before;
  for (const SharedBlock& b : s.document().body) before.push_back(b->para()->visible_text());
  ASSERT_TRUE(s.execute("references.updateIndex", J("{}")));
  std::vector<std::string> after;
  for (const SharedBlock& b : s.document().body) after.push_back(b->para()->visible_text());
  EXPECT_EQ(after, before);
  EXPECT_EQ(index_block(s), block);
}

}  // namespace
}  // namespace tavix::word::indexes_tests
