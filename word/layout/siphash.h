// SipHash-1-3 with a key of 16 zero bytes: the hash of the layout's cache
// keys and fingerprints, and of the editor's page-picture keys, which must
// give the same value for the same input.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavix::word::layout {

// SipHash-1-3 with both keys 0.
struct SipHash13 {
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
                v3 = 0x7465646279746573ULL;
  std::uint64_t tail = 0;
  std::uint64_t len = 0;
  static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  void word(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    const auto one = [&] {
      tail |= std::uint64_t(p[i]) << (8 * (len % 8));
      ++len;
      ++i;
      if (len % 8 == 0) {
        word(tail);
        tail = 0;
      }
    };
    while (i < n && len % 8 != 0) one();
    // Whole words at once: the bytes of a word go in from the lowest.
    for (; i + 8 <= n; i += 8, len += 8) {
      std::uint64_t m;
      std::memcpy(&m, p + i, 8);
      if constexpr (std::endian::native == std::endian::big) m = std::byteswap(m);
      word(m);
    }
    while (i < n) one();
  }
  std::uint64_t finish() {
    word(tail | (std::uint64_t(len & 0xff) << 56));
    v2 ^= 0xff;
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

}  // namespace tavix::word::layout
