/*
 * Exercises the table model: building a grid, asking which cell covers a column, and the edits
 * that insert, delete, merge and split. Column positions are sums of the spans to the left in a
 * row, while vertical merges are chains of Restart and Continue marks, so an edit must keep spans,
 * marks and grid widths in step. Most tests build a small table with make, run an edit and then
 * compare the grid, the spans or the output of column_marks. The last ones cover cell defaults and
 * the sharing of blocks between copies.
 */
#include "word/doc/block.h"
#include "word/doc/table.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tavix::word {
namespace {

// Rows given as lists of (span, vmerge) cells.
struct C {
  std::uint32_t span = 1;
  VMerge m = VMerge::None;
};

// Spans and marks are stored as given, without clamping or checks against the grid, so a test can
// build rows that are too short, too wide or wrongly marked.
Table make(std::vector<std::vector<C>> rows, std::vector<float> grid) {
  Table t;
  t.grid = std::move(grid);
  for (auto& r : rows) {
    Row row;
    for (auto& c : r) {
      Cell cell = Cell::new_empty();
      cell.props.mut().span = c.span;
      cell.props.mut().vmerge = c.m;
      row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

// The separator is added once s holds text, so empty leading paragraphs leave no trace, but an
// empty one in the middle does: "a", "", "c" would give "a||c". Tests that care about leading
// empties check blocks.size() as well.
std::string text_of(const Cell& c) {
  std::string s;
  for (const auto& b : c.blocks) {
    if (!s.empty()) s += "|";
    s += b->para() ? b->para()->text : "<table>";
  }
  return s;
}

void set_text(Cell& c, const char* t) { c.blocks = {Block::shared(Paragraph::from_text(t, {}))}; }

// Rows with no cell over the column add nothing, so the result can be shorter than the table and
// its indexes need not be row numbers.
std::vector<VMerge> column_marks(const Table& t, std::uint32_t col) {
  std::vector<VMerge> out;
  for (std::size_t r = 0; r < t.rows.size(); ++r)
    if (auto h = t.cell_covering(r, col)) out.push_back(t.rows[r].cells[h->first].props->vmerge);
  return out;
}

TEST(Table, NewGrid) {
  // Zero rows and zero columns are both raised to one.
  auto t = Table::new_grid(0, 0, 100);
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].cells.size(), 1u);
  EXPECT_EQ(t.props.style, "TableGrid");
  EXPECT_TRUE(t.props.look.header_row && t.props.look.banded_rows && t.props.look.first_column);
  EXPECT_FALSE(t.props.look.total_row);

  // Columns stop at 63, and the width is shared among those 63, not the 100 asked for.
  t = Table::new_grid(5, 100, 600);
  EXPECT_EQ(t.rows.size(), 5u);
  EXPECT_EQ(t.rows[4].cells.size(), 63u);
  EXPECT_FLOAT_EQ(t.grid[0], 600.0f / 63);
  EXPECT_EQ(t.rows[0].cells[0].props->width, t.grid[0]);

  // 10 / 4 is 2.5, below the least column width of 6, so each column becomes 6. A NaN width ends
  // at the same minimum.
  EXPECT_EQ(Table::new_grid(1, 4, 10).grid, std::vector<float>(4, 6.0f));
  EXPECT_EQ(Table::new_grid(1, 2, std::nanf("")).grid, std::vector<float>(2, 6.0f));
  EXPECT_EQ(Table::new_grid(40000, 1, 10).rows.size(), 32767u);
}

TEST(Table, SpansAndGridQueries) {
  // Stored spans of 0 and 200 count as 1 and 63. Row 0 therefore covers 1 + 1 + 63 = 65 columns,
  // which sets grid_columns although the grid lists three widths.
  auto t = make({{{0}, {1}, {63}}, {{200}}}, {10, 10, 10});
  EXPECT_EQ(t.rows[0].cells[0].span(), 1u);
  EXPECT_EQ(t.rows[1].cells[0].span(), 63u);
  EXPECT_EQ(t.cell_grid_start(0, 2), 2u);
  // A cell index past the end gives the full width of the row, and a missing row gives 0.
  EXPECT_EQ(t.cell_grid_start(0, 99), 65u);
  EXPECT_EQ(t.cell_grid_start(9, 1), 0u);
  EXPECT_EQ(t.grid_columns(), 65u);
  EXPECT_TRUE(t.row_reaches_column(1, 62));
  EXPECT_FALSE(t.row_reaches_column(1, 63));
  EXPECT_FALSE(t.row_reaches_column(5, 0));
  EXPECT_EQ(make({{{5}}}, {1, 1, 1}).grid_columns(), 5u);
  EXPECT_EQ(Table{}.grid_columns(), 0u);
}

TEST(Table, VerticalMergeSpans) {
  using V = VMerge;
  // Rows 1..4 merge in column 0; row 5 continues nothing above in column 1.
  auto t = make({{{1}, {1}},
                 {{1, V::Restart}, {1}},
                 {{1, V::Continue}, {1}},
                 {{1, V::Continue}, {1}},
                 {{1, V::Continue}, {1}},
                 {{2}},
                 {{1}, {1, V::Continue}}},
                {10, 10});
  EXPECT_EQ(t.vmerge_row_span(0, 0), (std::pair<std::size_t, std::size_t>{0, 1}));
  // The pair is the first row and the number of rows, and it is the same from whichever row of the
  // merge one asks: rows 1 to 4 give {1, 4}.
  EXPECT_EQ(t.vmerge_row_span(3, 0), (std::pair<std::size_t, std::size_t>{1, 4}));
  EXPECT_EQ(t.vmerge_row_span(1, 0), (std::pair<std::size_t, std::size_t>{1, 4}));
  // The cell above starts one column to the left: its own top.
  EXPECT_EQ(t.vmerge_row_span(6, 1), (std::pair<std::size_t, std::size_t>{6, 1}));
  EXPECT_FALSE(t.vmerge_row_span(0, 5));
  EXPECT_FALSE(t.vmerge_row_span(70, 0));
}

TEST(Table, FloatAndMargins) {
  TableFloat f;
  // Distances are held between 0 and 1584, and NaN becomes 0.
  f.dist = {-3, 2000, std::nanf(""), 7};
  EXPECT_EQ(f.clamped_dist(), (std::array<float, 4>{0, 1584, 0, 7}));
  CellProps p;
  const std::array<float, 4> d{1, 2, 3, 4};
  // A partial margin replaces just its own side of the defaults; a full set of margins, once
  // present, wins over it.
  p.partial_margins = PartialMargins{{std::nullopt, 9.0f, std::nullopt, std::nullopt}};
  EXPECT_EQ(p.effective_margins(d), (std::array<float, 4>{1, 9, 3, 4}));
  p.margins = std::array<float, 4>{5, 5, 5, 5};
  EXPECT_EQ(p.effective_margins(d), *p.margins);
}

TEST(Table, InsertAndDeleteColumns) {
  auto t = make({{{1}, {1}}}, {100, 200});
  // The new column takes the width of the one it pushes right, here 200. A position past the end
  // appends instead and takes the last width.
  t.insert_column(1);
  EXPECT_EQ(t.grid, (std::vector<float>{100, 200, 200}));
  EXPECT_EQ(t.rows[0].cells.size(), 3u);
  EXPECT_EQ(t.rows[0].cells[1].props->width, 200.0f);
  auto u = make({{{1}, {1}}}, {100, 200});
  u.insert_column(5);
  EXPECT_EQ(u.grid, (std::vector<float>{100, 200, 200}));
  EXPECT_EQ(u.rows[0].cells.size(), 3u);

  auto wide = make({{{3}}, {{1}}}, {10, 10, 10});
  // Position 1 falls inside the cell that spans three columns, so that cell widens to 4 and is not
  // cut in two.
  wide.insert_column(1);
  EXPECT_EQ(wide.rows[0].cells.size(), 1u);
  EXPECT_EQ(wide.rows[0].cells[0].props->span, 4u);
  EXPECT_EQ(wide.rows[1].cells.size(), 2u);  // a short row gets a cell appended

  auto full = Table::new_grid(1, 63, 630);
  // A grid of 63 columns is full, so the insert changes nothing.
  full.insert_column(0);
  EXPECT_EQ(full.grid.size(), 63u);

  auto one = make({{{1}}}, {10});
  // The last remaining column cannot be deleted.
  one.delete_column(0);
  EXPECT_EQ(one.grid.size(), 1u);
  EXPECT_EQ(one.rows.size(), 1u);

  auto d = make({{{1}, {1}}, {{1}}, {{2}}}, {10, 20});
  // Column 0 is a whole cell in the first two rows but half of the spanning cell in the third,
  // which shrinks from 2 to 1.
  d.delete_column(0);
  EXPECT_EQ(d.grid, (std::vector<float>{20}));
  ASSERT_EQ(d.rows.size(), 2u);  // the row whose only cell was removed is gone
  EXPECT_EQ(d.rows[1].cells[0].props->span, 1u);
  d.delete_column(4);
  EXPECT_EQ(d.grid.size(), 1u);
}

TEST(Table, InsertAndDeleteRows) {
  using V = VMerge;
  auto t = make({{{1, V::Restart}}, {{1, V::Continue}}, {{1, V::Continue}}}, {10});
  t.rows[0].props.header = true;
  t.insert_row(0, 0);  // above the Restart cell
  EXPECT_EQ(t.rows[0].cells[0].props->vmerge, V::None);
  EXPECT_FALSE(t.rows[0].props.header);
  // The marks are now None, Restart, Continue, Continue, so index 2 is directly under the Restart
  // cell.
  t.insert_row(2, 1);  // below it: None again
  EXPECT_EQ(t.rows[2].cells[0].props->vmerge, V::None);
  // After the two inserts, index 4 lies between two Continue rows, so a None here would break the
  // chain.
  t.insert_row(4, 3);  // inside the merge: continues it
  EXPECT_EQ(t.rows[4].cells[0].props->vmerge, V::Continue);
  EXPECT_EQ(t.rows[4].cells[0].blocks.size(), 1u);

  auto three = make({{{1, V::Restart}}, {{1, V::Continue}}, {{1, V::Continue}}}, {10});
  // Deleting the Restart row passes the mark to the next row. If a single row is left, as in the
  // second table, the mark becomes None, since there is nothing to merge with.
  three.delete_row(0);
  EXPECT_EQ(column_marks(three, 0), (std::vector<VMerge>{V::Restart, V::Continue}));
  auto two = make({{{1, V::Restart}}, {{1, V::Continue}}}, {10});
  two.delete_row(0);
  EXPECT_EQ(column_marks(two, 0), (std::vector<VMerge>{V::None}));
  two.delete_row(7);
  EXPECT_EQ(two.rows.size(), 1u);

  Table empty;
  empty.insert_row(0, 0);
  EXPECT_TRUE(empty.rows.empty());
}

TEST(Table, MergeCells) {
  auto t = make({{{1}, {1}, {1}}}, {10, 10, 10});
  set_text(t.rows[0].cells[0], "a");
  set_text(t.rows[0].cells[2], "c");
  // Spans add up to 3, and the empty middle cell brings no paragraph along, hence "a|c" with a
  // single separator.
  t.merge_row_cells(0, 0, 2);
  ASSERT_EQ(t.rows[0].cells.size(), 1u);
  EXPECT_EQ(t.rows[0].cells[0].props->span, 3u);
  EXPECT_EQ(text_of(t.rows[0].cells[0]), "a|c");

  auto e = make({{{1}, {1}, {1}}}, {10, 10, 10});
  // Merging empty cells still leaves one block, so the cell keeps a paragraph.
  e.merge_row_cells(0, 0, 2);
  EXPECT_EQ(text_of(e.rows[0].cells[0]), "");
  EXPECT_EQ(e.rows[0].cells[0].blocks.size(), 1u);
  // The row now has one cell; a range of one cell and a range past the end both leave it alone.
  e.merge_row_cells(0, 0, 0);
  e.merge_row_cells(0, 0, 5);
  EXPECT_EQ(e.rows[0].cells.size(), 1u);

  // An empty first paragraph goes when content follows.
  auto f = make({{{1}, {1}}}, {10, 10});
  set_text(f.rows[0].cells[1], "b");
  f.merge_row_cells(0, 0, 1);
  EXPECT_EQ(text_of(f.rows[0].cells[0]), "b");

  // One column over two rows: marks and moves the lower content up.
  auto v = make({{{1}, {1}}, {{1}, {1}}}, {10, 10});
  set_text(v.rows[0].cells[0], "top");
  set_text(v.rows[1].cells[0], "low");
  // The arguments are first and last row, then first and last column.
  v.merge_cells(0, 1, 0, 0);
  EXPECT_EQ(column_marks(v, 0), (std::vector<VMerge>{VMerge::Restart, VMerge::Continue}));
  EXPECT_EQ(text_of(v.rows[0].cells[0]), "top|low");
  EXPECT_EQ(text_of(v.rows[1].cells[0]), "");

  // A rectangle, with a short row skipped.
  auto r = make({{{1}, {1}, {1}}, {{1}}, {{1}, {1}, {1}}}, {10, 10, 10});
  // The last row, 5, is beyond the table and is cut to row 2. Columns 1 and 2 become one cell in
  // rows 0 and 2, and these two are then marked as a vertical merge.
  r.merge_cells(0, 5, 1, 2);
  EXPECT_EQ(r.rows[0].cells.size(), 2u);
  EXPECT_EQ(r.rows[1].cells.size(), 1u);
  EXPECT_EQ(r.rows[2].cells[1].props->vmerge, VMerge::Continue);
  EXPECT_EQ(r.rows[0].cells[1].props->vmerge, VMerge::Restart);
}

TEST(Table, SplitCellColumns) {
  auto t = make({{{3}}, {{1}, {1}, {1}}}, {100, 100, 100});
  // The result lists the spans of the pieces. Thirds of 300 fall on the existing edges at 100 and
  // 200, so the grid stays as it is.
  EXPECT_EQ(t.split_cell_columns(0, 0, 3), (std::vector<std::uint32_t>{1, 1, 1}));
  EXPECT_EQ(t.grid.size(), 3u);
  EXPECT_EQ(t.rows[0].cells.size(), 3u);
  EXPECT_EQ(t.rows[0].cells[1].props->width, 100.0f);

  auto h = make({{{3}}, {{1}, {1}, {1}}}, {100, 100, 100});
  // The midpoint 150 lies inside the middle column, which is split into 50 and 50. Each half then
  // spans two columns, 100 + 50 and 50 + 100.
  EXPECT_EQ(h.split_cell_columns(0, 0, 2), (std::vector<std::uint32_t>{2, 2}));
  EXPECT_EQ(h.grid, (std::vector<float>{100, 50, 50, 100}));
  EXPECT_EQ(h.rows[1].cells[1].props->span, 2u);  // the other cell over the split column widens
  EXPECT_EQ(h.rows[0].cells[0].props->width, 150.0f);

  // A full grid keeps the cell whole unless an edge lies at the midpoint.
  auto full = Table::new_grid(1, 63, 630);
  // The cell is widened to 3 and its two neighbours are erased, so the row still covers 63
  // columns. The midpoint, 15, is inside a column of 10, and splitting that would need a 64th
  // column.
  full.rows[0].cells[0].props.mut().span = 3;
  full.rows[0].cells.erase(full.rows[0].cells.begin() + 1, full.rows[0].cells.begin() + 3);
  EXPECT_EQ(full.split_cell_columns(0, 0, 2), (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(full.grid.size(), 63u);

  EXPECT_TRUE(t.split_cell_columns(5, 0, 2).empty());
  EXPECT_EQ(t.split_cell_columns(0, 0, 1), (std::vector<std::uint32_t>{1}));
}

TEST(Table, SplitCell) {
  using V = VMerge;
  auto m = make({{{1, V::Restart}}, {{1, V::Continue}}, {{1, V::Continue}}, {{1, V::Continue}}},
                {10});
  // Four merged rows are not split into three parts, but two parts work: the one merge becomes two
  // of two rows each. The second call starts from row 2, so a Continue cell stands for its whole
  // merge.
  EXPECT_FALSE(m.split_cell(0, 0, 1, 3));
  EXPECT_TRUE(m.split_cell(2, 0, 1, 2));
  EXPECT_EQ(column_marks(m, 0), (std::vector<VMerge>{V::Restart, V::Continue, V::Restart, V::Continue}));

  // A plain cell into two rows: its neighbours stretch over the new row.
  auto p = make({{{1}, {1}}}, {50, 50});
  EXPECT_TRUE(p.split_cell(0, 0, 1, 2));
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(column_marks(p, 0), (std::vector<VMerge>{V::None, V::None}));
  EXPECT_EQ(column_marks(p, 1), (std::vector<VMerge>{V::Restart, V::Continue}));

  // Two columns by two rows.
  auto q = make({{{1}}}, {100});
  // The column split halves the grid to 50 and 50, and the added row gets the same two cells.
  EXPECT_TRUE(q.split_cell(0, 0, 2, 2));
  ASSERT_EQ(q.rows.size(), 2u);
  EXPECT_EQ(q.rows[0].cells.size(), 2u);
  EXPECT_EQ(q.rows[1].cells.size(), 2u);
  EXPECT_EQ(q.grid, (std::vector<float>{50, 50}));
  EXPECT_EQ(q.rows[1].cells[1].props->width, 50.0f);

  // The table already has the most rows allowed, so a split that needs another row returns false.
  auto big = Table::new_grid(32767, 1, 10);
  EXPECT_FALSE(big.split_cell(0, 0, 1, 2));
  EXPECT_FALSE(q.split_cell(9, 0, 2, 2));
}

TEST(Table, CellDefaults) {
  struct Case {
    std::uint32_t stored, span;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{62, 62}, Case{63, 63}, Case{64, 63},
                       Case{4294967295u, 63}}) {
    Cell cell;
    cell.props.mut().span = c.stored;
    EXPECT_EQ(cell.span(), c.span) << c.stored;
  }
  // Each empty cell gets its own paragraph with its own rev, so two fresh cells are never taken
  // for the same block.
  Cell a = Cell::new_empty(), b = Cell::new_empty();
  ASSERT_EQ(a.blocks.size(), 1u);
  EXPECT_TRUE(a.blocks[0]->para()->text.empty());
  EXPECT_NE(a.blocks[0]->para()->rev, b.blocks[0]->para()->rev);
  EXPECT_NE(a.blocks[0], b.blocks[0]);
  EXPECT_EQ(a.props, CellProps{});
  EXPECT_TRUE(a.controls.open.empty());
}

TEST(Table, CopiesShareCellBlocks) {
  auto t = Table::new_grid(2, 2, 100);
  Table copy = t;
  // Copying a table copies pointers to the blocks, so both tables hold the same block until
  // make_private gives the copy its own. Editing without that step would change the text in t too.
  EXPECT_EQ(copy.rows[0].cells[0].blocks[0], t.rows[0].cells[0].blocks[0]);
  Block::make_private(copy.rows[0].cells[0].blocks[0]).para()->text = "x";
  EXPECT_TRUE(t.rows[0].cells[0].blocks[0]->para()->text.empty());
}

}  // namespace
}  // namespace tavix::word
