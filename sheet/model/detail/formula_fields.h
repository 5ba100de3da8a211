// The text and array fields of a formula record (sheet/model/formula.h),
// made small: a million formula cells hold a million records, so every byte
// of a record is a megabyte of a filled column.
//
// ShortText keeps a text of up to 21 bytes in place (the formulas of a
// filled column, `A1000000*2+1` or `SUM(A123456:A123555)`, take no heap
// block) and a longer one in a block of its own; it reads as a
// std::string_view and converts to a std::string, so the record's readers
// use it as they used the string it replaces.
//
// OptionalRange is a std::optional<RangeRef> in a pointer's room: the range
// of a multi-cell array formula lives in a block of its own, and the
// records of every other formula carry a null pointer.
#pragma once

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

class ShortText {
public:
  // The longest text kept in place.
  static constexpr std::size_t kInline = 21;

  ShortText() noexcept { set_inline_size(0); }
  explicit ShortText(std::string_view s) { set(s); }
  // A literal converts, so `cell ? f.text : "none"` reads as it did.
  ShortText(const char* s) { set(std::string_view(s)); }
  // The same for `s` when `readable` bytes (at least s.size()) may be read
  // from its start: a text kept in place is then copied in one fixed move.
  ShortText(std::string_view s, std::size_t readable) {
    if (s.size() <= kInline && readable > kInline) {
      std::memcpy(b_, s.data(), sizeof b_);
      set_inline_size(s.size());
    } else {
      set(s);
    }
  }
  ShortText(const ShortText& o) { set(o.view()); }
  ShortText(ShortText&& o) noexcept {
    std::memcpy(b_, o.b_, sizeof b_);
    o.set_inline_size(0);
  }
  ~ShortText() { free_block(); }

  ShortText& operator=(const ShortText& o) {
    if (this != &o) assign(o.view());
    return *this;
  }
  ShortText& operator=(ShortText&& o) noexcept {
    if (this != &o) {
      free_block();
      std::memcpy(b_, o.b_, sizeof b_);
      o.set_inline_size(0);
    }
    return *this;
  }
  ShortText& operator=(std::string_view s) { return assign(s); }
  ShortText& operator=(const std::string& s) { return assign(s); }
  ShortText& operator=(const char* s) { return assign(std::string_view(s)); }

  // Replaces the text; `s` may point into this text.
  ShortText& assign(std::string_view s) {
    ShortText fresh(s);
    return *this = std::move(fresh);
  }
  void clear() noexcept {
    free_block();
    set_inline_size(0);
  }

  bool on_heap() const noexcept { return uint8_t(b_[kInline]) == kHeapTag; }
  const char* data() const noexcept { return on_heap() ? heap_data() : b_; }
  // The bytes end with a NUL, as a std::string's do.
  const char* c_str() const noexcept { return data(); }
  std::size_t size() const noexcept { return on_heap() ? heap_size() : kInline - uint8_t(b_[kInline]); }
  std::size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  std::string_view view() const noexcept { return std::string_view(data(), size()); }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }

  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](std::size_t i) const noexcept { return data()[i]; }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[size() - 1]; }

  static constexpr std::size_t npos = std::string_view::npos;
  std::string substr(std::size_t pos = 0, std::size_t n = npos) const { return std::string(view().substr(pos, n)); }
  std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return view().find(s, pos); }
  std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
  std::size_t rfind(std::string_view s, std::size_t pos = npos) const noexcept { return view().rfind(s, pos); }
  std::size_t rfind(char c, std::size_t pos = npos) const noexcept { return view().rfind(c, pos); }
  std::size_t find_first_of(std::string_view s, std::size_t pos = 0) const noexcept {
    return view().find_first_of(s, pos);
  }
  std::size_t find_first_not_of(std::string_view s, std::size_t pos = 0) const noexcept {
    return view().find_first_not_of(s, pos);
  }
  bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
  bool starts_with(char c) const noexcept { return view().starts_with(c); }
  bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
  bool contains(std::string_view s) const noexcept { return view().find(s) != npos; }
  bool contains(char c) const noexcept { return view().find(c) != npos; }
  int compare(std::string_view s) const noexcept { return view().compare(s); }

  friend bool operator==(const ShortText& a, const ShortText& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const ShortText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const ShortText& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const ShortText& a, const char* b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const ShortText& a, const ShortText& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const ShortText& a, std::string_view b) noexcept { return a.view() <=> b; }
  friend std::strong_ordering operator<=>(const ShortText& a, const char* b) noexcept {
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
  // The last byte tells the form: in place it is kInline less the size, so
  // a text of kInline bytes ends with the NUL that byte then is; kHeapTag
  // says the first bytes hold the block's address and the size.
  static constexpr uint8_t kHeapTag = 0xFF;

  static std::string join(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
  }

  void set_inline_size(std::size_t n) noexcept {
    b_[n] = '\0';
    b_[kInline] = char(uint8_t(kInline - n));
  }
  const char* heap_data() const noexcept {
    const char* p;
    std::memcpy(&p, b_, sizeof p);
    return p;
  }
  std::size_t heap_size() const noexcept {
    uint64_t n;
    std::memcpy(&n, b_ + sizeof(char*), sizeof n);
    return std::size_t(n);
  }
  void free_block() noexcept {
    if (on_heap()) delete[] heap_data();
  }
  // Fills an empty object with `s`.
  void set(std::string_view s) {
    if (s.size() <= kInline) {
      if (!s.empty()) std::memcpy(b_, s.data(), s.size());
      set_inline_size(s.size());
      return;
    }
    char* block = new char[s.size() + 1];
    std::memcpy(block, s.data(), s.size());
    block[s.size()] = '\0';
    const uint64_t n = s.size();
    std::memcpy(b_, &block, sizeof block);
    std::memcpy(b_ + sizeof(char*), &n, sizeof n);
    b_[kInline] = char(kHeapTag);
  }

  char b_[kInline + 1];
};

static_assert(sizeof(ShortText) == ShortText::kInline + 1 && alignof(ShortText) == 1);
static_assert(sizeof(char*) + sizeof(uint64_t) <= ShortText::kInline);

class OptionalRange {
public:
  OptionalRange() noexcept = default;
  OptionalRange(std::nullopt_t) noexcept {}
  OptionalRange(const RangeRef& r) : range_(new RangeRef(r)) {}
  OptionalRange(const std::optional<RangeRef>& r) : range_(r ? new RangeRef(*r) : nullptr) {}
  OptionalRange(const OptionalRange& o) : range_(o.range_ ? new RangeRef(*o.range_) : nullptr) {}
  OptionalRange(OptionalRange&& o) noexcept : range_(o.range_) { o.range_ = nullptr; }
  ~OptionalRange() { delete range_; }

  OptionalRange& operator=(const OptionalRange& o) {
    if (this != &o) *this = o.get();
    return *this;
  }
  OptionalRange& operator=(OptionalRange&& o) noexcept {
    if (this != &o) {
      delete range_;
      range_ = o.range_;
      o.range_ = nullptr;
    }
    return *this;
  }
  OptionalRange& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  OptionalRange& operator=(const RangeRef& r) {
    if (range_) {
      *range_ = r;
    } else {
      range_ = new RangeRef(r);
    }
    return *this;
  }
  OptionalRange& operator=(const std::optional<RangeRef>& r) {
    if (r) return *this = *r;
    reset();
    return *this;
  }

  void reset() noexcept {
    delete range_;
    range_ = nullptr;
  }
  bool has_value() const noexcept { return range_ != nullptr; }
  explicit operator bool() const noexcept { return range_ != nullptr; }
  const RangeRef& operator*() const noexcept { return *range_; }
  const RangeRef* operator->() const noexcept { return range_; }
  const RangeRef& value() const {
    if (!range_) throw std::bad_optional_access();
    return *range_;
  }
  RangeRef value_or(const RangeRef& other) const noexcept { return range_ ? *range_ : other; }
  std::optional<RangeRef> get() const noexcept {
    return range_ ? std::optional<RangeRef>(*range_) : std::nullopt;
  }
  operator std::optional<RangeRef>() const noexcept { return get(); }

  friend bool operator==(const OptionalRange& a, const OptionalRange& b) noexcept { return a.get() == b.get(); }
  friend bool operator==(const OptionalRange& a, const std::optional<RangeRef>& b) noexcept { return a.get() == b; }
  friend bool operator==(const OptionalRange& a, std::nullopt_t) noexcept { return !a.range_; }
  friend bool operator==(const OptionalRange& a, const RangeRef& b) noexcept { return a.range_ && *a.range_ == b; }

private:
  RangeRef* range_ = nullptr;
};

}  // namespace tavix
