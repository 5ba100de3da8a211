#include <gtest/gtest.h>

#include <cmath>

#include "word/engine/session.h"
#include "word/engine/table_geometry.h"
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
    SCOPED_TRACE(c.widths.size() * 1000 + static_cast<std::size_t>(c.delta + 500));
    std::vector<float> w = c.widths;
    const ColumnResize r = resize_column_width(w, c.column, c.mode, c.delta);
    EXPECT_TRUE(r.changed);
    EXPECT_FLOAT_EQ(r.applied, c.applied);
    ASSERT_EQ(w.size(), c.want.size());
    for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.want[i], 0.01f);
  }
  std::vector<float> w{100};
  EXPECT_FALSE(resize_column_width(w, 3, ResizeMode::NextColumn, 10).changed);
}

TEST(TableColumnRule, LeftEdgeAndGridEdits) {
  TableProps left;
  left.indent = 1580;
  EXPECT_EQ(move_table_left_edge(left, 10), 1584.0f);
  TableProps centred;
  centred.align = Align::Center;
  EXPECT_EQ(move_table_left_edge(centred, 10), std::nullopt);
  TableProps floating;
  floating.float_ = TableFloat{};
  floating.float_->x = -1500;
  floating.float_->h_align = FloatAlign{};
  EXPECT_EQ(move_table_left_edge(floating, -200), -1584.0f);
  EXPECT_FALSE(floating.float_->h_align.has_value());

  Table t = Table::new_grid(2, 2, 200);
  t.props.width = 200;
  set_column_widths(t, {50, 60, 70});
  EXPECT_EQ(t.grid, (std::vector<float>{100, 100}));
  set_column_widths(t, {50, 150});
  EXPECT_EQ(t.grid, (std::vector<float>{50, 150}));
  EXPECT_FALSE(t.props.width.has_value());
  EXPECT_EQ(t.rows[1].cells[1].props->width, 150.0f);

  Table spans = Table::new_grid(4, 3, 300);
  spans.rows[0].cells[0].props.mut().span = 2;
  spans.rows[0].cells.erase(spans.rows[0].cells.begin() + 1);
  EXPECT_EQ(cells_column_range(spans, {0, 0}, {3, 2}), (std::pair<std::uint64_t, std::uint64_t>{0, 3}));
}

TEST(TableColumnRule, RegridAfterRowMoves) {
  Table t = Table::new_grid(3, 2, 200);
  // Row 1's border moves from 100 to 130: the grid gets a boundary there.
  ASSERT_TRUE(regrid_after_row_moves(t, {10, 110, 210}, {{1, {130, 70}}}));
  EXPECT_EQ(t.grid, (std::vector<float>{100, 30, 70}));
  EXPECT_EQ(t.rows[0].cells[0].span(), 1u);
  EXPECT_EQ(t.rows[0].cells[1].span(), 2u);
  EXPECT_EQ(t.rows[1].cells[0].span(), 2u);
  Table narrow = Table::new_grid(1, 2, 200);
  EXPECT_EQ(regrid_after_row_moves(narrow, {0, 100, 200}, {{0, {0.001f, 199.999f}}}).error().message(),
            "the cells there are too narrow to move that border");
}

TEST(TablePageGeometryQueries, WidthsAndHandle) {
  TablePageGeometry g;
  g.edges = {10, 5, 20};
  EXPECT_EQ(g.column_widths(), (std::vector<float>{0, 15}));
  EXPECT_EQ(g.resize_handle_rect(), (TableRect{21, 1, 6, 6}));
  g.edges = {0, 300};
  g.rows = {RowBand{{0, 1}, 0, 400, 500}};
  EXPECT_EQ(g.resize_handle_rect(), (TableRect{301, 501, 6, 6}));
  EXPECT_EQ(TablePageGeometry{}.resize_handle_rect(), (TableRect{1, 1, 6, 6}));
  TableDragPlan plan;
  plan.grid_widths = std::vector<float>{50, 70};
  plan.left_shift = 5;
  EXPECT_EQ(border_x_in_row(g, plan, false, 0, 2), 125.0f);
  EXPECT_EQ(border_x_in_row(g, TableDragPlan{}, false, 0, 1), 300.0f);
}

// A laid-out session with a 3 x 3 table of 150 pt columns.
struct LaidOutTable {
  Session s;
  TablePageGeometry g;
  LaidOutTable() {
    load_table(s, 3, 3, 450);
    caret(s, 0, 0);
    auto layout = s.layout();
    auto all = tables_on_page(*layout, s.document, 0);
    EXPECT_EQ(all.size(), 1u);
    if (!all.empty()) g = all.front();
  }
};

TEST(TableBorderDrag, GeometryOfALaidOutTable) {
  LaidOutTable f;
  ASSERT_EQ(f.g.edges.size(), 4u);
  EXPECT_TRUE(f.g.ends_here);
  EXPECT_EQ(f.g.rows.size(), 3u);
  const auto widths = f.g.column_widths();
  EXPECT_NEAR(widths[0], widths[1], 0.1f);
  const float mid_y = (f.g.rows[1].top + f.g.rows[1].bottom) / 2;
  auto hit = table_border_hit(*f.s.layout(), f.s.document, 0, f.g.edges[1] + 1, mid_y, 3);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, TableHitKind::ColumnBorder);
  EXPECT_EQ(hit->index, 1u);
  // 2 pt right of the left edge is no left-edge hit, 0.8 pt is.
  EXPECT_FALSE(table_border_hit(*f.s.layout(), f.s.document, 0, f.g.edges[0] + 2, mid_y, 1.5f));
  auto edge = table_border_hit(*f.s.layout(), f.s.document, 0, f.g.edges[0] + 0.8f, mid_y, 3);
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->index, 0u);
  const TableRect handle = f.g.resize_handle_rect();
  auto corner = table_border_hit(*f.s.layout(), f.s.document, 0, handle.x + 3, handle.y + 3, 3);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->kind, TableHitKind::ResizeHandle);
  EXPECT_TRUE(table_at_point(*f.s.layout(), f.s.document, 0, handle.x + 3, handle.y + 3, 3));
  EXPECT_FALSE(table_border_hit(*f.s.layout(), f.s.document, 0, 2, 2, 3));
}

TEST(TableBorderDrag, ColumnBorderKeepsTheTableWidth) {
  LaidOutTable f;
  const float y = (f.g.rows[0].top + f.g.rows[0].bottom) / 2;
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
  JsonValue a{{"page", 0}, {"x", h.x + 3}, {"y", h.y + 3}, {"toX", h.x + 3 + w}, {"toY", h.y + 3}};
  ASSERT_TRUE(f.s.execute("table.resizeDrag", a));
  const auto widths = f.g.column_widths();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(table(f.s).grid[i], widths[i] * 2, 0.2f);
}

TEST(TableBorderDrag, RowBorderSetsAHeightThatFitsTheText) {
  LaidOutTable f;
  const RowBand band = f.g.rows[0];
  const float x = (f.g.edges[0] + f.g.edges[1]) / 2;
  JsonValue a{{"page", 0}, {"x", x}, {"y", band.bottom}, {"toX", x}, {"toY", band.bottom + 40}};
  ASSERT_TRUE(f.s.execute("table.resizeDrag", a));
  EXPECT_NEAR(*table(f.s).rows[0].props.height, band.bottom - band.top + 40, 0.1f);
  EXPECT_EQ(table(f.s).rows[0].props.height_rule, HeightRule::AtLeast);
}

TEST(TableBorderDrag, BadArguments) {
  LaidOutTable f;
  struct Case {
    std::string_view args, error;
  };
  const std::vector<Case> cases = {
      {R"({"x": 1, "y": 1, "toX": 1, "toY": 1})", "bad parameters: `page` (number) is required"},
      {R"({"page": -1, "x": 1, "y": 1, "toX": 1, "toY": 1})", "bad parameters: `page` (number) is required"},
      {R"({"page": 0, "x": 1, "toX": 1, "toY": 1})", "bad parameters: `y` (number) is required"},
      {R"({"page": 9, "x": 1, "y": 1, "toX": 1, "toY": 1})", "bad parameters: no page 9"},
      {R"({"page": 0.7, "x": 1, "y": 1, "toX": 1, "toY": 1})", "there's no table border or resize handle there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(error_of(f.s.execute("table.resizeDrag", J(c.args))), c.error);
  }
}

}  // namespace
}  // namespace tavix::word
