// Hexadecimal digits as the formats write them: ASCII only, either case.
#pragma once

#include <cstdint>
#include <string>

namespace tavix::ascii {

// The value of a hexadecimal digit; -1 for any other byte.
constexpr int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the `digits` lowest hexadecimal digits of `v`, most significant
// first, in upper case (as colours, ids and escapes are written).
inline void append_hex(std::string& out, uint64_t v, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back("0123456789ABCDEF"[(v >> shift) & 0xF]);
}

}  // namespace tavix::ascii
