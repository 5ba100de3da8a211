// Bad input to every date, time and financial function: argument lists drawn
// from a palette of hostile values (errors, texts, booleans, blanks, huge and
// negative numbers, dates at the ends of the calendar) in both date systems.
// Every call must come back as a finite number or an error value: never an
// exception, a crash (the sanitizers watch), a NaN or a loop past its caps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

std::vector<FunctionArg> palette() {
  std::vector<FunctionArg> p;
  for (double x : {0.0, 1.0, -1.0, 2.5, 4.0, 45306.0, 2958465.0, 2958466.0, 1e300, -1e300, 1e-300,
                   1e15, 60.0, 0.999999}) {
    p.push_back(FunctionArg{Value::number(x), false});
  }
  p.push_back(FunctionArg{Value::text_from_str("x"), false});
  p.push_back(FunctionArg{Value::text_from_str("1/15/2024"), false});
  p.push_back(FunctionArg{Value::text_from_str("1111111"), false});
  p.push_back(FunctionArg{Value::text_from_str("EUR"), false});
  p.push_back(FunctionArg{Value::boolean(true), false});
  p.push_back(FunctionArg{Value::error(CellError::NA), false});
  p.push_back(FunctionArg{Value(), false});  // an omitted place
  p.push_back(FunctionArg{Value(), true});   // an empty cell
  p.push_back(FunctionArg{arr({{-100, 50, 80}}), true});
  p.push_back(FunctionArg{arr({{45306, "x"}, {blank(), 1e300}}), true});
  return p;
}

void sweep(const std::vector<FunctionSpec>& catalogue) {
  const std::vector<FunctionArg> values = palette();
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (const FunctionSpec& f : catalogue) {
    for (int round = 0; round < 60; ++round) {
      const uint64_t span = f.max_args == kUnboundedArgs ? 4 : f.max_args - f.min_args + 1;
      const size_t n = size_t(f.min_args + next() % span);
      std::vector<FunctionArg> args;
      std::string trace = std::string(f.name) + "(";
      for (size_t i = 0; i < n; ++i) {
        args.push_back(values[next() % values.size()]);
        trace += (i ? ", " : "") + (args.back().value.is_array()
                                        ? std::string("{array}")
                                        : args.back().value.display_text());
      }
      trace += ")";
      for (bool date1904 : {false, true}) {
        SCOPED_TRACE(trace + (date1904 ? " 1904" : ""));
        WorkbookContext ctx(date1904, 45306.5);
        const Value r = dispatch_function_call(f, args, ctx);
        auto check = [&](const Value& v) {
          if (v.is_number()) {
            EXPECT_TRUE(std::isfinite(v.as_number()));
          } else {
            EXPECT_TRUE(v.is_error()) << value_kind_name(v.kind());
          }
        };
        if (r.is_array()) {
          for (const Value& v : r.as_array().data) check(v);
        } else {
          check(r);
        }
      }
    }
  }
}

TEST(DateFinancialBadInput, DateFunctionsGiveNumbersOrErrors) { sweep(date_catalogue()); }

TEST(DateFinancialBadInput, FinancialFunctionsGiveNumbersOrErrors) {
  sweep(financial_catalogue());
}

}  // namespace
}  // namespace tavix
