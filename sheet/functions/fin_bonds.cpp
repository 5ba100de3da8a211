// Coupon bonds: PRICE, YIELD, DURATION and MDURATION.
//
// Settlement is placed in the coupon schedule laid back from maturity; the
// clean price discounts every remaining coupon and the redemption by the
// fraction of a period to the next coupon date. YIELD inverts PRICE by
// bracketing and exactly 200 bisection steps.
#include <cmath>

#include "sheet/functions/detail/fin_impl.h"

namespace tavix::fin {

namespace {

struct BondContext {
  double n = 0;    // coupons remaining
  double e = 0;    // days in the coupon period holding settlement
  double a = 0;    // days from the previous coupon date to settlement
  double dsc = 0;  // days from settlement to the next coupon date
  int frequency = 1;
};

FnResult<BondContext> bond_context(const Calendar& cal, int basis, int64_t settlement,
                                   int64_t maturity, int frequency) noexcept {
  TAVIX_TRY(cs, coupon_schedule(cal, settlement, maturity, frequency));
  BondContext b;
  b.n = double(cs.remaining);
  b.frequency = frequency;
  b.e = period_length(basis, frequency, cs.previous, cs.next);
  TAVIX_TRY(a, cal.days_by_basis(basis, cs.previous, settlement));
  b.a = a;
  b.dsc = (basis == 0 || basis == 4) ? 360.0 / frequency - a : double(cs.next - settlement);
  if (b.e <= 0) return std::unexpected(CellError::Num);
  return b;
}

// The compound formula, whatever the number of coupons (YIELD's search uses
// it throughout).
double compound_price(const BondContext& b, double rate, double yld, double redemption) noexcept {
  const double coupon = 100 * rate / b.frequency;
  const double v = 1 + yld / b.frequency;
  const double lead = b.dsc / b.e;
  double price = redemption / std::pow(v, b.n - 1 + lead);
  for (double k = 1; k <= b.n; k += 1) price += coupon / std::pow(v, k - 1 + lead);
  return price - coupon * b.a / b.e;
}

double bond_price(const BondContext& b, double rate, double yld, double redemption) noexcept {
  if (b.n == 1) {
    // One coupon left: simple interest over the last period.
    const double coupon = 100 * rate / b.frequency;
    return (redemption + coupon) / (1 + yld * (b.dsc / b.e) / b.frequency) - coupon * b.a / b.e;
  }
  return compound_price(b, rate, yld, redemption);
}

struct BondArgs {
  BondContext context;
  double rate = 0;
  double fourth = 0;  // yld or pr
  double redemption = 0;
};

// settlement, maturity, rate, yld or pr, redemption, frequency, basis.
FnResult<BondArgs> read_bond_args(Args args, const EvalContext& ctx, bool price_given) {
  TAVIX_TRY(settlement, read_date(args, 0, ctx));
  TAVIX_TRY(maturity, read_date(args, 1, ctx));
  TAVIX_TRY(t, read_coupon_terms(args, 2));
  if (price_given ? t.given <= 0 : t.given < 0) return std::unexpected(CellError::Num);
  TAVIX_TRY(b, bond_context(calendar_of(ctx), t.basis, settlement, maturity, t.frequency));
  return BondArgs{b, t.rate, t.given, t.redemption};
}

struct Duration {
  double years = 0;  // Macaulay duration
  double yld = 0;
  int frequency = 1;
};

FnResult<Duration> duration(Args args, const EvalContext& ctx) {
  TAVIX_TRY(settlement, read_date(args, 0, ctx));
  TAVIX_TRY(maturity, read_date(args, 1, ctx));
  TAVIX_TRY(coupon_rate, arg_number(args, 2));
  TAVIX_TRY(yld, arg_number(args, 3));
  TAVIX_TRY(frequency, read_frequency(args, 4));
  TAVIX_TRY(basis, read_basis(args, 5));
  if (coupon_rate < 0 || yld < 0) return std::unexpected(CellError::Num);
  TAVIX_TRY(b, bond_context(calendar_of(ctx), basis, settlement, maturity, frequency));
  const double v = 1 + yld / frequency;
  const double coupon = 100 * coupon_rate / frequency;
  double value = 0, weighted = 0;
  for (double k = 1; k <= b.n; k += 1) {
    const double t = k - 1 + b.dsc / b.e;
    const double flow = k == b.n ? coupon + 100 : coupon;
    const double present = flow / std::pow(v, t);
    value += present;
    weighted += t * present;
  }
  if (value == 0) return std::unexpected(CellError::Num);
  return Duration{weighted / value / frequency, yld, frequency};
}

}  // namespace

Value fn_price(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_bond_args(args, ctx, false));
  return finish_result(bond_price(a.context, a.rate, a.fourth, a.redemption));
}

Value fn_yield(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_bond_args(args, ctx, true));
  const BondContext& b = a.context;
  const double pr = a.fourth;
  if (b.n == 1) {
    const double c = a.rate / b.frequency;
    const double x = b.a / b.e;
    const double paid = pr / 100 + x * c;
    return finish_result(((a.redemption / 100 + c) - paid) / paid * b.frequency * b.e / b.dsc);
  }
  auto price_at = [&](double y) { return compound_price(b, a.rate, y, a.redemption); };
  return finish_result(bisect_yield(price_at, pr, b.frequency));
}

Value fn_duration(Args args, EvalContext& ctx) {
  TAVIX_TRY(d, duration(args, ctx));
  return finish_result(d.years);
}

Value fn_mduration(Args args, EvalContext& ctx) {
  TAVIX_TRY(d, duration(args, ctx));
  return finish_result(d.years / (1 + d.yld / d.frequency));
}

}  // namespace tavix::fin
