// Hexadecimal digits as the formats write them: ASCII only, either case.
#pragma once

namespace tavix::ascii {

// The value of a hexadecimal digit; -1 for any other byte.
constexpr int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace tavix::ascii
