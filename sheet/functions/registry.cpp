// The registry's name map, lookup and the dispatcher.
//
// The name map is a small open-addressing table of (hash, position) slots
// over the entries' own name texts. `lookup` hashes and compares the caller's
// text upper-casing ASCII letters on the fly, eight bytes at a time, so a
// lookup allocates nothing and runs one probe sequence: 10,000,000 lookups per recalculation of a big
// workbook are common.
#include "sheet/functions/registry.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "sheet/core/text.h"
#include "sheet/functions/lifting.h"

namespace tavix {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;

// The eight bytes with every ASCII a-z turned into A-Z, all at once: a byte
// is lower case when its low seven bits lie in 0x61..0x7A and its high bit
// is clear; that byte loses 0x20. No carry crosses bytes (each sum stays
// below 0x100).
constexpr uint64_t upper8(uint64_t x) noexcept {
  const uint64_t low7 = x & 0x7F7F7F7F7F7F7F7Full;
  const uint64_t ge_a = low7 + (0x80 - 'a') * kOnes;
  const uint64_t gt_z = low7 + (0x80 - 'z' - 1) * kOnes;
  const uint64_t is_lower = ge_a & ~gt_z & ~x & 0x8080808080808080ull;
  return x - (is_lower >> 2);
}

// Bytes [i, i + 8) of s, zero-padded past its end, as one word. A short
// tail is assembled from 4-, 1-byte loads in registers: a variable-length
// memcpy into a word stalls on store forwarding, which cost more than the
// whole rest of a lookup.
uint64_t chunk_at(std::string_view s, size_t i) noexcept {
  const char* p = s.data() + i;
  const size_t n = s.size() - i;
  uint64_t w = 0;
  if (n >= 8) {
    std::memcpy(&w, p, 8);
  } else if (n >= 4) {
    // Two overlapping 4-byte loads; the shared bytes are the same bytes.
    uint32_t lo = 0;
    uint32_t hi = 0;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    w = uint64_t(lo) | (uint64_t(hi) << ((n - 4) * 8));
  } else if (n > 0) {
    const auto byte = [&](size_t k) { return uint64_t(static_cast<unsigned char>(p[k])); };
    w = byte(0) | (byte(n / 2) << (n / 2 * 8)) | (byte(n - 1) << ((n - 1) * 8));
  }
  return w;
}

// A hash of the ASCII-upper-cased text, eight bytes per step.
uint32_t name_hash(std::string_view s) noexcept {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  for (size_t i = 0; i < s.size(); i += 8) {
    h = (h ^ upper8(chunk_at(s, i))) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  return static_cast<uint32_t>(h ^ (h >> 29));
}

// True when `stored` equals `probe` with its ASCII letters upper-cased.
bool equals_upper(std::string_view stored, std::string_view probe) noexcept {
  if (stored.size() != probe.size()) return false;
  for (size_t i = 0; i < stored.size(); i += 8) {
    if (chunk_at(stored, i) != upper8(chunk_at(probe, i))) return false;
  }
  return true;
}

bool starts_with_prefix(std::string_view s) noexcept {
  if (s.size() < 6) return false;
  // The prefixes hold no letters that upper-casing leaves alone, so
  // comparing the upper-cased bytes is comparing after step 2 of the lookup.
  return equals_upper("_XLFN.", s.substr(0, 6)) || equals_upper("_XLWS.", s.substr(0, 6));
}

bool plain_ascii_edge(char c) noexcept {
  const auto b = static_cast<unsigned char>(c);
  return b > 0x20 && b < 0x80;
}

// Steps 1 and 3 of the lookup on the original text (step 2, upper-casing,
// commutes with both: the white-space characters and the prefixes' dots and
// underscores are not a-z).
std::string_view strip_name(std::string_view name) noexcept {
  std::string_view s = name;
  // Names typed in formulas rarely carry blanks: skip the trim when both
  // ends are visible ASCII.
  if (s.empty() || !plain_ascii_edge(s.front()) || !plain_ascii_edge(s.back()))
    s = trim_unicode(s);
  while (starts_with_prefix(s)) s.remove_prefix(6);
  return s;
}

}  // namespace

std::string_view function_category_name(FunctionCategory c) noexcept {
  static constexpr std::string_view kNames[kFunctionCategoryCount] = {
      "Financial",   "Logical",    "Text",     "DateTime",      "Lookup",
      "MathTrig",    "Statistical", "Engineering", "Information", "Database",
      "Compatibility", "Web",      "Cube",     "AddIn",
  };
  auto i = static_cast<size_t>(c);
  return i < std::size(kNames) ? kNames[i] : std::string_view();
}

bool FunctionSpec::accepts_arg_count(uint64_t n) const noexcept {
  return min_args <= n && n <= max_args && n <= kMaxCallArgs;
}

uint8_t FunctionSpec::scalar_mark(size_t i) const noexcept {
  if (scalar_args.empty()) return 0;
  return i < scalar_args.size() ? scalar_args[i] : scalar_args.back();
}

FunctionRegistry::FunctionRegistry(std::vector<FunctionSpec> entries)
    : entries_(std::move(entries)) {
  // At least twice the entries, so probe runs stay short.
  size_t capacity = std::bit_ceil(std::max<size_t>(16, entries_.size() * 2));
  slots_.assign(capacity, Slot{});
  const size_t mask = capacity - 1;
  for (size_t pos = 0; pos < entries_.size(); ++pos) {
    std::string_view name = entries_[pos].name;
    longest_name_ = std::max(longest_name_, name.size());
    uint32_t h = name_hash(name);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.index == 0) {
        slot = Slot{h, static_cast<uint32_t>(pos + 1)};
        break;
      }
      // The map is by exact name: a later duplicate keeps the first position.
      if (slot.hash == h && entries_[slot.index - 1].name == name) break;
    }
  }
}

FunctionRegistry FunctionRegistry::from_catalogues(std::span<const CatalogueFn> catalogues) {
  std::vector<FunctionSpec> all;
  for (CatalogueFn catalogue : catalogues) {
    std::vector<FunctionSpec> part = catalogue();
    all.insert(all.end(), part.begin(), part.end());
  }
  return FunctionRegistry(std::move(all));
}

const FunctionSpec* FunctionRegistry::lookup(std::string_view name) const noexcept {
  std::string_view s = strip_name(name);
  // No entry is longer: no need to hash a hostile megabyte of text.
  if (s.size() > longest_name_ || entries_.empty()) return nullptr;
  const uint32_t h = name_hash(s);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.index == 0) return nullptr;
    // Names are stored upper case; compare the probe upper-cased.
    if (slot.hash == h && equals_upper(entries_[slot.index - 1].name, s))
      return &entries_[slot.index - 1];
  }
}

LiftedShape lifted_shape(std::span<const uint8_t> marks, std::span<const FunctionArg> args) {
  LiftedShape shape;
  if (marks.empty()) return shape;
  for (size_t i = 0; i < args.size(); ++i) {
    const uint8_t mark = i < marks.size() ? marks[i] : marks.back();
    if (mark == 1 && args[i].value.is_array()) {
      const Array& a = args[i].value.as_array();
      shape.positions.push_back(i);
      shape.rows = std::max(shape.rows, a.rows);
      shape.cols = std::max(shape.cols, a.cols);
    }
  }
  return shape;
}

void place_lifted_elements(std::vector<FunctionArg>& call, std::span<const FunctionArg> args,
                           const LiftedShape& shape, size_t r, size_t c) {
  for (const size_t i : shape.positions) {
    // Array::get_broadcast, spelled out so that the element is copied
    // straight into its place: Value's copy and destruction are out of
    // line, and this runs up to 10,000,000 times per call.
    const Array& a = args[i].value.as_array();
    const size_t ar = a.rows == 1 ? 0 : r;
    const size_t ac = a.cols == 1 ? 0 : c;
    Value& slot = call[i].value;
    if (ar >= a.rows || ac >= a.cols || ar * a.cols + ac >= a.data.size()) {
      slot = Value::error(CellError::NA);
      continue;
    }
    const Value& element = a.data[ar * a.cols + ac];
    // A nested array stands for its first element (Empty when it has none).
    if (element.is_array()) {
      slot = element.scalar_copy();
    } else {
      slot = element;
    }
  }
}

Value assemble_lifted_results(size_t rows, size_t cols, std::vector<Value>&& results) {
  if (results.empty()) return Value::error(CellError::Calc);
  if (rows == 1 && cols == 1) return std::move(results.front());
  std::optional<Array> array = Array::from_rows(rows, cols, std::move(results));
  if (!array) return Value::error(CellError::Calc);
  return Value::from_array(std::move(*array));
}

Value dispatch_function_call(const FunctionSpec& spec, std::span<const FunctionArg> args,
                             EvalContext& ctx) {
  const size_t n = args.size();
  if (!spec.accepts_arg_count(n)) return Value::error(CellError::Value);
  // A catalogue entry always has an implementation; a missing one is a
  // defect of its module, reported in the cell rather than crashing.
  if (spec.implementation == nullptr) return Value::error(CellError::Value);
  if (n == 0 || spec.scalar_args.empty()) return spec.implementation(args, ctx);

  const LiftedShape shape = lifted_shape(spec.scalar_args, args);
  if (shape.positions.empty()) return spec.implementation(args, ctx);

  size_t cells = 0;
  if (__builtin_mul_overflow(shape.rows, shape.cols, &cells) || cells > kMaxResultCells)
    return Value::error(CellError::Num);
  // A lifted array with no rows or no columns leaves nothing to build.
  if (cells == 0) return Value::error(CellError::Calc);

  // One call per element, counted against the caller's budget before any.
  if (!ctx.charge(cells)) return Value::error(CellError::Calc);
  if (spec.lifted) {
    Value whole = spec.lifted(args, ctx);
    if (cells == 1 && whole.is_array()) return whole.scalar_copy();
    return whole;
  }
  return lift_each(shape, args, [&](std::span<const FunctionArg> call) { return spec.implementation(call, ctx); });
}

}  // namespace tavix
