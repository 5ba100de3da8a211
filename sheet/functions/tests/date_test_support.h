// Calls of the date, time and financial functions in a workbook of either
// date system, with a pinned current time. Builds on the call helpers of
// math_test_support.h (Lit, range, run through the registry's dispatcher).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/core/input.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix::datetest {

using namespace mathtest;

// The context of a workbook: its date system and the time the evaluator
// captured for the recalculation (a 1900 serial).
class WorkbookContext final : public EvalContext {
public:
  explicit WorkbookContext(bool date1904, double now = 0) : date1904_(date1904), now_(now) {}
  bool uses_1904_dates() const override { return date1904_; }
  double now() const override { return now_; }
  double random() override { return 0.5; }
  std::optional<bool> evaluate_criteria_formula(uint64_t, uint64_t, const Value&,
                                                uint64_t) override {
    return std::nullopt;
  }

private:
  bool date1904_;
  double now_;
};

// A serial of the 1900 or 1904 system; the date must exist there.
inline double D(int y, int m, int d, bool date1904 = false) {
  auto s = date_to_serial(date1904, y, m, d);
  EXPECT_TRUE(s.has_value()) << y << "-" << m << "-" << d;
  return s.value_or(-1);
}
inline double D04(int y, int m, int d) { return D(y, m, d, true); }

inline Value call_1904(std::string_view name, const std::vector<Lit>& lits) {
  WorkbookContext ctx(true);
  return call_in(ctx, name, lits);
}

// run_cases in a 1904 workbook.
inline void run_cases_1904(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " (1904)");
    expect_same(call_1904(c.name, c.args), c.want.v, c.rel_tol);
  }
}

}  // namespace tavix::datetest
