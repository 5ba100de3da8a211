// Every entry of the text and information catalogues called with awkward
// arguments (broken UTF-8, huge and tiny numbers, errors, arrays, texts at
// the length limit): no crash, no exception, and every text result within
// the 32,767-character limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text/utf8.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/registry.h"
#include "sheet/functions/tests/text_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;
using texttest::repeat;
using texttest::str;

// The flag beside each value tells whether it came from a reference. The blank and the grid appear
// with both marks, since functions may treat a referenced value differently from a written one.
std::vector<FunctionArg> awkward_pool() {
  const Value grid = arr({{1, "a,b"}, {B(true), NA}});
  return {
      {str("\xFF\xC3" "a\xE2\x82"), false},  // bytes that start no character
      {str(""), false},
      {Value::number(1e308), false},
      {Value::number(-1e308), false},
      {Value::number(5e-324), false},
      {Value::number(-3.5), false},
      {Value::number(2), false},
      {Value(), false},
      {Value(), true},
      {Value::error(CellError::Circ), false},
      {grid, false},
      {grid, true},
      {str(repeat("\xC3\xA9", 32767)), false},
      {str(repeat("(a", 60) + repeat(")", 60)), false},
      {str("$1${x}$$"), false},
      {str("a,b;c"), false},
      {Value::boolean(true), false},
  };
}

// Text is measured in characters, not bytes, so 32,767 two-byte letters still pass. Texts inside
// an array are each held to the same limit. Errors, booleans and blanks are accepted as they are.
void check_result(const Value& v) {
  if (v.is_text()) {
    EXPECT_LE(utf8::count(v.as_text()), kMaxTextChars);
  } else if (v.is_number()) {
    EXPECT_TRUE(std::isfinite(v.as_number()));
  } else if (v.is_array()) {
    for (const Value& e : v.as_array().data) {
      if (e.is_text()) {
        EXPECT_LE(utf8::count(e.as_text()), kMaxTextChars);
      }
    }
  }
}

TEST(TextInformationRobustness, AwkwardArgumentsNeverCrash) {
  const std::vector<FunctionArg> pool = awkward_pool();
  std::vector<FunctionSpec> entries = text_catalogue();
  for (const FunctionSpec& f : information_catalogue()) entries.push_back(f);
  // The seed is fixed so that a failure repeats on the next run. It must not be zero, because the
  // shifts and xors below would then yield zero for ever.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The shift keeps the upper 31 bits of the product.
    return (state * 0x2545F4914F6CDD1Dull) >> 33;
  };
  FakeContext ctx;
  for (const FunctionSpec& f : entries) {
    SCOPED_TRACE(std::string(f.name));
    // At most three arguments beyond the minimum are tried, which keeps calls to functions with a
    // large maximum short.
    const uint64_t most = std::min<uint64_t>(f.max_args, f.min_args + 3);
    for (int round = 0; round < 60; ++round) {
      // With a minimum of 1 and a maximum of 255, most is 4 and n falls in 1 to 4. When the two
      // limits are equal no number is drawn.
      const uint64_t n = f.min_args + (most > f.min_args ? next() % (most - f.min_args + 1) : 0);
      std::vector<FunctionArg> args;
      for (uint64_t i = 0; i < n; ++i) args.push_back(pool[next() % pool.size()]);
      check_result(dispatch_function_call(f, args, ctx));
    }
  }
}

}  // namespace
}  // namespace tavix
