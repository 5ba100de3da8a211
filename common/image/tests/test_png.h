// Small PNG files for tests, written without a library: RGBA 8-bit, one
// IDAT of stored (uncompressed) deflate blocks. Good for pictures of a few
// thousand pixels; larger ones only need a header (png_header_only).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tavix::test_png {

inline uint32_t crc32(const uint8_t* data, std::size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

inline void chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

inline std::vector<uint8_t> ihdr(uint32_t w, uint32_t h) {
  std::vector<uint8_t> d;
  put32(d, w);
  put32(d, h);
  d.insert(d.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
  return d;
}

// The zlib stream of stored (uncompressed) deflate blocks holding `raw`,
// ended by its Adler-32 unless `checksum` is false.
inline std::vector<uint8_t> stored_zlib(const std::vector<uint8_t>& raw, bool checksum = true) {
  std::vector<uint8_t> z{0x78, 0x01};
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    if (last) break;
  }
  if (!checksum) return z;
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  return z;
}

// The pixel function gives RGBA for (x, y).
inline std::vector<uint8_t> png(uint32_t w, uint32_t h,
                                const std::function<std::array<uint8_t, 4>(uint32_t, uint32_t)>& pixel) {
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (uint32_t x = 0; x < w; ++x) {
      const auto p = pixel(x, y);
      raw.insert(raw.end(), p.begin(), p.end());
    }
  }
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  chunk(out, "IHDR", ihdr(w, h));
  chunk(out, "IDAT", stored_zlib(raw));
  chunk(out, "IEND", {});
  return out;
}

inline std::vector<uint8_t> solid(uint32_t w, uint32_t h, std::array<uint8_t, 4> rgba) {
  return png(w, h, [&](uint32_t, uint32_t) { return rgba; });
}

// A signature and header claiming w x h, with no picture data.
inline std::vector<uint8_t> png_header_only(uint32_t w, uint32_t h) {
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  chunk(out, "IHDR", ihdr(w, h));
  chunk(out, "IEND", {});
  return out;
}

}  // namespace tavix::test_png
