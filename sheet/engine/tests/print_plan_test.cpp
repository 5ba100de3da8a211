#include "sheet/engine/cmd/print/print_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tavix {
namespace {

using Bands = std::vector<std::pair<uint32_t, uint32_t>>;

// A value in A1 and one in the given corner: the used range between them.
void fill(Sheet& sheet, std::string_view corner_a1) {
  const CellRef c = *parse_cell_ref(corner_a1);
  sheet.put_value(0, 0, Value::number(1));
  sheet.put_value(c.row, c.col, Value::number(1));
}

TEST(PrintPlan, PageSizeAndMargins) {
  struct Case {
    std::string paper;
    PageOrientation orientation;
    std::array<float, 6> margins;
    float width, height, left, right, top, bottom;
  };
  const Case cases[] = {
      {"Letter", PageOrientation::Portrait, {0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f}, 612, 792, 50.4f, 50.4f, 54, 54},
      {"A6", PageOrientation::Portrait, {0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f}, 612, 792, 50.4f, 50.4f, 54, 54},
      {"Letter", PageOrientation::Landscape, {1, 1, 1, 1, 0.5f, 0.5f}, 792, 612, 72, 72, 72, 72},
      {"ledger", PageOrientation::Landscape, {1, 1, 1, 1, 0.5f, 0.5f}, 792, 1224, 72, 72, 72, 72},
      // 20 + 20 inches on Letter: 540 points are shared in proportion.
      {"Letter", PageOrientation::Portrait, {20, 20, 1, 1, 0.5f, 0.5f}, 612, 792, 270, 270, 72, 72},
      // Negative and not-a-number margins: 0 and half an inch.
      {"Letter", PageOrientation::Portrait, {-1, NAN, 30, 0, 0, 0}, 612, 792, 0, 36, 720, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper + " " + std::to_string(c.margins[0]));
    Workbook wb;
    Sheet& s = *wb.sheet_mut(0);
    s.print.paper = c.paper;
    s.print.orientation = c.orientation;
    s.print.margins = c.margins;
    auto plan = build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::SheetFit);
    ASSERT_TRUE(plan);
    EXPECT_FLOAT_EQ(plan->page_width_pt, c.width);
    EXPECT_FLOAT_EQ(plan->page_height_pt, c.height);
    EXPECT_NEAR(plan->left_pt, c.left, 1e-3);
    EXPECT_NEAR(plan->right_pt, c.right, 1e-3);
    EXPECT_NEAR(plan->top_pt, c.top, 1e-3);
    EXPECT_NEAR(plan->bottom_pt, c.bottom, 1e-3);
  }
  Workbook wb;
  EXPECT_FALSE(build_sheet_print_plan(wb, 1, std::nullopt, PrintFitMode::None));
}

TEST(PrintPlan, PrintRange) {
  struct Case {
    std::string_view used_corner;  // empty: an empty sheet
    std::optional<std::string_view> area;
    std::optional<std::string_view> explicit_range;
    std::string_view printed;
  };
  const Case cases[] = {
      {"E10", "A:C", std::nullopt, "A1:C10"},
      {"", "A:C", std::nullopt, "A1"},
      {"E10", "3:4", std::nullopt, "A3:E4"},
      {"E10", "B2:B3", std::nullopt, "B2:B3"},
      {"E10", std::nullopt, std::nullopt, "A1:E10"},
      {"", std::nullopt, std::nullopt, "A1"},
      {"E10", "B2:B3", "C:D", "C1:D10"},
      // A stray cell at the sheet's end inside a whole-column print area.
      {"XFD1048576", "A:A", std::nullopt, "A:A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    Workbook wb;
    Sheet& s = *wb.sheet_mut(0);
    if (!c.used_corner.empty()) fill(s, c.used_corner);
    if (c.area) s.print.print_area = parse_range_ref(*c.area);
    std::optional<RangeRef> explicit_range;
    if (c.explicit_range) explicit_range = parse_range_ref(*c.explicit_range);
    auto plan = build_sheet_print_plan(wb, 0, explicit_range, PrintFitMode::None);
    ASSERT_TRUE(plan);
    EXPECT_EQ(RangeRef::from_corners(plan->print_first_row, plan->print_first_col, plan->print_last_row,
                                     plan->print_last_col)
                  .to_a1(),
              c.printed);
  }
}

TEST(PrintPlan, ObjectsWidenThePrintRange) {
  Sheet s;
  s.put_value(1, 1, Value::number(1));
  Image picture;
  picture.anchor.cell = {0, 3};  // D1
  picture.anchor.width = 100;    // to 292 px: into E (256-320)
  picture.anchor.height = 50;    // rows 1-3
  s.images.push_back(picture);
  EXPECT_EQ(sheet_print_range(s)->to_a1(), "B1:E3");
  EXPECT_FALSE(sheet_print_range(Sheet()));
}

TEST(PrintPlan, BandsAndPageOrder) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  // Letter with default margins: 511.2 × 684 points at k 0.75 give 681.6
  // pixels across (10 columns of 64) and 912 down (45 rows of 20).
  fill(s, "Z100");
  auto plan = build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::None);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->row_bands, (Bands{{0, 44}, {45, 89}, {90, 99}}));
  EXPECT_EQ(plan->col_bands, (Bands{{0, 9}, {10, 19}, {20, 25}}));
  ASSERT_EQ(plan->page_order.size(), 9u);
  EXPECT_EQ(plan->page_order[0], (std::pair<uint32_t, uint32_t>{0, 0}));
  EXPECT_EQ(plan->page_order[1], (std::pair<uint32_t, uint32_t>{1, 0}));
  EXPECT_EQ(plan->page_order[3], (std::pair<uint32_t, uint32_t>{0, 1}));

  // Manual breaks: one at the range's first row adds no page.
  s.print.row_breaks = {50, 0, 10};
  plan = build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::None);
  EXPECT_EQ(plan->row_bands, (Bands{{0, 9}, {10, 49}, {50, 94}, {95, 99}}));
  // Fitting ignores them.
  plan = build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::OnePage);
  EXPECT_EQ(plan->row_bands.size(), 1u);
  EXPECT_EQ(plan->col_bands.size(), 1u);
  EXPECT_FALSE(plan->use_manual_breaks);
}

TEST(PrintPlan, TitleRowsTakeRoomOnLaterPages) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  fill(s, "A100");
  s.print.title_rows = std::pair{0u, 0u};
  auto plan = build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::None);
  // The first page starts at the title row itself; later pages repeat it.
  EXPECT_EQ(plan->row_bands, (Bands{{0, 44}, {45, 88}, {89, 99}}));
  // Title rows beyond the sheet are dropped; 500 at most.
  s.print.title_rows = std::pair{2000000u, 2000001u};
  EXPECT_FALSE(build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::None)->has_title_rows);
  s.print.title_rows = std::pair{10u, 5000u};
  plan = build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::None);
  EXPECT_EQ(plan->title_first_row, 10u);
  EXPECT_EQ(plan->title_last_row, 509u);
}

TEST(PrintPlan, Fitting) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  fill(s, "T100");
  // Width alone: 20 columns of 64 px (960 pt) into 511.2 pt.
  s.print.fit_to = std::pair<uint16_t, uint16_t>{1, 0};
  auto plan = build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::SheetFit);
  EXPECT_EQ(plan->col_bands.size(), 1u);
  EXPECT_GT(plan->row_bands.size(), 1u);
  EXPECT_NEAR(plan->scale, 511.2 / 960.0, 0.02);
  // A narrow sheet stays at scale 1, never enlarged.
  Workbook narrow;
  fill(*narrow.sheet_mut(0), "B3");
  plan = build_sheet_print_plan(narrow, 0, std::nullopt, PrintFitMode::OnePage);
  EXPECT_FLOAT_EQ(plan->scale, 1.0f);
  // (0, 0) is no fit: the sheet's scale applies.
  s.print.fit_to = std::pair<uint16_t, uint16_t>{0, 0};
  s.print.scale = 50;
  plan = build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::SheetFit);
  EXPECT_FLOAT_EQ(plan->scale, 0.5f);
  // Fit to one page of a huge range ends at the smallest scale.
  fill(s, "A300000");
  plan = build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::OnePage);
  EXPECT_FLOAT_EQ(plan->scale, 0.1f);
}

TEST(PrintPlan, HeadingsAndHostileSheets) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  s.print.headings = true;
  fill(s, "A12345");
  auto plan = build_sheet_print_plan(wb, 0, std::nullopt, PrintFitMode::None);
  EXPECT_FLOAT_EQ(plan->heading_width, 45);
  EXPECT_FLOAT_EQ(plan->heading_height, 20);

  // A million zero-height rows end in one band; pages stay within 2,000.
  Workbook hidden;
  Sheet& h = *hidden.sheet_mut(0);
  for (uint32_t r = 0; r < kMaxRow; ++r) h.rows[r].hidden = true;
  fill(h, "B1048576");
  plan = build_sheet_print_plan(hidden, 0, std::nullopt, PrintFitMode::None);
  EXPECT_EQ(plan->row_bands.size(), 1u);

  Workbook big;
  fill(*big.sheet_mut(0), "XFD1048576");
  plan = build_sheet_print_plan(big, 0, std::nullopt, PrintFitMode::None);
  EXPECT_LE(plan->row_bands.size(), kMaxPrintBands);
  EXPECT_LE(plan->col_bands.size(), kMaxPrintBands);
  EXPECT_EQ(plan->page_order.size(), kMaxPrintPages);
}

}  // namespace
}  // namespace tavix
