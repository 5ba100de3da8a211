#include "sheet/formula/shape_text.h"

#include <charconv>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"

namespace tavix {

namespace {

// One corner as a slot expects it: for a part without `$`, the shape's
// offset from its cell (wrapped into the sheet); with `$`, the coordinate.
struct Corner {
  uint32_t row = 0;
  uint32_t col = 0;
  bool row_abs = false;
  bool col_abs = false;
};

struct Slot {
  // The fixed piece before the slot is printed_[previous end, begin).
  uint32_t begin = 0;
  uint32_t end = 0;
  bool area = false;
  Corner corner[2];
};

// Characters that may stand next to a slot: they end a word, so the
// numbers inside the slot cannot change how the text around it reads.
static_assert((kRowCount & kMaxRow) == 0 && (kColCount & kMaxCol) == 0);

bool safe_before(char c) noexcept {
  switch (c) {
    case '(': case ',': case ';': case '{': case '=': case '+': case '-': case '*': case '/':
    case '^': case '&': case '<': case '>': case '@': case '!': return true;
    default: return false;
  }
}
bool safe_after(char c) noexcept {
  switch (c) {
    case ')': case ',': case ';': case '}': case '=': case '+': case '-': case '*': case '/':
    case '^': case '&': case '<': case '>': case '%': case '#': return true;
    default: return false;
  }
}

// The value of the first `count` (1 to 7) digits of `digits`, the eight
// bytes after the first digit's place loaded as one word (the first byte
// lowest), each already turned into its value 0 to 9: the digits move to
// the top of the word, the bytes below them read as leading zeros, and
// three steps join pairs, fours and eights.
inline uint32_t eight_digit_value(uint64_t digits, unsigned count) noexcept {
  uint64_t v = digits << (64 - 8 * count);
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  return uint32_t(v * 10000 + (v >> 32));
}

// Reads `$?LETTERS$?DIGITS` at `text[p]` as the parser would read a plain
// cell: 1 to 3 upper-case letters within XFD, a row 1..1048576 without a
// leading zero. Advances `p`; false when the text is not such a cell.
inline bool read_corner(const char* text, size_t n, size_t& p, Corner& out) noexcept {
  out.col_abs = p < n && text[p] == '$';
  if (out.col_abs) ++p;
  uint32_t col = 0;
  size_t letters = 0;
  while (p < n && uint8_t(text[p] - 'A') < 26 && letters < 4) {
    col = col * 26 + uint32_t(text[p] - 'A' + 1);
    ++p;
    ++letters;
  }
  if (letters == 0 || letters > 3 || col > kColCount) return false;
  out.row_abs = p < n && text[p] == '$';
  if (out.row_abs) ++p;
  if (p >= n || uint8_t(text[p] - '1') > 8) return false;
  uint32_t row = 0;
  if (n - p >= 8) {
    // Eight bytes at once: a byte is a digit when, xor '0', it is at most
    // 9; the count of digits is where the first other byte stands.
    uint64_t w;
    std::memcpy(&w, text + p, sizeof w);
    const uint64_t x = w ^ 0x3030303030303030ull;
    const uint64_t other = (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
    if (other == 0) return false;  // eight digits or more
    const unsigned digits = unsigned(__builtin_ctzll(other)) / 8;
    row = eight_digit_value(x, digits);
    p += digits;
  } else {
    size_t digits = 0;
    while (p < n && uint8_t(text[p] - '0') < 10 && digits < 8) {
      row = row * 10 + uint32_t(text[p] - '0');
      ++p;
      ++digits;
    }
    if (digits > 7) return false;
  }
  if (row > kRowCount) return false;
  out.col = col - 1;
  out.row = row - 1;
  return true;
}

// True when a JSON string holds `text` byte for byte: no quote, backslash
// or control character, which it would escape.
bool json_plain(std::string_view text) noexcept {
  for (const char c : text) {
    if (c == '"' || c == '\\' || uint8_t(c) < 0x20) return false;
  }
  return true;
}

class TemplateText final : public ShapeText {
public:
  TemplateText(std::string printed, std::vector<Slot> slots)
      : ShapeText(json_plain(printed)), printed_(std::move(printed)), slots_(std::move(slots)) {
    size_t relative_rows = 0;
    for (const Slot& s : slots_) relative_rows += !s.corner[0].row_abs + (s.area && !s.corner[1].row_abs);
    runs_.resize(relative_rows);
    found_.resize(relative_rows);
  }

  // A file reads a million texts of one shape: the fixed pieces are
  // compared as bytes and the slots read in place, with nothing built.
  bool matches(std::string_view text, CellRef at) const noexcept override {
    const char* t = text.data();
    const size_t n = text.size();
    if (next_row(at)) return n == last_.size() && same_short_bytes(t, last_.data(), n);
    const size_t end = match_end(t, n, at);
    if (end != n) return false;
    keep(t, end, at, found_);
    return true;
  }

  // The slots hold letters, digits, `$` and `:` only: with a shape text
  // that needs no escape, bytes that match need none either, and stand for
  // themselves up to the quote after them.
  std::size_t matches_quoted(std::string_view rest, CellRef at) const noexcept override {
    size_t length = 0;
    if (quoted_below(rest, at, length)) return length;
    const char* t = rest.data();
    const size_t n = rest.size();
    const size_t end = match_end(t, n, at);
    if (end >= n || t[end] != '"') return 0;
    keep(t, end, at, found_);
    return end;
  }

  bool copied_text(CellRef from, CellRef to, std::string& out) const override {
    const std::string_view printed = printed_;
    out.clear();
    out.reserve(printed.size() + 8 * slots_.size());
    const int64_t drow = int64_t(to.row) - int64_t(from.row);
    const int64_t dcol = int64_t(to.col) - int64_t(from.col);
    size_t p = 0;
    for (const Slot& s : slots_) {
      out.append(printed.substr(p, s.begin - p));
      if (!append_corner(out, s.corner[0], from, drow, dcol)) return false;
      if (s.area) {
        out.push_back(':');
        if (!append_corner(out, s.corner[1], from, drow, dcol)) return false;
      }
      p = s.end;
    }
    out.append(printed.substr(p));
    return true;
  }

private:
  // Where the text of the shape ends when `t` starts with one, else past
  // the end (kNoMatch). The place of each relative row's digits goes to
  // found_, for keep.
  static constexpr size_t kNoMatch = ~size_t(0);
  size_t match_end(const char* t, size_t n, CellRef at) const noexcept {
    const char* printed = printed_.data();
    size_t p = 0;  // in printed
    size_t q = 0;  // in text
    size_t run = 0;
    for (const Slot& s : slots_) {
      const size_t fixed = s.begin - p;
      if (n - q < fixed || !same_short_bytes(t + q, printed + p, fixed)) return kNoMatch;
      q += fixed;
      if (!corner_fits(t, n, q, s.corner[0], at, found_, run)) return kNoMatch;
      if (s.area) {
        if (q >= n || t[q] != ':') return kNoMatch;
        ++q;
        if (!corner_fits(t, n, q, s.corner[1], at, found_, run)) return kNoMatch;
      }
      p = s.end;
    }
    const size_t rest = printed_.size() - p;
    if (n - q < rest || !same_short_bytes(t + q, printed + p, rest)) return kNoMatch;
    return q + rest;
  }

  // Writes the corner of the shape anchored at `from`, its relative parts
  // moved by the offsets; false when one leaves the sheet.
  static bool append_corner(std::string& out, const Corner& c, CellRef from, int64_t drow, int64_t dcol) {
    int64_t row = c.row;
    int64_t col = c.col;
    if (!c.row_abs) row = int64_t((uint64_t(from.row) + c.row) % kRowCount) + drow;
    if (!c.col_abs) col = int64_t((uint64_t(from.col) + c.col) % kColCount) + dcol;
    if (row < 0 || row >= int64_t(kRowCount) || col < 0 || col >= int64_t(kColCount)) return false;
    if (c.col_abs) out.push_back('$');
    char letters[4];
    size_t n = 0;
    for (uint32_t v = uint32_t(col) + 1; v > 0; v = (v - 1) / 26) letters[n++] = char('A' + (v - 1) % 26);
    while (n > 0) out.push_back(letters[--n]);
    if (c.row_abs) out.push_back('$');
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, uint32_t(row) + 1).ptr;
    out.append(digits, size_t(end - digits));
    return true;
  }

  static bool corner_fits(const char* text, size_t n, size_t& q, const Corner& want, CellRef at,
                          std::vector<Run>& runs, size_t& run) noexcept {
    Corner got;
    const size_t begin = q;
    if (!read_corner(text, n, q, got)) return false;
    if (!want.row_abs) {
      // The row's digits end the corner.
      uint32_t length = 0;
      while (length < q - begin && uint8_t(text[q - 1 - length] - '0') < 10) ++length;
      runs[run++] = Run{uint32_t(q - length), length};
    }
    if (got.row_abs != want.row_abs || got.col_abs != want.col_abs) return false;
    // The sheet's row and column counts are powers of two: the wrap is a mask.
    const uint32_t row = got.row_abs ? got.row : (got.row - at.row) & kMaxRow;
    const uint32_t col = got.col_abs ? got.col : (got.col - at.col) & kMaxCol;
    return row == want.row && col == want.col;
  }

  std::string printed_;
  std::vector<Slot> slots_;
  // Where match_end finds the relative rows' digits, for keep.
  mutable std::vector<Run> found_;
};

Corner corner_of(const CellAddr& a) noexcept { return {a.row, a.col, a.row_abs, a.col_abs}; }

}  // namespace

std::unique_ptr<ShapeText> make_shape_text(const FormulaTree& shape) {
  const FormulaExpr* root = formula_expr(&shape);
  if (root == nullptr) return nullptr;
  std::vector<PrintedRef> refs;
  std::string printed = formula_to_text_listing_refs(*root, refs);
  std::vector<Slot> slots;
  slots.reserve(refs.size());
  for (const PrintedRef& r : refs) {
    if (!r.plain || (r.ref->kind != RefKind::Cell && r.ref->kind != RefKind::Area)) return nullptr;
    if (r.begin > 0 && !safe_before(printed[r.begin - 1])) return nullptr;
    if (r.end < printed.size() && !safe_after(printed[r.end])) return nullptr;
    Slot s;
    s.begin = uint32_t(r.begin);
    s.end = uint32_t(r.end);
    s.area = r.ref->kind == RefKind::Area;
    s.corner[0] = corner_of(r.ref->start);
    s.corner[1] = corner_of(r.ref->end);
    slots.push_back(s);
  }
  // The printed shape must read back as the shape itself, or texts of its
  // form would not be its texts.
  auto back = parse_formula(printed);
  if (!back || !(*back == *root)) return nullptr;
  return std::make_unique<TemplateText>(std::move(printed), std::move(slots));
}

}  // namespace tavix
