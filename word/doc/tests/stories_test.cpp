// Story walks: paths, text, word counts, fields, content controls,
// bookmarks, text boxes, notes, style and object rewrites, permissions and
// fragments.
#include <gtest/gtest.h>

#include "word/doc/detail/controls.h"
#include "word/doc/tests/doc_builders.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word {
namespace {

using namespace testing;

// The marker that stands for an inline object in the text. It takes three bytes, so each object
// moves the following offsets by 3.
constexpr std::string_view M = "\xEF\xBF\xBC";

// A paragraph of text in which each '@' becomes the next of `objects`.
Paragraph with_objects(std::string_view text, std::vector<InlineObject> objects) {
  Paragraph p;
  std::size_t k = 0;
  for (char c : text) {
    if (c == '@') {
      // Appending keeps the objects in text order. Too few objects for the "@" signs make at()
      // throw.
      EXPECT_TRUE(p.insert_object(p.text.size(), objects.at(k++), CharProps{}));
    } else {
      // Text goes in one byte at a time, so it has to be ASCII; a longer character would be
      // inserted in pieces.
      EXPECT_TRUE(p.insert_text(p.text.size(), std::string(1, c), CharProps{}));
    }
  }
  return p;
}

SharedBlock SO(std::string_view text, std::vector<InlineObject> objects) {
  return Block::shared(with_objects(text, std::move(objects)));
}

InlineObject field_start(std::string instr) { return InlineObject::FieldStart{std::move(instr), false, false}; }
InlineObject field_end() { return InlineObject::FieldEnd{}; }
// Builds the start marker of a content control. With block set, the control wraps whole
// paragraphs, which changes where a caret may stand.
InlineObject control_start(ControlLock lock = ControlLock::Unlocked, bool block = false, std::string tag = "") {
  ContentControl c;
  c.lock = lock;
  c.block = block;
  c.tag = std::move(tag);
  return InlineObject::ControlStart{Boxed<ContentControl>::make(c)};
}
InlineObject control_end() { return InlineObject::ControlEnd{}; }

TEST(Walks, PathsBetweenAndText) {
  const Document d = doc_of({SP("a"), SP("b"), SP("c"), ST({{{"x"}, {"y", "z"}}, {{"u"}, {"v"}}}), SP("d")});
  // A path into a table is block, row, cell, then block inside the cell. The range includes both
  // end paragraphs whatever the offsets, and enters the table from the outside.
  EXPECT_EQ(d.paragraphs_in_range(at({1}, 0), at({3, 0, 0, 0}, 0)),
            (std::vector<IndexPath>{{1}, {2}, {3, 0, 0, 0}}));
  EXPECT_EQ(d.paragraphs_in_range(at({3, 0, 1, 1}, 0), at({4}, 0)),
            (std::vector<IndexPath>{{3, 0, 1, 1}, {3, 1, 0, 0}, {3, 1, 1, 0}, {4}}));
  // The two ends lie in different stories, and no range can join them.
  EXPECT_TRUE(d.paragraphs_in_range(at({0}, 0), {StoryRef::of_part(1), {0}, 0}).empty());
  EXPECT_EQ(d.body_paragraph_count(), 9u);
  // Paragraphs and rows end in a newline, cells are parted by a tab, and paragraphs within one
  // cell by a space. The last table below shows that no newline trails.
  EXPECT_EQ(d.story_text(StoryRef::body()), "a\nb\nc\nx\ty z\nu\tv\nd");
  const Document ends_with_table = doc_of({SP("a"), ST({{{"x"}, {"y"}}})});
  EXPECT_EQ(ends_with_table.story_text(StoryRef::body()), "a\nx\ty");
  EXPECT_EQ(d.story_text(StoryRef::of_part(3)), "");
}

TEST(Walks, CountWords) {
  // Punctuation alone is no word, while a number or a fraction sign is. An object marker and the
  // ideographic space both part words, and an unbroken run of Chinese characters counts as one.
  expect_results<std::string, std::uint64_t>(count_words, {
      {"Hello, world!", 2}, {"  - ;; --", 0}, {"3.14", 1}, {"", 0}, {std::string("a") + std::string(M) + "b", 2},
      {"caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87", 2}, {"x\xE3\x80\x80y", 2}, {"\xC2\xBD", 1},
  });
}

TEST(Walks, WordCountWithListLabels) {
  Document d;
  AbstractNum decimal;
  decimal.id = 0;
  decimal.levels.push_back(Level{});
  AbstractNum bullet;
  bullet.id = 1;
  Level b;
  b.format = NumFormat::Bullet;
  b.text = "\xE2\x80\xA2";
  bullet.levels.push_back(b);
  d.numbering.mut().abstracts = {decimal, bullet};
  // Each Num ties its id to an abstract list: 1 to the decimal one, 2 to the bullet one.
  d.numbering.mut().nums = {Num{1, 0, {}, {}}, Num{2, 1, {}, {}}};
  Paragraph p = P("one word");
  p.props.mut().numbering = NumRef{1, 0};
  d.body = {Block::shared(p)};
  // Two words of text plus the number label, which counts as a word. A bullet label does not, so
  // the next count is 2.
  EXPECT_EQ(d.body_word_count(), 3u);
  Block::make_private(d.body[0]).para()->props.mut().numbering = NumRef{2, 0};
  EXPECT_EQ(d.body_word_count(), 2u);
  // A part that does not exist has no words, which is no error.
  EXPECT_EQ(d.word_count(StoryRef::of_part(9)), 0u);
}

TEST(Walks, DeepTablesAreLeftOut) {
  SharedBlock b = ST({{{"deep"}}});
  // Each pass wraps the table once more, taking the text past the nesting limit. Reading and
  // counting must both leave it out, so only "top" is counted.
  for (int i = 0; i < 17; ++i) {
    Table t = T({{{}}});
    t.rows[0].cells[0].blocks = {b, SP("")};
    b = Block::shared(std::move(t));
  }
  const Document d = doc_of({b, SP("top")});
  EXPECT_EQ(d.story_text(StoryRef::body()).find("deep"), std::string::npos);
  EXPECT_EQ(d.body_word_count(), 1u);
}

TEST(Walks, ForEachParagraphMutMakesCellsPrivate) {
  const SharedBlock table = ST({{{"a"}, {"b"}}, {{"c"}, {"d"}}});
  SharedBlock copy = table;
  std::string order;
  Block::for_each_paragraph(*table, [&](const Paragraph& p) { order += p.text; });
  EXPECT_EQ(order, "abcd");
  // make_private separates only the table itself. The walk must also give each cell paragraph a
  // copy of its own, or the "!" would show up in the original table.
  Block::for_each_paragraph_mut(Block::make_private(copy), [](Paragraph& p) { p.text += "!"; });
  order.clear();
  Block::for_each_paragraph(*table, [&](const Paragraph& p) { order += p.text; });
  EXPECT_EQ(order, "abcd");
  order.clear();
  Block::for_each_paragraph(*copy, [&](const Paragraph& p) { order += p.text; });
  EXPECT_EQ(order, "a!b!c!d!");
}

// ---------------------------------------------------------------------------
// Fields

TEST(Fields, NestedAcrossParagraphsAndOrphans) {
  Document d = doc_of({SO("@a@b", {field_start("A"), field_start("B")}), SP("mid"), SO("@c@", {field_end(), field_end()}),
                       ST({{{"x"}}}), SP("")});
  // Ranges are listed by where they start, outer before inner, although B is closed first: its end
  // is at offset 0 of the third paragraph and that of A at 4.
  const auto ranges = d.field_ranges(StoryRef::body());
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].instr, "A");
  EXPECT_EQ(ranges[0].level, 0u);
  EXPECT_EQ(ranges[0].start, at({0}, 0));
  EXPECT_EQ(ranges[0].end, at({2}, 4));
  EXPECT_EQ(ranges[1].instr, "B");
  EXPECT_EQ(ranges[1].level, 1u);
  EXPECT_FALSE(d.has_orphan_field_markers());

  // An end in a cell does not close a start outside the table.
  Document e = doc_of({SO("@", {field_start("X")}), Block::shared(T({{{}}})), SP("")});
  Block::make_private(e.body[1]).table()->rows[0].cells[0].blocks = {SO("a@b@", {field_end(), field_end()})};
  EXPECT_TRUE(e.has_orphan_field_markers());
  const FieldMarkers m = collect_field_markers(StoryRef::body(), e.body);
  // Pairing is done separately inside each cell, so both ends in the cell and the start outside
  // remain. The markers of the cell are listed first.
  ASSERT_EQ(m.unpaired.size(), 3u);
  EXPECT_EQ(m.unpaired[0], (UnpairedMarker{{1, 0, 0, 0}, 1}));
  EXPECT_EQ(m.unpaired[2], (UnpairedMarker{{0}, 0}));
  // Two of the three sit in one paragraph, at 1 and 5. Removing the first moves the second by
  // three bytes, so the removal has to allow for that.
  EXPECT_EQ(e.remove_orphan_field_markers(), 3u);
  EXPECT_EQ(e.remove_orphan_field_markers(), 0u);
  EXPECT_EQ(text_at(e, StoryRef::body(), {1, 0, 0, 0}), "ab");
  EXPECT_DOC_OK(e);
}

TEST(Fields, SkipFieldEnds) {
  const Document d = doc_of({SO("a@@b", {field_end(), field_end()})});
  // Two end markers follow one another at 1 and 4, and the position moves past both to 7. A
  // position that is not at a marker, or not in the document, comes back as given.
  EXPECT_EQ(d.skip_field_ends(at({0}, 1)).off, 7u);
  EXPECT_EQ(d.skip_field_ends(at({0}, 0)).off, 0u);
  EXPECT_EQ(d.skip_field_ends(at({5}, 1)), at({5}, 1));
}

// ---------------------------------------------------------------------------
// Content controls

TEST(Controls, RangesContainmentAndSelection) {
  // A: @0 .. end at [1]; B nested inside A, within paragraph 0.
  Document d = doc_of({SO("@x@yz@", {control_start(ControlLock::Unlocked, false, "A"),
                                     control_start(ControlLock::ContentLocked, false, "B"), control_end()}),
                       SO("w@", {control_end()})});
  // In the first paragraph the start of A is at 0, "x" at 3, the start of B at 4, "yz" at 7 and
  // the end of B at 9. The end of A is at 1 in the second paragraph.
  const auto controls = d.story_controls(StoryRef::body());
  ASSERT_EQ(controls.size(), 2u);
  EXPECT_EQ(controls[0].control.tag, "B");  // inner closes first
  EXPECT_EQ(controls[0].level, 1u);
  EXPECT_EQ(controls[1].control.tag, "A");
  EXPECT_EQ(controls[1].end, at({1}, 1));
  // A control begins behind its start marker and reaches up to its end marker: offset 0 is
  // outside, 3 is inside, and so is the position right before the end.
  EXPECT_FALSE(controls[1].contains(at({0}, 0)));
  EXPECT_TRUE(controls[1].contains(at({0}, 3)));
  EXPECT_TRUE(controls[1].contains(at({1}, 1)));
  EXPECT_FALSE(controls[1].contains({StoryRef::of_part(1), {0}, 3}));
  // Both controls contain this position, and the inner one is returned.
  EXPECT_EQ(d.control_at(at({0}, 8))->control.tag, "B");
  EXPECT_EQ(d.control_at(at({0}, 3))->control.tag, "A");
  EXPECT_EQ(d.control_at(at({1}, 0))->control.tag, "A");
  EXPECT_FALSE(d.control_at(at({0}, 0)));
  // B has locked content, so only A counts as editable.
  EXPECT_EQ(d.editable_control_count(), 1u);
  EXPECT_EQ(d.control_text(controls[1]), "xyz\nw");  // control markers show nothing
  EXPECT_EQ(d.control_text(controls[0]), "yz");
}

TEST(Controls, UnpairedMarkersMakeNoRange) {
  // The markers are end at 0, start at 4, end at 8 and start at 12. Only the middle two form a
  // pair; an end before any start and a start without an end are passed over.
  const Document d = doc_of({SO("@a@b@c@", {control_end(), control_start(), control_end(), control_start()})});
  const auto controls = d.story_controls(StoryRef::body());
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(controls[0].start.off, 4u);
  EXPECT_FALSE(d.control_at(at({0}, 0)));
  EXPECT_TRUE(d.story_controls(StoryRef::of_part(4)).empty());
}

TEST(Controls, BlockLevelPositionsAndMarkerRemoval) {
  Document d = doc_of({SO("@@ab@@", {control_start(ControlLock::Unlocked, true), control_start(ControlLock::Unlocked, true),
                                     control_end(), control_end()})});
  // The start markers are at 0 and 3 and the end markers at 8 and 11. A position among the starts
  // moves forward to 6, and one behind the ends moves back to 8, so it stays between the markers.
  EXPECT_EQ(d.adjust_pos_for_block_controls(at({0}, 0)).off, 6u);
  EXPECT_EQ(d.adjust_pos_for_block_controls(at({0}, 3)).off, 6u);
  EXPECT_EQ(d.adjust_pos_for_block_controls(at({0}, 6)).off, 6u);
  EXPECT_EQ(d.adjust_pos_for_block_controls(at({0}, 14)).off, 8u);
  const Document inline_first = doc_of({SO("@ab", {control_start()})});
  // The control is not block level, so a position before it is left alone.
  EXPECT_EQ(inline_first.adjust_pos_for_block_controls(at({0}, 0)).off, 0u);

  // Takes the outer start at 0 and the outer end at 11. The third position names no paragraph and
  // is not counted.
  EXPECT_EQ(d.remove_control_markers(StoryRef::body(), {at({0}, 0), at({0}, 11), at({9}, 0)}, {}), 2u);
  EXPECT_EQ(text_at(d, StoryRef::body(), {0}), std::string(M) + "ab" + std::string(M));
  Table t = T({{{"x"}}});
  // A control around a whole table has no marker in any text. The table holds the opened controls
  // as a list and the closings as a count.
  t.controls.open.push_back(Boxed<ContentControl>::make(ContentControl{}));
  t.controls.close = 1;
  d.body = {Block::shared(t), SP("")};
  // The entries give a path, an index and whether an opening is meant. Index 5 does not exist, so
  // two are removed.
  EXPECT_EQ(d.remove_control_markers(StoryRef::body(), {}, {{{0}, 0, true}, {{0}, 0, false}, {{0}, 5, true}}), 2u);
  EXPECT_TRUE(d.body[0]->table()->controls.open.empty());
  EXPECT_EQ(d.body[0]->table()->controls.close, 0u);
}

TEST(Controls, MarkersPairingAndFragmentRepair) {
  const BlockList blocks = {SO("@@x@@", {control_start(), control_start(), control_end(), control_end()})};
  const auto markers = collect_control_markers(blocks);
  const ControlPairing pairing = pair_control_markers(markers);
  ASSERT_EQ(pairing.pairs.size(), 2u);
  // The numbers are places in the marker list, not text offsets. Pairs come in the order they
  // close, so the inner one, opened by marker 1, is first.
  EXPECT_EQ(pairing.pairs[0].start, 1u);
  EXPECT_EQ(pairing.pairs[0].depth, 1u);
  EXPECT_EQ(pairing.pairs[1].start, 0u);
  EXPECT_TRUE(pairing.unmatched.empty());

  std::vector<Block> lone{Block(with_objects("a@b", {control_end()})), Block(with_objects("@c@", {control_start(), control_end()}))};
  repair_fragment_controls(lone);
  // The lone end is dropped and its text kept, while the complete pair in the next block survives.
  EXPECT_EQ(lone[0].para()->text, "ab");
  EXPECT_EQ(lone[1].para()->objects.size(), 2u);

  int seen = 0;
  Table t = T({{{"x"}}});
  t.controls.open.push_back(Boxed<ContentControl>::make(ContentControl{}));
  for_each_content_control({Block::shared(t), blocks[0]}, [&](const ContentControl&) { ++seen; });
  // One control belongs to the table and two come from the start markers of the paragraph; end
  // markers add nothing.
  EXPECT_EQ(seen, 3);
}

// ---------------------------------------------------------------------------
// Bookmarks, text boxes, reachability

InlineObject shape_with_story(std::optional<std::uint32_t> story, float w = 10, float h = 20) {
  InlineObject::Shape s;
  // The id of the part that holds the text of the shape; nullopt makes a shape without a text box.
  s.story = story;
  s.w = w;
  s.h = h;
  return s;
}

TEST(Bookmarks, BodyOnlyWithCellPaths) {
  Document d = doc_of({SO("ab@", {InlineObject::BookmarkStart{"one"}}), Block::shared(T({{{}}})), SP("")});
  Block::make_private(d.body[1]).table()->rows[0].cells[0].blocks = {SO("@", {InlineObject::BookmarkStart{"two"}})};
  d.parts[1] = Part{PartKind::header, {SO("@", {InlineObject::BookmarkStart{"head"}})}, {}};
  // The bookmark in the header is left out, and the one in the table is reported with its full
  // cell path.
  EXPECT_EQ(d.bookmarks(), (std::vector<Bookmark>{{"one", at({0}, 2)}, {"two", at({1, 0, 0, 0}, 0)}}));
}

TEST(TextBoxes, Chains) {
  const auto box = [](std::optional<std::uint32_t> next) {
    Part p{PartKind::textBox, {SP("")}, {}};
    p.body.next = next;
    return p;
  };
  Document d;
  d.parts[4] = box(5);
  d.parts[5] = box(6);
  d.parts[6] = box(std::nullopt);
  d.parts[9] = box(std::nullopt);
  using Chains = std::vector<std::vector<std::uint32_t>>;
  // A chain starts at a box that no other box names as next. Box 9 links to nothing and is linked
  // by nothing, so it is no chain.
  EXPECT_EQ(d.text_box_chains(), (Chains{{4, 5, 6}}));
  EXPECT_EQ(d.text_box_chain_of(5), (std::vector<std::uint32_t>{4, 5, 6}));
  EXPECT_FALSE(d.text_box_chain_of(9));

  Document two;
  two.parts[4] = box(5);
  two.parts[5] = box(std::nullopt);
  two.parts[6] = box(5);
  // Boxes 4 and 6 both name 5, but a box can belong to one chain only; the lower id gets it, and 6
  // is left with no chain.
  EXPECT_EQ(two.text_box_chains(), (Chains{{4, 5}}));

  Document ring;
  ring.parts[4] = box(5);
  ring.parts[5] = box(4);
  // In a ring each box has one before it, so there is no first box to start from, and the walk
  // must not loop.
  EXPECT_TRUE(ring.text_box_chains().empty());

  Document longer;
  for (std::uint32_t i = 1; i <= 300; ++i) longer.parts[i] = box(i < 300 ? std::optional<std::uint32_t>(i + 1) : std::nullopt);
  ASSERT_EQ(longer.text_box_chains().size(), 1u);
  // A chain is cut at 256 boxes.
  EXPECT_EQ(longer.text_box_chains()[0].size(), 256u);
}

TEST(TextBoxes, AnchorSizesReachAndOrphans) {
  Document d = doc_of({SO("0123456789@", {shape_with_story(3, 40, 30)})});
  d.parts[3] = Part{PartKind::textBox, {SO("@", {shape_with_story(7)})}, {}};
  d.parts[7] = Part{PartKind::textBox, {SO("@", {InlineObject::NoteRef{NoteKind::Footnote, 8, ""}})}, {}};
  // Footnote 8 points back at text box 3, which would make an endless walk if the kind of the part
  // were not checked.
  d.parts[8] = Part{PartKind::footnote, {SO("@", {InlineObject::NoteRef{NoteKind::Footnote, 3, ""}})}, {}};
  d.parts[10] = Part{PartKind::textBox, {SO("@", {shape_with_story(11)})}, {}};
  d.parts[11] = Part{PartKind::textBox, {SP("orphan")}, {}};
  d.parts[10].body.next = 11;
  // Part 11 is named as the next box of 3, but its only shape is inside part 10, which no shape
  // anchors.
  d.parts[3].body.next = 11;
  // The marker begins at offset 10; the anchor given is the position behind it, 13.
  EXPECT_EQ(d.text_box_anchor(3), at({0}, 13));
  EXPECT_FALSE(d.text_box_anchor(99));
  const auto sizes = d.text_box_sizes({3, 7});
  EXPECT_EQ(sizes.at(3), std::make_pair(40.f, 30.f));
  // The shape for box 7 is inside box 3, so the search for sizes goes into nested boxes.
  EXPECT_EQ(sizes.at(7), std::make_pair(10.f, 20.f));
  EXPECT_EQ(d.text_box_note_refs(3), (std::vector<std::uint32_t>{8}));
  EXPECT_EQ(d.block_note_refs(d.body), (std::vector<std::uint32_t>{8}));
  // A note reference naming a text box is not followed.
  EXPECT_EQ(d.parts_reachable_from_body(),
            (std::vector<StoryRef>{StoryRef::body(), StoryRef::of_part(3), StoryRef::of_part(7), StoryRef::of_part(8)}));

  d.remove_orphan_text_boxes();
  // Part 10 has no anchor and 11 is anchored only from 10, so both go. The link from 3 does not
  // save 11 and must be cleared, or it would name a part that is gone.
  EXPECT_FALSE(d.parts.contains(10));
  EXPECT_FALSE(d.parts.contains(11));
  EXPECT_TRUE(d.parts.contains(7));
  EXPECT_FALSE(d.parts.at(3).body.next);
  // With nothing to remove, the part map an earlier copy (an undo step)
  // shares stays shared.
  const Document before = d;
  d.remove_orphan_text_boxes();
  EXPECT_TRUE(d.parts.shares_with(before.parts));
}

TEST(TextBoxes, GuardLimits) {
  TextBoxGuard g;
  EXPECT_TRUE(g.enter(1));
  // A box that is already being walked is refused, which stops a box that contains itself.
  EXPECT_FALSE(g.enter(1));
  EXPECT_TRUE(g.enter(2));
  EXPECT_TRUE(g.enter(3));
  EXPECT_TRUE(g.enter(4));
  EXPECT_FALSE(g.enter(5));  // a fifth nested box
  // Only accepted entries need a leave. Four were accepted, so three calls go back to the
  // outermost box.
  g.leave();
  g.leave();
  g.leave();
  // Boxes 2, 3 and 4 already count towards the limit on nested entries; leaving them does not give
  // their share back.
  int accepted = 3;
  for (std::uint32_t i = 100; i < 200; ++i) {
    if (g.enter(i)) {
      ++accepted;
      g.leave();
    }
  }
  EXPECT_EQ(accepted, 3 + 61);  // 64 nested entries under one outermost box
  g.leave();
  // Leaving the outermost box resets the count, so a new walk can begin.
  EXPECT_TRUE(g.enter(500));
}

// ---------------------------------------------------------------------------
// Notes, styles, objects, permissions

Paragraph note_ref_run(std::uint32_t id, NoteKind kind, std::string style) {
  Paragraph p;
  CharProps props;
  props.style = std::move(style);
  EXPECT_TRUE(p.insert_text(0, "x", CharProps{}));
  // The reference has a style and the text before it has none, so it sits in a run of its own, the
  // last one.
  EXPECT_TRUE(p.insert_object(1, InlineObject::NoteRef{kind, id, ""}, props));
  return p;
}

TEST(Notes, ConvertFootnotesToEndnotesAndBack) {
  Document d = doc_of({Block::shared(note_ref_run(2, NoteKind::Footnote, "FootnoteReference")),
                       Block::shared(note_ref_run(3, NoteKind::Footnote, "Other")),
                       Block::shared(note_ref_run(4, NoteKind::Endnote, "EndnoteReference")), SP("plain")});
  const auto note = [](PartKind k, std::string style) {
    Paragraph p = P("text");
    p.props.mut().style = std::move(style);
    return Part{k, {Block::shared(p)}, {}};
  };
  d.parts[2] = note(PartKind::footnote, "FootnoteText");
  d.parts[3] = note(PartKind::footnote, "FootnoteText");
  d.parts[4] = note(PartKind::endnote, "EndnoteText");
  const Document before = d;
  // The first flag turns footnotes into endnotes and the second does the reverse. The endnote
  // already there is neither changed nor counted.
  EXPECT_EQ(d.convert_notes(true, false), 2u);
  EXPECT_EQ(d.parts[2].kind, PartKind::endnote);
  EXPECT_EQ(d.parts[4].kind, PartKind::endnote);
  EXPECT_EQ(d.parts[2].blocks[0]->para()->props->style, "EndnoteText");
  // The kind is stored both in the part and in the reference, and the two have to change together.
  EXPECT_EQ(d.body[0]->para()->objects[0].as<InlineObject::NoteRef>()->kind, NoteKind::Endnote);
  EXPECT_EQ(d.body[0]->para()->runs.back().props->style, "EndnoteReference");
  // Only the built-in note styles are swapped; any other style stays.
  EXPECT_EQ(d.body[1]->para()->runs.back().props->style, "Other");
  EXPECT_EQ(d.body[2], before.body[2]);  // untouched blocks stay shared
  EXPECT_EQ(d.body[3], before.body[3]);
  EXPECT_EQ(d.convert_notes(false, false), 0u);
  // Swapping both kinds twice restores every kind and style.
  d = before;
  // Both directions have to be decided from the old kinds. Done one after the other, the new
  // endnotes would be turned straight back into footnotes.
  EXPECT_EQ(d.convert_notes(true, true), 3u);
  EXPECT_EQ(d.parts[4].kind, PartKind::footnote);
  EXPECT_EQ(d.convert_notes(true, true), 3u);
  for (std::uint32_t id : {2u, 3u, 4u}) EXPECT_EQ(d.parts[id].kind, before.parts.at(id).kind);
  EXPECT_EQ(d.body[0]->para()->runs.back().props->style, "FootnoteReference");
  EXPECT_EQ(d.parts[2].blocks[0]->para()->props->style, "FootnoteText");
}

TEST(Notes, SwapStyle) {
  EXPECT_EQ(swap_note_style(std::string("FootnoteText")), "EndnoteText");
  EXPECT_EQ(swap_note_style(std::string("EndnoteReference")), "FootnoteReference");
  EXPECT_EQ(swap_note_style(std::string("Quote")), "Quote");
  // No style stays no style, and one unrelated to notes passes through unchanged.
  EXPECT_EQ(swap_note_style(std::nullopt), std::nullopt);
}

TEST(Rewrites, ReplaceStyleUses) {
  Paragraph both = P("b");
  both.props.mut().style = "Gone";
  both.runs[0].props.mut().style = "Gone";
  Paragraph other = P("c");
  other.props.mut().style = "Gone";
  Document d = doc_of({Block::shared(both), ST({{{"x"}}}), Block::shared(other), SP("d")});
  Block::make_private(d.body[1]).table()->rows[0].cells[0].blocks[0] = Block::shared(other);
  Paragraph head = P("h");
  // The style on the paragraph mark is a use as well, and parts are searched like the body.
  head.mark.mut().style = "Gone";
  d.parts[1] = Part{PartKind::header, {Block::shared(head)}, {}};
  const Document before = d;
  // Four paragraphs: two in the body, one in the cell and one in the header. The first names the
  // style twice but counts once.
  EXPECT_EQ(d.replace_style_uses("Gone", std::string("Kept")), 4u);
  EXPECT_EQ(d.body[0]->para()->props->style, "Kept");
  EXPECT_EQ(d.body[0]->para()->runs[0].props->style, "Kept");
  EXPECT_EQ(d.parts[1].blocks[0]->para()->mark->style, "Kept");
  EXPECT_EQ(d.body[3], before.body[3]);
  // The earlier copy shared these blocks and must still show the old style.
  EXPECT_EQ(before.body[0]->para()->props->style, "Gone");
  Document e = before;
  EXPECT_EQ(e.replace_style_uses("Gone", std::nullopt), 4u);
  EXPECT_FALSE(e.body[2]->para()->props->style);
}

TEST(Rewrites, ForEachObjectMut) {
  Document d = doc_of({SO("@", {InlineObject::BookmarkStart{"a"}}), SP("b")});
  const Document before = d;
  // The first function only looks and returns a value for objects to change; the second writes.
  // With no value returned, no block needs to be copied.
  d.for_each_object_mut([](const InlineObject&) { return std::nullopt; }, [](InlineObject&, std::uint64_t) {});
  EXPECT_EQ(d.body[0], before.body[0]);
  d.for_each_object_mut(
      [](const InlineObject& o) -> std::optional<std::uint64_t> {
        if (o.is<InlineObject::BookmarkStart>()) return 7;
        return std::nullopt;
      },
      [](InlineObject& o, std::uint64_t v) { o.as<InlineObject::BookmarkStart>()->name = std::to_string(v); });
  EXPECT_EQ(d.body[0]->para()->objects[0].as<InlineObject::BookmarkStart>()->name, "7");
  EXPECT_EQ(before.body[0]->para()->objects[0].as<InlineObject::BookmarkStart>()->name, "a");
  EXPECT_EQ(d.body[1], before.body[1]);
}

TEST(Rewrites, PermissionRanges) {
  const auto start = [](std::uint32_t id) { return InlineObject::PermStart{id, std::string("everyone"), std::nullopt}; };
  const auto end = [](std::uint32_t id) { return InlineObject::PermEnd{id}; };
  Document d = doc_of({SO("a@b@@", {start(5), start(1), start(2)}), SP("x"), SO("@c@", {end(1), end(2)}), SP("y"),
                       SO("z@", {end(5)}), SO("@tail", {start(9)})});
  const auto ranges = d.permission_ranges();
  // Starts and ends are matched by id, not by nesting: range 1 opens before 2 and also closes
  // before it, and 5 spans both. The list follows the starts.
  ASSERT_EQ(ranges.size(), 4u);
  EXPECT_EQ(ranges[0].id, 5u);
  // The start marker is at 1 and the range begins behind it, at 4; the end is the position before
  // the end marker.
  EXPECT_EQ(ranges[0].start, at({0}, 4));
  EXPECT_EQ(ranges[0].end, at({4}, 1));
  EXPECT_EQ(ranges[1].end, at({2}, 0));
  EXPECT_EQ(ranges[2].end, at({2}, 4));
  EXPECT_EQ(ranges[3].end, at({5}, 7));  // the end of the story
  EXPECT_EQ(ranges[0].group, "everyone");
}

// ---------------------------------------------------------------------------
// Fragments

TEST(Fragments, FromTextAndText) {
  // Even empty text gives one paragraph.
  EXPECT_EQ(Fragment::from_text("").blocks.size(), 1u);
  EXPECT_EQ(Fragment::from_text("a\nb").blocks.size(), 2u);
  // The pair "\r\n" is a single break and leaves no "\r" in the text. The break at the end opens a
  // second, empty paragraph.
  const Fragment f = Fragment::from_text("a\r\n");
  ASSERT_EQ(f.blocks.size(), 2u);
  EXPECT_EQ(f.blocks[0].para()->text, "a");
  EXPECT_EQ(fragment_text(Fragment::from_text("one\ntwo")), "one\ntwo");
  EXPECT_EQ(Document::from_fragment(f).body.size(), 2u);
}

TEST(Fragments, SingleEquation) {
  InlineObject::Equation eq;
  eq.linear = "x^2";
  eq.display = true;
  const auto frag = [](std::vector<Block> b) { return Fragment{std::move(b), {}}; };
  // Spaces around the equation are allowed. A second equation, any other text, a table or no
  // equation at all gives no result.
  const Fragment one = frag({Block(with_objects("  @ ", {eq}))});
  const auto r = one.single_equation();  // views into `one`
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, "x^2");
  EXPECT_TRUE(r->second);
  EXPECT_FALSE(frag({Block(with_objects("@@", {eq, eq}))}).single_equation());
  EXPECT_FALSE(frag({Block(with_objects("@a", {eq}))}).single_equation());
  EXPECT_FALSE(frag({Block(T({{{"x"}}}))}).single_equation());
  EXPECT_FALSE(frag({Block(P("  "))}).single_equation());
}

TEST(Fragments, AppendRenumbersPartsAndClosesWithAParagraph) {
  Fragment r{{Block(P("A")), Block(P(""))}, {}};
  r.parts[1] = Part{PartKind::textBox, {SP("")}, {}};
  r.parts[7] = Part{PartKind::textBox, {SP("")}, {}};
  Fragment o{{Block(with_objects("B@", {shape_with_story(1)})), Block(with_objects("@", {shape_with_story(2)}))}, {}};
  o.parts[1] = Part{PartKind::textBox, {SP("one")}, {}};
  o.parts[2] = Part{PartKind::textBox, {SO("@", {shape_with_story(1)})}, {}};
  r.append(std::move(o));
  // The empty last paragraph of the receiver gives way to the new blocks, and a fresh empty one
  // closes the result: "A", "B" with its shape, the second shape, and the empty one.
  ASSERT_EQ(r.blocks.size(), 4u);
  EXPECT_EQ(r.blocks[0].para()->text, "A");
  // The highest id in use is 7, so the new parts 1 and 2 become 8 and 9. Filling the gap after 1
  // is not attempted.
  EXPECT_EQ(r.blocks[1].para()->objects[0].as<InlineObject::Shape>()->story, 8u);
  EXPECT_EQ(r.blocks[2].para()->objects[0].as<InlineObject::Shape>()->story, 9u);
  EXPECT_TRUE(r.blocks[3].para()->text.empty());
  // References inside the added parts are renumbered too: old part 2 held a shape naming 1, and
  // must now name 8.
  EXPECT_EQ(r.parts.at(9).blocks[0]->para()->objects[0].as<InlineObject::Shape>()->story, 8u);

  Fragment empty{{Block(P(""))}, {}};
  empty.append(Fragment{{Block(P("B"))}, {}});
  // Here the empty paragraph is the only block of the receiver, so it is kept, and "B" and the
  // closing paragraph follow it.
  ASSERT_EQ(empty.blocks.size(), 3u);
  EXPECT_EQ(empty.blocks[1].para()->text, "B");

  Fragment unchanged{{Block(P("A"))}, {}};
  Fragment no_blocks;
  no_blocks.parts[1] = Part{};
  // A fragment without blocks adds nothing, not even its part, which no block could refer to.
  unchanged.append(std::move(no_blocks));
  EXPECT_EQ(unchanged.blocks.size(), 1u);
  EXPECT_TRUE(unchanged.parts.empty());

  // At the top of the id range: the one id left is taken, the story after
  // it is left out, and the receiver's story keeps its id and its text.
  Fragment high{{Block(P("A"))}, {}};
  high.parts[UINT32_MAX - 1] = Part{PartKind::textBox, {SP("mine")}, {}};
  Fragment two{{Block(with_objects("@@", {shape_with_story(3), shape_with_story(5)}))}, {}};
  two.parts[3] = Part{PartKind::textBox, {SP("three")}, {}};
  two.parts[5] = Part{PartKind::textBox, {SP("five")}, {}};
  high.append(std::move(two));
  ASSERT_EQ(high.parts.size(), 2u);
  EXPECT_EQ(high.parts.at(UINT32_MAX - 1).blocks[0]->para()->text, "mine");
  // Part 3 gets the last free id. For part 5 the next number would wrap round, so it is dropped
  // rather than overwriting another story.
  EXPECT_EQ(high.parts.at(UINT32_MAX).blocks[0]->para()->text, "three");
  Fragment full{{Block(P("A"))}, {}};
  full.parts[UINT32_MAX] = Part{PartKind::textBox, {SP("mine")}, {}};
  Fragment one{{Block(with_objects("@", {shape_with_story(1)}))}, {}};
  one.parts[1] = Part{PartKind::textBox, {SP("one")}, {}};
  full.append(std::move(one));
  ASSERT_EQ(full.parts.size(), 1u);
  EXPECT_EQ(full.parts.at(UINT32_MAX).blocks[0]->para()->text, "mine");
}

// Pictures that two fragments name alike but hold differently stay apart,
// in the receiver and in a document the result goes into; alike bytes under
// one name stay one picture.
TEST(Fragments, PicturesKeepTheirOwnBytesAcrossAppendAndInsert) {
  const auto picture = [](std::string name) {
    InlineObject::Image image;
    image.media = std::move(name);
    return InlineObject(std::move(image));
  };
  // Each call makes a separate buffer, so two calls with the same numbers are equal in content but
  // not in address.
  const auto bytes = [](std::vector<std::uint8_t> b) { return std::make_shared<const std::vector<std::uint8_t>>(std::move(b)); };
  const MediaBytes red = bytes({1}), green = bytes({2}), blue = bytes({3});
  Fragment r{{Block(with_objects("@", {picture("image1.png")})), Block(P(""))}, {}};
  r.media = {{"image1.png", red}, {"image2.png", blue}};
  InlineObject::Group group;
  group.children.push_back(GroupChild{0, 0, picture("image1.png")});
  Fragment o{{Block(with_objects("@@", {picture("image1.png"), picture("image2.png")})),
              Block(with_objects("@", {InlineObject(group)}))},
             {}};
  o.parts[1] = Part{PartKind::textBox, {SO("@", {picture("image1.png")})}, {}};
  // "image1.png" has other bytes than in the receiver. "image2.png" has the same bytes in another
  // buffer, so the match has to compare content.
  o.media = {{"image1.png", green}, {"image2.png", bytes({3})}};
  r.append(std::move(o));
  const auto name_in = [](const Block& b, std::size_t i) { return b.para()->objects[i].as<InlineObject::Image>()->media; };
  ASSERT_EQ(r.blocks.size(), 4u);
  EXPECT_EQ(name_in(r.blocks[0], 0), "image1.png");
  // The new name must reach each place that used the old one: the paragraph, the picture inside
  // the group and the one in the text box part.
  const std::string renamed = name_in(r.blocks[1], 0);
  EXPECT_NE(renamed, "image1.png");
  EXPECT_EQ(r.media.at(renamed), green);
  EXPECT_EQ(name_in(r.blocks[1], 1), "image2.png");  // the same bytes
  EXPECT_EQ(r.blocks[2].para()->objects[0].as<InlineObject::Group>()->children[0].obj.as<InlineObject::Image>()->media,
            renamed);
  ASSERT_EQ(r.parts.size(), 1u);
  EXPECT_EQ(name_in(*r.parts.begin()->second.blocks[0], 0), renamed);
  // Red, blue and the renamed green; the second copy of blue added no entry.
  EXPECT_EQ(r.media.size(), 3u);

  // Into a document whose "image1.png" is yet another picture.
  Document d = Document::from_plain_text("x");
  d.media["image1.png"] = bytes({9});
  ASSERT_TRUE(d.insert_fragment(Pos{StoryRef::body(), IndexPath{0}, 1}, r));
  // Collects the bytes each body picture really shows by looking its name up in the document, so
  // the test does not depend on which names were chosen.
  std::vector<std::vector<std::uint8_t>> shown;
  for (const SharedBlock& b : d.body) {
    for (const InlineObject& o : b->para()->objects) {
      if (const auto* image = o.as<InlineObject::Image>()) shown.push_back(*d.media.at(image->media));
    }
  }
  EXPECT_EQ(shown, (std::vector<std::vector<std::uint8_t>>{{1}, {2}, {3}}));
  // The picture the document already had keeps its name and bytes; the inserted ones have to move
  // to other names.
  EXPECT_EQ(*d.media.at("image1.png"), std::vector<std::uint8_t>{9});
  EXPECT_EQ(r.media.at("image1.png"), red);  // the fragment is left as it was
}

}  // namespace
}  // namespace tavix::word
