// A1 text of cells and ranges, and the arithmetic on references.
#include "sheet/core/ref.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "sheet/core/text.h"

namespace tavix {

namespace {

// Turns A1 text into cell and range references and back, and moves, normalizes and combines those
// references. Indices are 0-based while the text is 1-based, so each parser subtracts one after
// its limit checks and each writer adds one. A cell goes through read_column and then a digit
// loop; a range is split at its colon and tried as two cells, then two columns, then two rows.
// Parsers report bad or out-of-range text as an empty optional. No state is kept between calls.
bool is_ascii_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
uint32_t letter_value(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? uint32_t(c - 'a' + 1) : uint32_t(c - 'A' + 1);
}

// One to three letters at the start of s as a 0-based column, with the number
// of letters read; nothing when there are none, more than three, or the
// column lies past XFD.
std::optional<std::pair<uint32_t, size_t>> read_column(std::string_view s) noexcept {
  size_t n = 0;
  uint32_t number = 0;
  while (n < s.size() && is_ascii_letter(s[n])) {
    // A fourth letter fails the whole read instead of ending it, so "ABCD1" can't pass as column
    // ABC followed by other text.
    if (n == 3) return std::nullopt;
    // There is no zero digit: A is 1 and Z is 26, so "AB" gives 1 * 26 + 2 = 28, returned as index
    // 27.
    number = number * 26 + letter_value(s[n]);
    ++n;
  }
  if (n == 0 || number > kColCount) return std::nullopt;
  return std::pair{number - 1, n};
}

std::string_view skip_dollars(std::string_view s) noexcept {
  size_t n = 0;
  while (n < s.size() && s[n] == '$') ++n;
  return s.substr(n);
}

// A whole-row side of a range: $ signs, then an optional plus sign and
// digits that fit in 32 bits and name a row of the sheet.
std::optional<uint32_t> row_side(std::string_view s) noexcept {
  s = skip_dollars(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || !is_ascii_digit(s[0])) return std::nullopt;
  uint32_t number = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), number);
  // Both tests are needed: ec catches a number too large for 32 bits, ptr catches trailing text
  // such as "5x".
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  if (number < 1 || number > kRowCount) return std::nullopt;
  return number - 1;
}

uint32_t clamp_add(uint32_t base, int64_t delta, uint32_t max) noexcept {
  int64_t sum = 0;
  // The base is never negative, so the sum can overflow only upward or be far below zero; either
  // way it ends at a limit of 0..max.
  if (__builtin_add_overflow(int64_t(base), delta, &sum))
    sum = delta < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return uint32_t(std::clamp<int64_t>(sum, 0, max));
}

// The 1-based row number of a row index, in decimal.
std::string row_number(uint32_t row) {
  char buf[16];
  // Widened before adding one, so the largest 32-bit index doesn't wrap to 0.
  auto r = std::to_chars(buf, buf + sizeof buf, uint64_t(row) + 1);
  return std::string(buf, r.ptr);
}

}  // namespace

std::optional<uint32_t> parse_column_letters(std::string_view text) noexcept {
  text = skip_dollars(text);
  auto col = read_column(text);
  // The letters must reach the end of the text: "$C" gives 2, "C1" gives nothing.
  if (!col || col->second != text.size()) return std::nullopt;
  return col->first;
}

std::string column_letters(uint32_t col) {
  char buf[8];
  size_t n = 0;
  uint64_t v = uint64_t(col) + 1;
  while (v > 0) {
    // Taking one off before each division makes up for the missing zero digit. Index 27 starts as
    // v = 28: d = 27 writes B and leaves v = 1, then d = 0 writes A; reversed, that is "AB".
    uint64_t d = v - 1;
    buf[n++] = char('A' + d % 26);
    v = d / 26;
  }
  std::reverse(buf, buf + n);
  return std::string(buf, n);
}

std::string CellRef::to_a1() const { return column_letters(col) + row_number(row); }

std::optional<CellRef> CellRef::offset(int64_t drow, int64_t dcol) const noexcept {
  int64_t r = 0, c = 0;
  if (__builtin_add_overflow(int64_t(row), drow, &r) || __builtin_add_overflow(int64_t(col), dcol, &c))
    return std::nullopt;
  // Checked while still 64-bit and signed, as narrowing first would turn -1 into a huge index.
  if (r < 0 || r > kMaxRow || c < 0 || c > kMaxCol) return std::nullopt;
  return CellRef{uint32_t(r), uint32_t(c)};
}

// Each axis is clamped on its own: from row 2, column 0, a move of (-5, 1) gives row 0, column 1,
// where offset gives nothing.
CellRef CellRef::offset_clamped(int64_t drow, int64_t dcol) const noexcept {
  return CellRef{clamp_add(row, drow, kMaxRow), clamp_add(col, dcol, kMaxCol)};
}

// Sorts rows and columns separately, so any two opposite corners will do: B1 and A2 become A1:B2.
RangeRef RangeRef::from_corners(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2) noexcept {
  return {{std::min(row1, row2), std::min(col1, col2)}, {std::max(row1, row2), std::max(col1, col2)}};
}

RangeRef RangeRef::whole_columns(uint32_t a, uint32_t b) noexcept {
  return {{0, std::min(a, b)}, {kMaxRow, std::max(a, b)}};
}

RangeRef RangeRef::whole_rows(uint32_t a, uint32_t b) noexcept {
  return {{std::min(a, b), 0}, {std::max(a, b), kMaxCol}};
}

RangeRef RangeRef::whole_sheet() noexcept { return {{0, 0}, {kMaxRow, kMaxCol}}; }

std::optional<RangeRef> RangeRef::intersect(const RangeRef& a, const RangeRef& b) noexcept {
  // Ends are inclusive, so ranges that share just an edge or corner do intersect: A1:B2 and B2:C3
  // give B2.
  if (b.end.row < a.start.row || b.start.row > a.end.row) return std::nullopt;
  if (b.end.col < a.start.col || b.start.col > a.end.col) return std::nullopt;
  return RangeRef{{std::max(a.start.row, b.start.row), std::max(a.start.col, b.start.col)},
                  {std::min(a.end.row, b.end.row), std::min(a.end.col, b.end.col)}};
}

// The smallest rectangle around both, which may take in cells of neither: A1 and C3 give A1:C3.
RangeRef span_union(const RangeRef& a, const RangeRef& b) noexcept {
  return {{std::min(a.start.row, b.start.row), std::min(a.start.col, b.start.col)},
          {std::max(a.end.row, b.end.row), std::max(a.end.col, b.end.col)}};
}

std::string RangeRef::to_a1() const {
  bool cols = is_whole_columns();
  bool rows = is_whole_rows();
  // A range that is both whole columns and whole rows skips the two short forms and is written as
  // its two corner cells.
  if (cols && !rows) return column_letters(start.col) + ":" + column_letters(end.col);
  if (rows && !cols) return row_number(start.row) + ":" + row_number(end.row);
  if (!cols && start == end) return start.to_a1();
  return start.to_a1() + ":" + end.to_a1();
}

// Reads a cell from the start of the text and hands back what follows in rest, unjudged: "B$12:C3"
// gives column 1, row 11 with row_absolute set, and rest ":C3". At most one $ is taken before each
// part.
std::optional<CellRefPrefix> parse_cell_ref_prefix(std::string_view text) noexcept {
  CellRefPrefix out;
  std::string_view s = text;
  if (!s.empty() && s[0] == '$') {
    out.col_absolute = true;
    s.remove_prefix(1);
  }
  auto col = read_column(s);
  if (!col) return std::nullopt;
  out.col = col->first;
  s.remove_prefix(col->second);
  if (!s.empty() && s[0] == '$') {
    out.row_absolute = true;
    s.remove_prefix(1);
  }
  size_t n = 0;
  uint32_t number = 0;
  while (n < s.size() && is_ascii_digit(s[n])) {
    // Stopping at seven digits, leading zeros included, keeps number far below the 32-bit limit.
    if (n == 7) return std::nullopt;
    number = number * 10 + uint32_t(s[n] - '0');
    ++n;
  }
  if (n == 0 || number < 1 || number > kRowCount) return std::nullopt;
  out.row = number - 1;
  out.rest = s.substr(n);
  return out;
}

std::optional<CellRef> parse_cell_ref(std::string_view text) noexcept {
  // The form files give every cell's reference ("B12": capitals, then
  // digits) read in one pass, as the row reader of a large sheet calls this
  // millions of times; anything else, or anything out of range, goes the
  // general way, which decides.
  const std::size_t n = text.size();
  std::size_t i = 0;
  uint32_t col = 0;
  for (; i < n && i < 3 && text[i] >= 'A' && text[i] <= 'Z'; ++i) col = col * 26 + uint32_t(text[i] - 'A' + 1);
  if (i > 0 && i < n) {
    uint32_t row = 0;
    std::size_t j = i;
    for (; j < n && j - i < 7 && text[j] >= '0' && text[j] <= '9'; ++j) row = row * 10 + uint32_t(text[j] - '0');
    // Reaching the end of the text is what rules out a fourth letter, an eighth digit or any
    // trailing character. "B12" leaves col = 2 and row = 12, giving row 11, column 1.
    if (j == n && j > i && row >= 1 && row <= kRowCount && col <= kColCount) return CellRef{row - 1, col - 1};
  }
  auto p = parse_cell_ref_prefix(text);
  // The $ marks are accepted but dropped here; only the position is returned.
  if (!p || !p->rest.empty()) return std::nullopt;
  return CellRef{p->row, p->col};
}

std::optional<RangeRef> parse_range_ref(std::string_view text) noexcept {
  // Only the outer white space goes; a space beside the colon makes its side fail.
  std::string_view s = trim_unicode(text);
  size_t colon = s.find(':');
  if (colon == std::string_view::npos) {
    auto c = parse_cell_ref(s);
    if (!c) return std::nullopt;
    return RangeRef::single(*c);
  }
  std::string_view left = s.substr(0, colon);
  std::string_view right = s.substr(colon + 1);
  auto a = parse_cell_ref(left);
  auto b = parse_cell_ref(right);
  // Both sides must be of the same kind, so "A1:B" matches none of the three forms. A lone "A" or
  // "5" is no range either, since text without a colon must be a cell.
  if (a && b) return RangeRef::from_corners(a->row, a->col, b->row, b->col);
  auto ca = parse_column_letters(left);
  auto cb = parse_column_letters(right);
  if (ca && cb) return RangeRef::whole_columns(*ca, *cb);
  auto ra = row_side(left);
  auto rb = row_side(right);
  if (ra && rb) return RangeRef::whole_rows(*ra, *rb);
  return std::nullopt;
}

}  // namespace tavix
