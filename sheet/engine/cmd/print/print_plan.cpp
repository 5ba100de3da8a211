/*
 * Turns a sheet's print settings into a page plan: paper and margins in points, a scale, and the
 * rows and columns that fall on each page. build_sheet_print_plan fixes the geometry first, since
 * paginate_print_plan reads the paper, margins, headings, titles, print range and scale from the
 * plan and writes the bands and page order back into it. With a fit request the scale is estimated
 * from the summed sizes, then pagination is repeated at smaller scales until the page counts fit
 * or a limit stops it. Both ends of a band are included.
 */
#include "sheet/engine/cmd/print/print_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavix {

namespace {

// A print area or requested range of whole columns or rows is cut to the
// rectangle from A1 to the used range's bottom-right corner; without a used
// range, or when the two do not meet, to the range's top-left cell.
RangeRef cut_whole_lines(const Sheet& sheet, const RangeRef& range) {
  if (!range.is_whole_columns() && !range.is_whole_rows()) return range;
  const std::optional<RangeRef> used = sheet.used_range();
  if (used) {
    const RangeRef to_corner = RangeRef::from_corners(0, 0, used->end.row, used->end.col);
    if (auto common = RangeRef::intersect(range, to_corner)) return *common;
  }
  return RangeRef::single(range.start);
}

// Inches to points: a margin that is not finite counts as half an inch (36 points), and the result
// stays within 0 to 1440 points.
float margin_points(float inches) {
  if (!std::isfinite(inches)) inches = 0.5f;
  return std::clamp(inches, 0.0f, 20.0f) * 72.0f;
}

// Sizes of rows or columns of the sheet, as the pages count them.
struct RowSizes {
  const Sheet& sheet;
  double operator()(uint32_t i) const { return sheet.row_height(i); }
};
struct ColSizes {
  const Sheet& sheet;
  double operator()(uint32_t i) const { return sheet.column_width(i); }
};

// Cuts first..last into bands of at most `printable` pixels each, less the
// height of the title lines above each band.
template <class Size>
std::vector<std::pair<uint32_t, uint32_t>> cut_bands(uint32_t first, uint32_t last, double printable, Size size,
                                                     bool has_titles, uint32_t title_first, uint32_t title_last,
                                                     const std::vector<uint32_t>& breaks) {
  // Room for a band starting at `band_first`: the titles above it take
  // their share.
  const auto room_for = [&](uint32_t band_first) {
    double titles = 0;
    // Titles inside or below the band are not repeated above it. With titles 0..2 and a band
    // starting at row 2, rows 0 and 1 take room.
    if (has_titles && title_first < band_first) {
      const uint32_t end = std::min(title_last, band_first - 1);
      for (uint32_t i = title_first; i <= end; ++i) titles += size(i);
    }
    // Titles taller than the page still leave one pixel, so the cut goes on with one line per
    // band.
    return std::max(printable - titles, 1.0);
  };
  std::vector<std::pair<uint32_t, uint32_t>> bands;
  uint32_t band_first = first;
  double room = room_for(first);
  double sum = 0;
  // The 64-bit counter lets the loop end even if `last` is the largest 32-bit value.
  for (uint64_t i = first; i <= last; ++i) {
    const auto row = static_cast<uint32_t>(i);
    const double s = size(row);
    if (row != band_first) {
      const bool manual = std::binary_search(breaks.begin(), breaks.end(), row);
      if (manual || sum + s > room + 0.01) {
        bands.emplace_back(band_first, row - 1);
        // Lines after the last allowed band are left out of the plan.
        if (bands.size() >= kMaxPrintBands) return bands;
        band_first = row;
        room = room_for(row);
        sum = 0;
      }
    }
    sum += s;
  }
  bands.emplace_back(band_first, last);
  return bands;
}

}  // namespace

std::optional<RangeRef> sheet_print_range(const Sheet& sheet) {
  if (sheet.print.print_area) return cut_whole_lines(sheet, *sheet.print.print_area);
  std::optional<RangeRef> range = sheet.used_range();
  // Grows the range to the cells under an object, from its anchor cell to the cell at its
  // bottom-right corner. Negative sizes count as zero, and the max with the anchor keeps the
  // corners in order.
  const auto widen = [&](const Anchor& a) {
    const double right = sheet.column_offset(a.cell.col) + a.dx + std::max(a.width, 0.0f);
    const double bottom = sheet.row_offset(a.cell.row) + a.dy + std::max(a.height, 0.0f);
    const RangeRef covered = RangeRef::from_corners(a.cell.row, a.cell.col, std::max(a.cell.row, sheet.row_at_offset(bottom)),
                                                    std::max(a.cell.col, sheet.column_at_offset(right)));
    range = range ? span_union(*range, covered) : covered;
  };
  for (const Chart& c : sheet.charts) widen(c.anchor);
  for (const Image& i : sheet.images) widen(i.anchor);
  for (const Shape& s : sheet.shapes) widen(s.anchor);
  return range;
}

void paginate_print_plan(SheetPrintPlan& plan, const Sheet& sheet, bool manual_breaks) {
  // Points per sheet pixel at this scale. Dividing by it turns paper room into sheet pixels, the
  // unit the row and column sizes use: 540 points at scale 1 are 720 pixels, less the heading.
  const double k = static_cast<double>(plan.scale) * 0.75;
  const double printable_w =
      std::max<double>(plan.page_width_pt - plan.left_pt - plan.right_pt, 36.0) / k - plan.heading_width;
  const double printable_h =
      std::max<double>(plan.page_height_pt - plan.top_pt - plan.bottom_pt, 36.0) / k - plan.heading_height;
  std::vector<uint32_t> row_breaks, col_breaks;
  if (manual_breaks) {
    row_breaks = plan.settings_copy.row_breaks;
    col_breaks = plan.settings_copy.col_breaks;
    // cut_bands looks breaks up by binary search, which needs them sorted; the plan's own copy
    // keeps its order.
    std::sort(row_breaks.begin(), row_breaks.end());
    std::sort(col_breaks.begin(), col_breaks.end());
  }
  plan.use_manual_breaks = manual_breaks;
  plan.row_bands = cut_bands(plan.print_first_row, plan.print_last_row, printable_h, RowSizes{sheet},
                             plan.has_title_rows, plan.title_first_row, plan.title_last_row, row_breaks);
  plan.col_bands = cut_bands(plan.print_first_col, plan.print_last_col, printable_w, ColSizes{sheet},
                             plan.has_title_cols, plan.title_first_col, plan.title_last_col, col_breaks);
  plan.page_order.clear();
  // Pages run down the rows before moving right: two row bands and two column bands give (0,0),
  // (1,0), (0,1), (1,1).
  for (uint32_t c = 0; c < plan.col_bands.size(); ++c) {
    for (uint32_t r = 0; r < plan.row_bands.size(); ++r) {
      if (plan.page_order.size() >= kMaxPrintPages) return;
      plan.page_order.emplace_back(r, c);
    }
  }
}

std::optional<SheetPrintPlan> build_sheet_print_plan(const Workbook& workbook, std::size_t sheet_index,
                                                     std::optional<RangeRef> explicit_range, PrintFitMode fit) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::nullopt;
  SheetPrintPlan plan;
  plan.settings_copy = sheet->print;
  plan.sheet_index = sheet_index;
  // Refers to the plan's own copy, so the settings used here are the ones the drawing code later
  // reads from the plan.
  const PrintSettings& ps = plan.settings_copy;

  const auto paper = paper_size_points(ps.paper).value_or(std::pair{612.0f, 792.0f});
  plan.page_width_pt = paper.first;
  plan.page_height_pt = paper.second;
  // The swap comes before the margin checks below, which need the final page width and height.
  if (ps.orientation == PageOrientation::Landscape) std::swap(plan.page_width_pt, plan.page_height_pt);

  plan.left_pt = margin_points(ps.margins[0]);
  plan.right_pt = margin_points(ps.margins[1]);
  plan.top_pt = margin_points(ps.margins[2]);
  plan.bottom_pt = margin_points(ps.margins[3]);
  plan.header_pt = margin_points(ps.margins[4]);
  plan.footer_pt = margin_points(ps.margins[5]);
  // Margins never leave less than an inch of paper: they shrink in
  // proportion instead.
  if (plan.page_width_pt - plan.left_pt - plan.right_pt < 72) {
    // On a 612-point page, margins of 300 and 300 leave 12 points, so both are scaled by 540/600
    // to 270, which leaves 72. A page under 72 points wide loses both margins.
    const float f = std::max(plan.page_width_pt - 72, 0.0f) / std::max(plan.left_pt + plan.right_pt, 1.0f);
    plan.left_pt *= f;
    plan.right_pt *= f;
  }
  if (plan.page_height_pt - plan.top_pt - plan.bottom_pt < 72) {
    const float f = std::max(plan.page_height_pt - 72, 0.0f) / std::max(plan.top_pt + plan.bottom_pt, 1.0f);
    plan.top_pt *= f;
    plan.bottom_pt *= f;
  }

  std::optional<RangeRef> range =
      explicit_range ? std::optional(cut_whole_lines(*sheet, *explicit_range)) : sheet_print_range(*sheet);
  const RangeRef print = range.value_or(RangeRef::single({0, 0}));
  plan.print_first_row = print.start.row;
  plan.print_first_col = print.start.col;
  plan.print_last_row = print.end.row;
  plan.print_last_col = print.end.col;

  // Print titles: the lines between the two given, in either order, at
  // most kMaxPrintTitles of them and none past the sheet's last line.
  const auto titles = [](const auto& given, uint32_t max_line, bool& has, uint32_t& first, uint32_t& last) {
    if (!given) return;
    const uint32_t a = std::min(given->first, given->second);
    const uint32_t b = std::max(given->first, given->second);
    if (a > max_line) return;
    has = true;
    first = a;
    last = std::min({b, a + (kMaxPrintTitles - 1), max_line});
  };
  titles(ps.title_rows, kMaxRow, plan.has_title_rows, plan.title_first_row, plan.title_last_row);
  titles(ps.title_cols, kMaxCol, plan.has_title_cols, plan.title_first_col, plan.title_last_col);

  if (ps.headings) {
    plan.heading_height = std::clamp(sheet->default_row_height, 10.0f, 60.0f);
    const uint64_t last_row_number = uint64_t{plan.print_last_row} + 1;
    // The row number column is sized for its longest number: a last row numbered 100 has three
    // digits and gives 31 pixels.
    const int digits = static_cast<int>(std::to_string(last_row_number).size());
    plan.heading_width = 7.0f * static_cast<float>(digits) + 10.0f;
  }

  plan.scale = static_cast<float>(std::clamp<int>(ps.scale, 10, 400)) / 100.0f;

  // Pages wide and pages tall. A zero in one place leaves that direction unlimited, and zero in
  // both means no fitting.
  std::optional<std::pair<uint16_t, uint16_t>> fit_to;
  if (fit == PrintFitMode::OnePage) {
    fit_to = std::pair<uint16_t, uint16_t>{1, 1};
  } else if (fit == PrintFitMode::SheetFit && ps.fit_to && *ps.fit_to != std::pair<uint16_t, uint16_t>{0, 0}) {
    fit_to = ps.fit_to;
  }
  // Manual breaks apply at the sheet's own scale; the fitting passes below ignore them.
  if (!fit_to) {
    paginate_print_plan(plan, *sheet, true);
    return plan;
  }

  const auto [w, h] = *fit_to;
  double total_w = plan.heading_width;
  for (uint64_t c = plan.print_first_col; c <= plan.print_last_col; ++c) total_w += sheet->column_width(static_cast<uint32_t>(c));
  double total_h = std::numeric_limits<double>::infinity();
  // Taller ranges are not summed. Their height stays infinite, which makes the height factor 0 and
  // the scale 0.1 when a page height is asked for.
  if (plan.print_last_row - plan.print_first_row < 200'000) {
    total_h = plan.heading_height;
    for (uint64_t r = plan.print_first_row; r <= plan.print_last_row; ++r) total_h += sheet->row_height(static_cast<uint32_t>(r));
    total_h = std::max(total_h * 0.75, 1.0);
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double width_factor =
      w > 0 ? w * std::max<double>(plan.page_width_pt - plan.left_pt - plan.right_pt, 36) / std::max(total_w * 0.75, 1.0)
            : kInf;
  const double height_factor =
      h > 0 ? h * std::max<double>(plan.page_height_pt - plan.top_pt - plan.bottom_pt, 36) / total_h : kInf;
  // Fitting shrinks but never enlarges: the tighter direction decides, between 10% and 100%.
  plan.scale = static_cast<float>(std::clamp(std::min(width_factor, height_factor), 0.1, 1.0));
  // The estimate assumes full pages, but lines are not split and titles repeat, so more pages may
  // come out. Each retry cuts the scale by 3%, for example from 0.50 to 0.485.
  for (int pass = 0; pass < 40; ++pass) {
    paginate_print_plan(plan, *sheet, false);
    if ((w == 0 || plan.col_bands.size() <= w) && (h == 0 || plan.row_bands.size() <= h)) break;
    if (plan.scale <= 0.1f) break;
    plan.scale = std::max(plan.scale * 0.97f, 0.1f);
  }
  return plan;
}

}  // namespace tavix
