// The layout family: which sections a command targets, paper sizes and
// margins, section breaks and text columns.
#include "common/text/tests/expect_results.h"
#include "word/engine/tests/sections_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace sections_test;

// Runs layout commands by id on a Session, with arguments written as JSON text, and checks both
// the answer and the document left behind. A test puts the session into a starting state through
// s.state(), calls run_layout and reads back with sections(), section_keys() or body_texts(). The
// caret or selection must be set before the call, because it decides which sections change or
// where a break goes. Refusal tests record the document first and compare it afterwards, so a
// command has to check its arguments before it writes. Lengths are in points.
CommandResult run_layout(Session& s, std::string_view id, std::string_view args = "{}") { return s.execute(id, J(args)); }

// A section's key is the index of its last body block, which gives the keys 1, 2 and 5 below. The
// cases can share one session because they change nothing but the selection.
TEST(SectionServices, TargetsAndCaretSection) {
  // Three sections: blocks 0-1, 2, 3-4; a header named by the second, a
  // footnote referenced from the third and one referenced only from a table.
  Document doc = doc_with_sections({"a", "b", "c", "d", "e"}, {1, 2});
  const std::uint32_t header = doc.add_part_id(PartKind::header, {Block::shared(Paragraph::make())});
  const std::uint32_t note = doc.add_part_id(PartKind::footnote, {Block::shared(Paragraph::make())});
  const std::uint32_t cell_note = doc.add_part_id(PartKind::footnote, {Block::shared(Paragraph::make())});
  // A section's properties sit on its last paragraph, here block 2. This reference is what leads
  // from a position inside the header back to section index 1.
  Block::make_private(doc.body[2]).para()->section.mut().headers.default_ = header;
  ASSERT_TRUE(Block::make_private(doc.body[3]).para()->insert_object(1, InlineObject::NoteRef{NoteKind::Footnote, note, ""}, {}));
  Table t = Table::new_grid(1, 1, 400);
  t.rows[0].cells[0].blocks = {Block::shared(Paragraph::make())};
  // The reference sits in the table's paragraph, not in a body paragraph. A caret in this note is
  // therefore expected to count as being in the first section, index 0, although the table lies in
  // the third.
  ASSERT_TRUE(Block::make_private(t.rows[0].cells[0].blocks[0]).para()->insert_object(
      0, InlineObject::NoteRef{NoteKind::Footnote, cell_note, ""}, {}));
  // The table goes between d and e, so e moves from block 4 to block 5 and the last section's key
  // becomes 5. Blocks 1 and 2, which end the other sections, stay where they are.
  doc.body.insert(doc.body.begin() + 4, Block::shared(std::move(t)));
  Session s(std::move(doc));
  ASSERT_EQ(section_keys(s), (std::vector<std::uint32_t>{1, 2, 5}));

  struct Case {
    const char* name;
    Selection sel;
    std::uint32_t caret;
    std::vector<std::uint32_t> keys;
    bool main_text;
  };
  const Pos in_header{StoryRef::of_part(header), {0}, 0};
  const Pos in_note{StoryRef::of_part(note), {0}, 0};
  const Pos in_cell_note{StoryRef::of_part(cell_note), {0}, 0};
  // The path starts at body block 4, the table, and leads down to the paragraph in its one cell.
  const Pos in_table{StoryRef::body(), {4, 0, 0, 0}, 0};
  // The caret's section is that of the focus, the second end of a selection. Going backwards from
  // block 2 to block 1 gives caret index 0, while the keys still come out in document order, 1 and
  // 2. With the focus in a header or a table the selection no longer counts as main text and the
  // focus's section alone is targeted: from block 0 into the header gives key 2, without key 1.
  const Case cases[] = {
      {"collapsed caret at the start", Selection::collapsed_at(at(0, 0)), 0, {1}, false},
      {"a selection through three sections", {at(0, 0), at(3, 1)}, 2, {1, 2, 5}, true},
      {"backwards over two", {at(2, 1), at(1, 0)}, 0, {1, 2}, true},
      {"the header of the second section", Selection::collapsed_at(in_header), 1, {2}, false},
      {"a footnote referenced in the third", Selection::collapsed_at(in_note), 2, {5}, false},
      {"a footnote referenced only from a table cell", Selection::collapsed_at(in_cell_note), 0, {1}, false},
      {"one end in a header", {at(0, 0), in_header}, 1, {2}, false},
      {"one end in a table", {at(3, 0), in_table}, 2, {5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.state().selection = c.sel;
    EXPECT_EQ(s.caret_section_index(), c.caret);
    EXPECT_EQ(s.selected_section_keys(), c.keys);
    EXPECT_EQ(s.has_main_text_selection(), c.main_text);
  }
}

TEST(LayoutSize, PapersSidesAndOrientation) {
  // The page's width and height on a page that was landscape or not: it
  // stays so, and the command answers the section report.
  const auto sized = [](const std::string& args, bool landscape) -> std::pair<float, float> {
    Document doc;
    doc.last_section.landscape = landscape;
    Session s(std::move(doc));
    auto r = run_layout(s, "layout.size", args);
    if (!r) {
      ADD_FAILURE() << args << ": " << r.error().display();
      return {};
    }
    const SectionProps sp = s.caret_section_props();
    EXPECT_EQ(sp.landscape, landscape) << args;
    EXPECT_EQ(*r, s.section_report()) << args;
    return {sp.page_w, sp.page_h};
  };
  // Names match in either case and win over the sides: LETTER succeeds although its width is no
  // number. A name that isn't a string counts as absent, so 4 falls through to width and height.
  // The sides are ordered to suit the page's orientation, not taken as given: 800 by 600 on a
  // portrait page becomes 600 by 800. A side is capped at 1584, which turns 2000 by 1000 into 1000
  // by 1584.
  expect_calls<std::string, bool, std::pair<float, float>>(sized, {
      {R"({"name": "a4"})", false, {595.28f, 841.89f}},
      {R"({"name": "a4"})", true, {841.89f, 595.28f}},
      {R"({"name": "LETTER", "width": "x"})", false, {612, 792}},
      {R"({"name": "envelope #10"})", false, {297, 684}},
      {R"~({"name": "b5 (jis)"})~", false, {515.9f, 728.5f}},
      {R"({"name": 4, "width": 800, "height": 600})", false, {600, 800}},
      {R"({"width": 600, "height": 800})", true, {800, 600}},
      {R"({"width": 2000, "height": 1000})", false, {1000, 1584}},
  });
}

// Each bad call gets a fresh session. An unexpected success returns a marker string, so it shows
// up as a mismatch with the wanted error.
TEST(LayoutSize, RefusalsChangeNothing) {
  const auto refused = [](const std::string& args) -> std::string {
    Session s;
    const std::string before = doc_text(s.document());
    auto r = run_layout(s, "layout.size", args);
    EXPECT_EQ(doc_text(s.document()), before) << args;
    return r ? "(succeeded)" : r.error().display();
  };
  // A name has to match in full, so a known one with more text behind it is unknown, and the error
  // repeats it as typed. A missing width is reported even when a height is given. In the last case
  // the short side of 5 points can't hold the default margins of 72 on either side.
  expect_results<std::string, std::string>(refused, {
      {R"({"name": "B6"})", "bad parameters: unknown paper `B6`"},
      {R"({"name": "Envelope #10 long name"})", "bad parameters: unknown paper `Envelope #10 long name`"},
      {R"({"height": 700})", "bad parameters: `width` (number) is required"},
      {R"({"width": 700, "height": "tall"})", "bad parameters: `height` (number) is required"},
      {R"({"width": 3000, "height": 5})",
       "bad parameters: The margins don't fit on a page this size; make the margins smaller first."},
  });
  // Two sections selected: the second's margins do not fit, so neither changes.
  Session s(doc_with_sections({"a", "b"}, {0}));
  // A5 is 419.53 points wide. With 350 on the left and the default 72 on the right, this section's
  // margins take 422, while the first section's 72 and 72 leave plenty of room.
  s.state().document.last_section.margin_left = 350;
  s.state().selection = {at(0, 0), at(1, 1)};
  const std::vector<SectionProps> before = sections(s);
  // The targeted sections have to be checked together before one is written. If they were checked
  // and written in turn, the first would already be resized when the second fails.
  EXPECT_FALSE(run_layout(s, "layout.size", R"({"name": "A5"})"));
  EXPECT_EQ(sections(s), before);
  // With the caret in the first section alone the same command goes through, because the second
  // section and its wide margin are no longer a target.
  s.state().selection = Selection::collapsed_at(at(0, 0));
  ASSERT_TRUE(run_layout(s, "layout.size", R"({"name": "A5"})"));
  EXPECT_EQ(sections(s)[0].page_w, 419.53f);
  EXPECT_EQ(sections(s)[1].page_w, 612);
}

// Starts from a page of 612 by 792 points with margins of 72. Margins and gutter belong to the
// section but mirroring is a document setting, so they are read back from different places.
TEST(LayoutMargins, PresetsFieldsAndMirror) {
  struct Case {
    const char* args;
    bool mirror_before;
    float top, bottom, left, right, gutter;
    bool mirror;
  };
  // A preset sets the four margins itself, so the top of 100 beside narrow is ignored. It also
  // decides mirroring, which normal turns off and mirrored turns on, unless an explicit mirror
  // overrules it. Without a preset the fields merge: one that is missing or of the wrong type
  // keeps its value, and a negative one becomes 0. The last case is the tightest fit, as 288 + 288
  // leaves 36 of 612 points.
  const Case cases[] = {
      {R"({"preset": "narrow", "top": 100})", false, 36, 36, 36, 36, 0, false},
      {R"({"preset": "normal"})", true, 72, 72, 72, 72, 0, false},
      {R"({"preset": "mirrored"})", false, 72, 72, 90, 72, 0, true},
      {R"({"preset": "mirrored", "mirror": false})", true, 72, 72, 90, 72, 0, false},
      {R"({"left": 50})", true, 72, 72, 50, 72, 0, true},
      {R"({"top": -5, "gutter": -3})", false, 0, 72, 72, 72, 0, false},
      {R"({"gutter": 20, "right": "x"})", false, 72, 72, 72, 72, 20, false},
      {R"({"left": 288, "right": 288})", false, 72, 72, 288, 288, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    s.state().document.settings.mirror_margins = c.mirror_before;
    auto r = run_layout(s, "layout.margins", c.args);
    ASSERT_TRUE(r) << r.error().display();
    const SectionProps sp = s.caret_section_props();
    EXPECT_EQ(sp.margin_top, c.top);
    EXPECT_EQ(sp.margin_bottom, c.bottom);
    EXPECT_EQ(sp.margin_left, c.left);
    EXPECT_EQ(sp.margin_right, c.right);
    EXPECT_EQ(sp.gutter, c.gutter);
    EXPECT_EQ(s.document().settings.mirror_margins, c.mirror);
  }
  // Presets are case-sensitive; the room check counts the current gutter.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"preset": "Wide"})", "bad parameters: unknown preset `Wide`"},
      {R"({"left": 289, "right": 288})", "bad parameters: margins leave no room for text"},
      {R"({"top": 400, "bottom": 357})", "bad parameters: margins leave no room for text"},
  };
  // Both sums miss the 36 points of room by one: 289 + 288 leaves 35 of 612, and 400 + 357 leaves
  // 35 of 792. With the passing case above, this pins the limit from both sides.
  for (const auto& [args, error] : refused) {
    SCOPED_TRACE(args);
    Session s;
    s.state().document.settings.mirror_margins = true;
    const std::string before = doc_text(s.document());
    auto r = run_layout(s, "layout.margins", args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), error);
    EXPECT_EQ(doc_text(s.document()), before);
  }
}

// The distinct values planted here, OddPage and margin 40 in the first section and width 500 in
// the last, show which properties end up in which section after the split.
TEST(LayoutBreak, SectionBreaksSplitAndKeepTheSelection) {
  Session s(doc_with_sections({"first part", "second", "third"}, {1}));
  Block::make_private(s.state().document.body[1]).para()->section.mut().start = SectionStart::OddPage;
  s.state().document.last_section.page_w = 500;
  Block::make_private(s.state().document.body[1]).para()->section.mut().margin_left = 40;
  // Backwards selection over "part": focus before anchor.
  s.state().selection = {at(0, 10), at(0, 6)};
  // The break goes in at offset 6, the earlier end of the selection, although that is the focus
  // here. The selected text is kept and becomes the new block 1.
  auto r = run_layout(s, "layout.break", R"({"kind": "nextPage"})");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(body_texts(s), (std::vector<std::string>{"first ", "part", "second", "third"}));
  const std::vector<SectionProps> secs = sections(s);
  // Block 0 now ends a section, and the old section's last block has moved from 1 to 2 because the
  // split added a block.
  ASSERT_EQ(section_keys(s), (std::vector<std::uint32_t>{0, 2, 3}));
  // Before the break: identical to the old section, its own start kept.
  EXPECT_EQ(secs[0].start, SectionStart::OddPage);
  EXPECT_EQ(secs[0].margin_left, 40);
  // After it: the same page setup, starting on a new page.
  EXPECT_EQ(secs[1].start, SectionStart::NextPage);
  EXPECT_EQ(secs[1].margin_left, 40);
  // The later section is untouched.
  EXPECT_EQ(secs[2].page_w, 500);
  // Both ends move to the new paragraph with 6 taken off their offsets, 10 to 4 and 6 to 0, so the
  // selection stays backwards.
  EXPECT_EQ(s.selection().anchor, at(1, 4));
  EXPECT_EQ(s.selection().focus, at(1, 0));
  EXPECT_EQ(*r, s.selection_value());
}

TEST(LayoutBreak, KindsAndRefusals) {
  {
    Session s(Document::from_plain_text("abc"));
    s.state().selection = Selection::collapsed_at(at(0, 1));
    // Without a kind the command puts a page break, the form feed character, into the text and
    // leaves the paragraph in one piece.
    ASSERT_TRUE(run_layout(s, "layout.break"));
    // The literal is in two parts because a hex escape takes in as many hex digits as follow it,
    // and b and c are hex digits.
    EXPECT_EQ(s.document().body[0]->para()->text, "a\x0C" "bc");
  }
  {
    Session s(Document::from_plain_text("abc"));
    s.state().selection = Selection::collapsed_at(at(0, 3));
    // A break at the very end of the text still makes a second paragraph, an empty one, to hold
    // the new section, and the caret moves there.
    ASSERT_TRUE(run_layout(s, "layout.break", R"({"kind": "continuous"})"));
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"abc", ""}));
    EXPECT_EQ(sections(s)[1].start, SectionStart::Continuous);
    EXPECT_EQ(s.selection(), Selection::collapsed_at(at(1, 0)));
  }
  Document doc = Document::from_plain_text("abc");
  const std::uint32_t note = doc.add_part_id(PartKind::footnote, {Block::shared(Paragraph::make())});
  Session s(std::move(doc));
  const std::string before = doc_text(s.document());
  // The caret stays in the footnote for both calls below. The second call complains about the kind
  // and not about the place, so the kind is checked first. Kinds are case-sensitive.
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::of_part(note), {0}, 0});
  auto r = run_layout(s, "layout.break", R"({"kind": "evenPage"})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "section breaks go in the main text");
  r = run_layout(s, "layout.break", R"({"kind": "NextPage"})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: unknown break `NextPage`");
  EXPECT_EQ(doc_text(s.document()), before);
}

TEST(LayoutColumns, ColumnValues) {
  struct Case {
    const char* args;
    std::uint32_t count;
    float space;
    std::vector<std::pair<float, float>> widths;
    bool separator;
  };
  // The text is 468 points wide, 612 less two margins of 72. The left preset takes off the gap of
  // 36 and splits 432 into 144 and 288; right with a gap of 18 splits 450 into 300 and 150. A
  // count loses its fraction and the gap is held to 0–300. With listed widths, space is the first
  // gap, and the gap after the last column is stored as 0 whatever was given. A single width makes
  // one plain column and overrules count.
  const Case cases[] = {
      {R"({"count": 3})", 3, 36, {}, false},
      {R"({"count": -2})", 1, 36, {}, false},
      {R"({"count": 2.9, "separator": true, "space": 500})", 2, 300, {}, true},
      {R"({"count": 2, "space": -4})", 2, 0, {}, false},
      {R"({"preset": "left"})", 2, 36, {{144, 36}, {288, 0}}, false},
      {R"({"preset": "right", "space": 18})", 2, 18, {{300, 18}, {150, 0}}, false},
      {R"({"widths": [[100, 20], [100, 999]]})", 2, 20, {{100, 20}, {100, 0}}, false},
      {R"({"widths": [[200]], "count": 5})", 1, 36, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    auto r = run_layout(s, "layout.columns", c.args);
    ASSERT_TRUE(r) << r.error().display();
    const Columns col = s.caret_section_props().columns;
    EXPECT_EQ(col.count, c.count);
    EXPECT_EQ(col.space, c.space);
    EXPECT_EQ(col.widths, c.widths);
    EXPECT_EQ(col.separator, c.separator);
  }
}

TEST(LayoutColumns, Refusals) {
  // A count of 0 is refused, unlike the negative one above. The thirteen widths are 20, more than
  // the least allowed 18 (0.25"), so that the length of the list is all that is wrong with it. In
  // the case of 510 points each column is acceptable alone, but 300 + 10 + 200 exceeds the 468
  // points of text. The selection scope fails because nothing is selected.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"count": 0})", "columns must be 1–12"},
      {R"({"count": 13})", "columns must be 1–12"},
      {R"({"widths": []})", "widths: [[width, space after], …] in points, 1–12 columns"},
      {R"({"widths": [[20],[20],[20],[20],[20],[20],[20],[20],[20],[20],[20],[20],[20]]})",
       "widths: [[width, space after], …] in points, 1–12 columns"},
      {R"({"widths": [["a"]]})", "widths: [[width, space after], …] in points, 1–12 columns"},
      {R"({"widths": [[10, 0], [100]]})", "each column must be at least 0.25\" wide, with 0–300 pt after it"},
      {R"({"widths": [[100, 301], [100]]})", "each column must be at least 0.25\" wide, with 0–300 pt after it"},
      {R"({"widths": [[300, 10], [200]]})", "the columns (510 pt) are wider than the text (468 pt)"},
      {R"({"count": 2, "apply": "everything"})", "unknown apply `everything` (section, document, forward or selection)"},
      {R"({"count": 2, "apply": "selection"})", "selected text in the main text, outside tables, is needed"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(args);
    Session s(Document::from_plain_text("one\ntwo"));
    const std::string before = doc_text(s.document());
    auto r = run_layout(s, "layout.columns", args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), std::string("bad parameters: ") + error);
    EXPECT_EQ(doc_text(s.document()), before);
  }
}

// Each block starts from a fresh session and checks which breaks a scope makes and where the
// columns land. Without apply, selected text means the selection scope and a bare caret the
// section scope.
TEST(LayoutColumns, Scopes) {
  // The document scope sets every section; the section scope the caret's.
  {
    Session s(doc_with_sections({"a", "b", "c"}, {0}));
    ASSERT_TRUE(run_layout(s, "layout.columns", R"({"count": 2, "apply": "document"})"));
    EXPECT_EQ(sections(s)[0].columns.count, 2u);
    EXPECT_EQ(sections(s)[1].columns.count, 2u);
    // Block 2 lies in the second section, which runs from block 1 to the end. The first section
    // must keep the 2 columns it got from the document scope.
    s.state().selection = Selection::collapsed_at(at(2, 0));
    ASSERT_TRUE(run_layout(s, "layout.columns", R"({"count": 3})"));
    EXPECT_EQ(sections(s)[0].columns.count, 2u);
    EXPECT_EQ(sections(s)[1].columns.count, 3u);
  }
  // Forward: a continuous break at the caret, the new section only.
  {
    Session s(Document::from_plain_text("abcd\nef"));
    s.state().selection = Selection::collapsed_at(at(0, 2));
    // The split leaves "ab" to end the old section, and both "cd" and the untouched "ef" fall into
    // the new one.
    ASSERT_TRUE(run_layout(s, "layout.columns", R"({"count": 2, "apply": "forward"})"));
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"ab", "cd", "ef"}));
    EXPECT_EQ(sections(s)[0].columns.count, 1u);
    EXPECT_EQ(sections(s)[1].columns.count, 2u);
    EXPECT_EQ(sections(s)[1].start, SectionStart::Continuous);
  }
  // Selected text (the default scope): closed off by breaks on both sides.
  {
    Session s(Document::from_plain_text("abcdef\nxyz"));
    s.state().selection = {at(0, 4), at(0, 2)};
    ASSERT_TRUE(run_layout(s, "layout.columns", R"({"count": 2})"));
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"ab", "cd", "ef", "xyz"}));
    // The sections end at blocks 0, 1 and 3: the text before the selection, the selected text, and
    // the rest together with the following paragraph.
    EXPECT_EQ(section_keys(s), (std::vector<std::uint32_t>{0, 1, 3}));
    EXPECT_EQ(sections(s)[1].columns.count, 2u);
    EXPECT_EQ(sections(s)[0].columns.count, 1u);
    EXPECT_EQ(sections(s)[2].columns.count, 1u);
    // The selection still covers "cd" and still runs backwards, now in block 1 with 2 taken off
    // each offset.
    EXPECT_EQ(s.selection(), (Selection{at(1, 2), at(1, 0)}));
  }
  // Whole paragraphs ending at offset 0 of the next: the closing break splits
  // the next paragraph at its start, so an empty paragraph ends the section.
  {
    Session s(Document::from_plain_text("one\ntwo\nthree"));
    // The selection begins where the document does, so no opening break is needed and the closing
    // one alone leaves two sections.
    s.state().selection = {at(0, 0), at(2, 0)};
    ASSERT_TRUE(run_layout(s, "layout.columns", R"({"count": 2, "apply": "selection"})"));
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"one", "two", "", "three"}));
    EXPECT_EQ(section_keys(s), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(sections(s)[0].columns.count, 2u);
  }
  // When the last selected paragraph already ends a section, no break is made;
  // a selection that is a whole section gets no break at all.
  {
    Session s(doc_with_sections({"one", "two", "three"}, {1}));
    // Block 1 already ends a section, so stopping at offset 0 of block 2 must not add the empty
    // paragraph seen in the case above.
    s.state().selection = {at(0, 0), at(2, 0)};
    ASSERT_TRUE(run_layout(s, "layout.columns", R"({"count": 2, "apply": "selection"})"));
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(section_keys(s), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(sections(s)[0].columns.count, 2u);
    EXPECT_EQ(sections(s)[1].columns.count, 1u);
  }
}

}  // namespace
}  // namespace tavix::word
