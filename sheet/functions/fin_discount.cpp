// Securities without periodic coupons and accrued interest: DISC,
// PRICEDISC, YIELDDISC, INTRATE, RECEIVED, the three Treasury-bill
// functions, PRICEMAT, YIELDMAT, ACCRINTM and ACCRINT.
#include <algorithm>
#include <cmath>

#include "sheet/functions/detail/fin_impl.h"

namespace tavix::fin {

namespace {

// ---- Discounted paper -----------------------------------------------------------

struct DiscountArgs {
  double first = 0;   // pr, investment or discount
  double second = 0;  // redemption or discount
  double years = 0;   // T = DSM / B
};

// Shared by the five discount functions, which each give `first` and `second` their own meaning.
// Both must be positive, so either can be used as a divisor.
FnResult<DiscountArgs> discount_security_args(Args args, const EvalContext& ctx) {
  const Calendar cal = calendar_of(ctx);
  TAVIX_TRY(settlement, read_date(args, 0, ctx));
  TAVIX_TRY(maturity, read_date(args, 1, ctx));
  TAVIX_TRY(first, arg_number(args, 2));
  TAVIX_TRY(second, arg_number(args, 3));
  TAVIX_TRY(basis, read_basis(args, 4));
  if (maturity <= settlement || first <= 0 || second <= 0) return std::unexpected(CellError::Num);
  TAVIX_TRY(dsm, cal.days_by_basis(basis, settlement, maturity));
  // 360 stands for bases 0, 2 and 4; only bases 1 and 3 replace it.
  double year = 360;
  if (basis == 3) {
    year = 365;
  } else if (basis == 1) {
    // The year of settlement decides, whatever year maturity falls in.
    TAVIX_TRY(p, cal.parts(settlement));
    year = is_leap_year(p.year) ? 366 : 365;
  }
  return DiscountArgs{first, second, dsm / year};
}

// ---- Treasury bills ---------------------------------------------------------------

struct BillArgs {
  double days = 0;  // actual days from settlement to maturity
  // The discount rate for TBILLPRICE and TBILLEQ, the price for TBILLYIELD.
  double third = 0;
};

FnResult<BillArgs> tbill_args(Args args, const EvalContext& ctx) {
  const Calendar cal = calendar_of(ctx);
  TAVIX_TRY(settlement, read_date(args, 0, ctx));
  TAVIX_TRY(maturity, read_date(args, 1, ctx));
  TAVIX_TRY(third, arg_number(args, 2));
  if (settlement >= maturity || third <= 0) return std::unexpected(CellError::Num);
  // At most one year: the same month and day a year on, 29 February
  // becoming 28 February.
  TAVIX_TRY(p, cal.parts(settlement));
  // The limit date itself is allowed. A settlement in year 9999 fails here, because serial()
  // accepts no later year.
  TAVIX_TRY(limit, cal.serial(p.year + 1, p.month, std::min(p.day, month_length(p.year + 1, p.month))));
  if (maturity > limit) return std::unexpected(CellError::Num);
  return BillArgs{double(maturity - settlement), third};
}

// ---- Interest at maturity ---------------------------------------------------------

struct MaturityArgs {
  double issue_to_maturity = 0;       // A
  double settlement_to_maturity = 0;  // S
  double issue_to_settlement = 0;     // I
  double rate = 0;
  double fifth = 0;  // yld or pr
};

// A rate or fifth argument of 0 passes here; YIELDMAT, for which the fifth is a price, refuses 0
// itself.
FnResult<MaturityArgs> maturity_year_fractions(Args args, const EvalContext& ctx) {
  const Calendar cal = calendar_of(ctx);
  TAVIX_TRY(settlement, read_date(args, 0, ctx));
  TAVIX_TRY(maturity, read_date(args, 1, ctx));
  TAVIX_TRY(issue, read_date(args, 2, ctx));
  TAVIX_TRY(rate, arg_number(args, 3));
  TAVIX_TRY(fifth, arg_number(args, 4));
  TAVIX_TRY(basis, read_basis(args, 5));
  if (settlement >= maturity || issue >= settlement || rate < 0 || fifth < 0) {
    return std::unexpected(CellError::Num);
  }
  TAVIX_TRY(a, cal.year_fraction_by_basis(basis, issue, maturity));
  TAVIX_TRY(s, cal.year_fraction_by_basis(basis, settlement, maturity));
  TAVIX_TRY(i, cal.year_fraction_by_basis(basis, issue, settlement));
  return MaturityArgs{a, s, i, rate, fifth};
}

// ---- Accrued interest -------------------------------------------------------------

// The quasi-coupon dates q(k) laid k periods from the first interest date,
// backwards for negative k.
struct QuasiCoupons {
  Calendar cal;
  Ymd first;
  int64_t first_serial = 0;
  int64_t months = 12;
  int frequency = 1;
  // Set when the first interest date ends its month; every date of the schedule then falls on a
  // month end.
  bool end_of_month = false;

  // Each date is shifted from the first one, not from its neighbour, so a day cut in a short month
  // comes back: from 30 August at six months, k = 1 falls at the end of February and k = 2 on 30
  // August again.
  FnResult<int64_t> at(int64_t k) const noexcept {
    return cal.add_months_eom(first.year, first.month, first.day, k * months, end_of_month);
  }
};

// The index k of the regular period that holds x: q(k) <= x < q(k + 1).
FnResult<int64_t> coupon_period_index(const QuasiCoupons& q, int64_t x) noexcept {
  // The floor also rounds down before the first date: for x 90 days earlier at frequency 2 the
  // estimate is -0.49, so k starts at -1. The clamp bounds the starting index before the walk.
  double estimate = std::floor(double(x - q.first_serial) / 365.25 * q.frequency);
  int64_t k = static_cast<int64_t>(std::clamp(estimate, -200'000.0, 200'000.0));
  int64_t steps = 0;
  // Steps back until q(k) <= x. The step count is shared with the loop below, so the limit covers
  // both directions together.
  for (;;) {
    TAVIX_TRY(at, q.at(k));
    if (at <= x) break;
    if (++steps > 400'001) return std::unexpected(CellError::Num);
    --k;
  }
  // Moves forward only when the next date is still at or before x, so q(k) <= x keeps holding. An
  // x that falls on a coupon date belongs to the period it opens.
  for (;;) {
    TAVIX_TRY(after, q.at(k + 1));
    if (after > x) break;
    if (++steps > 400'001) return std::unexpected(CellError::Num);
    ++k;
  }
  return k;
}

}  // namespace

// A price of 98, a redemption of 100 and half a year give 0.02 / 0.5 = 0.04.
Value fn_disc(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, discount_security_args(args, ctx));
  return finish_result((1 - a.first / a.second) / a.years);
}

// Here `first` is the discount rate: 100 - 0.04 * 100 * 0.5 = 98, the inverse of DISC.
Value fn_pricedisc(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, discount_security_args(args, ctx));
  return finish_result(a.second - a.first * a.second * a.years);
}

Value fn_yielddisc(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, discount_security_args(args, ctx));
  return finish_result((a.second / a.first - 1) / a.years);
}

// The same ratio as YIELDDISC written another way, with the investment in place of the price.
Value fn_intrate(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, discount_security_args(args, ctx));
  return finish_result((a.second - a.first) / a.first / a.years);
}

Value fn_received(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, discount_security_args(args, ctx));
  // `second` is the discount rate here. Once discount times years reaches 1 nothing positive is
  // left to divide by, hence the error; otherwise 98 / (1 - 0.04 * 0.5) = 100.
  const double q = 1 - a.second * a.years;
  if (q <= 0) return Value::error(CellError::Num);
  return finish_result(a.first / q);
}

Value fn_tbillprice(Args args, EvalContext& ctx) {
  TAVIX_TRY(b, tbill_args(args, ctx));
  // A discount of 0.09 over 90 days gives 100 * (1 - 0.0225) = 97.75.
  const double price = 100 * (1 - b.third * b.days / 360);
  if (price <= 0) return Value::error(CellError::Num);
  return finish_result(price);
}

Value fn_tbillyield(Args args, EvalContext& ctx) {
  TAVIX_TRY(b, tbill_args(args, ctx));
  // A price above 100 gives a negative yield, not an error.
  return finish_result((100 - b.third) / b.third * 360 / b.days);
}

Value fn_tbilleq(Args args, EvalContext& ctx) {
  TAVIX_TRY(b, tbill_args(args, ctx));
  const double discount = b.third;
  if (b.days <= 182) return finish_result(365 * discount / (360 - discount * b.days));
  // Longer bills: the bond-equivalent yield with one half-year coupon.
  const double price = 100 * (1 - discount * b.days / 360);
  // The price is a divisor in the next step, so it must be positive first.
  if (price <= 0) return Value::error(CellError::Num);
  // At least 183 days remain here, so `years` exceeds 0.5 and the final division by years - 0.5 is
  // by a positive number.
  const double years = b.days / 365;
  // The yield y solves (1 + y / 2) * (1 + (years - 0.5) * y) = 100 / price; q is the term under
  // the root of that quadratic.
  const double q = years * years - (2 * years - 1) * (1 - 100 / price);
  if (q < 0) return Value::error(CellError::Num);
  return finish_result((std::sqrt(q) - years) / (years - 0.5));
}

// Par plus all interest is discounted by simple interest, then the interest accrued to settlement
// is taken off. With A = 1, S = I = 0.5, rate 0.06 and yield 0.05 that is 106 / 1.025 - 3, about
// 100.41.
Value fn_pricemat(Args args, EvalContext& ctx) {
  TAVIX_TRY(m, maturity_year_fractions(args, ctx));
  return finish_result((100 + m.issue_to_maturity * m.rate * 100) /
                           (1 + m.settlement_to_maturity * m.fifth) -
                       m.issue_to_settlement * m.rate * 100);
}

Value fn_yieldmat(Args args, EvalContext& ctx) {
  TAVIX_TRY(m, maturity_year_fractions(args, ctx));
  // S can be 0 even though settlement precedes maturity: the 30/360 bases count no days from the
  // 30th to the 31st.
  if (m.settlement_to_maturity == 0 || m.fifth <= 0) return Value::error(CellError::Num);
  // The price with accrued interest, per unit of par; this undoes PRICEMAT, whose example price
  // leads back to 0.05.
  const double e = m.issue_to_settlement * m.rate + m.fifth / 100;
  return finish_result((1 + m.issue_to_maturity * m.rate - e) / e / m.settlement_to_maturity);
}

Value fn_accrintm(Args args, EvalContext& ctx) {
  TAVIX_TRY(issue, read_date(args, 0, ctx));
  TAVIX_TRY(settlement, read_date(args, 1, ctx));
  TAVIX_TRY(rate, arg_number(args, 2));
  TAVIX_TRY(par, read_par(args, 3));
  TAVIX_TRY(basis, read_basis(args, 4));
  if (settlement <= issue || rate <= 0 || par <= 0) return Value::error(CellError::Num);
  TAVIX_TRY(years, calendar_of(ctx).year_fraction_by_basis(basis, issue, settlement));
  return finish_result(rate * par * years);
}

Value fn_accrint(Args args, EvalContext& ctx) {
  const Calendar cal = calendar_of(ctx);
  TAVIX_TRY(issue, read_date(args, 0, ctx));
  TAVIX_TRY(first_interest, read_date(args, 1, ctx));
  TAVIX_TRY(settlement, read_date(args, 2, ctx));
  TAVIX_TRY(rate, arg_number(args, 3));
  TAVIX_TRY(par, read_par(args, 4));
  TAVIX_TRY(frequency, read_frequency(args, 5));
  TAVIX_TRY(basis, read_basis(args, 6));
  TAVIX_TRY(from_issue, arg_bool_or(args, 7, true));
  if (issue >= settlement || rate <= 0 || par <= 0) return Value::error(CellError::Num);

  TAVIX_TRY(fi, cal.parts(first_interest));
  const QuasiCoupons q{cal,       fi, first_interest, 12 / frequency, frequency,
                       fi.day == month_length(fi.year, fi.month)};
  int64_t start = issue;
  // Accrual starts at the last coupon date only if the flag is false and the first interest date
  // has passed; otherwise the flag has no effect. If settlement is itself a coupon date, start
  // equals settlement and the result is 0.
  if (first_interest < settlement && !from_issue) {
    TAVIX_TRY(ks, coupon_period_index(q, settlement));
    TAVIX_TRY(last_coupon, q.at(ks));
    start = last_coupon;
  }
  TAVIX_TRY(k0, coupon_period_index(q, start));
  double sum = 0;
  // Adds up the covered share of each period. Issue 15 January, first interest 15 May and
  // settlement 15 August 2024 at frequency 2, basis 0 give 120 / 180 + 90 / 180; at rate 0.06 and
  // par 1000 that is 30 * 1.1667 = 35.
  for (int64_t k = k0; k <= k0 + 100'000; ++k) {
    TAVIX_TRY(ps, q.at(k));
    // The successful way out: the first period that begins at or after settlement adds nothing.
    if (settlement <= ps) return finish_result(par * rate / frequency * sum);
    TAVIX_TRY(pe, q.at(k + 1));
    // The period is clipped to the accrual span, which shortens the first and last ones.
    const int64_t lo = std::max(ps, start);
    const int64_t hi = std::min(pe, settlement);
    if (hi > lo) {
      TAVIX_TRY(days, cal.days_by_basis(basis, lo, hi));
      sum += days / period_length(basis, frequency, ps, pe);
    }
  }
  // Reached only when 100,001 periods have not got as far as settlement.
  return Value::error(CellError::Num);
}

}  // namespace tavix::fin
