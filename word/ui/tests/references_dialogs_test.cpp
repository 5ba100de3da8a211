// The reference dialogs' starting states, read from the open document.
#include <gtest/gtest.h>

#include <map>

#include "word/ui/detail/references_dialogs.h"
#include "word/ui/detail/texts.h"

namespace tavix::word::ui::references_dialog_tests {
namespace {

// A position in the body text, in the top-level block with the given index.
Pos at(std::uint32_t block, std::uint64_t off = 0) { return Pos{StoryRef::body(), IndexPath{block}, off}; }

// Appends the field after the block's last character, so offsets in the text before it stay valid.
// The block must be a paragraph. A failed ASSERT here leaves only this helper, not the test that
// called it.
void add_field(Session& s, std::uint32_t block, std::string instr) {
  InlineObject::Field f;
  f.instr = std::move(instr);
  const std::uint64_t end = s.document.body[block]->para()->text.size();
  ASSERT_TRUE(s.document.insert_object(at(block, end), InlineObject(std::move(f)), CharProps{}));
}

TEST(TocDialogState, FromTheTableOfContentsInForce) {
  struct Case {
    std::string instr;  // empty: no table of contents
    std::uint8_t levels;
    bool page_numbers, right_align, hyperlinks, heading_styles, outline_levels, tc_fields;
  };
  for (const Case& c : std::vector<Case>{
           {"", 3, true, true, true, true, true, false},
           {"TOC \\o \"1-5\" \\n \\p \" \"", 5, false, false, false, true, false, false},
           {"TOC \\o \"2-12\" \\f \\p \"\t\"", 9, true, true, false, true, false, true},
           {"TOC \\o \"1-0\"", 1, true, true, false, true, false, false},
           {"TOC \\o \"x\" \\u", 3, true, true, false, true, true, false},
       }) {
    SCOPED_TRACE(c.instr);
    Session s;
    s.load_document(Document::from_plain_text("a\nb"));
    // A table of figures before it is passed over.
    add_field(s, 0, "TOC \\c \"Figure\" \\o \"1-7\"");
    if (!c.instr.empty()) add_field(s, 1, c.instr);
    const TocDialog d = toc_dialog_state(s);
    // Reading the table of figures by mistake would show up here as 7 levels, from its "1-7".
    EXPECT_EQ(d.levels, c.levels);
    EXPECT_EQ(d.page_numbers, c.page_numbers);
    EXPECT_EQ(d.right_align, c.right_align);
    EXPECT_EQ(d.hyperlinks, c.hyperlinks);
    EXPECT_EQ(d.heading_styles, c.heading_styles);
    EXPECT_EQ(d.outline_levels, c.outline_levels);
    EXPECT_EQ(d.tc_fields, c.tc_fields);
    // No paragraph here has tab stops to take a leader from, so it stays at dots.
    EXPECT_EQ(d.tab_leader, "dot");
  }
}

TEST(TocDialogState, StyleLevelsAndLeader) {
  Session s;
  s.load_document(Document::from_plain_text("a\nentry"));
  for (const char* id : {"Title", "Subtitle", "Quote", "Heading1", "TOC1"}) {
    Style st;
    st.id = id;
    st.name = id;
    s.document.styles.mut().insert_or_replace(st);
  }
  Style hidden;
  hidden.id = hidden.name = "Secret";
  hidden.hidden = true;
  s.document.styles.mut().insert_or_replace(hidden);
  // The \t list pairs a style name with its level. " subtitle " still finds "Subtitle", so blanks
  // and case do not matter, and "Quote", which has no number after it, ends at level 0.
  add_field(s, 0, "TOC \\t \"Title,1, subtitle ,2,Quote\"");
  auto m = s.document.paragraph_at_or_err(StoryRef::body(), IndexPath{1});
  ASSERT_TRUE(m);
  (*m)->props.mut().style = "TOC1";
  (*m)->props.mut().tabs = std::vector<TabStop>{{10, TabAlign::Left, TabLeader::Dot}, {400, TabAlign::Right, TabLeader::Hyphen}};
  const TocDialog d = toc_dialog_state(s);
  // The leader comes from the right-aligned stop at 400 of the TOC1 paragraph, not from the dotted
  // left stop at 10.
  EXPECT_EQ(d.tab_leader, "hyphen");
  std::map<std::string, std::uint8_t> levels(d.style_levels.begin(), d.style_levels.end());
  EXPECT_EQ(levels.at("Title"), 1);
  EXPECT_EQ(levels.at("Subtitle"), 2);
  EXPECT_EQ(levels.at("Quote"), 0);
  // Heading and table of contents styles are not offered for a level, nor are hidden ones, though
  // all of them are in the style sheet.
  EXPECT_FALSE(levels.contains("Heading1"));
  EXPECT_FALSE(levels.contains("TOC1"));
  EXPECT_FALSE(levels.contains("Secret"));
}

TEST(IndexDialogState, FromTheIndexInForce) {
  struct Case {
    std::string instr;  // empty: no index
    IndexDialog want;
  };
  // The column count is held between 1 and 4: "7" gives 4, "0" and the unreadable "three" give 1,
  // "+3" gives 3, and without an index it is 2. \r gives "runIn". The fourth value is true only
  // where \e is a tab, so ", " leaves it false. The last is true for \h and also when there is no
  // index.
  for (const Case& c : std::vector<Case>{
           {"", {"indented", "dot", 2, false, true}},
           {"INDEX \\c \"7\" \\r \\h \"A\"", {"runIn", "dot", 4, false, true}},
           {"INDEX \\c \"0\"", {"indented", "dot", 1, false, false}},
           {"INDEX \\c \"+3\" \\e \"\t\"", {"indented", "dot", 3, true, false}},
           {"INDEX \\c \"three\" \\e \", \"", {"indented", "dot", 1, false, false}},
       }) {
    SCOPED_TRACE(c.instr);
    Session s;
    s.load_document(Document::from_plain_text("a"));
    if (!c.instr.empty()) add_field(s, 0, c.instr);
    EXPECT_EQ(index_dialog_state(s), c.want);
  }
}

TEST(MarkEntryDialogState, SelectionAndVisibleBookmarks) {
  Session s;
  s.load_document(Document::from_plain_text(" Paris \nx"));
  // Runs from the start of the first paragraph to the start of the second, so it takes in the
  // paragraph end as well as the blanks around the word. The main entry must come out as "Paris"
  // alone.
  s.selection = Selection{at(0, 0), at(1, 0)};
  MarkEntryDialog d = mark_entry_dialog_state(s);
  EXPECT_EQ(d.main_entry, "Paris");
  EXPECT_TRUE(d.bookmarks.empty());
  EXPECT_EQ(d.bookmark, "");
  EXPECT_EQ(d.option, "page");
  // Compared through tr, so that the expectation follows the interface language. The blank at the
  // end leaves the user to type the target straight after.
  EXPECT_EQ(d.cross_reference, std::string(tr("See")) + " ");
  for (const char* name : {"Zeta", "_Toc1", "Alpha"})
    ASSERT_TRUE(s.document.insert_object(at(1, 0), InlineObject(InlineObject::BookmarkStart{name}), CharProps{}));
  d = mark_entry_dialog_state(s);
  // "_Toc1" is left out because its leading underscore marks a hidden bookmark. The first name
  // left becomes the chosen one.
  EXPECT_EQ(d.bookmarks, (std::vector<std::string>{"Alpha", "Zeta"}));
  EXPECT_EQ(d.bookmark, "Alpha");
}

TEST(CrossReferenceDialogState, TargetsOfTheKind) {
  Session s;
  s.load_document(Document::from_plain_text("Intro\nbody"));
  auto m = s.document.paragraph_at_or_err(StoryRef::body(), IndexPath{0});
  ASSERT_TRUE(m);
  (*m)->props.mut().style = "Heading1";
  const CrossReferenceDialog d = cross_reference_dialog_state(s, "heading");
  // The Heading1 style alone makes "Intro" a target, and the first target is selected. With no
  // bookmarks the selection is empty, not 0.
  EXPECT_EQ(d, (CrossReferenceDialog{0, "heading", "text", {"Intro"}}));
  EXPECT_EQ(cross_reference_dialog_state(s, "bookmark"), (CrossReferenceDialog{std::nullopt, "bookmark", "text", {}}));
  // Building the states must only read: opening the dialog may not mark the document as changed.
  EXPECT_FALSE(s.modified);
}

TEST(TemplatesDialogState, CopiesTheSettingsAndForgetsThePickedFile) {
  Session s;
  s.document.settings.attached_template = "/t/Lettera.dotx";
  s.document.settings.link_styles = true;
  std::optional<std::string> picked = "/t/other.dotx";
  // Both paths come from the document's settings and not from the file picked earlier. That pick
  // is passed in to be emptied, so it cannot turn up in a dialog opened later.
  EXPECT_EQ(templates_dialog_state(s, picked),
            (TemplatesDialog{"/t/Lettera.dotx", "/t/Lettera.dotx", "", true, true}));
  EXPECT_FALSE(picked);
}

}  // namespace
}  // namespace tavix::word::ui::references_dialog_tests
