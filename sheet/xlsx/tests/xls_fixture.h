// Builds compound files and BIFF8 workbook streams in memory: the tests of
// the compound-file reader and the .xls import, the fuzz seeds and the
// import benchmark use them.
//
// `make_cfb` lays every stream below the cutoff into the mini stream and the
// others into sector chains of their own, then the mini allocation table,
// the directory (the root and the streams chained as right siblings) and the
// allocation table; no DIFAT sectors, so a file of 512-byte sectors holds
// at most some 7 MB and larger ones use 4096-byte sectors.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/tests/file_bytes.h"

namespace tavix::test {

inline std::string le16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
inline std::string le32(uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
inline std::string f64(double d) {
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  return le32(uint32_t(bits)) + le32(uint32_t(bits >> 32));
}

struct CfbStream {
  std::string name;
  std::string data;
};

inline std::string make_cfb(const std::vector<CfbStream>& streams, unsigned shift = 9, uint32_t cutoff = 4096) {
  const std::size_t ss = std::size_t{1} << shift;
  const std::size_t per = ss / 4;
  constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
  std::vector<std::string> sectors;
  std::vector<uint32_t> fat;
  // A chain of new sectors holding `data`; its first sector, or the end mark.
  auto chain = [&](const std::string& data) -> uint32_t {
    if (data.empty()) return kEnd;
    const uint32_t first = uint32_t(sectors.size());
    for (std::size_t at = 0; at < data.size(); at += ss) {
      std::string s = data.substr(at, ss);
      s.resize(ss, '\0');
      sectors.push_back(std::move(s));
      fat.push_back(at + ss < data.size() ? uint32_t(sectors.size()) : kEnd);
    }
    return first;
  };
  std::vector<uint32_t> starts(streams.size(), kEnd);
  std::string mini;
  std::vector<uint32_t> mini_fat;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string& d = streams[i].data;
    if (d.size() >= cutoff) {
      starts[i] = chain(d);
    } else if (!d.empty()) {
      starts[i] = uint32_t(mini.size() / 64);
      for (std::size_t at = 0; at < d.size(); at += 64) {
        mini_fat.push_back(at + 64 < d.size() ? uint32_t(mini.size() / 64 + 1) : kEnd);
        std::string block = d.substr(at, 64);
        block.resize(64, '\0');
        mini += block;
      }
    }
  }
  const uint32_t mini_start = chain(mini);
  std::string mini_fat_bytes;
  for (const uint32_t w : mini_fat) mini_fat_bytes += le32(w);
  const uint32_t mini_fat_start = chain(mini_fat_bytes);
  std::string dir;
  auto entry = [&](std::string_view name, uint8_t type, uint32_t right, uint32_t child, uint32_t start,
                   uint64_t size) {
    std::string e(128, '\0');
    for (std::size_t k = 0; k < name.size() && k < 31; ++k) e.replace(2 * k, 2, le16(uint8_t(name[k])));
    e.replace(64, 2, le16(name.empty() ? 0 : uint16_t(2 * (name.size() + 1))));
    e[66] = char(type);
    e.replace(68, 4, le32(kFree));
    e.replace(72, 4, le32(right));
    e.replace(76, 4, le32(child));
    e.replace(116, 4, le32(start));
    e.replace(120, 4, le32(uint32_t(size)));
    e.replace(124, 4, le32(uint32_t(size >> 32)));
    dir += e;
  };
  entry("Root Entry", 5, kFree, streams.empty() ? kFree : 1, mini_start, mini.size());
  for (std::size_t i = 0; i < streams.size(); ++i) {
    entry(streams[i].name, 2, i + 1 < streams.size() ? uint32_t(i + 2) : kFree, kFree, starts[i],
          streams[i].data.size());
  }
  while (dir.size() % ss != 0) entry("", 0, kFree, kFree, kEnd, 0);
  const uint32_t dir_start = chain(dir);
  std::size_t fat_sectors = 1;
  while ((sectors.size() + fat_sectors) > fat_sectors * per) ++fat_sectors;
  const uint32_t fat_first = uint32_t(sectors.size());
  for (std::size_t i = 0; i < fat_sectors; ++i) {
    sectors.emplace_back(ss, '\0');
    fat.push_back(0xFFFFFFFD);
  }
  fat.resize(fat_sectors * per, kFree);
  for (std::size_t i = 0; i < fat_sectors; ++i) {
    std::string& s = sectors[fat_first + i];
    for (std::size_t k = 0; k < per; ++k) s.replace(4 * k, 4, le32(fat[i * per + k]));
  }
  std::string header(ss, '\0');
  header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  header.replace(24, 2, le16(0x3E));
  header.replace(26, 2, le16(shift == 12 ? 4 : 3));
  header.replace(28, 2, le16(0xFFFE));
  header.replace(30, 2, le16(uint16_t(shift)));
  header.replace(32, 2, le16(6));
  // Version 4 counts its directory sectors; version 3 leaves the field 0.
  if (shift == 12) header.replace(40, 4, le32(uint32_t(dir.size() / ss)));
  header.replace(44, 4, le32(uint32_t(fat_sectors)));
  header.replace(48, 4, le32(dir_start));
  header.replace(56, 4, le32(cutoff));
  header.replace(60, 4, le32(mini_fat_start));
  header.replace(64, 4, le32(uint32_t((mini_fat_bytes.size() + ss - 1) / ss)));
  header.replace(68, 4, le32(kEnd));
  for (std::size_t i = 0; i < 109; ++i) {
    header.replace(76 + 4 * i, 4, le32(i < fat_sectors ? uint32_t(fat_first + i) : kFree));
  }
  std::string out = header;
  for (const std::string& s : sectors) out += s;
  return out;
}

// One BIFF record.
inline std::string biff(uint16_t type, const std::string& payload) {
  return le16(type) + le16(uint16_t(payload.size())) + payload;
}
inline std::string bof(uint16_t substream, uint16_t version = 0x0600) {
  return biff(0x0809, le16(version) + le16(substream) + std::string(12, '\0'));
}
inline std::string eof() { return biff(0x000A, ""); }
// An 8-bit XLUnicodeString (16-bit count, flags 0, Latin-1 bytes).
inline std::string xl_string(std::string_view latin1) {
  return le16(uint16_t(latin1.size())) + std::string(1, '\0') + std::string(latin1);
}
inline std::string cell_head(uint16_t row, uint16_t col, uint16_t xf = 0) { return le16(row) + le16(col) + le16(xf); }
inline std::string number_record(uint16_t row, uint16_t col, double d, uint16_t xf = 0) {
  return biff(0x0203, cell_head(row, col, xf) + f64(d));
}
inline std::string rk_record(uint16_t row, uint16_t col, uint32_t rk, uint16_t xf = 0) {
  return biff(0x027E, cell_head(row, col, xf) + le32(rk));
}
inline std::string label_record(uint16_t row, uint16_t col, std::string_view text, uint16_t xf = 0) {
  return biff(0x0204, cell_head(row, col, xf) + xl_string(text));
}
inline std::string label_sst_record(uint16_t row, uint16_t col, uint32_t index, uint16_t xf = 0) {
  return biff(0x00FD, cell_head(row, col, xf) + le32(index));
}
// A FORMULA record; `result` is the 8 cached-result bytes.
inline std::string formula_record(uint16_t row, uint16_t col, const std::string& tokens, const std::string& result,
                                  uint16_t xf = 0, const std::string& extra = {}) {
  return biff(0x0006, cell_head(row, col, xf) + result + le16(0) + le32(0) + le16(uint16_t(tokens.size())) + tokens +
                          extra);
}
inline std::string cached_number(double d) { return f64(d); }
inline std::string cached_string() { return std::string("\0\0\0\0\0\0\xFF\xFF", 8); }
inline std::string sst_record(const std::vector<std::string>& latin1) {
  std::string p = le32(uint32_t(latin1.size())) + le32(uint32_t(latin1.size()));
  for (const std::string& s : latin1) p += xl_string(s);
  return biff(0x00FC, p);
}
inline std::string format_record(uint16_t id, std::string_view code) {
  return biff(0x041E, le16(id) + xl_string(code));
}
inline std::string xf_record(uint16_t format_id) {
  return biff(0x00E0, le16(0) + le16(format_id) + std::string(16, '\0'));
}

struct XlsSheetSpec {
  std::string name;
  std::string records;  // between the sheet's BOF and EOF
  uint8_t type = 0;     // BOUNDSHEET sheet type
  uint8_t state = 0;    // BOUNDSHEET visibility state
};

// The Workbook stream: the globals (their records, then one BOUNDSHEET per
// sheet), then each sheet substream.
inline std::string make_workbook_stream(const std::string& globals, const std::vector<XlsSheetSpec>& sheets) {
  std::size_t globals_size = bof(0x0005).size() + globals.size() + eof().size();
  for (const XlsSheetSpec& s : sheets) globals_size += 4 + 6 + 2 + s.name.size();
  std::string out = bof(0x0005) + globals;
  std::size_t offset = globals_size;
  std::string bodies;
  for (const XlsSheetSpec& s : sheets) {
    out += biff(0x0085, le32(uint32_t(offset)) + char(s.state) + char(s.type) + char(s.name.size()) + '\0' + s.name);
    const std::string body = bof(0x0010) + s.records + eof();
    bodies += body;
    offset += body.size();
  }
  out += eof();
  return out + bodies;
}

inline std::string make_xls(const std::string& globals, const std::vector<XlsSheetSpec>& sheets) {
  const std::string stream = make_workbook_stream(globals, sheets);
  return make_cfb({{"Workbook", stream}}, stream.size() > 6'000'000 ? 12 : 9);
}

}  // namespace tavix::test
