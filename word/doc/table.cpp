/*
 * Answers questions about table geometry and carries out row, column, merge and split edits. Cells
 * store only a span, so the grid column where a cell starts is the sum of the spans before it; the
 * look-up methods do this translation and the edits build on them. A vertical merge is a Restart
 * cell followed by Continue cells that start at the same grid column in the rows below. Each edit
 * has to keep spans, grid widths and merge marks in step. Cell indexes shift during edits, so
 * positions are looked up again per row.
 */
#include "word/doc/table.h"

#include "word/doc/block.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavix::word {

namespace {

// A null block or one that is not a paragraph counts as content, so the merges that use this test
// to discard filler keep it.
bool is_empty_paragraph(const SharedBlock& b) {
  const Paragraph* p = b ? b->para() : nullptr;
  return p && p->text.empty();
}

// Treats 0 as 1, as Cell::span does, so widening a cell with a stored span of 0 gives 2. The
// largest value stays put instead of wrapping to 0.
std::uint32_t saturating_inc(std::uint32_t v) {
  if (v == 0) v = 1;
  return v == std::numeric_limits<std::uint32_t>::max() ? v : v + 1;
}

bool usable_width(float w) { return std::isfinite(w) && w > 0; }

}  // namespace

std::array<float, 4> TableFloat::clamped_dist() const {
  std::array<float, 4> out{};
  // Negative distances become 0, large ones stop at 1584 pt, which is 22 inches, and values that
  // are not finite count as 0.
  for (std::size_t i = 0; i < 4; ++i)
    out[i] = std::isfinite(dist[i]) ? std::min(std::max(dist[i], 0.0f), 1584.0f) : 0.0f;
  return out;
}

std::array<float, 4> CellProps::effective_margins(const std::array<float, 4>& defaults) const {
  // A complete set of margins wins outright. Otherwise the defaults are overridden side by side
  // with whichever partial values exist.
  if (margins) return *margins;
  std::array<float, 4> out = defaults;
  if (partial_margins)
    for (std::size_t i = 0; i < 4; ++i)
      if (partial_margins->sides[i]) out[i] = *partial_margins->sides[i];
  return out;
}

// Limits the stored span to 1 up to TABLE_MAX_COLUMNS without changing it. Position sums must use
// this value, since a stored 0 would leave the cell covering no column.
std::uint32_t Cell::span() const {
  return std::min<std::uint32_t>(std::max<std::uint32_t>(props->span, 1), TABLE_MAX_COLUMNS);
}

Cell Cell::new_empty() {
  Cell c;
  // A new cell starts with one blank paragraph instead of no blocks. The merge functions recognise
  // such paragraphs as filler and drop them.
  c.blocks.push_back(Block::shared(Paragraph()));
  return c;
}

Table Table::new_grid(std::uint32_t rows, std::uint32_t columns, float total_width) {
  rows = std::min(std::max<std::uint32_t>(rows, 1), TABLE_MAX_ROWS);
  columns = std::min(std::max<std::uint32_t>(columns, 1), TABLE_MAX_COLUMNS);
  // The column count is already at least 1, so this cannot divide by zero. A width of 468 over 3
  // columns gives 156 each; 100 over 20 gives 5, which is raised to 6, so the table ends up 120
  // wide. NaN needs its own test because it is not less than 6.
  float w = total_width / static_cast<float>(columns);
  if (std::isnan(w) || w < 6) w = 6;
  Table t;
  t.props.style = "TableGrid";
  t.props.look.header_row = true;
  t.props.look.banded_rows = true;
  t.props.look.first_column = true;
  t.grid.assign(columns, w);
  t.rows.reserve(rows);
  for (std::uint32_t r = 0; r < rows; ++r) {
    Row row;
    row.cells.reserve(columns);
    for (std::uint32_t c = 0; c < columns; ++c) {
      Cell cell = Cell::new_empty();
      cell.props.mut().width = w;
      row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

// Rows may reach beyond the stored grid, so the widest row counts as well. The sum is kept in 64
// bits and limited only at the end, so it cannot wrap.
std::uint32_t Table::grid_columns() const {
  std::uint64_t widest = grid.size();
  for (const auto& r : rows) {
    std::uint64_t sum = 0;
    for (const auto& c : r.cells) sum += c.span();
    widest = std::max(widest, sum);
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(widest, 0xFFFFFFFFu));
}

// An index past the last cell gives the column where the row ends; a missing row gives 0.
std::uint32_t Table::cell_grid_start(std::size_t row, std::size_t n) const {
  if (row >= rows.size()) return 0;
  const auto& cells = rows[row].cells;
  std::uint64_t s = 0;
  for (std::size_t i = 0; i < std::min(n, cells.size()); ++i) s += cells[i].span();
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(s, 0xFFFFFFFFu));
}

bool Table::row_reaches_column(std::size_t row, std::uint32_t column) const {
  if (row >= rows.size()) return false;
  std::uint64_t s = 0;
  for (const auto& c : rows[row].cells) s += c.span();
  // Columns count from 0, so a row whose spans add up to 3 reaches column 2 but not column 3.
  return s > column;
}

// Returns the cell's index and its starting column. With spans 2, 1, 3, column 4 lies in cell 2,
// which starts at 3. Callers compare that start with the column they asked for to tell an aligned
// cell from one that merely overlaps. A missing row gives no result, so callers can ask about the
// row after the last.
std::optional<std::pair<std::size_t, std::uint32_t>> Table::cell_covering(
    std::size_t row, std::uint32_t column) const {
  if (row >= rows.size()) return std::nullopt;
  std::uint64_t s = 0;
  const auto& cells = rows[row].cells;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::uint64_t e = s + cells[i].span();
    if (s <= column && column < e) return std::pair{i, static_cast<std::uint32_t>(s)};
    s = e;
  }
  return std::nullopt;
}

// Finds the top row and the height of the merge that a cell belongs to, starting from any of its
// rows. With None, Restart, Continue, Continue down a column, asking at row 3 gives top 1 and
// height 3. Cells are matched by starting column only, not by width.
std::optional<std::pair<std::size_t, std::size_t>> Table::vmerge_row_span(std::size_t row,
                                                                          std::size_t cell) const {
  if (row >= rows.size() || cell >= rows[row].cells.size()) return std::nullopt;
  const std::uint32_t c = cell_grid_start(row, cell);
  std::size_t top = row;
  if (rows[row].cells[cell].props->vmerge == VMerge::Continue) {
    // Climbs until it has included the Restart cell. If none is found before an unmerged or
    // misaligned cell, the highest Continue cell serves as the top.
    while (top > 0) {
      const auto above = cell_covering(top - 1, c);
      if (!above || above->second != c) break;
      const VMerge m = rows[top - 1].cells[above->first].props->vmerge;
      if (m == VMerge::None) break;
      --top;
      if (m == VMerge::Restart) break;
    }
  }
  const auto at_top = cell_covering(top, c);
  // An unmerged top cell has height 1 even if a Continue cell follows below, because that cell
  // does not belong to it.
  if (at_top && at_top->second == c && rows[top].cells[at_top->first].props->vmerge == VMerge::None)
    return std::pair{top, std::size_t{1}};
  std::size_t count = 1;
  for (std::size_t r = top + 1; r < rows.size(); ++r) {
    const auto below = cell_covering(r, c);
    if (!below || below->second != c ||
        rows[r].cells[below->first].props->vmerge != VMerge::Continue)
      break;
    ++count;
  }
  return std::pair{top, count};
}

void Table::insert_row(std::size_t at, std::size_t templ) {
  const std::size_t n = rows.size();
  // The new row is modelled on an existing one, so an empty table is left unchanged, as is one
  // already at the row limit.
  if (n == 0 || n >= TABLE_MAX_ROWS) return;
  const Row& t = rows[std::min(templ, n - 1)];
  Row r;
  r.props = t.props;
  r.props.header = false;
  r.cells.reserve(t.cells.size());
  for (const auto& tc : t.cells) {
    Cell c = Cell::new_empty();
    c.props = tc.props;
    // A copied Restart would open a second merge, so it becomes None. Continue is kept, which lets
    // a row copied from inside a merge remain part of it.
    if (c.props->vmerge == VMerge::Restart) c.props.mut().vmerge = VMerge::None;
    r.cells.push_back(std::move(c));
  }
  // The row is complete before this point because inserting may move the storage that `t` refers
  // to.
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(std::min(at, n)), std::move(r));
}

// Before the row goes, each merge that starts in it is handed to the row below. The contents of
// the deleted cells are not carried over.
void Table::delete_row(std::size_t row) {
  if (row >= rows.size()) return;
  for (std::size_t i = 0; i < rows[row].cells.size(); ++i) {
    if (rows[row].cells[i].props->vmerge != VMerge::Restart) continue;
    const std::uint32_t c = cell_grid_start(row, i);
    const auto next = cell_covering(row + 1, c);
    if (!next) continue;
    Cell& nc = rows[row + 1].cells[next->first];
    if (nc.props->vmerge != VMerge::Continue) continue;
    // The cell below becomes Restart only if a further Continue follows it. Deleting the top of a
    // three-row merge leaves a two-row merge; deleting the top of a two-row merge leaves a plain
    // cell.
    bool continues = false;
    if (const auto after = cell_covering(row + 2, c))
      continues = rows[row + 2].cells[after->first].props->vmerge == VMerge::Continue;
    nc.props.mut().vmerge = continues ? VMerge::Restart : VMerge::None;
  }
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
}

void Table::insert_column(std::size_t at) {
  if (grid.size() >= TABLE_MAX_COLUMNS) return;
  const std::size_t n = grid.size();
  const std::size_t p = std::min(at, n);
  // The new column copies the width of the column at the insertion point, or of the last one when
  // adding at the end. An empty grid uses 72 pt, one inch.
  const float w = n == 0 ? 72.0f : grid[std::min(at, n - 1)];
  grid.insert(grid.begin() + static_cast<std::ptrdiff_t>(p), w);
  for (auto& row : rows) {
    std::uint64_t s = 0;
    bool done = false;
    // A cell boundary at p gets a new cell, while a cell that lies across p is widened. With spans
    // 2 and 1, inserting at 2 puts a cell between the two, and inserting at 1 widens the first to
    // 3.
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const std::uint64_t span = row.cells[i].span();
      if (s >= p) {
        Cell c = Cell::new_empty();
        c.props.mut().width = w;
        row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(i), std::move(c));
        done = true;
        break;
      }
      if (s < p && p < s + span) {
        row.cells[i].props.mut().span = saturating_inc(row.cells[i].props->span);
        done = true;
        break;
      }
      s += span;
    }
    // Rows that end at or before p get the new cell at their end, even if that is short of p.
    if (!done) {
      Cell c = Cell::new_empty();
      c.props.mut().width = w;
      row.cells.push_back(std::move(c));
    }
  }
}

void Table::delete_column(std::size_t column) {
  // The last remaining column cannot be deleted.
  if (column >= grid.size() || grid.size() <= 1) return;
  grid.erase(grid.begin() + static_cast<std::ptrdiff_t>(column));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto hit = cell_covering(r, static_cast<std::uint32_t>(column));
    if (!hit) continue;
    Cell& c = rows[r].cells[hit->first];
    if (c.props->span > 1) --c.props.mut().span;
    else rows[r].cells.erase(rows[r].cells.begin() + static_cast<std::ptrdiff_t>(hit->first));
  }
  // A row loses its place when its only cell covered just the deleted column. Removing rows here,
  // after the loop, keeps the row indexes above valid.
  erase_if(rows, [](const Row& r) { return r.cells.empty(); });
}

void Table::merge_row_cells(std::size_t row, std::size_t first, std::size_t last) {
  if (row >= rows.size() || first >= last || last >= rows[row].cells.size()) return;
  auto& cells = rows[row].cells;
  // The cells to be absorbed are moved out before the erase, and `target` is taken only
  // afterwards, since erasing invalidates references to the cells from that point on.
  std::vector<Cell> taken(std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>(first) + 1),
                          std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>(last) + 1));
  cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(first) + 1,
              cells.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  Cell& target = cells[first];
  std::uint64_t span = target.span();
  for (auto& t : taken) {
    span += t.span();
    for (auto& b : t.blocks)
      if (!is_empty_paragraph(b)) target.blocks.push_back(std::move(b));
  }
  // Merging cells with spans 1, 2 and 1 gives a span of 4, so the cells to the right keep their
  // grid columns.
  target.props.mut().span = static_cast<std::uint32_t>(std::min<std::uint64_t>(span, 0xFFFFFFFFu));
  // The leading blank paragraph goes only when something follows it, so merging blank cells still
  // leaves one paragraph to type in.
  if (target.blocks.size() > 1 && is_empty_paragraph(target.blocks.front()))
    target.blocks.erase(target.blocks.begin());
}

void Table::merge_cells(std::size_t first_row, std::size_t last_row, std::uint32_t first_column,
                        std::uint32_t last_column) {
  if (rows.empty()) return;
  const std::size_t last = std::min(last_row, rows.size() - 1);
  for (std::size_t r = first_row; r <= last; ++r) {
    // The rectangle is given in grid columns but whole cells are merged, so a cell that reaches
    // only partly into it is taken in full. Rows that do not reach both columns are skipped.
    const auto k = cell_covering(r, first_column);
    const auto l = cell_covering(r, last_column);
    if (!k || !l) continue;
    merge_row_cells(r, k->first, l->first);
    VMerge m = VMerge::Continue;
    if (first_row == last_row) m = VMerge::None;
    else if (r == first_row) m = VMerge::Restart;
    // The index is still right after the row merge, which removes only cells to the right of this
    // one. Merging rows 1 to 3 marks them Restart, Continue, Continue.
    rows[r].cells[k->first].props.mut().vmerge = m;
  }
  // A second pass gathers the contents of the lower rows, from top to bottom, into the top cell.
  // Each emptied cell gets a blank paragraph back, so that it is not left without blocks.
  if (first_row < last_row && first_row < rows.size()) {
    const auto top = cell_covering(first_row, first_column);
    if (!top) return;
    BlockList collected;
    for (std::size_t r = first_row + 1; r <= last; ++r) {
      const auto hit = cell_covering(r, first_column);
      if (!hit) continue;
      Cell& c = rows[r].cells[hit->first];
      BlockList old = std::move(c.blocks);
      c.blocks.clear();
      c.blocks.push_back(Block::shared(Paragraph()));
      for (auto& b : old)
        if (!is_empty_paragraph(b)) collected.push_back(std::move(b));
    }
    Cell& t = rows[first_row].cells[top->first];
    for (auto& b : collected) t.blocks.push_back(std::move(b));
  }
}

// Cuts one cell into pieces of about equal width and returns their spans, which split_cell repeats
// in other rows. Cuts use existing column boundaries where possible and otherwise split a grid
// column. There may be fewer pieces than asked for when the grid is full.
std::vector<std::uint32_t> Table::split_cell_columns(std::size_t row, std::size_t cell,
                                                     std::uint32_t pieces) {
  if (row >= rows.size() || cell >= rows[row].cells.size()) return {};
  const std::uint32_t e = rows[row].cells[cell].span();
  const std::uint32_t f = cell_grid_start(row, cell);
  std::uint64_t g = std::uint64_t{f} + e;
  if (pieces <= 1) return {e};
  while (grid.size() < g && grid.size() < TABLE_MAX_COLUMNS) grid.push_back(72.0f);
  if (grid.size() < g) return {e};
  float h = 0;
  for (std::uint64_t v = f; v < g; ++v) {
    // Widths that are not positive and finite become 72 pt so that the total is a sound basis for
    // placing the cuts.
    if (!usable_width(grid[v])) grid[v] = 72.0f;
    h += grid[v];
  }
  const std::uint32_t n = std::min<std::uint32_t>(std::max<std::uint32_t>(pieces, 1), TABLE_MAX_COLUMNS);
  std::vector<std::uint64_t> bounds;
  for (std::uint32_t j = 1; j < n; ++j) {
    // Cut positions are measured from the cell's left edge. One 90 pt column in 3 pieces has cuts
    // at 30 and 60: the first leaves columns of 30 and 60, the second splits the 60 into 30 and
    // 30, and the spans are 1, 1, 1.
    const float target = static_cast<float>(j) * h / static_cast<float>(n);
    float x = 0;
    for (std::uint64_t v = f; v < g; ++v) {
      // A boundary within 0.01 pt of the cut is reused, which avoids sliver columns caused by
      // rounding.
      if (v > f && std::fabs(target - x) <= 0.01f) {
        bounds.push_back(v);
        break;
      }
      if (x + grid[v] - 0.01f > target) {
        if (target > x + 0.01f && grid.size() < TABLE_MAX_COLUMNS) {
          const float left = target - x, right = grid[v] - left;
          grid[v] = left;
          grid.insert(grid.begin() + static_cast<std::ptrdiff_t>(v) + 1, right);
          // The grid has gained a column, so the cell over it in each row is widened by one;
          // otherwise everything to its right would slip a column. The cell being split is widened
          // too, and gets its final span below.
          for (std::size_t r = 0; r < rows.size(); ++r)
            if (const auto hit = cell_covering(r, static_cast<std::uint32_t>(v)))
              rows[r].cells[hit->first].props.mut().span =
                  saturating_inc(rows[r].cells[hit->first].props->span);
          ++g;
          bounds.push_back(v + 1);
        }
        break;
      }
      x += grid[v];
    }
  }
  // Cuts are found from left to right, so equal ones are neighbours and unique is enough. Later
  // insertions happen to the right of earlier cuts and do not shift them.
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::uint64_t start = f;
  for (auto b : bounds)
    if (b > start) {
      ranges.emplace_back(start, b);
      start = b;
    }
  ranges.emplace_back(start, g);
  const auto width_of = [&](std::uint64_t a, std::uint64_t b) -> std::optional<float> {
    if (b > grid.size()) return std::nullopt;
    float w = 0;
    for (auto v = a; v < b; ++v) w += grid[v];
    return w;
  };
  std::vector<std::uint32_t> spans;
  auto& cells = rows[row].cells;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const auto [a, b] = ranges[i];
    const auto span = static_cast<std::uint32_t>(b - a);
    spans.push_back(span);
    // The first piece is the original cell and keeps its contents; the others are new blank cells
    // placed after it.
    if (i == 0) {
      cells[cell].props.mut().span = span;
      cells[cell].props.mut().width = width_of(a, b);
    } else {
      Cell c = Cell::new_empty();
      c.props.mut().span = span;
      c.props.mut().width = width_of(a, b);
      cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(cell + i), std::move(c));
    }
  }
  return spans;
}

// Splits a cell, or the whole vertical merge it belongs to, first into rows and then into columns.
// Each false return comes before the first change, so a refused split leaves the table as it was.
bool Table::split_cell(std::size_t row, std::size_t cell, std::uint32_t columns,
                       std::uint32_t nrows) {
  columns = std::min(std::max<std::uint32_t>(columns, 1), TABLE_MAX_COLUMNS);
  nrows = std::min(std::max<std::uint32_t>(nrows, 1), TABLE_MAX_ROWS);
  const auto span = vmerge_row_span(row, cell);
  if (!span) return false;
  const auto [top, count] = *span;
  const std::uint32_t c = cell_grid_start(row, cell);
  auto target = cell_covering(top, c);
  if (!target) return false;
  std::size_t range_first = top, range_count = 0;
  if (count == 1) {
    if (rows.size() + nrows - 1 > TABLE_MAX_ROWS) return false;
    if (nrows > 1) {
      Row templ;
      templ.props = rows[top].props;
      for (std::size_t i = 0; i < rows[top].cells.size(); ++i) {
        Cell& src = rows[top].cells[i];
        Cell nc = Cell::new_empty();
        nc.props = src.props;
        // The split cell stays unmerged in each new row, while its neighbours are stretched over
        // the added rows: an unmerged one becomes Restart and its copies Continue. Cells already
        // in a merge just pass it on.
        if (i == target->first) {
          src.props.mut().vmerge = VMerge::None;
          nc.props.mut().vmerge = VMerge::None;
        } else {
          if (src.props->vmerge == VMerge::None) src.props.mut().vmerge = VMerge::Restart;
          nc.props.mut().vmerge = VMerge::Continue;
        }
        templ.cells.push_back(std::move(nc));
      }
      std::vector<Row> added;
      for (std::uint32_t k = 1; k < nrows; ++k) {
        Row copy;
        copy.props = templ.props;
        for (const auto& tc : templ.cells) {
          Cell nc = Cell::new_empty();
          nc.props = tc.props;
          copy.cells.push_back(std::move(nc));
        }
        added.push_back(std::move(copy));
      }
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(top) + 1,
                  std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    }
    range_count = nrows;
  } else {
    // A merged cell gains no rows; its existing rows are regrouped, so they must divide evenly.
    // Six rows into 3 gives v = 2 and three Restart, Continue pairs; six into 6 gives v = 1 and
    // plain cells; six into 4 is refused.
    if (count % nrows != 0) return false;
    const std::size_t v = count / nrows;
    if (nrows > 1) {
      for (std::size_t k = 0; k < count; ++k) {
        const auto hit = cell_covering(top + k, c);
        if (!hit) continue;
        rows[top + k].cells[hit->first].props.mut().vmerge =
            v == 1 ? VMerge::None : (k % v == 0 ? VMerge::Restart : VMerge::Continue);
      }
    }
    range_count = count;
  }
  if (columns > 1) {
    const auto spans = split_cell_columns(top, target->first, columns);
    // The pieces can add up to more than the original span, because splitting grid columns widened
    // the cell. The cells below were widened by the same steps, so they are compared with this new
    // total.
    std::uint64_t o = 0;
    for (auto s : spans) o += s;
    const VMerge tv = rows[top].cells[target->first].props->vmerge;
    for (std::size_t i = 1; i < spans.size(); ++i)
      rows[top].cells[target->first + i].props.mut().vmerge = tv;
    for (std::size_t r = range_first + 1; r < range_first + range_count && r < rows.size(); ++r) {
      const auto hit = cell_covering(r, c);
      // Only cells that start at the same column and have the same total span get the same cuts.
      // Others do not line up with the pieces and keep their shape.
      if (!hit || hit->second != c || rows[r].cells[hit->first].span() != o) continue;
      auto& cells = rows[r].cells;
      // Read before the loop, because inserting cells moves the row's storage. Each new piece
      // takes this mark, so every piece carries on the vertical merge of the cell it came from.
      const VMerge m = cells[hit->first].props->vmerge;
      std::uint64_t a = c;
      for (std::size_t i = 0; i < spans.size(); ++i) {
        const std::uint64_t b = a + spans[i];
        std::optional<float> w;
        // A piece that reaches beyond the stored grid gets no width instead of a partial sum.
        if (b <= grid.size()) {
          float sum = 0;
          for (auto g = a; g < b; ++g) sum += grid[g];
          w = sum;
        }
        if (i == 0) {
          cells[hit->first].props.mut().span = spans[0];
          cells[hit->first].props.mut().width = w;
        } else {
          Cell nc = Cell::new_empty();
          nc.props.mut().span = spans[i];
          nc.props.mut().vmerge = m;
          nc.props.mut().width = w;
          cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(hit->first + i), std::move(nc));
        }
        a = b;
      }
    }
  }
  return true;
}

}  // namespace tavix::word
