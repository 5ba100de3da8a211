// Format digits: 15 significant digits, the fixed-point split, and the
// General text within a width.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "sheet/numfmt/digits.h"
#include "sheet/numfmt/digits_detail.h"

namespace tavix {

namespace numfmt_detail {

namespace {

constexpr int kMaxSignificant = 800;
// No format shows more decimals than its 255 placeholders; this bound keeps a
// caller's mistake from asking for gigabytes of zeros.
constexpr uint32_t kMaxDecimals = 1600;
constexpr uint32_t kMaxStoredDecimals = 400;

// Reads "d.ddde+XX" as written by to_chars in scientific form.
int32_t read_scientific(const char* first, const char* last, int n, char* out) noexcept {
  const char* p = first;
  int k = 0;
  for (; p < last && *p != 'e'; ++p)
    if (*p != '.' && k < n) out[k++] = *p;
  for (; k < n; ++k) out[k] = '0';
  int32_t exp = 0;
  if (p < last) {
    ++p;  // 'e'
    bool negative = *p == '-';
    ++p;
    std::from_chars(p, last, exp);
    if (negative) exp = -exp;
  }
  return exp;
}

// Writes the digits that remain after rounding at `decimals` places, as an
// integer text followed by a fraction text, to out, which holds at least
// max(l + 2, decimals) characters; returns the length and sets int_len.
size_t split_core(const Decimal15& d, int64_t exponent, uint32_t decimals, char* out,
                  uint32_t& int_len) noexcept {
  const int64_t l = int64_t(decimals) + exponent;
  size_t count = 0;
  if (l == -1) {
    if (d.digits[0] >= 5) out[count++] = '1';
  } else if (l >= 0 && l <= 13) {
    for (int64_t k = 0; k <= l; ++k) out[count++] = char('0' + d.digits[size_t(k)]);
    if (d.digits[size_t(l + 1)] >= 5) {
      int64_t k = l;
      while (k >= 0 && out[k] == '9') out[k--] = '0';
      if (k < 0) {
        std::memmove(out + 1, out, count);
        out[0] = '1';
        ++count;
      } else {
        ++out[k];
      }
    }
  } else if (l >= 14) {
    for (size_t k = 0; k < 15; ++k) out[count++] = char('0' + d.digits[k]);
    std::memset(out + count, '0', size_t(l + 1) - 15);
    count = size_t(l + 1);
  }

  size_t lead = 0;
  while (lead < count && out[lead] == '0') ++lead;
  const size_t n = count - lead;
  if (n <= decimals) {
    // Digits move to the end of a fraction padded with zeros.
    std::memmove(out + (decimals - n), out + lead, n);
    std::memset(out, '0', decimals - n);
    int_len = 0;
    return decimals;
  }
  std::memmove(out, out + lead, n);
  int_len = uint32_t(n - decimals);
  return n;
}

// The first 15 of the ASCII digits at `d`.
void take_digits15(Decimal15& r, const char* d) noexcept {
  for (size_t k = 0; k < 15; ++k) r.digits[k] = uint8_t(d[k] - '0');
}

// Adds one unit in the fifteenth digit: nines carry, and fifteen nines
// become 1 followed by zeros with the exponent one higher.
void add_last_unit(Decimal15& r) noexcept {
  size_t k = 15;
  while (k > 0 && r.digits[k - 1] == 9) r.digits[--k] = 0;
  if (k == 0) {
    r.digits[0] = 1;
    r.exponent += 1;
  } else {
    r.digits[k - 1] += 1;
  }
}

}  // namespace

void split_fixed_raw(const Decimal15& d, int32_t exponent, uint32_t decimals, FixedRaw& out) noexcept {
  const uint32_t stored = std::min(decimals, kMaxStoredDecimals);
  exponent = std::clamp(exponent, -800, 400);
  size_t len = split_core(d, exponent, stored, out.buf, out.int_len);
  out.frac_len = uint32_t(len - out.int_len);
  out.extra_zeros = decimals - stored;
}

Decimal15 decimal_digits15_reference(double x) noexcept {
  Decimal15 r;
  if (!std::isfinite(x) || !(x > 0)) return r;
  char d16[16];
  int32_t e = significant_digits(x, 16, d16);
  if (d16[15] == '5') {
    char d30[30];
    significant_digits(x, 30, d30);
    bool tie = d30[15] == '5' && std::all_of(d30 + 16, d30 + 30, [](char c) { return c == '0'; });
    if (tie) {
      char d800[kMaxSignificant];
      significant_digits(x, kMaxSignificant, d800);
      tie = d800[15] == '5' &&
            std::all_of(d800 + 16, d800 + kMaxSignificant, [](char c) { return c == '0'; });
    }
    if (!tie) {
      char d15[15];
      r.exponent = significant_digits(x, 15, d15);
      take_digits15(r, d15);
      return r;
    }
  }
  take_digits15(r, d16);
  r.exponent = e;
  if (d16[15] >= '6') add_last_unit(r);
  return r;
}

size_t fit_general_to(double v, uint32_t width, char (&out)[kGeneralTextMax]) noexcept {
  if (!std::isfinite(v)) return 0;
  if (v == 0) {
    if (width == 0) return 0;
    out[0] = '0';
    return 1;
  }
  const bool negative = v < 0;
  const Decimal15 dd = decimal_digits15(std::fabs(v));
  const int64_t e = dd.exponent;
  const int64_t before = (negative ? 1 : 0) + std::max<int64_t>(e, 0);
  FixedRaw split;

  if (e >= -4 && before < int64_t(width)) {
    // Past 14 - e decimals every split shows all 15 digits, so a wider width
    // cannot give another text: start there instead of at the width.
    int64_t c = std::max<int64_t>(int64_t(width) - before - 2, 0);
    c = std::min<int64_t>(c, std::max<int64_t>(14 - e, 0));
    for (; c >= 0; --c) {
      split_fixed_raw(dd, int32_t(e), uint32_t(c), split);
      std::string_view integer = split.integer();
      std::string_view fraction = split.fraction();
      while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
      if (integer.empty() && fraction.empty()) break;  // rounds to zero here
      size_t len = (negative ? 1 : 0) + std::max<size_t>(integer.size(), 1) +
                   (fraction.empty() ? 0 : 1 + fraction.size());
      if (len > width) continue;
      size_t k = 0;
      if (negative) out[k++] = '-';
      if (integer.empty()) out[k++] = '0';
      for (char ch : integer) out[k++] = ch;
      if (!fraction.empty()) {
        out[k++] = t_output_marks.decimal;
        for (char ch : fraction) out[k++] = ch;
      }
      return k;
    }
  }

  for (int64_t c = std::min<int64_t>(width, 14); c >= 0; --c) {
    int64_t shown = e;
    split_fixed_raw(dd, 0, uint32_t(c), split);
    if (split.int_len > 1) {  // rounded up to 10
      split_fixed_raw(dd, -1, uint32_t(c), split);
      shown = e + 1;
    }
    std::string_view fraction = split.fraction();
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    char exp_digits[8];
    int64_t magnitude = shown < 0 ? -shown : shown;
    auto r = std::to_chars(exp_digits, exp_digits + sizeof exp_digits, magnitude);
    size_t exp_len = size_t(r.ptr - exp_digits);
    size_t len = (negative ? 1 : 0) + 1 + (fraction.empty() ? 0 : 1 + fraction.size()) + 2 +
                 std::max<size_t>(exp_len, 2);
    if (len > width) continue;
    size_t k = 0;
    if (negative) out[k++] = '-';
    out[k++] = split.int_len ? split.buf[0] : '0';
    if (!fraction.empty()) {
      out[k++] = t_output_marks.decimal;
      for (char ch : fraction) out[k++] = ch;
    }
    out[k++] = 'E';
    out[k++] = shown < 0 ? '-' : '+';
    if (exp_len < 2) out[k++] = '0';
    for (size_t i = 0; i < exp_len; ++i) out[k++] = exp_digits[i];
    return k;
  }
  return 0;
}

}  // namespace numfmt_detail

using namespace numfmt_detail;

int32_t significant_digits(double x, int n, char* out) noexcept {
  n = std::clamp(n, 1, kMaxSignificant);
  x = std::fabs(x);
  if (!std::isfinite(x) || x == 0) {
    std::memset(out, '0', size_t(n));
    return 0;
  }
  char buf[kMaxSignificant + 16];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, n - 1);
  return read_scientific(buf, r.ptr, n, out);
}

SignificantDigits significant_digits(double x, int n) noexcept {
  n = std::clamp(n, 1, kMaxSignificant);
  SignificantDigits r;
  r.digits.resize(size_t(n));
  r.exponent = significant_digits(x, n, r.digits.data());
  return r;
}

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr uint64_t kPow10u[20] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
    100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
    10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
    100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};

// The magnitudes of nearly every cell, 1e-5 <= x < 1e15, exactly in integers:
// x = m / 2^s, so x * 10^k (k = 14 - E) is the 128-bit m * 10^k shifted right
// by s, and the bits shifted out decide the rounding (exact halves keep the
// lower digits). About ten times faster than going through decimal texts.
bool integer_digits15(double x, Decimal15& r) noexcept {
  if (!(x >= 1e-5 && x < 1e15)) return false;
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const int biased = int(bits >> 52);
  const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
  const int s = 1075 - biased;  // 3..69 in this range
  // floor(e2 * log10(2)): the decimal exponent or one below it.
  int e = ((biased - 1023) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 14 - e;
    if (k < 0 || k > 19) return false;
    const uint128 product = uint128(m) * kPow10u[k];
    const uint128 q = product >> s;
    if (q >= kPow10u[15]) { ++e; continue; }
    if (q < kPow10u[14]) { --e; continue; }
    const uint128 rest = product & ((uint128(1) << s) - 1);
    uint64_t n = uint64_t(q) + (rest > (uint128(1) << (s - 1)) ? 1 : 0);
    if (n == kPow10u[15]) {  // 999999999999999.6 becomes 1e15
      n = kPow10u[14];
      ++e;
    }
    for (size_t i = 15; i-- > 0;) {
      r.digits[i] = uint8_t(n % 10);
      n /= 10;
    }
    r.exponent = e;
    return true;
  }
  return false;
}

}  // namespace

Decimal15 decimal_digits15(double x) noexcept {
  Decimal15 r;
  if (!std::isfinite(x) || !(x > 0)) return r;
  if (integer_digits15(x, r)) return r;
  // Subnormal numbers have fewer than 53 bits, so their shortest texts say
  // too little about their exact values.
  if (x < std::numeric_limits<double>::min()) return decimal_digits15_reference(x);
  // The shortest text that reads back as x. With 15 digits or fewer it is x
  // rounded to 15 digits (a 15-digit decimal survives the trip through a
  // double), and x cannot be a tie.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  char digits[17];
  int count = 0;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  int32_t exp = 0;
  {
    ++p;
    bool negative = *p == '-';
    std::from_chars(p + 1, res.ptr, exp);
    if (negative) exp = -exp;
  }
  if (count <= 15) {
    for (int k = 0; k < count; ++k) r.digits[size_t(k)] = uint8_t(digits[k] - '0');
    r.exponent = exp;
    return r;
  }
  // 16 or 17 digits: x lies within half a unit in the last place of the
  // double from this text, which is at most 1.12 units of the sixteenth
  // digit. Far enough from the midpoint between two 15-digit decimals, the
  // text decides on its own; near it, the exact expansion must.
  int tail = (digits[15] - '0') * 10 + (count > 16 ? digits[16] - '0' : 0);  // tenths of a unit
  if (tail < 35 || tail > 65) {
    take_digits15(r, digits);
    r.exponent = exp;
    if (tail > 65) add_last_unit(r);
    return r;
  }
  return decimal_digits15_reference(x);
}

FixedSplit split_fixed_digits(const Decimal15& d, int32_t exponent, uint32_t decimals) noexcept {
  decimals = std::min(decimals, kMaxDecimals);
  const uint32_t stored = std::min(decimals, kMaxStoredDecimals);
  const int64_t e = std::clamp<int64_t>(exponent, -2000, 2000);
  const int64_t l = int64_t(stored) + e;
  std::string buf(size_t(std::max<int64_t>({l + 2, int64_t(stored), 1})), '0');
  uint32_t int_len = 0;
  size_t len = split_core(d, e, stored, buf.data(), int_len);
  FixedSplit r;
  r.integer.assign(buf, 0, int_len);
  r.fraction.assign(buf, int_len, len - int_len);
  r.fraction.append(decimals - stored, '0');
  return r;
}

FixedSplit fixed_digits(double x, uint32_t decimals) noexcept {
  if (std::isfinite(x) && x > 0) {
    Decimal15 d = decimal_digits15(x);
    return split_fixed_digits(d, d.exponent, decimals);
  }
  FixedSplit r;
  r.fraction.assign(std::min(decimals, kMaxDecimals), '0');
  return r;
}

std::optional<std::string> fit_general_text(double v, uint32_t width) noexcept {
  char buf[kGeneralTextMax];
  size_t len = fit_general_to(v, width, buf);
  if (len == 0) return std::nullopt;
  return std::string(buf, len);
}

}  // namespace tavix
