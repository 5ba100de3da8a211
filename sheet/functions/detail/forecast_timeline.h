// Forecast timelines: the dates (or plain numbers) of a time series as step
// positions 0, 1, 2, ... and back.
//
// Two families are recognised. A numeric timeline lies on a regular grid
// (every gap a whole multiple of the smallest one, within 1e-6); a monthly
// timeline holds whole-day dates on the same day of every month, or on the
// last day of every month, a whole number of months apart. Gaps leave empty
// positions in both.
//
// The exponential-smoothing functions place every observation with
// `detect_timeline` and `timeline_position`; the forecast-sheet command
// checks its timeline column with `analyse_forecast_timeline`, finds how far
// a requested end lies with `timeline_steps_after_last` and writes the
// dates of its forecast rows with `timeline_date_at`.
//
// Calendar conversions follow the timeline's date system; in the 1900
// system February 1900 has 29 days, as that system's serial numbers count a
// 29 February 1900. Nothing here keeps state or throws.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "sheet/core/value.h"

namespace tavix {

enum class TimelineKind : uint32_t {
  MonthEnd = 0,        // every date is the last day of its month
  SameDayOfMonth = 1,  // every date has the first date's day of month
  Numeric = 2,
};

struct Timeline {
  TimelineKind kind = TimelineKind::Numeric;
  uint32_t anchor_day = 0;  // monthly kinds: the first date's day of month
  double start = 0;         // Numeric: the first value
  double step = 1;          // Numeric: the grid step (positive)
  int64_t start_month = 0;  // monthly kinds: year * 12 + month - 1 of the first date
  int64_t step_months = 1;  // monthly kinds: months per step, at least 1
  bool date1904 = false;    // the workbook's date system
};

struct ForecastTimeline {
  Timeline timeline;
  int64_t last_index = 0;  // the rounded position of the last distinct value
};

// The timeline of values sorted ascending without duplicates: fewer than 2
// values, values on neither a numeric grid nor a monthly pattern, fractional
// days in a monthly pattern, and two dates in one month give #NUM!.
std::expected<Timeline, CellError> detect_timeline(std::span<const double> sorted_distinct,
                                                    bool date1904);

// The position of x in steps, unrounded; nothing when x has no calendar
// date (monthly kinds).
std::optional<double> timeline_position(const Timeline& t, double x) noexcept;

// The timeline of values in any order: nothing when a value is not finite,
// no timeline is found, the last position is outside 0 .. 199,999, or more
// than 30% of the positions up to it are empty.
std::optional<ForecastTimeline> analyse_forecast_timeline(std::span<const double> values,
                                                          bool date1904);

// The position of x minus `last_index`, when finite.
std::optional<double> timeline_steps_after_last(const ForecastTimeline& t, double x) noexcept;

// The value (date serial) at position `last_index` + k; nothing on overflow,
// before 1900 or past the date system's last date.
std::optional<double> timeline_date_at(const ForecastTimeline& t, uint32_t k) noexcept;

}  // namespace tavix
