// Cross-references: the targets, the inserted REF and PAGEREF fields, and
// the "_Ref" bookmarks around their targets; caption labels.
#include <gtest/gtest.h>

#include "word/engine/detail/cross_ref.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/references_fixture.h"

namespace tavix::word::cross_ref_tests {
namespace {

using test::J;
using namespace references_fixture;

// Heading "Intro", a caption "Figure 2: Results" on page 2, a body
// paragraph "See " with the caret at its end.
void sample(Session& s) {
  // Four paragraphs, indexes 0 to 3: the heading, two captions and the line being typed. The tests
  // below rely on these indexes and on the exact caption texts.
  s.load_document(Document::from_plain_text("Intro\nFigure 2: Results\nTable 1: Sums\nSee "));
  para(s, 0)->props.mut().style = "Heading1";
  para(s, 1)->props.mut().style = "Caption";
  // The break puts the figure caption on page 2, which is the number the "page" display mode has
  // to insert.
  para(s, 1)->props.mut().page_break_before = true;
  para(s, 2)->props.mut().style = "Caption";
  s.state().selection = Selection::collapsed_at(at(3, 4));
}

// Duplicates are kept, so a size check on the result shows whether a command reused a bookmark or
// added another.
std::vector<std::string> bookmark_names(const Session& s) {
  std::vector<std::string> out;
  for (const Bookmark& b : s.document().bookmarks()) out.push_back(b.name);
  return out;
}

TEST(CrossReference, ListsTargetsAndChangesNothing) {
  Session s;
  sample(s);
  // Without `target` the command only lists candidates, and without `to` the candidates are
  // headings.
  EXPECT_EQ(*s.execute("insert.crossReference", J("{}")), J(R"(["Intro"])"));
  EXPECT_EQ(*s.execute("insert.crossReference", J(R"({"to": "figure"})")), J(R"(["Figure 2: Results"])"));
  // The kind is case-sensitive: "Figure" is not "figure" and gets the heading list. The error for
  // a missing target still repeats the word as the caller wrote it, as checked below.
  EXPECT_EQ(*s.execute("insert.crossReference", J(R"({"to": "Figure"})")), J(R"(["Intro"])"));
  EXPECT_EQ(s.document().body[3]->para()->text, "See ");
  EXPECT_EQ(error_of(s.execute("insert.crossReference", J(R"({"target": "Nope"})"))),
            "bad parameters: no heading `Nope`");
  EXPECT_EQ(error_of(s.execute("insert.crossReference", J(R"({"to": "Figure", "target": "Nope"})"))),
            "bad parameters: no Figure `Nope`");
}

TEST(CrossReference, DisplayModes) {
  struct Case {
    std::string_view args;
    std::string_view inserted;
    std::string_view instr_prefix;
  };
  // Each case runs in a fresh session, so the first generated name is _Ref000000001 every time.
  // The empty target picks the sample's figure caption, and "above" comes from the heading
  // standing before the caret.
  for (const Case& c : std::vector<Case>{
           {R"({"to": "figure", "target": "Figure 2"})", "Figure 2: Results", "REF _Ref000000001 \\h"},
           {R"({"to": "figure", "target": "Figure 2", "show": "number"})", "Figure 2", "REF _Ref000000001 \\h"},
           {R"({"to": "figure", "target": "", "show": "page"})", "2", "PAGEREF _Ref000000001 \\h"},
           {R"({"target": "Intro", "show": "aboveBelow"})", "above", "REF _Ref000000001 \\h"},
       }) {
    SCOPED_TRACE(c.args);
    Session s;
  sample(s);
    const CommandResult r = s.execute("insert.crossReference", J(c.args));
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["inserted"], c.inserted);
    const Paragraph* p = s.document().body[3]->para();
    const InlineObject* o = p->object_at(4);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->as<InlineObject::Field>()->instr, c.instr_prefix);
    EXPECT_EQ(o->as<InlineObject::Field>()->result, c.inserted);
    // An inline object takes three bytes in the paragraph text, so a caret at 4 ends up at 4 + 3 =
    // 7, just after the field.
    EXPECT_EQ(s.selection().focus, at(3, 7));
    EXPECT_EQ(bookmark_names(s), (std::vector<std::string>{"_Ref000000001"}));
  }
}

TEST(CrossReference, BookmarksAreReusedPerReach) {
  Session s;
  sample(s);
  const JsonValue number = J(R"({"to": "figure", "target": "Figure 2", "show": "number"})");
  ASSERT_TRUE(s.execute("insert.crossReference", number));
  // The second reference covers the same stretch of the caption ("Figure 2"), so it must find the
  // first one's bookmark and not add its own.
  ASSERT_TRUE(s.execute("insert.crossReference", number));
  EXPECT_EQ(bookmark_names(s).size(), 1u);
  // The bookmark ends right before the colon.
  const Paragraph* caption = s.document().body[1]->para();
  EXPECT_EQ(caption->text.substr(0, 3), "\xEF\xBF\xBC");
  // The end marker sits between the number and the colon; the bytes are U+FFFC in UTF-8, the
  // placeholder of an inline object.
  EXPECT_NE(caption->text.find("2\xEF\xBF\xBC:"), std::string::npos);
  // The whole caption is a longer stretch than "Figure 2", so the bookmark made for the number
  // can't serve and a second one appears.
  ASSERT_TRUE(s.execute("insert.crossReference", J(R"({"to": "figure", "target": "Figure 2"})")));
  EXPECT_EQ(bookmark_names(s).size(), 2u);
}

TEST(CrossReference, NewNamesAndBookmarkTargets) {
  Session s;
  sample(s);
  ASSERT_TRUE(s.state().document.insert_object(at(2, 0), InlineObject(InlineObject::BookmarkStart{"_Ref000000007"}), {}));
  // Offset 3 is just past the marker inserted at 0. The new name must follow the highest number in
  // use, not the longest name: of 7 and 12 it takes 12 + 1, padded to nine digits.
  ASSERT_TRUE(s.state().document.insert_object(at(2, 3), InlineObject(InlineObject::BookmarkStart{"_Ref12"}), {}));
  ASSERT_TRUE(s.execute("insert.crossReference", J(R"({"target": "Intro"})")));
  // The new bookmark comes first in the list because "Intro" is paragraph 0 and the two planted
  // ones are in paragraph 2.
  EXPECT_EQ(bookmark_names(s).front(), "_Ref000000013");

  Session b;
  sample(b);
  // The end marker goes in first, while offset 5 is still the end of "Intro". Inserting the start
  // first would move that end to 8.
  ASSERT_TRUE(b.state().document.insert_object(at(0, 5), InlineObject(InlineObject::BookmarkEnd{"Intro"}), {}));
  ASSERT_TRUE(b.state().document.insert_object(at(0, 0), InlineObject(InlineObject::BookmarkStart{"Intro"}), {}));
  const CommandResult r = b.execute("insert.crossReference", J(R"({"to": "bookmark", "target": "Intro"})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["inserted"], "Intro");
  EXPECT_EQ(b.document().body[3]->para()->object_at(4)->as<InlineObject::Field>()->instr, "REF Intro \\h");
  // A bookmark target is referred to by its own name, so no "_Ref" bookmark is wrapped around it.
  EXPECT_EQ(bookmark_names(b), (std::vector<std::string>{"Intro"}));
}

TEST(CrossReference, IntoItsOwnTargetKeepsTheCaretAfterTheSameText) {
  Session s;
  sample(s);
  s.state().selection = Selection::collapsed_at(at(0, 2));
  ASSERT_TRUE(s.execute("insert.crossReference", J(R"({"target": "Intro", "show": "aboveBelow"})")));
  const Paragraph* p = s.document().body[0]->para();
  // Start marker, "In", the field, "tro", end marker.
  EXPECT_EQ(p->text, "\xEF\xBF\xBCIn\xEF\xBF\xBCtro\xEF\xBF\xBC");
  // The start marker (3 bytes), "In" (2) and the field (3) put the caret at 8. The start marker
  // lands before the caret, so the caret has to move by more than the field alone.
  EXPECT_EQ(s.selection().focus, at(0, 8));
}

TEST(CaptionEntries, Labels) {
  struct Case {
    std::string_view name;
    std::string text;
    std::vector<std::pair<std::uint64_t, std::string>> fields;  // inserted in order at these offsets
    std::string style;
    // Two levels of absence: the outer optional is empty when the paragraph is no caption, the
    // inner one when it is a caption whose label can't be told.
    std::optional<std::optional<std::string>> want;  // none: no entry
  };
  for (const Case& c : std::vector<Case>{
           {"text, field, text", "Figure : Results", {{7, "SEQ Figure \\* ARABIC"}}, "Caption", std::optional<std::string>("Figure")},
           {"only the field", "", {{0, "SEQ Chart_Data"}}, "Caption", std::optional<std::string>("Chart Data")},
           {"no field", "Table 3 – Costs", {}, "Caption", std::optional<std::string>("Table")},
           {"no label", "3 – Costs", {}, "Caption", std::optional<std::string>()},
           {"lower-case style", "Figure 1", {}, "caption", std::nullopt},
       }) {
    SCOPED_TRACE(c.name);
    Session s;
    s.load_document(Document::from_plain_text(c.text));
    para(s, 0)->props.mut().style = c.style;
    // Each insertion moves the text after it by three bytes, so offsets in a case must allow for
    // the fields listed before them.
    for (const auto& [off, instr] : c.fields) add_field(s, 0, off, instr);
    const auto entry = caption_entry(s.document(), IndexPath{0});
    ASSERT_EQ(entry.has_value(), c.want.has_value());
    if (entry) EXPECT_EQ(entry->label, *c.want);
  }
  Session s;
  s.load_document(Document::from_plain_text("Chart 1: sales\nFigure 1"));
  para(s, 0)->props.mut().style = "Caption";
  para(s, 1)->props.mut().style = "Caption";
  // Offset 6 is after "Chart ". The expected entry is still "Chart 1: sales", so the field's
  // placeholder doesn't show in the list, and "Figure 1" is left out because its label differs.
  add_field(s, 0, 6, "SEQ Chart");
  EXPECT_EQ(*s.execute("insert.crossReference", J(R"({"to": "label:Chart"})")), J(R"(["Chart 1: sales"])"));
}

}  // namespace
}  // namespace tavix::word::cross_ref_tests
