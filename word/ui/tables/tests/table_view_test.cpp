// The table click areas, the "+" buttons, the move handle, the selection's
// cell boxes and the rulers' row markers and column widths, in whole
// frames of the canvas with a synthetic pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "word/doc/numbers_in_text.h"
#include "word/geom/length.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/tables/table_pointer.h"
#include "word/ui/tables/table_view.h"
#include "word/ui/editor.h"
#include "word/ui/tests/harness.h"
#include "word/ui/tests/ruler_frames.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

using tavix::word::TableClickKind;

constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 0xFF);
constexpr ImU32 kWhite = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
constexpr ImU32 kAccent = IM_COL32(0x3B, 0x5B, 0xDB, 0xFF);
constexpr ImU32 kText = IM_COL32(0x24, 0x24, 0x24, 0xFF);

// Counts the recorded calls that match both the kind and the colour; each comparison adds 0 or 1
// to n.
std::size_t count_of(const test::RecordingPainter& p, std::string_view kind, ImU32 colour) {
  std::size_t n = 0;
  for (const auto& c : p.calls) n += c.kind == kind && c.colour == colour;
  return n;
}

// The live cell rectangle as (top, bottom, left, right), or none.
std::optional<std::array<std::uint32_t, 4>> cells_of(const Session& s) {
  // A cell rectangle counts only while its anchor and focus are still those of the selection. One
  // left behind by an earlier selection reads as none, so a test can't pass on a stale rectangle.
  if (!s.cell_rect() || s.cell_rect()->anchor != s.selection().anchor || s.cell_rect()->focus != s.selection().focus)
    return std::nullopt;
  const auto& r = *s.cell_rect();
  return std::array{r.top_row, r.bottom_row, r.left_column, r.right_column};
}

using Cells = std::optional<std::array<std::uint32_t, 4>>;

// The result is in page points, like the rest of the geometry; screen() turns it into the pixels a
// frame's pointer needs.
float row_mid(const tavix::word::TablePageGeometry& g, std::size_t row) {
  return (g.rows[row].top + g.rows[row].bottom) / 2;
}

// The fixture's table has two rows and three columns. Cells lists top row, bottom row, left column
// and right column, so {0, 1, 1, 1} is the whole of column 1.
TEST_F(TableFrameFixture, AClickAboveAColumnSelectsItAndDraggingOnTakesTheNext) {
  const auto above = screen((geometry.edges[1] + geometry.edges[2]) / 2, geometry.top() - 4);
  // Over the area the system pointer hides and the page draws a black arrow.
  EXPECT_EQ(frame({.pos = above}).pointer_shape, PointerShape::hidden);
  // One arrow is drawn as two polygons, as the painting test further down also counts, so 2 here
  // means a single arrow.
  EXPECT_EQ(count_of(last_painter, "polygon", kBlack), 2u);
  frame({.pos = above, .pressed = true, .down = true});
  EXPECT_EQ(cells_of(session()), (Cells{{0, 1, 1, 1}}));
  // Held still: the selection stays; moved into column 2 it grows.
  frame({.pos = above, .down = true});
  EXPECT_EQ(cells_of(session()), (Cells{{0, 1, 1, 1}}));
  const auto into = screen((geometry.edges[2] + geometry.edges[3]) / 2, row_mid(geometry, 1));
  EXPECT_EQ(frame({.pos = into, .down = true}).pointer_shape, PointerShape::hidden);
  // The pointer is now in row 1, yet the rectangle still runs from row 0 to row 1: a drag that
  // began above a column goes on taking whole columns, and only the right edge follows the
  // pointer.
  EXPECT_EQ(cells_of(session()), (Cells{{0, 1, 1, 2}}));
  frame({.pos = into, .released = true, .click_count = 1});
  EXPECT_FALSE(editor->table_drag);
  // The four cells show as boxes.
  frame();
  // Two rows by two columns give the 4 boxes. The frame before this line has no pointer input, so
  // they come from the selection and not from the drag.
  EXPECT_EQ(last_painter.count_colour(CanvasPalette{}.selection), 4u);
}

TEST_F(TableFrameFixture, RowAreasAndCellStripsSelectAndADoubleClickOnAStripTakesTheRow) {
  struct Case {
    float x, y;
    Cells want;
  };
  const Case cases[] = {
      {geometry.edges[0] - 12, row_mid(geometry, 1), Cells{{1, 1, 0, 2}}},  // left of row 1
      {geometry.edges[1] + 4, row_mid(geometry, 0), Cells{{0, 0, 1, 1}}},   // the strip of cell (0, 1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Twelve points left of the first edge is the row area and takes columns 0 to 2. Four points
    // inside a cell's left edge is that cell's own strip and takes the one cell.
    click(screen(c.x, c.y));
    EXPECT_EQ(cells_of(session()), c.want);
  }
  const auto strip = screen(geometry.edges[2] + 4, row_mid(geometry, 1));
  click(strip);
  EXPECT_EQ(cells_of(session()), (Cells{{1, 1, 2, 2}}));
  click(strip, 2);
  // The double click is checked by its end positions. A path reads block, row, cell, paragraph:
  // {1, 1, 0, 0} to {1, 1, 2, 0} runs from the first to the last cell of row 1 in the table at
  // block 1.
  const auto [a, b] = session().selection().ordered();
  EXPECT_EQ(a.path, (IndexPath{1, 1, 0, 0}));
  EXPECT_EQ(b.path, (IndexPath{1, 1, 2, 0}));
  EXPECT_FALSE(editor->table_drag);
}

// Columns and rows in each case are the counts expected after the click: from 3 by 2, the button
// above the table gives 4 by 2 and the one at its left gives 3 by 3.
TEST_F(TableFrameFixture, APlusInsertsARowOrAColumnInOneUndoStep) {
  struct Case {
    float x, y;
    std::size_t columns, rows;
  };
  const Case cases[] = {
      {geometry.edges[1], geometry.top() - 4, 4, 2},        // above the line between columns 0 and 1
      {geometry.edges[0] - 10, geometry.rows[1].top, 3, 3},  // left of the line between rows 0 and 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns * 10 + c.rows);
    const auto at = screen(c.x, c.y);
    const auto before = table().grid;
    const auto depth = session().undo_depth();
    // Hovering shows the button and the line it splits in the accent colour.
    EXPECT_EQ(frame({.pos = at}).pointer_shape, PointerShape::arrow);
    // The number of accent lines is a lower bound, so more strokes in the button or in the line it
    // splits don't break the test.
    EXPECT_GE(count_of(last_painter, "line", kAccent), 26u);
    click(at);
    EXPECT_EQ(table().grid.size(), c.columns);
    EXPECT_EQ(table().rows.size(), c.rows);
    EXPECT_EQ(session().undo_depth(), depth + 1);
    EXPECT_FALSE(editor->table_drag);
    // One undo must bring back both the grid and the row count. The next case also depends on it,
    // because it aims with the geometry measured before any insertion.
    ASSERT_TRUE(session().execute("edit.undo", JsonValue::object()));
    EXPECT_EQ(table().grid, before);
    EXPECT_EQ(table().rows.size(), 2u);
    settle();
  }
}

TEST_F(TableFrameFixture, TheMoveHandleSelectsTheTableOnAClickAndMovesItOnADrag) {
  const tavix::word::TableRect h = geometry.move_handle_rect();
  const auto at = screen(h.x + 4, h.y + 4);
  // Looks in the latest frame for a white fill whose top left corner lies within 0.01 pixel of the
  // handle's place. It reads last_painter anew on each call, so the same helper serves before and
  // during the drag.
  const auto handle_fill = [&] {
    const auto corner = screen(h.x, h.y);
    for (const auto& c : last_painter.calls)
      if (c.kind == "fill" && c.colour == kWhite && std::fabs(c.rect.min.x - corner.first) < 0.01f &&
          std::fabs(c.rect.min.y - corner.second) < 0.01f)
        return true;
    return false;
  };
  EXPECT_EQ(frame({.pos = at}).pointer_shape, PointerShape::move);
  EXPECT_TRUE(handle_fill());
  EXPECT_EQ(count_of(last_painter, "polygon", kBlack), 0u);  // no arrow over the handle
  const auto depth = session().undo_depth();
  click(at);
  EXPECT_EQ(cells_of(session()), (Cells{{0, 1, 0, 2}}));
  // Selecting the table changes no content, so the click adds no undo step.
  EXPECT_EQ(session().undo_depth(), depth);
  // Escape drops a drag.
  frame({.pos = at, .pressed = true, .down = true});
  // Escape arrives while the button is still down. The release in the next frame must then do
  // nothing, which the missing float_ below shows.
  frame({.pos = std::pair{at.first + 40, at.second + 100}, .down = true}, {KeyPress{Key::Escape}});
  frame({.pos = std::pair{at.first + 40, at.second + 100}, .released = true, .click_count = 1});
  EXPECT_FALSE(table().props.float_.has_value());
  // While it lasts only the dashed outline shows; the release moves the table.
  frame({.pos = at, .pressed = true, .down = true});
  frame({.pos = std::pair{at.first + 40, at.second + 100}, .down = true});
  frame({.pos = std::pair{at.first + 40, at.second + 100}, .down = true});
  EXPECT_GT(count_of(last_painter, "line", kText), 20u);
  EXPECT_FALSE(handle_fill());
  frame({.pos = std::pair{at.first + 40, at.second + 100}, .released = true, .click_count = 1});
  // A table in the text flow has no float_ value; dropping it somewhere else gives it one, and
  // that whole change is a single undo step.
  ASSERT_TRUE(table().props.float_.has_value());
  EXPECT_EQ(session().undo_depth(), depth + 1);
  const auto moved = tables_on_page(*session().layout(), session().document(), 0).front();
  // The pointer moved in pixels while the geometry is in points, hence the division by scale(). In
  // this fixture 20 pixels are 15 points, so 40 and 100 pixels come to 30 and 75 points.
  EXPECT_NEAR(moved.edges.front(), geometry.edges.front() + 40 / scale(), 0.5f);
  EXPECT_NEAR(moved.top(), geometry.top() + 100 / scale(), 0.5f);
}

TEST_F(TableFrameFixture, NothingIsOfferedWhileAPenTheTablePenOrADialogIsOn) {
  const auto above = screen((geometry.edges[1] + geometry.edges[2]) / 2, geometry.top() - 4);
  const auto plus = screen(geometry.edges[1], geometry.top() - 4);
  const std::function<void()> blockers[] = {
      [&] { editor->canvas.table_pen = TablePen::draw; },
      [&] { session().state().view.draw.mode.tool = tavix::word::DrawTool::Pen; },
      [&] { editor->dialog = open_dialog("zoom", *editor); },
  };
  for (std::size_t k = 0; k < std::size(blockers); ++k) {
    SCOPED_TRACE(k);
    // Every round clears all three blockers before it sets its own, so each one is shown to be
    // enough alone.
    editor->canvas.table_pen = TablePen::off;
    session().state().view.draw.mode.tool = tavix::word::DrawTool::Select;
    editor->dialog.reset();
    blockers[k]();
    // The shape itself is left open, since it depends on what blocks the table. Only the hidden
    // pointer, which goes with the selection arrow, is ruled out.
    EXPECT_NE(frame({.pos = above}).pointer_shape, PointerShape::hidden);
    EXPECT_EQ(count_of(last_painter, "polygon", kBlack), 0u);
    frame({.pos = plus});
    EXPECT_EQ(count_of(last_painter, "line", kAccent), 0u);
    EXPECT_FALSE(table_mouse_allowed(*editor));
  }
}

TEST_F(TableFrameFixture, APlusTheTableCannotTakeShowsTheReasonAndKeepsNoGesture) {
  Document doc = Document::from_plain_text("before\nafter");
  // One row of 63 columns, 450 wide, goes between the two paragraphs and so becomes block 1, where
  // the fixture's own table paths also point.
  ASSERT_TRUE(doc.insert_block(StoryRef::body(), {1}, Block(Table::new_grid(1, 63, 450))));
  session().load_document(std::move(doc));
  session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{1, 0, 0, 0}, 0}));
  settle();
  // The fixture's geometry describes the table it was made with, so the new one has to be measured
  // before anything can be aimed at it. 63 columns have 64 edges.
  const auto wide = tables_on_page(*session().layout(), session().document(), 0).front();
  ASSERT_EQ(wide.edges.size(), 64u);
  click(screen(wide.edges[1], wide.top() - 4));
  // The refusal leaves the grid as it was and reaches the user through the status line. The click
  // must not leave a drag behind either, or later pointer moves would still act on it.
  EXPECT_EQ(table().grid.size(), 63u);
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "the table can't take another row or column");
  EXPECT_FALSE(editor->table_drag);
}

TEST(TableFeedbackPainting, TheInsertButtonsRadiusAndTheArrowsDirectionAndColours) {
  // The plus sign's bar is 1.1 times the radius, 4.5 times the scale within 4..12.
  struct Radius {
    float scale, radius;
  };
  // Worked through: 4.5 x 0.5 = 2.25 is raised to 4, 4.5 x 2 = 9 stays, and 4.5 x 3 = 13.5 is cut
  // to 12.
  for (const Radius& c : {Radius{0.5f, 4}, Radius{2, 9}, Radius{3, 12}}) {
    test::RecordingPainter p;
    paint_table_insert_button(p, kAccent, ImVec2(100, 100), ImVec2(108, 100), ImVec2(300, 100), c.scale);
    // The bar is found by its place, second from the end of the recorded calls, so a change in the
    // order in which the button is painted has to be followed here.
    const auto& bar = p.calls[p.calls.size() - 2];
    EXPECT_NEAR(bar.rect.max.x - bar.rect.min.x, 1.1f * c.radius, 0.01f) << c.scale;
  }
  struct Arrow {
    TableClickKind kind;
    bool dark;
    ImU32 fill, outline;
    bool points_down;
  };
  // Column and cell arrows are black on a light page, and the column arrow turns white on a dark
  // one. The row arrow is white with a black outline on both.
  const Arrow arrows[] = {
      {TableClickKind::ColumnArea, false, kBlack, kWhite, true},
      {TableClickKind::ColumnArea, true, kWhite, IM_COL32(0x33, 0x33, 0x33, 0xFF), true},
      {TableClickKind::CellArea, false, kBlack, kWhite, false},
      {TableClickKind::RowArea, false, kWhite, kBlack, false},
      {TableClickKind::RowArea, true, kWhite, kBlack, false},
  };
  for (const Arrow& a : arrows) {
    SCOPED_TRACE(int(a.kind) * 2 + a.dark);
    test::RecordingPainter p;
    paint_table_select_arrow(p, a.kind, a.dark, ImVec2(50, 50));
    ASSERT_EQ(p.count("polygon"), 2u);
    // The colours are read by position: the fill from the first call and the outline from the
    // third, after the two polygons.
    EXPECT_EQ(p.calls[0].colour, a.fill);
    EXPECT_EQ(p.calls[2].colour, a.outline);
    // The arrow's body lies above its tip when it points down, below and
    // left of it when it points up and to the right.
    float body_y = 0, body_x = 0;
    for (const auto& c : p.calls)
      if (c.kind == "line") body_y += c.rect.min.y - 50, body_x += c.rect.min.x - 50;
    // Screen y grows downwards, so a negative sum of the lines' offsets from the tip at (50, 50)
    // means that the body is above it.
    EXPECT_EQ(body_y < 0, a.points_down);
    if (!a.points_down) EXPECT_LT(body_x, 0);
  }
}

// Builds the text a ruler label should show for a length in points, in the session's own unit. The
// tests below find labels by comparing whole strings, so rounding and separator must come from the
// same formatter.
std::string measure(Session& s, float points) {
  return tavix::word::format_length_label(tavix::word::LengthUnit(s.units()),
                                          tavix::word::decimal_separator_for_language(std::nullopt), points);
}

TEST_F(TableFrameFixture, TheVerticalRulerMarksTheRowsAndAMarkerDragSizesTheRowAbove) {
  const auto markers = table_row_markers(*editor, *session().layout(), 0);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_FLOAT_EQ(markers[0].y, geometry.rows[0].bottom);
  EXPECT_FLOAT_EQ(markers[1].y, geometry.rows[1].bottom);
  // A marker's y is in points from the page's top, so it is scaled and added to the page's pixel
  // origin. The x of 11 pixels used below puts the pointer on the ruler.
  const float y = page().y0 + markers[0].y * scale();
  frame({.pos = std::pair{11.f, y}});
  EXPECT_TRUE(last_painter.calls.end() !=
              std::find_if(last_painter.calls.begin(), last_painter.calls.end(),
                           [](const auto& c) { return c.kind == "text" && c.text == "Table Row Height"; }));
  const float height = geometry.rows[0].bottom - geometry.rows[0].top;
  const auto depth = session().undo_depth();
  frame({.pos = std::pair{11.f, y}, .pressed = true, .down = true});
  // A marker drag is kept in table_border_drag, the same state a drag on a line inside the table
  // uses.
  ASSERT_TRUE(editor->table_border_drag);
  frame({.pos = std::pair{11.f, y + 20}, .down = true});
  // While it lasts the heights stand beside the markers.
  bool shown = false;
  for (const auto& c : last_painter.calls) shown = shown || (c.kind == "text" && c.text == measure(session(), height + 15));
  EXPECT_TRUE(shown);
  frame({.pos = std::pair{11.f, y + 20}, .released = true, .click_count = 1});
  EXPECT_EQ(session().undo_depth(), depth + 1);
  const auto after = tables_on_page(*session().layout(), session().document(), 0).front();
  // The 20 pixels of the drag are 15 points, and all of them go to row 0, the row that ends at the
  // marker.
  EXPECT_NEAR(after.rows[0].bottom - after.rows[0].top, height + 15, 0.05f);
  // Outside a table the vertical ruler has no row markers.
  session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{0}, 0}));
  EXPECT_TRUE(table_row_markers(*editor, *session().layout(), 0).empty());
}

TEST_F(TableFrameFixture, AltDuringAColumnLineDragShowsTheWidthsOnTheRuler) {
  const auto from = screen(geometry.edges[1], row_mid(geometry, 0));
  const auto to = std::pair{from.first + 20, from.second};
  const float first = geometry.edges[1] - geometry.edges[0];
  auto widths_shown = [&] {
    for (const auto& c : last_painter.calls)
      if (c.kind == "text" && c.text == measure(session(), first + 15)) return true;
    return false;
  };
  frame({.pos = from, .pressed = true, .down = true});
  frame({.pos = to, .down = true});
  // The same drag without Alt shows no widths. The next frame differs only in the modifier, so Alt
  // alone brings them out.
  EXPECT_FALSE(widths_shown());
  frame({.pos = to, .down = true, .mods = {.alt = true}});
  EXPECT_TRUE(widths_shown());
  EXPECT_TRUE(ruler_shows_column_widths(*editor, true, 0));
  EXPECT_FALSE(ruler_shows_column_widths(*editor, true, 1));
  frame({.pos = to, .released = true, .click_count = 1});
  EXPECT_FALSE(ruler_shows_column_widths(*editor, true, 0));
  // The release without Alt still applies the move: the stored width is the one the label
  // promised.
  EXPECT_NEAR(table().grid[0], first + 15, 0.05f);
}

// Each width label stands over its column as the drag leaves it: centred
// between the column's borders where they are shown, as wide as they are
// apart.
TEST(TableRulerLabels, ColumnLabelsAreCentredBetweenTheBordersAsShown) {
  struct Case {
    std::string_view what;
    std::vector<std::pair<float, float>> columns;
    std::vector<ColumnLabelSpan> spans;
  };
  // The border at 30 is shown at 35, every other where it is.
  const auto border_at = [](float x) { return x == 30 ? 35.f : x; };
  // Each column is a left edge and a width. {10, 20} ends at 30, shown at 35, so its label spans
  // 10 to 35: centre 22.5, extent 25. {30, 40} starts at that same border and spans 35 to 70:
  // centre 52.5, extent 35.
  for (const Case& c : {Case{"none", {}, {}},
                        Case{"two", {{10, 20}, {30, 40}}, {{22.5f, 25}, {52.5f, 35}}},
                        Case{"untouched", {{70, 10}}, {{75, 10}}}}) {
    SCOPED_TRACE(c.what);
    const auto spans = column_label_spans(c.columns, border_at);
    ASSERT_EQ(spans.size(), c.spans.size());
    for (std::size_t k = 0; k < spans.size(); ++k) {
      EXPECT_FLOAT_EQ(spans[k].centre, c.spans[k].centre) << k;
      EXPECT_FLOAT_EQ(spans[k].extent, c.spans[k].extent) << k;
    }
  }
}

TEST(TableRulerLabels, ABorderIsFoundWithinHalfAPointAndShownWhereTheDragLeavesIt) {
  tavix::word::TablePageGeometry table;
  table.edges = {0, 100, 200};
  // One shown position for each edge, in the same order: the border at 100 is now at 120. A
  // position that meets no edge, or a list of another length, comes back unchanged.
  const std::vector<float> shown{0, 120, 200};
  EXPECT_FLOAT_EQ(table_border_at(table, shown, 100.5f), 120);
  EXPECT_FLOAT_EQ(table_border_at(table, shown, 99.5f), 120);
  EXPECT_FLOAT_EQ(table_border_at(table, shown, 100.6f), 100.6f) << "no border there";
  EXPECT_FLOAT_EQ(table_border_at(table, std::vector<float>{0, 120}, 100), 100) << "borders that do not match";
}

TEST_F(TableFrameFixture, TheWidthLabelsStandOverTheColumnsWhereTheDragLeavesThem) {
  ASSERT_GE(geometry.edges.size(), 3u);
  const auto from = screen(geometry.edges[1], row_mid(geometry, 0));
  const auto to = std::pair{from.first + 20, from.second};
  frame({.pos = from, .pressed = true, .down = true});
  frame({.pos = to, .down = true, .mods = {.alt = true}});
  ASSERT_TRUE(ruler_shows_column_widths(*editor, true, 0));
  // The line moved 15 points right: the first column is 15 wider, the second 15 narrower.
  const float moved = geometry.edges[1] + 15;
  const struct {
    float width, centre;
  } columns[] = {{moved - geometry.edges[0], (geometry.edges[0] + moved) / 2},
                 {geometry.edges[2] - moved, (moved + geometry.edges[2]) / 2}};
  for (const auto& column : columns) {
    const std::string label = measure(session(), column.width);
    SCOPED_TRACE(label);
    bool found = false;
    // The loop goes on after a match, so every text with this label must stand over this column.
    // That works because the two widths, and so their labels, differ once the line has moved.
    for (const auto& c : last_painter.calls) {
      if (c.kind != "text" || c.text != label) continue;
      found = true;
      // The recording painter's letters are 7 wide.
      EXPECT_NEAR(c.rect.min.x + 3.5f * float(label.size()), page().x0 + column.centre * scale(), 0.5f);
    }
    EXPECT_TRUE(found);
  }
  frame({.pos = to, .released = true, .click_count = 1});
}

TEST_F(TableFrameFixture, AColumnLineBesideSelectedCellsPreviewsTheirRowsOnly) {
  // The first two cells of the first row selected: the line between them
  // moves in that row alone, and the preview shows it so.
  session().set_selection(Selection{Pos{StoryRef::body(), IndexPath{1, 0, 0, 0}, 0},
                                    Pos{StoryRef::body(), IndexPath{1, 0, 1, 0}, 2}});
  // The pointer takes the line in row 0, the row of the selected cells. The same line in row 1
  // belongs to no selected cell and has to stay.
  const auto from = screen(geometry.edges[1], row_mid(geometry, 0));
  frame({.pos = from, .pressed = true, .down = true});
  ASSERT_TRUE(editor->table_border_drag);
  EXPECT_FALSE(editor->table_border_drag->hit.geometry.limited_rows.empty());
  frame({.pos = std::pair{from.first + 20, from.second}, .down = true});
  ASSERT_TRUE(editor->table_border_drag);
  const TablePreviewLines preview = previewed_table_lines(*editor->table_border_drag);
  // The preview keeps one list of vertical edges for each row, which lets one line stand at two
  // places.
  ASSERT_EQ(preview.band_edges.size(), geometry.rows.size());
  auto near = [](const std::vector<float>& xs, float x) {
    return std::any_of(xs.begin(), xs.end(), [x](float v) { return std::fabs(v - x) < 0.5f; });
  };
  EXPECT_TRUE(near(preview.band_edges[0], geometry.edges[1] + 15));
  // Both directions are checked: row 0 has the new position and not the old, row 1 the old and not
  // the new. A preview that drew the line twice would fail.
  EXPECT_FALSE(near(preview.band_edges[0], geometry.edges[1]));
  EXPECT_TRUE(near(preview.band_edges[1], geometry.edges[1]));
  EXPECT_FALSE(near(preview.band_edges[1], geometry.edges[1] + 15));
  frame({.pos = std::pair{from.first + 20, from.second}, .released = true, .click_count = 1});
  EXPECT_FALSE(editor->table_border_drag);
}

}  // namespace
}  // namespace tavix::word::ui
