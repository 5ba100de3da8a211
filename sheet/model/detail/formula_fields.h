// The text and array fields of a formula record (sheet/model/formula.h),
// made small: a million formula cells hold a million records, so every byte
// of a record is a megabyte of a filled column.
//
// ShortText is a text in 16 bytes. It reads as a std::string_view and
// converts to a std::string, so the record's readers use it as they used
// the string it replaces. It has three forms:
//  - in place: up to 15 bytes (`A1*2+1`, `SUM(A1:A9)`), no block;
//  - a block of its own, for a longer text or the text of an anchored
//    record (below);
//  - made from a shape: the record of a filled-down formula (a text a
//    shape's text test passed, formula_shapes.h) keeps no text at all. Its
//    text is the shape's text at the record's anchor, which is exactly the
//    text the test passed; it is written the first time it is read and kept
//    in a block from then on. Two threads may read it at once: each makes
//    it, one sets it, the other drops its copy.
// The last byte tells the form. The anchor of an anchored record lives in
// the bytes a text in place would take (formula.h), so such a record never
// keeps its text in place.
//
// OptionalRange is a std::optional<RangeRef> in 4 bytes: the range of a
// multi-cell array formula lives in a table of ranges (formula.cpp), and
// the records of every other formula carry 0.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/core/ref.h"

namespace tavix {

class Formula;
class FormulaTree;

namespace formula_fields {
// The block of the text of `shape` at `anchor`, made now: 4 bytes of
// size, the bytes, a NUL. Never null (formula.cpp).
char* make_shape_text(const FormulaTree* shape, CellRef anchor);
// The table of array ranges: a new entry holding `r`, its range, and its
// release.
uint32_t new_range(const RangeRef& r);
RangeRef& range(uint32_t id) noexcept;
void free_range(uint32_t id) noexcept;

// A text's block: 4 bytes of size, the bytes, a NUL; short ones come from
// the record pools, so a text made for each of a million records costs no
// malloc header (formula.cpp).
char* new_text_block(std::string_view s);
void free_text_block(const char* block) noexcept;
}  // namespace formula_fields

class ShortText {
public:
  // The longest text kept in place.
  static constexpr std::size_t kInline = 15;

  ShortText() noexcept { set_inline_size(0); }
  explicit ShortText(std::string_view s) { set(s, CellRef{}); }
  // A literal converts, so `cell ? f.text : "none"` reads as it did.
  ShortText(const char* s) { set(std::string_view(s), CellRef{}); }
  // The same for `s` when `readable` bytes (at least s.size()) may be read
  // from its start: a text kept in place is then copied in one fixed move.
  ShortText(std::string_view s, std::size_t readable) {
    if (s.size() <= kInline && readable >= kBytes) {
      std::memcpy(b(), s.data(), kBytes);
      set_inline_size(s.size());
    } else {
      set(s, CellRef{});
    }
  }
  // A copy holds the same bytes in a place of its own.
  ShortText(const ShortText& o) { set(o.view(), CellRef{}); }
  // A moved text made from a shape is made first: the text moved to may
  // outlive the record that holds the shape.
  ShortText(ShortText&& o) {
    if (o.form() == kShaped) (void)o.shaped_data();
    std::memcpy(b(), o.b(), kBytes);
    o.set_inline_size(0);
  }
  ~ShortText() { free_block(); }

  ShortText& operator=(const ShortText& o) {
    if (this != &o) assign(o.view());
    return *this;
  }
  ShortText& operator=(ShortText&& o) {
    if (this != &o) {
      if (o.form() == kShaped) (void)o.shaped_data();
      // The anchor belongs to the record holding this text.
      const CellRef at = anchor();
      const CellRef theirs = o.anchor();
      if (theirs.row == at.row && theirs.col == at.col) {
        free_block();
        std::memcpy(b(), o.b(), kBytes);
        o.set_inline_size(0);
      } else {
        assign(o.view());
      }
    }
    return *this;
  }
  ShortText& operator=(std::string_view s) { return assign(s); }
  ShortText& operator=(const std::string& s) { return assign(s); }
  ShortText& operator=(const char* s) { return assign(std::string_view(s)); }

  // Replaces the text; `s` may point into this text.
  ShortText& assign(std::string_view s) {
    ShortText fresh;
    fresh.set(s, anchor());
    free_block();
    std::memcpy(b(), fresh.b(), kBytes);
    fresh.set_inline_size(0);
    return *this;
  }
  void clear() noexcept {
    const CellRef at = anchor();
    free_block();
    set_inline_size(0);
    if (at.row != 0 || at.col != 0) set_empty_block(at);
  }

  // The text lives in a block (its own or made from a shape), not in place.
  bool on_heap() const noexcept { return form() > kInline; }
  // The record holds no text of its own: it is made from the record's
  // shape when read.
  bool from_shape() const noexcept { return form() == kShaped; }

  const char* data() const {
    const uint8_t f = form();
    if (f <= kInline) [[likely]] return b();
    return block_data(f == kOwnBlock ? word() : shaped_data());
  }
  // The bytes end with a NUL, as a std::string's do.
  const char* c_str() const { return data(); }
  std::size_t size() const {
    const uint8_t f = form();
    if (f <= kInline) [[likely]] return kInline - f;
    return block_size(f == kOwnBlock ? word() : shaped_data());
  }
  std::size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  std::string_view view() const {
    const uint8_t f = form();
    if (f <= kInline) [[likely]] return std::string_view(b(), kInline - f);
    const char* block = f == kOwnBlock ? word() : shaped_data();
    return std::string_view(block_data(block), block_size(block));
  }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }

  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  char operator[](std::size_t i) const { return data()[i]; }
  char front() const { return data()[0]; }
  char back() const { return data()[size() - 1]; }

  static constexpr std::size_t npos = std::string_view::npos;
  std::string substr(std::size_t pos = 0, std::size_t n = npos) const { return std::string(view().substr(pos, n)); }
  std::size_t find(std::string_view s, std::size_t pos = 0) const { return view().find(s, pos); }
  std::size_t find(char c, std::size_t pos = 0) const { return view().find(c, pos); }
  std::size_t rfind(std::string_view s, std::size_t pos = npos) const { return view().rfind(s, pos); }
  std::size_t rfind(char c, std::size_t pos = npos) const { return view().rfind(c, pos); }
  std::size_t find_first_of(std::string_view s, std::size_t pos = 0) const { return view().find_first_of(s, pos); }
  std::size_t find_first_not_of(std::string_view s, std::size_t pos = 0) const {
    return view().find_first_not_of(s, pos);
  }
  bool starts_with(std::string_view s) const { return view().starts_with(s); }
  bool starts_with(char c) const { return view().starts_with(c); }
  bool ends_with(std::string_view s) const { return view().ends_with(s); }
  bool contains(std::string_view s) const { return view().find(s) != npos; }
  bool contains(char c) const { return view().find(c) != npos; }
  int compare(std::string_view s) const { return view().compare(s); }

  friend bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const char* b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const ShortText& a, const ShortText& b) { return a.view() <=> b.view(); }
  friend std::strong_ordering operator<=>(const ShortText& a, std::string_view b) { return a.view() <=> b; }
  friend std::strong_ordering operator<=>(const ShortText& a, const char* b) {
    return a.view() <=> std::string_view(b);
  }

  friend std::string operator+(const ShortText& a, std::string_view b) { return join(a.view(), b); }
  friend std::string operator+(std::string_view a, const ShortText& b) { return join(a, b.view()); }
  friend std::string operator+(const ShortText& a, const std::string& b) { return join(a.view(), b); }
  friend std::string operator+(const std::string& a, const ShortText& b) { return join(a, b.view()); }
  friend std::string operator+(const ShortText& a, const char* b) { return join(a.view(), b); }
  friend std::string operator+(const char* a, const ShortText& b) { return join(a, b.view()); }
  friend std::string operator+(const ShortText& a, const ShortText& b) { return join(a.view(), b.view()); }
  friend std::string operator+(const ShortText& a, char b) { return join(a.view(), std::string_view(&b, 1)); }
  friend std::string operator+(char a, const ShortText& b) { return join(std::string_view(&a, 1), b.view()); }

  friend std::ostream& operator<<(std::ostream& out, const ShortText& t);

private:
  friend class Formula;

  // The last byte tells the form: in place it is kInline less the size, so
  // a text of kInline bytes ends with the NUL that byte then is. In the
  // other two forms the first 8 bytes hold a block (its address even) or,
  // for a text not made yet, the shape's address with the lowest bit set;
  // the anchor follows.
  static constexpr uint8_t kOwnBlock = 0xFF;
  static constexpr uint8_t kShaped = 0xFE;
  static constexpr std::size_t kRowAt = 8;
  static constexpr std::size_t kColAt = 12;
  static constexpr std::size_t kBytes = kInline + 1;

  // The text of `shape` at `anchor`, not made yet: the record holding it
  // keeps the shape alive.
  ShortText(const FormulaTree* shape, CellRef anchor) noexcept {
    word_ = reinterpret_cast<uintptr_t>(shape) | 1;
    put_anchor(anchor);
    b()[15] = char(kShaped);
  }
  // The text `s` of a record anchored at `anchor`.
  ShortText(std::string_view s, CellRef anchor) { set(s, anchor); }
  // A copy of `o`, the text of a record whose shape is `shape`, for a copy
  // of the record: one made from the shape stays so.
  static ShortText record_copy(const ShortText& o, const FormulaTree* shape) {
    if (o.form() == kShaped && shape) return ShortText(shape, o.anchor());
    return ShortText(o.view(), o.anchor());
  }
  // Takes over the text of a record moved: the form and the block go along.
  void take(ShortText& o) noexcept {
    if (this == &o) return;
    free_block();
    std::memcpy(b(), o.b(), kBytes);
    o.set_inline_size(0);
  }
  struct Taken {};
  ShortText(ShortText& o, Taken) noexcept {
    std::memcpy(b(), o.b(), kBytes);
    o.set_inline_size(0);
  }

  uint8_t form() const noexcept { return uint8_t(b()[15]); }
  CellRef anchor() const noexcept {
    if (form() <= kInline) return CellRef{};
    uint32_t row;
    uint16_t col;
    std::memcpy(&row, b() + kRowAt, sizeof row);
    std::memcpy(&col, b() + kColAt, sizeof col);
    return CellRef{row, col};
  }
  void put_anchor(CellRef at) noexcept {
    const uint32_t row = at.row;
    const auto col = uint16_t(at.col);
    std::memcpy(b() + kRowAt, &row, sizeof row);
    std::memcpy(b() + kColAt, &col, sizeof col);
    b()[14] = 0;
  }

  std::atomic_ref<uintptr_t> atomic_word() const noexcept { return std::atomic_ref<uintptr_t>(word_); }
  const char* word() const noexcept { return reinterpret_cast<const char*>(word_); }
  // The block of a text made from a shape, made now when it was not yet.
  const char* shaped_data() const {
    const uintptr_t w = atomic_word().load(std::memory_order_acquire);
    if ((w & 1) == 0) [[likely]] return reinterpret_cast<const char*>(w);
    return make_shaped(w);
  }
  [[gnu::noinline]] const char* make_shaped(uintptr_t w) const {
    char* made = formula_fields::make_shape_text(reinterpret_cast<const FormulaTree*>(w & ~uintptr_t(1)), anchor());
    uintptr_t expected = w;
    if (atomic_word().compare_exchange_strong(expected, reinterpret_cast<uintptr_t>(made), std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
      return made;
    }
    // Another thread made it first: its block is the text.
    formula_fields::free_text_block(made);
    return reinterpret_cast<const char*>(expected);
  }

  static const char* block_data(const char* block) noexcept { return block + sizeof(uint32_t); }
  static std::size_t block_size(const char* block) noexcept {
    uint32_t n;
    std::memcpy(&n, block, sizeof n);
    return n;
  }
  static char* new_block(std::string_view s) { return formula_fields::new_text_block(s); }

  static std::string join(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
  }

  void set_inline_size(std::size_t n) noexcept {
    b()[n] = '\0';
    b()[kInline] = char(uint8_t(kInline - n));
  }
  void free_block() noexcept {
    const uint8_t f = form();
    if (f == kOwnBlock) {
      formula_fields::free_text_block(word());
    } else if (f == kShaped) {
      const uintptr_t w = atomic_word().load(std::memory_order_acquire);
      if ((w & 1) == 0) formula_fields::free_text_block(reinterpret_cast<const char*>(w));
    }
  }
  void set_empty_block(CellRef at) {
    char* block = new_block(std::string_view());
    std::memcpy(b(), &block, sizeof block);
    put_anchor(at);
    b()[15] = char(kOwnBlock);
  }
  // Fills an empty object with `s`, the text of a record anchored at `at`.
  void set(std::string_view s, CellRef at) {
    if (s.size() <= kInline && at.row == 0 && at.col == 0) {
      if (!s.empty()) std::memcpy(b(), s.data(), s.size());
      set_inline_size(s.size());
      return;
    }
    char* block = new_block(s);
    std::memcpy(b(), &block, sizeof block);
    put_anchor(at);
    b()[15] = char(kOwnBlock);
  }

  // The 16 bytes: the first 8 are also the word of a block or a shape.
  char* b() noexcept { return reinterpret_cast<char*>(this); }
  const char* b() const noexcept { return reinterpret_cast<const char*>(this); }

  mutable uintptr_t word_;
  char rest_[kInline + 1 - sizeof(uintptr_t)];
};

static_assert(sizeof(ShortText) == 16 && alignof(ShortText) == alignof(uintptr_t));
static_assert(std::atomic_ref<uintptr_t>::required_alignment <= alignof(ShortText));

class OptionalRange {
public:
  OptionalRange() noexcept = default;
  OptionalRange(std::nullopt_t) noexcept {}
  OptionalRange(const RangeRef& r) : id_(formula_fields::new_range(r)) {}
  OptionalRange(const std::optional<RangeRef>& r) : id_(r ? formula_fields::new_range(*r) : 0) {}
  OptionalRange(const OptionalRange& o) : id_(o.id_ ? formula_fields::new_range(*o) : 0) {}
  OptionalRange(OptionalRange&& o) noexcept : id_(o.id_) { o.id_ = 0; }
  ~OptionalRange() { reset(); }

  OptionalRange& operator=(const OptionalRange& o) {
    if (this != &o) *this = o.get();
    return *this;
  }
  OptionalRange& operator=(OptionalRange&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = o.id_;
      o.id_ = 0;
    }
    return *this;
  }
  OptionalRange& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  OptionalRange& operator=(const RangeRef& r) {
    if (id_) {
      formula_fields::range(id_) = r;
    } else {
      id_ = formula_fields::new_range(r);
    }
    return *this;
  }
  OptionalRange& operator=(const std::optional<RangeRef>& r) {
    if (r) return *this = *r;
    reset();
    return *this;
  }

  void reset() noexcept {
    if (id_) formula_fields::free_range(id_);
    id_ = 0;
  }
  bool has_value() const noexcept { return id_ != 0; }
  explicit operator bool() const noexcept { return id_ != 0; }
  const RangeRef& operator*() const noexcept { return formula_fields::range(id_); }
  const RangeRef* operator->() const noexcept { return &formula_fields::range(id_); }
  const RangeRef& value() const {
    if (!id_) throw std::bad_optional_access();
    return formula_fields::range(id_);
  }
  RangeRef value_or(const RangeRef& other) const noexcept { return id_ ? formula_fields::range(id_) : other; }
  std::optional<RangeRef> get() const noexcept {
    return id_ ? std::optional<RangeRef>(formula_fields::range(id_)) : std::nullopt;
  }
  operator std::optional<RangeRef>() const noexcept { return get(); }

  friend bool operator==(const OptionalRange& a, const OptionalRange& b) noexcept { return a.get() == b.get(); }
  friend bool operator==(const OptionalRange& a, const std::optional<RangeRef>& b) noexcept { return a.get() == b; }
  friend bool operator==(const OptionalRange& a, std::nullopt_t) noexcept { return !a.id_; }
  friend bool operator==(const OptionalRange& a, const RangeRef& b) noexcept { return a.id_ && *a == b; }

private:
  uint32_t id_ = 0;
};

static_assert(sizeof(OptionalRange) == 4);

}  // namespace tavix
