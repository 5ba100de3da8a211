/*
 * Rewrites R1C1 reference text as A1 text relative to a given cell. The text is cut at the last
 * "!" and then at the first ":", each cell is split into a row part and a column part, and each
 * part becomes a 0-based index with a status. Those statuses decide the outcome of the cell, and
 * the cells' outcomes decide that of the whole text. No state is kept between calls.
 */
#include "sheet/calc/r1c1.h"

#include <charconv>
#include <limits>

#include "common/text/ascii_upper.h"
#include "sheet/core/ref.h"
#include "sheet/core/text.h"

namespace tavix {
namespace {


// False for empty text, so "[]", "[-]" and a lone "+" are refused; a second sign as in "[+-3]"
// fails here too.
bool all_digits(std::string_view s) noexcept {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_ascii_digit(c)) return false;
  return true;
}

R1C1Part out_of_range() noexcept { return {0, R1C1Part::Status::OutOfRange}; }
R1C1Part invalid() noexcept { return {0, R1C1Part::Status::Invalid}; }

}  // namespace

R1C1Part parse_r1c1_part(std::string_view text, uint32_t current, uint32_t limit) noexcept {
  if (text.empty()) {
    if (current >= limit) return out_of_range();
    return {current, R1C1Part::Status::Relative};
  }
  if (text.front() == '[') {
    if (text.size() < 2 || text.back() != ']') return invalid();
    std::string_view inner = text.substr(1, text.size() - 2);
    bool negative = false;
    if (!inner.empty() && (inner.front() == '+' || inner.front() == '-')) {
      negative = inner.front() == '-';
      inner.remove_prefix(1);
    }
    if (!all_digits(inner)) return invalid();
    // The offset must fit a signed 64-bit integer; read the magnitude as
    // unsigned so that the most negative value still fits.
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), magnitude);
    // An offset too long for 64 bits is Invalid, not OutOfRange, so the caller sees text that is
    // not R1C1.
    if (ec != std::errc() || end != inner.data() + inner.size()) return invalid();
    const uint64_t max_positive = uint64_t(std::numeric_limits<int64_t>::max());
    if (magnitude > max_positive + (negative ? 1 : 0)) return invalid();
    // current < 2^32 and |offset| <= 2^63, so the sign tells the side at once.
    if (negative) {
      // With current 4, "[-4]" gives index 0 and "[-5]" leaves the sheet.
      if (magnitude > current) return out_of_range();
      return {uint32_t(current - magnitude), R1C1Part::Status::Relative};
    }
    // The first test bounds magnitude below limit, so the 64-bit sum in the second cannot wrap.
    if (magnitude >= limit || uint64_t(current) + magnitude >= limit) return out_of_range();
    return {uint32_t(current + magnitude), R1C1Part::Status::Relative};
  }
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  // A leading "+" was dropped above, so "+5" reads as 5, while "-5" is Invalid.
  if (!all_digits(digits)) return invalid();
  uint32_t m = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), m);
  if (ec != std::errc() || end != digits.data() + digits.size()) return invalid();
  // "0" and numbers above limit are OutOfRange, but one that does not fit 32 bits was already
  // Invalid above.
  if (m < 1 || m > limit) return out_of_range();
  return {m - 1, R1C1Part::Status::Absolute};
}

R1C1Conversion r1c1_cell_to_a1(std::string_view text, uint32_t row, uint32_t col) {
  if (text.empty() || ascii::upper(text.front()) != 'R') return R1C1Conversion::not_r1c1();
  size_t c_pos = std::string_view::npos;
  // The first C splits the text; a further one lands in the column part, which then fails as
  // Invalid.
  for (size_t i = 1; i < text.size(); ++i) {
    if (ascii::upper(text[i]) == 'C') {
      c_pos = i;
      break;
    }
  }
  if (c_pos == std::string_view::npos) return R1C1Conversion::not_r1c1();
  const R1C1Part r = parse_r1c1_part(text.substr(1, c_pos - 1), row, kRowCount);
  const R1C1Part c = parse_r1c1_part(text.substr(c_pos + 1), col, kColCount);
  // Invalid is tested before OutOfRange: "R0Cx" is not R1C1 rather than a failed reference.
  if (r.status == R1C1Part::Status::Invalid || c.status == R1C1Part::Status::Invalid)
    return R1C1Conversion::not_r1c1();
  if (r.status == R1C1Part::Status::OutOfRange || c.status == R1C1Part::Status::OutOfRange)
    return R1C1Conversion::failed();

  // A1 puts the column first, and only absolute parts get "$": "R2C[1]" seen from row 4, column 2
  // gives "D$2".
  std::string out;
  out.reserve(16);
  if (c.status == R1C1Part::Status::Absolute) out.push_back('$');
  out += column_letters(c.index);
  if (r.status == R1C1Part::Status::Absolute) out.push_back('$');
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, uint64_t(r.index) + 1);
  (void)ec;  // at most seven digits: the buffer always suffices
  out.append(buf, end);
  return R1C1Conversion::converted(std::move(out));
}

R1C1Conversion r1c1_text_to_a1(std::string_view text, uint32_t row, uint32_t col) {
  std::string_view prefix;
  std::string_view rest = text;
  // Splitting at the last "!" keeps any earlier "!" or ":" inside the prefix, out of the search
  // for the range's colon.
  if (size_t bang = text.rfind('!'); bang != std::string_view::npos) {
    prefix = text.substr(0, bang + 1);
    rest = text.substr(bang + 1);
  }

  std::string converted;
  if (size_t colon = rest.find(':'); colon != std::string_view::npos) {
    R1C1Conversion left = r1c1_cell_to_a1(rest.substr(0, colon), row, col);
    R1C1Conversion right = r1c1_cell_to_a1(rest.substr(colon + 1), row, col);
    // A reference off the sheet on either side wins over a side that is not
    // R1C1, and the left side is reported first.
    if (left.status == R1C1Conversion::Status::Failed) return left;
    if (right.status == R1C1Conversion::Status::Failed) return right;
    if (left.status == R1C1Conversion::Status::NotR1C1 ||
        right.status == R1C1Conversion::Status::NotR1C1)
      return R1C1Conversion::not_r1c1();
    // The corners keep their written order: "R5C5:R1C1" becomes "$E$5:$A$1".
    converted = std::move(left.a1);
    converted.push_back(':');
    converted += right.a1;
  } else {
    R1C1Conversion one = r1c1_cell_to_a1(rest, row, col);
    if (one.status != R1C1Conversion::Status::Converted) return one;
    converted = std::move(one.a1);
  }

  std::string out;
  out.reserve(prefix.size() + converted.size());
  out += prefix;
  out += converted;
  return R1C1Conversion::converted(std::move(out));
}

}  // namespace tavix
