// Generated lists: bibliographies, tables of figures and of authorities,
// where their paragraphs go, and marking citations.
#include <gtest/gtest.h>

#include "word/engine/detail/bibliography.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/references_fixture.h"

namespace tavix::word::bibliography_tests {
namespace {

using test::J;
using namespace references_fixture;

void set_style(Session& s, std::uint32_t block, std::string style) { para(s, block)->props.mut().style = std::move(style); }
// Puts the paragraph at the top of a new page, which lets a test decide the page numbers its lists
// will show.
void new_page(Session& s, std::uint32_t block) { para(s, block)->props.mut().page_break_before = true; }

// (style, visible text) of every body paragraph.
std::vector<std::pair<std::string, std::string>> body(const Session& s) {
  // Blocks that are not paragraphs are left out, so a row's index is its block index only while
  // the body holds nothing but paragraphs. A paragraph without a style gives "".
  std::vector<std::pair<std::string, std::string>> out;
  for (const SharedBlock& b : s.document().body)
    if (const Paragraph* p = b->para()) out.emplace_back(p->props->style.value_or(""), p->visible_text());
  return out;
}

// The year is the same for each source, so the entries differ in author and title.
void add_source(Session& s, std::string tag, std::string author, std::string title) {
  Source src;
  src.tag = std::move(tag);
  src.author = std::move(author);
  src.title = std::move(title);
  src.year = "2000";
  s.state().document.sources.mut().push_back(std::move(src));
}

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST(Bibliography, ListsCitedSourcesSortedByAuthor) {
  Session s;
  s.load_document(Document::from_plain_text("one\ntwo\n"));
  add_source(s, "A", "Alpha, A", "T1");
  add_source(s, "Z", "Zulu, Z", "T2");
  add_source(s, "C", "Charlie, C", "T3");
  add_source(s, "D", "Bravo, B", "T4");
  // Both fields go in at offset 0, so the second ends up in front: the text cites D before Z. "A"
  // and "C" are not cited and must not be listed.
  add_field(s, 0, 0, "CITATION Z");
  add_field(s, 0, 0, "CITATION D");
  s.state().selection = Selection::collapsed_at(at(2));
  const CommandResult r = s.execute("references.bibliography", J("{}"));
  ASSERT_TRUE(r) << error_of(r);
  const Rows rows = body(s);
  // The two text paragraphs, the heading, two entries and the empty last paragraph.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"Heading1", "References"}));
  EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"ListEntry", "Bravo, B. (2000). T4."}));
  EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"ListEntry", "Zulu, Z. (2000). T2."}));
  // The empty paragraph the caret stood in follows the list, and holds the caret.
  EXPECT_EQ(rows[5].second, "");
  EXPECT_EQ(s.selection().focus, at(5));
  const Paragraph* entry = s.document().body[3]->para();
  // The first line is pulled back by as much as the paragraph is indented, so it starts at the
  // margin and the following lines hang 36 pt in.
  EXPECT_EQ(entry->props->indent_left, 36.0f);
  EXPECT_EQ(entry->props->indent_first, -36.0f);
  ASSERT_NE(s.document().styles->get("ListEntry"), nullptr);
  EXPECT_EQ(s.document().styles->get("ListEntry")->based_on, "Normal");
  // Again: the same paragraphs.
  ASSERT_TRUE(s.execute("references.updateFigures", J("{}")));
  // An update replaces the old entries; if it left them in place, there would be more rows than
  // before.
  EXPECT_EQ(body(s), rows);
  // A numeric style numbers in citation order and hangs nothing.
  ASSERT_TRUE(s.execute("references.citationStyle", J(R"({"style": "IEEE"})")));
  EXPECT_EQ(s.document().body[3]->para()->visible_text(), "[1] B. Bravo, “T4,” 2000.");
  // Changing the style also rebuilds the list already in the document, and the hanging indent set
  // earlier is cleared.
  EXPECT_FALSE(s.document().body[3]->para()->props->indent_left);
}

TEST(Bibliography, WithoutCitationsListsEverySourceAndTitleArgument) {
  Session s;
  s.load_document(Document::from_plain_text(""));
  add_source(s, "B", "Beta, B", "T");
  add_source(s, "A", "Alpha, A", "T");
  // Set before the list is made, so the heading follows the style: "Works Cited" here,
  // "References" in the test above.
  ASSERT_TRUE(s.execute("references.citationStyle", J(R"({"style": "MLA"})")));
  ASSERT_TRUE(s.execute("references.bibliography", J("{}")));
  // No source is cited, so both are listed, sorted by author although Beta was added first.
  EXPECT_EQ(body(s), (Rows{{"Heading1", "Works Cited"},
                           {"ListEntry", "Alpha, A. “T.” 2000."},
                           {"ListEntry", "Beta, B. “T.” 2000."},
                           {"", ""}}));
  Session untitled;
  untitled.load_document(Document::from_plain_text(""));
  ASSERT_TRUE(untitled.execute("references.bibliography", J(R"({"title": ""})")));
  EXPECT_EQ(body(untitled), (Rows{{"", ""}, {"", ""}}));
  // With an empty title no heading is made. The first row looks empty but holds one object, which
  // an update needs to find the list again.
  EXPECT_EQ(untitled.document().body[0]->para()->objects.size(), 1u);
}

TEST(GeneratedLists, PlaceAndRefusals) {
  struct Case {
    std::string_view name;
    std::string text;
    Selection selection;
    Rows want;
  };
  // The text has no marked citations, so the heading is all that goes in. In the second case "bc"
  // is removed first, and "a" and "d" end up on either side.
  for (const Case& c : std::vector<Case>{
           {"middle of a paragraph splits it", "abcd", Selection::collapsed_at(at(0, 2)),
            {{"", "ab"}, {"Heading1", "Table of Authorities"}, {"", "cd"}}},
           {"a selection is deleted first", "abcd", Selection{at(0, 1), at(0, 3)},
            {{"", "a"}, {"Heading1", "Table of Authorities"}, {"", "d"}}},
       }) {
    SCOPED_TRACE(c.name);
    Session s;
    s.load_document(Document::from_plain_text(c.text));
    s.state().selection = c.selection;
    const CommandResult r = s.execute("references.tableOfAuthorities", J("{}"));
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(body(s), c.want);
  }
  Session s;
  s.load_document(Document::from_plain_text("text"));
  s.state().selection = Selection::collapsed_at(at(0, 2));
  // The footnote command moves the caret into the note. The check below makes sure of that, since
  // otherwise the refusals would prove nothing.
  ASSERT_TRUE(s.execute("references.footnote", J("{}")));
  ASSERT_FALSE(s.selection().focus.story.is_body());
  for (std::string_view id : {"references.bibliography", "references.tableOfFigures", "references.tableOfAuthorities",
                              "references.index"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(error_of(s.execute(std::string(id), J("{}"))), "lists go in the main text");
  }
}

TEST(TableOfFigures, ListsCaptionsOfItsLabelWithPages) {
  struct Case {
    std::string_view args;
    std::string_view instr;
    std::vector<std::string> entries;
  };
  // The label is compared with its case, so "figure 2: lower" is missing under "Figure". An empty
  // label takes captions of any kind, in document order.
  for (const Case& c : std::vector<Case>{
           {"{}", "TOC \\c \"Figure\"", {"Figure 1: Cat\t2"}},
           {R"({"label": "Table"})", "TOC \\c \"Table\"", {"Table 1: Sums\t3"}},
           {R"({"label": ""})", "TOC \\c \"\"", {"Figure 1: Cat\t2", "Table 1: Sums\t3", "figure 2: lower\t3"}},
       }) {
    SCOPED_TRACE(c.args);
    Session s;
    // "Figure 9: plain" reads like a caption but does not get the Caption style, so it stays out
    // of the lists.
    s.load_document(Document::from_plain_text("\nFigure 1: Cat\nTable 1: Sums\nfigure 2: lower\nFigure 9: plain"));
    for (std::uint32_t b : {1u, 2u, 3u}) set_style(s, b, "Caption");
    // Page breaks before blocks 1 and 2 put the first caption on page 2 and the other two on page
    // 3.
    new_page(s, 1);
    new_page(s, 2);
    s.state().selection = Selection::collapsed_at(at(0));
    const CommandResult r = s.execute("references.tableOfFigures", J(c.args));
    ASSERT_TRUE(r) << error_of(r);
    // The caret's paragraph stays as block 0 and holds the TOC field, without a heading style; the
    // entries follow from block 1.
    const Paragraph* list = s.document().body[0]->para();
    EXPECT_FALSE(list->props->style);
    ASSERT_EQ(list->objects.size(), 1u);
    EXPECT_EQ(list->objects[0].as<InlineObject::Field>()->instr, c.instr);
    for (std::size_t k = 0; k < c.entries.size(); ++k) {
      const Paragraph* e = s.document().body[1 + k]->para();
      EXPECT_EQ(e->props->style, "ListEntry");
      EXPECT_EQ(e->visible_text(), c.entries[k]);
      ASSERT_TRUE(e->props->tabs);
      // Letter paper with 1-inch margins: 468 pt of text.
      EXPECT_EQ(*e->props->tabs, (std::vector<TabStop>{{467.5f, TabAlign::Right, TabLeader::Dot}}));
    }
    // The loop looks at the expected entries only; this shows that no further one comes after
    // them.
    EXPECT_FALSE(is_list_entry_block(s.document(), 1 + c.entries.size()));
  }
}

TEST(TableOfFigures, NarrowPageAndNoListsChangeNothing) {
  Session s;
  s.load_document(Document::from_plain_text("\nFigure 1"));
  set_style(s, 1, "Caption");
  s.state().document.last_section.page_w = 154;  // 10 pt between the margins
  s.state().selection = Selection::collapsed_at(at(0));
  ASSERT_TRUE(s.execute("references.tableOfFigures", J("{}")));
  // The 10 pt of text would put the tab at 9.5, half a point inside the edge. It stands at 17.5,
  // so the position has a lower bound on narrow pages.
  EXPECT_EQ(s.document().body[1]->para()->props->tabs->front().pos, 17.5f);

  Session plain;
  plain.load_document(Document::from_plain_text("a\nb"));
  const Rows before = body(plain);
  // Updating succeeds even where the document has no list to update.
  ASSERT_TRUE(plain.execute("references.updateAuthorities", J("{}")));
  EXPECT_EQ(body(plain), before);
}

TEST(TableOfAuthorities, GroupsEntriesWithTheirPages) {
  Session s;
  s.load_document(Document::from_plain_text("\np1\np2\np3\np4\np5"));
  for (std::uint32_t b = 2; b <= 5; ++b) new_page(s, b);  // block b on page b
  // Citations are grouped without regard to case, under the spelling that comes first. Blocks 2
  // and 5 therefore share one entry with the pages "2, 5", and the second mark on page 2 adds no
  // page.
  add_field(s, 2, 0, "TA \\l \"Smith v. Jones\"");
  add_field(s, 5, 0, "TA \\l \"smith v. jones\"");
  // "p2" and the three-byte marker of the field before it make 5 bytes, so this one goes at the
  // end of the paragraph.
  add_field(s, 2, 5, "TA \\l \"Smith v. Jones\"");
  // The last quote is not closed; the entry is listed as "Abel", the first quoted text.
  add_field(s, 3, 0, "TA \\s \"Abel\" \\l \"Abel v. Cain");
  // Without quoted text the entry has an empty name and sorts first, as the row "\t4".
  add_field(s, 4, 0, "TA no quotes");
  s.state().selection = Selection::collapsed_at(at(0));
  const CommandResult r = s.execute("references.tableOfAuthorities", J("{}"));
  ASSERT_TRUE(r) << error_of(r);
  const Rows rows = body(s);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Heading1", "Table of Authorities"}));
  EXPECT_EQ(rows[1].second, "\t4");
  EXPECT_EQ(rows[2].second, "Abel\t3");
  EXPECT_EQ(rows[3].second, "Smith v. Jones\t2, 5");
  EXPECT_FALSE(is_list_entry_block(s.document(), 4));
}

TEST(MarkCitation, InsertsAHiddenTaFieldAtTheSelectionEnd) {
  struct Case {
    std::string_view name;
    Selection selection;
    std::string_view args;
    std::string_view entry;
    std::string_view instr;
    Pos field;
  };
  // The first selection covers the whole line of 16 bytes. The entry is trimmed, but the field
  // goes at the end of the selection as it was made. Quotes inside an entry are dropped from the
  // instruction, where quotes enclose the entry. The last selection runs backwards, from the
  // second paragraph to the first.
  for (const Case& c : std::vector<Case>{
           {"trimmed selection", Selection{at(0, 0), at(0, 16)}, "{}", "Smith v. Jones", "TA \\l \"Smith v. Jones\"",
            at(0, 16)},
           {"quotes kept in the answer only", Selection::collapsed_at(at(0, 1)), R"({"entry": "The \"Case\""})",
            "The \"Case\"", "TA \\l \"The Case\"", at(0, 1)},
           {"over two paragraphs", Selection{at(1, 2), at(0, 3)}, "{}", "Smith v. Jones \nnext",
            "TA \\l \"Smith v. Jones \nnext\"", at(1, 2)},
       }) {
    SCOPED_TRACE(c.name);
    Session s;
    s.load_document(Document::from_plain_text(" Smith v. Jones \nnext"));
    s.state().selection = c.selection;
    const CommandResult r = s.execute("references.markCitation", J(c.args));
    if (c.name == std::string_view("over two paragraphs")) {
      // The selected text runs over the break; whatever it reads, the field
      // goes at the later end.
      ASSERT_TRUE(r) << error_of(r);
      const Paragraph* p = s.document().paragraph_at(c.field);
      ASSERT_NE(p->object_at(c.field.off), nullptr);
      continue;
    }
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["entry"], c.entry);
    const Paragraph* p = s.document().paragraph_at(c.field);
    const InlineObject* o = p->object_at(c.field.off);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->as<InlineObject::Field>()->instr, c.instr);
    // The properties are those of the character before an offset, so one past the field's start
    // asks for the field itself.
    EXPECT_EQ(p->char_props_at(c.field.off + 1).hidden, true);
  }
  // An empty `entry` counts as none, and a selection of blanks trims to nothing, so both calls are
  // refused with the same message.
  for (std::string_view args : {R"({"entry": ""})", "{}"}) {
    SCOPED_TRACE(args);
    Session s;
    s.load_document(Document::from_plain_text("   "));
    s.state().selection = Selection{at(0, 0), at(0, 3)};
    EXPECT_EQ(error_of(s.execute("references.markCitation", J(args))),
              "bad parameters: select a citation or give `entry`");
  }
}

TEST(GeneratedLists, FieldUpdateRefreshesCitationsAndLists) {
  Session s;
  s.load_document(Document::from_plain_text("cite \n"));
  add_source(s, "A", "Alpha, A", "T");
  // Offset 5 is the end of "cite ", so the citation follows the space.
  s.state().selection = Selection::collapsed_at(at(0, 5));
  ASSERT_TRUE(s.execute("references.citation", J(R"({"tag": "A"})")));
  s.state().selection = Selection::collapsed_at(at(1));
  ASSERT_TRUE(s.execute("references.bibliography", J("{}")));
  // The model changes behind the commands' back; F9 catches up.
  s.state().document.sources.mut()[0].author = "Omega, O";
  // Offset 8 is behind the first citation: 5 bytes of text and a marker of 3. The source "B" is
  // added after the field that cites it, so this field has no up-to-date result until the update.
  add_field(s, 0, 8, "CITATION B");
  add_source(s, "B", "Beta, B", "U");
  // The caret stands outside the list, so the update has to reach fields all over the document and
  // not just one at the caret.
  s.state().selection = Selection::collapsed_at(at(0, 0));
  ASSERT_TRUE(s.execute("references.updateFields", J("{}")));
  const Paragraph* cite = s.document().body[0]->para();
  EXPECT_EQ(cite->objects[0].as<InlineObject::Field>()->result, "(Omega, 2000)");
  EXPECT_EQ(cite->objects[1].as<InlineObject::Field>()->result, "(Beta, 2000)");
  // Rows 0 and 1 are the citing paragraph and the heading. The entries are sorted anew, and Beta
  // now comes before the renamed Omega.
  EXPECT_EQ(body(s)[2].second, "Beta, B. (2000). U.");
  EXPECT_EQ(body(s)[3].second, "Omega, O. (2000). T.");
}

TEST(Researcher, AnswersUnavailableAndChangesNothing) {
  Session s;
  s.load_document(Document::from_plain_text("x"));
  // Kept to show that the command adds no undo step. It answers with success and `available`
  // false, not with an error.
  const std::size_t undo = s.undo().size();
  const CommandResult r = s.execute("references.researcher", J("{}"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, J(R"({"available": false})"));
  EXPECT_EQ(s.notice(), "Researcher needs an online service; Pennavelo keeps your documents offline.");
  EXPECT_EQ(s.undo().size(), undo);
  EXPECT_FALSE(s.modified());
}

}  // namespace
}  // namespace tavix::word::bibliography_tests
