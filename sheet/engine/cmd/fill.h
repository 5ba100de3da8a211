// Fill, AutoFill and series: the engine side of the fill handle and of the
// Fill Down / Right / Up / Left commands and Ctrl+Enter.
//
// `autofill_range` extends a source block over a target block lane by lane
// (a column of the source for a vertical fill, a row for a horizontal one):
// each lane is described once (`detect_fill_series`: a number trend, dates
// by months, names from a list, texts with a running number, or nothing)
// and continued, or repeated in cycles running away from the source. Every
// target cell is computed first into one list of writes; the sheet is then
// written once, in one edit session, so a fill lands whole or not at all.
//
// Numbers computed by a series are rounded to 15 significant digits; -0 is
// written as 0 and a non-finite result as #NUM!.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/cell_store.h"
#include "sheet/model/workbook.h"

namespace tavix {

// The most cells one AutoFill or direction fill covers, and one range of
// `range.fill`.
inline constexpr uint64_t kMaxAutoFillCells = 5'000'000;
inline constexpr uint64_t kMaxRangeFillCells = 2'000'000;

enum class FillMode : uint8_t { Series, Alternate, Copy, Formats, Values };
// "series", "alternate", "copy", "formats", "values"; anything else Series.
FillMode fill_mode_from_text(std::string_view text) noexcept;

struct FillNone {};
struct FillLinear {
  double last = 0;
  double first = 0;
  double step = 0;
};
struct FillTextNumber {
  std::string prefix;
  std::string suffix;
  int64_t last = 0;
  int64_t first = 0;
  int64_t step = 0;
  uint64_t width = 1;  // zero-padded digit count; 1 pads nothing
};
struct FillNameList {
  std::vector<std::string> entries;
  int64_t last = 0;
  int64_t first = 0;
  int64_t step = 0;
  bool upper = false;
  bool lower = false;
  // The first text begins with a capital (and is not all capitals): each
  // entry does too, also from a list kept in lower case.
  bool capital = false;
};
struct FillMonthStep {
  double last = 0;
  double first = 0;
  int64_t months = 0;
};
// How one lane continues; the last values belong to the source cell
// farthest along the lane, the first values to the lane's first cell.
using FillSeries = std::variant<FillNone, FillLinear, FillTextNumber, FillNameList, FillMonthStep>;

struct TextNumberParts {
  std::string prefix;
  std::string suffix;
  int64_t number = 0;
  uint64_t width = 1;
};
// The text split around its last run of ASCII digits; none without one or
// when the run leaves the 64-bit range.
std::optional<TextNumberParts> split_text_number(std::string_view text);

// Calendar months added to a date serial (the day lowered to the new
// month's length, the time of day dropped); none outside the calendar.
std::optional<double> add_months(DateSystem system, int64_t months, double serial) noexcept;

// One source position of a lane; no cell counts as empty with style 0.
struct FillSourceCell {
  uint32_t row = 0;
  uint32_t col = 0;
  std::optional<Cell> cell;
};

// What series the lane's cells form (see the header comment).
FillSeries detect_fill_series(std::span<const FillSourceCell> cells,
                              std::span<const std::vector<std::string>> custom_lists, DateSystem system,
                              std::string_view first_format,
                              std::span<const std::vector<std::string>> first_lists = {});

// The value a description gives m steps on (forwards) or back; none when
// it gives no value (the caller copies the source value).
std::optional<Value> continue_series(const FillSeries& series, int64_t m, bool forwards, DateSystem system);

// Fills `target` from `source` on the session's sheet. `first_lists` are
// name lists the caller's language adds (its day and month names), tried
// before the built-in and the custom ones.
std::expected<void, std::string> autofill_range(EditSession& session, std::size_t sheet, RangeRef source,
                                                RangeRef target, FillMode mode,
                                                std::span<const std::vector<std::string>> first_lists = {});

// The Series command's engine: each lane (row or column) of the range that
// starts with a number continues by `step` ("linear", "growth" or "date"
// with unit "day", "weekday", "month" or "year"), up to `stop` when given.
std::expected<void, std::string> fill_series_range(EditSession& session, std::size_t sheet, RangeRef range,
                                                   bool by_rows, std::string_view type, double step,
                                                   std::optional<double> stop, std::string_view date_unit);

CommandResult autofill_command(EngineState& state, const JsonValue& params);
CommandResult fill_down_command(EngineState& state, const JsonValue& params);
CommandResult fill_right_command(EngineState& state, const JsonValue& params);
CommandResult fill_up_command(EngineState& state, const JsonValue& params);
CommandResult fill_left_command(EngineState& state, const JsonValue& params);
CommandResult fill_series_command(EngineState& state, const JsonValue& params);
CommandResult range_fill_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
