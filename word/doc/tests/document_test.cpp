// The document record, parts, pictures, settings, sections, positions and
// index paths.
#include <gtest/gtest.h>

#include <limits>

#include "word/doc/tests/doc_builders.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word {
namespace {

using namespace testing;

// Sizes are in points, 72 to the inch: 612 by 792 is 8.5 by 11 inches, the default tab of 36 is
// half an inch and the grid step of 9 an eighth.
TEST(Document, NewHasOneEmptyParagraphLetterPageAndDefaultSettings) {
  const Document d;
  ASSERT_EQ(d.body.size(), 1u);
  ASSERT_TRUE(d.body[0]->is_para());
  EXPECT_TRUE(d.body[0]->para()->text.empty());
  EXPECT_EQ(d.last_section.page_w, 612);
  EXPECT_EQ(d.last_section.page_h, 792);
  EXPECT_FALSE(d.settings.track_changes);
  EXPECT_TRUE(d.settings.track_moves);
  EXPECT_EQ(d.settings.default_tab, 36);
  EXPECT_EQ(d.settings.hyphenation_zone, 18);
  EXPECT_EQ(d.settings.grid_h, 9);
  EXPECT_EQ(d.settings.grid_v, 9);
  EXPECT_EQ(d.settings.compat_mode, 15u);
  EXPECT_FALSE(d.settings.watermark);
  ASSERT_EQ(d.settings.theme_colors.size(), 12u);
  // Checking the first two entries and the last one pins the order of the twelve colours as well
  // as their number.
  EXPECT_EQ(d.settings.theme_colors[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(d.settings.theme_colors[1], (Rgb{255, 255, 255}));
  EXPECT_EQ(d.settings.theme_colors[11], (Rgb{0x96, 0x60, 0x7D}));
  EXPECT_EQ(d.core.revision, 0u);
  EXPECT_TRUE(d.core.title.empty());
  EXPECT_FALSE(d.footnote_separators);
  EXPECT_FALSE(d.endnote_separators);
  EXPECT_DOC_OK(d);
}

TEST(Document, DefaultWatermark) {
  const Watermark w = Watermark::default_draft();
  EXPECT_EQ(w.text, "DRAFT");
  EXPECT_EQ(w.font, "Aptos");
  EXPECT_EQ(w.color, (Rgb{0xC0, 0xC0, 0xC0}));
  EXPECT_TRUE(w.diagonal);
  EXPECT_TRUE(w.semitransparent);
}

TEST(Document, AddPartIds) {
  Document d;
  EXPECT_EQ(d.add_part(PartKind::header, {}).value(), 1u);
  ASSERT_EQ(d.parts.at(1).blocks.size(), 1u);  // an empty list gets one paragraph
  d.parts[2] = Part{PartKind::footer, {SP("")}, {}};
  d.parts[7] = Part{PartKind::footer, {SP("")}, {}};
  // The new id is one past the highest, 7 + 1 = 8; the gap from 3 to 6 is left alone.
  EXPECT_EQ(d.add_part(PartKind::comment, {}).value(), 8u);

  Document e;
  e.parts[1] = Part{PartKind::header, {SP("")}, {}};
  e.parts[2] = Part{PartKind::header, {SP("")}, {}};
  // With the highest possible id taken there is no next one, so the search falls back to the
  // lowest free id: 1 and 2 are used, which gives 3.
  e.parts[UINT32_MAX] = Part{PartKind::header, {SP("")}, {}};
  EXPECT_EQ(e.add_part(PartKind::header, {}).value(), 3u);
  EXPECT_EQ(e.add_part_id(PartKind::header, {}), 4u);
}

TEST(Document, NextFreeId) {
  // Arguments are the ids in use and the smallest id allowed. The result is the larger of highest
  // + 1 and that minimum: {3, 9} from 1 gives 10, {3} from 20 gives 20. When highest + 1 would
  // overflow, the first gap from the minimum is used, so {5, UINT32_MAX} from 1 gives 1. Order and
  // duplicates do not matter, and no result comes back when nothing is free from the minimum
  // upwards.
  expect_calls<std::vector<std::uint32_t>, std::uint32_t, std::optional<std::uint32_t>>(next_free_id, {
      {{}, 1, 1},
      {{}, 0, 0},
      {{3, 9}, 1, 10},
      {{3}, 20, 20},
      {{0, UINT32_MAX}, 0, 1},
      {{1, 2, UINT32_MAX, 2}, 1, 3},
      {{5, UINT32_MAX}, 1, 1},
      {{UINT32_MAX - 1, UINT32_MAX}, UINT32_MAX - 1, std::nullopt},
  });
}

TEST(Document, AddMediaReusesEqualBytesAndSkipsTakenNames) {
  Document d;
  EXPECT_EQ(d.add_media({1, 2, 3}, "png"), "image1.png");
  // Equal bytes return the existing name even though the extension differs, so a caller must use
  // the returned name and not assume its own extension.
  EXPECT_EQ(d.add_media({1, 2, 3}, "jpg"), "image1.png");
  d.media["image3.jpg"] = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{9});
  // Number 2 is free, yet the new picture becomes image4.jpg: names are not filled in from the
  // lowest gap.
  EXPECT_EQ(d.add_media({4}, "jpg"), "image4.jpg");
  // Three entries after four pictures were supplied, since the repeated bytes added none.
  EXPECT_EQ(d.media.size(), 3u);
}

TEST(Document, FromPlainText) {
  struct Case {
    std::string text;
    // A newline separates paragraphs, so text ending in one yields a final empty paragraph, and
    // empty text still yields one. Carriage returns directly before a newline go with it, two in a
    // row included, while one in the middle of a line stays in the text. The bytes EF BF BC encode
    // U+FFFC, the object replacement character, which is removed from the text.
    std::vector<std::string> paras;
  } cases[] = {
      {"", {""}},
      {"a\r\nb\n", {"a", "b", ""}},
      {"a\n", {"a", ""}},
      {"a\r\r\nb", {"a", "b"}},
      {"a\rb", {"a\rb"}},
      {"\r\n\r\n", {"", "", ""}},
      {"x\xEF\xBF\xBCy", {"xy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Document d = Document::from_plain_text(c.text);
    // ASSERT leaves the test on a wrong count, so the loop below cannot index past the body.
    ASSERT_EQ(d.body.size(), c.paras.size());
    for (std::size_t i = 0; i < c.paras.size(); ++i) EXPECT_EQ(d.body[i]->para()->text, c.paras[i]);
    EXPECT_DOC_OK(d);
  }
}

TEST(Document, EnsureTrailingParagraph) {
  // The table has one row of two cells, the first without a block, and it ends the body. Together
  // with the empty header part this gives the call three places to repair.
  Document d = doc_of({SP("a"), ST({{{}, {"x"}}})});
  d.parts[3] = Part{PartKind::header, {}, {}};
  d.ensure_trailing_paragraph();
  ASSERT_EQ(d.body.size(), 3u);
  EXPECT_TRUE(d.body[2]->is_para());
  EXPECT_EQ(d.body[1]->table()->rows[0].cells[0].blocks.size(), 1u);  // the empty cell was filled
  EXPECT_EQ(d.body[1]->table()->rows[0].cells[1].blocks.size(), 1u);
  EXPECT_EQ(d.parts[3].blocks.size(), 1u);
  // Repeating the call changes nothing, since the body now ends in a paragraph.
  d.ensure_trailing_paragraph();
  EXPECT_EQ(d.body.size(), 3u);
  EXPECT_DOC_OK(d);
}

TEST(Document, CustomProperties) {
  Document d;
  d.set_custom_text_property("client", "a");
  // Names match without regard to case. The second call replaces the value but keeps the spelling
  // first stored, "client".
  d.set_custom_text_property("Client", "b");
  ASSERT_EQ(d.custom_props.size(), 1u);
  EXPECT_EQ(d.custom_props[0].name, "client");
  EXPECT_EQ(d.custom_props[0].value, "b");
  EXPECT_EQ(d.custom_props[0].kind, "lpwstr");
  EXPECT_FALSE(d.remove_custom_property("other"));
  EXPECT_TRUE(d.remove_custom_property("CLIENT"));
  EXPECT_TRUE(d.custom_props.empty());

  // Whole names are compared, so "Authors" stays. The accented name stays as well, because case
  // folding does not turn its o-acute into a plain o. The survivors keep their order.
  const std::vector<CustomProp> kept = remove_custom_props_named(
      {{"author", "", ""}, {"AUTHOR", "", ""}, {"Auth\xC3\xB3r", "", ""}, {"Authors", "", ""}}, "Author");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].name, "Auth\xC3\xB3r");
  EXPECT_EQ(kept[1].name, "Authors");

  EXPECT_TRUE(is_everyone_group("Everyone"));
  EXPECT_TRUE(is_everyone_group("EVERYONE"));
  // The trailing space is not trimmed before comparing, so this is a different name.
  EXPECT_FALSE(is_everyone_group("everyone "));
  EXPECT_FALSE(is_everyone_group("all"));
}

TEST(Document, StoryListsAndPartQueries) {
  Document d;
  d.parts[7] = Part{PartKind::header, {SP("")}, {}};
  d.parts[2] = Part{PartKind::textBox, {SP("")}, {}};
  d.parts[5] = Part{PartKind::footnote, {SP("")}, {}};
  d.parts[3] = Part{PartKind::endnote, {SP("")}, {}};
  d.parts[8] = Part{PartKind::footnote, {SP("")}, {}};
  // The body comes first, then parts by ascending id whatever their kind; the order of insertion
  // above is deliberately different.
  EXPECT_EQ(d.story_list(), (std::vector<StoryRef>{StoryRef::body(), StoryRef::of_part(2), StoryRef::of_part(3),
                                                   StoryRef::of_part(5), StoryRef::of_part(7), StoryRef::of_part(8)}));
  // Six stories less the text box, part 2. The body counts as a story.
  EXPECT_EQ(d.stories_except_text_boxes().size(), 5u);
  std::unordered_set<std::uint32_t> ids;
  // The first flag asks for footnotes, parts 5 and 8; the second adds endnotes, part 3.
  d.note_part_ids(true, false, ids);
  EXPECT_EQ(ids, (std::unordered_set<std::uint32_t>{5, 8}));
  d.note_part_ids(true, true, ids);
  EXPECT_EQ(ids, (std::unordered_set<std::uint32_t>{3, 5, 8}));
  // The starting id is included when a part has it.
  EXPECT_EQ(Document::part_ids_from(d.parts, 5), (std::vector<std::uint32_t>{5, 7, 8}));
  using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // Pairs hold a part id and its one-based place in id order: ids 2 and 3 come first and second.
  // The call with 5 and 4 yields no pairs, though five parts exist.
  EXPECT_EQ(Document::numbered_part_ids(d.parts, 1, 2), (Pairs{{2, 1}, {3, 2}}));
  EXPECT_EQ(Document::numbered_part_ids(d.parts, 5, 4), Pairs{});
  // An unknown part gives a null pointer, so callers have to check before using the story.
  EXPECT_EQ(d.story(StoryRef::of_part(9)), nullptr);
}

TEST(Document, TextBodyInsets) {
  TextBody b;
  EXPECT_TRUE(b.is_default());
  EXPECT_EQ(b.inset_points(), (std::array<float, 4>{7.2f, 3.6f, 7.2f, 3.6f}));
  // Stored insets convert at 12700 units to the point: 91440 / 12700 = 7.2 and 45720 / 12700 =
  // 3.6. The last value would be about 2362 points and is capped at 1584.
  b.inset = std::array<std::int64_t, 4>{91440, 45720, 91440, 30000000};
  const auto pts = b.inset_points();
  EXPECT_FLOAT_EQ(pts[0], 7.2f);
  EXPECT_FLOAT_EQ(pts[1], 3.6f);
  EXPECT_FLOAT_EQ(pts[3], 1584.0f);
  EXPECT_FALSE(b.is_default());
}

// ---------------------------------------------------------------------------
// Sections and notes

Paragraph sectioned(std::string_view text, std::optional<std::uint32_t> first_header = {}) {
  Paragraph p = P(text);
  p.section = SectionProps{};
  // The width encodes the length of the text, so a test can tell which section it got: "2" gives
  // 101 and "55" gives 102.
  p.section.mut().page_w = 100 + static_cast<float>(text.size());
  p.section.mut().headers.first = first_header;
  return p;
}

TEST(Sections, BreaksIndexAndProps) {
  Document d = doc_of({SP("0"), SP("1"), Block::shared(sectioned("2")), SP("3"), SP("4"),
                       Block::shared(sectioned("55")), SP("6"), SP("7")});
  const auto breaks = d.section_breaks();
  // Two marked paragraphs make three sections: blocks 0 to 2, 3 to 5, and 6 to 7. The last has no
  // mark of its own; it ends with the body and takes its properties from last_section.
  ASSERT_EQ(breaks.size(), 3u);
  EXPECT_EQ(breaks[0].last_block, 2u);
  EXPECT_EQ(breaks[1].last_block, 5u);
  EXPECT_EQ(breaks[2].last_block, 7u);
  EXPECT_EQ(d.section_index_at(0), 0u);
  // The paragraph carrying the mark belongs to the section it ends, so block 2 is still in section
  // 0 and block 3 starts section 1.
  EXPECT_EQ(d.section_index_at(2), 0u);
  EXPECT_EQ(d.section_index_at(3), 1u);
  EXPECT_EQ(d.section_index_at(7), 2u);
  // Past the end the two lookups differ: the index falls back to 0, whereas section_props_at(40)
  // below returns last_section.
  EXPECT_EQ(d.section_index_at(40), 0u);
  EXPECT_EQ(d.section_props_at(4).page_w, 102);
  // Comparing addresses shows that the result refers to the document's own record and is not a
  // copy.
  EXPECT_EQ(&d.section_props_at(7), &d.last_section);
  EXPECT_EQ(&d.section_props_at(40), &d.last_section);

  const Document one;
  ASSERT_EQ(one.section_breaks().size(), 1u);
  EXPECT_EQ(one.section_breaks()[0].last_block, 0u);
}

TEST(Sections, SectionMarksOfBlocksSkipTablesAndUnmarkedParagraphs) {
  const BlockList blocks{SP("0"), Block::shared(sectioned("2")), Block::shared(Table::new_grid(200, 3, 300)),
                         SP("3"), Block::shared(sectioned("55"))};
  const std::vector<SectionProps> marks = blocks_section_props(blocks);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].page_w, 101);
  EXPECT_EQ(marks[1].page_w, 102);
  // The sub-range covers the table and the unmarked paragraph "3", neither of which contributes a
  // mark.
  EXPECT_TRUE(blocks_section_props(std::span<const SharedBlock>(blocks).subspan(2, 2)).empty());
}

TEST(Sections, RemovingABreakPassesUnsetHeaderReferences) {
  Document d = doc_of({Block::shared(sectioned("a", 9)), SP("b")});
  // Each side has one reference the other lacks: the removed section has a first-page header, 9,
  // and the following one a default footer, 4.
  d.last_section.footers.default_ = 4;
  const Document snapshot = d;
  // Block 1 carries no mark and block 5 does not exist; both return false instead of removing
  // something nearby.
  EXPECT_FALSE(d.remove_section_break(1));
  EXPECT_FALSE(d.remove_section_break(5));
  EXPECT_TRUE(d.remove_section_break(0));
  EXPECT_FALSE(d.body[0]->para()->section);
  // The following section had no first-page header and takes over 9. Its own footer, 4, is not
  // overwritten by the removed section's unset one.
  EXPECT_EQ(d.last_section.headers.first, 9u);
  EXPECT_EQ(d.last_section.footers.default_, 4u);
  EXPECT_TRUE(snapshot.body[0]->para()->section);  // the snapshot's block is untouched
}

TEST(Sections, EffectiveNoteNumbering) {
  Document d;
  SectionProps s;
  struct Case {
    const char* name;
    NoteProps section, doc;
    bool endnotes;
    NoteNumbering want;
  };
  NoteNumbering def;
  NoteNumbering end_def{1, NumFormat::LowerRoman, NotePos::DocEnd, NoteRestart::Continuous};
  // Initialiser order differs between the types: NoteProps is position, format, start, restart,
  // while NoteNumbering is start, format, position, restart. Starts are held to 1 through 32767,
  // so 0 becomes 1 and 40000 becomes 32767. A position that does not suit the kind of note falls
  // back to that kind's default. Start and restart are taken from the document when the section
  // has none, but the document's UpperRoman is not: the expected format stays Decimal.
  const Case cases[] = {
      {"defaults", {}, {}, false, def},
      {"endnote defaults", {}, {}, true, end_def},
      {"start 0", {std::nullopt, std::nullopt, 0u, std::nullopt}, {}, false, {1, NumFormat::Decimal, NotePos::PageBottom, NoteRestart::Continuous}},
      {"start capped", {std::nullopt, std::nullopt, 40000u, std::nullopt}, {}, false, {32767, NumFormat::Decimal, NotePos::PageBottom, NoteRestart::Continuous}},
      {"footnote at doc end", {NotePos::DocEnd, std::nullopt, std::nullopt, std::nullopt}, {}, false, def},
      {"endnote beneath text", {NotePos::BeneathText, std::nullopt, std::nullopt, std::nullopt}, {}, true, end_def},
      {"document start and restart", {}, {std::nullopt, NumFormat::UpperRoman, 5u, NoteRestart::EachPage}, false,
       {5, NumFormat::Decimal, NotePos::PageBottom, NoteRestart::EachPage}},
      {"section format wins", {std::nullopt, NumFormat::UpperLetter, std::nullopt, std::nullopt}, {}, false,
       {1, NumFormat::UpperLetter, NotePos::PageBottom, NoteRestart::Continuous}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Footnote and endnote settings get the same values, so differences between cases with equal
    // input come from the endnotes flag. Assigning whole records also clears what the previous
    // case left.
    s.footnote_pr = s.endnote_pr = c.section;
    d.settings.footnote_pr = d.settings.endnote_pr = c.doc;
    EXPECT_EQ(effective_note_numbering(d, s, c.endnotes), c.want);
  }
}

// ---------------------------------------------------------------------------
// Paths and positions

TEST(Paths, Operations) {
  // There is no last step to replace in an empty path, so it stays empty.
  EXPECT_EQ(path_with_last({}, 3), IndexPath{});
  EXPECT_EQ(path_with_last({1, 2, 3, 4}, 9), (IndexPath{1, 2, 3, 9}));
  EXPECT_EQ(path_with_pushed({1}, 2), (IndexPath{1, 2}));
  EXPECT_FALSE(path_enclosing_cell({2}));
  // Paths repeat the steps block, row, cell. {2, 0, 1} stops at a cell and names no block inside
  // it, so there is no enclosing cell to report; {2, 0, 1, 4} is block 4 in row 0, cell 1 of the
  // table at {2}.
  EXPECT_FALSE(path_enclosing_cell({2, 0, 1}));
  EXPECT_EQ(path_enclosing_cell({2, 0, 1, 4}), (EnclosingCell{{2}, 0, 1}));
  EXPECT_EQ(path_enclosing_cell({2, 0, 1, 3, 1, 0, 0}), (EnclosingCell{{2, 0, 1, 3}, 1, 0}));
  // Whole steps are compared, so {20, 1} is not below {2}, and {2} itself is left out.
  EXPECT_EQ(paths_below({{2}, {2, 0, 1, 0}, {20, 1}, {2, 5, 0, 3}}, {2}),
            (std::vector<IndexPath>{{2, 0, 1, 0}, {2, 5, 0, 3}}));
  EXPECT_EQ(paths_inside_block({{2}, {2, 0, 0, 0}}, {}, 2), (std::vector<IndexPath>{{2, 0, 0, 0}}));
  // Only an exact path match counts: {1, 0} lies deeper and its offset 4 is dropped, while 3 and 7
  // keep their input order.
  EXPECT_EQ(offsets_at_path({{{1}, 3}, {{1, 0}, 4}, {{1}, 7}}, {1}), (std::vector<std::uint64_t>{3, 7}));
}

TEST(Paths, DocumentOrder) {
  const Pos body{StoryRef::body(), {9}, 0};
  const Pos part{StoryRef::of_part(1), {0}, 0};
  // The story decides before the path does: the body comes first although its path, {9}, is larger
  // than the part's {0}.
  EXPECT_EQ(Pos::ordered(part, body).first, body);
  EXPECT_EQ(Pos::ordered({StoryRef::of_part(7), {0}, 0}, {StoryRef::of_part(3), {5}, 0}).first.story.part, 3u);
  EXPECT_EQ(Pos::ordered(at({2}, 5), at({2}, 1)).first.off, 1u);
  // A path that is the beginning of a longer one comes first, and the offsets 9 and 0 play no part
  // because the paths already differ.
  EXPECT_EQ(Pos::ordered(at({2, 0, 0, 0}, 0), at({2}, 9)).first.path, IndexPath{2});
  EXPECT_EQ(Pos::ordered(at({2}, 0), at({1, 0, 0, 5}, 0)).first.path, (IndexPath{1, 0, 0, 5}));
  // Cells are ordered row by row, so row 0, cell 1 precedes row 1, cell 0.
  EXPECT_EQ(Pos::ordered(at({1, 1, 0, 0}, 0), at({1, 0, 1, 0}, 0)).first.path, (IndexPath{1, 0, 1, 0}));
  // Equal positions keep the given order: both come back unchanged.
  const auto [a, b] = Pos::ordered(at({1}, 2), at({1}, 2));
  EXPECT_EQ(a, b);
}

// Googletest builds a new fixture object for each test, so edits to `d` in one test do not reach
// the next. As an example of a path, {1, 1, 2, 1} reads block 1, row 1, cell 2, block 1 and
// reaches "12b".
class Resolution : public ::testing::Test {
protected:
  // [0] "a", [1] a table of two rows of three cells, [2] "c".
  Document d = doc_of({SP("a"), ST({{{"00"}, {"01"}, {"02"}}, {{"10"}, {"11"}, {"12", "12b"}}}), SP("c")});
};

TEST_F(Resolution, ReadOnly) {
  // An empty path resolves to the first paragraph. Paths that end at a row or a cell, stop on the
  // table, run past the last row or block, or try to descend into a paragraph find nothing.
  expect_results<IndexPath, std::string>([&](const auto& path) { return text_at(d, StoryRef::body(), path); }, {
      {{}, "a"},  {{0}, "a"}, {{1, 1, 2, 0}, "12"}, {{1, 1, 2, 1}, "12b"}, {{1, 2, 0, 0}, "<none>"},
      {{1, 0}, "<none>"}, {{1, 0, 0}, "<none>"}, {{1}, "<none>"}, {{3}, "<none>"}, {{0, 0, 0, 0}, "<none>"},
  });
  EXPECT_NE(d.table_at_path(StoryRef::body(), {1}), nullptr);
  EXPECT_EQ(d.table_at_path(StoryRef::body(), {0}), nullptr);
  // The container is the block list holding the addressed block, here the cell with "12" and
  // "12b", not the body.
  EXPECT_EQ(d.container_blocks(StoryRef::body(), {1, 1, 2, 0})->size(), 2u);
}

TEST_F(Resolution, ForChangeErrorsAndCopyOnWrite) {
  const Document snapshot = d;
  EXPECT_EQ(d.paragraph_at_or_err(StoryRef::body(), {1, 0}).error(), EditError::no_paragraph({1, 0}));
  EXPECT_EQ(edit_error_text(d.paragraph_at_or_err(StoryRef::body(), {1, 0}).error()), "no paragraph at 1/0");
  EXPECT_EQ(d.paragraph_at_or_err(StoryRef::body(), {1}).error(), EditError::no_paragraph({1}));
  EXPECT_EQ(d.table_at_or_err(StoryRef::body(), {0}).error(), EditError::no_paragraph({0}));
  // The path is judged before the story: {0, 1} ends at a row and is reported as a bad path
  // although part 7 is missing too. With the well-formed {0} below, the missing story is reported.
  EXPECT_EQ(d.container_of(StoryRef::of_part(7), {0, 1}).error(), EditError::no_paragraph({0, 1}));
  EXPECT_EQ(edit_error_text(d.container_of(StoryRef::of_part(7), {0}).error()), "no story Part(7)");
  // Failed lookups copied nothing.
  EXPECT_EQ(d.body[1], snapshot.body[1]);

  auto p = d.paragraph_at_or_err(StoryRef::body(), {1, 1, 2, 0});
  ASSERT_TRUE(p);
  (*p)->text = "changed";
  // The edit replaced the table block in `d` with a copy, so the snapshot still reads the old text
  // through its own handle.
  EXPECT_EQ(text_at(snapshot, StoryRef::body(), {1, 1, 2, 0}), "12");
  EXPECT_NE(d.body[1], snapshot.body[1]);
  // The other cells' blocks stay shared between the two tables.
  EXPECT_EQ(d.body[1]->table()->rows[0].cells[0].blocks[0], snapshot.body[1]->table()->rows[0].cells[0].blocks[0]);
  EXPECT_EQ(d.body[0], snapshot.body[0]);
  // A second change happens in place.
  const Block* before = d.body[1].get();
  ASSERT_TRUE(d.paragraph_at_or_err(StoryRef::body(), {1, 1, 2, 0}));
  EXPECT_EQ(d.body[1].get(), before);
}

TEST_F(Resolution, ClampAndNeighbours) {
  d.body[2] = SP("x\xE2\x82\xAC");  // x, then a three-byte euro sign
  // Offsets are bytes and must fall between characters. The euro sign occupies bytes 1 to 3, so 2
  // moves back to 1, and 99 is cut to the length of 4.
  EXPECT_EQ(d.clamp_position(at({2}, 2)).off, 1u);
  EXPECT_EQ(d.clamp_position(at({2}, 99)).off, 4u);
  // The cell has two blocks, so block 5 becomes the last one, 1, and the offset is kept because it
  // fits there.
  EXPECT_EQ(d.clamp_position(at({1, 1, 2, 5}, 1)), at({1, 1, 2, 1}, 1));
  EXPECT_EQ(d.clamp_position(at({9}, 0)).path, IndexPath{2});
  // A position in a story that does not exist goes to the start of the body.
  EXPECT_EQ(d.clamp_position({StoryRef::of_part(4), {0}, 0}), at({0}, 0));
  EXPECT_EQ(d.story_start(StoryRef::body()), at({0}, 0));
  EXPECT_EQ(d.story_end(StoryRef::body()), at({2}, 4));
  // Moving forward enters the table at its first cell and leaves it after the last paragraph of
  // its last cell; moving back enters at that last paragraph.
  EXPECT_EQ(d.next_paragraph_path(StoryRef::body(), {0}), (IndexPath{1, 0, 0, 0}));
  EXPECT_EQ(d.next_paragraph_path(StoryRef::body(), {1, 1, 2, 1}), IndexPath{2});
  EXPECT_FALSE(d.next_paragraph_path(StoryRef::body(), {2}));
  // {1} is the table and not a paragraph, so it has no neighbour, although paragraphs stand on
  // both sides.
  EXPECT_FALSE(d.next_paragraph_path(StoryRef::body(), {1}));
  EXPECT_EQ(d.previous_paragraph_path(StoryRef::body(), {2}), (IndexPath{1, 1, 2, 1}));
  EXPECT_FALSE(d.previous_paragraph_path(StoryRef::body(), {0}));
}

TEST(Blocks, NestingLimit) {
  const auto nested = [](int levels, bool innermost_has_cell) {
    Table inner;
    if (innermost_has_cell) inner = T({{{"x"}}});
    SharedBlock b = Block::shared(std::move(inner));
    for (int i = 1; i < levels; ++i) {
      Table t = T({{{}}});
      // The nested table is followed by an empty paragraph, so the cell does not end in a table.
      t.rows[0].cells[0].blocks = {b, SP("")};
      b = Block::shared(std::move(t));
    }
    return b;
  };
  EXPECT_FALSE(Block::nests_too_deep(*SP("a"), 40));
  EXPECT_FALSE(Block::nests_too_deep(*nested(16, true), 0));
  EXPECT_TRUE(Block::nests_too_deep(*nested(17, true), 0));
  // Compared with the case above, the innermost table has no cell. Seventeen tables then still
  // pass, so an empty table at the bottom does not use up a level.
  EXPECT_FALSE(Block::nests_too_deep(*nested(17, false), 0));
}

// Snapshots share the document-wide tables and every formatting record;
// a change copies only what it touches.
TEST(CopyOnWrite, SnapshotSharesTablesUntilOneSideChanges) {
  Document d;
  Document fresh;
  EXPECT_TRUE(d.styles.same_record(fresh.styles));  // the built-in sheet is built once
  const Document snap = d;
  EXPECT_TRUE(snap.styles.same_record(d.styles));
  EXPECT_TRUE(snap.numbering.same_record(d.numbering));
  EXPECT_TRUE(snap.body[0].get() == d.body[0].get());

  const std::size_t count = snap.styles->styles.size();
  Style s;
  s.id = "Mine";
  s.name = "Mine";
  // Writing goes through mut(), which gives `d` its own record while others still share the old
  // one.
  d.styles.mut().insert_or_replace(s);
  d.numbering.mut().nums.push_back(Num{7, 0, {}, {}});
  EXPECT_FALSE(snap.styles.same_record(d.styles));
  EXPECT_EQ(snap.styles->styles.size(), count);
  EXPECT_EQ(d.styles->styles.size(), count + 1);
  EXPECT_TRUE(snap.numbering->nums.empty());
  // The writer is the one that moves to a new record; the two documents that did not change still
  // share theirs.
  EXPECT_TRUE(fresh.styles.same_record(snap.styles));
}

// A change in one cell of a long table copies that row only: the snapshot
// keeps sharing every other row, and sees the changed one as it was.
TEST(CopyOnWrite, ATableEditCopiesOnlyTheChangedRow) {
  Document d;
  d.body.clear();
  d.body.push_back(Block::shared(Table::new_grid(200, 3, 300)));
  d.body.push_back(Block::shared(P("after")));
  const Document snap = d;
  // The path selects block 0, row 7, cell 1, paragraph 0, so row 7 is the one expected to differ
  // below.
  auto p = d.paragraph_at_or_err(StoryRef::body(), IndexPath{0, 7, 1, 0});
  ASSERT_TRUE(p.has_value());
  ASSERT_TRUE((*p)->insert_text(0, "typed", CharProps{}).has_value());

  const Table& now = *d.body[0]->table();
  const Table& before = *snap.body[0]->table();
  // The table object itself was copied, so the sharing checked in the loop lies in its row
  // handles.
  ASSERT_NE(&now, &before);
  for (std::size_t r = 0; r < 200; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(now.rows.shares_row(r, before.rows, r), r != 7);
  }
  EXPECT_EQ(now.rows[7].cells[1].blocks[0]->para()->text, "typed");
  EXPECT_EQ(before.rows[7].cells[1].blocks[0]->para()->text, "");
  EXPECT_TRUE(snap.body[1].get() == d.body[1].get());

  // Inserting and erasing rows moves handles, not rows.
  Table t = before;
  // Erasing row 3 and then inserting at the front moves old rows 0 to 2 one place down, while old
  // rows 4 and later end at their former index. That is why row 1 is compared with old row 0, and
  // row 4 with old row 4.
  t.rows.erase(t.rows.begin() + 3);
  t.rows.insert(t.rows.begin(), before.rows[199]);
  EXPECT_EQ(t.rows.size(), 200u);
  EXPECT_TRUE(t.rows.shares_row(1, before.rows, 0));
  EXPECT_TRUE(t.rows.shares_row(4, before.rows, 4));
  EXPECT_FALSE(t.rows.shares_row(0, before.rows, 199));  // a value inserted is a new record
}

TEST(CopyOnWrite, EqualFormattingIsStoredOnce) {
  CharProps bold;
  bold.bold = true;
  const Paragraph a = Paragraph::from_text("one", bold);
  Paragraph b = Paragraph::from_text("two", bold);
  ASSERT_EQ(a.runs.size(), 1u);
  // The two paragraphs were built independently, so a shared record means equal formatting was
  // pooled, not copied along with a paragraph.
  EXPECT_TRUE(a.runs[0].props.same_record(b.runs[0].props));
  EXPECT_TRUE(a.mark.same_record(b.mark));
  // The default record takes no storage at all.
  EXPECT_TRUE(P("plain").runs[0].props.is_empty_handle());
  EXPECT_TRUE(P("plain").props.is_empty_handle());

  // Writing through one handle leaves the other paragraph as it was, and
  // formatting made equal again is shared again.
  b.runs[0].props.mut().italic = true;
  // Both runs shared one record until the write, so `a` staying without italic shows that mut()
  // separated them first.
  EXPECT_FALSE(a.runs[0].props->italic);
  EXPECT_TRUE(b.runs[0].props->italic);
  // Clearing italic makes the formatting equal to plain bold again, and format_range leads the run
  // back to the record that `a` uses.
  ASSERT_TRUE(b.format_range(0, 3, [](CharProps& c) { c.italic.reset(); }));
  EXPECT_TRUE(a.runs[0].props.same_record(b.runs[0].props));
  EXPECT_EQ(b.runs[0].props, a.runs[0].props);

  // A section mark is absent until set, and a copy shares it.
  Paragraph c = P("end");
  EXPECT_FALSE(c.section);
  c.section = SectionProps{};
  c.section.mut().page_w = 500;
  const Paragraph c2 = c;
  EXPECT_EQ(c2.section->page_w, 500);
  // Resetting drops the handle in `c` alone; the copy keeps its section.
  c.section.reset();
  EXPECT_TRUE(c2.section.has_value());
}

// Records holding a NaN equal nothing, themselves included, through the
// handles as well: such runs never merge and are never pooled together.
TEST(CopyOnWrite, NanFormattingStaysUnequal) {
  CharProps odd;
  odd.size = std::numeric_limits<float>::quiet_NaN();
  Cow<CharProps> h(odd);
  h.intern();
  EXPECT_FALSE(h == h);
  Paragraph p = Paragraph::from_text("ab", odd);
  // Inserting at offset 1 splits "ab", leaving "a", "x" and "b". Their formatting came from the
  // same value, but NaN keeps the runs from being equal, so three remain.
  ASSERT_TRUE(p.insert_text(1, "x", odd));
  EXPECT_EQ(p.runs.size(), 3u);
}

}  // namespace
}  // namespace tavix::word
