/*
 * Answers questions about a sheet without changing it: the text a cell shows or offers for
 * editing, the filled block around a cell, and the figures for a selection. Display goes from
 * style to number format to text, with parsed formats shared through one process-wide cache behind
 * a lock. Spilled values are kept apart from stored cells, so the region and statistics code looks
 * in both places. A date's editing text is parsed again before it is preferred to the plain input
 * text.
 */
#include "sheet/engine/queries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "common/text/utf8.h"
#include "sheet/core/input.h"
#include "sheet/numfmt/interface.h"
#include "sheet/numfmt/render.h"

namespace tavix {

// ---------------------------------------------------------------------------
// The number-format cache

namespace {

// The transparent hash, together with std::equal_to<>, lets the map be searched by string_view
// without building a string on a hit.
struct CodeHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct NumberFormatCache {
  // Guards map; each function that touches the map takes it first.
  std::mutex lock;
  std::unordered_map<std::string, Shared<ParsedFormat>, CodeHash, std::equal_to<>> map;
};

NumberFormatCache& format_cache() {
  // Never destroyed: a formatter running during static destruction (a
  // document released at exit) must still find it.
  static NumberFormatCache* cache = new NumberFormatCache;
  return *cache;
}

// A formula counts as content even when its result is empty; a cell that only has a format does
// not.
bool has_content(const Cell& c) noexcept { return !c.value.is_empty() || c.formula; }

}  // namespace

Shared<ParsedFormat> parsed_number_format(std::string_view code) {
  NumberFormatCache& cache = format_cache();
  {
    std::lock_guard guard(cache.lock);
    if (auto it = cache.map.find(code); it != cache.map.end()) return it->second;
  }
  // Parsed outside the lock so that a slow parse does not hold up other threads. Two threads may
  // then parse the same code at once; the later one replaces the entry, and each returns the
  // result it parsed.
  Shared<ParsedFormat> parsed = parse_number_format(code);
  std::lock_guard guard(cache.lock);
  // Emptied before the insertion that would pass the limit, so the cache
  // never holds more than kNumberFormatCacheLimit codes.
  if (cache.map.size() >= kNumberFormatCacheLimit) cache.map.clear();
  cache.map.insert_or_assign(std::string(code), parsed);
  return parsed;
}

std::size_t number_format_cache_size() {
  NumberFormatCache& cache = format_cache();
  std::lock_guard guard(cache.lock);
  return cache.map.size();
}

void clear_number_format_cache() {
  NumberFormatCache& cache = format_cache();
  std::lock_guard guard(cache.lock);
  cache.map.clear();
}

// ---------------------------------------------------------------------------
// Cell texts

std::string cell_display_text(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col) {
  const Style& style = workbook.styles->get(sheet.style_id_at(row, col));
  const Value value = sheet.value_at(row, col);
  Shared<ParsedFormat> format = parsed_number_format(style.num_fmt.view());
  FormattedValue shown = format_value(value, *format, workbook.date_system == DateSystem::D1904);
  // The text has no column width to stretch to, so a fill becomes a single blank: "$5" with a fill
  // at position 1 reads "$ 5". The boundary test keeps the blank from splitting a multi-byte
  // character.
  if (shown.fill && utf8::is_boundary(shown.text, shown.fill->position)) {
    shown.text.insert(shown.fill->position, 1, ' ');
  }
  return std::move(shown.text);
}

std::string interface_display_text(std::string text, const Value& value, std::string_view format_code, bool date1904,
                                   TextConventions conventions) {
  if (text.empty() || conventions == TextConventions::English) return text;
  if (value.is_number()) {
    // A date or time format writes its own separators ("15.01.2024"): only
    // the decimal point and the thousands separator of a number trade places.
    const Shared<ParsedFormat> format = parsed_number_format(format_code);
    // Turns 1,234.50 into 1.234,50. Text values do not come this way, so a text such as "1.5"
    // keeps its point.
    if (!format || !has_date_section(*format)) return swap_decimal_separators(text);
    // The short date is the locale's, day first; the month and day names
    // are Italian ("1-mag").
    if (auto shown = format_with_code(value, interface_date_code(format_code, true), date1904, TextConventions::Italian))
      return std::move(*shown);
  } else if (value.is_bool()) {
    // The engine writes a logical in English; the Italian interface reads it
    // as its own function names do.
    return value.as_bool() ? "VERO" : "FALSO";
  }
  // Reached by texts and errors, and by dates that could not be written with the interface's
  // format; they keep the text they came with.
  return text;
}

bool is_formula_hidden(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col) {
  // The hidden flag has no effect until the sheet is protected.
  if (!sheet.protection) return false;
  CellRef looked{row, col};
  const CellPtr cell = sheet.cell_at(row, col);
  // A position without its own formula may show part of a spilled result. The formula then belongs
  // to the anchor, so the anchor's style decides.
  if (!(cell && cell->formula)) {
    for (const auto& [anchor, range] : sheet.spill_ranges) {
      if (range.contains({row, col})) {
        looked = anchor;
        break;
      }
    }
  }
  return workbook.styles->get(sheet.style_id_at(looked.row, looked.col)).protection.hidden;
}

std::string grid_cell_text(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col) {
  if (sheet.show_formulas) {
    // Only a cell with its own formula shows one. Spilled positions and hidden formulas fall
    // through to the displayed value.
    const CellPtr cell = sheet.cell_at(row, col);
    if (cell && cell->formula && !is_formula_hidden(workbook, sheet, row, col)) {
      return "=" + cell->formula->text;
    }
  }
  return cell_display_text(workbook, sheet, row, col);
}

namespace {

// Measured in days, so about 0.09 milliseconds: a time with a visible fraction of a second lost in
// its text does not pass.
constexpr double kReadBackTolerance = 1e-9;

bool reads_back_as(std::string_view text, double value, bool date1904) {
  CellInput parsed = parse_cell_input(text, date1904);
  return parsed.value.is_number() && std::fabs(parsed.value.as_number() - value) < kReadBackTolerance;
}

// Pads to two digits, 7 giving "07"; only the last two digits of a larger number are kept.
void append_two_digits(std::string& out, int32_t n) {
  out.push_back(char('0' + (n / 10) % 10));
  out.push_back(char('0' + n % 10));
}

// "2023-03-15", "18:00:00" or both joined by a blank.
std::optional<std::string> unambiguous_date_text(double value, bool date1904) {
  std::optional<SerialDateTime> dt = serial_to_datetime(date1904, value);
  if (!dt) return std::nullopt;
  std::string date;
  date += std::to_string(dt->year);
  while (date.size() < 4) date.insert(date.begin(), '0');
  date.push_back('-');
  append_two_digits(date, dt->month);
  date.push_back('-');
  append_two_digits(date, dt->day);
  std::string time;
  append_two_digits(time, dt->hour);
  time.push_back(':');
  append_two_digits(time, dt->minute);
  time.push_back(':');
  append_two_digits(time, dt->second);
  // A value below 1 is a time alone, so 0.75 gives 18:00:00. A whole number drops the time, and
  // 45000.75 in the 1900 system gives 2023-03-15 18:00:00.
  if (value < 1) return time;
  if (value == std::trunc(value)) return date;
  return date + " " + time;
}

}  // namespace

std::string cell_input_text(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col) {
  std::string plain = sheet.input_text_at(row, col);
  const CellPtr cell = sheet.cell_at(row, col);
  // Formula cells and values that are not numbers need no date handling.
  if (!cell || !cell->value.is_number() || cell->formula) return plain;
  Shared<ParsedFormat> format = parsed_number_format(workbook.styles->get(cell->style).num_fmt.view());
  if (!has_date_section(*format)) return plain;
  const bool date1904 = workbook.date_system == DateSystem::D1904;
  const double value = cell->value.as_number();
  std::string shown = format_value(cell->value, *format, date1904).text;
  // The displayed text is preferred, but only if typing it again gives the same value. The date
  // 45000 under the format "yyyy" shows 2023, which reads back as the number 2023, so the full
  // date is tried next and the plain input text is the last resort.
  if (reads_back_as(shown, value, date1904)) return shown;
  if (std::optional<std::string> text = unambiguous_date_text(value, date1904)) {
    if (reads_back_as(*text, value, date1904)) return std::move(*text);
  }
  return plain;
}

// ---------------------------------------------------------------------------
// Current region

namespace {

bool row_has_filled(const Sheet& sheet, uint32_t row, uint32_t first_col, uint32_t last_col) {
  for (RowCellEntry e : sheet.cells.iter_row(row, first_col, last_col)) {
    if (has_content(e.cell)) return true;
  }
  // The callback returns false to stop at the first spilled value, and the negation turns that
  // early stop into "found".
  return !sheet.spills.for_each_in(RangeRef{{row, first_col}, {row, last_col}}, [](CellRef, const Value&) { return false; });
}

bool column_has_filled(const Sheet& sheet, uint32_t col, uint32_t first_row, uint32_t last_row) {
  for (CellEntry e : sheet.cells.iter_range(RangeRef{{first_row, col}, {last_row, col}})) {
    if (has_content(e.cell)) return true;
  }
  return !sheet.spills.for_each_in(RangeRef{{first_row, col}, {last_row, col}}, [](CellRef, const Value&) { return false; });
}

}  // namespace

// Grows a box from the given cell until a full pass moves no edge. Starting at B2 with only C3
// filled, the row below is taken because of C3, then column C, giving B2:C3. A cell with no filled
// neighbours returns itself. Edges only move outward and stop at the sheet limits, so the loop
// ends.
RangeRef current_region(const Sheet& sheet, uint32_t row, uint32_t col) {
  uint32_t top = std::min(row, kMaxRow), bottom = top;
  uint32_t left = std::min(col, kMaxCol), right = left;
  for (;;) {
    const uint32_t t0 = top, b0 = bottom, l0 = left, r0 = right;
    // The rows are searched one column beyond each side, so cells that touch only at a corner join
    // the region. At column 0 the test avoids unsigned wrap-around.
    const uint32_t c1 = left == 0 ? 0 : left - 1;
    const uint32_t c2 = std::min(right + 1, kMaxCol);
    while (top > 0 && row_has_filled(sheet, top - 1, c1, c2)) --top;
    while (bottom < kMaxRow && row_has_filled(sheet, bottom + 1, c1, c2)) ++bottom;
    // Computed after the rows have grown, so the column search covers the new height. Columns
    // gained here can bring further rows within reach, which is why another pass follows.
    const uint32_t r1 = top == 0 ? 0 : top - 1;
    const uint32_t r2 = std::min(bottom + 1, kMaxRow);
    while (left > 0 && column_has_filled(sheet, left - 1, r1, r2)) --left;
    while (right < kMaxCol && column_has_filled(sheet, right + 1, r1, r2)) ++right;
    if (top == t0 && bottom == b0 && left == l0 && right == r0) break;
  }
  return RangeRef{{top, left}, {bottom, right}};
}

// ---------------------------------------------------------------------------
// Selection statistics

SelectionStats selection_statistics(const Sheet& sheet, std::span<const RangeRef> ranges) {
  SelectionStats stats;
  double sum = 0;
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  // Cutting to the used range keeps a selection of whole columns from reaching past the sheet's
  // content.
  const std::optional<RangeRef> used = sheet.used_range();
  // Only overlapping ranges can meet a position twice; one range needs no set.
  const bool track = ranges.size() > 1;
  std::unordered_set<uint64_t> seen;
  auto visit = [&](uint32_t row, uint32_t col, const Value& value) {
    // Row and column share one key, the column in the low 14 bits: row 2, column 3 gives 32771.
    // Keys stay distinct only while columns are below 16,384.
    if (track && !seen.insert((uint64_t(row) << 14) | col).second) return;
    // Hidden rows add nothing to any figure. Texts, logicals and errors still raise the count,
    // though not the numeric figures.
    if (value.is_empty() || sheet.row_hidden(row)) return;
    ++stats.count;
    if (value.is_number()) {
      const double v = value.as_number();
      ++stats.numeric;
      sum += v;
      min = std::min(min, v);
      max = std::max(max, v);
    }
  };
  if (used) {
    for (const RangeRef& range : ranges) {
      std::optional<RangeRef> cut = RangeRef::intersect(range, *used);
      if (!cut) continue;
      for (CellEntry e : sheet.cells.iter_range(*cut)) visit(e.row, e.col, e.cell.value);
      // Spilled values need their own sweep, through the same visit, so that hidden rows and
      // overlaps are treated alike.
      sheet.spills.for_each_in(*cut, [&](CellRef at, const Value& v) { visit(at.row, at.col, v); });
    }
  }
  stats.sum = sum;
  // Without numbers the infinities used as starting points must not get out, so average, min and
  // max are left as they were.
  if (stats.numeric > 0) {
    stats.average = sum / double(stats.numeric);
    stats.min = min;
    stats.max = max;
  }
  return stats;
}

CommandResult selection_stats_command(EngineState& state, const JsonValue& /*params*/) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  const Sheet* sheet = window->workbook->sheet(window->workbook->active_sheet);
  if (!sheet) return no_workbook();
  // The figures cover the active sheet and the window's own selection.
  return selection_stats_to_json(selection_statistics(*sheet, window->selection));
}

JsonValue selection_stats_to_json(const SelectionStats& stats) {
  // A sum that overflowed (or any other non-finite figure) is no number a
  // reader could take back: it is written as null.
  const auto number = [](double d) { return std::isfinite(d) ? JsonValue(d) : JsonValue(nullptr); };
  JsonValue out = JsonValue::object();
  out["count"] = stats.count;
  out["numeric"] = stats.numeric;
  out["sum"] = number(stats.sum);
  out["min"] = number(stats.min);
  out["max"] = number(stats.max);
  // No numbers gives null. Two cells of 1e308 overflow the sum, so sum and average are both null
  // while min and max are still written.
  out["average"] = stats.average ? number(*stats.average) : JsonValue(nullptr);
  return out;
}

}  // namespace tavix
