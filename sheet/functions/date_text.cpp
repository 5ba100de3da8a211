// Dates and times written as text: DATEVALUE and TIMEVALUE.
//
// Neither parses text itself: both hand it to parse_cell_input, the
// recognition of what a user types into a cell, and accept the answer only
// when that recognition formatted it as a date or a time. A text without a
// year ("15-Jan") takes the year of the local clock there.
#include <cmath>
#include <string_view>

#include "sheet/core/conventions.h"
#include "sheet/core/input.h"
#include "sheet/functions/detail/date_impl.h"

namespace tavix::dates {

namespace {

struct DateTimeText {
  double number = 0;
  std::string_view format;
};

FnResult<DateTimeText> read_date_time_text(Args args, const EvalContext& ctx) {
  if (args.empty()) return std::unexpected(CellError::Value);
  const Value& v = args[0].value;
  if (v.is_error()) return std::unexpected(v.as_error());
  if (!v.is_text()) return std::unexpected(CellError::Value);
  // An Italian date is read day first ("02/03/2027" is 2 March), as typed.
  std::optional<std::string> engine = formula_text_engine_form(v.as_text());
  if (!engine) return std::unexpected(CellError::Value);
  CellInput in = parse_cell_input(*engine, ctx.uses_1904_dates());
  const bool dated = in.format.find_first_of("dhy") != std::string_view::npos;
  if (!in.value.is_number() || !dated) return std::unexpected(CellError::Value);
  return DateTimeText{in.value.as_number(), in.format};
}

}  // namespace

Value fn_datevalue(Args args, EvalContext& ctx) {
  TAVIX_TRY(t, read_date_time_text(args, ctx));
  // A time alone ("10:30") carries only hours in its format.
  if (t.format.find_first_of("dy") == std::string_view::npos) return Value::error(CellError::Value);
  return finish_result(std::floor(t.number));
}

Value fn_timevalue(Args args, EvalContext& ctx) {
  TAVIX_TRY(t, read_date_time_text(args, ctx));
  return finish_result(t.number - std::floor(t.number));
}

}  // namespace tavix::dates
