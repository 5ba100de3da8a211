// The financial module's implementations, argument conventions and calendar.
//
// Private to the library: the registry reaches these functions only through
// the entries of `financial_catalogue()` (financial_catalogue.cpp). Every
// implementation reads its arguments from left to right, makes each
// argument's own check (conversion, date range, frequency, basis) as it
// reads it, then the checks that relate several arguments, and ends with
// `finish_result`: a non-finite number becomes #NUM!.
//
// Dates are whole serials of the workbook's date system. Reading them as
// 1900 serials in a 1904 workbook would put every month-end coupon date a
// day off there; 1900 workbooks see no difference. Every calendar date the
// module builds (a coupon date, a date one year on) must be a real date of
// the years 1900..9999 that the system can hold, else #NUM!.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/date_impl.h"
#include "sheet/functions/detail/function_body.h"
#include "sheet/functions/registry.h"

namespace tavix::fin {

using Args = std::span<const FunctionArg>;

// 31 December 9999 in the 1900 system: the largest date argument.
inline constexpr int64_t kLargestDateArg = 2'958'465;

// ---- Argument conventions (fin_calendar.cpp) ----

// A date argument: a number (text read in the workbook's date system),
// truncated toward zero, in 0..2,958,465; otherwise #NUM!.
FnResult<int64_t> read_date(Args args, size_t i, const EvalContext& ctx) noexcept;
// A required frequency, truncated: 1, 2 or 4, else #NUM!.
FnResult<int> read_frequency(Args args, size_t i) noexcept;
// An optional basis (default 0), truncated: 0..4, else #NUM!.
FnResult<int> read_basis(Args args, size_t i) noexcept;
// The par of ACCRINT and ACCRINTM: 1000 when absent or an omitted place in
// the argument list; an empty cell converts to 0 like any number.
FnResult<double> read_par(Args args, size_t i) noexcept;
// What a coupon security's price or yield takes after its dates, read in
// order from position `first`: the coupon rate, the yield or the price, the
// redemption per 100, the frequency and the basis; #NUM! for a negative rate
// or a redemption not positive (the yield or price is the caller's to check).
struct CouponTerms {
  double rate = 0;
  double given = 0;  // yld or pr
  double redemption = 0;
  int frequency = 1;
  int basis = 0;
};
FnResult<CouponTerms> read_coupon_terms(Args args, size_t first) noexcept;
// The payment-timing flag: 0 for type 0, 1 for any other value.
inline double type_flag(double type) noexcept { return type == 0 ? 0.0 : 1.0; }
// The arguments of PMT, PV, FV, NPER and RATE, read in order: three
// required numbers, then a fourth and the timing type, 0 when absent.
struct AnnuityArgs {
  double first, second, third, fourth, type;
};
FnResult<AnnuityArgs> read_annuity_args(Args args) noexcept;

// ---- Day counts, year fractions and coupon schedules (fin_calendar.cpp) ----

struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;  // day 0 of January 1900 (serial 0) is taken as 1
};

using dates::is_leap_year;
using dates::month_length;

// The calendar of the workbook's date system.
struct Calendar {
  bool date1904 = false;

  FnResult<Ymd> parts(int64_t serial) const noexcept;
  // A real date of the years 1900..9999 (no rolling of months or days).
  FnResult<int64_t> serial(int64_t year, int64_t month, int64_t day) const noexcept;
  // US (NASD) 30/360 days, with its own end-of-February rule.
  FnResult<double> days_30_360_us(int64_t first, int64_t second) const noexcept;
  FnResult<double> days_30_360_european(int64_t first, int64_t second) const noexcept;
  // Signed days from first to second under the basis; not reordered.
  FnResult<double> days_by_basis(int basis, int64_t first, int64_t second) const noexcept;
  // Years between the two dates (ordered first, so never negative).
  FnResult<double> year_fraction_by_basis(int basis, int64_t a, int64_t b) const noexcept;
  // The date `months` after (year, month, day): the new month's last day
  // when `end_of_month`, else the day capped at the month's length.
  FnResult<int64_t> add_months_eom(int year, int month, int day, int64_t months,
                                   bool end_of_month) const noexcept;
};

inline Calendar calendar_of(const EvalContext& ctx) noexcept {
  return Calendar{ctx.uses_1904_dates()};
}

// The dates laid whole periods of 12 / frequency months from `anchor`:
// at(k) is k periods after it (before it for a negative k), at(0) the
// anchor itself; an anchor on its month's last day keeps every date on its
// month's last day.
struct PeriodDates {
  Calendar cal;
  int64_t anchor = 0;
  Ymd parts;
  int64_t months = 12;
  bool end_of_month = false;

  FnResult<int64_t> at(int64_t k) const noexcept {
    if (k == 0) return anchor;
    return cal.add_months_eom(parts.year, parts.month, parts.day, k * months, end_of_month);
  }
};
inline FnResult<PeriodDates> period_dates(const Calendar& cal, int64_t anchor, int frequency) noexcept {
  TAVIX_TRY(parts, cal.parts(anchor));
  return PeriodDates{cal, anchor, parts, 12 / frequency, parts.day == month_length(parts.year, parts.month)};
}

// Where settlement lies among the coupon dates laid back from maturity.
struct CouponSchedule {
  int64_t previous = 0;   // on or before settlement
  int64_t next = 0;       // after settlement
  int64_t remaining = 0;  // coupons from next to maturity, >= 1
};
FnResult<CouponSchedule> coupon_schedule(const Calendar& cal, int64_t settlement,
                                         int64_t maturity, int frequency) noexcept;

// The days of a coupon or quasi-coupon period running from `start` to
// `end` under the basis (COUPDAYS, E of the bond functions, NL of accrued
// interest and odd periods): actual days for basis 1, 365/f for basis 3,
// else 360/f.
inline double period_length(int basis, int frequency, int64_t start, int64_t end) noexcept {
  if (basis == 1) return double(end - start);
  if (basis == 3) return 365.0 / frequency;
  return 360.0 / frequency;
}

// The yield at which `price_at` (falling as the yield rises) gives pr, for
// YIELD and ODDFYIELD: the upper bound doubles from 1 while the price there
// is above pr, at most 60 times; the lower bound is -0.999999 x frequency;
// #NUM! unless the two bracket pr; then exactly 200 bisection steps.
template <class PriceAt>
FnResult<double> bisect_yield(const PriceAt& price_at, double pr, int frequency) {
  double upper = 1;
  for (int i = 0; i < 60 && price_at(upper) > pr; ++i) upper *= 2;
  double lower = -0.999999 * frequency;
  if (!(price_at(lower) - pr >= 0 && price_at(upper) - pr <= 0)) {
    return std::unexpected(CellError::Num);
  }
  for (int i = 0; i < 200; ++i) {
    const double mid = (lower + upper) / 2;
    // Once the midpoint is an end the bounds can no longer move, so the
    // remaining steps would change nothing.
    if (mid == lower || mid == upper) break;
    if (price_at(mid) > pr) lower = mid;
    else upper = mid;
  }
  return (lower + upper) / 2;
}

// ---- Annuities, loans and rate conversion (fin_annuity.cpp) ----
FunctionBody fn_pmt, fn_ipmt, fn_ppmt, fn_pv, fn_fv, fn_nper, fn_cumipmt, fn_cumprinc,
    fn_fvschedule, fn_effect, fn_nominal, fn_ispmt, fn_pduration, fn_rri;

// ---- Rate solver and cash flows (fin_rates.cpp) ----
FunctionBody fn_rate, fn_npv, fn_xnpv, fn_irr, fn_xirr, fn_mirr;

// ---- Depreciation (fin_depreciation.cpp) ----
FunctionBody fn_sln, fn_syd, fn_db, fn_ddb, fn_vdb, fn_amorlinc, fn_amordegrc;

// ---- Coupon schedule functions (fin_calendar.cpp) ----
FunctionBody fn_coupdaybs, fn_coupdays, fn_coupdaysnc, fn_coupncd, fn_couppcd, fn_coupnum;

// ---- Discounted paper, bills, interest at maturity (fin_discount.cpp) ----
FunctionBody fn_accrint, fn_accrintm, fn_disc, fn_pricedisc, fn_yielddisc, fn_intrate, fn_received,
    fn_tbillprice, fn_tbillyield, fn_tbilleq, fn_pricemat, fn_yieldmat;

// ---- Coupon bonds (fin_bonds.cpp) ----
FunctionBody fn_price, fn_yield, fn_duration, fn_mduration;

// ---- Odd first or last periods (fin_odd.cpp) ----
FunctionBody fn_oddfprice, fn_oddfyield, fn_oddlprice, fn_oddlyield;

// ---- Euro conversion and fractional prices (fin_euro.cpp) ----
FunctionBody fn_euroconvert, fn_dollarde, fn_dollarfr;

}  // namespace tavix::fin
