/*
 * Extends cell contents into neighbouring cells: dragging a source block out to a larger target,
 * building a stepped number or date series, copying an edge row or column in four directions, and
 * putting one typed entry into whole ranges. A drag or direction fill ends in autofill_range,
 * which works lane by lane (a column when filling vertically, a row when horizontally), asks
 * detect_fill_series what pattern the source cells follow and continue_series for each new value.
 * Where no pattern holds, the source cells are repeated. Formulas are never treated as a series
 * but moved relative to their source cell. The commands read and check their parameters first and
 * then run the change through run_edit.
 */
#include "sheet/engine/detail/services.h"
#include "sheet/engine/cmd/fill.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/paste_writes.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"
#include "sheet/formula/language.h"
#include "sheet/formula/rewrite.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

namespace {

// The order matters: a name's position is the index that a series steps through, and stepping past
// Saturday (6) wraps to Sunday (0).
constexpr std::array<std::string_view, 7> kDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                    "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonthNames{"January",   "February", "March",    "April",
                                                       "May",       "June",     "July",     "August",
                                                       "September", "October",  "November", "December"};
// Beyond this many digits a zero-padded number is not written: the source
// text is copied instead.
constexpr uint64_t kMaxPaddedWidth = 1024;

// These helpers touch ASCII only, so the bytes of longer UTF-8 characters pass through unchanged
// and text is never cut or damaged by a change of case.
char ascii_upper(char c) noexcept { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool is_ascii_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
bool is_ascii_lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The remainder of % takes the sign of `a`, so negative results are lifted by n: -1 with n = 4
// gives 3. This lets lists and quarters wrap when filling backwards. n must be positive.
int64_t floor_mod(int64_t a, int64_t n) noexcept {
  const int64_t r = a % n;
  return r < 0 ? r + n : r;
}

// The 15-significant-digit rounding every computed series number gets.
Value rounded_number(double v) {
  // Zero is left out because it has no logarithm. For 123.456 the logarithm's floor is 2, so the
  // number is rounded at 14 - 2 = 12 decimals.
  if (std::isfinite(v) && v != 0) {
    const double d = std::clamp(14.0 - std::floor(std::log10(std::fabs(v))), double(INT32_MIN), double(INT32_MAX));
    const double f = std::pow(10.0, d);
    // For very small numbers the power of ten overflows to infinity; the value is then kept
    // unrounded instead of being turned into NaN or zero.
    if (std::isfinite(f) && f != 0) {
      const double scaled = std::round(v * f) / f;
      if (std::isfinite(scaled)) v = scaled;
    }
  }
  // A series that has grown past the range of a double ends up in the cell as a number error, not
  // as a failed command.
  if (!std::isfinite(v)) return Value::error(CellError::Num);
  if (v == 0) v = 0;  // -0 becomes 0
  return Value::number(v);
}

// The letter m can mean months or minutes, so on its own it counts as a date only when there is no
// h: "mmm" is a date format, "h:mm" is not.
bool is_date_format(std::string_view code) noexcept {
  const bool has_m = code.find('m') != std::string_view::npos;
  return code.find('d') != std::string_view::npos || code.find('y') != std::string_view::npos ||
         (has_m && code.find('h') == std::string_view::npos);
}

// The caller's lists, the built-in name lists in the order they are tried,
// then the custom lists.
std::vector<std::vector<std::string>> name_lists(std::span<const std::vector<std::string>> custom,
                                                 std::span<const std::vector<std::string>> first) {
  // The order decides which list wins, since detect_fill_series takes the first one that holds all
  // the source texts. The shortened names go before the full ones, so a text found in both, such
  // as "May", is continued with short names.
  std::vector<std::vector<std::string>> lists(first.begin(), first.end());
  auto add = [&](auto names) {
    std::vector<std::string> list(names.begin(), names.end());
    lists.push_back(three_letter_names(list));
    lists.push_back(std::move(list));
  };
  add(kDayNames);
  add(kMonthNames);
  lists.push_back({"Q1", "Q2", "Q3", "Q4"});
  for (const auto& l : custom) lists.push_back(l);
  return lists;
}

// Numbers ending in 11, 12 or 13 are the exception to the last-digit rule: 111 takes "th" while
// 121 takes "st".
std::string_view ordinal_ending(uint64_t n) noexcept {
  const uint64_t h = n % 100;
  if (h == 11 || h == 12 || h == 13) return "th";
  switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

// An ordinal suffix ("st", "nd", "rd", "th" followed by no letter or
// numeral) rewritten for the number shown.
std::string adjust_ordinal(std::string suffix, uint64_t shown) {
  if (suffix.size() < 2) return suffix;
  const std::string two = ascii_lower(std::string_view(suffix).substr(0, 2));
  if (two != "st" && two != "nd" && two != "rd" && two != "th") return suffix;
  // A letter or numeral right after the two characters means they belong to a longer word: the
  // suffix "street" stays as it is, while "st place" becomes "nd place" for 2. Bytes that do not
  // decode give a negative c and do not block the rewrite.
  if (suffix.size() > 2) {
    int32_t i = 2;
    UChar32 c = 0;
    U8_NEXT(suffix.data(), i, int32_t(suffix.size()), c);
    if (c >= 0 && (u_isalpha(c) || u_getNumericValue(c) != U_NO_NUMERIC_VALUE)) return suffix;
  }
  // Capitals are used only when both characters were capitals: "1ST" goes on as "2ND", but "1St"
  // as "2nd".
  const bool caps = is_ascii_upper(suffix[0]) && is_ascii_upper(suffix[1]);
  const std::string_view ending = ordinal_ending(shown);
  suffix[0] = caps ? ascii_upper(ending[0]) : ending[0];
  suffix[1] = caps ? ascii_upper(ending[1]) : ending[1];
  return suffix;
}

// `s` is the signed number of steps from the source: positive steps count from the last number,
// others from the first. With "Item 1" and "Item 2", last is 2 and step is 1, so s = 2 gives "Item
// 4". No value comes back on overflow, and the caller then copies the source text.
std::optional<Value> continue_text_number(const FillTextNumber& t, int64_t s) {
  const int64_t base = s > 0 ? t.last : t.first;
  int64_t moved = 0, next = 0;
  if (__builtin_mul_overflow(s, t.step, &moved) || __builtin_add_overflow(base, moved, &next)) return std::nullopt;
  const std::string prefix = ascii_lower(t.prefix);
  uint64_t shown = 0;
  // Quarters run in a circle of four, but only when nothing follows the number and it is already
  // between 1 and 4. "Qtr4" has next = 5 and shows (5 - 1) mod 4 + 1 = 1; going back from "Qtr1",
  // next = 0 shows 4.
  if (t.suffix.empty() && base >= 1 && base <= 4 && (prefix == "quarter" || prefix == "qtr" || prefix == "q")) {
    shown = uint64_t(floor_mod(next - 1, 4) + 1);
  } else {
    // The sign is dropped, so counting down turns at zero: "Item 1" filled backwards gives "Item
    // 0", then "Item 1" again. Subtracting as unsigned also handles the smallest int64_t, whose
    // negation would overflow.
    shown = next < 0 ? uint64_t(0) - uint64_t(next) : uint64_t(next);
  }
  if (t.width > kMaxPaddedWidth) return std::nullopt;
  // A 64-bit number has at most 20 decimal digits, so to_chars cannot run out of room here.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, shown).ptr;
  const std::size_t len = std::size_t(end - digits);
  std::string text = t.prefix;
  // Padding keeps the width of a source number that had leading zeros: "009" has width 3, so 10 is
  // written "010".
  if (t.width > len) text.append(t.width - len, '0');
  text.append(digits, len);
  text += adjust_ordinal(t.suffix, shown);
  return Value::text(std::move(text));
}

// The index may run past either end of the list and is wrapped by floor_mod: in a seven-entry
// list, index 7 gives entry 0 and index -1 gives entry 6. An empty list is refused first because
// it would mean dividing by zero.
std::optional<Value> continue_name_list(const FillNameList& l, int64_t s) {
  if (l.entries.empty()) return std::nullopt;
  const int64_t base = s > 0 ? l.last : l.first;
  int64_t moved = 0, index = 0;
  if (__builtin_mul_overflow(s, l.step, &moved) || __builtin_add_overflow(base, moved, &index)) return std::nullopt;
  std::string entry = l.entries[std::size_t(floor_mod(index, int64_t(l.entries.size())))];
  // The flags describe the letter case of the first source text. An entry that starts with a
  // capital in its list keeps its spelling even when the source text had no capitals; lowering
  // applies only to the other entries.
  if (l.upper) {
    for (char& c : entry) c = ascii_upper(c);
  } else if (l.lower && !(entry.size() > 0 && is_ascii_upper(entry[0]))) {
    for (char& c : entry) c = ascii_lower_char(c);
  } else if (l.capital && !entry.empty()) {
    entry[0] = ascii_upper(entry[0]);
  }
  return Value::text(std::move(entry));
}

// A source formula of cell `from` moved into the filled cell `at`. `shape`
// is the source's shape relative to `from` and `tree` its tree, both read
// once per source cell (none when the text does not parse, which keeps the
// formula as it is). The filled cell shares the source's shape and prints
// its text from it; a tree is moved only where a reference leaves the sheet
// or the shape cannot be printed that way.
Shared<Formula> filled_formula(const Shared<Formula>& formula, const Shared<FormulaTree>& shape,
                               Shared<FormulaTree>& tree, CellRef from, CellRef at, FormulaShapes& shapes) {
  // A formula put back on its own cell needs no moving, so the same object is shared. When no
  // moved copy can be made, the source formula is also shared as it is.
  if (from == at) return formula;
  Shared<Formula> copy = copied_formula(*formula, shape, tree, from, at, shapes);
  return copy ? copy : formula;
}

std::string_view format_code_of(const Workbook& book, StyleId style) { return book.styles->get(style).num_fmt.view(); }

// A computed cell held back by fill_series_range until all lanes are worked out, so that an error
// on the way leaves the sheet unwritten.
struct FillWrite {
  uint32_t row = 0;
  uint32_t col = 0;
  bool remove = false;
  Cell cell;
};

}  // namespace

// Unknown and empty texts mean Series; autofill_command relies on this when it is given no mode.
FillMode fill_mode_from_text(std::string_view text) noexcept {
  if (text == "alternate") return FillMode::Alternate;
  if (text == "copy") return FillMode::Copy;
  if (text == "formats") return FillMode::Formats;
  if (text == "values") return FillMode::Values;
  return FillMode::Series;
}

// Splits around the last run of digits: "A1B02" gives the prefix "A1B", the number 2, an empty
// suffix and width 2. A minus sign stays in the prefix, so the number itself is never negative.
std::optional<TextNumberParts> split_text_number(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && !is_digit(text[end - 1])) --end;
  if (end == 0) return std::nullopt;
  std::size_t start = end;
  while (start > 0 && is_digit(text[start - 1])) --start;
  TextNumberParts parts;
  const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, parts.number);
  // A run of digits too long for the number's type makes the text count as having no number at
  // all.
  if (ec != std::errc() || ptr != text.data() + end) return std::nullopt;
  parts.prefix = std::string(text.substr(0, start));
  parts.suffix = std::string(text.substr(end));
  // Only a leading zero asks for padding. Otherwise the width is 1, so that "Item 10" counted down
  // gives "Item 9" and not "Item 09".
  parts.width = text[start] == '0' ? end - start : 1;
  return parts;
}

// Moves a date by whole months and keeps its day where the new month has it. Gives none when the
// serial is not a date or the arithmetic overflows.
std::optional<double> add_months(DateSystem system, int64_t months, double serial) noexcept {
  const bool d1904 = system == DateSystem::D1904;
  const std::optional<SerialDateTime> dt = serial_to_datetime(d1904, serial);
  if (!dt) return std::nullopt;
  int64_t total = 0;
  // Months are counted from year 0 with January as 0. November 2023 plus 3 is 2023 * 12 + 10 + 3 =
  // 24289, which splits into year 2024 and month 2.
  if (__builtin_add_overflow(int64_t(dt->year) * 12 + (dt->month - 1), months, &total)) return std::nullopt;
  // Division must round down for negative totals too, or the month would fall outside 1 to 12: a
  // total of -1 gives year -1 and month 12.
  const int64_t year = total >= 0 ? total / 12 : -((-total + 11) / 12);
  if (year < INT32_MIN || year > INT32_MAX) return std::nullopt;
  const int64_t month = total - year * 12 + 1;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int64_t days = month == 2 && leap ? 29 : kDays[month - 1];
  // The day is cut to the length of the month, so 31 January plus one month is 28 February, or 29
  // in a leap year.
  return date_to_serial(d1904, year, month, std::min<int64_t>(dt->day, days));
}

// Decides what pattern one lane of source cells follows. One formula, a blank cell or a mix of
// numbers and texts means no pattern. Only the first cell's number format is consulted, so it
// speaks for the whole lane.
FillSeries detect_fill_series(std::span<const FillSourceCell> cells,
                              std::span<const std::vector<std::string>> custom_lists, DateSystem system,
                              std::string_view first_format, std::span<const std::vector<std::string>> first_lists) {
  if (cells.empty()) return FillNone{};
  auto value_of = [](const FillSourceCell& c) { return c.cell ? c.cell->value : Value(); };
  for (const FillSourceCell& c : cells) {
    if (c.cell && c.cell->formula) return FillNone{};
  }
  const std::size_t n = cells.size();
  const bool all_numbers =
      std::all_of(cells.begin(), cells.end(), [&](const auto& c) { return value_of(c).is_number(); });
  if (all_numbers) {
    const bool date = is_date_format(first_format);
    // A single number says nothing about its step, so the format supplies it: one day for a date,
    // one hour (1/24) for a time. A plain number gets no series and is therefore copied.
    if (n == 1) {
      const double v = value_of(cells[0]).as_number();
      if (date) return FillLinear{v, v, 1};
      if (format_category(*parsed_number_format(first_format)) == FormatCategory::Time) {
        return FillLinear{v, v, 1.0 / 24.0};
      }
      return FillNone{};
    }
    const double v0 = value_of(cells[0]).as_number();
    const double v1 = value_of(cells[1]).as_number();
    if (date) {
      const bool d1904 = system == DateSystem::D1904;
      const auto a = serial_to_datetime(d1904, v0);
      const auto b = serial_to_datetime(d1904, v1);
      // Two dates on the same day of different months step by months, not by days, as months
      // differ in length. Only the first two cells decide: 15 November 2023 and 15 February 2024
      // give a step of 3.
      if (a && b && a->day == b->day && (a->month != b->month || a->year != b->year)) {
        const int64_t months = (int64_t(b->year) * 12 + b->month) - (int64_t(a->year) * 12 + a->month);
        return FillMonthStep{value_of(cells[n - 1]).as_number(), v0, months};
      }
    }
    // Other numbers are fitted with a least-squares line over their positions, centred on p. For
    // 1, 2, 4 the mean is 2.333, p is 1 and the slope is 3 / 2 = 1.5. The ends kept are those of
    // the line, 3.833 and 0.833, not the cells' own values, so the next number is 5.333.
    double mean = 0;
    for (const auto& c : cells) mean += value_of(c).as_number();
    mean /= double(n);
    const double p = double(n - 1) / 2.0;
    double num = 0, den = 0;
    for (std::size_t i = 0; i < n; ++i) {
      num += (value_of(cells[i]).as_number() - mean) * (double(i) - p);
      den += (double(i) - p) * (double(i) - p);
    }
    const double slope = den == 0 ? 0 : num / den;
    return FillLinear{(double(n - 1) - p) * slope + mean, mean - p * slope, slope};
  }
  const bool all_texts = std::all_of(cells.begin(), cells.end(), [&](const auto& c) { return value_of(c).is_text(); });
  if (!all_texts) return FillNone{};
  std::vector<std::string> texts;
  for (const auto& c : cells) texts.emplace_back(c.cell->value.as_text());
  for (auto& list : name_lists(custom_lists, first_lists)) {
    std::vector<int64_t> indices;
    // One text missing from the list leaves fewer indices than cells, and the next list is tried.
    for (const std::optional<std::size_t>& at : positions_in_list(texts, list)) {
      if (!at) break;
      indices.push_back(int64_t(*at));
    }
    if (indices.size() != n) continue;
    const std::string_view first = texts[0];
    // The first text sets the letter case for the whole series. All capitals count only from two
    // characters on, so a lone letter such as "A" does not force longer entries into capitals.
    const bool has_letter =
        std::any_of(first.begin(), first.end(), [](char c) { return is_ascii_upper(c) || is_ascii_lower(c); });
    const bool has_lower = std::any_of(first.begin(), first.end(), is_ascii_lower);
    const bool has_upper = std::any_of(first.begin(), first.end(), is_ascii_upper);
    // The step is the distance between the first two texts: Monday (1) and Wednesday (3) give 2,
    // so Friday follows. Later texts need to be in the list but do not change the step.
    return FillNameList{std::move(list),
                        indices[n - 1],
                        indices[0],
                        n > 1 ? indices[1] - indices[0] : 1,
                        has_letter && !has_lower && first.size() > 1,
                        !has_upper,
                        !first.empty() && is_ascii_upper(first[0])};
  }
  std::vector<TextNumberParts> parts;
  for (std::string_view t : texts) {
    auto p = split_text_number(t);
    // The texts must agree exactly before and after the number; "Item 1" with "Part 2" is no
    // common series.
    if (!p || (!parts.empty() && (p->prefix != parts[0].prefix || p->suffix != parts[0].suffix))) return FillNone{};
    parts.push_back(std::move(*p));
  }
  int64_t step = 1;
  // As with name lists, the first two numbers set the step while the series goes on from the last:
  // 1, 3, 4 is followed by 6.
  if (n > 1 && __builtin_sub_overflow(parts[1].number, parts[0].number, &step)) return FillNone{};
  return FillTextNumber{parts[0].prefix, parts[0].suffix, parts[n - 1].number, parts[0].number, step, parts[0].width};
}

// `m` is the distance from the source, starting at 1: forwards it is added to the last value,
// backwards taken from the first. With last 3, first 1 and step 1, m = 1 gives 4 or 0. None means
// that the series has no value there, and autofill_range copies the source cell instead.
std::optional<Value> continue_series(const FillSeries& series, int64_t m, bool forwards, DateSystem system) {
  const int64_t s = forwards ? m : -m;
  if (const auto* l = std::get_if<FillLinear>(&series)) {
    return rounded_number(forwards ? l->last + double(m) * l->step : l->first - double(m) * l->step);
  }
  if (const auto* t = std::get_if<FillTextNumber>(&series)) return continue_text_number(*t, s);
  if (const auto* n = std::get_if<FillNameList>(&series)) return continue_name_list(*n, s);
  if (const auto* ms = std::get_if<FillMonthStep>(&series)) {
    int64_t months = 0;
    if (__builtin_mul_overflow(s, ms->months, &months)) return std::nullopt;
    auto v = add_months(system, months, forwards ? ms->last : ms->first);
    if (!v) return std::nullopt;
    return Value::number(*v);
  }
  return std::nullopt;
}

// Fills the part of `target` that lies beyond `source` on one side; the source cells themselves
// are not written. All reading comes before the first cell is stored, so results cannot feed on
// each other.
std::expected<void, std::string> autofill_range(EditSession& session, std::size_t sheet_index, RangeRef source,
                                                RangeRef target, FillMode mode,
                                                std::span<const std::vector<std::string>> first_lists) {
  const Workbook& book = session.workbook;
  const Sheet* sheet = book.sheet(sheet_index);
  if (sheet == nullptr) return {};
  const std::vector<std::vector<std::string>> lists = *book.custom_lists;

  // The fill is horizontal only when the row counts agree and the column counts differ. If both
  // differ it runs vertically, and the lanes still span only the source's columns.
  const bool vertical = target.rows() != source.rows() || target.cols() == source.cols();
  const uint32_t src_first = vertical ? source.start.row : source.start.col;
  const uint32_t src_last = vertical ? source.end.row : source.end.col;
  const uint32_t tgt_first = vertical ? target.start.row : target.start.col;
  const uint32_t tgt_last = vertical ? target.end.row : target.end.col;
  // A target that extends past both ends of the source is filled forwards only.
  const bool forwards = tgt_last > src_last || tgt_first == src_first;
  std::vector<uint32_t> positions;
  // Positions run outwards from the source, nearest first, so that the index k below also counts
  // steps. The wider counters matter: going back to row 0 must pass through -1, which an unsigned
  // counter could not hold.
  if (forwards) {
    for (uint64_t p = uint64_t(src_last) + 1; p <= tgt_last; ++p) positions.push_back(uint32_t(p));
  } else {
    for (int64_t p = int64_t(src_first) - 1; p >= int64_t(tgt_first); --p) positions.push_back(uint32_t(p));
  }
  if (positions.empty()) return {};

  const uint32_t lane_first = vertical ? source.start.col : source.start.row;
  const uint32_t lane_last = vertical ? source.end.col : source.end.row;
  auto at = [&](uint32_t lane, uint32_t pos) { return vertical ? CellRef{pos, lane} : CellRef{lane, pos}; };

  // Every write is recorded as changed as it is made, and all are stored
  // together at the end.
  std::vector<PlacedCell> writes;
  writes.reserve(positions.size() * (uint64_t(lane_last) - lane_first + 1));
  std::vector<std::pair<CellRef, std::shared_ptr<const CellPicture>>> pictures;
  std::vector<FillSourceCell> cells;
  std::vector<FillSeries> own;
  std::vector<Shared<FormulaTree>> trees;
  std::vector<Shared<FormulaTree>> source_shapes;
  FormulaShapes shapes;
  // The loops over inclusive ranges leave from inside, after the last index, so that they also end
  // when that index is the largest uint32_t.
  for (uint32_t lane = lane_first;; ++lane) {
    cells.clear();
    for (uint32_t p = src_first;; ++p) {
      const CellRef c = at(lane, p);
      const CellPtr stored = sheet->cell_at(c.row, c.col);
      cells.push_back(FillSourceCell{c.row, c.col, stored ? std::optional<Cell>(*stored) : std::nullopt});
      if (p == src_last) break;
    }
    const std::size_t n = cells.size();
    trees.assign(n, Shared<FormulaTree>());
    source_shapes.clear();
    for (const FillSourceCell& c : cells) {
      const bool formula = mode != FillMode::Formats && c.cell && c.cell->formula;
      source_shapes.push_back(formula ? shapes.shape_of(*c.cell->formula, CellRef{c.row, c.col}) : Shared<FormulaTree>());
    }
    auto style_of = [](const FillSourceCell& c) { return c.cell ? c.cell->style : kDefaultStyleId; };
    // Copy and Values modes leave this as none, which makes every non-formula cell below a plain
    // copy of its source value.
    FillSeries series = FillNone{};
    if (mode == FillMode::Series || mode == FillMode::Alternate) {
      series = detect_fill_series(cells, lists, book.date_system, format_code_of(book, style_of(cells[0])), first_lists);
      if (mode == FillMode::Alternate) {
        // Alternate turns the usual choice around: a lone plain number, which Series would copy,
        // counts up by 1, and everything else, such as a lone date that Series would step, is
        // copied.
        const bool lone_number = n == 1 && cells[0].cell && cells[0].cell->value.is_number() && !cells[0].cell->formula;
        if (lone_number && std::holds_alternative<FillNone>(series)) {
          const double v = cells[0].cell->value.as_number();
          series = FillLinear{v, v, 1};
        } else {
          series = FillNone{};
        }
      }
    }
    // When the lane has no common pattern, each source cell continues one of its own: "Item 1"
    // above "Part 1" is followed by "Item 2", "Part 2", "Item 3", "Part 3".
    const bool per_cell = mode == FillMode::Series && std::holds_alternative<FillNone>(series) && n >= 2;
    own.clear();
    if (per_cell) {
      for (const FillSourceCell& c : cells) {
        own.push_back(detect_fill_series(std::span(&c, 1), lists, book.date_system, format_code_of(book, style_of(c)),
                                         first_lists));
      }
    }
    for (std::size_t k = 0; k < positions.size(); ++k) {
      // Going backwards, the cell nearest to the source pairs with the last source cell, so the
      // repeated block keeps its order on the sheet.
      const std::size_t index = forwards ? k % n : n - 1 - (k % n);
      const FillSourceCell& src = cells[index];
      const CellRef dst = at(lane, positions[k]);
      const CellPtr current = sheet->cell_at(dst.row, dst.col);
      PlacedCell w{dst.row, dst.col, {}};
      session.mark_changed(sheet_index, dst.row, dst.col);
      // Only the style moves in this mode; the target's content is carried over from the cell
      // already there.
      if (mode == FillMode::Formats) {
        if (current) w.cell = *current;
        w.cell.style = style_of(src);
        writes.push_back(std::move(w));
        continue;
      }
      if (src.cell && src.cell->formula) {
        w.cell.formula = filled_formula(src.cell->formula, source_shapes[index], trees[index],
                                        CellRef{src.row, src.col}, dst, shapes);
      } else {
        const FillSeries& in_force = per_cell ? own[index] : series;
        // A cell's own series advances once per full repeat of the block, a common series once per
        // cell. With n = 2, k = 3 gives step 2 in the first case and step 4 in the second.
        const int64_t m = per_cell ? int64_t(k / n) + 1 : int64_t(k) + 1;
        std::optional<Value> v = continue_series(in_force, m, forwards, book.date_system);
        w.cell.value = v ? std::move(*v) : (src.cell ? src.cell->value : Value());
      }
      // Values mode keeps the look of the target cell; the other modes that reach this line bring
      // the source's style along.
      w.cell.style = mode == FillMode::Values ? (current ? current->style : kDefaultStyleId) : style_of(src);
      // An empty result clears the cell, its style too.
      if (w.cell.is_blank()) w.cell = Cell();
      auto pic = sheet->cell_pictures.find(CellRef{src.row, src.col});
      if (pic != sheet->cell_pictures.end()) pictures.emplace_back(dst, pic->second);
      writes.push_back(std::move(w));
    }
    if (lane == lane_last) break;
  }

  Sheet* out = session.sheet_mut(sheet_index);
  if (out == nullptr) return std::unexpected(std::string("no such sheet"));
  // The writes come lane by lane (column by column for a fill down): stored
  // one by one, each would land in the middle of its band and move the rest
  // of it, so they are stored together, band by band in row-major order.
  apply_cell_writes(*out, std::move(writes), mode == FillMode::Formats ? PictureWrites::Keep : PictureWrites::Remove);
  // The pictures go in after the cell writes, because those are told to remove the pictures at the
  // cells they fill.
  for (auto& [cell, picture] : pictures) out->cell_pictures[cell] = std::move(picture);
  return {};
}

// Each lane starts from its own first cell, which is kept, and is skipped when that cell holds no
// number. Any `type` other than "growth" and "date" adds the step, and so does a date series by
// days.
std::expected<void, std::string> fill_series_range(EditSession& session, std::size_t sheet_index, RangeRef range,
                                                   bool by_rows, std::string_view type, double step,
                                                   std::optional<double> stop, std::string_view date_unit) {
  const Sheet* sheet = session.workbook.sheet(sheet_index);
  if (sheet == nullptr) return {};
  const uint64_t length = by_rows ? range.cols() : range.rows();
  if (length == 1) return {};
  const DateSystem system = session.workbook.date_system;
  const bool d1904 = system == DateSystem::D1904;
  const bool growth = type == "growth";
  const bool date = type == "date";
  std::vector<FillWrite> writes;
  const uint32_t lane_first = by_rows ? range.start.row : range.start.col;
  const uint32_t lane_last = by_rows ? range.end.row : range.end.col;
  for (uint32_t lane = lane_first;; ++lane) {
    const CellRef first = by_rows ? CellRef{lane, range.start.col} : CellRef{range.start.row, lane};
    const Value start_value = sheet->value_at(first.row, first.col);
    if (start_value.is_number()) {
      const StyleId style = sheet->style_id_at(first.row, first.col);
      const double start = start_value.as_number();
      // The unrounded value is carried from cell to cell; rounding is applied only to what is
      // written, so it does not build up along the series.
      double prev = start;
      for (uint64_t j = 1; j < length; ++j) {
        double v = prev + step;
        if (growth) {
          v = prev * step;
        } else if (date && (date_unit == "year" || date_unit == "month")) {
          const int64_t k = date_unit == "year" ? int64_t(j) * 12 : int64_t(j);
          // Converting a double outside the range of int64_t is undefined in C++, so NaN and huge
          // steps are caught first. Fractions are dropped: a step of 1.9 moves by 1.
          const int64_t w = std::isnan(step)                 ? 0
                            : step >= 9.2233720368547758e18  ? INT64_MAX
                            : step <= -9.2233720368547758e18 ? INT64_MIN
                                                             : int64_t(step);
          int64_t months = 0;
          if (serial_to_datetime(d1904, prev)) {
            // Months are counted from the start, not from the previous cell, so a shortened day
            // does not stick: 31 January is followed by the end of February and then 31 March. A
            // result that cannot be reached repeats the previous value.
            v = __builtin_mul_overflow(k, w, &months) ? prev : add_months(system, months, start).value_or(prev);
          }
        } else if (date && date_unit == "weekday") {
          if (auto day = serial_to_datetime(d1904, prev)) {
            const double n = std::trunc(std::fabs(step));
            v = prev;
            const double dir = step < 0 ? -1 : 1;
            // Walks day by day and counts only weekdays 1 to 5, so a step of 1 from a Friday
            // passes Saturday and Sunday and lands on Monday. A step of less than one whole day
            // repeats the value.
            for (double counted = 0; counted < n;) {
              v += dir;
              day = serial_to_datetime(d1904, v);
              // Running out of valid dates also ends the walk for an enormous step. It fails the
              // whole call, before any cell has been stored.
              if (!day) return std::unexpected(std::string("The weekday series runs past the supported date range."));
              if (day->weekday >= 1 && day->weekday <= 5) ++counted;
            }
          }
        }
        // The stop value itself may still be written. Starting at 1 with step 2 and stop 6, the
        // lane gets 3 and 5 and ends at 7; its remaining cells keep what they had.
        if (stop && ((v >= prev && v > *stop) || (v < prev && v < *stop))) break;
        const CellRef at =
            by_rows ? CellRef{lane, uint32_t(range.start.col + j)} : CellRef{uint32_t(range.start.row + j), lane};
        writes.push_back(FillWrite{at.row, at.col, false, Cell::from_value(rounded_number(v), style)});
        prev = v;
      }
    }
    if (lane == lane_last) break;
  }
  Sheet* out = session.sheet_mut(sheet_index);
  if (out == nullptr) return std::unexpected(std::string("no such sheet"));
  for (FillWrite& w : writes) {
    out->set_cell(w.row, w.col, std::move(w.cell));
    session.mark_changed(sheet_index, w.row, w.col);
  }
  return {};
}

CommandResult fill_series_command(EngineState& state, const JsonValue& params) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  const RangeRef range = ranges.empty() ? RangeRef::single({}) : ranges.front();
  const std::optional<std::string_view> direction = param_str(params, "direction");
  // Without a direction the series runs along the longer side, and a square range goes down its
  // columns. Any given text other than "rows" also means columns.
  const bool by_rows = direction ? *direction == "rows" : range.rows() < range.cols();
  const std::string type(param_str(params, "type").value_or("linear"));
  const double step = param_number(params, "step").value_or(1);
  const std::optional<double> stop = param_number(params, "stop");
  const std::string unit(param_str(params, "dateUnit").value_or("day"));
  auto body = [&](EditSession& s) -> CommandResult {
    if (auto done = fill_series_range(s, sheet_index, range, by_rows, type, step, stop, unit); !done) {
      return std::unexpected(std::move(done.error()));
    }
    return JsonValue();
  };
  return run_edit(state, body);
}

CommandResult autofill_command(EngineState& state, const JsonValue& params) {
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  std::optional<RangeRef> source;
  // A source that is absent or does not parse falls back to the range parameter or the selection.
  // The target has no such fallback and is reported as missing in both cases.
  if (auto text = param_str(params, "source")) source = parse_range_ref(*text);
  if (!source) {
    auto ranges = param_range_or_selection(state, params);
    if (!ranges) return std::unexpected(std::move(ranges.error()));
    source = ranges->empty() ? RangeRef::single({}) : ranges->front();
  }
  std::optional<RangeRef> target;
  if (auto text = param_str(params, "target")) target = parse_range_ref(*text);
  if (!target) return invalid_params("edit.autoFill", missing_param_detail("target"));
  const FillMode mode = fill_mode_from_text(param_str(params, "mode").value_or(""));
  // "lists": the interface's own name lists, arrays of texts.
  std::vector<std::vector<std::string>> first_lists;
  // The key is looked up only in an object that contains it. A value that is not an array is
  // ignored, but an array with one wrong entry refuses the command.
  if (const JsonValue* lists = params.is_object() && params.contains("lists") ? &params["lists"] : nullptr;
      lists != nullptr && lists->is_array()) {
    for (const JsonValue& list : *lists) {
      if (!list.is_array()) return invalid_params("edit.autoFill", "lists must be arrays of texts");
      std::vector<std::string>& names = first_lists.emplace_back();
      for (const JsonValue& name : list) {
        if (!name.is_string()) return invalid_params("edit.autoFill", "lists must be arrays of texts");
        names.push_back(name.get<std::string>());
      }
    }
  }
  // Both sizes are checked before the edit starts, since autofill_range holds every source cell of
  // a lane and every write in memory.
  if (target->rows() * target->cols() > kMaxAutoFillCells || source->rows() * source->cols() > kMaxAutoFillCells) {
    return invalid_params("edit.autoFill", "range too large");
  }
  auto body = [&](EditSession& s) -> CommandResult {
    if (auto done = autofill_range(s, *sheet_index, *source, *target, mode, first_lists); !done) {
      return std::unexpected(std::move(done.error()));
    }
    // Reached only after a successful fill: the selection grows over source and target, with the
    // active cell back at the start of the source.
    s.selection = {span_union(*target, *source)};
    s.active_cell = source->start;
    s.anchor = source->start;
    return JsonValue();
  };
  return run_edit(state, body);
}

namespace {

// Copies one edge of the area over the rest of it. The sign of `dr` or `dc` gives the direction,
// and the source is the edge that the fill moves away from: the top row for down, the right column
// for left.
CommandResult fill_direction(EngineState& state, const JsonValue& params, int dr, int dc) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  RangeRef area = ranges.empty() ? RangeRef::single({}) : ranges.front();
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  // Whole columns or rows are cut down to the used part of the sheet, which keeps them within the
  // cell limit. With nothing used inside the area there is nothing to do, and the command
  // succeeds.
  if (area.is_whole_columns() || area.is_whole_rows()) {
    const Sheet* sheet = w->workbook->sheet(sheet_index);
    const std::optional<RangeRef> used = sheet ? sheet->used_range() : std::nullopt;
    const std::optional<RangeRef> cut = used ? RangeRef::intersect(area, *used) : std::nullopt;
    if (!cut) return JsonValue();
    area = *cut;
  }
  if (area.rows() * area.cols() > kMaxAutoFillCells) return invalid_params("edit.fill", "range too large");
  RangeRef source = area;
  if (dr > 0) {
    // A single row has no source of its own, so it takes the row above: filling down with B5
    // selected copies B4 into it. In the first row the source equals the area and nothing is
    // written.
    if (area.rows() == 1 && area.start.row > 0) --area.start.row;
    source = RangeRef{area.start, {area.start.row, area.end.col}};
  } else if (dc > 0) {
    if (area.cols() == 1 && area.start.col > 0) --area.start.col;
    source = RangeRef{area.start, {area.end.row, area.start.col}};
  } else if (dr < 0) {
    // Source and area end in the same row here, which is how autofill_range recognises a backwards
    // fill.
    source = RangeRef{{area.end.row, area.start.col}, area.end};
  } else {
    source = RangeRef{{area.start.row, area.end.col}, area.end};
  }
  auto body = [&](EditSession& s) -> CommandResult {
    if (auto done = autofill_range(s, sheet_index, source, area, FillMode::Copy); !done) {
      return std::unexpected(std::move(done.error()));
    }
    return JsonValue();
  };
  return run_edit(state, body);
}

}  // namespace

CommandResult fill_down_command(EngineState& state, const JsonValue& params) {
  return fill_direction(state, params, 1, 0);
}
CommandResult fill_right_command(EngineState& state, const JsonValue& params) {
  return fill_direction(state, params, 0, 1);
}
CommandResult fill_up_command(EngineState& state, const JsonValue& params) {
  return fill_direction(state, params, -1, 0);
}
CommandResult fill_left_command(EngineState& state, const JsonValue& params) {
  return fill_direction(state, params, 0, -1);
}

// Enters one typed text into every cell of the ranges. It is parsed once, as if typed in the
// active cell, and a formula is then moved from there: "=A1" typed with B1 active becomes "=A2" in
// B2.
CommandResult range_fill_command(EngineState& state, const JsonValue& params) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  const std::string input(param_str(params, "input").value_or(""));
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const CellRef active = w->active_cell;
  const std::size_t si = sheet_index;
  auto body = [&](EditSession& s) -> CommandResult {
    auto parsed = parse_cell_entry(input, si, active.row, active.col, s.workbook);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    // Every cell shares the typed formula's shape relative to the active cell.
    FormulaShapes shapes;
    Shared<FormulaTree> shape;
    Shared<FormulaTree> tree;
    if (parsed->cell.formula) shape = shapes.shape_of(*parsed->cell.formula, active);
    for (const RangeRef& r : ranges) {
      // The limit holds for each range by itself, not for their sum.
      if (r.rows() * r.cols() > kMaxRangeFillCells) return invalid_params("range.fill", "range too large");
      Sheet* sheet = s.sheet_mut(si);
      if (sheet == nullptr) return command_message("no such sheet");
      for (uint32_t row = r.start.row;; ++row) {
        for (uint32_t col = r.start.col;; ++col) {
          const CellPtr stored = sheet->cell_at(row, col);
          Cell cell;
          // An entry that removes leaves the new cell without value or formula; the style set
          // below still survives.
          if (!parsed->remove) {
            cell.value = parsed->cell.value;
            if (parsed->cell.formula) {
              cell.formula = filled_formula(parsed->cell.formula, shape, tree, active, CellRef{row, col}, shapes);
            }
          }
          // The style already stored in a cell wins. The style that came from parsing the entry is
          // used only where no cell was stored.
          cell.style = stored ? stored->style : (parsed->remove ? kDefaultStyleId : parsed->cell.style);
          sheet->set_cell(row, col, std::move(cell));
          s.mark_changed(si, row, col);
          if (col == r.end.col) break;
        }
        if (row == r.end.row) break;
      }
    }
    return JsonValue();
  };
  return run_edit(state, body);
}

}  // namespace tavix
