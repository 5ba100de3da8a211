// The table commands' context: the caret cell, selected cells, the
// rectangular cell selection and the shared steps after a table change.
#include <algorithm>
#include <set>

#include "word/engine/detail/content_controls.h"
#include "word/engine/detail/tables.h"
#include "word/engine/session.h"

namespace tavix::word::tables_cmd {

namespace {

bool tables_starts_with(const IndexPath& path, const IndexPath& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

std::uint64_t tables_text_len(const Document& doc, StoryRef story, const IndexPath& path) {
  const Paragraph* p = doc.paragraph_at_path(story, path);
  return p ? p->text.size() : 0;
}

}  // namespace

SessionError not_in_table() { return SessionError::not_available(std::string(kNotInTable)); }

std::optional<EnclosingCell> caret_cell(const Session& s) { return path_enclosing_cell(s.selection.focus.path); }

std::optional<std::string_view> table_command_availability(const Session& s) {
  if (caret_cell(s)) return std::nullopt;
  return kNotInTable;
}

std::expected<Table*, SessionError> caret_table_mut(Session& s, const EnclosingCell& at) {
  auto t = s.document.table_at_or_err(s.selection.focus.story, at.table);
  if (!t) return std::unexpected(SessionError::from_edit(t.error()));
  return *t;
}

std::vector<CellRef> rect_table_cells(const Table& t, std::size_t top, std::size_t bottom, std::uint32_t left,
                                      std::uint32_t right) {
  std::vector<CellRef> out;
  for (std::size_t r = top; r <= bottom && r < t.rows.size(); ++r) {
    std::uint64_t start = 0;
    const auto& cells = t.rows[r].cells;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const std::uint64_t span = cells[k].span();
      if (start <= right && left < start + span) out.emplace_back(r, k);
      start += span;
    }
  }
  return out;
}

const CellRectSelection* live_rect(const Session& s) {
  if (s.cell_rect && s.cell_rect->anchor == s.selection.anchor && s.cell_rect->focus == s.selection.focus) {
    return &*s.cell_rect;
  }
  return nullptr;
}

std::vector<CellRef> selected_cells(const Session& s) {
  const std::optional<EnclosingCell> caret = caret_cell(s);
  if (const CellRectSelection* rect = live_rect(s); rect && caret && caret->table == rect->table_path) {
    if (const Table* t = s.document.table_at_path(rect->story, rect->table_path)) {
      return rect_table_cells(*t, rect->top_row, rect->bottom_row, rect->left_column, rect->right_column);
    }
  }
  const auto [start, end] = s.selection.ordered();
  const auto a = path_enclosing_cell(start.path);
  const auto b = path_enclosing_cell(end.path);
  if (!a || !b) return {};
  if (a->table != b->table || !(start.story == end.story)) return {{b->row, b->cell}};
  std::vector<CellRef> out;
  for (std::size_t r = std::min(a->row, b->row); r <= std::max(a->row, b->row); ++r) {
    for (std::size_t k = std::min(a->cell, b->cell); k <= std::max(a->cell, b->cell); ++k) out.emplace_back(r, k);
  }
  return out;
}

std::vector<CellRef> selected_cell_origins(const Session& s) {
  const auto caret = caret_cell(s);
  if (!caret) return {};
  const Table* t = s.document.table_at_path(s.selection.focus.story, caret->table);
  if (!t) return {};
  std::vector<CellRef> out;
  for (const auto& [r, k] : selected_cells(s)) {
    if (r >= t->rows.size() || k >= t->rows[r].cells.size()) continue;
    const auto merge = t->vmerge_row_span(r, k);
    out.emplace_back(merge ? merge->first : r, t->cell_grid_start(r, k));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

CommandResult select_cell_rectangle(Session& s, StoryRef story, const IndexPath& table, std::uint64_t a,
                                    std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  const Table* t = s.document.table_at_path(story, table);
  if (!t) return std::unexpected(SessionError::failed("there's no table there"));
  const std::uint64_t last_row = t->rows.empty() ? 0 : t->rows.size() - 1;
  const std::uint64_t columns = t->grid_columns();
  const std::uint64_t last_column = columns == 0 ? 0 : columns - 1;
  CellRectSelection rect;
  rect.story = story;
  rect.table_path = table;
  rect.top_row = static_cast<std::uint32_t>(std::min(std::min(a, b), last_row));
  rect.bottom_row = static_cast<std::uint32_t>(std::min(std::max(a, b), last_row));
  rect.left_column = static_cast<std::uint32_t>(std::min(std::min(c, d), last_column));
  rect.right_column = static_cast<std::uint32_t>(std::min(std::max(c, d), last_column));
  rect.contiguous = rect.top_row == rect.bottom_row || (rect.left_column == 0 && std::max(c, d) >= last_column);
  const std::vector<CellRef> covered =
      rect_table_cells(*t, rect.top_row, rect.bottom_row, rect.left_column, rect.right_column);
  const std::set<CellRef> covered_set(covered.begin(), covered.end());
  std::optional<std::size_t> last_direct;
  for (const IndexPath& p : s.document.paragraph_paths(story)) {
    if (p.size() < table.size() + 3 || !tables_starts_with(p, table)) continue;
    if (!covered_set.contains({p[table.size()], p[table.size() + 1]})) continue;
    if (p.size() == table.size() + 3) last_direct = rect.ranges.size();
    rect.ranges.emplace_back(Pos{story, p, 0}, Pos{story, p, tables_text_len(s.document, story, p)});
  }
  if (rect.ranges.empty()) return std::unexpected(SessionError::failed("there are no cells to select there"));
  rect.anchor = rect.ranges.front().first;
  rect.focus = rect.ranges[last_direct.value_or(rect.ranges.size() - 1)].second;
  s.selection = Selection{rect.anchor, rect.focus};
  s.cell_rect = std::move(rect);
  s.column_mode = false;
  s.goal_x.reset();
  return s.selection_value();
}

CommandResult select_table_part(Session& s, StoryRef story, const IndexPath& table, TablePart part,
                                std::size_t row, std::size_t cell) {
  const Table* t = s.document.table_at_path(story, table);
  if (!t) return s.selection_value();
  const std::uint64_t columns = t->grid_columns();
  const std::uint64_t last_column = columns == 0 ? 0 : columns - 1;
  switch (part) {
    case TablePart::whole:
      return select_cell_rectangle(s, story, table, 0, t->rows.empty() ? 0 : t->rows.size() - 1, 0, last_column);
    case TablePart::row:
      return select_cell_rectangle(s, story, table, row, row, 0, last_column);
    case TablePart::cell: {
      const std::uint64_t start = t->cell_grid_start(row, cell);
      std::uint64_t span = 1;
      if (row < t->rows.size() && cell < t->rows[row].cells.size()) span = t->rows[row].cells[cell].span();
      return select_cell_rectangle(s, story, table, row, row, start, start + span - 1);
    }
  }
  return s.selection_value();
}

std::expected<void, SessionError> touch_table_paragraphs(Session& s, const IndexPath& table) {
  const StoryRef story = s.selection.focus.story;
  for (const IndexPath& p : s.document.paragraph_paths(story)) {
    if (p.size() <= table.size() || !tables_starts_with(p, table)) continue;
    auto para = s.document.paragraph_at_or_err(story, p);
    if (!para) return std::unexpected(SessionError::from_edit(para.error()));
    (*para)->renew_rev();
  }
  return {};
}

void sync_cell_widths_to_grid(Table& t) {
  const std::uint64_t n = t.grid.size();
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    std::uint64_t s = 0;
    for (Cell& cell : t.rows[r].cells) {
      const std::uint64_t span = cell.span();
      const std::uint64_t e = std::min(s + span, n);
      if (s <= n && s != e) {
        float sum = 0;
        for (std::uint64_t g = s; g < e; ++g) sum += t.grid[g];
        if (sum > 0 && cell.props->width != sum) cell.props.mut().width = sum;
      }
      s += span;
    }
  }
}

std::vector<std::pair<Pos, Pos>> cell_paragraph_ranges(const Session& s, StoryRef story,
                                                       const std::vector<IndexPath>& cells) {
  std::vector<std::pair<Pos, Pos>> out;
  for (const IndexPath& p : s.document.paragraph_paths(story)) {
    const bool inside = std::any_of(cells.begin(), cells.end(),
                                    [&p](const IndexPath& c) { return tables_starts_with(p, c); });
    if (inside) out.emplace_back(Pos{story, p, 0}, Pos{story, p, tables_text_len(s.document, story, p)});
  }
  return out;
}

bool range_has_text(const Session& s, const Pos& from, const Pos& to, bool live_only) {
  for (const IndexPath& path : s.document.paragraphs_in_range(from, to)) {
    const Paragraph* p = s.document.paragraph_at_path(from.story, path);
    if (!p) continue;
    const std::uint64_t lo = path == from.path ? from.off : 0;
    const std::uint64_t hi = path == to.path ? to.off : p->text.size();
    std::uint64_t start = 0;
    for (const Run& run : p->runs) {
      const std::uint64_t end = start + run.len;
      if (run.len > 0 && start < hi && end > lo && !(live_only && run.props->del)) return true;
      start = end;
    }
  }
  return false;
}

std::optional<CommandResult> track_cell_deletion(Session& s, const std::vector<std::pair<Pos, Pos>>& ranges) {
  for (const auto& [a, b] : ranges) {
    if (auto ok = check_range_deletable(s, a, b); !ok) return CommandResult(std::unexpected(ok.error()));
  }
  if (!s.document.settings.track_changes || ranges.empty()) return std::nullopt;
  const bool live = std::any_of(ranges.begin(), ranges.end(),
                                [&s](const auto& r) { return range_has_text(s, r.first, r.second, true); });
  if (live) {
    const std::uint32_t id = s.revision_id(RevisionKind::remove);
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
      if (auto r = s.mark_range_deleted(it->first, it->second, id); !r) {
        return CommandResult(std::unexpected(r.error()));
      }
    }
    s.selection = Selection::collapsed_at(s.document.clamp_position(ranges.front().first));
    return CommandResult(s.selection_value());
  }
  const bool any = std::any_of(ranges.begin(), ranges.end(),
                               [&s](const auto& r) { return range_has_text(s, r.first, r.second, false); });
  if (any) {
    return CommandResult(std::unexpected(
        SessionError::failed("The table's text is already marked deleted; accept or reject the change first.")));
  }
  return std::nullopt;
}

std::optional<std::pair<Pos, Pos>> row_text_range(const Document& doc, StoryRef story, const IndexPath& table,
                                                  std::uint64_t row) {
  if (row > 0xFFFFFFFFull) return std::nullopt;
  IndexPath prefix = table;
  prefix.push_back(static_cast<std::uint32_t>(row));
  const std::vector<IndexPath> paths = doc.paragraph_paths(story);
  const auto first = std::find_if(paths.begin(), paths.end(),
                                  [&prefix](const IndexPath& p) { return tables_starts_with(p, prefix); });
  if (first == paths.end()) return std::nullopt;
  const auto last = std::find_if(paths.rbegin(), paths.rend(),
                                 [&prefix](const IndexPath& p) { return tables_starts_with(p, prefix); });
  return std::pair{Pos{story, *first, 0}, Pos{story, *last, tables_text_len(doc, story, *last)}};
}

JsonValue place_caret_in_cell(Session& s, const IndexPath& table, std::size_t row, std::size_t cell) {
  const StoryRef story = s.selection.focus.story;
  if (const Table* t = s.document.table_at_path(story, table)) {
    row = t->rows.empty() ? 0 : std::min(row, t->rows.size() - 1);
    if (row < t->rows.size() && !t->rows[row].cells.empty()) {
      cell = std::min(cell, t->rows[row].cells.size() - 1);
    } else {
      cell = 0;
    }
    IndexPath p = table;
    p.insert(p.end(), {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(cell), 0u});
    s.selection = Selection::collapsed_at(Pos{story, p, 0});
  } else {
    s.selection = Selection::collapsed_at(s.document.clamp_position(Pos{story, table, 0}));
  }
  return s.selection_value();
}

}  // namespace tavix::word::tables_cmd
