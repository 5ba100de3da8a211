// The table commands' context: the caret cell, selected cells, the
// rectangular cell selection and the shared steps after a table change.
#include <algorithm>
#include <set>

#include "word/engine/detail/content_controls.h"
#include "word/engine/detail/orderings.h"
#include "word/engine/detail/tables.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::tables_cmd {

namespace {

// Paths nest in steps of three: a table's index, then row, then cell, then the next block. With
// table {4}, the path {4, 1, 2, 0} is block 0 of row 1, cell 2, and {4, 1, 2, 5, 0, 0, 0} lies in
// a table nested there. A path counts as starting with itself.
bool tables_starts_with(const IndexPath& path, const IndexPath& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

std::uint64_t tables_text_len(const Document& doc, StoryRef story, const IndexPath& path) {
  const Paragraph* p = doc.paragraph_at_path(story, path);
  return p ? p->text.size() : 0;
}

}  // namespace

SessionError not_in_table() { return SessionError::not_available(std::string(kNotInTable)); }

std::optional<EnclosingCell> caret_cell(const Session& s) { return path_enclosing_cell(s.state().selection.focus.path); }

// An empty result means the command is available; otherwise the text is the reason it is not.
std::optional<std::string_view> table_command_availability(const Session& s) {
  if (caret_cell(s)) return std::nullopt;
  return kNotInTable;
}

std::expected<std::uint64_t, SessionError> pointer_page_arg(const JsonValue& args) {
  const JsonValue& v = arg(args, "page");
  const auto n = v.is_number() ? count_value(v) : std::nullopt;
  if (!n) return std::unexpected(SessionError::bad_params("`page` (number) is required"));
  return *n;
}

std::expected<float, SessionError> pointer_point_arg(const JsonValue& args, std::string_view key) {
  const auto v = arg_points(args, key);
  // The value must be a JSON number as well as readable by arg_points, so other forms are refused
  // for pointer coordinates.
  if (!v || !arg(args, key).is_number()) {
    return std::unexpected(SessionError::bad_params("`" + std::string(key) + "` (number) is required"));
  }
  return *v;
}

std::expected<PointerPagePoint, SessionError> pointer_page_point_args(const JsonValue& args) {
  auto page = pointer_page_arg(args);
  if (!page) return std::unexpected(page.error());
  auto x = pointer_point_arg(args, "x");
  if (!x) return std::unexpected(x.error());
  auto y = pointer_point_arg(args, "y");
  if (!y) return std::unexpected(y.error());
  return PointerPagePoint{*page, *x, *y};
}

// The order of `keys` fixes the order of out.pt: the value of keys[2] lands in pt[2]. The first
// missing or malformed argument ends the reading, with the page checked before the points.
std::expected<PointerStroke, SessionError> pointer_stroke_args(const JsonValue& args,
                                                               const std::array<std::string_view, 4>& keys) {
  auto page = pointer_page_arg(args);
  if (!page) return std::unexpected(page.error());
  PointerStroke out;
  out.page = *page;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto v = pointer_point_arg(args, keys[i]);
    if (!v) return std::unexpected(v.error());
    out.pt[i] = *v;
  }
  return out;
}

// The table is looked up in the story of the selection's focus, so `at` has to come from that same
// story, as the result of caret_cell does.
std::expected<Table*, SessionError> caret_table_mut(Session& s, const EnclosingCell& at) {
  auto t = s.state().document.table_at_or_err(s.state().selection.focus.story, at.table);
  if (!t) return std::unexpected(SessionError::from_edit(t.error()));
  return *t;
}

// Takes grid columns but returns cell indexes, which differ as soon as a cell spans columns. Both
// bounds are inclusive, and rows past the table's end are ignored.
std::vector<CellRef> rect_table_cells(const Table& t, std::size_t top, std::size_t bottom, std::uint32_t left,
                                      std::uint32_t right) {
  std::vector<CellRef> out;
  for (std::size_t r = top; r <= bottom && r < t.rows.size(); ++r) {
    std::uint64_t start = 0;
    const auto& cells = t.rows[r].cells;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const std::uint64_t span = cells[k].span();
      // A cell counts if it overlaps the columns at all. With spans 2, 1, 1 and columns 1 to 2,
      // cell 0 (columns 0-1) and cell 1 (column 2) are taken, and cell 2 (column 3) is not.
      if (start <= right && left < start + span) out.emplace_back(r, k);
      start += span;
    }
  }
  return out;
}

// A stored rectangle goes stale by itself once either end of the selection moves, so code that
// moves the caret need not clear it. The pointer refers into the session state and must not be
// kept across a change of cell_rect.
const CellRectSelection* live_rect(const Session& s) {
  if (s.state().cell_rect && s.state().cell_rect->anchor == s.state().selection.anchor && s.state().cell_rect->focus == s.state().selection.focus) {
    return &*s.state().cell_rect;
  }
  return nullptr;
}

// A live rectangle in the caret's table is resolved through grid columns. Without one, the cells
// of the two selection ends span a block of plain cell indexes, and a selection with an end
// outside tables gives an empty list.
std::vector<CellRef> selected_cells(const Session& s) {
  const std::optional<EnclosingCell> caret = caret_cell(s);
  if (const CellRectSelection* rect = live_rect(s); rect && caret && caret->table == rect->table_path) {
    if (const Table* t = s.state().document.table_at_path(rect->story, rect->table_path)) {
      return rect_table_cells(*t, rect->top_row, rect->bottom_row, rect->left_column, rect->right_column);
    }
  }
  const auto [start, end] = s.state().selection.ordered();
  const auto a = path_enclosing_cell(start.path);
  const auto b = path_enclosing_cell(end.path);
  if (!a || !b) return {};
  // Ends in different tables or stories have no common block of cells, so only the cell of the
  // later end is given.
  if (a->table != b->table || !(start.story == end.story)) return {{b->row, b->cell}};
  std::vector<CellRef> out;
  // The pairs are not checked against the table: between cells (0, 3) and (2, 0), a middle row of
  // two cells still yields (1, 3). selected_cell_origins drops such pairs.
  for (std::size_t r = std::min(a->row, b->row); r <= std::max(a->row, b->row); ++r) {
    for (std::size_t k = std::min(a->cell, b->cell); k <= std::max(a->cell, b->cell); ++k) out.emplace_back(r, k);
  }
  return out;
}

// Maps each selected cell to the top row of its vertical merge and its starting grid column. The
// second number of a result is therefore a column, not a cell index, although the type is the
// same.
std::vector<CellRef> selected_cell_origins(const Session& s) {
  const auto caret = caret_cell(s);
  if (!caret) return {};
  const Table* t = s.state().document.table_at_path(s.state().selection.focus.story, caret->table);
  if (!t) return {};
  std::vector<CellRef> out;
  for (const auto& [r, k] : selected_cells(s)) {
    if (r >= t->rows.size() || k >= t->rows[r].cells.size()) continue;
    const auto merge = t->vmerge_row_span(r, k);
    out.emplace_back(merge ? merge->first : r, t->cell_grid_start(r, k));
  }
  // Cells of one merge give equal pairs, for instance rows 2 and 3 of a merge starting at row 2 in
  // column 1 both give (2, 1). unique removes only adjacent equals, hence the sort.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Rows a, b and grid columns c, d may come in either order and may lie past the table, since they
// are sorted and cut to its last row and column. The session changes only after the last check, so
// a failure keeps the old selection.
CommandResult select_cell_rectangle(Session& s, StoryRef story, const IndexPath& table, std::uint64_t a,
                                    std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  const Table* t = s.state().document.table_at_path(story, table);
  if (!t) return std::unexpected(SessionError::failed("there's no table there"));
  const std::uint64_t last_row = t->rows.empty() ? 0 : t->rows.size() - 1;
  const std::uint64_t columns = t->grid_columns();
  const std::uint64_t last_column = columns == 0 ? 0 : columns - 1;
  CellRectSelection rect;
  rect.story = story;
  rect.table_path = table;
  // Cutting happens in 64 bits before the narrowing cast. In a table of 4 rows, a = 9 and b = 1
  // give rows 1 to 3.
  rect.top_row = static_cast<std::uint32_t>(std::min(std::min(a, b), last_row));
  rect.bottom_row = static_cast<std::uint32_t>(std::min(std::max(a, b), last_row));
  rect.left_column = static_cast<std::uint32_t>(std::min(std::min(c, d), last_column));
  rect.right_column = static_cast<std::uint32_t>(std::min(std::max(c, d), last_column));
  rect.contiguous = rect.top_row == rect.bottom_row || (rect.left_column == 0 && std::max(c, d) >= last_column);
  const std::vector<CellRef> covered =
      rect_table_cells(*t, rect.top_row, rect.bottom_row, rect.left_column, rect.right_column);
  std::set<std::pair<std::uint32_t, std::uint32_t>> covered_set;
  for (const auto& [r, k] : covered) covered_set.emplace(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(k));
  const std::vector<IndexPath> paths = s.state().document.paragraph_paths(story);
  // The anchor: the first paragraph of the covered cells.
  const std::optional<IndexPath> first = first_paragraph_in_cells(paths, table, table.size(), covered_set);
  if (!first) return std::unexpected(SessionError::failed("there are no cells to select there"));
  std::optional<std::size_t> last_direct;
  for (const IndexPath& p : paths) {
    // The length test also makes the two index reads below valid: a path inside a cell has at
    // least row, cell and block after the table's own path.
    if (p.size() < table.size() + 3 || !tables_starts_with(p, table)) continue;
    if (!covered_set.contains({p[table.size()], p[table.size() + 1]})) continue;
    // Remembers the last paragraph lying directly in a covered cell, not in a nested table. size()
    // is read before the append, so it is the index of the range about to be added.
    if (p.size() == table.size() + 3) last_direct = rect.ranges.size();
    rect.ranges.emplace_back(Pos{story, p, 0}, Pos{story, p, tables_text_len(s.state().document, story, p)});
  }
  rect.anchor = Pos{story, *first, 0};
  // The focus has to sit directly in this table, because selected_cells uses the rectangle only if
  // the caret's innermost table is the rectangle's. Ending in a nested table would defeat that
  // test.
  rect.focus = rect.ranges[last_direct.value_or(rect.ranges.size() - 1)].second;
  // The selection takes exactly the rectangle's anchor and focus; live_rect compares these, so the
  // two must be set together.
  s.state().selection = Selection{rect.anchor, rect.focus};
  s.state().cell_rect = std::move(rect);
  s.state().column_mode = false;
  s.state().goal_x.reset();
  return s.selection_value();
}

CommandResult select_table_part(Session& s, StoryRef story, const IndexPath& table, TablePart part,
                                std::size_t row, std::size_t cell) {
  const Table* t = s.state().document.table_at_path(story, table);
  // A table that is not found leaves the selection as it is and is not an error here, unlike in
  // select_cell_rectangle.
  if (!t) return s.selection_value();
  const std::uint64_t columns = t->grid_columns();
  const std::uint64_t last_column = columns == 0 ? 0 : columns - 1;
  switch (part) {
    case TablePart::whole:
      return select_cell_rectangle(s, story, table, 0, t->rows.empty() ? 0 : t->rows.size() - 1, 0, last_column);
    case TablePart::row:
      return select_cell_rectangle(s, story, table, row, row, 0, last_column);
    case TablePart::cell: {
      // Turns the cell index into inclusive grid columns: a cell starting at column 2 with span 3
      // selects columns 2 to 4. An index outside the table is treated as span 1.
      const std::uint64_t start = t->cell_grid_start(row, cell);
      std::uint64_t span = 1;
      if (row < t->rows.size() && cell < t->rows[row].cells.size()) span = t->rows[row].cells[cell].span();
      return select_cell_rectangle(s, story, table, row, row, start, start + span - 1);
    }
  }
  return s.selection_value();
}

// Covers paragraphs of nested tables too, as their paths start with the table's path. It works in
// the focus's story, so the selection must still be in the table's story when this is called.
std::expected<void, SessionError> touch_table_paragraphs(Session& s, const IndexPath& table) {
  const StoryRef story = s.state().selection.focus.story;
  for (const IndexPath& p : s.state().document.paragraph_paths(story)) {
    if (p.size() <= table.size() || !tables_starts_with(p, table)) continue;
    auto para = s.state().document.paragraph_at_or_err(story, p);
    if (!para) return std::unexpected(SessionError::from_edit(para.error()));
    (*para)->renew_rev();
  }
  return {};
}

// Sets each cell's width to the sum of the grid columns it spans: with grid 100, 50, 50, cells of
// span 1 and 2 both become 100.
void sync_cell_widths_to_grid(Table& t) {
  const std::uint64_t n = t.grid.size();
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    std::uint64_t s = 0;
    for (Cell& cell : t.rows[r].cells) {
      const std::uint64_t span = cell.span();
      // A span running past the grid counts only the columns that exist, and a cell wholly beyond
      // the grid keeps its width.
      const std::uint64_t e = std::min(s + span, n);
      if (s <= n && s != e) {
        float sum = 0;
        for (std::uint64_t g = s; g < e; ++g) sum += t.grid[g];
        // The comparison comes first so that mut() is called only on cells whose width really
        // changes. A sum of zero keeps the old width.
        if (sum > 0 && cell.props->width != sum) cell.props.mut().width = sum;
      }
      s += span;
    }
  }
}

// The ranges follow the story's paragraph order, not the order of `cells`, and a paragraph appears
// once even if several of the given paths contain it.
std::vector<std::pair<Pos, Pos>> cell_paragraph_ranges(const Session& s, StoryRef story,
                                                       const std::vector<IndexPath>& cells) {
  std::vector<std::pair<Pos, Pos>> out;
  for (const IndexPath& p : s.state().document.paragraph_paths(story)) {
    const bool inside = std::any_of(cells.begin(), cells.end(),
                                    [&p](const IndexPath& c) { return tables_starts_with(p, c); });
    if (inside) out.emplace_back(Pos{story, p, 0}, Pos{story, p, tables_text_len(s.state().document, story, p)});
  }
  return out;
}

// Tests whether a run with text overlaps the range; empty paragraphs count for nothing. With
// live_only, runs already marked deleted are skipped as well.
bool range_has_text(const Session& s, const Pos& from, const Pos& to, bool live_only) {
  for (const IndexPath& path : s.state().document.paragraphs_in_range(from, to)) {
    const Paragraph* p = s.state().document.paragraph_at_path(from.story, path);
    if (!p) continue;
    const std::uint64_t lo = path == from.path ? from.off : 0;
    const std::uint64_t hi = path == to.path ? to.off : p->text.size();
    std::uint64_t start = 0;
    for (const Run& run : p->runs) {
      const std::uint64_t end = start + run.len;
      // Touching at an edge is no overlap: for offsets 3 to 5, a run over 0-3 fails as its end is
      // not past 3, while a run over 3-7 passes.
      if (run.len > 0 && start < hi && end > lo && !(live_only && run.props->del)) return true;
      start = end;
    }
  }
  return false;
}

// An empty result tells the caller to go on and remove the cells itself; a filled one is the
// finished answer, either the text marked as deleted or an error. All ranges are checked for
// permission before the first is marked.
std::optional<CommandResult> track_cell_deletion(Session& s, const std::vector<std::pair<Pos, Pos>>& ranges) {
  for (const auto& [a, b] : ranges) {
    if (auto ok = check_range_deletable(s, a, b); !ok) return CommandResult(std::unexpected(ok.error()));
  }
  if (!s.state().document.settings.track_changes || ranges.empty()) return std::nullopt;
  const bool live = std::any_of(ranges.begin(), ranges.end(),
                                [&s](const auto& r) { return range_has_text(s, r.first, r.second, true); });
  if (live) {
    const std::uint32_t id = s.revision_id(RevisionKind::remove);
    // One revision id joins all ranges into a single change. Going from the last range to the
    // first keeps edits in later text from shifting positions still to be handled.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
      if (auto r = s.mark_range_deleted(it->first, it->second, id); !r) {
        return CommandResult(std::unexpected(r.error()));
      }
    }
    s.state().selection = Selection::collapsed_at(s.state().document.clamp_position(ranges.front().first));
    return CommandResult(s.selection_value());
  }
  // Reached only when no live text is left, so text found now is already marked deleted and must
  // be settled first. Cells without text fall through and may be removed even while tracking.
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
  // Path entries are 32 bits wide, so a larger row would wrap round to the number of another row.
  if (row > 0xFFFFFFFFull) return std::nullopt;
  IndexPath prefix = table;
  prefix.push_back(static_cast<std::uint32_t>(row));
  const std::vector<IndexPath> paths = doc.paragraph_paths(story);
  const auto first = std::find_if(paths.begin(), paths.end(),
                                  [&prefix](const IndexPath& p) { return tables_starts_with(p, prefix); });
  // No paragraph under the row's prefix means that the row or the table does not exist. Otherwise
  // the range runs from its first to its last paragraph, nested ones included.
  if (first == paths.end()) return std::nullopt;
  const auto last = std::find_if(paths.rbegin(), paths.rend(),
                                 [&prefix](const IndexPath& p) { return tables_starts_with(p, prefix); });
  return std::pair{Pos{story, *first, 0}, Pos{story, *last, tables_text_len(doc, story, *last)}};
}

JsonValue place_caret_in_cell(Session& s, const IndexPath& table, std::size_t row, std::size_t cell) {
  const StoryRef story = s.state().selection.focus.story;
  if (const Table* t = s.state().document.table_at_path(story, table)) {
    // Row and cell are cut to what the table still has, which lets callers pass old indexes after
    // a deletion: row 3 in a table now of 3 rows becomes row 2.
    row = t->rows.empty() ? 0 : std::min(row, t->rows.size() - 1);
    if (row < t->rows.size() && !t->rows[row].cells.empty()) {
      cell = std::min(cell, t->rows[row].cells.size() - 1);
    } else {
      cell = 0;
    }
    IndexPath p = table;
    p.insert(p.end(), {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(cell), 0u});
    s.state().selection = Selection::collapsed_at(Pos{story, p, 0});
  } else {
    // With the table gone, its former place is the best guess, and clamp_position turns it into a
    // valid caret position.
    s.state().selection = Selection::collapsed_at(s.state().document.clamp_position(Pos{story, table, 0}));
  }
  return s.selection_value();
}

}  // namespace tavix::word::tables_cmd

namespace tavix::word::tables_cmd {

namespace {

// The end moves to the start or end of its row's text.
void tables_extend_end_to_row(const Document& doc, Pos& end, std::size_t level, bool to_start) {
  if (end.path.size() < level + 3) return;
  const IndexPath table(end.path.begin(), end.path.begin() + static_cast<std::ptrdiff_t>(level + 1));
  // `level` is the index of the table's own entry in the path, so the row follows at level + 1.
  // For a caret deep in nested tables this picks the row at the asked depth, not the innermost
  // one.
  const auto range = row_text_range(doc, end.story, table, end.path[level + 1]);
  if (!range) return;
  end = to_start ? range->first : range->second;
}

}  // namespace

// Widens a requested selection so that it never cuts through cells. It descends level by level
// while both ends share a cell. Different cells of one table become a rectangle, ends in two
// tables grow to whole rows, and a single end inside a table grows to its whole row.
void apply_extended_selection(Session& s, const Selection& requested) {
  const std::optional<float> goal = s.state().goal_x;
  s.state().selection = requested;
  s.state().cell_rect.reset();
  Pos anchor = requested.anchor, focus = requested.focus;
  if (anchor.story == focus.story) {
    for (std::size_t i = 0;; i += 3) {
      const bool a_cell = anchor.path.size() >= i + 4;
      const bool f_cell = focus.path.size() >= i + 4;
      if (a_cell && f_cell && anchor.path[i] == focus.path[i]) {
        if (anchor.path[i + 1] == focus.path[i + 1] && anchor.path[i + 2] == focus.path[i + 2]) continue;
        const IndexPath table(anchor.path.begin(), anchor.path.begin() + static_cast<std::ptrdiff_t>(i + 1));
        if (const Table* t = s.state().document.table_at_path(anchor.story, table)) {
          const std::size_t ar = anchor.path[i + 1], ac = anchor.path[i + 2];
          const std::size_t fr = focus.path[i + 1], fc = focus.path[i + 2];
          const std::uint64_t sa = t->cell_grid_start(ar, ac), sf = t->cell_grid_start(fr, fc);
          auto span = [t](std::size_t r, std::size_t k) -> std::uint64_t {
            return r < t->rows.size() && k < t->rows[r].cells.size() ? t->rows[r].cells[k].span() : 1;
          };
          const std::uint64_t left = std::min(sa, sf);
          // The right edge is the further end of the two cells. An anchor at column 0 with span 1
          // and a focus at column 2 with span 2 give columns 0 to 3.
          const std::uint64_t right = std::max(sa + span(ar, ac), sf + span(fr, fc)) - 1;
          (void)select_cell_rectangle(s, anchor.story, table, ar, fr, left, right);
          anchor = s.state().selection.anchor;
          focus = s.state().selection.focus;
        }
        break;
      }
      const bool forward = !a_cell || !f_cell || anchor.path[i] < focus.path[i];
      if (a_cell && f_cell) {
        // The earlier end moves to the start of its row and the later one to the end, whichever of
        // them is the anchor.
        tables_extend_end_to_row(s.state().document, anchor, i, forward);
        tables_extend_end_to_row(s.state().document, focus, i, !forward);
        s.state().selection = Selection{anchor, focus};
        break;
      }
      if (a_cell != f_cell) {
        Pos& end = a_cell ? anchor : focus;
        const Pos& other = a_cell ? focus : anchor;
        if (other.path.size() > i && other.path[i] == end.path[i]) break;
        const bool fwd = other.path.size() > i && anchor.path.size() > i && focus.path.size() > i
                             ? anchor.path[i] < focus.path[i]
                             : compare_pos(anchor, focus) <= 0;
        tables_extend_end_to_row(s.state().document, end, i, a_cell ? fwd : !fwd);
        s.state().selection = Selection{anchor, focus};
      }
      break;
    }
  }
  // Stores the widened selection beside the requested one, so that run_table_selection_step can go
  // on from the real caret place. The pair is dropped when nothing was widened.
  if (s.state().selection == requested) s.state().cell_extension.reset();
  else s.state().cell_extension = std::pair{s.state().selection, requested};
  // select_cell_rectangle clears goal_x, so it is put back for further vertical moves to aim at
  // the same x.
  s.state().goal_x = goal;
}

// Stops an extension at the cell border: when the focus would leave the cell that held both ends,
// the whole cell is selected and true is returned. On false the caller applies its usual widening.
bool extend_to_whole_cell(Session& s, const Selection& before, const Pos& new_focus,
                          const std::optional<CellRectSelection>& rect_before) {
  const Pos& anchor = before.anchor;
  if (!(anchor.story == before.focus.story) || !(anchor.story == new_focus.story)) return false;
  // Only movement towards the end of the document counts, judged by position and not by which
  // arrow was used.
  if (compare_pos(new_focus, before.focus) <= 0) return false;
  std::optional<EnclosingCell> shared;
  // Each round goes one table deeper, so `shared` ends as the innermost cell that holds both ends.
  for (std::size_t i = 0; anchor.path.size() >= i + 4 && before.focus.path.size() >= i + 4; i += 3) {
    if (!std::equal(anchor.path.begin() + static_cast<std::ptrdiff_t>(i),
                    anchor.path.begin() + static_cast<std::ptrdiff_t>(i + 3),
                    before.focus.path.begin() + static_cast<std::ptrdiff_t>(i))) {
      break;
    }
    shared = EnclosingCell{IndexPath(anchor.path.begin(), anchor.path.begin() + static_cast<std::ptrdiff_t>(i + 1)),
                           anchor.path[i + 1], anchor.path[i + 2]};
  }
  if (!shared) return false;
  const std::size_t n = shared->table.size();
  if (new_focus.path.size() >= n + 3 && tables_starts_with(new_focus.path, shared->table) &&
      new_focus.path[n] == shared->row && new_focus.path[n + 1] == shared->cell) {
    return false;
  }
  const Table* t = s.state().document.table_at_path(anchor.story, shared->table);
  if (!t) return false;
  const std::uint32_t start = t->cell_grid_start(shared->row, shared->cell);
  std::uint32_t span = 1;
  if (shared->row < t->rows.size() && shared->cell < t->rows[shared->row].cells.size()) {
    span = t->rows[shared->row].cells[shared->cell].span();
  }
  // The cell was already selected whole by the step before, so this step must pass on to the
  // neighbouring cell; without the test the selection would stay stuck here.
  if (rect_before && rect_before->story == anchor.story && rect_before->table_path == shared->table &&
      rect_before->top_row == shared->row && rect_before->bottom_row == shared->row &&
      rect_before->left_column == start && rect_before->right_column == start + span - 1) {
    return false;
  }
  return select_cell_rectangle(s, anchor.story, shared->table, shared->row, shared->row, start, start + span - 1)
      .has_value();
}

}  // namespace tavix::word::tables_cmd

namespace tavix::word {

std::optional<CommandResult> Session::run_table_selection_step(std::string_view id, const CommandSpec& spec,
                                                               const CommandArgs& args) {
  if (id.substr(0, 6) == "caret." && args.extends()) {
    const Selection kept = state().selection;
    std::optional<CellRectSelection> kept_rect;
    // Copied before the selection is replaced below, since live_rect depends on it and the handler
    // may change the stored rectangle.
    if (const CellRectSelection* r = tables_cmd::live_rect(*this)) kept_rect = *r;
    // If the selection is still the widened one, the handler gets the requested one back.
    // Otherwise the caret would move from the end of a row or rectangle instead of from where the
    // user had brought it.
    if (state().cell_extension && state().cell_extension->first == state().selection) state().selection = state().cell_extension->second;
    const Selection origin = state().selection;
    auto r = run_handler(*this, spec, args);
    if (!r) {
      // Restores the widened selection, which the swap above may have replaced, so a failed move
      // shows no change.
      state().selection = kept;
      return r;
    }
    if ((id == "caret.left" || id == "caret.right") &&
        tables_cmd::extend_to_whole_cell(*this, origin, state().selection.focus, kept_rect)) {
      return CommandResult(selection_value());
    }
    tables_cmd::apply_extended_selection(*this, state().selection);
    return CommandResult(selection_value());
  }
  if (id == "text.backspace") return tables_cmd::backspace_whole_rows_or_columns(*this);
  return std::nullopt;
}

}  // namespace tavix::word
