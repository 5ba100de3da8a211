/*
 * Helpers that collect or pick places in a document: path prefixes, runs that belong to named
 * moves, the nearest position with a given mark, and tables that use a style. The style search is
 * a recursion between table_uses_style() and any_child_match() through nested tables.
 */
#include "word/engine/detail/search.h"

namespace tavix::word {

// Adds the prefixes of length `first` up to but not including `end`: for {2, 0, 1} with 1 and 3,
// these are {2} and {2, 0}.
void path_prefixes(const IndexPath& path, std::size_t first, std::size_t end, std::set<IndexPath>& out) {
  for (std::size_t k = first; k < end && k <= path.size(); ++k) {
    out.insert(IndexPath(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(k)));
  }
}

std::vector<MovedRunRange> moved_run_ranges(const RunList& runs, std::uint64_t start, const Document& doc,
                                            const std::set<std::string>& moves) {
  std::vector<MovedRunRange> out;
  if (moves.empty()) return out;
  const auto named_move = [&](const std::optional<std::uint32_t>& index) {
    if (!index || *index >= doc.revisions.size()) return false;
    const std::optional<std::string>& name = doc.revisions[*index].move_name;
    return name && moves.contains(*name);
  };
  std::uint64_t off = start;
  for (const Run& run : runs) {
    const bool ins = named_move(run.props->ins);
    const bool del = named_move(run.props->del);
    // Neighbouring runs aren't joined. With a start of 10 and runs of 4 and 3, a match on the
    // second gives 14 to 17.
    if (ins || del) out.push_back({off, off + run.len, ins, del});
    off += run.len;
  }
  return out;
}

std::pair<std::uint64_t, std::uint64_t> nearest_marked_position(
    std::uint64_t first, std::uint64_t end, const std::vector<std::uint8_t>& levels,
    const std::set<std::uint64_t>& taken, const std::vector<std::optional<std::uint64_t>>& marks,
    std::uint64_t wanted, std::uint64_t target, std::pair<std::uint64_t, std::uint64_t> best) {
  for (std::uint64_t p = first; p < end; ++p) {
    if (p >= levels.size() || levels[p] > 9) continue;
    if (taken.contains(p)) continue;
    if (p >= marks.size() || marks[p] != wanted) continue;
    const std::uint64_t d = p > target ? p - target : target - p;
    // The strict comparison keeps the earlier find on a tie, and passing `best` in lets a search
    // continue over several ranges.
    if (d < best.first) best = {d, p};
  }
  return best;
}

bool any_child_match(const std::vector<Row>& rows, std::string_view style, std::uint32_t depth) {
  for (const Row& row : rows) {
    for (const Cell& cell : row.cells) {
      for (const SharedBlock& block : cell.blocks) {
        const Table* t = block->table();
        if (t && table_uses_style(*t, style, depth + 1)) return true;
      }
    }
  }
  return false;
}

bool table_uses_style(const Table& table, std::string_view style, std::uint32_t depth) {
  if (table.props.style && *table.props.style == style) return true;
  // A table at depth 32 is still checked itself, but its cells aren't, which bounds the recursion.
  return depth < 32 && any_child_match(table.rows, style, depth);
}

}  // namespace tavix::word
