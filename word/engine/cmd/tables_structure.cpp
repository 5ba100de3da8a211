// Rows and columns in and out, deleting cells and tables, merging and
// splitting cells, splitting a table, and selecting parts of a table.
#include <algorithm>
#include <set>
#include <string>

#include "word/engine/detail/support.h"
#include "word/engine/detail/tables.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::tables_cmd {

namespace {

// Table {4}, row 1, cell 2 gives {4, 1, 2}; a paragraph in that cell has one more index.
IndexPath tables_cell_path(const IndexPath& table, std::size_t row, std::size_t cell) {
  IndexPath p = table;
  p.push_back(static_cast<std::uint32_t>(row));
  p.push_back(static_cast<std::uint32_t>(cell));
  return p;
}

// Adds as many rows as the selection touches, at least one, and puts the caret in the first new
// row, in the same cell index as before.
CommandResult insert_rows_at_caret(Session& s, bool below) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  // A set, because several selected cells of one row must count as one row.
  std::set<std::size_t> rows;
  for (const auto& c : selected_cells(s)) rows.insert(c.first);
  const std::size_t n = std::max<std::size_t>(rows.size(), 1);
  auto t = caret_table_mut(s, *at);
  if (!t) return std::unexpected(t.error());
  // The insertion point stays fixed while the template may move. With the caret in row 2 and two
  // rows going in above, both go in at 2, copied from row 2 and then from row 3, where the caret
  // row has moved.
  const std::size_t index = below ? at->row + 1 : at->row;
  for (std::size_t i = 0; i < n; ++i) {
    // Each copy is made from the caret row, which moves down as rows go in above it.
    const std::size_t templ = below ? at->row : at->row + i;
    (*t)->insert_row(index, templ);
  }
  return place_caret_in_cell(s, at->table, index, at->cell);
}

// Inserts a grid column beside the caret's cell, then shrinks the grid widths so that their total
// stays what it was.
CommandResult insert_column_at_caret(Session& s, bool right) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  auto t = caret_table_mut(s, *at);
  if (!t) return std::unexpected(t.error());
  Table& table = **t;
  std::uint64_t i = table.cell_grid_start(at->row, at->cell);
  // To the right means past the cell's whole span: a cell that starts at grid column 1 and spans 2
  // puts the new column at 3, not inside itself.
  if (right && at->row < table.rows.size() && at->cell < table.rows[at->row].cells.size()) {
    i += table.rows[at->row].cells[at->cell].span();
  }
  const std::size_t before = table.grid.size();
  table.insert_column(static_cast<std::size_t>(i));
  // The widths are scaled only if the grid has really grown; otherwise there is no new width to
  // make room for.
  if (table.grid.size() > before) {
    const float w = table.grid[std::min<std::size_t>(i, table.grid.size() - 1)];
    float total = 0;
    for (const float g : table.grid) total += g;
    if (total - w > 0) {
      // With two columns of 100 and a new one of 100, total is 300 and scale is 200/300, so each
      // becomes about 66.7 and the sum is 200 again. The test above keeps the scale from being
      // zero or negative.
      const float scale = (total - w) / total;
      for (float& g : table.grid) g *= scale;
    }
  }
  return place_caret_in_cell(s, at->table, at->row, right ? at->cell + 1 : at->cell);
}

}  // namespace

// Turns a JSON count into 1..TABLE_MAX_COLUMNS: 0 becomes 1, and a value that count_value can't
// read becomes the fallback. split uses it for rows as well as columns, so both have the same
// upper limit.
std::uint32_t cell_count_argument(const JsonValue& value, std::uint32_t fallback) {
  const std::optional<std::uint64_t> n = count_value(value);
  if (!n) return fallback;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, 1, TABLE_MAX_COLUMNS));
}

CommandResult insert_row_above(Session& s, const JsonValue&) { return insert_rows_at_caret(s, false); }
CommandResult insert_row_below(Session& s, const JsonValue&) { return insert_rows_at_caret(s, true); }
CommandResult insert_column_left(Session& s, const JsonValue&) { return insert_column_at_caret(s, false); }
CommandResult insert_column_right(Session& s, const JsonValue&) { return insert_column_at_caret(s, true); }

// Also the way out for delete_row and delete_column when nothing of the table would be left.
CommandResult delete_table(Session& s, const JsonValue&) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  const StoryRef story = s.state().selection.focus.story;
  // An answer from track_cell_deletion ends the command here, before the block is removed. The
  // row, column and cell deletions follow the same order.
  if (auto done = track_cell_deletion(s, cell_paragraph_ranges(s, story, {at->table}))) return *done;
  if (auto r = s.state().document.remove_block(story, at->table); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  // The table's path now belongs to whatever block moved up into its place, or to none at the end
  // of the story, so the position is clamped before use.
  s.state().selection = Selection::collapsed_at(s.state().document.clamp_position(Pos{story, at->table, 0}));
  return s.selection_value();
}

// Deletes the rows the selection touches. It works from a set of row numbers gathered first, since
// deleting a row renumbers those below it.
CommandResult delete_row(Session& s, const JsonValue& args) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  const StoryRef story = s.state().selection.focus.story;
  std::set<std::size_t> rows;
  for (const auto& c : selected_cells(s)) rows.insert(c.first);
  const Table* t = s.state().document.table_at_path(story, at->table);
  if (!t) return delete_table(s, args);
  std::size_t existing = 0;
  // Counts just the selected rows that exist. If they are as many as the table has, the whole
  // table is deleted, so that no table without rows stays behind.
  for (const std::size_t r : rows) existing += r < t->rows.size();
  if (existing >= t->rows.size()) return delete_table(s, args);
  std::vector<IndexPath> cells;
  for (const std::size_t r : rows) {
    if (r >= t->rows.size()) continue;
    for (std::size_t k = 0; k < t->rows[r].cells.size(); ++k) cells.push_back(tables_cell_path(at->table, r, k));
  }
  if (auto done = track_cell_deletion(s, cell_paragraph_ranges(s, story, cells))) return *done;
  auto mut = caret_table_mut(s, *at);
  if (!mut) return std::unexpected(mut.error());
  // From the bottom up, so the numbers still to come stay right. For rows 1 and 3, deleting 1
  // first would make 3 mean the former row 4.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) (*mut)->delete_row(*it);
  return place_caret_in_cell(s, at->table, at->row, 0);
}

// Deletes by grid column rather than by cell index, so rows with differently merged cells lose the
// same vertical strip.
CommandResult delete_column(Session& s, const JsonValue& args) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  const StoryRef story = s.state().selection.focus.story;
  const Table* t = s.state().document.table_at_path(story, at->table);
  if (!t) return std::unexpected(SessionError::failed("no table"));
  const std::uint64_t n = t->grid.size();
  if (n <= 1) return delete_table(s, args);
  std::set<std::uint64_t> columns;
  // A selected cell brings in each grid column it spans: one that starts at 1 and spans 2 adds
  // columns 1 and 2. The end is cut at the grid width, and cells outside the table are passed
  // over.
  for (const auto& [r, k] : selected_cells(s)) {
    if (r >= t->rows.size() || k >= t->rows[r].cells.size()) continue;
    const std::uint64_t start = t->cell_grid_start(r, k);
    const std::uint64_t end = std::min<std::uint64_t>(start + t->rows[r].cells[k].span(), n);
    for (std::uint64_t c = start; c < end; ++c) columns.insert(c);
  }
  // When the selection yields no column, the one where the caret's cell starts is taken.
  if (columns.empty()) columns.insert(t->cell_grid_start(at->row, at->cell));
  if (columns.size() >= n) return delete_table(s, args);
  std::vector<IndexPath> cells;
  // Gathers the cells to track: those whose span lies wholly in the deleted columns. If only
  // column 2 goes, a cell over columns 1 and 2 isn't listed.
  for (std::size_t r = 0; r < t->rows.size(); ++r) {
    std::uint64_t start = 0;
    for (std::size_t k = 0; k < t->rows[r].cells.size(); ++k) {
      const std::uint64_t end = start + t->rows[r].cells[k].span();
      // A cell that starts past the grid gives the loop below nothing to test, so `all` has to
      // begin as false for it or the cell would count as covered.
      bool all = start < n;
      for (std::uint64_t c = start; c < std::min(end, n); ++c) all = all && columns.contains(c);
      if (all) cells.push_back(tables_cell_path(at->table, r, k));
      start = end;
    }
  }
  if (auto done = track_cell_deletion(s, cell_paragraph_ranges(s, story, cells))) return *done;
  auto mut = caret_table_mut(s, *at);
  if (!mut) return std::unexpected(mut.error());
  // Right to left, for the same reason that delete_row works from the bottom up.
  for (auto it = columns.rbegin(); it != columns.rend(); ++it) (*mut)->delete_column(static_cast<std::size_t>(*it));
  // Deleting columns can leave the table with no rows; the table itself then goes too.
  if ((*mut)->rows.empty()) return delete_table(s, args);
  return place_caret_in_cell(s, at->table, at->row, at->cell == 0 ? 0 : at->cell - 1);
}

// Removes the caret's cell from its row, and the cells after it move one index to the left. A row
// keeps at least one cell: in a row of one, nothing is deleted and the caret just goes to the
// row's first cell.
CommandResult delete_cells(Session& s, const JsonValue&) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  const StoryRef story = s.state().selection.focus.story;
  const Table* t = s.state().document.table_at_path(story, at->table);
  if (!t || at->row >= t->rows.size() || t->rows[at->row].cells.size() < 2 ||
      at->cell >= t->rows[at->row].cells.size()) {
    return place_caret_in_cell(s, at->table, at->row, 0);
  }
  if (auto done = track_cell_deletion(s, cell_paragraph_ranges(s, story, {tables_cell_path(at->table, at->row, at->cell)}))) {
    return *done;
  }
  auto mut = caret_table_mut(s, *at);
  if (!mut) return std::unexpected(mut.error());
  if (at->row < (*mut)->rows.size() && at->cell < (*mut)->rows[at->row].cells.size()) {
    auto& cells = (*mut)->rows[at->row].cells;
    // Only the row's cell list changes here; the table's grid keeps its columns.
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(at->cell));
  }
  return place_caret_in_cell(s, at->table, at->row, 0);
}

// Handles Backspace for a live cell rectangle that covers full rows or full columns. No value
// means that the key wasn't handled here; a value is the result of the deletion, which may be an
// error.
std::optional<CommandResult> backspace_whole_rows_or_columns(Session& s) {
  const CellRectSelection* rect = live_rect(s);
  if (!rect) return std::nullopt;
  const auto at = caret_cell(s);
  // The rectangle has to lie in the caret's own table, because delete_row and delete_column find
  // their table from the caret.
  if (!at || !(rect->story == s.state().selection.focus.story) || at->table != rect->table_path) return std::nullopt;
  const Table* t = s.state().document.table_at_path(rect->story, rect->table_path);
  if (!t) return std::nullopt;
  std::size_t all = 0;
  for (const Row& r : t->rows) all += r.cells.size();
  // A rectangle over fewer than two cells isn't taken as a row or column selection, except in a
  // table that has no more than one cell.
  if (all > 1 &&
      rect_table_cells(*t, rect->top_row, rect->bottom_row, rect->left_column, rect->right_column).size() < 2) {
    return std::nullopt;
  }
  // An empty grid or row list gives 0 here; subtracting 1 from an unsigned 0 would wrap to a huge
  // number.
  const std::uint32_t last_column = t->grid_columns() == 0 ? 0 : t->grid_columns() - 1;
  const std::size_t last_row = t->rows.empty() ? 0 : t->rows.size() - 1;
  std::optional<CommandResult> out;
  // Full width is tested first, so a rectangle over the whole table goes to delete_row, which then
  // removes the table.
  if (rect->left_column == 0 && rect->right_column == last_column) {
    out = delete_row(s, JsonValue::object());
  } else if (rect->top_row == 0 && rect->bottom_row == last_row) {
    out = delete_column(s, JsonValue::object());
  } else {
    return std::nullopt;
  }
  // Cleared after the deletion, whether it worked or not: its row and column numbers describe the
  // table as it was before.
  s.state().cell_rect.reset();
  return out;
}

// Merges the box that encloses the selected cells. The box is found in rows and cell indices, then
// turned into grid columns by way of its top row. The caret ends in the box's top left cell.
CommandResult merge(Session& s, const JsonValue&) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  const std::vector<CellRef> cells = selected_cells(s);
  if (cells.size() < 2) return std::unexpected(SessionError::failed("select two or more cells to merge"));
  std::size_t top = cells.front().first, bottom = top, kl = cells.front().second, kr = kl;
  for (const auto& [r, k] : cells) {
    top = std::min(top, r);
    bottom = std::max(bottom, r);
    kl = std::min(kl, k);
    kr = std::max(kr, k);
  }
  auto t = caret_table_mut(s, *at);
  if (!t) return std::unexpected(t.error());
  Table& table = **t;
  const std::uint32_t left = table.cell_grid_start(top, kl);
  std::uint32_t span = 1;
  // The right edge is inclusive and takes in the last cell's span: a cell that starts at grid
  // column 3 and spans 2 gives 3 + 2 - 1 = 4. If the top row has no such cell, the span counts as
  // 1.
  if (top < table.rows.size() && kr < table.rows[top].cells.size()) span = table.rows[top].cells[kr].span();
  const std::uint32_t right = table.cell_grid_start(top, kr) + span - 1;
  table.merge_cells(top, bottom, left, right);
  return place_caret_in_cell(s, at->table, top, kl);
}

// Splits one cell, or several selected cells either one by one or after merging them. Cells to
// split are held as origins, pairs of row and grid column, which are looked up again just before
// use because splitting changes cell indices.
CommandResult split(Session& s, const JsonValue& args) {
  const std::uint32_t columns = cell_count_argument(arg(args, "columns"), 2);
  const std::uint32_t rows = cell_count_argument(arg(args, "rows"), 1);
  // Merging first is the default: just an explicit false turns it off.
  const bool merge_first = !arg(args, "mergeFirst").is_boolean() || arg(args, "mergeFirst").get<bool>();
  std::vector<CellRef> origins = selected_cell_origins(s);
  bool merged_mode = false;
  if (origins.size() >= 2) {
    if (!merge_first) {
      if (rows >= 2) {
        return std::unexpected(
            SessionError::bad_params("several cells split one by one keep their rows: `rows` must be 1"));
      }
    } else {
      // The merged cell covers as many rows as were selected, so more can't be asked for. This is
      // checked before merge, so a refused request changes nothing.
      std::set<std::size_t> distinct;
      for (const auto& c : selected_cells(s)) distinct.insert(c.first);
      if (distinct.size() < rows) {
        return std::unexpected(SessionError::bad_params("The number must be between 1 and " +
                                                        std::to_string(distinct.size()) + "."));
      }
      if (auto m = merge(s, args); !m) return m;
      // The origins gathered earlier describe cells from before the merge. An empty list makes the
      // code below start again from the caret, which merge has put in the merged cell.
      origins.clear();
      merged_mode = true;
    }
  }
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  auto t = caret_table_mut(s, *at);
  if (!t) return std::unexpected(t.error());
  Table& table = **t;
  // For a cell inside a vertical merge the origin is the first row of the merge, not the row the
  // caret is in.
  if (origins.empty()) {
    const auto merge_span = table.vmerge_row_span(at->row, at->cell);
    origins.emplace_back(merge_span ? merge_span->first : at->row, table.cell_grid_start(at->row, at->cell));
  }
  if (origins.size() == 1) {
    const auto& [o, g] = origins.front();
    if (const auto hit = table.cell_covering(o, static_cast<std::uint32_t>(g))) {
      const auto extent = table.vmerge_row_span(o, hit->first);
      const std::size_t n = extent ? extent->second : 1;
      // A cell merged over 3 rows can't be split into 4. A cell that isn't merged vertically has
      // no such limit here.
      if (n >= 2 && rows > n) {
        return std::unexpected(SessionError::bad_params("The number must be between 1 and " + std::to_string(n) + "."));
      }
    }
  }
  // Pairs sort by row, then by grid column, which gives the loop below its last-to-first order.
  std::sort(origins.begin(), origins.end());
  // Each split adds cells to the right in the origin's row, and rows below
  // it: later origins move by what earlier ones added, so work from the last.
  for (auto it = origins.rbegin(); it != origins.rend(); ++it) {
    const auto& [o, g] = *it;
    const auto hit = table.cell_covering(o, static_cast<std::uint32_t>(g));
    if (!hit) continue;
    const auto extent = table.vmerge_row_span(o, hit->first);
    const std::size_t n = extent ? extent->second : 1;
    // Splitting into 1 by 1 leaves an existing vertical merge alone, but a cell merged by this
    // same command still goes on to split_cell.
    if (!merged_mode && columns == 1 && rows == 1 && n >= 2) continue;
    // The merged rows must divide evenly: 4 rows split into 2 give two each, while 3 into 2 leave
    // a remainder and are refused.
    if (n >= 2 && rows >= 2 && n % rows != 0) {
      return std::unexpected(SessionError::bad_params("The number must be a divisor of " + std::to_string(n) + "."));
    }
    if (!table.split_cell(o, hit->first, columns, rows)) {
      return std::unexpected(SessionError::failed("can't split into " + std::to_string(rows) +
                                                  " rows: the table would get too many rows"));
    }
  }
  const auto& first = origins.front();
  // The origin is looked up afresh, since the splits may have given its cell another index;
  // without a hit the caret's old index serves.
  const auto hit = table.cell_covering(first.first, static_cast<std::uint32_t>(first.second));
  return place_caret_in_cell(s, at->table, first.first, hit ? hit->first : at->cell);
}

// Moves the caret's row and those below it to a second table, with an empty paragraph between the
// two that takes the caret. For a table at block 5 the paragraph lands at 6 and the second table
// at 7.
CommandResult split_table(Session& s, const JsonValue&) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  // A split here would leave the first table without rows.
  if (at->row == 0) return std::unexpected(SessionError::failed("can't split at the first row"));
  auto t = caret_table_mut(s, *at);
  if (!t) return std::unexpected(t.error());
  Table& first = **t;
  if (at->row >= first.rows.size()) return std::unexpected(SessionError::failed("can't split at the first row"));
  Table second;
  // The second table takes the same properties and grid, so its columns keep their widths.
  second.props = first.props;
  second.grid = first.grid;
  // The rows are copied before the loop below erases them from the first table.
  for (std::size_t r = at->row; r < first.rows.size(); ++r) second.rows.push_back(first.rows[r]);
  while (first.rows.size() > at->row) first.rows.erase(first.rows.begin() + static_cast<std::ptrdiff_t>(at->row));
  const StoryRef story = s.state().selection.focus.story;
  // From here on `first` must not be used: it refers into the document's blocks, which
  // insert_block changes.
  const IndexPath para = path_with_last(at->table, at->table.back() + 1);
  if (auto r = s.state().document.insert_block(story, para, Block()); !r) return std::unexpected(SessionError::from_edit(r.error()));
  if (auto r = s.state().document.insert_block(story, path_with_last(para, para.back() + 1), Block(std::move(second))); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  s.state().selection = Selection::collapsed_at(Pos{story, para, 0});
  return s.selection_value();
}

CommandResult select_table(Session& s, const JsonValue&) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  return select_table_part(s, s.state().selection.focus.story, at->table, TablePart::whole);
}

CommandResult select_row(Session& s, const JsonValue&) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  return select_table_part(s, s.state().selection.focus.story, at->table, TablePart::row, at->row);
}

CommandResult select_cell(Session& s, const JsonValue&) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  return select_table_part(s, s.state().selection.focus.story, at->table, TablePart::cell, at->row, at->cell);
}

CommandResult select_column(Session& s, const JsonValue&) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  const StoryRef story = s.state().selection.focus.story;
  const Table* t = s.state().document.table_at_path(story, at->table);
  if (!t) return std::unexpected(not_in_table());
  std::vector<CellRef> cells = selected_cells(s);
  // The caret's cell is added so that the list has at least one cell to take columns from.
  cells.emplace_back(at->row, at->cell);
  // The range is half open, so the last selected column is end - 1. The rectangle runs from row 0
  // to the last row, or to 0 in a table without rows.
  const auto [lo, end] = selected_grid_columns(*t, cells);
  return select_cell_rectangle(s, story, at->table, 0, t->rows.empty() ? 0 : t->rows.size() - 1, lo, end - 1);
}

}  // namespace tavix::word::tables_cmd
