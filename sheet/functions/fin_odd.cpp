// Securities with an odd first or last period: ODDFPRICE, ODDFYIELD,
// ODDLPRICE and ODDLYIELD.
//
// The irregular period is measured in quasi-coupon periods, regular periods
// laid back from the first coupon date or forward from the last interest
// date; each day count is divided by the length of its own quasi-period.
// Both walks stop after 40,000 quasi-periods.
#include <algorithm>
#include <cmath>

#include "sheet/functions/detail/fin_impl.h"

namespace tavix::fin {

namespace {

// Prices securities whose first or last coupon period is irregular, and finds their yields. One
// reader per family takes the arguments, has the date order checked and reduces the calendar to a
// few sums counted in quasi-periods. The price and yield formulas then work on those numbers alone
// and never return to the dates. The odd-first yield is searched by repricing, while the odd-last
// yield inverts its price formula directly. The first step that fails ends the calculation with
// its error.
constexpr int kMaxQuasiPeriods = 40'000;

struct OddFirst {
  double n = 0;      // regular coupons from the first coupon date to maturity
  double k = 0;      // whole quasi-periods from settlement's one to the first coupon
  double dscn = 0;   // settlement to the end of its quasi-period, in periods
  double sum_dc = 0;  // the odd period's days after issue, in periods
  double sum_a = 0;   // its days between issue and settlement, in periods
  int frequency = 1;
};

// Walks back from the first coupon until a quasi-period reaches the issue date, adding up each
// period's share. With 180-day periods, issue 240 days and settlement 200 days before the first
// coupon, sum_dc is 1 + 60/180 = 1.333, sum_a is 40/180 = 0.222, k is 1 and dscn is 20/180 =
// 0.111.
FnResult<OddFirst> odd_first_context(const Calendar& cal, int basis, int64_t settlement,
                                     int64_t maturity, int64_t issue, int64_t first_coupon,
                                     int frequency) noexcept {
  if (!(settlement > issue && maturity > first_coupon && first_coupon > settlement)) {
    return std::unexpected(CellError::Num);
  }
  TAVIX_TRY(dates, period_dates(cal, first_coupon, frequency));
  auto q = [&](int64_t j) { return dates.at(-j); };
  OddFirst out;
  out.frequency = frequency;
  bool settlement_met = false;
  for (int64_t j = 0;; ++j) {
    if (j >= kMaxQuasiPeriods) return std::unexpected(CellError::Num);
    TAVIX_TRY(ps, q(j + 1));
    TAVIX_TRY(pe, q(j));
    const double nl = period_length(basis, frequency, ps, pe);
    // The length divides every day count below, so an empty period must end the walk here.
    if (nl <= 0) return std::unexpected(CellError::Num);
    const int64_t lo = std::max(ps, issue);
    double dc = 0;
    if (pe > lo) {
      TAVIX_TRY(d, cal.days_by_basis(basis, lo, pe));
      dc = d;
    }
    const int64_t hi = std::min(settlement, pe);
    double a = 0;
    if (hi > lo) {
      TAVIX_TRY(d, cal.days_by_basis(basis, lo, hi));
      a = d;
    }
    out.sum_dc += dc / nl;
    out.sum_a += a / nl;
    // Half-open test: a settlement on a boundary belongs to the period that starts there, so no
    // two periods can both claim it.
    if (ps <= settlement && settlement < pe) {
      TAVIX_TRY(d, cal.days_by_basis(basis, settlement, pe));
      out.k = double(j);
      out.dscn = d / nl;
      settlement_met = true;
    }
    if (issue >= ps) break;
  }
  if (!settlement_met) return std::unexpected(CellError::Num);
  // The first coupon date takes the place of settlement, because the odd first coupon is priced
  // separately and must not be counted in n.
  TAVIX_TRY(cs, coupon_schedule(cal, first_coupon, maturity, frequency));
  out.n = double(cs.remaining);
  return out;
}

double odd_first_price(const OddFirst& o, double rate, double yld, double redemption) noexcept {
  const double coupon = 100 * rate / o.frequency;
  const double v = 1 + yld / o.frequency;
  const double t = o.k + o.dscn;
  double price = redemption / std::pow(v, o.n + t);
  price += coupon * o.sum_dc / std::pow(v, t);
  for (double j = 1; j <= o.n; j += 1) price += coupon / std::pow(v, t + j);
  return price - coupon * o.sum_a;
}

struct OddFirstArgs {
  OddFirst context;
  double rate = 0;
  double sixth = 0;  // yld or pr
  double redemption = 0;
};

FnResult<OddFirstArgs> read_odd_first(Args args, const EvalContext& ctx) {
  TAVIX_TRY(settlement, read_date(args, 0, ctx));
  TAVIX_TRY(maturity, read_date(args, 1, ctx));
  TAVIX_TRY(issue, read_date(args, 2, ctx));
  TAVIX_TRY(first_coupon, read_date(args, 3, ctx));
  TAVIX_TRY(t, read_coupon_terms(args, 4));
  TAVIX_TRY(o, odd_first_context(calendar_of(ctx), t.basis, settlement, maturity, issue,
                                 first_coupon, t.frequency));
  return OddFirstArgs{o, t.rate, t.given, t.redemption};
}

// Quasi-periods from last interest to maturity (sum_dc), from last interest to settlement (sum_a)
// and from settlement to maturity (sum_dsc).
struct OddLast {
  double sum_dc = 0;
  double sum_a = 0;
  double sum_dsc = 0;
};

FnResult<OddLast> odd_last_sums(const Calendar& cal, int basis, int64_t settlement,
                                int64_t maturity, int64_t last_interest, int frequency) noexcept {
  if (!(maturity > settlement && settlement > last_interest)) {
    return std::unexpected(CellError::Num);
  }
  TAVIX_TRY(dates, period_dates(cal, last_interest, frequency));
  auto q = [&](int64_t j) { return dates.at(j); };
  OddLast out;
  for (int64_t j = 1;; ++j) {
    // Counting starts at 1 here, hence > where the backward walk has >=; both admit the same
    // number of periods.
    if (j > kMaxQuasiPeriods) return std::unexpected(CellError::Num);
    TAVIX_TRY(ps, q(j - 1));
    TAVIX_TRY(pe, q(j));
    const double nl = period_length(basis, frequency, ps, pe);
    if (nl <= 0) return std::unexpected(CellError::Num);
    // The period containing maturity is cut off there, yet its days are still divided by its full
    // length.
    const int64_t f = std::min(pe, maturity);
    double dc = 0, a = 0, dsc = 0;
    if (f > ps) {
      TAVIX_TRY(d, cal.days_by_basis(basis, ps, f));
      dc = d;
    }
    const int64_t accrued_end = std::min(settlement, f);
    if (accrued_end > ps) {
      TAVIX_TRY(d, cal.days_by_basis(basis, ps, accrued_end));
      a = d;
    }
    const int64_t from = std::max(settlement, ps);
    if (f > from) {
      TAVIX_TRY(d, cal.days_by_basis(basis, from, f));
      dsc = d;
    }
    out.sum_dc += dc / nl;
    out.sum_a += a / nl;
    out.sum_dsc += dsc / nl;
    if (pe >= maturity) break;
  }
  return out;
}

struct OddLastArgs {
  OddLast sums;
  double rate = 0;
  double fifth = 0;  // yld or pr
  double redemption = 0;
  int frequency = 1;
};

FnResult<OddLastArgs> read_odd_last(Args args, const EvalContext& ctx) {
  TAVIX_TRY(settlement, read_date(args, 0, ctx));
  TAVIX_TRY(maturity, read_date(args, 1, ctx));
  TAVIX_TRY(last_interest, read_date(args, 2, ctx));
  TAVIX_TRY(t, read_coupon_terms(args, 3));
  TAVIX_TRY(s, odd_last_sums(calendar_of(ctx), t.basis, settlement, maturity, last_interest,
                             t.frequency));
  return OddLastArgs{s, t.rate, t.given, t.redemption, t.frequency};
}

}  // namespace

Value fn_oddfprice(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_odd_first(args, ctx));
  if (a.sixth < 0) return Value::error(CellError::Num);
  return finish_result(odd_first_price(a.context, a.rate, a.sixth, a.redemption));
}

Value fn_oddfyield(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_odd_first(args, ctx));
  const double pr = a.sixth;
  if (pr <= 0) return Value::error(CellError::Num);
  // The date walk is done once; each trial yield only repeats the discounting.
  auto price_at = [&](double y) { return odd_first_price(a.context, a.rate, y, a.redemption); };
  return finish_result(bisect_yield(price_at, pr, a.context.frequency));
}

// One payment remains, so discounting is simple interest, not compounding. With rate 0.06, yield
// 0.04, frequency 2, redemption 100 and sums of 1.5, 0.5 and 1, the price is 104.5 / 1.02 - 1.5 =
// 100.95.
Value fn_oddlprice(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_odd_last(args, ctx));
  if (a.fifth < 0) return Value::error(CellError::Num);
  const double coupon = 100 * a.rate / a.frequency;
  return finish_result((a.redemption + coupon * a.sums.sum_dc) /
                           (1 + a.fifth * a.sums.sum_dsc / a.frequency) -
                       coupon * a.sums.sum_a);
}

Value fn_oddlyield(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_odd_last(args, ctx));
  const double pr = a.fifth;
  // sum_dsc is a divisor below and can be zero although maturity is later, as a 30/360 count finds
  // no days between the 30th and the 31st.
  if (pr <= 0 || a.sums.sum_dsc <= 0) return Value::error(CellError::Num);
  const double coupon = 100 * a.rate / a.frequency;
  const double paid = pr + coupon * a.sums.sum_a;
  if (paid <= 0) return Value::error(CellError::Num);
  return finish_result(a.frequency * ((a.redemption + coupon * a.sums.sum_dc - paid) / paid) /
                       a.sums.sum_dsc);
}

}  // namespace tavix::fin
