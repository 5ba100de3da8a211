// The recalculation tests that take the workers' ways however small their
// workbooks are: every pass past one formula cell goes parallel, and the
// default worker settings come back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/recalc.h"
#include "sheet/formula/language.h"

namespace tavix {

class OnWorkers : public ::testing::Test {
protected:
  void SetUp() override {
    install_default_formula_language();
    set_recalc_parallel_threshold(1);
  }
  void TearDown() override {
    set_recalc_workers(0);
    set_recalc_parallel_threshold(8192);
  }
};

// A pattern's text for the formula of A1 row i: each "{k}" becomes row
// i + k, a row past the sheet's last (or before its first) wrapping round
// as a relative reference does.
inline std::string rows_of(std::string_view pattern, uint32_t i) {
  std::string out;
  const int64_t rows = int64_t(kMaxRow) + 1;
  for (size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] != '{') {
      out += pattern[at];
      continue;
    }
    const size_t end = pattern.find('}', at);
    const int64_t row = int64_t(i) + std::stoll(std::string(pattern.substr(at + 1, end - at - 1)));
    out += std::to_string(((row - 1) % rows + rows) % rows + 1);
    at = end;
  }
  return out;
}

}  // namespace tavix
