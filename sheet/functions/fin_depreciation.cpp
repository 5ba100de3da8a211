// Depreciation: SLN, SYD, DB, DDB, VDB and the French methods AMORLINC and
// AMORDEGRC, whose first period is prorated by a year fraction.
#include <algorithm>
#include <cmath>

#include "sheet/functions/detail/fin_impl.h"

namespace tavix::fin {

namespace {

// The declining-balance amounts of periods 1..count, handed to `take` one by
// one (index from 0), so that ten million periods need no list.
template <class Take>
void vdb_schedule(bool no_switch, double count, double cost, double salvage, double life,
                  double factor, Take take) {
  double book = cost;
  bool switched = false;
  double straight = 0;
  for (double i = 0; i < count; i += 1) {
    const double declining = std::min(factor * book / life, std::max(book - salvage, 0.0));
    double amount;
    if (no_switch) {
      amount = declining;
    } else if (switched) {
      amount = std::min(straight, std::max(book - salvage, 0.0));
    } else {
      const double left = life - i;
      const double candidate = left > 0 ? (book - salvage) / std::max(left, 1.0) : 0.0;
      if (candidate > declining) {
        // Straight line from here on, for good.
        switched = true;
        straight = candidate;
        amount = std::min(straight, std::max(book - salvage, 0.0));
      } else {
        amount = declining;
      }
    }
    take(i, amount);
    book -= amount;
  }
}

// SLN, SYD, DB, DDB and VDB start with the cost, the salvage value and the
// life.
struct Asset {
  double cost = 0;
  double salvage = 0;
  double life = 0;
};

FnResult<Asset> read_asset(Args args) noexcept {
  TAVIX_TRY(cost, arg_number(args, 0));
  TAVIX_TRY(salvage, arg_number(args, 1));
  TAVIX_TRY(life, arg_number(args, 2));
  return Asset{cost, salvage, life};
}

struct FrenchArgs {
  double cost = 0;
  double salvage = 0;
  double period = 0;
  double rate = 0;
  double first_fraction = 0;  // year fraction from purchase to the first period's end
};

// AMORLINC and AMORDEGRC read the same arguments; `period_cap` is AMORDEGRC's
// bound on the walk.
FnResult<FrenchArgs> read_french_args(Args args, const EvalContext& ctx, double period_cap) {
  TAVIX_TRY(cost, arg_number(args, 0));
  TAVIX_TRY(purchased, read_date(args, 1, ctx));
  TAVIX_TRY(first_period, read_date(args, 2, ctx));
  TAVIX_TRY(salvage, arg_number(args, 3));
  TAVIX_TRY(period_in, arg_number(args, 4));
  TAVIX_TRY(rate, arg_number(args, 5));
  TAVIX_TRY(basis, read_basis(args, 6));
  const double period = std::trunc(period_in);
  if (period > period_cap || purchased > first_period || cost < salvage || cost < 0 ||
      salvage < 0 || period < 0 || rate <= 0) {
    return std::unexpected(CellError::Num);
  }
  TAVIX_TRY(fraction, calendar_of(ctx).year_fraction_by_basis(basis, purchased, first_period));
  return FrenchArgs{cost, salvage, period, rate, fraction};
}

}  // namespace

Value fn_sln(Args args, EvalContext&) {
  TAVIX_TRY(asset, read_asset(args));
  const auto [cost, salvage, life] = asset;
  if (life == 0) return Value::error(CellError::Div0);
  return finish_result((cost - salvage) / life);
}

Value fn_syd(Args args, EvalContext&) {
  TAVIX_TRY(asset, read_asset(args));
  const auto [cost, salvage, life] = asset;
  TAVIX_TRY(per, arg_number(args, 3));
  if (salvage < 0 || per > life || life <= 0 || per <= 0) return Value::error(CellError::Num);
  return finish_result((cost - salvage) * (life - per + 1) * 2 / ((life + 1) * life));
}

Value fn_db(Args args, EvalContext&) {
  TAVIX_TRY(asset, read_asset(args));
  const auto [cost, salvage, life] = asset;
  TAVIX_TRY(period_in, arg_number(args, 3));
  TAVIX_TRY(month_in, arg_number_or(args, 4, 12.0));
  const double period = std::trunc(period_in);
  const double month = std::trunc(month_in);
  if (cost < 0 || salvage < 0 || life <= 0 || period <= 0 || month < 1 || month > 12) {
    return Value::error(CellError::Num);
  }
  if (period > 10'000'000) return Value::error(CellError::Num);
  // A first year of fewer than twelve months leaves a partial last year.
  const double whole_life = std::trunc(life);
  const double last = month == 12 ? whole_life : whole_life + 1;
  if (period > std::max(last, 1.0)) return Value::error(CellError::Num);
  if (cost == 0) return finish_result(0.0);
  const double q = round_decimal(3, 1 - std::pow(salvage / cost, 1 / life));
  double amount = cost * q * month / 12;
  double taken = amount;
  for (double k = 2; k <= period; k += 1) {
    amount = (cost - taken) * q;
    if (k == whole_life + 1) amount *= (12 - month) / 12;
    taken += amount;
  }
  return finish_result(amount);
}

Value fn_ddb(Args args, EvalContext&) {
  TAVIX_TRY(asset, read_asset(args));
  const auto [cost, salvage, life] = asset;
  TAVIX_TRY(period, arg_number(args, 3));
  TAVIX_TRY(factor, arg_number_or(args, 4, 2.0));
  if (period > life || cost < 0 || salvage < 0 || life <= 0 || period <= 0 || factor <= 0) {
    return Value::error(CellError::Num);
  }
  const double k = factor / life;
  double start, end;
  if (k >= 1) {
    // Everything goes in the first period.
    start = period <= 1 ? cost : 0.0;
    end = 0;
  } else {
    start = cost * std::pow(1 - k, period - 1);
    end = cost * std::pow(1 - k, period);
  }
  return finish_result(std::max(0.0, start - std::max(salvage, end)));
}

Value fn_vdb(Args args, EvalContext&) {
  TAVIX_TRY(asset, read_asset(args));
  const auto [cost, salvage, life] = asset;
  TAVIX_TRY(start, arg_number(args, 3));
  TAVIX_TRY(end, arg_number(args, 4));
  TAVIX_TRY(factor, arg_number_or(args, 5, 2.0));
  TAVIX_TRY(no_switch, arg_bool_or(args, 6, false));
  if (end > life || cost < 0 || salvage < 0 || life <= 0 || start < 0 || end < start ||
      factor <= 0) {
    return Value::error(CellError::Num);
  }
  const double n = std::ceil(end);
  if (n > 10'000'000) return Value::error(CellError::Num);
  double sum = 0;
  vdb_schedule(no_switch, n, cost, salvage, life, factor, [&](double i, double amount) {
    // The share of period i + 1 that lies between start and end.
    const double share = std::max(0.0, std::min(end, i + 1) - std::max(start, i));
    sum += share * amount;
  });
  return finish_result(sum);
}

Value fn_amorlinc(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_french_args(args, ctx, INFINITY));
  const double full = a.rate * a.cost;
  const double first = std::min(a.first_fraction * full, a.cost - a.salvage);
  if (a.period == 0) return finish_result(first);
  return finish_result(
      std::min(full, std::max(0.0, a.cost - a.salvage - first - (a.period - 1) * full)));
}

Value fn_amordegrc(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_french_args(args, ctx, 1'000'000));
  const double life = 1 / a.rate;
  double coefficient;
  if (life < 3) coefficient = 1;
  else if (life < 5) coefficient = 1.5;
  else if (life <= 6) coefficient = 2;
  else coefficient = 2.5;
  const double rate = a.rate * coefficient;
  const double first = std::round(a.first_fraction * rate * a.cost);
  if (a.period == 0) return finish_result(first);
  double book = a.cost - first;
  double rest = book - a.salvage;
  double amount = 0;
  for (double k = 1; k <= a.period; k += 1) {
    amount = std::round(rate * book);
    rest -= amount;
    if (rest < 0) {
      // The last two periods take what is left of the book value.
      return finish_result(a.period - k <= 1 ? std::round(book / 2) : 0.0);
    }
    book -= amount;
  }
  return finish_result(amount);
}

}  // namespace tavix::fin
