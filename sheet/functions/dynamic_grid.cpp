/*
 * Turns argument values into row-major grids, reads optional arguments with their defaults, cuts
 * grids into rows and joins rows back into one result, and finds equal rows. A caller normally
 * passes an argument through grid_of_value first, works on its rows, and ends with rows_to_array,
 * which pads and applies the size cap. Row equality exists in two forms, the byte string of
 * row_key and the hash table of KeyGroups. Both must treat the same values as equal: -0 as 0,
 * texts without regard to case, an empty nested array as an empty cell.
 */
#include "sheet/functions/detail/dynamic_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "sheet/core/text.h"
#include "sheet/functions/detail/first_scalar.h"

namespace tavix {

// An error value becomes the failure, a scalar a 1 x 1 array, and an array whose shape fits its
// elements is returned as it is. Errors inside an array are left in place for the caller.
FnResult<Value> grid_of_value(const Value& v) {
  if (v.is_error()) return std::unexpected(v.as_error());
  if (!v.is_array()) return Value::from_array(Array::single(v));
  const Array& a = v.as_array();
  // Dividing avoids a rows * cols product that could wrap around, and the test for zero rows must
  // come first to keep the division defined. Six elements in 2 rows pass for 3 columns: 6 / 2 = 3,
  // remainder 0.
  if (a.rows != 0 && a.data.size() / a.rows == a.cols && a.data.size() % a.rows == 0) return v;
  // A hand-built array whose element list disagrees with its shape: a copy
  // that holds exactly rows x cols values, so every caller may index rows
  // directly.
  Array fixed;
  fixed.rows = a.rows;
  fixed.cols = a.cols;
  // Checked before the resize, so a huge claimed shape neither overflows the product nor
  // allocates.
  if (a.rows != 0 && a.cols > kMaxResultCells / a.rows) return std::unexpected(CellError::Num);
  fixed.data.resize(a.rows * a.cols);
  // Surplus elements are cut and absent ones keep the default Value: a 2 x 3 shape with 4 elements
  // gets those 4 and two defaults.
  std::copy_n(a.data.begin(), std::min(a.data.size(), fixed.data.size()), fixed.data.begin());
  return Value::from_array(std::move(fixed));
}

// A view without a bounds check: r must be below a.rows and the elements must fill the shape, as
// grid_of_value ensures. It is valid only while the array's elements stay in place.
std::span<const Value> grid_row(const Array& a, size_t r) noexcept {
  return std::span<const Value>(a.data).subspan(r * a.cols, a.cols);
}

Value transposed(const Value& v) {
  if (!v.is_array()) return v;
  return Value::from_array(v.as_array().transpose());
}

bool is_omitted(const FunctionArg& a) noexcept { return a.value.is_empty() && !a.from_reference; }

bool arg_given(std::span<const FunctionArg> args, size_t i) noexcept {
  return i < args.size() && !is_omitted(args[i]);
}

// The default stands in for an omitted argument only; one that is given but cannot be read as a
// number returns its error.
FnResult<double> given_number_or(std::span<const FunctionArg> args, size_t i, double def) noexcept {
  if (!arg_given(args, i)) return def;
  return arg_number(args, i);
}

FnResult<int64_t> given_integer_or(std::span<const FunctionArg> args, size_t i, int64_t def) noexcept {
  if (!arg_given(args, i)) return def;
  return arg_integer(args, i);
}

FnResult<bool> given_bool_or(std::span<const FunctionArg> args, size_t i, bool def) noexcept {
  if (!arg_given(args, i)) return def;
  return arg_bool(args, i);
}

// Any position may be asked for; outside the array the result refers to an empty value. Inside,
// the reference points into a.data and must not outlive it.
const Value& grid_cell(const Array& a, size_t r, size_t c) noexcept {
  if (r >= a.rows || c >= a.cols) return detail::empty_value();
  // r * cols + c < rows * cols, which the element list bounds in practice;
  // a hand-built array may still hold fewer values than its shape claims.
  const size_t i = r * a.cols + c;
  return i < a.data.size() ? a.data[i] : detail::empty_value();
}

Row array_row_slice(const Array& a, size_t r, size_t c0, size_t c1) {
  Row out;
  // Also keeps the unsigned c1 - c0 below from wrapping to a huge reserve.
  if (c1 <= c0) return out;
  out.reserve(c1 - c0);
  for (size_t c = c0; c < c1; ++c) out.push_back(grid_cell(a, r, c));
  return out;
}

std::vector<Row> array_block_rows(const Array& a, size_t r0, size_t r1, size_t c0, size_t c1) {
  std::vector<Row> out;
  if (r1 <= r0) return out;
  out.reserve(r1 - r0);
  for (size_t r = r0; r < r1; ++r) out.push_back(array_row_slice(a, r, c0, c1));
  return out;
}

std::vector<Row> array_rows(const Array& a, size_t r0, size_t r1) {
  return array_block_rows(a, r0, r1, 0, a.cols);
}

// The longest row sets the width and shorter ones are filled with pad: rows (1, 2) and (3) with
// pad #N/A give 1, 2, 3, #N/A. No rows, or only rows without cells, give #CALC!.
Value rows_to_array(std::vector<Row>&& rows, const Value& pad) {
  if (rows.empty()) return Value::error(CellError::Calc);
  size_t width = 0;
  for (const Row& r : rows) width = std::max(width, r.size());
  if (width == 0) return Value::error(CellError::Calc);
  if (rows.size() > kMaxResultCells / width) return Value::error(CellError::Num);
  std::vector<Value> values;
  values.reserve(rows.size() * width);
  for (Row& r : rows) {
    for (Value& v : r) values.push_back(std::move(v));
    // Moving the values out leaves r.size() unchanged, so it still marks where padding starts.
    for (size_t c = r.size(); c < width; ++c) values.push_back(pad);
  }
  // Read before clear(), which resets the size to 0.
  const size_t n = rows.size();
  rows.clear();
  return finish_result(array_result(n, width, std::move(values)));
}

FnResult<std::vector<int64_t>> integer_list(const Value& v) {
  TAVIX_TRY(grid, grid_of_value(v));
  const Array& a = grid.as_array();
  std::vector<int64_t> out;
  out.reserve(a.data.size());
  for (const Value& e : a.data) {
    TAVIX_TRY(x, e.to_number());
    // The range test must precede the cast, since converting a double that does not fit int64_t is
    // undefined. Truncation is toward zero: -2.9 gives -2.
    if (!std::isfinite(x) || std::fabs(x) > kMaxDynamicInteger)
      return std::unexpected(CellError::Value);
    out.push_back(static_cast<int64_t>(std::trunc(x)));
  }
  return out;
}

namespace {

void append_u64(std::string& out, uint64_t x) {
  char bytes[8];
  std::memcpy(bytes, &x, 8);
  out.append(bytes, 8);
}

}  // namespace

// Each part starts with a kind tag and has a fixed or stated length, so the number 1 differs from
// the text "1", and ("ab", "c") from ("a", "bc").
void append_row_key(std::string& out, std::span<const Value> row) {
  for (const Value& raw : row) {
    const Value& v = detail::first_scalar(raw);
    switch (v.kind()) {
      case ValueKind::Number: {
        double d = v.as_number();
        if (d == 0) d = 0;  // -0 as 0
        out += 'n';
        // Numbers match by bit pattern, without tolerance: 0.1 + 0.2 and 0.3 get different keys.
        append_u64(out, std::bit_cast<uint64_t>(d));
        break;
      }
      case ValueKind::Text: {
        // Length first, so a text holding tag bytes cannot run into the
        // next value's part.
        const std::string lowered = caseless_key(v.as_text());
        out += 't';
        append_u64(out, lowered.size());
        out += lowered;
        break;
      }
      case ValueKind::Bool:
        out += 'b';
        out += v.as_bool() ? '1' : '0';
        break;
      case ValueKind::Error:
        out += 'x';
        out += char(error_type_number(v.as_error()));
        break;
      case ValueKind::Empty:
      case ValueKind::Array:  // only an empty nested array reaches here
        out += 'e';
        break;
    }
  }
}

std::string row_key(std::span<const Value> row) {
  std::string out;
  append_row_key(out, row);
  return out;
}

namespace {

// Brings high bits down into the low ones, which pick the slot. Doubles such as 1 and 2 differ
// only in their high bits and would otherwise share a slot.
uint64_t mix(uint64_t x) noexcept {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

uint64_t bytes_hash(uint64_t h, std::string_view s) noexcept {
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

// The hash of a text's caseless key: ASCII texts lowered byte by byte, the
// others through caseless_key (whose ASCII part is the same lowered bytes,
// so equal keys hash alike either way).
uint64_t text_hash(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : s) {
    // The partial hash is dropped and the whole key hashed from the same seed; seed and step must
    // match the loop's.
    if (c >= 0x80) return bytes_hash(0xcbf29ce484222325ULL, caseless_key(s));
    h = (h ^ static_cast<unsigned char>(ascii_lower_char(char(c)))) * 0x100000001b3ULL;
  }
  return h;
}

// Values that same_key_value calls equal must hash alike, or add would open a second group for
// them. Unequal values may collide.
uint64_t value_hash(const Value& raw) {
  const Value& v = detail::first_scalar(raw);
  switch (v.kind()) {
    case ValueKind::Number: {
      double d = v.as_number();
      if (d == 0) d = 0;
      return mix(std::bit_cast<uint64_t>(d) ^ 0x1);
    }
    case ValueKind::Text: return text_hash(v.as_text());
    case ValueKind::Bool: return v.as_bool() ? 0x2b : 0x2a;
    case ValueKind::Error: return 0x100 + uint64_t(error_type_number(v.as_error()));
    case ValueKind::Empty:
    case ValueKind::Array: break;
  }
  return 0x3;
}

// Equal exactly when the two values' parts of `row_key` are equal.
bool same_key_value(const Value& raw_a, const Value& raw_b) {
  const Value& a = detail::first_scalar(raw_a);
  const Value& b = detail::first_scalar(raw_b);
  const bool a_empty = a.is_empty() || a.is_array();
  const bool b_empty = b.is_empty() || b.is_array();
  if (a_empty || b_empty) return a_empty && b_empty;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ValueKind::Number: {
      double x = a.as_number(), y = b.as_number();
      if (x == 0) x = 0;
      if (y == 0) y = 0;
      return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y);
    }
    case ValueKind::Text: return compare_text_caseless(a.as_text(), b.as_text()) == 0;
    case ValueKind::Bool: return a.as_bool() == b.as_bool();
    case ValueKind::Error: return a.as_error() == b.as_error();
    default: return true;
  }
}

}  // namespace

// Sizes run 64, 128, 256 and so on; a power of two is what lets size - 1 serve as the mask. The
// stored hashes place the old slots again without reading any row.
void KeyGroups::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.group == kFree) continue;
    size_t i = s.hash & mask;
    while (slots_[i].group != kFree) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

// Returns the row's group and whether it is new; groups are numbered from 0 in order of first
// appearance. The span is kept, not its values, so the row's cells must outlive the table's use.
KeyGroups::Found KeyGroups::add(std::span<const Value> row) {
  // Keeps at least half the slots free, so the probe below always ends: with 64 slots and 32
  // groups, 33 * 2 = 66 exceeds 64 and the table doubles first.
  if ((firsts_.size() + 1) * 2 > slots_.size()) grow();
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ row.size();
  // Each step mixes in the previous hash, so the order of cells counts: (1, 2) and (2, 1) hash
  // differently in general.
  for (const Value& v : row) h = mix(h ^ value_hash(v)) + 0x9e3779b97f4a7c15ULL;
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.group == kFree) {
      s.hash = h;
      s.group = uint32_t(firsts_.size());
      firsts_.push_back(row);
      return {s.group, true};
    }
    // A cheap filter; equal hashes are still compared cell by cell, and a mismatch moves on to the
    // next slot.
    if (s.hash != h) continue;
    const std::span<const Value> first = firsts_[s.group];
    if (first.size() != row.size()) continue;
    bool same = true;
    for (size_t k = 0; k < row.size() && same; ++k) same = same_key_value(first[k], row[k]);
    if (same) return {s.group, false};
  }
}

}  // namespace tavix
