/*
 * Checks how a table is measured on a laid-out page and how pointer input changes it. The first
 * tests call the column and geometry rules directly with plain numbers. The later ones load a
 * table into a session, take its geometry from the layout, aim clicks and drags at points worked
 * out from those edges and rows, and then read the document or the cell selection back. That
 * geometry is a snapshot taken before the command runs, so it serves as the "before" value and
 * must be fetched again once the table has changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/text/tests/expect_results.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/table_geometry.h"
#include "word/engine/table_pen.h"
#include "word/engine/detail/tables.h"
#include "word/engine/tests/table_fixture.h"

namespace tavix::word {
namespace {

using namespace tabletest;

TEST(TableColumnRule, ResizeCases) {
  struct Case {
    std::vector<float> widths;
    std::size_t column;
    ResizeMode mode;
    float delta;
    std::vector<float> want;
    float applied;
  };
  // Widths stay within 6 to 1584 pt. A NextColumn drag of 150 on {100, 100} stops at 194, because
  // the neighbour must keep 6, so 94 is applied. The pair {5, 5} is too small for two minimums:
  // the dragged column gets its 6 and the neighbour the remaining 4. A last column has no
  // neighbour and grows up to 1584. Proportional keeps the total of 175: after 140 the other two
  // share 35 as 50 to 25. Where the others sum to 0 they stay 0. ThisColumn lets the table grow.
  const std::vector<Case> cases = {
      {{100, 100}, 0, ResizeMode::NextColumn, 150, {194, 6}, 94},
      {{100, 100}, 0, ResizeMode::NextColumn, -120, {6, 194}, -94},
      {{5, 5}, 0, ResizeMode::NextColumn, 30, {6, 4}, 1},
      {{100}, 0, ResizeMode::NextColumn, 2000, {1584}, 1484},
      {{100, 50, 25}, 0, ResizeMode::Proportional, 40, {140, 50.0f * 35 / 75, 25.0f * 35 / 75}, 40},
      {{100, 0}, 0, ResizeMode::Proportional, -200, {6, 0}, -94},
      {{100, 100}, 0, ResizeMode::ThisColumn, 50, {150, 100}, 50},
  };
  for (const Case& c : cases) {
    // The 500 keeps the number from going negative before the cast, since a negative float has no
    // defined value as an unsigned type: a delta of -200 gives 300.
    SCOPED_TRACE(c.widths.size() * 1000 + static_cast<std::size_t>(c.delta + 500));
    // The call changes the widths in place, so each case works on a copy of its constant input.
    std::vector<float> w = c.widths;
    const ColumnResize r = resize_column_width(w, c.column, c.mode, c.delta);
    EXPECT_TRUE(r.changed);
    EXPECT_FLOAT_EQ(r.applied, c.applied);
    ASSERT_EQ(w.size(), c.want.size());
    for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.want[i], 0.01f);
  }
  std::vector<float> w{100};
  // Column 3 does not exist in a list of one width, so nothing may change.
  EXPECT_FALSE(resize_column_width(w, 3, ResizeMode::NextColumn, 10).changed);
}

TEST(TableColumnRule, LeftEdgeAndGridEdits) {
  TableProps left;
  left.indent = 1580;
  // 1580 + 10 would be 1590, so the result is held at 1584.
  EXPECT_EQ(move_table_left_edge(left, 10), 1584.0f);
  TableProps centred;
  centred.align = Align::Center;
  // A centred table takes its place from its alignment, so there is no left edge to move and the
  // result is empty.
  EXPECT_EQ(move_table_left_edge(centred, 10), std::nullopt);
  TableProps floating;
  floating.float_ = TableFloat{};
  // A floating table moves by its own x, not by the indent: -1500 - 200 is -1700, held at -1584.
  // The alignment set here must be gone afterwards, as the position is now given by x.
  floating.float_->x = -1500;
  floating.float_->h_align = FloatAlign{};
  EXPECT_EQ(move_table_left_edge(floating, -200), -1584.0f);
  EXPECT_FALSE(floating.float_->h_align.has_value());

  Table t = Table::new_grid(2, 2, 200);
  t.props.width = 200;
  // Three widths for a grid of two columns do not match, so the call leaves the grid as it was.
  set_column_widths(t, {50, 60, 70});
  EXPECT_EQ(t.grid, (std::vector<float>{100, 100}));
  set_column_widths(t, {50, 150});
  EXPECT_EQ(t.grid, (std::vector<float>{50, 150}));
  // With explicit column widths the table's own width of 200 is cleared, and the cells get the new
  // widths too, as the check on the second row shows.
  EXPECT_FALSE(t.props.width.has_value());
  EXPECT_EQ(t.rows[1].cells[1].props->width, 150.0f);

  Table spans = Table::new_grid(4, 3, 300);
  // The first cell of row 0 now covers two grid columns. Its neighbour is erased so that the row
  // still adds up to three columns.
  spans.rows[0].cells[0].props.mut().span = 2;
  spans.rows[0].cells.erase(spans.rows[0].cells.begin() + 1);
  // The end of the range is exclusive: cell (3, 2) lies in grid column 2, so columns 0 to 2 come
  // back as {0, 3}.
  EXPECT_EQ(cells_column_range(spans, {0, 0}, {3, 2}), (std::pair<std::uint64_t, std::uint64_t>{0, 3}));
}

// The bounds every table drag shares: distances within 22 in, and a first
// column that a drag of its left border keeps within 6..1584 pt.
TEST(TableColumnRule, DragDistancesAndTheFirstBorder) {
  // Values that are not finite count as no movement; infinity is not clamped to 1584.
  expect_calls<float, float>(table_drag_points, {{12.5f, 12.5f},
                                                 {-2000, -1584},
                                                 {2000, 1584},
                                                 {std::nanf(""), 0},
                                                 {INFINITY, 0},
                                                 {-INFINITY, 0}});
  // The arguments are the first column's width and the drag distance, where a drag to the right
  // makes the column narrower. From 100 a drag of 200 stops at 94, which leaves 6, and one of
  // -2000 stops at -1484, which gives 1584. A column of 4 is already below the minimum, so even a
  // drag to the right yields -2, widening it to 6.
  expect_calls<float, float, float>(first_border_shift, {{100, 30, 30},
                                                         {100, 200, 94},
                                                         {100, -2000, -1484},
                                                         {4, 10, -2},
                                                         {4, -1600, -1580}});
}

TEST(TableColumnRule, RegridAfterRowMoves) {
  Table t = Table::new_grid(3, 2, 200);
  // Row 1's border moves from 100 to 130: the grid gets a boundary there.
  ASSERT_TRUE(regrid_after_row_moves(t, {10, 110, 210}, {{1, {130, 70}}}));
  // The grid is the union of all rows' boundaries, measured from the left edge: 0, 100, 130 and
  // 200 give the steps 100, 30 and 70. The unmoved rows keep their border at 100, so their second
  // cell spans the last two columns, while row 1's first cell spans the first two.
  EXPECT_EQ(t.grid, (std::vector<float>{100, 30, 70}));
  EXPECT_EQ(t.rows[0].cells[0].span(), 1u);
  EXPECT_EQ(t.rows[0].cells[1].span(), 2u);
  EXPECT_EQ(t.rows[1].cells[0].span(), 2u);
  Table narrow = Table::new_grid(1, 2, 200);
  // A cell of 0.001 pt is too narrow to get a grid column of its own, so the call returns an
  // error.
  EXPECT_EQ(regrid_after_row_moves(narrow, {0, 100, 200}, {{0, {0.001f, 199.999f}}}).error().message(),
            "the cells there are too narrow to move that border");
}

TEST(TablePageGeometryQueries, WidthsAndHandle) {
  TablePageGeometry g;
  // The second edge lies left of the first, and such a column counts as 0 wide, not -5.
  g.edges = {10, 5, 20};
  EXPECT_EQ(g.column_widths(), (std::vector<float>{0, 15}));
  // The handle is a 6 pt square set 1 pt right of the last edge and 1 pt below the last row.
  // Without rows the bottom counts as 0, and without edges so does the right side.
  EXPECT_EQ(g.resize_handle_rect(), (TableRect{21, 1, 6, 6}));
  g.edges = {0, 300};
  g.rows = {RowBand{{0, 1}, 0, 400, 500}};
  EXPECT_EQ(g.resize_handle_rect(), (TableRect{301, 501, 6, 6}));
  EXPECT_EQ(TablePageGeometry{}.resize_handle_rect(), (TableRect{1, 1, 6, 6}));
  TableDragPlan plan;
  plan.grid_widths = std::vector<float>{50, 70};
  plan.left_shift = 5;
  // The planned border is the left edge plus the shift plus the widths before it: 0 + 5 + 50 + 70
  // = 125. An empty plan falls back to the laid-out edge, 300.
  EXPECT_EQ(border_x_in_row(g, plan, false, 0, 2), 125.0f);
  EXPECT_EQ(border_x_in_row(g, TableDragPlan{}, false, 0, 1), 300.0f);
}

// A laid-out session with a 3 x 3 table of 150 pt columns.
struct LaidOutTable {
  Session s;
  TablePageGeometry g;
  // The count is checked with EXPECT because the fatal ASSERT macros cannot be used in a
  // constructor. The test for an empty list keeps front() from being called on nothing.
  LaidOutTable() {
    load_table(s, 3, 3, 450);
    caret(s, 0, 0);
    auto layout = s.layout();
    auto all = tables_on_page(*layout, s.document(), 0);
    EXPECT_EQ(all.size(), 1u);
    if (!all.empty()) g = all.front();
  }
};

TEST(TableBorderDrag, GeometryOfALaidOutTable) {
  LaidOutTable f;
  // Three columns have four edges, so edge i is the left side of column i and the last one is the
  // table's right side.
  ASSERT_EQ(f.g.edges.size(), 4u);
  EXPECT_TRUE(f.g.ends_here);
  EXPECT_EQ(f.g.rows.size(), 3u);
  const auto widths = f.g.column_widths();
  EXPECT_NEAR(widths[0], widths[1], 0.1f);
  // The middle of a row keeps the point away from the row borders, so a hit can only be a column
  // border.
  const float mid_y = (f.g.rows[1].top + f.g.rows[1].bottom) / 2;
  auto hit = table_border_hit(*f.s.layout(), f.s.document(), 0, f.g.edges[1] + 1, mid_y, 3);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, TableHitKind::ColumnBorder);
  EXPECT_EQ(hit->index, 1u);
  // 2 pt right of the left edge is no left-edge hit, 0.8 pt is.
  EXPECT_FALSE(table_border_hit(*f.s.layout(), f.s.document(), 0, f.g.edges[0] + 2, mid_y, 1.5f));
  auto edge = table_border_hit(*f.s.layout(), f.s.document(), 0, f.g.edges[0] + 0.8f, mid_y, 3);
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->index, 0u);
  const TableRect handle = f.g.resize_handle_rect();
  // Adding 3 to both coordinates aims at the centre of the 6 pt handle.
  auto corner = table_border_hit(*f.s.layout(), f.s.document(), 0, handle.x + 3, handle.y + 3, 3);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->kind, TableHitKind::ResizeHandle);
  // The handle lies outside the table's edges, yet a point on it still belongs to the table.
  EXPECT_TRUE(table_at_point(*f.s.layout(), f.s.document(), 0, handle.x + 3, handle.y + 3, 3));
  EXPECT_FALSE(table_border_hit(*f.s.layout(), f.s.document(), 0, 2, 2, 3));
}

TEST(TableBorderDrag, ColumnBorderKeepsTheTableWidth) {
  LaidOutTable f;
  const float y = (f.g.rows[0].top + f.g.rows[0].bottom) / 2;
  // The drag starts on the border between columns 0 and 1. What the first gains the second loses,
  // so columns of about 150 become 180 and 120, and the third stays as it is.
  JsonValue a{{"page", 0}, {"x", f.g.edges[1]}, {"y", y}, {"toX", f.g.edges[1] + 30}, {"toY", y}};
  const auto r = f.s.execute("table.resizeDrag", a);
  ASSERT_TRUE(r) << error_of(r);
  const auto& grid = table(f.s).grid;
  const auto widths = f.g.column_widths();
  EXPECT_NEAR(grid[0], widths[0] + 30, 0.1f);
  EXPECT_NEAR(grid[1], widths[1] - 30, 0.1f);
  EXPECT_NEAR(grid[2], widths[2], 0.1f);
}

TEST(TableBorderDrag, CornerHandleScalesColumns) {
  LaidOutTable f;
  const TableRect h = f.g.resize_handle_rect();
  const float w = f.g.edges.back() - f.g.edges.front();
  // Moving the handle right by the full table width doubles the table, and each column doubles
  // with it: 150 becomes 300.
  JsonValue a{{"page", 0}, {"x", h.x + 3}, {"y", h.y + 3}, {"toX", h.x + 3 + w}, {"toY", h.y + 3}};
  ASSERT_TRUE(f.s.execute("table.resizeDrag", a));
  const auto widths = f.g.column_widths();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(table(f.s).grid[i], widths[i] * 2, 0.2f);
}

TEST(TableBorderDrag, RowBorderSetsAHeightThatFitsTheText) {
  LaidOutTable f;
  const RowBand band = f.g.rows[0];
  // The middle of column 0 is away from the column borders, so the point at the row's bottom picks
  // the row border.
  const float x = (f.g.edges[0] + f.g.edges[1]) / 2;
  JsonValue a{{"page", 0}, {"x", x}, {"y", band.bottom}, {"toX", x}, {"toY", band.bottom + 40}};
  ASSERT_TRUE(f.s.execute("table.resizeDrag", a));
  // The new height is the laid-out height plus the drag of 40. The rule is AtLeast, so the row may
  // still grow if its text needs more.
  EXPECT_NEAR(*table(f.s).rows[0].props.height, band.bottom - band.top + 40, 0.1f);
  EXPECT_EQ(table(f.s).rows[0].props.height_rule, HeightRule::AtLeast);
}

TEST(TableFitColumn, ColumnTakesItsWidestContent) {
  LaidOutTable f;
  set_cell_text(f.s, 1, 0, "a rather longer text in the first column");
  auto layout = f.s.layout();
  // The longer text may have changed the row heights, so the geometry is taken anew and not from
  // the fixture.
  const TablePageGeometry g = tables_on_page(*layout, f.s.document(), 0).front();
  const float y = (g.rows[0].top + g.rows[0].bottom) / 2;
  const auto widths = g.column_widths();
  // The border at edge 2 fits the column to its left, column 1. The long text is in column 0 and
  // must not affect the result.
  ASSERT_TRUE(f.s.execute("table.fitColumn", JsonValue{{"page", 0}, {"x", g.edges[2]}, {"y", y}}));
  const auto& grid = table(f.s).grid;
  EXPECT_LT(grid[1], widths[1]);  // "r0c1" is narrower than the 150 pt column
  EXPECT_NEAR(grid[0], widths[0], 0.1f);
  EXPECT_NEAR(grid[2], widths[2], 0.1f);
  // Edge 0 is a real border, but no column lies to its left, so it gets an error of its own. A
  // page that does not exist is reported as no border found.
  EXPECT_EQ(error_of(f.s.execute("table.fitColumn", JsonValue{{"page", 0}, {"x", g.edges[0]}, {"y", y}})),
            "there's no column left of that border");
  EXPECT_EQ(error_of(f.s.execute("table.fitColumn", JsonValue{{"page", 5}, {"x", g.edges[1]}, {"y", y}})),
            "there's no column border there");
}

TEST(TableBorderDrag, BadArguments) {
  LaidOutTable f;
  // Parameters are checked before the point is looked up. A negative page is reported like a
  // missing one, and a page past the end is named in the message. 0.7 passes the page check, so
  // that call fails only because no border is at (1, 1).
  expect_results<std::string_view, std::string_view>(
      [&](std::string_view args) { return error_of(f.s.execute("table.resizeDrag", J(args))); }, {
      {R"({"x": 1, "y": 1, "toX": 1, "toY": 1})", "bad parameters: `page` (number) is required"},
      {R"({"page": -1, "x": 1, "y": 1, "toX": 1, "toY": 1})", "bad parameters: `page` (number) is required"},
      {R"({"page": 0, "x": 1, "toX": 1, "toY": 1})", "bad parameters: `y` (number) is required"},
      {R"({"page": 9, "x": 1, "y": 1, "toX": 1, "toY": 1})", "bad parameters: no page 9"},
      {R"({"page": 0.7, "x": 1, "y": 1, "toX": 1, "toY": 1})", "there's no table border or resize handle there"},
  });
}

using namespace tabletest;

struct ClickTable : LaidOutTable {
  // Builds the arguments of a plain click. Drag tests add `toX` and `toY` to the result.
  JsonValue at(float x, float y) const { return JsonValue{{"page", 0}, {"x", x}, {"y", y}}; }
};

TEST(TableClicks, AreasSelect) {
  ClickTable f;
  const float mid_x = (f.g.edges[1] + f.g.edges[2]) / 2;
  const float row1_y = (f.g.rows[1].top + f.g.rows[1].bottom) / 2;
  struct Case {
    float x, y;
    std::uint32_t top, bottom, left, right;
  };
  // The expected rows and columns are inclusive at both ends, so 0 to 2 is the whole side of a 3 x
  // 3 table. A click above selects a column, one to the left a row, one in the strip a single
  // cell, and the move handle everything.
  const std::vector<Case> cases = {
      {mid_x, f.g.top() - 4, 0, 2, 1, 1},                    // above column 1
      {f.g.edges[0] - 12, row1_y, 1, 1, 0, 2},               // left of row 1
      {f.g.edges[1] + 4.5f, row1_y, 1, 1, 1, 1},             // the strip inside cell (1, 1)
      {f.g.edges[0] - 6, f.g.top() - 6, 0, 2, 0, 2},         // the move handle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    const auto r = f.s.execute("table.selectAt", f.at(c.x, c.y));
    ASSERT_TRUE(r) << error_of(r);
    // A fatal check, so the reads below do not run when the click left no live rectangle.
    ASSERT_NE(tables_cmd::live_rect(f.s), nullptr);
    EXPECT_EQ(f.s.cell_rect()->top_row, c.top);
    EXPECT_EQ(f.s.cell_rect()->bottom_row, c.bottom);
    EXPECT_EQ(f.s.cell_rect()->left_column, c.left);
    EXPECT_EQ(f.s.cell_rect()->right_column, c.right);
  }
  // A drag from column 2's area back to column 0.
  JsonValue drag = f.at((f.g.edges[2] + f.g.edges[3]) / 2, f.g.top() - 4);
  // The drag ends 2 pt inside the table, below the area where it began. It still selects whole
  // columns, and the rectangle comes out ordered left to right although the drag ran backwards.
  drag["toX"] = f.g.edges[0] + 2;
  drag["toY"] = f.g.top() + 2;
  ASSERT_TRUE(f.s.execute("table.selectAt", drag));
  EXPECT_EQ(f.s.cell_rect()->left_column, 0u);
  EXPECT_EQ(f.s.cell_rect()->right_column, 2u);
  // A border is resizing's, not a click target.
  EXPECT_EQ(error_of(f.s.execute("table.selectAt", f.at(f.g.edges[1], row1_y))),
            "there's no table selection area or button there");
}

TEST(TableClicks, InsertButtons) {
  ClickTable f;
  // Above the table the x decides: over a border there is an insert button, over the middle of a
  // column a selection area. Each command refuses the other's spot with its own message.
  EXPECT_EQ(error_of(f.s.execute("table.selectAt", f.at(f.g.edges[1], f.g.top() - 4))),
            "there's an insert button there, not a selection area");
  ASSERT_TRUE(f.s.execute("table.insertAt", f.at(f.g.edges[1], f.g.top() - 4)));
  EXPECT_EQ(table(f.s).grid.size(), 4u);
  // The new column goes in at the clicked border, between the old columns 0 and 1. Its cells are
  // empty and it becomes the selection.
  EXPECT_EQ(rows_of(table(f.s))[0], "r0c0,,r0c1,r0c2");
  EXPECT_EQ(f.s.cell_rect()->left_column, 1u);
  EXPECT_EQ(f.s.cell_rect()->right_column, 1u);
  // The top border inserts above row 0, which is then selected.
  ClickTable g;
  ASSERT_TRUE(g.s.execute("table.insertAt", g.at(g.g.edges[0] - 10, g.g.top())));
  // Two commas stand for three empty cells, so the new row has as many cells as the others.
  EXPECT_EQ(rows_of(table(g.s)).front(), ",,");
  EXPECT_EQ(g.s.cell_rect()->top_row, 0u);
  EXPECT_EQ(g.s.cell_rect()->bottom_row, 0u);
  const float mid_x = (g.g.edges[1] + g.g.edges[2]) / 2;
  EXPECT_EQ(error_of(g.s.execute("table.insertAt", g.at(mid_x, g.g.top() - 4))),
            "there's a selection area there, not an insert button");
}

TEST(TableClicks, MoveHandleFloatsTheTable) {
  ClickTable f;
  // The move handle is an 8 pt square that starts 10 pt left of and above the table's corner, so
  // -6 on both axes is its centre.
  const float hx = f.g.edges[0] - 6, hy = f.g.top() - 6;
  JsonValue none = f.at(hx, hy);
  none["toX"] = hx;
  none["toY"] = hy;
  ASSERT_TRUE(f.s.execute("table.moveDrag", none));
  // A drag of no distance succeeds but must not turn the table into a floating one.
  EXPECT_FALSE(table(f.s).props.float_.has_value());  // dropped where it was
  JsonValue drag = f.at(hx, hy);
  drag["toX"] = hx + 40;
  drag["toY"] = hy + 100;
  const auto r = f.s.execute("table.moveDrag", drag);
  ASSERT_TRUE(r) << error_of(r);
  ASSERT_TRUE(table(f.s).props.float_.has_value());
  // Read from a fresh layout, so this checks where the table really lands and not just the stored
  // position.
  const TablePageGeometry moved = tables_on_page(*f.s.layout(), f.s.document(), 0).front();
  EXPECT_NEAR(moved.edges.front(), f.g.edges.front() + 40, 0.5f);
  EXPECT_NEAR(moved.top(), f.g.top() + 100, 0.5f);
  JsonValue missing = f.at(hx, hy);
  EXPECT_EQ(error_of(f.s.execute("table.moveDrag", missing)), "bad parameters: `toX` (number) is required");
}

using namespace tabletest;

TEST(TableClickFeedback, MoveHandleAndInsertIndicators) {
  TablePageGeometry g;
  // With no edges or rows the corner counts as (0, 0), so the handle starts at -10 on both axes.
  EXPECT_EQ(g.move_handle_rect(), (TableRect{-10, -10, 8, 8}));
  g.edges = {72, 222, 372};
  g.rows = {RowBand{{0, 2}, 0, 100, 120}, RowBand{{0, 1, 2}, 1, 120, 150}};
  EXPECT_EQ(g.move_handle_rect(), (TableRect{62, 90, 8, 8}));
  g.edges.front() = NAN;
  // An edge that is not a number gives an x of 0, so no NaN gets into the rectangle. The edge is
  // then put back for the cases below.
  EXPECT_EQ(g.move_handle_rect().x, 0.0f);
  g.edges.front() = 72;

  using P = std::pair<float, float>;
  // An indicator has three points: its outer end 8 pt outside the table, the near edge and the far
  // edge. Column edge 1 gives 92, 100 and 150 at x = 222, through row 0 as well, although that row
  // has no boundary there. Row index i is the border above row i, taken from the bottom of row i -
  // 1 or, for index 0, from the top of row 0.
  expect_calls<TableClickKind, std::uint64_t, std::optional<InsertIndicator>>(
      [&](const TableClickKind& kind, std::uint64_t index) {
        return (TableClick{g, kind, index, 0}.insert_indicator());
      },
      {
      {TableClickKind::ColumnInsertButton, 1, InsertIndicator{P{222, 92}, P{222, 100}, P{222, 150}}},
      {TableClickKind::ColumnInsertButton, 3, std::nullopt},  // no such edge
      {TableClickKind::RowInsertButton, 0, InsertIndicator{P{64, 100}, P{72, 100}, P{372, 100}}},  // top of row 0
      {TableClickKind::RowInsertButton, 1, InsertIndicator{P{64, 120}, P{72, 120}, P{372, 120}}},  // bottom of row 0
      {TableClickKind::RowInsertButton, 2, InsertIndicator{P{64, 150}, P{72, 150}, P{372, 150}}},  // bottom of row 1
      {TableClickKind::RowInsertButton, 4, std::nullopt},  // neither neighbour on the page
      {TableClickKind::ColumnArea, 1, std::nullopt},
      {TableClickKind::MoveHandle, 0, std::nullopt},
  });
}

TEST(TableClickFeedback, TheTableUnderThePointerShowsItsHandle) {
  LaidOutTable f;
  const auto layout = f.s.layout();
  const TableRect h = f.g.move_handle_rect();
  // To the right and below, the zone ends exactly at the table's edge and includes it. The reach
  // widens only the handle's side.
  const float right = f.g.edges.back(), bottom = f.g.bottom();
  struct Case {
    float x, y, reach;
    bool found;
  };
  // Half the reach is the margin round the handle: 3 gives 1.5, so 1.4 is in and 1.6 is out. 100
  // is cut to 24 and gives 12, and -5 is raised to 0.5 and gives 0.25, so 0.3 misses.
  const Case cases[] = {
      {h.x, h.y, 3, true},                   // the handle's corner
      {h.x - 1.4f, h.y - 1.4f, 3, true},     // within half the reach
      {h.x - 1.6f, h.y, 3, false},           // past it
      {h.x - 1.6f, h.y, 100, true},          // a reach of 100 counts as 24
      {h.x - 0.3f, h.y, -5, false},          // a negative reach counts as 0.5
      {h.x - 1.4f, h.y, NAN, true},          // no reach: 1.5
      {right, bottom, 3, true},              // the bottom-right corner
      {right + 0.1f, bottom, 3, false},
      {NAN, bottom, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 1000 + c.y + c.reach);
    const auto g = table_under_pointer(*layout, f.s.document(), StoryRef::body(), 0, c.x, c.y, c.reach);
    EXPECT_EQ(g.has_value(), c.found);
    if (g) EXPECT_EQ(g->path, f.g.path);
  }
  // Another story's tables are not the caret's.
  EXPECT_FALSE(table_under_pointer(*layout, f.s.document(), StoryRef{1, 1}, 0, h.x, h.y, 3));
  // A page that does not exist gives no table.
  EXPECT_FALSE(table_under_pointer(*layout, f.s.document(), StoryRef::body(), 5, h.x, h.y, 3));
}

TEST(TableClickFeedback, AContinuedTableShowsNoHandleOnItsNextPage) {
  Session s;
  // 120 rows are more than one page holds, so the table continues on the second page.
  load_table(s, 120, 2, 300);
  const auto layout = s.layout();
  ASSERT_GE(layout->pages.size(), 2u);
  const auto on_next = tables_on_page(*layout, s.document(), 1);
  ASSERT_EQ(on_next.size(), 1u);
  // The second page must begin with a later row, or the checks below would not be about a
  // continued part.
  ASSERT_NE(on_next.front().rows.front().row, 0u);
  // The geometry still yields a rectangle for a continued part. It is the lookup that must refuse
  // it, both on the handle and inside the table.
  const TableRect h = on_next.front().move_handle_rect();
  EXPECT_FALSE(table_under_pointer(*layout, s.document(), StoryRef::body(), 1, h.x + 4, h.y + 4, 3));
  EXPECT_FALSE(table_under_pointer(*layout, s.document(), StoryRef::body(), 1, on_next.front().edges[0] + 5,
                                   on_next.front().top() + 5, 3));
  const auto click = find_table_click(*layout, s.document(), StoryRef::body(), 1, h.x + 4, h.y + 4, 3);
  // Some other click target may lie at this point, or none at all. Only the move handle is ruled
  // out.
  EXPECT_TRUE(!click || click->kind != TableClickKind::MoveHandle);
}

TEST(TableClickFeedback, TheDragTargetStaysOnThePage) {
  LaidOutTable f;
  const auto& pages = f.s.layout()->pages;
  const float left = f.g.edges.front(), w = f.g.edges.back() - left, top = f.g.top();
  const float page_w = pages[0].width, text_bottom = pages[0].body.y + pages[0].body.height;
  struct Case {
    float dx, dy, x, y;
  };
  // The target is the table's new top left corner, kept so that the whole table stays on the page.
  // To the left and above it stops at the page's corner, not at the margins. Downwards the table's
  // bottom stops at the bottom of the text body, so y is that bottom less the table's height. A
  // NaN distance counts as 0.
  const Case cases[] = {
      {40, 100, left + 40, top + 100},
      {5000, 0, page_w - w, top},  // clamped at 1584, then to the page's right side
      {-5000, -5000, 0, 0},
      {NAN, 5000, left, text_bottom - f.g.bottom() + top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx * 1000 + c.dy);
    const auto [x, y] = table_drag_target(pages, 0, f.g, c.dx, c.dy);
    EXPECT_NEAR(x, c.x, 0.01f);
    EXPECT_NEAR(y, c.y, 0.01f);
  }
  // A table wider than the page stays at 0.
  TablePageGeometry wide = f.g;
  // This table is page_w + 90 wide, so the limit on the right would be -90. The limit of 0 on the
  // left wins.
  wide.edges = {10, page_w + 100};
  EXPECT_EQ(table_drag_target(pages, 0, wide, 50, 0).first, 0.0f);
}

// The selection's rectangles over a table: whole rows as cell boxes.
struct HighlightTable : LaidOutTable {
  std::vector<HighlightRect> rects(const Pos& a, const Pos& b) {
    return selection_highlight_rects(*s.layout(), s.document(), a, b);
  }
  // The cell boxes among `r`, as (row, cell) of the table.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> boxed(const std::vector<HighlightRect>& r) {
    // The outer loop runs over the layout's cells, so the result is in their order whatever the
    // order of the rectangles. The comparison is exact: a highlight counts as a cell box only if
    // all four numbers equal the cell's.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const TableCellBox& box : page_table_cells(*s.layout(), s.document(), 0))
      for (const HighlightRect& h : r)
        if (h.rect == TableRect{box.x, box.y, box.width, box.height}) out.emplace_back(box.row, box.cell);
    return out;
  }
  // Text pieces (rectangles other than the cell boxes) whose centre lies
  // inside the row: a line of text may be as high as its row.
  std::size_t text_inside(const std::vector<HighlightRect>& r, std::uint32_t row) {
    const auto boxes = page_table_cells(*s.layout(), s.document(), 0);
    std::size_t n = 0;
    for (const HighlightRect& h : r) {
      const float cy = h.rect.y + h.rect.height / 2;
      const bool is_box = std::any_of(boxes.begin(), boxes.end(), [&](const TableCellBox& box) {
        return h.rect == TableRect{box.x, box.y, box.width, box.height};
      });
      // The condition is added as 0 or 1. The centre must lie strictly between the row's top and
      // bottom, so a piece centred on a border belongs to neither row.
      n += !is_box && cy > g.rows[row].top && cy < g.rows[row].bottom;
    }
    return n;
  }
};

TEST(SelectionHighlight, WholeRowsShowAsCellBoxes) {
  HighlightTable f;
  using Cells = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // The table is block 1 of the body, so these positions are in the paragraphs just before and
  // just after it.
  const Pos before{StoryRef::body(), {0}, 2}, after{StoryRef::body(), {2}, 3};
  // Across the whole table: every cell boxed, no text pieces inside.
  auto across = f.rects(before, after);
  EXPECT_EQ(f.boxed(across), (Cells{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
  for (std::uint32_t r = 0; r < 3; ++r) EXPECT_EQ(f.text_inside(across, r), 0u);
  // The same backwards.
  EXPECT_EQ(f.boxed(f.rects(after, before)).size(), 9u);
  // Into the middle of row 1: row 0 boxed, row 1's selected text as pieces.
  auto into = f.rects(before, in_cell(1, 1, 2));
  EXPECT_EQ(f.boxed(into), (Cells{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_GT(f.text_inside(into, 1), 0u);
  // Ending exactly at a row's end covers it; one character short does not.
  EXPECT_EQ(f.boxed(f.rects(before, in_cell(1, 2, 4))).size(), 6u);
  // The text "r1c2" has four characters. Offset 4 is its end and completes row 1, giving 6 boxes;
  // offset 3 leaves one character out, so only row 0's 3 boxes remain.
  EXPECT_EQ(f.boxed(f.rects(before, in_cell(1, 2, 3))).size(), 3u);
  // From a row's very start it counts; from its second character not.
  EXPECT_EQ(f.boxed(f.rects(in_cell(2, 0, 0), after)).size(), 3u);
  EXPECT_TRUE(f.boxed(f.rects(in_cell(2, 0, 1), after)).empty());
  // Both ends inside the table: text pieces only.
  const auto inside = f.rects(in_cell(0, 0, 0), in_cell(2, 2, 4));
  // This selection covers the text of every row, but it neither starts nor ends outside the table,
  // so no row is boxed.
  EXPECT_TRUE(f.boxed(inside).empty());
  // Asking again for the same selection must give the same rectangles in the same order.
  EXPECT_EQ(inside, f.rects(in_cell(0, 0, 0), in_cell(2, 2, 4)));
}

TEST(SelectionHighlight, ANestedRowIsBoxedOnlyWhenItsEnclosingRowIsNot) {
  Session s;
  load_table(s, 2, 2, 300);
  Table inner = Table::new_grid(2, 2, 120);
  for (std::uint32_t r = 0; r < 2; ++r)
    for (std::uint32_t c = 0; c < 2; ++c)
      inner.rows[r].cells[c].blocks = BlockList{Block::shared(Paragraph::from_text("in", CharProps{}))};
  // The path reads block 1, row 0, cell 0, block 1: the inner table comes second in the first
  // cell, after its paragraph.
  ASSERT_TRUE(s.state().document.insert_block(StoryRef::body(), {1, 0, 0, 1}, Block(std::move(inner))));
  // The insert went straight into the state's document and not through a command, so a copy is
  // loaded again before the layout is taken.
  s.load_document(Document(s.document()));
  const auto layout = s.layout();
  // Counts the highlighted cell boxes by the length of their table's path: 1 for the outer table
  // {1}, 4 for the inner one {1, 0, 0, 1}.
  auto count = [&](const std::vector<HighlightRect>& r, std::size_t depth) {
    std::size_t n = 0;
    for (const TableCellBox& box : page_table_cells(*layout, s.document(), 0))
      if (box.table.size() == depth)
        for (const HighlightRect& h : r) n += h.rect == TableRect{box.x, box.y, box.width, box.height};
    return n;
  };
  // From before the table into the inner table's second row: the inner
  // row 0 is covered, the enclosing row 0 is not.
  const Pos before{StoryRef::body(), {0}, 0};
  // The end position goes on from the inner table's path with row 1, cell 0, block 0, so inner row
  // 0 lies wholly before it.
  const auto part = selection_highlight_rects(*layout, s.document(), before, Pos{StoryRef::body(), {1, 0, 0, 1, 1, 0, 0}, 1});
  EXPECT_EQ(count(part, 4), 2u);
  EXPECT_EQ(count(part, 1), 0u);
  // Past the whole table: the enclosing cells only.
  const auto whole = selection_highlight_rects(*layout, s.document(), before, Pos{StoryRef::body(), {2}, 1});
  // Both outer rows are covered, which makes 2 x 2 boxes. The inner cells get none of their own,
  // since the enclosing boxes already cover them.
  EXPECT_EQ(count(whole, 1), 4u);
  EXPECT_EQ(count(whole, 4), 0u);
}

}  // namespace
}  // namespace tavix::word
