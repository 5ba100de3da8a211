// Complex powers, roots, logarithms and trigonometry: exact cases and texts,
// zero tests, overflow, suffixes, and values against std::complex.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

#include "sheet/functions/detail/eng_complex.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;
using cd = std::complex<double>;

// Complex results are text even when they are real, so a case expecting T("-4") is not met by the
// number -4.
Value T(const char* s) { return Value::text_from_str(s); }

TEST(EngineeringComplexElementary, ExactCasesAndErrors) {
  // Some results worth knowing before changing a case. The cube root of -8 is the principal one, 2
  // at an angle of 60 degrees, not -2. (1+i)^64 is (2i)^32 = 2^32. The root of -4 keeps a tiny
  // real part, 2 * cos(pi/2) in doubles, and is not cleaned to 2i. exp(710) exceeds the largest
  // double and must give #NUM!. With two bad arguments the first one decides: {"x", NA} is #NUM!,
  // {2, NA} is #N/A.
  run_cases({
      {"IMPOWER", {"2i", 2}, T("-4")},
      {"IMPOWER", {"1+i", -1}, T("0.5-0.5i")},
      {"IMPOWER", {0, 2}, T("0")},
      {"IMPOWER", {0, 0}, NUM},
      {"IMPOWER", {0, -1}, NUM},
      {"IMPOWER", {-8, 1.0 / 3}, T("1+1.73205080756888i")},
      {"IMPOWER", {"j", 3}, T("-j")},
      {"IMPOWER", {"1+i", 64}, T("4294967296")},
      {"IMPOWER", {"1e200", -2}, NUM},  // the reciprocal of an overflowed product
      {"IMPOWER", {"1e-200", -2}, NUM},  // |w|^2 underflows to 0
      {"IMPOWER", {"x", NA}, NUM},
      {"IMPOWER", {2, NA}, NA},
      {"IMSQRT", {-4}, T("1.22464679914735E-16+2i")},
      {"IMSQRT", {0}, T("0")},
      {"IMSQRT", {"0j"}, T("0")},
      {"IMSQRT", {"-4j"}, T("1.4142135623731-1.41421356237309j")},
      {"IMLOG10", {100}, T("2")},
      {"IMLOG2", {8}, T("3")},
      {"IMLN", {0}, NUM},
      {"IMLOG10", {0}, NUM},
      {"IMLOG2", {"0i"}, NUM},
      {"IMEXP", {0}, T("1")},
      {"IMEXP", {"0j"}, T("1")},
      {"IMEXP", {710}, NUM},
      {"IMSIN", {0}, T("0")},
      {"IMCOS", {0}, T("1")},
      {"IMSEC", {0}, T("1")},
      {"IMSECH", {0}, T("1")},
      {"IMCSC", {0}, NUM},
      {"IMCOT", {0}, NUM},
      {"IMCSCH", {0}, NUM},
      {"IMCOSH", {1000}, NUM},
      {"IMSINH", {"1000j"}, T("0.826879540532003j")},
      {"IMTAN", {B(true)}, VAL},
      {"IMCOS", {NA}, NA},
  });
  // The argument's suffix carries over.
  const Value s = call("IMSIN", {"1j"});
  // Asserted because as_text on the next line needs a text value.
  ASSERT_TRUE(s.is_text());
  EXPECT_EQ(s.as_text().back(), 'j');
}

// Pairs a sheet function with the reference that computes the same value on std::complex.
struct Fn {
  const char* name;
  std::function<cd(cd)> ref;
};

// Parts of a result text, read back with the module's own reader.
cd parts(const Value& v) {
  // EXPECT is used because an ASSERT cannot return from a function with a result. A text that does
  // not parse therefore yields NaN parts, and NaN fails each EXPECT_NEAR in the callers.
  auto c = eng::parse_complex(v);
  EXPECT_TRUE(c.has_value()) << v.display_text();
  return c ? cd(c->z.re, c->z.im) : cd(NAN, NAN);
}

TEST(EngineeringComplexElementary, AgreeWithStdComplex) {
  // std::complex has no secant, cosecant, cotangent or base-2 logarithm, so those references are
  // built from reciprocals and from log(z) / log(2).
  const std::vector<Fn> fns = {
      {"IMEXP", [](cd z) { return std::exp(z); }},
      {"IMLN", [](cd z) { return std::log(z); }},
      {"IMLOG10", [](cd z) { return std::log10(z); }},
      {"IMLOG2", [](cd z) { return std::log(z) / std::log(2.0); }},
      {"IMSQRT", [](cd z) { return std::sqrt(z); }},
      {"IMSIN", [](cd z) { return std::sin(z); }},
      {"IMCOS", [](cd z) { return std::cos(z); }},
      {"IMTAN", [](cd z) { return std::tan(z); }},
      {"IMCOT", [](cd z) { return 1.0 / std::tan(z); }},
      {"IMSEC", [](cd z) { return 1.0 / std::cos(z); }},
      {"IMCSC", [](cd z) { return 1.0 / std::sin(z); }},
      {"IMSINH", [](cd z) { return std::sinh(z); }},
      {"IMCOSH", [](cd z) { return std::cosh(z); }},
      {"IMSECH", [](cd z) { return 1.0 / std::cosh(z); }},
      {"IMCSCH", [](cd z) { return 1.0 / std::sinh(z); }},
  };
  // Each text must spell the same number as the value beside it. The inputs cover the four
  // quadrants and both axes, and leave out 0, where the logarithms and several reciprocals have no
  // value.
  const std::vector<std::pair<const char*, cd>> inputs = {
      {"3+4i", {3, 4}},       {"-1.5+0.5i", {-1.5, 0.5}}, {"0.25-2i", {0.25, -2}},
      {"-2-3i", {-2, -3}},    {"7", {7, 0}},              {"-0.5i", {0, -0.5}},
  };
  for (const Fn& f : fns) {
    for (const auto& [text, z] : inputs) {
      SCOPED_TRACE(std::string(f.name) + "(" + text + ")");
      const cd want = f.ref(z);
      const cd got = parts(call(f.name, {text}));
      // Below magnitude 1 the tolerance is an absolute 1e-13; above that it grows with the result.
      // exp(7) is about 1097, so its parts may be off by about 1.1e-10, which leaves room for the
      // digits lost in the text form.
      const double scale = std::max(1.0, std::abs(want));
      EXPECT_NEAR(got.real(), want.real(), 1e-13 * scale);
      EXPECT_NEAR(got.imag(), want.imag(), 1e-13 * scale);
    }
  }
  // Powers: whole powers multiply out, others go through the polar form.
  for (double n : {2.0, -3.0, 0.5, 2.5, -1.25, 65.0}) {
    SCOPED_TRACE(n);
    const cd want = std::pow(cd(1.1, -0.7), n);
    const cd got = parts(call("IMPOWER", {"1.1-0.7i", n}));
    // Both parts are measured against the modulus of the whole result, so a part that is small
    // beside the other is not held to its own relative precision.
    EXPECT_NEAR(got.real(), want.real(), 1e-12 * std::abs(want));
    EXPECT_NEAR(got.imag(), want.imag(), 1e-12 * std::abs(want));
  }
}

}  // namespace
}  // namespace tavix
