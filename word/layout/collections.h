// Small selection and conversion routines that paragraph layout, caret
// geometry, pagination, table layout and painting share. Each is a pure
// function that keeps input order and returns a new list; float tests are
// strict, so a NaN never qualifies.
#pragma once

#include "word/doc/document.h"
#include "word/doc/shape_effects.h"
#include "word/layout/display.h"
#include "word/layout/layout.h"
#include "word/layout/pages.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::word::layout {

// ---- lines ----

// The enclosure shape codes (0 circle, 1 square, 2 triangle, 3 diamond)
// named by an overlay field's arguments, and the non-empty arguments that
// name none: the texts to enclose.
std::vector<std::uint8_t> overlay_enclosure_shapes(const std::vector<std::string>& args);
std::vector<std::string_view> overlay_enclosed_texts(const std::vector<std::string>& args);

// (x, x + w) of every visual piece wider than 0.
std::vector<std::pair<float, float>> visual_piece_extents(std::span<const VisCl> pieces);
// Spans sorted by their start, those that overlap or come within 0.01 of
// the one before joined into it.
std::vector<std::pair<float, float>> merge_touching_spans(const std::vector<std::pair<float, float>>& sorted);
// The clusters of [c0, c1) that overlap the bytes [from, to).
std::vector<std::uint64_t> items_touching_range(const std::vector<Cluster>& clusters, std::uint64_t c0,
                                                std::uint64_t c1, std::uint64_t from, std::uint64_t to);

// ---- pagination and queries ----

// The objects placed by one item list, last item first.
std::vector<ObjectPlacement> page_object_placements(const std::vector<LayoutBlock>& items, std::uint64_t page);
// The text fragments of the paragraph at (story, path) in a page's items.
std::vector<std::pair<std::uint64_t, const LinesItem*>> paragraph_pieces_on_page(const std::vector<LayoutBlock>& items,
                                                                                 std::uint64_t page, StoryRef story,
                                                                                 const IndexPath& path);
struct LineBox {
  float top = 0, bottom = 0, left = 0, right = 0;
  friend bool operator==(const LineBox&, const LineBox&) = default;
};
// Lines past the caret middle `c` in direction `d` (down when d >= 0) on
// the far side of `m`.
std::vector<const LineBox*> lines_toward_caret_direction(const std::vector<LineBox>& lines, std::int32_t d, float c,
                                                         float m);
// The lines whose box, widened by 2 on each side, holds x.
std::vector<const LineBox*> lines_spanning_x(const std::vector<const LineBox*>& lines, float x);
// The vertical extents of every item but fills, rules and the part's own
// top-level text fragments.
std::vector<std::pair<float, float>> item_extents_except_part_text(const std::vector<LayoutBlock>& items,
                                                                   std::uint32_t part);
// 0, 1, ... while the rows are header rows.
std::vector<std::uint64_t> header_row_indices(const RowList& rows);
// The blocks of empty paragraphs that end a section followed by a
// continuous one.
std::vector<std::uint64_t> empty_paragraphs_before_continuous_sections(const std::vector<SectionBreak>& breaks,
                                                                      const BlockList& blocks);
// The boxes of the top-level tables of a part that do not float, from
// their frame items (x, y and width are what the callers read).
std::vector<const Rect*> part_table_item_values(const std::vector<LayoutBlock>& items, std::uint32_t part,
                                                const BlockList& blocks);
// The endnotes of a pass's note table: (ordinal, part id, section of the
// reference), in no particular order.
struct EndnoteEntry {
  std::uint32_t order = 0;
  std::uint32_t part = 0;
  std::uint64_t section = 0;
  friend auto operator<=>(const EndnoteEntry&, const EndnoteEntry&) = default;
};
std::vector<EndnoteEntry> endnote_entries(const NoteNumberTable& notes, const Document& doc);
std::vector<std::uint64_t> offsets_strictly_between(const std::vector<std::uint64_t>& offsets, std::uint64_t lo,
                                                    std::uint64_t hi);
// The earlier exclusions that begin above the cut y (cut off at it), then
// the new ones that reach below it and lie within -W..2W across; a new one
// without an outline starts at the cut at the earliest.
std::vector<Exclusion> carry_exclusions_across_cut(const std::vector<Exclusion>& earlier, std::vector<Exclusion> fresh,
                                                   float y, float width);

// ---- tables and painting ----

// The cells of a laid-out row that start a vertical merge: their column,
// the height their content needs and their index in the row.
struct MergeStart {
  std::uint64_t column = 0;
  float height = 0;
  std::uint64_t cell = 0;
  friend bool operator==(const MergeStart&, const MergeStart&) = default;
};
template <class Cells> std::vector<MergeStart> merge_start_cells(const Cells& cells) {
  std::vector<MergeStart> out;
  for (const LaidOutCell& c : cells)
    if (c.vmerge == 1) out.push_back({c.column, c.content_height, c.cell});
  return out;
}
// The grid columns at which cells continuing a vertical merge start.
std::vector<std::uint64_t> continued_merge_columns(const ThinVec<Cell>& cells);
// The widths in order while each is present, finite and above 0; at the
// first that is not, `stopped` is set and the walk ends.
std::vector<float> collect_positive_widths(const std::vector<std::optional<float>>& widths, bool& stopped);
// w[i] - bounds[i].first for i in [start, end), where positive.
std::vector<float> column_surpluses(const std::vector<float>& widths,
                                    const std::vector<std::pair<float, float>>& bounds, std::uint64_t start,
                                    std::uint64_t end);
// A label run's glyphs on the page from its origin and baseline.
std::vector<PlacedGlyph> place_run_glyphs(std::span<const Glyph> glyphs, float x, float baseline, const StyleRun& style);
// The picture elements of a drawing as picture items: their boxes moved by
// (ox, oy) after scaling by (sx, sy), negative or non-finite sizes and
// non-finite places as 0, with `opacity`.
std::vector<display::Image> graphic_picture_items(std::span<const word::GraphicItem> items, float ox, float oy, float sx,
                                                  float sy, float opacity);
// The text fragments of one part, at any depth.
std::vector<const LayoutBlock*> part_paragraph_items(const std::vector<LayoutBlock>& items, std::uint32_t part);
// Paint stops of a gradient fill under an opacity k.
std::vector<PaintStop> gradient_paint_stops(const std::vector<GradStop>& stops, float k);

}  // namespace tavix::word::layout
