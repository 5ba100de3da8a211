/*
 * Fills a sheet's view, page-fit, default-size and column settings from the elements of its
 * worksheet XML. Widths stored in characters are multiplied by a scale, taken from the digit
 * widths of the file's normal font and the default font, and then turned into pixels at 7 a
 * character. The default column width has to be read before the columns, which are compared with
 * it. The walk state carries a waiting page fit and the running count of column entries from one
 * element to the next.
 */
#include "sheet/xlsx/detail/sheet_views_reader.h"

#include "sheet/xlsx/detail/sheet_element_helpers.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavix {

using sheet_elements::flag_false;
using sheet_elements::flag_true;

double column_width_pixels(double chars) noexcept {
  const double w = std::min(chars, 255.0);
  return std::trunc(((w * 256.0 + 18.0) / 256.0) * 7.0);
}

std::optional<double> digit_width_pixels(const Font& font) noexcept {
  struct Family {
    std::string_view name;  // in ASCII lower case
    double em;              // the digit's advance in ems
  };
  // Calibri's is the one that gives 7 pixels at 11 points, as the programs
  // measure it; the others are the fonts' own advances.
  static constexpr Family kFamilies[] = {
      {"calibri", 7.0 / (11.0 * 4 / 3)}, {"carlito", 7.0 / (11.0 * 4 / 3)},
      {"arial", 0.556},                  {"liberation sans", 0.556},
      {"arimo", 0.556},                  {"helvetica", 0.556},
      {"dejavu sans", 0.636},            {"sans", 0.636},
      {"sans-serif", 0.636},             {"bitstream vera sans", 0.636},
      {"verdana", 0.636},                {"times new roman", 0.5},
      {"times", 0.5},                    {"liberation serif", 0.5},
      {"tinos", 0.5},                    {"serif", 0.5},
      {"courier new", 0.6},              {"courier", 0.6},
      {"liberation mono", 0.6},          {"cousine", 0.6},
      {"dejavu sans mono", 0.602},       {"monospace", 0.602},
  };
  // The finite test is needed because a NaN size would pass both comparisons after it.
  if (!std::isfinite(font.size) || font.size <= 0 || font.size > 409) return std::nullopt;
  std::string lower(font.name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (const Family& f : kFamilies) {
    // Points become pixels at 4/3 and are then multiplied by the advance, without rounding: Arial
    // at 10 points gives 10 * 4/3 * 0.556 = 7.41.
    if (f.name == lower) return double(font.size) * 4.0 / 3.0 * f.em;
  }
  return std::nullopt;
}

double column_width_scale(const std::optional<Font>& file_normal_font, const Font& default_font) noexcept {
  // A file with no normal font counts as 7 pixels a digit. A font that is given but not in the
  // table has no unit, and widths then stay unscaled. Arial 10 in the file against Calibri 11 here
  // gives 7.41 / 7 = 1.06.
  const std::optional<double> file_unit = file_normal_font ? digit_width_pixels(*file_normal_font) : 7.0;
  const std::optional<double> copy_unit = digit_width_pixels(default_font);
  if (!file_unit || !copy_unit) return 1.0;
  return *file_unit / *copy_unit;
}

void read_sheet_properties(const XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element,
                           WorksheetWalk& walk) {
  if (const SheetXmlElement* tab = element.child("tabColor")) {
    sheet.tab_color = sheet_elements::read_color(*tab, context.palette);
  }
  const SheetXmlElement* setup = element.child("pageSetUpPr");
  walk.fit_to_page = setup && flag_true(*setup, "fitToPage");
  if (!walk.first_sheet_pr_fit) {
    walk.first_sheet_pr_fit = walk.fit_to_page;
    // A `pageSetup` written before the first `sheetPr` waited for this.
    if (walk.fit_to_page && walk.pending_fit_to) sheet.print.fit_to = walk.pending_fit_to;
    // Cleared whether it was used or not, so that a later `sheetPr` cannot bring it in.
    walk.pending_fit_to.reset();
  }
}

void read_sheet_views(Sheet& sheet, const SheetXmlElement& element) {
  const SheetXmlElement* view = element.child("sheetView");
  if (!view) return;
  // The first three settings are on unless the file turns them off, so they are tested for false;
  // the two after them are off unless turned on.
  sheet.show_gridlines = !flag_false(*view, "showGridLines");
  sheet.show_headings = !flag_false(*view, "showRowColHeaders");
  sheet.show_zeros = !flag_false(*view, "showZeros");
  sheet.show_formulas = flag_true(*view, "showFormulas");
  sheet.right_to_left = flag_true(*view, "rightToLeft");

  const auto mode = view->attr_text("view");
  if (mode == "pageLayout") {
    sheet.view = SheetViewMode::PageLayout;
  } else if (mode == "pageBreakPreview") {
    sheet.view = SheetViewMode::PageBreakPreview;
  } else {
    sheet.view = SheetViewMode::Normal;
  }
  if (auto zoom = view->attr_u32("zoomScale")) sheet.zoom = static_cast<uint16_t>(std::clamp<uint32_t>(*zoom, 10, 400));
  if (auto top_left = view->attr_text("topLeftCell")) {
    if (auto cell = parse_cell_ref(*top_left)) sheet.view_top_left = *cell;
  }

  const SheetXmlElement* pane = view->child("pane");
  if (pane) {
    const auto state = pane->attr_text("state");
    // In the frozen states the splits count columns and rows. In a plain split they are distances,
    // so no freeze is taken from them.
    if (state == "frozen" || state == "frozenSplit") {
      const double xs = pane->attr_f64("xSplit").value_or(0);
      const double ys = pane->attr_f64("ySplit").value_or(0);
      // Clamped before the cast, since converting a double outside the integer's range is
      // undefined. A split of 2.7 counts as 2.
      const auto cols = static_cast<uint32_t>(std::trunc(std::clamp(xs, 0.0, double(kMaxCol))));
      const auto rows = static_cast<uint32_t>(std::trunc(std::clamp(ys, 0.0, double(kMaxRow))));
      if (rows != 0 || cols != 0) {
        sheet.freeze = std::pair{rows, cols};
        if (auto top_left = pane->attr_text("topLeftCell")) {
          // Replaces the view's own top-left cell, read above, with that of the pane that scrolls.
          if (auto cell = parse_cell_ref(*top_left)) sheet.view_top_left = *cell;
        }
      }
    }
  }

  // The active cell comes from the first selection of the active pane or, when no active pane is
  // given, from the first selection that names no pane. If none fits, the last selection serves.
  const SheetXmlElement* chosen = nullptr;
  const SheetXmlElement* last = nullptr;
  const auto active_pane = pane ? pane->attr_text("activePane") : std::nullopt;
  for (const SheetXmlElement& c : view->children) {
    if (c.name != "selection") continue;
    last = &c;
    if (chosen) continue;
    const auto its_pane = c.attr_text("pane");
    if (active_pane ? its_pane == active_pane : !its_pane) chosen = &c;
  }
  if (!chosen) chosen = last;
  if (chosen) {
    if (auto active = chosen->attr_text("activeCell")) {
      if (auto cell = parse_cell_ref(*active)) sheet.view_active = *cell;
    }
  }
}

void read_sheet_format(Sheet& sheet, const SheetXmlElement& element, double width_scale) {
  if (auto height = element.attr_f64("defaultRowHeight"); height && *height > 0) {
    // Points to pixels, with the height capped at 409.5 points (546 pixels): 15 points give 20
    // pixels.
    const auto px = static_cast<float>(std::min(*height, 409.5) * 4.0 / 3.0);
    // Tested again because a tiny positive height can turn into zero as a float.
    if (px > 0) sheet.default_row_height = px;
  }
  if (auto width = element.attr_f64("defaultColWidth")) {
    // A `defaultColWidth` that is present rules out `baseColWidth`, even when it is zero or less
    // and sets nothing.
    if (*width <= 0) return;
    const double px = column_width_pixels(*width * width_scale);
    if (px > 0) sheet.default_col_width = static_cast<float>(px);
    return;
  }
  if (auto base = element.attr_f64("baseColWidth")) {
    // The base width has no padding, so 5 pixels are added and the sum is rounded up to a multiple
    // of 8: at scale 1, 8 characters make 61 and then 64 pixels.
    const double b = std::clamp(*base * width_scale, 0.0, 255.0);
    sheet.default_col_width = static_cast<float>(8.0 * std::ceil((b * 7.0 + 5.0) / 8.0));
  }
}

namespace {

struct ColumnRecord {
  uint32_t first = 0;  // 0-based, inclusive
  uint32_t last = 0;
  LineInfo info;
};

std::optional<ColumnRecord> read_col(const XlsxReadContext& context, const Sheet& sheet, const SheetXmlElement& col) {
  const auto min = col.attr_u32("min");
  const auto max = col.attr_u32("max");
  // The file counts columns from 1. A `min` past the last column drops the record, while a `max`
  // past it is cut back to the last column.
  if (!min || !max || *min < 1 || *min > kColCount || *max < *min) return std::nullopt;
  ColumnRecord record;
  record.first = *min - 1;
  record.last = std::min(*max, kColCount) - 1;

  std::optional<float> size;
  if (auto width = col.attr_f64("width")) {
    const auto px = static_cast<float>(*width > 0 ? column_width_pixels(*width * context.column_width_scale) : 0.0);
    // Without `customWidth`, a width equal to the sheet's default is not stored, so the column
    // keeps following the default.
    if (flag_true(col, "customWidth") || px != sheet.default_col_width) size = px;
  }
  record.info.hidden = flag_true(col, "hidden");
  record.info.collapsed = flag_true(col, "collapsed");
  record.info.outline = static_cast<uint8_t>(std::min<uint32_t>(col.attr_u32("outlineLevel").value_or(0), 7));
  if (auto style = col.attr_u32("style"); style && *style < context.style_ids.size()) {
    if (const StyleId id = context.style_ids[*style]; id != 0) record.info.style = id;
  }
  // A record that changes nothing is dropped: it uses up no column entries and does not paint over
  // an earlier record that overlaps it.
  const bool plain_size = !size || *size == sheet.default_col_width;
  if (!record.info.hidden && record.info.outline == 0 && !record.info.collapsed && !record.info.style && plain_size) {
    return std::nullopt;
  }
  record.info.size = size;
  return record;
}

}  // namespace

void read_columns(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element, WorksheetWalk& walk) {
  std::vector<ColumnRecord> records;
  uint32_t lo = kMaxCol;
  uint32_t hi = 0;
  for (const SheetXmlElement& c : element.children) {
    if (c.name != "col") continue;
    if (auto record = read_col(context, sheet, c)) {
      lo = std::min(lo, record->first);
      hi = std::max(hi, record->last);
      records.push_back(std::move(*record));
    }
  }
  if (records.empty()) return;
  // The limit is charged for the whole stretch, gaps included: records for columns 1 to 2 and for
  // column 100 count as 100. Past the limit the element's columns are dropped together.
  const uint32_t span = hi - lo + 1;
  if (walk.column_entries + span > kMaxColumnEntries) {
    push_notice(context.notices, "sheet \"" + sheet.name + "\": column settings past " +
                                     std::to_string(kMaxColumnEntries) + " entries were dropped");
    return;
  }
  walk.column_entries += span;
  // Painted from the last record back, each column taken once: `next[i]` is
  // the first column at or after lo + i not yet taken (path-halving), so the
  // element costs one pass however its records overlap.
  std::vector<uint32_t> next(span + 1);
  // The extra slot at `span` points to itself and is never taken, so a search past the last column
  // ends there and stops the painting loop.
  std::iota(next.begin(), next.end(), 0u);
  auto find = [&](uint32_t i) {
    while (next[i] != i) {
      next[i] = next[next[i]];
      i = next[i];
    }
    return i;
  };
  // Later records win. With B:D followed by C:C, C is painted from the second record; the first
  // then paints B, is led past C, and paints D.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    for (uint32_t i = find(it->first - lo); i <= it->last - lo; i = find(i)) {
      sheet.cols[lo + i] = it->info;
      next[i] = i + 1;
    }
  }
}

}  // namespace tavix
