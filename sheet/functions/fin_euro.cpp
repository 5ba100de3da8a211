// Euro conversion at the fixed rates, and fractional price notation
// (DOLLARDE, DOLLARFR: 1.02 in sixteenths is 1 + 2/16).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "sheet/core/text.h"
#include "sheet/functions/detail/fin_impl.h"

namespace tavix::fin {

namespace {

struct EuroRate {
  std::string_view code;
  double per_euro;
  int decimals;  // of amounts in the currency
};

constexpr EuroRate kEuroRates[] = {
    {"BEF", 40.3399, 0},  {"LUF", 40.3399, 0},  {"DEM", 1.95583, 2}, {"ESP", 166.386, 0},
    {"FRF", 6.55957, 2},  {"IEP", 0.787564, 2}, {"ITL", 1936.27, 0}, {"NLG", 2.20371, 2},
    {"ATS", 13.7603, 2},  {"PTE", 200.482, 0},  {"FIM", 5.94573, 2}, {"GRD", 340.75, 0},
    {"SIT", 239.64, 2},   {"EUR", 1, 2},
};

FnResult<const EuroRate*> euro_rate(Args args, size_t i) {
  TAVIX_TRY(text, arg_text(args, i));
  const std::string_view code = trim_unicode(text);
  for (const EuroRate& r : kEuroRates) {
    if (equals_ascii_caseless(r.code, code)) return &r;
  }
  return std::unexpected(CellError::Value);
}

// The price and the fraction of DOLLARDE and DOLLARFR: the whole part i, the
// fraction f and the smallest power of ten p not below f.
struct FractionArgs {
  double price, whole, f, p;
};

FnResult<FractionArgs> read_fraction_args(Args args) noexcept {
  TAVIX_TRY(price, arg_number(args, 0));
  TAVIX_TRY(fraction, arg_number(args, 1));
  const double f = std::trunc(fraction);
  if (f < 0) return std::unexpected(CellError::Num);
  if (f < 1) return std::unexpected(CellError::Div0);
  // Multiplying up avoids log10's rounding at exact powers of ten.
  double p = 1;
  while (p < f) p *= 10;
  return FractionArgs{price, std::trunc(price), f, p};
}

}  // namespace

Value fn_euroconvert(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(source, euro_rate(args, 1));
  TAVIX_TRY(target, euro_rate(args, 2));
  TAVIX_TRY(full_precision, arg_bool_or(args, 3, false));
  std::optional<int64_t> triangulation;
  if (args.size() >= 5 && !(args[4].value.is_empty() && !args[4].from_reference)) {
    TAVIX_TRY(digits, arg_number(args, 4));
    const double t = std::trunc(digits);
    if (t < 3) return Value::error(CellError::Value);
    triangulation = static_cast<int64_t>(std::min(t, 17.0));
  }
  if (source == target) return finish_result(number);
  double euros = number / source->per_euro;
  if (triangulation && source->code != "EUR") euros = round_significant(*triangulation, euros);
  double amount = euros * target->per_euro;
  if (!full_precision) amount = round_decimal(target->decimals, amount);
  return finish_result(amount);
}

Value fn_dollarde(Args args, EvalContext&) {
  TAVIX_TRY(a, read_fraction_args(args));
  return finish_result(a.whole + (a.price - a.whole) * a.p / a.f);
}

Value fn_dollarfr(Args args, EvalContext&) {
  TAVIX_TRY(a, read_fraction_args(args));
  return finish_result(a.whole + (a.price - a.whole) * a.f / a.p);
}

}  // namespace tavix::fin
