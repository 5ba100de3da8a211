/*
 * Exercises the numbering of footnotes and endnotes, first through the number table and then
 * through the text painted on laid-out pages. The helpers build a note part and put its reference
 * in a paragraph or a text box, so the order of the references in the document decides the
 * numbers. number_body_notes turns those references into a table keyed by note id. Numbering that
 * restarts on each page also needs the page of each reference, which is known only after a layout;
 * footnote_reference_pages reads it back from the finished pages. The page tests search a string
 * of glyph runs joined by bars.
 */
#include <gtest/gtest.h>

#include "word/layout/display.h"
#include "word/layout/notes.h"
#include "word/layout/pages.h"
#include "word/layout/tests/layout_fixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tavix::word::layout {
namespace {

using test::para;
using test::serif;
using test::small_pages;

// A new note whose text is its own label (or mark) and " nota"; returns its id.
std::uint32_t new_note(Document& doc, NoteKind kind = NoteKind::Footnote, const std::string& custom = {}) {
  Paragraph own = para("", 9);
  InlineObject mark;
  // The id 0 only holds the place: the real one does not exist until the part is added below, and
  // the part's text has to name that very id.
  mark.v = InlineObject::NoteRef{kind, 0, custom};
  // The part starts with no blocks because its paragraph must refer to the id this call returns.
  // The blocks are filled in at the end, once the label knows its note.
  const std::uint32_t id =
      doc.add_part_id(kind == NoteKind::Footnote ? PartKind::footnote : PartKind::endnote, BlockList{});
  std::get<InlineObject::NoteRef>(mark.v).id = id;
  (void)own.insert_object(0, std::move(mark), serif(9));
  (void)own.insert_text(own.text.size(), " nota", serif(9));
  // The paragraph is moved into the part last, after both insertions. Anything added to `own`
  // after this line would not reach the note.
  doc.parts.at(id).blocks = BlockList{Block::shared(std::move(own))};
  return id;
}

// Appends a reference to the note `id` at the end of a paragraph.
void append_note_ref(Paragraph& p, std::uint32_t id, NoteKind kind = NoteKind::Footnote, std::string custom = {},
                     const CharProps& props = serif()) {
  InlineObject ref;
  ref.v = InlineObject::NoteRef{kind, id, std::move(custom)};
  (void)p.insert_object(p.text.size(), std::move(ref), props);
}

// Appends a note reference at the end of a body paragraph; returns the note's id.
std::uint32_t add_note(Document& doc, std::uint32_t block, NoteKind kind = NoteKind::Footnote,
                       std::string custom = {}, const CharProps& props = serif()) {
  const std::uint32_t id = new_note(doc, kind, custom);
  // `custom` is moved only here, on its last use; new_note above still needs it for the note's own
  // label, so the two calls cannot change places.
  append_note_ref(*Block::make_private(doc.body[block]).para(), id, kind, std::move(custom), props);
  return id;
}

// An 80 x 30 text box reading "dentro" followed by a reference to a new
// note; returns the shape, the note's id in `note`.
InlineObject::Shape box_with_note(Document& doc, std::uint32_t& note) {
  // The note is made before the box's text, since the reference inside the box needs its id. The
  // caller puts the returned shape into a paragraph itself; until then the note is not referenced
  // from the body.
  note = new_note(doc);
  Paragraph inside = para("dentro");
  append_note_ref(inside, note);
  InlineObject::Shape shape;
  shape.w = 80;
  shape.h = 30;
  shape.story = doc.add_part_id(PartKind::textBox, BlockList{Block::shared(std::move(inside))});
  return shape;
}

// Ends the section after `block` with the given note numbering of footnotes.
void end_section(Document& doc, std::uint32_t block, NoteProps footnotes) {
  // Starting from a copy of the last section keeps its page setup, so the two sections differ in
  // nothing but their footnote numbering. Set last_section up before calling this if the earlier
  // section is to share the change.
  SectionProps s = doc.last_section;
  s.footnote_pr = footnotes;
  Block::make_private(doc.body[block]).para()->section = s;
}

// Joins the painted glyph runs in display order, with a bar after each run. A search for "|1|"
// therefore matches a run that is exactly "1", while two references side by side in one format
// come out as one run, such as "A*".
std::string page_text(const Document& doc, const LayoutPage& page) {
  std::string text;
  for (const auto& item : build_page_display_list(doc, page, {}))
    if (const auto* g = std::get_if<display::GlyphRun>(&item.v)) text += g->text + "|";
  return text;
}

// The note in block 2 is the one that tells the rules apart, as it is the first after the section
// break. Carried on from 1, 2 it gets 3; carried on from a start of 3 it gets 5; restarted by a
// section that starts at 5 it gets 5 in Roman numerals.
TEST(NoteNumbers, RestartRulesAcrossSections) {
  struct Case {
    const char* name;
    NoteProps first, second;  // of the two sections
    std::vector<std::uint32_t> numbers;  // of notes in blocks 0, 0, 2 (block 1 has none)
    NumFormat last_format;
  };
  NoteProps each_sect;
  each_sect.num_restart = NoteRestart::EachSect;
  NoteProps each_sect_from_5 = each_sect;
  each_sect_from_5.num_start = 5;
  each_sect_from_5.num_fmt = NumFormat::LowerRoman;
  // Only the start is set, so the restart rule stays at its default. The second section then
  // ignores its own start and goes on after 3, 4.
  NoteProps from_3;
  from_3.num_start = 3;
  const Case cases[] = {
      {"continuous", {}, {}, {1, 2, 3}, NumFormat::Decimal},
      {"continuous from the first section's start", from_3, {}, {3, 4, 5}, NumFormat::Decimal},
      {"each section restarts at the later section's start", each_sect, each_sect_from_5, {1, 2, 5},
       NumFormat::LowerRoman},
  };
  for (const auto& c : cases) {
    Document doc = small_pages({para("uno"), para("due"), para("tre")});
    doc.last_section.footnote_pr = c.second;
    const std::uint32_t a = add_note(doc, 0), b = add_note(doc, 0), d = add_note(doc, 2);
    // The break follows block 1, so blocks 0 and 1 fall in section 0 and block 2 in section 1,
    // which takes its properties from last_section.
    end_section(doc, 1, c.first);
    const NoteNumberTable t = number_body_notes(doc, false, false);
    ASSERT_EQ(t.size(), 3u) << c.name;
    EXPECT_EQ(t.at(a).number, c.numbers[0]) << c.name;
    EXPECT_EQ(t.at(b).number, c.numbers[1]) << c.name;
    EXPECT_EQ(t.at(d).number, c.numbers[2]) << c.name;
    EXPECT_EQ(t.at(d).format, c.last_format) << c.name;
    // The ordinal counts notes through the whole body and ignores restarts: in the last case the
    // note shows 5 but is still the third.
    EXPECT_EQ(t.at(d).ordinal, 3u) << c.name;
    EXPECT_EQ(t.at(d).section, 1u) << c.name;
  }
}

TEST(NoteNumbers, KindsCountApartAndHiddenReferencesTakeNoNumber) {
  Document doc = small_pages({para("uno"), para("due")});
  // Character properties name a revision by its index in this list, so the order of the two pushes
  // matters: 0 is a plain deletion, 1 a removal with a move name, which counts as the source of a
  // move.
  doc.revisions.push_back(Revision{RevisionKind::remove, "A", "", std::nullopt});
  doc.revisions.push_back(Revision{RevisionKind::remove, "A", "", std::string("move1")});
  CharProps deleted = serif(), moved = serif(), hidden = serif();
  deleted.del = 0;
  moved.del = 1;
  hidden.hidden = true;
  // In reading order the footnotes are f1, gone, away, quiet and f2, with the endnotes e1 and e2
  // between them. With nothing hidden f2 is the fifth; each of the two hiding options takes one
  // footnote out before it, giving 4, or 3 with both.
  const std::uint32_t f1 = add_note(doc, 0);
  const std::uint32_t e1 = add_note(doc, 0, NoteKind::Endnote);
  const std::uint32_t gone = add_note(doc, 0, NoteKind::Footnote, {}, deleted);
  const std::uint32_t away = add_note(doc, 1, NoteKind::Footnote, {}, moved);
  const std::uint32_t quiet = add_note(doc, 1, NoteKind::Footnote, {}, hidden);
  const std::uint32_t f2 = add_note(doc, 1);
  const std::uint32_t e2 = add_note(doc, 1, NoteKind::Endnote);
  struct Case {
    bool hide_deletions, hide_moves;
    std::uint32_t f2_number;
  };
  // Hidden text never hides a reference from numbering (hidden text counts as shown).
  for (const Case c : {Case{false, false, 5}, Case{true, false, 4}, Case{false, true, 4}, Case{true, true, 3}}) {
    const NoteNumberTable t = number_body_notes(doc, c.hide_deletions, c.hide_moves);
    EXPECT_EQ(t.at(f1).number, 1u);
    EXPECT_EQ(t.at(e1).number, 1u);
    EXPECT_EQ(t.at(e2).number, 2u);
    EXPECT_EQ(t.at(e2).format, NumFormat::LowerRoman);  // the document's endnote default
    // A reference left out of numbering has no entry in the table at all, so look it up with
    // contains before calling at.
    EXPECT_EQ(t.contains(gone), !c.hide_deletions);
    EXPECT_EQ(t.contains(away), !c.hide_moves);
    EXPECT_TRUE(t.contains(quiet));
    EXPECT_EQ(t.at(f2).number, c.f2_number) << c.hide_deletions << c.hide_moves;
  }
}

// Page restarts depend on layout, and layout depends on the width and height of the notes it
// numbers. The numbering is therefore a function of a page map that may be empty or incomplete,
// and both states are checked here.
TEST(NoteNumbers, EachPageNeedsThePagesOfThePassBefore) {
  Document doc = small_pages({para("uno"), para("due")});
  NoteProps each_page;
  each_page.num_restart = NoteRestart::EachPage;
  // A start other than 1 shows that a restart goes back to the configured start and not to 1.
  each_page.num_start = 2;
  doc.last_section.footnote_pr = each_page;
  const std::uint32_t a = add_note(doc, 0), b = add_note(doc, 0), c = add_note(doc, 1), d = add_note(doc, 1);
  // The first pass knows no page: numbering runs on.
  NoteNumberTable t = number_body_notes(doc, false, false);
  // Four footnotes running on from 2 get 2, 3, 4 and 5.
  EXPECT_EQ(t.at(d).number, 5u);
  // With pages: the first note of every page starts again; a note whose
  // page is unknown carries on.
  t = number_body_notes(doc, false, false, {{a, 0}, {b, 0}, {c, 1}});
  // a opens page 0 with 2 and b follows with 3; c opens page 1 and goes back to 2; d is missing
  // from the map, so it does not restart and takes 3 after c.
  EXPECT_EQ(t.at(a).number, 2u);
  EXPECT_EQ(t.at(b).number, 3u);
  EXPECT_EQ(t.at(c).number, 2u);
  EXPECT_EQ(t.at(d).number, 3u);
  EXPECT_TRUE(notes_restart_each_page(doc));
  doc.last_section.footnote_pr = {};
  EXPECT_FALSE(notes_restart_each_page(doc));
}

// The result holds one flag for each object in text order, or nothing at all when no object is
// hidden.
TEST(NoteNumbers, HiddenObjectFlags) {
  Document doc;
  doc.revisions.push_back(Revision{RevisionKind::remove, "A", "", std::nullopt});
  doc.revisions.push_back(Revision{RevisionKind::remove, "A", "", std::string("move1")});
  CharProps deleted = serif(), moved = serif(), hidden = serif(), inserted = serif();
  deleted.del = 0;
  moved.del = 1;
  hidden.hidden = true;
  inserted.ins = 0;
  Paragraph p = para("x");
  // This order fixes the meaning of the four positions in the expected flags. Plain text stands
  // before each object, which shows that characters without an object get no flag.
  for (const CharProps* props : {&hidden, &deleted, &moved, &inserted}) {
    InlineObject o;
    o.v = InlineObject::BookmarkStart{"b"};
    (void)p.insert_text(p.text.size(), "y", serif());
    (void)p.insert_object(p.text.size(), std::move(o), *props);
  }
  struct Case {
    bool show_hidden, hide_deletions, hide_moves;
    std::vector<bool> flags;  // hidden, deleted, moved, inserted
  };
  // The first row expects an empty vector, not four false values, so callers must treat empty as
  // everything shown. The inserted object keeps a false flag in each of the other rows, though its
  // revision 0 is the one that also marks the deletion: being named as an insertion does not hide
  // it.
  const Case cases[] = {
      {true, false, false, {}},
      {false, false, false, {true, false, false, false}},
      {true, true, false, {false, true, false, false}},
      {true, false, true, {false, false, true, false}},
      {false, true, true, {true, true, true, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hidden_objects(doc, p, nullptr, c.show_hidden, c.hide_deletions, c.hide_moves), c.flags)
        << c.show_hidden << c.hide_deletions << c.hide_moves;
  EXPECT_TRUE(hidden_objects(doc, para("no objects"), nullptr, false, true, true).empty());
}

// The fingerprint lets two number tables be compared by one value. It is 0 for an empty table, and
// it must change when a shown label would.
TEST(NoteNumbers, FingerprintFollowsTheNumbers) {
  NoteNumberTable t;
  EXPECT_EQ(note_table_fingerprint(t), 0u);
  t[7] = {1, NumFormat::Decimal, 1, 0};
  t[9] = {2, NumFormat::Decimal, 2, 0};
  const auto f = note_table_fingerprint(t);
  EXPECT_NE(f, 0u);
  NoteNumberTable same;
  // The entries go in the other way round to show that the fingerprint depends on the contents and
  // not on the order of insertion.
  same[9] = t[9];
  same[7] = t[7];
  EXPECT_EQ(note_table_fingerprint(same), f);
  t[9].number = 3;
  EXPECT_NE(note_table_fingerprint(t), f);
  // The number goes back to its first value, so that the next difference comes from the format
  // alone.
  t[9].number = 2;
  t[9].format = NumFormat::UpperLetter;
  EXPECT_NE(note_table_fingerprint(t), f);
}

TEST(NoteLabelsOnPages, ReferencesAndNotesShowTheirNumber) {
  Document doc = small_pages({para("Testo"), para("Altro")});
  NoteProps letters;
  letters.num_fmt = NumFormat::UpperLetter;
  doc.last_section.footnote_pr = letters;
  // A few parts first, so that no note id is the number it shows.
  for (int i = 0; i < 5; ++i) (void)doc.add_part_id(PartKind::header, BlockList{Block::shared(para("h"))});
  const std::uint32_t a = add_note(doc, 0);
  const std::uint32_t star = add_note(doc, 0, NoteKind::Footnote, "*");
  const std::uint32_t b = add_note(doc, 1);
  const std::uint32_t e = add_note(doc, 1, NoteKind::Endnote);
  LayoutCache cache;
  const auto layout = layout_document(doc, cache, {});
  ASSERT_FALSE(layout.pages.empty());
  std::string all;
  for (const auto& page : layout.pages) all += page_text(doc, page);
  // A reference with its own mark takes no number: the next automatic one
  // goes on from the one before.
  EXPECT_NE(all.find("Testo|A*|"), std::string::npos) << all;
  EXPECT_NE(all.find("Altro|Bi|"), std::string::npos) << all;  // the endnote in lower-case Roman
  // Each note begins with its own label.
  for (const char* note : {"|A| nota|", "|*| nota|", "|B| nota|", "|i| nota|"})
    EXPECT_NE(all.find(note), std::string::npos) << note << " in " << all;
  // The labels here are letters, a star and a Roman numeral, so the digits of an id could appear
  // in the text only if a reference painted its id in place of its number.
  for (std::uint32_t id : {a, star, b, e}) EXPECT_EQ(all.find(std::to_string(id)), std::string::npos) << all;
}

TEST(NoteLabelsOnPages, FootnotesNumberedEachPageStartAgain) {
  // Three paragraphs on three pages, two footnotes each.
  std::vector<Paragraph> ps;
  for (int i = 0; i < 3; ++i) {
    Paragraph p = para("Pagina");
    // The first paragraph is left out because it already starts page one; the other two each open
    // a new page, which gives the three pages asserted below.
    if (i) p.props.mut().page_break_before = true;
    ps.push_back(std::move(p));
  }
  Document doc = small_pages(std::move(ps));
  NoteProps each_page;
  each_page.num_restart = NoteRestart::EachPage;
  doc.last_section.footnote_pr = each_page;
  std::vector<std::uint32_t> ids;
  for (std::uint32_t b = 0; b < 3; ++b)
    for (int k = 0; k < 2; ++k) ids.push_back(add_note(doc, b));
  LayoutCache cache;
  const auto layout = layout_document(doc, cache, {});
  ASSERT_EQ(layout.pages.size(), 3u);
  const auto pages = footnote_reference_pages(doc, layout);
  // Two ids were added for each paragraph, so integer division gives the page: ids 0 and 1 are on
  // page 0, ids 4 and 5 on page 2.
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(pages.at(ids[i]), i / 2);
  for (const auto& page : layout.pages) {
    const std::string text = page_text(doc, page);
    // The two references stand side by side and are painted as one run, so "|1|" and "|2|" come
    // from the labels of the notes at the foot of the page. A "|3|" would mean that the count ran
    // on from the page before.
    EXPECT_NE(text.find("|1|"), std::string::npos) << text;
    EXPECT_NE(text.find("|2|"), std::string::npos) << text;
    EXPECT_EQ(text.find("|3|"), std::string::npos) << text;
  }
}

TEST(NoteLabelsOnPages, EndnotesFollowTheirNumberingAndSkipHiddenReferences) {
  Document doc = small_pages({para("Testo"), para("Altro")});
  doc.revisions.push_back(Revision{RevisionKind::remove, "A", "", std::nullopt});
  CharProps deleted = serif();
  deleted.del = 0;
  const std::uint32_t first = add_note(doc, 0, NoteKind::Endnote);
  const std::uint32_t gone = add_note(doc, 0, NoteKind::Endnote, {}, deleted);
  const std::uint32_t last = add_note(doc, 1, NoteKind::Endnote);
  // Lists the notes in the order they are laid out. It takes lines of any story but the body,
  // which works because this document has no headers, footnotes or text boxes. The cache is new on
  // each call, so no result depends on an earlier layout.
  const auto shown_notes = [&](const LayoutOptions& options) {
    LayoutCache cache;
    const auto layout = layout_document(doc, cache, options);
    std::vector<std::uint32_t> out;
    for (const auto& page : layout.pages)
      for (const auto& item : page.items)
        if (const auto* l = item.as<LinesItem>(); l && !l->story.is_body()) out.push_back(l->story.part);
    // A note can give several line items in a row, which are folded into one. The list is not
    // sorted first: a note that turned up again later would stay in it and fail the comparison.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  EXPECT_EQ(shown_notes({}), (std::vector<std::uint32_t>{first, gone, last}));
  // An endnote with its own mark is placed in its turn all the same.
  const std::uint32_t marked = add_note(doc, 0, NoteKind::Endnote, "+");
  EXPECT_EQ(shown_notes({}), (std::vector<std::uint32_t>{first, gone, marked, last}));
  // The marked endnote stands before this one in the text but takes no number, so the count goes
  // first 1, gone 2, last 3.
  EXPECT_EQ(number_body_notes(doc, false, false).at(last).number, 3u);
  LayoutOptions hide;
  hide.hide_deletions = true;
  EXPECT_EQ(shown_notes(hide), (std::vector<std::uint32_t>{first, marked, last}));
}

TEST(NoteLabelsOnPages, FootnotesInTextBoxesGoToThePageOfTheBox) {
  // A footnote referenced from inside a text box (an inline box and a box
  // floating on the page), between two body footnotes: it is numbered in
  // reading order and laid out at the foot of the box's page, between the
  // other two notes; a hidden box takes its note with it.
  struct Case {
    const char* name;
    bool floating, hidden;
  };
  for (const Case c : {Case{"inline", false, false}, Case{"floating", true, false}, Case{"hidden", false, true}}) {
    SCOPED_TRACE(c.name);
    Document doc = small_pages({para("Testo"), para("Riquadro"), para("Altro")});
    const std::uint32_t a = add_note(doc, 0);
    std::uint32_t boxed = 0;
    InlineObject::Shape shape = box_with_note(doc, boxed);
    shape.float_.hidden = c.hidden;
    if (c.floating) {
      shape.float_.wrap = WrapKind::Square;
      shape.float_.h_rel = shape.float_.v_rel = RelativeFrom::Page;
      shape.float_.x = 100;
      shape.float_.y = 100;
    }
    Paragraph& holder = *Block::make_private(doc.body[1]).para();
    // The shape is inserted as a copy, so it must have its hidden flag and its float settings
    // before this line.
    ASSERT_TRUE(holder.insert_object(holder.text.size(), InlineObject(shape), serif()));
    const std::uint32_t b = add_note(doc, 2);

    LayoutCache cache;
    const auto layout = layout_document(doc, cache, {});
    ASSERT_EQ(layout.pages.size(), 1u);
    const auto& page = layout.pages[0];
    std::map<std::uint32_t, float> note_y;
    float body_bottom = 0;
    for (const auto& item : page.items)
      if (const auto* l = item.as<LinesItem>()) {
        // The lowest edge over all body items is kept, since the notes have to start below the
        // whole body and not just below the paragraph that refers to them.
        if (l->story.is_body()) body_bottom = std::max(body_bottom, block_vertical_extent(item).second);
        else if (l->story.part == a || l->story.part == boxed || l->story.part == b) note_y[l->story.part] = l->y;
      }
    const std::string text = page_text(doc, page);
    if (c.hidden) {
      EXPECT_FALSE(note_y.contains(boxed));
      EXPECT_NE(text.find("|2| nota|"), std::string::npos) << text;  // the later body note is the second
      EXPECT_EQ(text.find("|3|"), std::string::npos) << text;
      continue;
    }
    // The map is keyed by note, so three entries mean that each of the three notes has lines on
    // this page.
    ASSERT_EQ(note_y.size(), 3u);
    EXPECT_GT(note_y[a], body_bottom);
    EXPECT_LT(note_y[a], note_y[boxed]);
    EXPECT_LT(note_y[boxed], note_y[b]);
    // The reference inside the box takes 2, between the body notes 1 and 3, so the count enters
    // the box at the place where its holder stands in the text.
    EXPECT_NE(text.find("dentro|2|"), std::string::npos) << text;
    for (const char* note : {"|1| nota|", "|2| nota|", "|3| nota|"})
      EXPECT_NE(text.find(note), std::string::npos) << note << " in " << text;
  }
}

TEST(NoteLabelsOnPages, ATextBoxNoteNumberedEachPageCountsOnItsBoxsPage) {
  // Footnotes numbered again on each page: the first page holds a body
  // note, the second a text box whose note is that page's first one.
  Paragraph second = para("Pagina");
  second.props.mut().page_break_before = true;
  Document doc = small_pages({para("Pagina"), std::move(second)});
  NoteProps each_page;
  each_page.num_restart = NoteRestart::EachPage;
  doc.last_section.footnote_pr = each_page;
  (void)add_note(doc, 0);
  std::uint32_t boxed = 0;
  const InlineObject::Shape shape = box_with_note(doc, boxed);
  Paragraph& holder = *Block::make_private(doc.body[1]).para();
  ASSERT_TRUE(holder.insert_object(holder.text.size(), InlineObject(shape), serif()));
  LayoutCache cache;
  const auto layout = layout_document(doc, cache, {});
  ASSERT_EQ(layout.pages.size(), 2u);
  // Page indexes start at 0, so this is the second page. The note is found there through its box,
  // as its reference is not in the body paragraph itself.
  EXPECT_EQ(footnote_reference_pages(doc, layout).at(boxed), 1u);
  const std::string text = page_text(doc, layout.pages[1]);
  // A 1 here shows the restart: counted on from the body note of the first page, the boxed note
  // would be 2.
  EXPECT_NE(text.find("dentro|1|"), std::string::npos) << text;
  EXPECT_NE(text.find("|1| nota|"), std::string::npos) << text;
}

}  // namespace
}  // namespace tavix::word::layout
