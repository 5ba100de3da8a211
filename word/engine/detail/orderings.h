// Small rules that commands of several families share: reading one side of
// a page range, the first paragraph of a set of table cells, whether a
// revision id is in use, a content control by name, the circle snap of a
// recognised ellipse, the entries of a list content control, the style and
// level pairs of a table of contents' \t switch, the selected part of one
// paragraph's text, the table of contents among complex fields and the
// headings hyperlinks may target. (The sort orders of AutoCorrect entries
// and accessibility issues are in command_orderings.h, those of table rows
// and recipients in support.h.)
#pragma once

#include "word/engine/command_orderings.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// One side of a page range ("+3", "12"): 1 ... `pages`, else
// "`{range}` isn't a page or a range like 2-4" or
// "page {n} doesn't exist; the document has {pages} page(s)".
std::expected<std::uint64_t, std::string> parse_page_number(std::string_view side, std::string_view range,
                                                            std::uint64_t pages);

// The first path (in the given order) inside the table at `table` whose
// (row, cell) pair at depth `depth` is in `cells`.
// The table selections anchor a cell rectangle there.
std::optional<IndexPath> first_paragraph_in_cells(std::span<const IndexPath> paths, const IndexPath& table,
                                                  std::size_t depth,
                                                  const std::set<std::pair<std::uint32_t, std::uint32_t>>& cells);

// Whether any paragraph mark or run of the stories carries `id` as its
// insertion or deletion id.
bool revision_id_in_use(const Document& doc, std::span<const StoryRef> stories, std::uint32_t id);

// The control whose tag, else title, equals `name`; the earliest start
// wins. "no content control is called {name}" when none does.
std::expected<ControlRange, std::string> control_by_name(std::span<const ControlRange> controls,
                                                         std::string_view name);

// An ellipse within 12% of round becomes a circle about the same centre.
struct EllipseBox {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const EllipseBox&, const EllipseBox&) = default;
};
EllipseBox snap_near_circle(EllipseBox box);

// [{"display", "value"}] of a combo box or drop-down list; an empty value
// is the display text.
JsonValue list_item_entries(std::span<const ListItem> items);

// (style name, level 1..9) pairs of a \t switch's pieces, taken two at a
// time; a pair whose level does not read gives nothing.
std::vector<std::pair<std::string, std::uint32_t>> toc_style_levels(std::span<const std::string> pieces);

// The block indexes (start, end) of the first complex field of the list
// that is a table of contents: type TOC without \c, not nested, not
// locked, both ends in paragraphs outside tables.
std::optional<std::pair<std::uint32_t, std::uint32_t>> find_table_of_contents(std::span<const FieldRange> fields);

// The headings a hyperlink may target: the entries of a TOC over levels
// 1-9 and outline levels, outside tables, each with its text, block index
// and level 1..9.
struct LinkTargetEntry {
  std::string text;
  std::uint32_t block = 0;
  std::optional<std::uint8_t> level;
  friend bool operator==(const LinkTargetEntry&, const LinkTargetEntry&) = default;
};
struct TocEntry;
std::vector<LinkTargetEntry> link_target_entries(std::span<const TocEntry> entries);

// The part of the paragraph at `path` between `start` and `end` (whole
// where the path is neither end's), leaving out deleted runs; none when
// the path leads to no paragraph.
std::optional<std::string> selected_paragraph_text(const Document& doc, const IndexPath& path, StoryRef story,
                                                   const Pos& start, const Pos& end);

// format_change_entries is public (word/engine/command_orderings.h): the
// review balloons take their authors from it.

}  // namespace tavix::word
