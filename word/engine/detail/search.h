// Small searches over the document model that other command families use:
// the ancestor paths of a position (protection), the runs of a paragraph
// that belong to named tracked moves (typing and paste), the paragraph
// nearest a remembered place that still carries a remembered mark (outline
// upkeep) and the tables nested in a table that use a table style (style
// deletion).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"

namespace tavix::word {

// Inserts the first k elements of `path` for every k in [first, end) that
// the path is long enough for.
void path_prefixes(const IndexPath& path, std::size_t first, std::size_t end, std::set<IndexPath>& out);

struct MovedRunRange {
  std::uint64_t start = 0, end = 0;  // counted from the caller's start offset
  bool insertion = false;
  bool deletion = false;
  friend bool operator==(const MovedRunRange&, const MovedRunRange&) = default;
};
// The runs whose insertion or deletion revision is a move named in `moves`.
std::vector<MovedRunRange> moved_run_ranges(const RunList& runs, std::uint64_t start, const Document& doc,
                                            const std::set<std::string>& moves);

// (distance, position): the position in [first, end) nearest `target` whose
// level is at most 9, that is not taken and whose mark equals `wanted`;
// `best` unless a nearer one is found (the lower one on a tie, as the scan
// runs upwards and keeps only strictly nearer ones).
std::pair<std::uint64_t, std::uint64_t> nearest_marked_position(
    std::uint64_t first, std::uint64_t end, const std::vector<std::uint8_t>& levels,
    const std::set<std::uint64_t>& taken, const std::vector<std::optional<std::uint64_t>>& marks,
    std::uint64_t wanted, std::uint64_t target, std::pair<std::uint64_t, std::uint64_t> best);

// Whether a table nested in these rows (below depth 32) uses the style.
bool any_child_match(const std::vector<Row>& rows, std::string_view style, std::uint32_t depth);
// Whether the table, or a table nested in it below depth 32, uses the style.
bool table_uses_style(const Table& table, std::string_view style, std::uint32_t depth);

}  // namespace tavix::word
