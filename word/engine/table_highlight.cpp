// The selection's rectangles with the table rows it covers whole shown as
// their cell boxes.
#include <algorithm>
#include <map>
#include <optional>

#include "word/engine/table_geometry.h"
#include "word/engine/table_pen.h"

namespace tavix::word {

namespace {

bool is_prefix(const IndexPath& prefix, const IndexPath& path) {
  return prefix.size() < path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// Whether [start, end] covers the row's text whole, memoised per (table, row).
class RowCover {
 public:
  RowCover(const Document& doc, const Pos& start, const Pos& end)
      : doc_(doc), start_(start), end_(end) {}

  bool covered(const IndexPath& table, std::uint64_t row) {
    auto key = std::pair{table, row};
    if (auto it = memo_.find(key); it != memo_.end()) return it->second;
    const bool answer = decide(table, row);
    memo_.emplace(std::move(key), answer);
    return answer;
  }

 private:
  bool decide(const IndexPath& table, std::uint64_t row) {
    if (is_prefix(table, start_.path) && is_prefix(table, end_.path)) return false;
    if (row > 0xFFFFFFFFull) return false;
    // The story's paragraphs, listed once a call and only when a table is met.
    if (!paths_) paths_ = doc_.paragraph_paths(start_.story);
    const std::vector<IndexPath>& paths = *paths_;
    IndexPath prefix = table;
    prefix.push_back(static_cast<std::uint32_t>(row));
    // The row's paragraphs follow each other in the story's order, after
    // the row's own path and before the next row's.
    auto less = [](const IndexPath& a, const IndexPath& b) { return compare_paths(a, b) < 0; };
    const auto first = std::upper_bound(paths.begin(), paths.end(), prefix, less);
    if (first == paths.end() || !is_prefix(prefix, *first)) return false;
    IndexPath next = prefix;
    ++next.back();
    const auto after = std::lower_bound(first, paths.end(), next, less);
    const IndexPath& last = *(after - 1);
    const Paragraph* p = doc_.paragraph_at_path(start_.story, last);
    const Pos row_start{start_.story, *first, 0}, row_end{start_.story, last, p ? p->text.size() : 0};
    // A start inside the row must be the row's start, one outside it before
    // the row; the same for the end after the row.
    const bool start_ok = is_prefix(prefix, start_.path) ? start_.path == row_start.path && start_.off == 0
                                                         : compare_pos(start_, row_start) < 0;
    const bool end_ok = is_prefix(prefix, end_.path) ? end_.path == row_end.path && end_.off == row_end.off
                                                     : compare_pos(end_, row_end) > 0;
    return start_ok && end_ok;
  }

  const Document& doc_;
  const Pos &start_, &end_;
  std::optional<std::vector<IndexPath>> paths_;
  std::map<std::pair<IndexPath, std::uint64_t>, bool> memo_;
};

}  // namespace

std::vector<HighlightRect> selection_highlight_rects(const layout::DocumentLayout& layout, const Document& doc,
                                                     const Pos& anchor, const Pos& focus) {
  std::vector<HighlightRect> text;
  for (const layout::SelectionRect& r : layout.selection_rects(doc, anchor, focus))
    text.push_back({r.page, {r.rect.x, r.rect.y, r.rect.width, r.rect.height}});
  const auto [start, end] = Pos::ordered(anchor, focus);
  if (!(start.story == end.story)) return text;
  RowCover cover(doc, start, end);
  std::vector<HighlightRect> boxes;
  for (std::uint64_t page = 0; page < layout.pages.size(); ++page) {
    for (const TableCellBox& box : page_table_cells(layout, doc, page)) {
      if (!(box.story == start.story) || !cover.covered(box.table, box.row)) continue;
      bool enclosed = false;
      for (auto outer = path_enclosing_cell(box.table); outer && !enclosed; outer = path_enclosing_cell(outer->table))
        enclosed = cover.covered(outer->table, outer->row);
      if (!enclosed) boxes.push_back({page, {box.x, box.y, box.width, box.height}});
    }
  }
  if (boxes.empty()) return text;
  std::erase_if(text, [&boxes](const HighlightRect& t) {
    const float cx = t.rect.x + t.rect.width / 2, cy = t.rect.y + t.rect.height / 2;
    return std::any_of(boxes.begin(), boxes.end(), [&](const HighlightRect& b) {
      return b.page == t.page && cx >= b.rect.x && cx <= b.rect.x + b.rect.width && cy >= b.rect.y &&
             cy <= b.rect.y + b.rect.height;
    });
  });
  text.insert(text.end(), boxes.begin(), boxes.end());
  return text;
}

}  // namespace tavix::word
