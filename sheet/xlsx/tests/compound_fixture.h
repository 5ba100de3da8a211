// Builds small compound files (OLE2, 512-byte sectors) in memory for the
// tests: one allocation-table sector, one directory sector with the root and
// up to three streams chained as right siblings, and no stream data (the
// probes only read names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::test {

inline void put_le32(std::string& b, std::size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
inline void put_le16(std::string& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

inline void put_entry(std::string& b, std::size_t at, std::string_view name, uint8_t type, uint32_t right,
                      uint32_t child) {
  for (std::size_t i = 0; i < name.size(); ++i) put_le16(b, at + 2 * i, static_cast<uint8_t>(name[i]));
  put_le16(b, at + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
  b[at + 66] = static_cast<char>(type);
  put_le32(b, at + 68, 0xFFFFFFFF);
  put_le32(b, at + 72, right);
  put_le32(b, at + 76, child);
}

// Sector 0 holds the allocation table, sector 1 the directory.
inline std::string make_compound(const std::vector<std::string>& streams) {
  std::string b(512 * 3, '\0');
  b.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  put_le16(b, 24, 0x3E);
  put_le16(b, 26, 3);
  put_le16(b, 28, 0xFFFE);
  put_le16(b, 30, 9);
  put_le16(b, 32, 6);
  put_le32(b, 44, 1);           // allocation-table sectors
  put_le32(b, 48, 1);           // first directory sector
  put_le32(b, 56, 4096);        // mini stream cutoff
  put_le32(b, 60, 0xFFFFFFFE);  // no mini table
  put_le32(b, 68, 0xFFFFFFFE);  // no DIFAT sectors
  put_le32(b, 76, 0);
  for (int i = 1; i < 109; ++i) put_le32(b, 76 + 4 * i, 0xFFFFFFFF);
  const std::size_t fat = 512;
  put_le32(b, fat, 0xFFFFFFFD);      // sector 0: the table itself
  put_le32(b, fat + 4, 0xFFFFFFFE);  // sector 1: end of the directory chain
  for (int i = 2; i < 128; ++i) put_le32(b, fat + 4 * i, 0xFFFFFFFF);
  const std::size_t dir = 1024;
  put_entry(b, dir, "Root Entry", 5, 0xFFFFFFFF, streams.empty() ? 0xFFFFFFFF : 1);
  for (std::size_t i = 0; i < 3; ++i) {
    const bool used = i < streams.size();
    const uint32_t right = i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : 0xFFFFFFFF;
    put_entry(b, dir + 128 * (i + 1), used ? streams[i] : "", used ? 2 : 0, right, 0xFFFFFFFF);
  }
  return b;
}

}  // namespace tavix::test
