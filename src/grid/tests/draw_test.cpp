#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <tuple>

#include "sheet/formula/language.h"
#include "src/grid/draw.h"
#include "src/grid/tests/chart_fixture.h"
#include "src/paint/recording_painter.h"

namespace tavix::grid {
namespace {

using paint::OpKind;
using paint::opaque;
using paint::PaintOp;
using paint::RecordingPainter;

// One sheet "Foglio1" shown by one block; `build` fills it.
class GridDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { install_default_formula_language(); }

  template <typename Build>
  void make(uint32_t rows, uint32_t cols, Build&& build) {
    Workbook wb;
    wb.sheets.clear();
    Sheet sheet("Foglio1");
    build(wb, sheet);
    wb.sheets.push_back(Shared<Sheet>::make(std::move(sheet)));
    wb.sheets.push_back(Shared<Sheet>::make(Sheet("Foglio2")));
    doc::WorkbookBlock block;
    block.title = "t";
    block.sheets.push_back(doc::SheetView{"Foglio1", rows, cols, controls_, std::nullopt});
    doc_.emplace(doc::CompositeDocument::from_workbook({doc::DocBlock::paragraph(""), doc::DocBlock{std::move(block)}},
                                                       std::move(wb)));
    in_.document = &*doc_;
    in_.view = &doc_->blocks[1].sheet()->sheets[0];
  }

  GridOutput paint(RecordingPainter& p) { return paint_sheet_grid(p, {0, 0}, in_); }

  // The grid painted in the Italian interface or the English one, each of
  // `shown` drawn there as one text; the painter stays for further checks.
  RecordingPainter expect_shown(bool italian, std::initializer_list<std::string_view> shown) {
    in_.italian = italian;
    RecordingPainter p;
    paint(p);
    for (const std::string_view text : shown) EXPECT_NE(text_op(p, text), nullptr) << text;
    return p;
  }

  // A number in cell (row, col) shown in the number format `format`.
  static void put_formatted(Workbook& wb, Sheet& s, uint32_t row, uint32_t col, double value, const char* format) {
    Style st;
    st.num_fmt = shared_str_from(format);
    s.put_value(row, col, Value::number(value));
    s.set_style_at(row, col, wb.styles.mut().intern(st));
  }

  // The text operation drawing exactly `text`, or null.
  static const PaintOp* text_op(const RecordingPainter& p, std::string_view text) {
    for (const PaintOp* op : p.texts())
      if (op->job.text == text) return op;
    return nullptr;
  }

  std::vector<doc::CellControl> controls_;
  std::optional<doc::CompositeDocument> doc_;
  GridInput in_;
};

TEST_F(GridDrawTest, LongTextRunsOverEmptyNeighboursOnly) {
  struct Case {
    const char* what;
    bool c1_filled;
    bool number;
    float clip_right;
  };
  // Columns are 64 wide from x = 34; a text of 22 characters is 161 wide
  // (7.33 per character at 11 points), so it needs 169.
  const Case cases[] = {
      {"runs over B1 and C1 until it fits", false, false, 225},
      {"stops at B1's right edge before a filled C1", true, false, 161},
      {"a number never runs over", false, true, 97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make(3, 5, [&](Workbook&, Sheet& s) {
      s.put_value(0, 0, c.number ? Value::number(12345678901234.0) : Value::text_from_str("Testo lungo che scorre"));
      if (c.c1_filled) s.put_value(0, 2, Value::number(1));
    });
    RecordingPainter p;
    paint(p);
    const PaintOp* op = p.texts().empty() ? nullptr : p.texts().front();
    ASSERT_NE(op, nullptr);
    EXPECT_FLOAT_EQ(op->clip.right, c.clip_right);
  }
}

TEST_F(GridDrawTest, MergedRangeDrawsOneTextACoverAndBordersAroundTheRange) {
  make(5, 4, [](Workbook& wb, Sheet& s) {
    s.put_value(2, 0, Value::text_from_str("unito"));
    s.put_value(2, 1, Value::text_from_str("nascosto"));
    s.merges.push_back(RangeRef::from_corners(2, 0, 3, 1));
    Style st;
    st.borders.top = BorderLine{BorderLineStyle::Thin, Color::from_rgb(0xFF0000)};
    st.borders.right = BorderLine{BorderLineStyle::Thin, Color::from_rgb(0xFF0000)};
    s.set_style_at(2, 0, wb.styles.mut().intern(st));
  });
  RecordingPainter p;
  paint(p);
  EXPECT_NE(text_op(p, "unito"), nullptr);
  EXPECT_EQ(text_op(p, "nascosto"), nullptr);
  // The range A3:B4 is (34, 60) to (162, 100).
  const auto red = p.find(OpKind::Line, opaque(0xFF0000));
  ASSERT_EQ(red.size(), 2u);
  EXPECT_EQ(red[0]->rect, (Rect{34, 60, 162, 60}));
  EXPECT_EQ(red[1]->rect, (Rect{162, 60, 162, 100}));
  const auto covers = p.find(OpKind::FillRect, opaque(0xFFFFFF));
  EXPECT_TRUE(std::any_of(covers.begin(), covers.end(),
                          [](const PaintOp* op) { return op->rect == Rect{34.5f, 60.5f, 161.5f, 99.5f}; }));
}

TEST_F(GridDrawTest, SelectionOutlineFillAndHandle) {
  make(5, 4, [](Workbook&, Sheet&) {});
  GridSelection sel{"Foglio1", 1, 1, 1, 1};
  in_.selection = &sel;
  {
    RecordingPainter p;
    const GridOutput out = paint(p);
    EXPECT_EQ(p.find(OpKind::StrokeRect, opaque(kSelectionRgb)).size(), 1u);  // the 2-pixel outline
    EXPECT_EQ(p.find(OpKind::StrokeRect, opaque(kSelectionRgb))[0]->width, 2.0f);
    EXPECT_TRUE(p.find(OpKind::FillRect, kSelectionFill).empty());
    ASSERT_TRUE(out.fill_spot);
    EXPECT_EQ(*out.fill_spot, (Rect{158 - 3, 56 - 3, 164 + 3, 62 + 3}));  // B2 ends at (162, 60)
    EXPECT_EQ(p.find(OpKind::FillRect, opaque(kSelectionRgb)).size(), 1u);
    // The column and row headers of the selection are highlighted.
    EXPECT_EQ(p.find(OpKind::FillRect, opaque(kHeaderSelectedRgb)).size(), 2u);
  }
  sel = {"Foglio1", 0, 0, 2, 1};
  {
    RecordingPainter p;
    paint(p);
    EXPECT_EQ(p.find(OpKind::FillRect, kSelectionFill).size(), 1u);
    EXPECT_EQ(p.find(OpKind::StrokeRect, kActiveCellOutline).size(), 1u);
  }
  in_.editing = true;
  {
    RecordingPainter p;
    const GridOutput out = paint(p);
    EXPECT_FALSE(out.fill_spot);
    EXPECT_TRUE(p.find(OpKind::FillRect, opaque(kSelectionRgb)).empty());
  }
  GridSelection other{"Foglio2", 0, 0, 0, 0};
  in_.selection = &other;
  RecordingPainter p;
  EXPECT_FALSE(paint(p).selection_rect);
}

TEST_F(GridDrawTest, NumbersTradeSeparatorsInItalianButDatesKeepTheirs) {
  make(3, 3, [](Workbook& wb, Sheet& s) {
    s.default_col_width = 100;  // room for "15.01.2024" in the recording painter's wide characters
    put_formatted(wb, s, 0, 0, 1234.5, "#,##0.00");
    put_formatted(wb, s, 1, 0, 45306, "dd.mm.yyyy");
    s.put_value(2, 0, Value::error(CellError::Div0));
  });
  const RecordingPainter p = expect_shown(true, {"1.234,50", "15.01.2024"});
  const PaintOp* error = text_op(p, "#DIV/0!");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->colour, opaque(kErrorTextRgb));
  expect_shown(false, {"1,234.50"});
}

// Issue 127: the short date that typed dates and files' built-in short
// dates carry is the locale's, day first in the Italian interface; a date
// format of the cell's own shows as written.
TEST_F(GridDrawTest, ShortDatesAreDayFirstInItalian) {
  make(3, 3, [](Workbook& wb, Sheet& s) {
    s.default_col_width = 140;
    put_formatted(wb, s, 0, 0, 46083, "m/d/yyyy");            // 2 March 2026, the short date
    put_formatted(wb, s, 1, 0, 46024.4375, "m/d/yyyy h:mm");  // 2 January 2026 10:30
    put_formatted(wb, s, 2, 0, 46083, "mm/dd/yyyy");          // a format of the cell's own
  });
  expect_shown(true, {"02/03/2026", "02/01/2026 10:30", "03/02/2026"});
  expect_shown(false, {"3/2/2026", "1/2/2026 10:30"});
}

// Month and day names of a date are Italian in the Italian interface: a
// typed "1/5" shows "1-mag" (what is shown can be typed again); a text
// that looks like an impossible date shows as its own text.
TEST_F(GridDrawTest, MonthAndDayNamesAreItalianInItalian) {
  make(4, 3, [](Workbook& wb, Sheet& s) {
    s.default_col_width = 220;
    put_formatted(wb, s, 0, 0, 46508, "d-mmm");             // 1 May 2027
    put_formatted(wb, s, 1, 0, 46448, "dddd d mmmm yyyy");  // Tuesday 2 March 2027
    s.put_value(2, 0, Value::text_from_str("31/02/2027"));
  });
  expect_shown(true, {"1-mag", "martedì 2 marzo 2027", "31/02/2027"});
  expect_shown(false, {"1-May", "Tuesday 2 March 2027"});
}

// A series without a name is "Serie1" in the Italian interface's legend and
// "Series1" in the English one; the sheet keeps no name either way.
TEST_F(GridDrawTest, AnUnnamedSeriesIsNamedInTheInterfaceLanguage) {
  make(20, 8, [](Workbook&, Sheet& s) {
    Chart c = testing::add_chart_over_a1_a4(s, ChartType::ColumnClustered, "Vendite", {1, 1}, 300, 200);
    s.charts.back().legend = LegendPosition::Bottom;
    (void)c;
  });
  EXPECT_EQ(text_op(expect_shown(true, {"Serie1"}), "Series1"), nullptr);
  expect_shown(false, {"Series1"});
}

// Issue 69: a logical reads VERO or FALSO in the Italian interface, TRUE or
// FALSE in the English one.
TEST_F(GridDrawTest, LogicalsAreWordsOfTheInterfaceLanguage) {
  make(2, 2, [](Workbook&, Sheet& s) {
    s.put_value(0, 0, Value::boolean(true));
    s.put_value(1, 0, Value::boolean(false));
    s.put_value(0, 1, Value::text("TRUE"));  // a text stays as typed
  });
  expect_shown(true, {"VERO", "FALSO", "TRUE"});
  EXPECT_EQ(text_op(expect_shown(false, {"TRUE", "FALSE"}), "VERO"), nullptr);
}

// Issue 44: a number too wide for its cell was cut on the left ("lar 2024",
// "1592654", "1,5E-300" without its sign). A column of 64 leaves 59 pixels,
// 8 characters of 7.33: General is written again in 8 characters, any
// other format fills the cell with "#".
TEST_F(GridDrawTest, NumberTooWideForItsCellIsShortenedOrHashedNeverCut) {
  struct Case {
    const char* what;
    double value;
    const char* format;
    const char* italian;
    const char* english;
  };
  const Case cases[] = {
      {"pi, General", 3.14159265358979, "General", "3,141593", "3.141593"},
      {"a tiny negative keeps its sign", -1.5e-300, "General", "-2E-300", "-2E-300"},
      {"ten digits", 4987222930, "General", "4,99E+09", "4.99E+09"},
      {"a date written in words", 45366, "d mmm yyyy", "########", "########"},
      {"an ISO date", 36526, "yyyy-mm-dd", "########", "########"},
      {"a number with two decimals", 1234567.5, "#,##0.00", "########", "########"},
      {"what fits stays as it is", 42, "General", "42", "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make(2, 2, [&](Workbook& wb, Sheet& s) {
      put_formatted(wb, s, 0, 0, c.value, c.format);
    });
    for (const bool italian : {true, false}) {
      in_.italian = italian;
      RecordingPainter p;
      paint(p);
      std::vector<std::string> in_cells;  // the headers' labels aside
      for (const PaintOp* op : p.texts())
        if (op->at.x >= 34 && op->at.y >= 20) in_cells.push_back(op->job.text);
      EXPECT_EQ(in_cells, std::vector<std::string>{italian ? c.italian : c.english});
    }
    in_.italian = true;
  }
}

// Issue 44: the column headers scrolled away with the page. A grid taller
// (wider) than the view keeps its column (row) headers at the view's top
// (left) edge, over the cells and the selection, until its last row
// (column) leaves.
TEST_F(GridDrawTest, HeadersStayInSightOfAViewThatStartsInsideTheGrid) {
  make(60, 8, [](Workbook&, Sheet&) {});
  GridSelection sel{"Foglio1", 30, 2, 30, 2};
  in_.selection = &sel;
  in_.headers_in_sight = true;
  struct Case {
    const char* what;
    Rect view;
    Vec2 shift;
  };
  // Rows of 20 below a header of 20: the grid is 1220 high and 546 wide.
  const Case cases[] = {
      {"the grid's corner in view", {0, 0, 800, 600}, {0, 0}},
      {"scrolled down", {0, 400, 800, 900}, {0, 400}},
      {"scrolled down and right", {150, 400, 800, 900}, {150, 400}},
      {"past the last row: the band leaves with it", {0, 1250, 800, 1600}, {0, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingPainter p(c.view);
    const GridOutput out = paint(p);
    EXPECT_EQ(out.header_shift.x, c.shift.x);
    EXPECT_EQ(out.header_shift.y, c.shift.y);
    const PaintOp* letter = text_op(p, "C");
    ASSERT_NE(letter, nullptr);
    EXPECT_GE(letter->at.y, c.shift.y) << "the column letters stay at the view's top";
    EXPECT_LT(letter->at.y, c.shift.y + 20);
    if (c.shift.y > 0 && c.shift.y < 1200) {
      // Drawn after the selection, so nothing lies over the band.
      std::size_t band = 0, outline = 0;
      for (std::size_t i = 0; i < p.ops.size(); ++i) {
        if (p.ops[i].kind == OpKind::FillRect && p.ops[i].colour == opaque(kHeaderBandRgb)) band = i;
        if (p.ops[i].kind == OpKind::StrokeRect && p.ops[i].colour == opaque(kSelectionRgb)) outline = i;
      }
      EXPECT_GT(band, outline);
      // One screen of rows: what the view shows below the band.
      EXPECT_EQ(out.page_rows, 24u);
    }
    const PaintOp* row = text_op(p, "31");
    if (row != nullptr) {
      EXPECT_GE(row->at.x, c.shift.x);
      EXPECT_LT(row->at.x, c.shift.x + 34);
    }
  }
}

// Frozen panes: scrolled down (and right), the frozen rows (and columns)
// are drawn again under the header band held in sight, their texts where
// the view's top (left) edge is, and a pointer there lands on them.
TEST_F(GridDrawTest, FrozenPanesStayInSightAndTakeThePointer) {
  make(60, 8, [](Workbook&, Sheet& s) {
    s.put_value(0, 0, Value::text("Titolo"));   // A1: frozen row and column
    s.put_value(0, 3, Value::text("Mese"));     // D1: frozen row
    s.put_value(40, 0, Value::text("Riga41"));  // A41: frozen column
    s.put_value(40, 3, Value::text("Valore"));  // D41: scrolls
    s.freeze = std::pair<uint32_t, uint32_t>{1, 1};
  });
  in_.headers_in_sight = true;
  struct Case {
    const char* what;
    Rect view;
    bool row_held, column_held;
  };
  // Rows of 20 below a header of 20, columns of 64 right of a header of 34.
  const Case cases[] = {
      {"unscrolled: everything at its place", {0, 0, 800, 600}, false, false},
      {"scrolled down", {0, 400, 800, 900}, true, false},
      {"scrolled down and right", {150, 400, 800, 900}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingPainter p(c.view);
    const GridOutput out = paint(p);
    ASSERT_TRUE(out.freeze);
    const Vec2 shift = out.header_shift;
    const auto drawn_at = [&](std::string_view text, float x0, float y0) {
      for (const PaintOp* op : p.texts())
        if (op->job.text == text && op->at.x >= x0 && op->at.x < x0 + 64 && op->at.y >= y0 && op->at.y < y0 + 20)
          return true;
      return false;
    };
    // D1 under the column band, wherever the view's top is.
    EXPECT_EQ(drawn_at("Mese", 34 + 3 * 64, 20 + shift.y), c.row_held || !c.column_held);
    // A41 (in view once scrolled down) right of the row band, wherever the
    // view's left is.
    if (c.row_held) {
      EXPECT_TRUE(drawn_at("Riga41", 34 + shift.x, 20 + 40 * 20));
      EXPECT_TRUE(drawn_at("Valore", 34 + 3 * 64, 20 + 40 * 20)) << "the other cells scroll";
    }
    EXPECT_FALSE(p.find(OpKind::Line, opaque(kFreezeLineRgb)).empty()) << "the freeze line";
    // The held row and column carry their own labels: 1 at the view's top
    // below the column band, A at the view's left right of the row band.
    if (c.row_held) EXPECT_TRUE(drawn_at("1", 0 + shift.x, 20 + shift.y));
    if (c.column_held) EXPECT_TRUE(drawn_at("A", 34 + shift.x, 0 + shift.y));
    // The pointer over the held row (column) lands on row 1 (column A).
    const Vec2 over_row{34 + 3 * 64 + 10, 20 + shift.y + 10};
    const CellRef r = frozen_pointer_cell({0, 0}, out.layout, shift, *out.freeze, over_row);
    EXPECT_EQ(r.row, c.row_held ? 0u : pointer_cell({0, 0}, out.layout, over_row).row);
    const Vec2 over_col{34 + shift.x + 10, 20 + 40 * 20 + 10};
    const CellRef k = frozen_pointer_cell({0, 0}, out.layout, shift, *out.freeze, over_col);
    EXPECT_EQ(k.col, 0u) << "column A, held or at its place";
    EXPECT_EQ(k.row, 40u);
  }
}

// A frozen header row keeps its filter buttons, the validation arrow of
// its active cell and the fill handle once the view has scrolled past it:
// drawn in the held row and clickable there, and none of them left behind
// under it.
TEST_F(GridDrawTest, HeldRowsKeepFilterButtonsValidationArrowAndFillHandle) {
  make(60, 4, [](Workbook&, Sheet& s) {
    s.put_value(0, 0, Value::text("Zona"));
    s.put_value(0, 1, Value::text("Mese"));
    AutoFilter af;
    af.range = RangeRef::from_corners(0, 0, 50, 2);
    s.autofilter = af;
    Validation list;
    list.ranges = {RangeRef::single({0, 1})};
    list.kind = ValidationKind::List;
    list.f1 = "Nord,Sud";
    list.in_cell_dropdown = true;
    s.validations.push_back(list);
    s.freeze = std::pair<uint32_t, uint32_t>{1, 0};
  });
  in_.headers_in_sight = true;
  GridSelection sel{"Foglio1", 0, 1, 0, 1};
  in_.selection = &sel;
  struct Case {
    const char* what;
    Rect view;
  };
  const Case cases[] = {{"unscrolled", {0, 0, 800, 600}}, {"scrolled down", {0, 400, 800, 900}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingPainter p(c.view);
    const GridOutput out = paint(p);
    // The held row spans 20 below the header band held at the view's top.
    const float top = 20 + out.header_shift.y, bottom = top + 20;
    const auto in_row = [&](const Rect& r) { return r.top >= top - 1 && r.bottom <= bottom + 3; };
    // (The row's own place, scrolled out of sight above, keeps its spots.)
    std::vector<uint32_t> held;
    for (const FilterSpot& f : out.filter_spots) {
      if (in_row(f.rect)) held.push_back(f.col);
    }
    EXPECT_EQ(held, (std::vector<uint32_t>{0, 1, 2}));
    std::size_t arrows_held = 0;
    for (const ControlSpot& spot : out.control_spots) {
      arrows_held += in_row(spot.rect) && spot.action == kValidationListAction && spot.col == 1;
    }
    EXPECT_EQ(arrows_held, 1u);
    ASSERT_TRUE(out.fill_spot);
    EXPECT_NEAR(out.fill_spot->bottom, bottom + 2 + 3, 0.01);
    // Drawn there: three buttons with their arrows and the list's arrow.
    std::size_t arrows = 0;
    for (const PaintOp* op : p.texts()) arrows += op->job.text == "\u25BE" && op->at.y >= top - 1 && op->at.y < bottom;
    EXPECT_GE(arrows, 4u);
  }
}

// Issue 44: a selected merged cell was framed as one cell of its first
// column; a selection is framed around the merged ranges it meets.
TEST_F(GridDrawTest, ASelectedMergedCellIsFramedWhole) {
  make(6, 5, [](Workbook&, Sheet& s) {
    s.merges.push_back(RangeRef::from_corners(1, 1, 2, 2));  // B2:C3
  });
  struct Case {
    GridSelection sel;
    Rect frame;
    bool filled;
  };
  // Columns of 64 from 34, rows of 20 from 20.
  const Case cases[] = {
      {{"Foglio1", 1, 1, 1, 1}, {98, 40, 226, 80}, false},   // B2: the merged B2:C3
      {{"Foglio1", 0, 0, 1, 1}, {34, 20, 226, 80}, true},    // A1:B2 grows to A1:C3
      {{"Foglio1", 4, 0, 4, 3}, {34, 100, 290, 120}, true},  // A5:D5 meets none
  };
  for (const Case& c : cases) {
    in_.selection = &c.sel;
    RecordingPainter p;
    const GridOutput out = paint(p);
    ASSERT_TRUE(out.selection_rect);
    EXPECT_EQ(*out.selection_rect, c.frame);
    EXPECT_EQ(p.find(OpKind::FillRect, kSelectionFill).size(), c.filled ? 1u : 0u);
  }
}

TEST_F(GridDrawTest, EditedFormulaOutlinesItsReferencesOnThisSheetOnly) {
  make(5, 4, [](Workbook&, Sheet& s) { s.put_value(1, 1, Value::text_from_str("nascosto durante la modifica")); });
  GridSelection sel{"Foglio1", 1, 1, 1, 1};
  in_.selection = &sel;
  in_.editing = true;
  in_.edit_text = "=A1+Foglio2!B2:C3";
  RecordingPainter p;
  paint(p);
  const auto blue = p.find(OpKind::FillRect, paint::scaled(opaque(0x1F6FD0), 0.12f));
  ASSERT_EQ(blue.size(), 1u);
  EXPECT_EQ(blue[0]->rect, (Rect{34, 20, 98, 40}));
  EXPECT_EQ(blue[0]->colour.a, 31);
  EXPECT_TRUE(p.find(OpKind::FillRect, paint::scaled(opaque(0x2E8B57), 0.12f)).empty());
  EXPECT_EQ(text_op(p, "nascosto durante la modifica"), nullptr);  // the editor shows it
}

TEST_F(GridDrawTest, MissingSheetDrawsNothing) {
  make(5, 4, [](Workbook&, Sheet&) {});
  doc::SheetView ghost{"Assente", 5, 4, {}, std::nullopt};
  in_.view = &ghost;
  RecordingPainter p;
  const GridOutput out = paint(p);
  EXPECT_FALSE(out.drawn);
  EXPECT_TRUE(p.ops.empty());
  EXPECT_EQ(out.layout.xs.size(), 5u);  // the default layout still sizes the block
}

TEST_F(GridDrawTest, ControlsDrawButtonsAndCheckBoxesHideText) {
  controls_ = {{RangeRef::single({0, 0}), doc::ControlCheck{}}, {RangeRef::single({1, 0}), doc::ControlSpin{0, 10, 1}},
               {RangeRef::single({2, 0}), doc::ControlList{"C1:C3", std::nullopt}}};
  make(4, 3, [](Workbook&, Sheet& s) {
    s.put_value(0, 0, Value::boolean(true));
    s.put_value(1, 0, Value::number(3));
  });
  RecordingPainter p;
  const GridOutput out = paint(p);
  EXPECT_EQ(text_op(p, "TRUE"), nullptr);
  EXPECT_NE(text_op(p, "\u2713"), nullptr);
  ASSERT_EQ(out.control_spots.size(), 4u);
  EXPECT_EQ(out.control_spots[0].action, 1);
  EXPECT_EQ(out.control_spots[1].action, 3);
  EXPECT_EQ(out.control_spots[2].action, 4);
  EXPECT_EQ(out.control_spots[3].action, 2);
}

// Issue 127: the date picker's icon covered the year of a right-aligned
// date. The text ends left of the button; without a control it does not.
TEST_F(GridDrawTest, ADatesTextEndsLeftOfItsPickerButton) {
  controls_ = {{RangeRef::single({0, 0}), doc::ControlDate{}}};
  make(2, 2, [](Workbook&, Sheet& s) {
    s.put_value(0, 0, Value::number(46448));
    s.put_value(0, 1, Value::number(46448));
  });
  RecordingPainter p;
  const GridOutput out = paint(p);
  ASSERT_EQ(out.control_spots.size(), 1u);
  const Rect button = out.control_spots[0].rect;
  std::vector<const PaintOp*> numbers;
  for (const PaintOp* op : p.texts())
    if (op->job.text == "46448") numbers.push_back(op);
  ASSERT_EQ(numbers.size(), 2u);
  const PaintOp* in_a1 = numbers[0]->at.x < numbers[1]->at.x ? numbers[0] : numbers[1];
  const PaintOp* in_b1 = in_a1 == numbers[0] ? numbers[1] : numbers[0];
  const float a1_end = in_a1->at.x + p.measure(in_a1->job).width;
  EXPECT_LE(a1_end, button.left);
  // B1 has no button: its number ends nearer its cell's right edge.
  const float b1_end = in_b1->at.x + p.measure(in_b1->job).width;
  EXPECT_GT(b1_end - in_b1->at.x, 0);
  EXPECT_GT(out.layout.xs[2] - b1_end + 2, 0);
  EXPECT_LT(out.layout.xs[2] - b1_end, out.layout.xs[1] - a1_end - 10);
}

TEST_F(GridDrawTest, ValidationListArrowAndInputMessageFollowTheActiveCell) {
  make(6, 4, [](Workbook&, Sheet& s) {
    Validation list;
    list.ranges = {RangeRef::from_corners(1, 1, 2, 1)};  // B2:B3
    list.kind = ValidationKind::List;
    list.f1 = "Nord,Sud";
    list.in_cell_dropdown = true;
    list.show_input = true;
    list.input_title = "Zona";
    list.input_message = "Scegli la zona";
    s.validations.push_back(list);
    Validation whole;  // D2: no list, no message shown
    whole.ranges = {RangeRef::single({1, 3})};
    whole.kind = ValidationKind::Whole;
    whole.input_message = "nascosto";
    s.validations.push_back(whole);
    Validation quiet = list;  // C2: a list without its arrow
    quiet.ranges = {RangeRef::single({1, 2})};
    quiet.in_cell_dropdown = false;
    quiet.show_input = false;
    s.validations.push_back(quiet);
  });
  GridSelection sel{"Foglio1", 1, 1, 1, 1};
  in_.selection = &sel;
  {
    RecordingPainter p;
    const GridOutput out = paint(p);
    ASSERT_EQ(out.control_spots.size(), 1u);
    EXPECT_EQ(out.control_spots[0].action, kValidationListAction);
    EXPECT_EQ(out.control_spots[0].row, 1u);
    EXPECT_EQ(out.control_spots[0].col, 1u);
    ASSERT_TRUE(out.active_rect);
    // Just right of the cell, level with its bottom edge.
    EXPECT_GT(out.control_spots[0].rect.left, out.active_rect->right);
    EXPECT_EQ(out.control_spots[0].rect.bottom, out.active_rect->bottom);
    ASSERT_TRUE(out.input_note);
    EXPECT_GT(out.input_note->top, out.active_rect->bottom);
    EXPECT_NE(text_op(p, "Zona"), nullptr);
    EXPECT_NE(text_op(p, "Scegli la zona"), nullptr);
  }
  for (const GridSelection& other : {GridSelection{"Foglio1", 1, 2, 1, 2}, GridSelection{"Foglio1", 1, 3, 1, 3},
                                     GridSelection{"Foglio1", 4, 1, 4, 1}}) {
    sel = other;
    RecordingPainter p;
    const GridOutput out = paint(p);
    EXPECT_TRUE(out.control_spots.empty()) << other.col;
    EXPECT_FALSE(out.input_note) << other.col;
    EXPECT_EQ(text_op(p, "nascosto"), nullptr);
  }
}

TEST_F(GridDrawTest, FilteredRowsAndFilterButtons) {
  make(6, 3, [](Workbook&, Sheet& s) {
    AutoFilter af;
    af.range = RangeRef::from_corners(2, 0, 4, 1);
    af.criteria[1] = FilterCriterion{};
    s.autofilter = af;
  });
  RecordingPainter p;
  const GridOutput out = paint(p);
  ASSERT_EQ(out.filter_spots.size(), 2u);
  EXPECT_EQ(out.filter_spots[1].col, 1u);
  EXPECT_EQ(p.find(OpKind::FillRect, opaque(0xD3E3FD)).size(), 1u);  // only column B filters
  std::vector<std::string> green;
  for (const PaintOp* op : p.texts())
    if (op->colour == opaque(kSelectionRgb) && op->job.text != "\u29E9") green.push_back(op->job.text);
  EXPECT_EQ(green, (std::vector<std::string>{"4", "5"}));
}

// The last rows of the sheet carry seven-digit numbers, wider than the row
// band at the header font: they are drawn smaller, whole inside the band,
// and the short numbers keep the header font.
TEST_F(GridDrawTest, RowNumbersFitTheRowBand) {
  make(kRowCount, 2, [](Workbook&, Sheet&) {});
  const float bottom = 20.0f * float(kRowCount + 1);
  for (const auto& [label, top, full_size] : {std::tuple{"1048576", bottom - 100, false}, std::tuple{"12", 200.0f, true}}) {
    SCOPED_TRACE(label);
    RecordingPainter p(Rect{0, top, 200, top + 100});
    paint(p);
    const PaintOp* op = text_op(p, label);
    ASSERT_NE(op, nullptr);
    RecordingPainter measure;
    const float width = measure.measure(op->job).width;
    EXPECT_GE(op->at.x, 0.0f);
    EXPECT_LE(op->at.x + width, 34.0f);
    EXPECT_EQ(op->job.sections.front().font.size == 11.0f, full_size);
  }
}

TEST_F(GridDrawTest, OnlyTheClippedRowsArePaintedAndThePictureIsTheSame) {
  make(2000, 3, [](Workbook&, Sheet& s) {
    for (uint32_t r = 0; r < 2000; ++r) s.put_value(r, 0, Value::number(r));
    s.merges.push_back(RangeRef::from_corners(995, 1, 1010, 2));  // reaches into view from above
    s.put_value(995, 1, Value::text_from_str("unito"));
  });
  const Rect view{0, 20000, 500, 20400};  // rows about 999 to 1019
  RecordingPainter full;
  paint(full);
  RecordingPainter clipped(view);
  paint(clipped);
  auto visible_texts = [&](const RecordingPainter& p) {
    std::vector<std::string> out;
    for (const PaintOp* op : p.texts())
      if (!op->clip.intersect(view).empty() && !op->rect.intersect(view).empty()) out.push_back(op->job.text);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(visible_texts(full), visible_texts(clipped));
  EXPECT_GT(visible_texts(clipped).size(), 15u);
  EXPECT_LT(clipped.ops.size(), full.ops.size() / 20);
  EXPECT_NE(text_op(clipped, "unito"), nullptr);
}

}  // namespace
}  // namespace tavix::grid

namespace tavix::grid {
namespace {

// A chart anchored on the sheet floats over the finished grid: its frame
// and title come after every cell text, clipped to the grid.
TEST_F(GridDrawTest, ChartsFloatOverTheGrid) {
  make(30, 8, [](Workbook&, Sheet& s) {
    testing::add_chart_over_a1_a4(s, ChartType::Line, "Andamento", {1, 2}, 240, 160);
  });
  RecordingPainter p;
  const GridOutput out = paint(p);
  const PaintOp* title = text_op(p, "Andamento");
  ASSERT_NE(title, nullptr);
  const PaintOp* cell = text_op(p, "4");
  ASSERT_NE(cell, nullptr);
  EXPECT_GT(title, cell);  // painted later
  EXPECT_GE(title->rect.left, out.layout.xs[2]);
  EXPECT_LE(title->clip.right, out.grid.right + 3);
}

TEST_F(GridDrawTest, ChartNumbersAsTheCellsShowThem) {
  // A column chart with data labels over 0.5 .. 2 and a formatted thousand:
  // its axis and labels write the numbers as the cells beside it do.
  struct Case {
    bool italian;
    std::vector<std::string> shown, hidden;
  };
  const Case cases[] = {
      {true, {"0,5", "1,5", "1.234,5"}, {"0.5", "1.5", "1,234.5"}},
      {false, {"0.5", "1.5", "1,234.5"}, {"0,5", "1,5", "1.234,5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.italian ? "italian" : "english");
    make(30, 10, [&](Workbook& wb, Sheet& s) {
      testing::add_chart_over_a1_a4(s, ChartType::ColumnClustered, "Vendite", {0, 2}, 400, 260);
      for (uint32_t r = 0; r < 4; ++r) s.put_value(r, 0, Value::number(0.5 * (r + 1)));
      s.put_value(4, 0, Value::number(1234.5));
      Style style;
      style.num_fmt = SharedStr("#,##0.0");
      s.set_style_at(4, 0, wb.styles.mut().intern(style));
      s.charts.back().data_labels = true;
      s.charts.back().series.push_back(s.charts.back().series.front());
      s.charts.back().series.back().values = "A5";
    });
    in_.italian = c.italian;
    RecordingPainter p;
    paint(p);
    for (const std::string& t : c.shown) {
      SCOPED_TRACE(t);
      std::size_t n = 0;
      for (const PaintOp* op : p.texts()) n += op->job.text == t;
      // The cell and the chart's label (and tick) both write it.
      EXPECT_GE(n, 2u);
    }
    for (const std::string& t : c.hidden) EXPECT_EQ(text_op(p, t), nullptr) << t;
  }
}

}  // namespace
}  // namespace tavix::grid
