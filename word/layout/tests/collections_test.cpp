/*
 * Checks the functions that pick or derive lists from layout data, such as the objects on a page,
 * the exclusions around a cut or the columns of merged cells. Inputs are mostly built by hand, so
 * that the expected values can be worked out on paper; only the header table in TableFramesOfAPart
 * goes through layout_document. Several results are pointers into the input and are compared by
 * address, so the input vectors must stay alive and unchanged until the checks are done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "word/layout/collections.h"

namespace tavix::word::layout {
namespace {

// Ordered comparisons with NaN are false, so it shows which way a filter falls when a measure is
// not a number.
const float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(LineCollections, OverlayArguments) {
  // The first and last arguments are recognised as shapes 0 and 1. The first one's bytes written
  // twice count as text, so a shape has to be the whole argument.
  const std::vector<std::string> args = {"\xE2\x97\x8B", "A", "", "\xE2\x97\x8B\xE2\x97\x8B", "\xE2\x96\xA1"};
  EXPECT_EQ(overlay_enclosure_shapes(args), (std::vector<std::uint8_t>{0, 1}));
  EXPECT_EQ(overlay_enclosed_texts(args),
            (std::vector<std::string_view>{"A", "\xE2\x97\x8B\xE2\x97\x8B"}));
  EXPECT_TRUE(overlay_enclosure_shapes({}).empty());
}

TEST(LineCollections, PiecesAndTouchingClusters) {
  // Only the first piece has a width above 0; zero, negative and NaN widths give no extent.
  const VisCl pieces[] = {{0, 5, 0}, {5, 0, 0}, {6, -1, 0}, {7, NaN, 0}};
  EXPECT_EQ(visual_piece_extents(pieces), (std::vector<std::pair<float, float>>{{0, 5}}));
  std::vector<Cluster> cl(3);
  cl[0].start = 0, cl[0].end = 2;
  cl[1].start = 2, cl[1].end = 5;
  cl[2].start = 5, cl[2].end = 6;
  EXPECT_EQ(items_touching_range(cl, 0, 3, 0, 2), (std::vector<std::uint64_t>{0}));  // ends where 1 starts
  EXPECT_EQ(items_touching_range(cl, 0, 3, 3, 3), (std::vector<std::uint64_t>{1}));  // empty range inside 1
  // An empty range on the boundary between clusters 0 and 1 touches neither, unlike the one inside
  // cluster 1 above.
  EXPECT_TRUE(items_touching_range(cl, 0, 3, 2, 2).empty());
  // The end index 10 is past the three clusters and is cut to them. The results are indices into
  // the whole vector, not counted from the start index 1.
  EXPECT_EQ(items_touching_range(cl, 1, 10, 0, 10), (std::vector<std::uint64_t>{1, 2}));
}

TEST(PaginationCollections, ItemsOfAPage) {
  ObjectItem o1, o2;
  o1.off = 1;
  o2.off = 2;
  LinesItem body;
  body.story = StoryRef{0, 7};
  body.path = {3};
  LinesItem part_top = body, part_nested = body, other = body;
  part_top.story = part_nested.story = StoryRef::of_part(7);
  part_nested.path = {0, 1, 2, 0};
  other.path = {3, 1};
  // The order matters to the checks below: o1 is at index 0, o2 at 5 and part_nested at 6.
  const std::vector<LayoutBlock> items = {o1, body, FillItem{}, RuleItem{}, part_top, o2, part_nested, other};
  const auto placed = page_object_placements(items, 4);
  ASSERT_EQ(placed.size(), 2u);
  // Objects come back from the last item to the first, so o2 precedes o1.
  EXPECT_EQ(placed[0].item.off, 2u);
  EXPECT_EQ(placed[1].item.off, 1u);
  EXPECT_EQ(placed[1].page, 4u);
  // The body ignores part ids; a longer path does not match.
  const auto pieces = paragraph_pieces_on_page(items, 2, StoryRef{0, 99}, {3});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].second, items[1].as<LinesItem>());
  // The same path {3} now finds part_top and not body, because the story is compared as well as
  // the path.
  EXPECT_EQ(paragraph_pieces_on_page(items, 2, StoryRef::of_part(7), {3}).size(), 1u);
  // Fills, rules and the part's own top-level fragment give no extent.
  EXPECT_EQ(item_extents_except_part_text(items, 7).size(), 5u);
  // Both the top-level and the nested fragment of part 7 are found, while body is not, although
  // its story also carries a 7.
  const auto parts = part_paragraph_items(items, 7);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1], &items[6]);
  EXPECT_TRUE(part_paragraph_items(items, 8).empty());
}

TEST(PaginationCollections, CaretLines) {
  const std::vector<LineBox> lines = {{10, 13, 0, 98}, {10, 12, 0, 98}, {0, 2, 0, 50}, {NaN, NaN, 0, 1}};
  const auto down = lines_toward_caret_direction(lines, 1, 10, 10);
  ASSERT_EQ(down.size(), 1u);  // middle 11.5 qualifies, middle 11 does not
  EXPECT_EQ(down[0], &lines[0]);
  // Upwards only the line from 0 to 2 qualifies; the line with NaN edges counts in neither
  // direction.
  EXPECT_EQ(lines_toward_caret_direction(lines, -1, 10, 10).size(), 1u);
  // The line ends at 98, yet x = 100 still counts as on it and 100.5 does not: there is a little
  // slack past the edge.
  EXPECT_EQ(lines_spanning_x(down, 100).size(), 1u);
  EXPECT_TRUE(lines_spanning_x(down, 100.5f).empty());
}

TEST(PaginationCollections, RowsSectionsAndOffsets) {
  Table t = Table::new_grid(4, 1, 100);
  // Only the unbroken run of header rows from the top counts, so row 3, which follows the plain
  // row 2, is left out.
  t.rows[0].props.header = t.rows[1].props.header = t.rows[3].props.header = true;
  EXPECT_EQ(header_row_indices(t.rows), (std::vector<std::uint64_t>{0, 1}));

  BlockList blocks;
  for (int i = 0; i < 6; ++i) blocks.push_back(Block::shared(Paragraph::from_text(i == 5 ? "" : "x", CharProps{})));
  // The start kind that matters for the paragraph at a is that of the next break. With a alone
  // there is none, so nothing is found; once b follows with a continuous start, block 5 is
  // reported.
  SectionBreak a{5, {}}, b{9, {}};
  b.props.start = SectionStart::Continuous;
  EXPECT_TRUE(empty_paragraphs_before_continuous_sections({a}, blocks).empty());
  EXPECT_EQ(empty_paragraphs_before_continuous_sections({a, b}, blocks), (std::vector<std::uint64_t>{5}));
  blocks[5] = Block::shared(Table::new_grid(1, 1, 100));
  EXPECT_TRUE(empty_paragraphs_before_continuous_sections({a, b}, blocks).empty());

  // Both limits are left out, so 3 and 7 go and 4 and 6 stay.
  EXPECT_EQ(offsets_strictly_between({3, 4, 7, 6}, 3, 7), (std::vector<std::uint64_t>{4, 6}));
}

TEST(PaginationCollections, ExclusionsAcrossACut) {
  Exclusion e;
  e.top = 10;
  e.bottom = 90;
  Exclusion at_cut = e;
  at_cut.top = 40;
  Exclusion nan_bottom = e;
  nan_bottom.bottom = NaN;
  // As exclusions from before the cut, two of the three remain, and both end at the cut of 40,
  // though e reached down to 90.
  auto carried = carry_exclusions_across_cut({e, at_cut, nan_bottom}, {}, 40, 100);
  ASSERT_EQ(carried.size(), 2u);
  EXPECT_EQ(carried[0].bottom, 40);
  EXPECT_EQ(carried[1].bottom, 40);

  Exclusion shaped = e;
  shaped.contour = std::make_shared<ExclusionContour>();
  Exclusion ends_at_cut = e;
  ends_at_cut.bottom = 40;
  Exclusion far_right = e;
  far_right.left = 200;
  far_right.right = 250;
  Exclusion far_left = e;
  far_left.left = -150;
  far_left.right = -100;
  // As new exclusions, e is moved to start at the cut, while the shaped one keeps its top of 10
  // along with its contour. The one that ends at 40 has nothing below the cut, and the two
  // sideways ones lie clear of the span from 0 to 100.
  auto fresh = carry_exclusions_across_cut({}, {e, shaped, ends_at_cut, far_right, far_left}, 40, 100);
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_EQ(fresh[0].top, 40);
  EXPECT_EQ(fresh[1].top, 10);
  EXPECT_EQ(fresh[1].contour, shaped.contour);
}

TEST(TableCollections, MergesSurplusesGlyphsAndStops) {
  Table t = Table::new_grid(1, 4, 100);
  auto& cells = t.rows[0].cells;
  cells.resize(3);
  cells[0].props.mut().span = 2;
  cells[1].props.mut().vmerge = VMerge::Continue;
  cells[2].props.mut().span = 3;
  cells[2].props.mut().vmerge = VMerge::Continue;
  // Columns are counted by adding up spans: the first cell covers columns 0 and 1, so the
  // continuing cells start at 2 and 3.
  EXPECT_EQ(continued_merge_columns(cells), (std::vector<std::uint64_t>{2, 3}));
  cells[0].props.mut().span = 0;
  cells[1].props.mut().span = 100;
  cells[2].props.mut().span = 1;
  // A span of 0 counts as 1 and a span of 100 is cut to 63, so the last two cells start at 1 and 1
  // + 63 = 64.
  EXPECT_EQ(continued_merge_columns(cells), (std::vector<std::uint64_t>{1, 64}));

  // The flag tells a list that simply ended from one cut off at a missing, zero or NaN width. It
  // is reset by hand before a further call, so that a true value comes from that call.
  bool stopped = false;
  EXPECT_TRUE(collect_positive_widths({}, stopped).empty());
  EXPECT_FALSE(stopped);
  EXPECT_EQ(collect_positive_widths({10.0f, 20.0f, std::nullopt, 30.0f}, stopped), (std::vector<float>{10, 20}));
  EXPECT_TRUE(stopped);
  stopped = false;
  EXPECT_TRUE(collect_positive_widths({0.0f, 5.0f}, stopped).empty());
  EXPECT_TRUE(stopped);
  stopped = false;
  EXPECT_TRUE(collect_positive_widths({NaN}, stopped).empty());
  EXPECT_TRUE(stopped);

  // The surplus is the width above the column's minimum: 10 - 7 = 3 is kept, 5 - 6 = -1 and 8 - 8
  // = 0 are not.
  EXPECT_EQ(column_surpluses({10, 5, 8}, {{7, 0}, {6, 0}, {8, 0}}, 0, 3), (std::vector<float>{3}));

  StyleRun s;
  s.shift = 3;
  // The glyph's dy and the run's shift both count upwards while y grows downwards: x is 100 + 4 =
  // 104 and y is 200 + 1 - 3 = 198.
  const Glyph g[] = {{9, 4, -1}};
  EXPECT_EQ(place_run_glyphs(g, 100, 200, s), (std::vector<PlacedGlyph>{{9, 104, 198}}));

  GradStop half;
  half.pos = 50;
  half.transparency = 25;
  half.color = {1, 2, 3};
  GradStop clear;
  clear.pos = 150;
  clear.transparency = 100;
  // Opacity multiplies what transparency leaves: 0.75 * 0.8 = 0.6. Positions are divided by 100
  // and not clamped, so 150 becomes 1.5.
  const auto stops = gradient_paint_stops({half, clear}, 0.8f);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_FLOAT_EQ(stops[0].offset, 0.5f);
  EXPECT_FLOAT_EQ(stops[0].alpha, 0.6f);
  EXPECT_EQ(stops[0].color, (Rgb{1, 2, 3}));
  EXPECT_FLOAT_EQ(stops[1].offset, 1.5f);
  EXPECT_FLOAT_EQ(stops[1].alpha, 0);
}

TEST(PaginationCollections, TableFramesOfAPart) {
  BlockList blocks;
  blocks.push_back(Block::shared(Table::new_grid(1, 2, 100)));
  Table floating = Table::new_grid(1, 2, 100);
  floating.props.float_ = TableFloat{};
  blocks.push_back(Block::shared(std::move(floating)));
  blocks.push_back(Block::shared(Paragraph::make()));
  const StoryRef part = StoryRef::of_part(5);
  std::vector<LayoutBlock> items;
  items.push_back(CellItem{make_rect(10, 20, 100, 30), part, {0}});               // kept
  items.push_back(CellItem{make_rect(1, 1, 1, 1), part, {1}});                    // floats
  items.push_back(CellItem{make_rect(1, 1, 1, 1), part, {2}});                    // a paragraph
  items.push_back(CellItem{make_rect(1, 1, 1, 1), part, {7}});                    // no such block
  items.push_back(CellItem{make_rect(1, 1, 1, 1), part, {0, 0, 1}});              // a cell
  items.push_back(CellItem{make_rect(1, 1, 1, 1), StoryRef::of_part(6), {0}});    // another part
  items.push_back(CellItem{make_rect(1, 1, 1, 1), StoryRef::body(), {0}});        // the body
  items.push_back(FillItem{make_rect(10, 20, 100, 30), {}});
  const auto found = part_table_item_values(items, 5, blocks);
  ASSERT_EQ(found.size(), 1u);
  // The fill has this same rectangle, so it is the count of one above that shows it was passed
  // over.
  EXPECT_EQ(*found[0], make_rect(10, 20, 100, 30));

  // A header's table gets its frame when pages are laid out.
  Document doc;
  CharProps cp;
  cp.font = "DejaVu Serif";
  cp.size = 11;
  Table t = Table::new_grid(2, 2, 200);
  const std::uint32_t header = doc.add_part_id(PartKind::header, BlockList{Block::shared(std::move(t))});
  doc.last_section.headers.default_ = header;
  LayoutCache cache;
  const auto layout = layout_document(doc, cache, {});
  ASSERT_FALSE(layout.pages.empty());
  const auto& page = layout.pages[0];
  const auto frames = part_table_item_values(page.header_items, header, doc.parts.at(header).blocks);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_GT(frames[0]->width, 100);
  EXPECT_GT(frames[0]->height, 0);
  // The frame covers the cells of both rows.
  for (const auto& b : page.header_items)
    if (const auto* c = b.as<CellItem>(); c && c->path.size() == 3) {
      // A path of three steps is a cell and a path of one step the table's frame. The 0.01 allows
      // for float rounding.
      EXPECT_GE(c->rect.y + 0.01f, frames[0]->y);
      EXPECT_LE(c->rect.y + c->rect.height, frames[0]->y + frames[0]->height + 0.01f);
    }
}

TEST(PaginationCollections, EndnotesOfTheNoteTable) {
  Document doc;
  const std::uint32_t foot = doc.add_part_id(PartKind::footnote, BlockList{});
  const std::uint32_t end = doc.add_part_id(PartKind::endnote, BlockList{});
  NoteNumberTable notes;
  notes[foot] = {1, NumFormat::Decimal, 1, 0};
  notes[end] = {4, NumFormat::LowerRoman, 2, 3};
  notes[999] = {1, NumFormat::Decimal, 3, 0};  // no such part
  // Whether a note is an endnote comes from its part in the document, so the footnote and the id
  // without a part drop out. The entry takes the last two values of the record, 2 and 3, around
  // the part id.
  EXPECT_EQ(endnote_entries(notes, doc), (std::vector<EndnoteEntry>{{2, end, 3}}));
  EXPECT_TRUE(endnote_entries({}, doc).empty());
}

TEST(TableCollections, MergeStartsAndPictureItems) {
  std::vector<LaidOutCell> cells(4);
  const std::uint8_t kinds[] = {0, 1, 2, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    cells[i].vmerge = kinds[i];
    cells[i].column = 10 + i;
    cells[i].cell = i;
    cells[i].content_height = float(i) * 5;
  }
  // Only kind 1 starts a merge. Cell 1 gives column 10 + 1 = 11 and height 1 * 5 = 5, cell 3 gives
  // 13 and 15.
  EXPECT_EQ(merge_start_cells(cells), (std::vector<MergeStart>{{11, 5, 1}, {13, 15, 3}}));
  EXPECT_TRUE(merge_start_cells(std::vector<LaidOutCell>{}).empty());

  std::vector<word::GraphicItem> items;
  items.push_back({word::GraphicItem::Image{{1, 2, 10, 20}, "image1"}});
  items.push_back({word::GraphicItem::Shape{}});
  items.push_back({word::GraphicItem::Image{{3, 4, 5, NaN}, "image2"}});
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float ox, oy, sx, sy;
    Rect first, second;
  };
  // A position is offset + coordinate * scale and a size is size * scale. In the second case
  // image1 gets x = 1 * 2 = 2, y = 2 * -1 = -2 and width 10 * 2 = 20, while its height of -20
  // becomes 0. The NaN height of image2 is 0 in each case.
  const Case cases[] = {
      {100, 200, 1, 1, {101, 202, 10, 20}, {103, 204, 5, 0}},
      {0, 0, 2, -1, {2, -2, 20, 0}, {6, -4, 10, 0}},     // negative sizes are cut to 0
      {inf, 0, 1, 1, {0, 2, 10, 20}, {0, 4, 5, 0}},      // each coordinate on its own
      {0, NaN, 1, 1, {1, 0, 10, 20}, {3, 0, 5, 0}},
  };
  for (const auto& c : cases) {
    const auto out = graphic_picture_items(items, c.ox, c.oy, c.sx, c.sy, 0.5f);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].media, "image1");
    EXPECT_EQ(out[0].rect, c.first) << c.ox << " " << c.sx;
    EXPECT_EQ(out[1].rect, c.second) << c.ox << " " << c.sx;
    EXPECT_TRUE(out[0].alt.empty());
    EXPECT_EQ(out[0].crop, (std::array<float, 4>{}));
    EXPECT_EQ(out[0].opacity, 0.5f);
  }
}

}  // namespace
}  // namespace tavix::word::layout
