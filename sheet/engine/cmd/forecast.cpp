// `data.forecastSheet`: a history of values over a timeline becomes a new
// sheet that forecasts the series with the exponential-smoothing functions.
//
// The command computes no forecast itself. It reads and checks the history,
// works out how far to forecast, and writes a sheet of formulas
// (FORECAST.ETS, FORECAST.ETS.CONFINT, FORECAST.ETS.STAT) over a copy of the
// history, with a table and a chart; the commit's full recalculation
// evaluates them. Every check runs before the edit session writes anything,
// so a refused call leaves the workbook as it was.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/analysis.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/review_helpers.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/command_routines.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/detail/services.h"
#include "sheet/formula/print.h"
#include "sheet/functions/forecast_timeline.h"
#include "sheet/model/sheet_name.h"
#include "common/text/decimal.h"

namespace tavix {

namespace {

using ascii::decimal_text;

constexpr std::string_view kId = "data.forecastSheet";
constexpr std::size_t kMaxHistoryCells = 10'001;  // 10,000 rows and a header

using Failure = std::unexpected<std::string>;

// Refusals about a parameter go through here, so they carry the command id. Refusals about the
// state of the data or the workbook are mostly returned as plain sentences instead.
Failure bad(std::string detail) { return invalid_params(kId, detail); }
// --- argument readers

std::optional<double> decimal_number(std::string_view text) { return parse_plain_number(text); }

// Has three outcomes: an error for something unreadable, an empty optional for an absent, null or
// blank parameter, and a number. Callers must test both layers, since the empty optional is what
// lets them apply their own default.
std::expected<std::optional<double>, std::string> read_number(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr || v->is_null()) return std::optional<double>{};
  if (v->is_number()) return std::optional<double>{v->get<double>()};
  if (!v->is_string()) return bad(ticked(key) + " is not a number");
  std::string_view text = trim_unicode(v->get_ref<const std::string&>());
  if (text.empty()) return std::optional<double>{};
  while (text.ends_with('%')) text.remove_suffix(1);
  // A trailing percent sign has only been dropped, not applied: "95%" arrives here as "95" and
  // gives 95. Scaling is left to the caller, which is why the confidence option divides by 100
  // itself.
  auto n = decimal_number(trim_unicode(text));
  if (!n) return bad(ticked(key) + " is not a number");
  return std::optional<double>{*n};
}

// Same three outcomes as `read_number`, but a text is read as a date too. `date1904` has to be the
// workbook's own setting, because the result is compared with timeline numbers stored under that
// date system.
std::expected<std::optional<double>, std::string> read_date_or_number(const JsonValue& params, std::string_view key,
                                                                      bool date1904) {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr || v->is_null()) return std::optional<double>{};
  if (v->is_number()) return std::optional<double>{v->get<double>()};
  if (!v->is_string()) return bad(ticked(key) + " is not a number or a date");
  const std::string& sent = v->get_ref<const std::string&>();
  const std::string_view text = trim_unicode(sent);
  if (text.empty()) return std::optional<double>{};
  // The text goes through the parser for cell input, so a date becomes the number a cell would
  // hold. Input that parses to anything but a number is refused below.
  const CellInput typed = parse_cell_input(text, date1904);
  if (!typed.value.is_number()) return bad(ticked(key) + " is not a number or a date: " + ticked(sent));
  return std::optional<double>{typed.value.as_number()};
}

// A keyword: trimmed and lowered; none for a non-string or an empty one.
std::optional<std::string> read_keyword(const JsonValue& params, std::string_view key) {
  auto text = param_str(params, key);
  if (!text) return std::nullopt;
  std::string word = ascii_lower(trim_unicode(*text));
  if (word.empty()) return std::nullopt;
  return word;
}

// A range with the index of its sheet already resolved, so later steps need not look at the
// reference text again.
struct SheetRange {
  std::size_t sheet = 0;
  RangeRef range;
};

// An absent or blank parameter gives an empty optional, not an error; `plan_forecast` uses that to
// tell which of `timeline`, `values` and `range` were sent. A reference without a sheet name means
// the active sheet.
std::expected<std::optional<SheetRange>, std::string> read_reference(const Workbook& book, const JsonValue& params,
                                                                      std::string_view key) {
  auto text = param_str(params, key);
  if (!text || trim_unicode(*text).empty()) return std::optional<SheetRange>{};
  const SheetReference ref = split_sheet_reference(trim_unicode(*text));
  std::size_t sheet = book.active_sheet;
  if (ref.sheet) {
    auto index = book.sheet_index(*ref.sheet);
    if (!index) return bad("no sheet named " + ticked(*ref.sheet));
    sheet = *index;
  }
  const std::string_view cells = trim_unicode(ref.rest);
  auto range = parse_range_ref(cells);
  if (!range) return bad("not a range: " + ticked(cells));
  // Whole columns or rows are cut down to the used area.
  if (range->is_whole_columns() || range->is_whole_rows()) {
    if (const Sheet* s = book.sheet(sheet)) {
      if (auto used = s->used_range()) {
        // The block starts at the first cell of the sheet, not at the start of the used area. With
        // data in rows 5 to 24, A:A and B:B both become rows 1 to 24, so the two lists stay paired
        // row by row. A range that misses the block altogether stays uncut.
        const RangeRef block = RangeRef::from_corners(0, 0, used->end.row, used->end.col);
        if (auto cut = RangeRef::intersect(*range, block)) range = *cut;
      }
    }
  }
  return std::optional<SheetRange>{SheetRange{sheet, *range}};
}

// --- the history

struct Point {
  double x = 0;
  // None when the value cell holds no number. The point still counts as a step of the timeline and
  // gets its own row on the new sheet.
  std::optional<double> value;
};

// Everything `write_forecast_sheet` needs, already checked. The writer tests nothing again, so a
// new option has to be validated in `plan_forecast`. The history is held as plain numbers, so the
// new sheet keeps no link to the source cells.
struct ForecastPlan {
  std::size_t source_sheet = 0;
  std::vector<Point> points;
  std::string timeline_header = "Timeline";
  std::string values_header = "Values";
  std::string timeline_format = "General";
  std::string values_format = "General";
  // Passed as it is to the forecast functions: 1 lets them detect the season, 0 means no season,
  // and a larger number is the season length.
  uint32_t seasonality = 1;
  // The functions' code for missing points: 1 interpolates, 0 counts them as zeros.
  int fill = 1;
  // None stands for the average, which is the functions' own default, so the argument is then left
  // out of the formulas.
  std::optional<int> aggregate;
  bool bounds = true;
  double confidence = 0.95;
  bool column_chart = false;
  bool statistics = false;
  // How many leading points the model is fitted to. It equals the number of points for an ordinary
  // forecast and is smaller for a hindcast, where the remaining points get forecast formulas
  // beside their actual values.
  std::size_t fitted = 0;
  std::vector<double> future;
};

// Expects a single row or column, which `list_cells` checks first; for a wider block it would
// return only the top row. A single cell takes the first branch.
std::vector<CellRef> line_cells(const RangeRef& r) {
  std::vector<CellRef> out;
  const uint32_t r1 = std::min(r.start.row, r.end.row), r2 = std::max(r.start.row, r.end.row);
  const uint32_t c1 = std::min(r.start.col, r.end.col), c2 = std::max(r.start.col, r.end.col);
  if (c1 == c2) {
    // The end test comes after the push, so the last cell is included and the counter never steps
    // past it.
    for (uint32_t row = r1;; ++row) {
      out.push_back(CellRef{row, c1});
      if (row == r2) break;
    }
  } else {
    for (uint32_t col = c1;; ++col) {
      out.push_back(CellRef{r1, col});
      if (col == c2) break;
    }
  }
  return out;
}

// The size is tested before the shape and before a list is built, so a huge range is refused
// without allocating its cells.
std::expected<std::vector<CellRef>, std::string> list_cells(const RangeRef& r) {
  if (r.rows() * r.cols() > kMaxHistoryCells)
    return bad("at most " + decimal_text(kMaxHistoryCells - 1) + " rows of history");
  if (r.rows() != 1 && r.cols() != 1) return bad("the timeline and the values are each one row or one column");
  return line_cells(r);
}

// The tolerance grows with the numbers: around 45,000, a usual size for a date, it is 0.000045.
// The floor of 1.0 keeps it at 1e-9 for values near zero, where a purely relative test would
// hardly match anything.
bool near(double a, double b) { return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1.0}) * 1e-9; }

std::string format_at(const Workbook& book, const Sheet& sheet, CellRef at) {
  return std::string(book.styles->get(sheet.style_id_at(at.row, at.col)).num_fmt.view());
}

// Only reads the state and either returns a complete plan or the first refusal. The order of the
// numbered steps decides which message a caller sees when several things are wrong, so moving a
// step changes visible behaviour.
std::expected<ForecastPlan, std::string> plan_forecast(const EngineState& state, const JsonValue& params) {
  ForecastPlan plan;
  // 1-6: options.
  {
    const JsonValue* s = param_value(params, "seasonality");
    const bool automatic = s == nullptr || s->is_null() ||
                           (s->is_string() && (trim_unicode(s->get_ref<const std::string&>()).empty() ||
                                               equals_ascii_caseless(trim_unicode(s->get_ref<const std::string&>()), "auto")));
    if (!automatic) {
      auto n = read_number(params, "seasonality");
      if (!n) return std::unexpected(std::move(n.error()));
      // A blank text was already taken as automatic above, so what arrives here is a number, or a
      // text that reads as one.
      const double v = n->value_or(1);
      // Comparing with the truncated value refuses fractions and also NaN, which is unequal to
      // itself. That keeps the cast below within range.
      if (v != std::trunc(v) || v < 0 || v > 8760) {
        return bad("`seasonality` is \"auto\", 0 (none) or a season length from 2 to 8,760");
      }
      plan.seasonality = static_cast<uint32_t>(v);
    }
  }
  if (auto word = read_keyword(params, "fillMissing")) {
    if (*word == "zero" || *word == "zeros") plan.fill = 0;
    else if (*word == "interpolate" || *word == "interpolation") plan.fill = 1;
    else return bad("`fillMissing` is interpolate or zeros, not " + ticked(*word));
  }
  if (auto word = read_keyword(params, "aggregate")) {
    // These are the aggregation codes of the FORECAST.ETS functions. Average, code 1, is handled
    // apart because it leaves `aggregate` unset.
    constexpr std::pair<std::string_view, int> kCodes[] = {{"count", 2}, {"counta", 3}, {"max", 4},
                                                           {"median", 5}, {"min", 6}, {"sum", 7}};
    if (*word != "average") {
      const auto* found = std::find_if(std::begin(kCodes), std::end(kCodes), [&](const auto& k) { return k.first == *word; });
      if (found == std::end(kCodes)) return bad("unknown `aggregate`: " + ticked(*word));
      plan.aggregate = found->second;
    }
  }
  // The two switches have opposite defaults: the bounds stay on unless the parameter is false,
  // while the statistics need an explicit true.
  plan.bounds = param_bool(params, "confidenceInterval") != false;
  if (plan.bounds) {
    auto c = read_number(params, "confidence");
    if (!c) return std::unexpected(std::move(c.error()));
    double level = c->value_or(0.95);
    // A level of 1 or more is read as a percentage, so 95 becomes 0.95. 100 becomes 1 and is
    // refused by the next check, which is written as a negation so that NaN fails too.
    if (*c && level >= 1) level /= 100;
    if (!(level > 0 && level < 1)) return bad("`confidence` is between 0 and 1 (or 0 and 100%)");
    plan.confidence = level;
  }
  if (auto word = read_keyword(params, "chart")) {
    if (*word == "column") plan.column_chart = true;
    else if (*word != "line") return bad("`chart` is line or column, not " + ticked(*word));
  }
  plan.statistics = param_bool(params, "statistics") == true;

  // 7: the history cells.
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return std::unexpected(std::string(kNoWorkbookOpen));
  const Workbook& book = *window->workbook;
  const bool date1904 = book.date_system == DateSystem::D1904;
  auto timeline = read_reference(book, params, "timeline");
  if (!timeline) return std::unexpected(std::move(timeline.error()));
  auto values = read_reference(book, params, "values");
  if (!values) return std::unexpected(std::move(values.error()));
  RangeRef timeline_range, values_range;
  // When both lists are given, `range` and the selection are not looked at. One list without the
  // other is refused, not completed by a guess.
  if (*timeline && *values) {
    if ((*timeline)->sheet != (*values)->sheet) return bad("the timeline and the values must be on one sheet");
    plan.source_sheet = (*timeline)->sheet;
    timeline_range = (*timeline)->range;
    values_range = (*values)->range;
  } else if (*timeline || *values) {
    return bad("give both `timeline` and `values`, or neither");
  } else {
    auto given = read_reference(book, params, "range");
    if (!given) return std::unexpected(std::move(given.error()));
    RangeRef block;
    if (*given) {
      plan.source_sheet = (*given)->sheet;
      block = (*given)->range;
    } else {
      plan.source_sheet = book.active_sheet;
      const Sheet* sheet = book.sheet(plan.source_sheet);
      if (sheet == nullptr) return std::unexpected(std::string(kNoWorkbookOpen));
      if (window->selection.empty()) {
        block = current_region(*sheet, window->active_cell.row, window->active_cell.col);
      } else {
        // Of several selected ranges only the last one counts. A single cell grows to the region
        // around it, as it does when there is no selection.
        block = window->selection.back();
        if (block.rows() == 1 && block.cols() == 1) block = current_region(*sheet, block.start.row, block.start.col);
      }
    }
    if (block.cols() < 2) return std::unexpected(std::string("Select a timeline column and a values column for the forecast."));
    const uint32_t r1 = std::min(block.start.row, block.end.row), r2 = std::max(block.start.row, block.end.row);
    // Just the two leftmost columns are used, whatever the block's width: A1:D10 gives the
    // timeline A1:A10 and the values B1:B10. Taking the smaller corner makes this hold for a range
    // stored from right to left.
    const uint32_t c1 = std::min(block.start.col, block.end.col);
    timeline_range = RangeRef::from_corners(r1, c1, r2, c1);
    values_range = RangeRef::from_corners(r1, c1 + 1, r2, c1 + 1);
  }
  // 8: the two lists of cells.
  auto xs = list_cells(timeline_range);
  if (!xs) return std::unexpected(std::move(xs.error()));
  auto ys = list_cells(values_range);
  if (!ys) return std::unexpected(std::move(ys.error()));
  // The lists are paired by position, not by row number, so a row can be matched with a column as
  // long as the lengths agree.
  if (xs->size() != ys->size()) return bad("the timeline and the values need the same number of cells");
  // 9: a forecast adds a sheet.
  if (book.protected_structure) return std::unexpected(std::string(kWorkbookProtected));
  const Sheet* source = book.sheet(plan.source_sheet);
  if (source == nullptr) return std::unexpected(std::string(kNoWorkbookOpen));
  // The stored value; Empty where no cell is stored.
  const auto value_at = [&](CellRef at) -> Value {
    const CellPtr cell = source->cell_at(at.row, at.col);
    return cell == nullptr ? Value() : cell->value;
  };
  const auto is_empty = [&](CellRef at) { return value_at(at).is_empty(); };
  const auto is_text = [&](CellRef at) { return value_at(at).is_text(); };
  // 10: a text first cell makes the first row a header.
  std::size_t first = 0;
  // One text cell in either list is enough to skip the first pair. If the other cell of the pair
  // is empty, its default header stays.
  if (!xs->empty() && (is_text(xs->front()) || is_text(ys->front()))) {
    first = 1;
    if (!is_empty(xs->front())) plan.timeline_header = cell_display_text(book, *source, xs->front().row, xs->front().col);
    if (!is_empty(ys->front())) plan.values_header = cell_display_text(book, *source, ys->front().row, ys->front().col);
  }
  // 11-12: the points, in timeline order.
  for (std::size_t k = first; k < xs->size(); ++k) {
    const CellRef x = (*xs)[k], y = (*ys)[k];
    // Pairs that are empty on both sides are skipped, which allows blank rows. A value beside an
    // empty timeline cell goes on to the number check and is refused.
    if (is_empty(x) && is_empty(y)) continue;
    const Value xv = value_at(x);
    if (!xv.is_number()) {
      return std::unexpected("The timeline must hold numbers or dates (" + x.to_a1() + " isn't one).");
    }
    const Value yv = value_at(y);
    plan.points.push_back(Point{xv.as_number(), yv.is_number() ? std::optional(yv.as_number()) : std::nullopt});
  }
  // The sort is stable, so points with equal timeline values keep their order on the sheet. The
  // indexes into `points` used from here on no longer match positions in `xs`.
  std::stable_sort(plan.points.begin(), plan.points.end(), [](const Point& a, const Point& b) { return forecast_point_order(a.x, b.x); });
  // 13-14: the timeline's step and some values.
  std::vector<double> xs_values;
  for (const Point& p : plan.points) xs_values.push_back(p.x);
  const std::optional<ForecastTimeline> shape = analyse_forecast_timeline(xs_values, date1904);
  if (!shape) return std::unexpected(std::string("The timeline needs at least two points a constant step apart."));
  // This is also true for an empty list, so past this check there is at least one point and the
  // later `points.back()` is valid.
  if (std::none_of(plan.points.begin(), plan.points.end(), [](const Point& p) { return p.value.has_value(); })) {
    return std::unexpected(std::string("There are no values to forecast."));
  }
  // 15-16: the end and the hindcast start.
  auto end = read_date_or_number(params, "end", date1904);
  if (!end) return std::unexpected(std::move(end.error()));
  auto start = read_date_or_number(params, "forecastStart", date1904);
  if (!start) return std::unexpected(std::move(start.error()));
  const std::size_t n = plan.points.size();
  plan.fitted = n;
  if (*start) {
    const double last = plan.points.back().x;
    const std::optional<double> after = timeline_date_at(*shape, 1);
    // A start at the last point, or one step after it, means an ordinary forecast, so `fitted`
    // keeps the full count.
    if (!near(**start, last) && !(after && near(**start, *after))) {
      const auto at = std::find_if(plan.points.begin(), plan.points.end(), [&](const Point& p) { return near(p.x, **start); });
      if (at == plan.points.end()) {
        return bad("`forecastStart` is not on the timeline (it is a point of the history, before its last point)");
      }
      // The start itself is not fitted. With points 1 to 12 and a start at 9, the index is 8, so
      // the first eight points are fitted and the forecast rows begin at the ninth.
      plan.fitted = static_cast<std::size_t>(at - plan.points.begin());
      // Counts only points that hold a number, because gaps before the start give the model
      // nothing to fit.
      const auto with_values = std::count_if(plan.points.begin(), at, [](const Point& p) { return p.value.has_value(); });
      if (with_values < 2) {
        return std::unexpected(std::string("The forecast start needs at least two values before it to fit the forecast."));
      }
    }
  }
  // 17-18: how far.
  const uint64_t m = std::max<uint64_t>(n, 1);
  // The cap keeps history times steps within 500,000: 24 points allow 10,000 steps, 100 points
  // allow 5,000 and 10,000 points allow 50.
  const uint64_t limit = n <= 500'000 ? std::min<uint64_t>(10'000, 500'000 / m) : 1;
  uint64_t periods = 0;
  // `end` takes precedence: when it is present, `periods` is not even read.
  if (*end) {
    const std::optional<double> steps = timeline_steps_after_last(*shape, **end);
    if (!steps) return bad("`end` is not on the timeline");
    if (*steps < 1e-9) return std::unexpected(std::string("The forecast end must be after the last point of the timeline."));
    // An end between two steps is rounded up so that the forecast covers it: 2.5 steps give 3.
    // Taking off 1e-9 first keeps 3.0000000001 at 3 instead of 4.
    const double rounded = std::ceil(*steps - 1e-9);
    if (rounded > static_cast<double>(limit))
      return bad("at most " + decimal_text(limit) + " forecast steps for this much history");
    periods = static_cast<uint64_t>(rounded);
  } else {
    auto given = read_number(params, "periods");
    if (!given) return std::unexpected(std::move(given.error()));
    if (*given) {
      const double p = **given;
      // Written as a negation so that NaN is refused as well. The limit is compared with the
      // rounded-up number, the same one that is stored.
      if (!(p >= 1) || std::ceil(p) > static_cast<double>(limit)) {
        return bad("`periods` is from 1 to " + decimal_text(limit) + " for " + decimal_text(n) + " rows of history");
      }
      periods = static_cast<uint64_t>(std::ceil(p));
    } else {
      // A third of the history, rounded up: 24 points give 8 and 25 give 9. For a long history the
      // cap wins, so 10,000 points give 50 and not 3,334.
      periods = std::clamp<uint64_t>((n + 2) / 3, 1, std::max<uint64_t>(limit, 1));
    }
  }
  // 19: the future timeline.
  for (uint64_t k = 1; k <= periods; ++k) {
    // Each date is worked out from the timeline's end by its step number, not by adding to the
    // previous date, so rounding errors do not build up here.
    const std::optional<double> x = timeline_date_at(*shape, static_cast<uint32_t>(k));
    if (!x) return bad("the forecast runs past the last date");
    plan.future.push_back(*x);
  }
  // 20: number formats of the first history cells.
  if (first < xs->size()) {
    // Taken from the first data cell in sheet order, below any header, which need not be the
    // earliest point after sorting.
    plan.timeline_format = format_at(book, *source, (*xs)[first]);
    plan.values_format = format_at(book, *source, (*ys)[first]);
  }
  return plan;
}

// --- the sheet

std::vector<std::string> unique_headers(std::vector<std::string> headers) {
  // The headers become table column names, which must differ without regard to case. The first one
  // is never changed, and a later clash gets the lowest free number from 2 up: "Sales" and "sales"
  // become "Sales" and "sales2".
  for (std::size_t i = 1; i < headers.size(); ++i) {
    const auto taken = [&](std::string_view h) {
      for (std::size_t j = 0; j < i; ++j) {
        if (equals_ascii_caseless(headers[j], h)) return true;
      }
      return false;
    };
    if (!taken(headers[i])) continue;
    for (uint64_t k = 2;; ++k) {
      // A candidate is compared only with the headers before it. One that equals a later header is
      // settled when the loop reaches that header.
      std::string candidate = headers[i] + decimal_text(k);
      if (!taken(candidate)) {
        headers[i] = std::move(candidate);
        break;
      }
    }
  }
  return headers;
}

// Names and ids chosen against the workbook before the edit starts, so the same ones go into the
// sheet, the chart references and the command's answer.
struct Names {
  std::string sheet;
  std::string table;
  uint32_t chart_id = 0;
};

// The three writers take zero-based rows and columns, while the formula texts count rows from 1.
// Cell B9 is therefore row 8, column 1 here.
void put_text(Sheet& sheet, uint32_t row, uint32_t col, std::string text, StyleId style = 0) {
  sheet.set_cell(row, col, Cell::from_value(Value::text(std::move(text)), style));
}
void put_number(Sheet& sheet, uint32_t row, uint32_t col, double v, StyleId style) {
  sheet.set_cell(row, col, Cell::from_value(Value::number(v), style));
}
void put_formula(Sheet& sheet, uint32_t row, uint32_t col, const std::string& text, StyleId style) {
  Cell cell = Cell::from_formula(Formula::parse_input(text));
  cell.style = style;
  sheet.set_cell(row, col, std::move(cell));
}

// Writes the sheet into the session and inserts it before the active
// sheet; answers the insertion index.
std::size_t write_forecast_sheet(EditSession& session, const ForecastPlan& plan, const Names& names) {
  Workbook& wb = session.workbook;
  StyleTable& styles = wb.styles.mut();
  const StyleId timeline_style = style_with_number_format(styles, 0, plan.timeline_format);
  const StyleId values_style = style_with_number_format(styles, 0, plan.values_format);
  const StyleId bold = style_with_bold(styles, 0);

  const uint32_t columns = plan.bounds ? 5 : 3;
  const std::string& vh = plan.values_header;
  std::vector<std::string> headers = {plan.timeline_header, vh, "Forecast(" + vh + ")"};
  if (plan.bounds) {
    headers.push_back("Lower Confidence Bound(" + vh + ")");
    headers.push_back("Upper Confidence Bound(" + vh + ")");
  }
  headers = unique_headers(std::move(headers));
  const auto n = static_cast<uint32_t>(plan.points.size());
  // The header takes row 1, so point i, counted from 0, sits in row i + 2. Eight fitted points
  // fill rows 2 to 9, and `f` is 9.
  const auto f = static_cast<uint32_t>(plan.fitted + 1);  // 1-based row of the last fitted point
  // With 24 points and 8 future steps, the history fills rows 2 to 25, the forecast rows 26 to 33,
  // and this is 33. The table and the chart both end here.
  const uint32_t last_row = n + static_cast<uint32_t>(plan.future.size()) + 1;
  // The references are absolute and stop at the last fitted row, so a hindcast never feeds the
  // model the actual values it is compared with.
  const std::string v = "$B$2:$B$" + decimal_text(f);
  const std::string t = "$A$2:$A$" + decimal_text(f);
  // The closing arguments shared by the formulas: "1,1" by default, or "12,0,7" for a season of
  // 12, gaps as zeros and the sum of duplicates.
  std::string suffix = decimal_text(plan.seasonality) + "," + decimal_text(static_cast<uint64_t>(plan.fill));
  if (plan.aggregate) suffix += "," + decimal_text(static_cast<uint64_t>(*plan.aggregate));

  Sheet sheet(names.sheet);
  for (uint32_t c = 0; c < headers.size(); ++c) put_text(sheet, 0, c, headers[c]);
  for (uint32_t i = 0; i < n; ++i) {
    put_number(sheet, i + 1, 0, plan.points[i].x, timeline_style);
    if (plan.points[i].value) {
      put_number(sheet, i + 1, 1, *plan.points[i].value, values_style);
    } else {
      // The cell stays empty but keeps the number format. Writing 0 here would turn a gap into an
      // observation.
      sheet.set_cell(i + 1, 1, Cell{.value = {}, .formula = {}, .style = values_style});
    }
  }
  const ForecastRowFormulas row_formulas{v, t, suffix, values_style,
                                         plan.bounds ? std::optional<double>(plan.confidence) : std::nullopt};
  // Takes a row number counted from 1, like the formula texts, and serves both the hindcast rows
  // and the future rows.
  const auto forecast_row = [&](uint32_t r) { write_forecast_row_formulas(row_formulas, sheet, r); };
  // On the last fitted row the forecast and its bounds repeat the actual value, so on the chart
  // their lines start from the history instead of after a break.
  put_formula(sheet, f - 1, 2, "=B" + decimal_text(f), values_style);
  if (plan.bounds) {
    put_formula(sheet, f - 1, 3, "=C" + decimal_text(f), values_style);
    put_formula(sheet, f - 1, 4, "=C" + decimal_text(f), values_style);
  }
  // Covers the history rows after the fitted ones. In an ordinary forecast `f` is n + 1, so the
  // loop does not run.
  for (uint32_t r = f + 1; r <= n + 1; ++r) forecast_row(r);
  for (std::size_t k = 0; k < plan.future.size(); ++k) {
    const auto r = static_cast<uint32_t>(n + 2 + k);
    put_number(sheet, r - 1, 0, plan.future[k], timeline_style);
    forecast_row(r);
  }
  if (plan.statistics) {
    // Leaves one empty column after the table: with bounds the table is A to E and the statistics
    // go into G and H.
    const uint32_t s = columns + 1;
    put_text(sheet, 0, s, "Statistic", bold);
    put_text(sheet, 0, s + 1, "Value", bold);
    // The order matters: the position plus 1 is the statistic number passed to FORECAST.ETS.STAT,
    // so an entry moved here would label the wrong figure.
    constexpr std::string_view kStats[] = {"Alpha", "Beta", "Gamma", "MASE", "SMAPE", "MAE", "RMSE"};
    for (uint32_t k = 0; k < std::size(kStats); ++k) {
      put_text(sheet, k + 1, s, std::string(kStats[k]));
      put_formula(sheet, k + 1, s + 1,
                  "=FORECAST.ETS.STAT(" + v + "," + t + "," + decimal_text(k + 1) + "," + suffix + ")", 0);
    }
  }
  for (uint32_t c = 0; c < columns; ++c) {
    LineInfo& col = sheet.cols[c];
    col.size = c < 2 ? 90.0f : c == 2 ? 130.0f : 230.0f;
    col.custom = true;
  }
  Table table;
  // The chart has the workbook's next free object id and the table takes the one after it, so the
  // two differ.
  table.id = names.chart_id + 1;
  table.name = names.table;
  table.range = RangeRef::from_corners(0, 0, last_row - 1, columns - 1);
  table.header_row = true;
  // The column names have to match the header cells, so both are written from the same
  // deduplicated list.
  for (const std::string& h : headers) table.columns.push_back(TableColumn{.name = h});
  table.style = "TableStyleMedium2";
  table.banded_rows = true;
  table.filter_button = true;
  sheet.tables.push_back(std::move(table));

  Chart chart;
  chart.id = names.chart_id;
  chart.kind = plan.column_chart ? ChartType::ColumnClustered : ChartType::Line;
  // With statistics the chart moves right to clear their two columns and one empty one: with
  // bounds it starts in column J, otherwise in column G.
  chart.anchor = Anchor{.cell = CellRef{1, plan.statistics ? columns + 4 : columns + 1},
                        .dx = 0, .dy = 0, .width = 480, .height = 288, .mode = AnchorMode::MoveAndSize};
  chart.legend = LegendPosition::Bottom;
  chart.gridlines = true;
  chart.style = 1;
  // Ends in "!$", so each reference below adds only the column letter and the rest. The sheet name
  // is quoted because it may hold characters a reference does not allow bare.
  const std::string prefix = quote_sheet_name(names.sheet) + "!$";
  for (uint32_t c = 1; c < columns; ++c) {
    const std::string letters = column_letters(c);
    Series series;
    series.name = prefix + letters + "$1";
    series.categories = prefix + "A$2:$A$" + decimal_text(last_row);
    series.values = prefix + letters + "$2:$" + letters + "$" + decimal_text(last_row);
    // In a column chart the two bounds are still drawn as lines, around the columns of the values
    // and the forecast.
    if (plan.column_chart && c >= 3) series.kind = ChartType::Line;
    chart.series.push_back(std::move(series));
  }
  sheet.charts.push_back(std::move(chart));

  const std::size_t at = std::min<std::size_t>(wb.active_sheet, wb.sheets.size());
  wb.sheets.insert(wb.sheets.begin() + static_cast<std::ptrdiff_t>(at), Shared<Sheet>::make(std::move(sheet)));
  // Sheet-scoped names hold a sheet index, so those at or after the insertion point must move up
  // by one or they would belong to the wrong sheet. Workbook-wide names have no scope and compare
  // false. The scan comes first so that `mut()` is called only when something has to change.
  if (std::any_of(wb.names->begin(), wb.names->end(), [&](const DefinedName& dn) { return dn.scope >= at; })) {
    for (DefinedName& dn : wb.names.mut()) {
      if (dn.scope && *dn.scope >= at) ++*dn.scope;
    }
  }
  wb.active_sheet = at;
  select_single_cell(session, CellRef{});
  session.full_recalc = true;
  return at;
}

// Plans first, then picks the names, then makes one edit. After `plan_forecast` succeeds an active
// window is certain, which is why the pointer is used without a test.
CommandResult forecast_sheet_command(EngineState& state, const JsonValue& params) {
  auto plan = plan_forecast(state, params);
  if (!plan) return std::unexpected(std::move(plan.error()));
  const Workbook& book = *state.active_window()->workbook;
  Names names;
  names.sheet = unused_sheet_name(book.sheet_names());
  uint64_t counter = 1;
  names.table = next_table_name(counter, book);
  names.chart_id = book.next_object_id();
  // Declared outside the edit because the window's selections are adjusted with it after the
  // commit.
  std::size_t at = 0;
  auto result = run_edit(state, [&](EditSession& session) -> CommandResult {
    at = write_forecast_sheet(session, *plan, names);
    return JsonValue{{"sheet", names.sheet},
                     {"table", names.table},
                     {"chart", names.chart_id},
                     {"history", plan->points.size()},
                     {"periods", plan->future.size()},
                     {"fitted", plan->fitted}};
  });
  if (!result) return result;
  // The stored selections follow the order of the sheets, so the new sheet needs an entry at its
  // own index. This happens only once the edit has succeeded; after a refusal the list would
  // otherwise be one entry out of step. The list may be shorter than the index, hence the `min`.
  std::vector<SheetSelection>& stored = state.active_window()->sheet_selections;
  stored.insert(stored.begin() + static_cast<std::ptrdiff_t>(std::min(at, stored.size())), SheetSelection{});
  return result;
}

}  // namespace

std::vector<CommandRecord> forecast_analysis_records() {
  std::vector<CommandRecord> r;
  // Some literals in the help text are split right after a hex escape. The escape would otherwise
  // take in the digits that follow it, so the pieces must not be joined.
  r.push_back(command_record(
      std::nullopt, kId, "Forecast Sheet", {"Data", "Forecast"},
      "{timeline?: \"A2:A25\", values?: \"B2:B25\" (default: the first two columns of `range`, the selection or the "
      "current region; a text first cell is the header), end?: timeline value or date text | periods?: n (default: a "
      "third of the history, at least 1; \xE2\x89\xA4" "10,000 and history \xC3\x97 periods \xE2\x89\xA4 500,000; "
      "history \xE2\x89\xA4 10,000 rows), forecastStart?: a timeline value or date text on the history, before its last "
      "point (hindcast: the model is fit to the points before it, the forecast columns start there and run over the "
      "actuals; default and the last point: forecast after the history), confidenceInterval?: bool (default true), "
      "confidence?: 0.95 or 95, seasonality?: \"auto\" | 0 (none) | 2\xE2\x80\x93" "8,760, fillMissing?: "
      "interpolate|zeros, aggregate?: average|count|counta|max|median|min|sum, statistics?: bool, chart?: "
      "line|column} \xE2\x86\x92 {sheet, table, chart, history, periods}. Inserts a sheet before the active one: "
      "timeline, values, Forecast (FORECAST.ETS), Lower/Upper Confidence Bound (FORECAST.ETS.CONFINT), optional "
      "FORECAST.ETS.STAT table, and a chart.",
      requires_workbook, forecast_sheet_command, true, true));
  r.push_back(analysis_toolpak_record());
  return r;
}

}  // namespace tavix
