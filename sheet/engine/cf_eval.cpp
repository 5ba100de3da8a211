#include "sheet/engine/cf_eval.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>

#include "sheet/calc/context.h"
#include "sheet/calc/evaluator.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/calc/side_eval.h"
#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/walk.h"
#include "sheet/engine/data_closures.h"
#include "sheet/engine/detail/services.h"

namespace tavix {

namespace {

// Positions of one range visited for statistics; the rest of the range is
// not looked at.
constexpr uint64_t kMaxPositionsPerRange = 2'000'000;
// Stored cells visited for one format across all its ranges: a file can list
// any number of ranges, and the grid gathers statistics on every frame.
constexpr uint64_t kMaxStoredCellsPerFormat = 10'000'000;
// Numbers a format reserves room for before gathering them.
constexpr uint64_t kMostReservedNumbers = 4'000'000;

constexpr Rgb8 kWhite{255, 255, 255};
constexpr Rgb8 kDefaultBarColor{0x63, 0x8E, 0xC6};

std::string_view without_leading_equals(std::string_view text) {
  while (text.starts_with('=')) text.remove_prefix(1);
  return text;
}

// What evaluate_in_cell does for one formula, with the clock read once per
// pass (a read of the local time zone costs a file lookup). The host is made
// for each evaluation: it remembers positions inside the sheet's bands, which
// a cache kept past a change of the workbook must not reach.
class SideHost {
public:
  SideHost(const Workbook& book, double now) : book_(book), now_(now) {}
  Value evaluate(const FormulaExpr& tree, std::size_t sheet, uint32_t row, uint32_t col) const {
    uint64_t random = kSideRandomState;
    RecalcRun run(book_, PassCells{}, random, now_);
    return evaluate_formula(run, tree, sheet, row, col);
  }

private:
  const Workbook& book_;
  double now_;
};

// A rule formula parsed once per cache. `at_anchor` is what the anchor cell
// evaluates (the text as stored; the parser skips one "="), `movable` what
// every other cell evaluates after moving its references (the text without
// all of its leading "="). Either is absent when its text does not parse:
// that cell's value is then #NAME?, as evaluating the unparsed text gives.
//
// Moving a copy of the tree for every cell costs more than evaluating it,
// so one working copy is kept and moved from cell to cell. Its moves wrap
// around the sheet, which loses nothing, and it is used only where no
// relative part leaves the sheet, where wrapping and moving agree; a cell
// where some part would leave it (and become #REF!) moves a fresh copy.
struct RuleFormula {
  std::optional<FormulaExpr> at_anchor;
  std::optional<FormulaExpr> movable;
  bool moves = false;  // `movable` has a relative reference
  // The smallest and largest relative row and column parts of `movable`.
  int64_t row_lo = kMaxRow, row_hi = 0, col_lo = kMaxCol, col_hi = 0;
  std::optional<FormulaExpr> work;  // `movable` relocated to `work_at`, wrapping
  CellRef work_at;

  explicit RuleFormula(std::string_view text) {
    if (auto tree = parse_formula(text)) at_anchor = std::move(*tree);
    if (auto tree = parse_formula(without_leading_equals(text))) {
      moves = has_relative_references(*tree);
      movable = std::move(*tree);
      if (moves) find_relative_bounds();
    }
  }

  void find_relative_bounds() {
    for_each_node(*movable, [&](const FormulaExpr& node) {
      if (!node.is(ExprKind::Ref)) return;
      const Reference& r = node.as_ref();
      const auto corner = [&](const CellAddr& a) {
        if (r.kind != RefKind::Cols && !a.row_abs) {
          row_lo = std::min<int64_t>(row_lo, a.row);
          row_hi = std::max<int64_t>(row_hi, a.row);
        }
        if (r.kind != RefKind::Rows && !a.col_abs) {
          col_lo = std::min<int64_t>(col_lo, a.col);
          col_hi = std::max<int64_t>(col_hi, a.col);
        }
      };
      corner(r.start);
      if (r.kind != RefKind::Cell) corner(r.end);
    });
  }

  // Whether moving by (rows, cols) keeps every relative part on the sheet.
  bool stays_on_sheet(int64_t rows, int64_t cols) const {
    return row_lo + rows >= 0 && row_hi + rows <= int64_t(kMaxRow) && col_lo + cols >= 0 &&
           col_hi + cols <= int64_t(kMaxCol);
  }

  Value evaluate(const SideHost& host, std::size_t sheet, CellRef anchor, uint32_t row, uint32_t col) {
    const bool at_home = anchor.row == row && anchor.col == col;
    const std::optional<FormulaExpr>& tree = at_home ? at_anchor : movable;
    if (!tree) return Value::error(CellError::Name);
    if (at_home || !moves) return host.evaluate(*tree, sheet, row, col);
    const CellRef target{row, col};
    if (!stays_on_sheet(int64_t(row) - int64_t(anchor.row), int64_t(col) - int64_t(anchor.col)))
      return host.evaluate(relocate_formula_tree(*tree, anchor, target), sheet, row, col);
    if (!work) {
      work = *movable;
      work_at = anchor;
    }
    work = relocate_formula_tree(std::move(*work), work_at, target, true);
    work_at = target;
    return host.evaluate(*work, sheet, row, col);
  }
};

// The dates that TimePeriod compares with, read from the clock once per
// cache.
struct Today {
  double day = 0;         // whole serial of today
  double week_start = 0;  // the Sunday that starts this week
  int32_t year = 2026;
  int32_t month = 1;
};

Today read_today(double now, bool date1904) {
  Today t;
  if (date1904) now -= 1462;
  t.day = std::floor(now);
  const std::optional<SerialDateTime> dt = serial_to_datetime(date1904, t.day);
  t.week_start = t.day - (dt ? dt->weekday : 0);
  if (dt) {
    t.year = dt->year;
    t.month = dt->month;
  }
  return t;
}

bool in_month(const Today& today, int delta, bool date1904, double day) {
  const std::optional<SerialDateTime> dt = serial_to_datetime(date1904, day);
  std::optional<std::pair<int32_t, int32_t>> date;
  if (dt) date = std::pair{int32_t(dt->year), int32_t(dt->month)};
  return month_offset_matches(int32_t(today.year), int32_t(today.month), date, delta);
}

bool time_period_matches(std::string_view period, const Today& t, bool date1904, double x) {
  const double day = std::floor(x);
  if (period == "today") return day == t.day;
  if (period == "yesterday") return day == t.day - 1;
  if (period == "tomorrow") return day == t.day + 1;
  if (period == "last7Days") return t.day - 7 < day && day <= t.day;
  if (period == "lastWeek") return t.week_start - 7 <= day && day < t.week_start;
  if (period == "thisWeek") return t.week_start <= day && day < t.week_start + 7;
  if (period == "nextWeek") return t.week_start + 7 <= day && day < t.week_start + 14;
  if (period == "lastMonth") return in_month(t, -1, date1904, day);
  if (period == "thisMonth") return in_month(t, 0, date1904, day);
  if (period == "nextMonth") return in_month(t, 1, date1904, day);
  return false;
}

// Later styles fill in only what the combined style still lacks.
void combine_style(std::optional<Style>& combined, const Style& later) {
  if (!combined) {
    combined = later;
    return;
  }
  Style& s = *combined;
  if (s.fill.pattern == FillPattern::None) s.fill = later.fill;
  if (s.font.color.is_auto()) s.font.color = later.font.color;
  s.font.bold = s.font.bold || later.font.bold;
  s.font.italic = s.font.italic || later.font.italic;
  s.font.strike = s.font.strike || later.font.strike;
  if (s.font.underline == Underline::None) s.font.underline = later.font.underline;
  BorderLine Borders::*const sides[] = {&Borders::left,   &Borders::right,     &Borders::top,
                                        &Borders::bottom, &Borders::diag_down, &Borders::diag_up};
  for (BorderLine Borders::*side : sides) {
    const BorderLine& line = later.borders.*side;
    if (line.style == BorderLineStyle::None) break;
    if ((s.borders.*side).style == BorderLineStyle::None) s.borders.*side = line;
  }
  if (s.num_fmt == "General") s.num_fmt = later.num_fmt;
}

Rgb8 rgb_or(const Color& c, const Theme& theme, Rgb8 fallback) { return c.to_rgb(theme).value_or(fallback); }

uint8_t blend_channel(uint8_t c, uint8_t d, double t) {
  const double v = std::round(double(c) + (double(d) - double(c)) * t);  // halves away from zero
  return uint8_t(std::clamp(v, 0.0, 255.0));
}

Rgb8 blend(Rgb8 a, Rgb8 b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {blend_channel(a.r, b.r, t), blend_channel(a.g, b.g, t), blend_channel(a.b, b.b, t)};
}

}  // namespace

// ---------------------------------------------------------------------------
// The cache

struct CondFormatStatsCache::State {
  struct Format {
    RangeRef bounds;  // covers every range of the format
    // The first format with the same ranges: its statistics are this
    // format's too (a colour scale, a data bar and a Top10 over one area
    // gather them once).
    std::size_t stats_owner = 0;
    bool numbers_done = false;
    bool texts_done = false;
    CondFormatStats stats;
    // Counts of the texts numbers show as, looked up once per number: the
    // text of a number depends on nothing else.
    std::unordered_map<uint64_t, uint32_t> number_counts;
    // Parsed on first use: CellIs `a` and `b`, or the Expression formula.
    bool formulas_done = false;
    std::optional<RuleFormula> first;
    std::optional<RuleFormula> second;
    // Thresholds of scales, bars and icons that do not depend on the cell,
    // by their place in the rule.
    std::vector<std::optional<double>> fixed;
  };

  const Workbook* book = nullptr;
  std::size_t sheet_index = 0;
  const Sheet* sheet = nullptr;
  double now = 0;                   // the clock, read once per pass
  std::vector<Format> formats;      // by position in the sheet's list
  std::vector<std::size_t> order;   // positions with ranges, by priority
  std::optional<Today> today;
};

CondFormatStatsCache::CondFormatStatsCache() = default;
CondFormatStatsCache::~CondFormatStatsCache() = default;
CondFormatStatsCache::CondFormatStatsCache(CondFormatStatsCache&&) noexcept = default;
CondFormatStatsCache& CondFormatStatsCache::operator=(CondFormatStatsCache&&) noexcept = default;

const CondFormatStats* CondFormatStatsCache::find(std::size_t position) const noexcept {
  if (!state_ || position >= state_->formats.size()) return nullptr;
  const State::Format& f = state_->formats[state_->formats[position].stats_owner];
  return f.numbers_done || f.texts_done ? &f.stats : nullptr;
}

// The evaluation of one cell, with access to the cache's state.
struct CfEvaluation {
  using State = CondFormatStatsCache::State;

  const Workbook& book;
  std::size_t sheet_index;
  const Sheet& sheet;
  State& state;
  uint32_t row;
  uint32_t col;
  Value x;
  // The cell's own text and its lower-cased form, made when a rule needs them.
  std::optional<std::string> text;
  std::optional<std::string> lower;
  CondFormatResult result;
  bool took = false;

  static State& prepare(CondFormatStatsCache& cache, const Workbook& book, std::size_t sheet_index,
                        const Sheet& sheet) {
    const State* old = cache.state_.get();
    // A cache kept past an in-place change of the sheet gives stale answers,
    // but never reaches past the format list it was built for.
    if (!old || old->book != &book || old->sheet != &sheet || old->sheet_index != sheet_index ||
        old->formats.size() != sheet.cond_formats.size()) {
      auto s = std::make_unique<State>();
      s->book = &book;
      s->sheet_index = sheet_index;
      s->sheet = &sheet;
      s->now = current_serial_now();
      s->formats.resize(sheet.cond_formats.size());
      std::unordered_map<uint64_t, std::vector<std::size_t>> by_first_range;
      for (std::size_t i = 0; i < sheet.cond_formats.size(); ++i) {
        const std::vector<RangeRef>& ranges = sheet.cond_formats[i].ranges;
        s->formats[i].stats_owner = i;
        if (ranges.empty()) continue;
        RangeRef bounds = ranges.front();
        for (const RangeRef& r : ranges) bounds = span_union(bounds, r);
        s->formats[i].bounds = bounds;
        s->order.push_back(i);
        const RangeRef& f = ranges.front();
        const uint64_t key = (uint64_t(f.start.row) * 16411 + f.start.col) * 1048583 + uint64_t(f.end.row) * 16411 +
                             f.end.col;
        // A few candidates each: thousands of formats that share a first
        // range but differ later only gather their own statistics.
        std::vector<std::size_t>& same_start = by_first_range[key];
        if (same_start.size() > 8) continue;
        for (const std::size_t j : same_start) {
          if (sheet.cond_formats[j].ranges == ranges) {
            s->formats[i].stats_owner = j;
            break;
          }
        }
        if (s->formats[i].stats_owner == i) same_start.push_back(i);
      }
      std::stable_sort(s->order.begin(), s->order.end(), [&](std::size_t a, std::size_t b) {
        return sheet.cond_formats[a].priority < sheet.cond_formats[b].priority;
      });
      cache.state_ = std::move(s);
    }
    return *cache.state_;
  }

  bool date1904() const { return book.date_system == DateSystem::D1904; }

  SideHost host() const { return SideHost(book, state.now); }

  const std::string& cell_text() {
    if (!text) text = x.display_text();
    return *text;
  }
  const std::string& cell_lower() {
    if (!lower) lower = fold_lower(cell_text());
    return *lower;
  }

  // Offers `take` the value of every non-empty position the format covers
  // inside the used range, as Sheet::value_at reads it.
  template <class Take>
  void visit_values(const CondFormat& format, Take&& take) const {
    const std::optional<RangeRef> used = sheet.used_range();
    if (!used) return;
    uint64_t budget = kMaxStoredCellsPerFormat;
    for (const RangeRef& range : format.ranges) {
      const std::optional<RangeRef> inside = RangeRef::intersect(range, *used);
      if (!inside) continue;
      const uint64_t width = inside->cols();
      const auto visited = [&](uint32_t r, uint32_t c) {
        return uint64_t(r - inside->start.row) * width + (c - inside->start.col) < kMaxPositionsPerRange;
      };
      for (const CellEntry e : sheet.cells.iter_range(*inside)) {
        if (!visited(e.row, e.col) || budget == 0) break;  // row by row: nothing later is visited
        --budget;
        if (!e.cell.value.is_empty()) take(e.cell.value);
      }
      // Spilled values show where no stored cell has a value or a formula.
      sheet.spills.for_each_in(*inside, [&](CellRef at, const Value& value) {
        if (!visited(at.row, at.col)) return;
        const CellPtr c = sheet.cells.get(at.row, at.col);
        if (c == nullptr || (c->value.is_empty() && !c->formula)) take(value);
      });
    }
  }

  // Room for the numbers of a format: the positions it covers inside the
  // used range under the visiting limits, but never more than a few million
  // (a sparse sheet with a far-flung used range holds few of them).
  std::size_t reserve_for(const CondFormat& format) const {
    const std::optional<RangeRef> used = sheet.used_range();
    if (!used) return 0;
    uint64_t positions = 0;
    for (const RangeRef& range : format.ranges) {
      if (const std::optional<RangeRef> inside = RangeRef::intersect(range, *used))
        positions += std::min<uint64_t>(inside->rows() * inside->cols(), kMaxPositionsPerRange);
      if (positions >= kMostReservedNumbers) break;
    }
    return std::size_t(std::min<uint64_t>({positions, kMaxStoredCellsPerFormat, kMostReservedNumbers}));
  }

  const CondFormatStats& numbers_of(std::size_t position) {
    State::Format& f = state.formats[state.formats[position].stats_owner];
    if (!f.numbers_done) {
      f.numbers_done = true;
      std::vector<double>& numbers = f.stats.numbers;
      numbers.reserve(reserve_for(sheet.cond_formats[position]));
      visit_values(sheet.cond_formats[position], [&](const Value& v) {
        if (v.is_number()) numbers.push_back(v.as_number());
      });
      std::sort(numbers.begin(), numbers.end());
      if (!numbers.empty()) {
        const double n = double(numbers.size());
        const double mean = std::accumulate(numbers.begin(), numbers.end(), 0.0) / n;
        double squares = 0;
        for (double v : numbers) squares += (v - mean) * (v - mean);
        f.stats.mean = mean;
        f.stats.deviation = std::sqrt(squares / n);
      }
    }
    return f.stats;
  }

  const CondFormatStats& texts_of(std::size_t position) {
    State::Format& f = state.formats[state.formats[position].stats_owner];
    if (!f.texts_done) {
      // Numbers are counted from their sorted list, one text per run of
      // equal numbers: a million cells of a few thousand numbers make a
      // few thousand texts, not a million.
      const std::vector<double>& numbers = numbers_of(position).numbers;
      f.texts_done = true;
      std::unordered_map<std::string, uint32_t>& counts = f.stats.text_counts;
      visit_values(sheet.cond_formats[position], [&](const Value& v) {
        if (!v.is_number()) ++counts[fold_lower(v.display_text())];
      });
      for (std::size_t i = 0; i < numbers.size();) {
        const uint64_t bits = std::bit_cast<uint64_t>(numbers[i]);
        std::size_t end = i + 1;
        while (end < numbers.size() && std::bit_cast<uint64_t>(numbers[end]) == bits) ++end;
        counts[fold_lower(Value::number(numbers[i]).display_text())] += uint32_t(end - i);
        i = end;
      }
    }
    return f.stats;
  }

  State::Format& formulas_of(std::size_t position) {
    State::Format& f = state.formats[position];
    if (!f.formulas_done) {
      f.formulas_done = true;
      const CfRule& rule = sheet.cond_formats[position].rule;
      if (const auto* c = std::get_if<cf::CellIs>(&rule)) {
        f.first.emplace(c->a);
        if (c->b) f.second.emplace(*c->b);
      } else if (const auto* e = std::get_if<cf::Expression>(&rule)) {
        f.first.emplace(e->formula);
      }
    }
    return f;
  }

  // The `i`-th threshold of the format's rule; only a formula is evaluated
  // again for each cell.
  double threshold(std::size_t position, std::size_t i, const CfValueKind& t) {
    const CondFormatStats& stats = numbers_of(position);
    if (t.type == CfValueType::Formula) return cf_threshold_value(book, sheet_index, row, col, stats, t);
    std::vector<std::optional<double>>& fixed = state.formats[position].fixed;
    if (fixed.size() <= i) fixed.resize(i + 1);
    if (!fixed[i]) fixed[i] = cf_threshold_value(book, sheet_index, row, col, stats, t);
    return *fixed[i];
  }

  bool cell_is(std::size_t position, CellRef anchor, const cf::CellIs& rule) {
    if (x.is_error()) return false;
    State::Format& f = formulas_of(position);
    const Value a = f.first->evaluate(host(), sheet_index, anchor, row, col);
    const auto order = Value::compare(x, a);
    switch (rule.op) {
      case CompareOp::Equal: return order == 0;
      case CompareOp::NotEqual: return order != 0;
      case CompareOp::Greater: return order > 0;
      case CompareOp::Less: return order < 0;
      case CompareOp::GreaterOrEqual: return order >= 0;
      case CompareOp::LessOrEqual: return order <= 0;
      case CompareOp::Between:
      case CompareOp::NotBetween: break;
    }
    Value lo = a;
    Value hi = f.second ? f.second->evaluate(host(), sheet_index, anchor, row, col) : Value();
    if (Value::compare(lo, hi) > 0) std::swap(lo, hi);
    const bool inside = Value::compare(x, lo) >= 0 && Value::compare(x, hi) <= 0;
    return rule.op == CompareOp::Between ? inside : !inside;
  }

  bool blank() { return x.is_empty() || trim_unicode(cell_text()).empty(); }

  bool top10(std::size_t position, const cf::Top10& rule) {
    if (!x.is_number()) return false;
    const std::vector<double>& numbers = numbers_of(position).numbers;
    if (numbers.empty()) return false;
    const uint64_t count = numbers.size();
    uint64_t n = rule.rank;
    if (rule.percent) n = std::max<uint64_t>(uint64_t(rule.rank) * count / 100, 1);
    n = std::clamp<uint64_t>(n, 1, count);
    const double v = x.as_number();
    return rule.bottom ? v <= numbers[n - 1] : v >= numbers[count - n];
  }

  bool above_average(std::size_t position, const cf::AboveAverage& rule) {
    if (!x.is_number()) return false;
    const CondFormatStats& s = numbers_of(position);
    const double spread = double(rule.std_dev) * s.deviation;
    const double t = rule.below ? s.mean - spread : s.mean + spread;
    const double v = x.as_number();
    if (rule.equal && v == t) return true;
    return rule.below ? v < t : v > t;
  }

  bool counted(std::size_t position, bool duplicate) {
    if (x.is_empty()) return false;
    const auto& counts = texts_of(position).text_counts;
    const auto count_of_text = [&]() -> uint32_t {
      const auto it = counts.find(cell_lower());
      return it == counts.end() ? 0 : it->second;
    };
    uint32_t n = 0;
    if (x.is_number()) {
      auto& memo = state.formats[state.formats[position].stats_owner].number_counts;
      const auto [it, added] = memo.try_emplace(std::bit_cast<uint64_t>(x.as_number()), 0);
      if (added) it->second = count_of_text();
      n = it->second;
    } else {
      n = count_of_text();
    }
    return duplicate ? n >= 2 : n == 1;
  }

  bool time_period(const cf::TimePeriod& rule) {
    if (!x.is_number()) return false;
    if (!state.today) state.today = read_today(state.now, date1904());
    return time_period_matches(rule.period, *state.today, date1904(), x.as_number());
  }

  void color_scale(std::size_t position, const cf::ColorScale& rule) {
    if (result.color_scale || !x.is_number()) return;
    const double v = x.as_number();
    Rgb8 out = kWhite;
    const auto stop = [&](std::size_t i) {
      return std::pair{threshold(position, i, rule.stops[i].first), rgb_or(rule.stops[i].second, book.theme, kWhite)};
    };
    if (rule.stops.size() == 2) {
      const auto [lo, a] = stop(0);
      const auto [hi, b] = stop(1);
      out = blend(a, b, hi > lo ? (v - lo) / (hi - lo) : 0.0);
    } else if (rule.stops.size() == 3) {
      const auto [lo, a] = stop(0);
      const auto [mid, m] = stop(1);
      const auto [hi, b] = stop(2);
      if (v <= mid) {
        out = blend(a, m, mid > lo ? (v - lo) / (mid - lo) : 0.0);
      } else {
        out = blend(m, b, hi > mid ? (v - mid) / (hi - mid) : 1.0);
      }
    }
    result.color_scale = out;
    took = true;
  }

  void data_bar(std::size_t position, const cf::DataBar& rule) {
    if (result.data_bar || !x.is_number()) return;
    const double lo = std::min(0.0, threshold(position, 0, rule.min));
    const double hi = threshold(position, 1, rule.max);
    const double f = hi > lo ? std::clamp((x.as_number() - lo) / (hi - lo), 0.0, 1.0) : 1.0;
    const float length = f > 0 ? 0.1f + 0.9f * float(f) : 0.0f;
    const Rgb8 color = rgb_or(rule.color, book.theme, kDefaultBarColor);
    result.data_bar = CfDataBar{length, color, rule.gradient};
    if (!rule.show_value) result.hide_value = true;
    took = true;
  }

  void icon_set(std::size_t position, const cf::IconSet& rule) {
    if (result.icon || !x.is_number()) return;
    const uint32_t n = icon_set_size(rule.set);
    std::vector<CfValueKind> defaults;
    std::span<const CfValueKind> used;
    if (rule.thresholds.size() == n) {
      used = std::span(rule.thresholds).subspan(1);
    } else if (rule.thresholds.size() + 1 == n) {
      used = rule.thresholds;
    } else {
      defaults = default_icon_thresholds(rule.set);
      used = std::span(defaults).subspan(std::min<std::size_t>(1, defaults.size()));
    }
    const double v = x.as_number();
    int64_t index = 0;
    for (std::size_t i = 0; i < used.size(); ++i) index += threshold(position, i, used[i]) <= v ? 1 : 0;
    if (rule.reverse) index = std::max<int64_t>(int64_t(n) - 1 - index, 0);
    index = std::min<int64_t>(index, int64_t(n) - 1);
    result.icon = CfIcon{rule.set, uint32_t(index)};
    if (!rule.show_value) result.hide_value = true;
    took = true;
  }

  // Whether the format's rule matched with a style (the caller combines it);
  // colour scales, data bars and icon sets record themselves and answer no.
  bool matches(std::size_t position, const CondFormat& format) {
    const CellRef anchor = format.ranges.front().start;
    return std::visit(
        [&](const auto& rule) -> bool {
          using R = std::decay_t<decltype(rule)>;
          if constexpr (std::is_same_v<R, cf::CellIs>) {
            return cell_is(position, anchor, rule);
          } else if constexpr (std::is_same_v<R, cf::Expression>) {
            const Value v = formulas_of(position).first->evaluate(host(), sheet_index, anchor, row, col);
            const auto b = v.to_bool();
            return b && *b;
          } else if constexpr (std::is_same_v<R, cf::ContainsText>) {
            return cell_lower().find(fold_lower(rule.text)) != std::string::npos;
          } else if constexpr (std::is_same_v<R, cf::NotContainsText>) {
            return cell_lower().find(fold_lower(rule.text)) == std::string::npos;
          } else if constexpr (std::is_same_v<R, cf::BeginsWith>) {
            return cell_lower().starts_with(fold_lower(rule.text));
          } else if constexpr (std::is_same_v<R, cf::EndsWith>) {
            return cell_lower().ends_with(fold_lower(rule.text));
          } else if constexpr (std::is_same_v<R, cf::Top10>) {
            return top10(position, rule);
          } else if constexpr (std::is_same_v<R, cf::AboveAverage>) {
            return above_average(position, rule);
          } else if constexpr (std::is_same_v<R, cf::TimePeriod>) {
            return time_period(rule);
          } else if constexpr (std::is_same_v<R, cf::ColorScale>) {
            color_scale(position, rule);
            return false;
          } else if constexpr (std::is_same_v<R, cf::DataBar>) {
            data_bar(position, rule);
            return false;
          } else if constexpr (std::is_same_v<R, cf::IconSet>) {
            icon_set(position, rule);
            return false;
          } else if constexpr (std::is_same_v<R, cf::Blanks>) {
            return blank();
          } else if constexpr (std::is_same_v<R, cf::NoBlanks>) {
            return !blank();
          } else if constexpr (std::is_same_v<R, cf::Errors>) {
            return x.is_error();
          } else if constexpr (std::is_same_v<R, cf::NoErrors>) {
            return !x.is_error();
          } else if constexpr (std::is_same_v<R, cf::Duplicate>) {
            return counted(position, true);
          } else {
            static_assert(std::is_same_v<R, cf::Unique>);
            return counted(position, false);
          }
        },
        format.rule);
  }
};

std::optional<CondFormatResult> evaluate_cell_conditional_formats(CondFormatStatsCache& cache,
                                                                  const Workbook& workbook, std::size_t sheet_index,
                                                                  uint32_t row, uint32_t col) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || sheet->cond_formats.empty()) return std::nullopt;
  CfEvaluation::State& state = CfEvaluation::prepare(cache, workbook, sheet_index, *sheet);
  const CellRef cell{row, col};
  std::optional<CfEvaluation> eval;
  for (const std::size_t position : state.order) {
    if (!state.formats[position].bounds.contains(cell)) continue;
    const CondFormat& format = sheet->cond_formats[position];
    if (!cond_format_contains(format, cell)) continue;
    if (!eval) eval.emplace(CfEvaluation{workbook, sheet_index, *sheet, state, row, col, sheet->value_at(row, col)});
    if (!eval->matches(position, format)) continue;
    const Style* style = rule_style(format.rule);
    if (style == nullptr) continue;
    combine_style(eval->result.style, *style);
    eval->took = true;
    if (format.stop_if_true) break;
  }
  if (!eval || !eval->took) return std::nullopt;
  return std::move(eval->result);
}

FormulaExpr relocate_formula_tree(FormulaExpr tree, CellRef anchor, CellRef target, bool wrapping) {
  const int64_t rows = int64_t(target.row) - int64_t(anchor.row);
  const int64_t cols = int64_t(target.col) - int64_t(anchor.col);
  return wrapping ? shift_references_wrapping(std::move(tree), rows, cols) : shift_references(std::move(tree), rows, cols);
}

std::string relocate_formula_text(std::string_view formula, CellRef anchor, CellRef target) {
  if (anchor == target) return std::string(formula);
  auto tree = parse_formula(without_leading_equals(formula));
  if (!tree) return std::string(formula);
  return formula_to_text(relocate_formula_tree(std::move(*tree), anchor, target));
}

double cf_threshold_value(const Workbook& workbook, std::size_t sheet, uint32_t row, uint32_t col,
                          const CondFormatStats& stats, const CfValueKind& threshold) {
  const std::vector<double>& n = stats.numbers;
  const double lowest = n.empty() ? 0.0 : n.front();
  const double highest = n.empty() ? 0.0 : n.back();
  switch (threshold.type) {
    case CfValueType::Min: return lowest;
    case CfValueType::Max: return highest;
    case CfValueType::Number: return threshold.number;
    case CfValueType::Percent: return lowest + (highest - lowest) * threshold.number / 100;
    case CfValueType::Percentile: {
      if (n.empty()) return 0;
      // A NaN share reads as 0 rather than indexing with it.
      const double share = std::clamp(std::isnan(threshold.number) ? 0.0 : threshold.number / 100, 0.0, 1.0);
      const double k = double(n.size() - 1) * share;
      const std::size_t below = std::size_t(std::floor(k));
      const std::size_t above = std::size_t(std::ceil(k));
      return n[below] + (n[above] - n[below]) * (k - double(below));
    }
    case CfValueType::Formula: {
      const Value v = evaluate_formula_text(workbook, sheet, row, col, threshold.formula);
      return v.is_number() ? v.as_number() : 0.0;
    }
  }
  return 0;
}

}  // namespace tavix
