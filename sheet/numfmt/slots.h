// Per-token output of a number section, built before the text is written.
//
// Digits are laid into placeholders from the right (grouping counts from the
// units digit), while the text is written from the left, so each token first
// gets a slot: the text written just before it and the text it shows. All of
// it lives in fixed buffers on the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "sheet/numfmt/format.h"

namespace tavix::numfmt_detail {

inline constexpr size_t kMaxTokens = 256;

struct Slot {
  uint16_t pre_off, pre_len;  // text written before the token
  uint16_t off, len;          // the token's own text, when `set`
  bool set;
};

class Slots {
public:
  explicit Slots(size_t tokens) noexcept : count_(tokens) {
    for (size_t i = 0; i < count_; ++i) slot_[i] = Slot{0, 0, 0, 0, false};
  }

  size_t count() const noexcept { return count_; }
  const Slot& operator[](size_t i) const noexcept { return slot_[i]; }

  // The token's own text.
  void set(size_t token, std::string_view text) noexcept {
    Slot& s = slot_[token];
    s.set = true;
    store(text, s.off, s.len);
  }
  void set_pre(size_t token, std::string_view text) noexcept {
    Slot& s = slot_[token];
    store(text, s.pre_off, s.pre_len);
  }
  std::string_view own(size_t token) const noexcept {
    return {scratch_ + slot_[token].off, slot_[token].len};
  }
  std::string_view pre(size_t token) const noexcept {
    return {scratch_ + slot_[token].pre_off, slot_[token].pre_len};
  }

private:
  // Room for the longest section: 309 integer digits with their separators,
  // and a character or four for each of 255 placeholders and literals.
  static constexpr size_t kScratch = 4096;

  void store(std::string_view text, uint16_t& off, uint16_t& len) noexcept {
    size_t n = text.size();
    if (n > kScratch - used_) n = kScratch - used_;  // never reached by parsed sections
    if (n) std::memcpy(scratch_ + used_, text.data(), n);
    off = uint16_t(used_);
    len = uint16_t(n);
    used_ += n;
  }

  size_t count_;
  size_t used_ = 0;
  Slot slot_[kMaxTokens];
  char scratch_[kScratch];
};

// Lays `digits` into the placeholders at token indexes `positions` (left to
// right): from the rightmost placeholder leftwards, one digit each, the
// leftmost taking all that remain. A placeholder without a digit shows "0"
// for "0", a space for "?" and nothing for "#"; with `force_zero` the
// rightmost one shows "0" whatever its character. With `grouping`, a
// separator ("," or, before the space of a "?", a space) goes before every
// third character counted from the right. Returns true when a digit was
// shown (a "0" standing for a missing digit counts, a space does not).
bool place_integer_digits(std::span<const FormatToken> tokens, std::span<const uint16_t> positions,
                          std::string_view digits, bool grouping, bool force_zero,
                          Slots& slots) noexcept;

}  // namespace tavix::numfmt_detail
