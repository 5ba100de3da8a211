// Builds ZIP archives in memory for the tests, with libzip, and patches the
// sizes a header declares so that a test can play a lying archive.
#pragma once

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavix::test {

struct ZipEntry {
  std::string name;
  std::string data;
};

// `level`, when not 0, is the deflate level of every entry (as other
// programs write them); 0 leaves libzip's default.
inline std::string make_zip(const std::vector<ZipEntry>& entries, int level = 0) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
  if (!archive) throw std::runtime_error("zip_open_from_source");
  for (const ZipEntry& e : entries) {
    zip_source_t* s = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip_file_add");
    if (level != 0) zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level));
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  const auto size = static_cast<std::size_t>(zip_source_tell(buffer));
  zip_source_seek(buffer, 0, SEEK_SET);
  std::string out(size, '\0');
  zip_source_read(buffer, out.data(), size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&err);
  return out;
}

inline void put_u32(std::string& z, std::size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) z[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
inline void put_u16(std::string& z, std::size_t at, uint16_t v) {
  z[at] = static_cast<char>(v & 0xFF);
  z[at + 1] = static_cast<char>(v >> 8);
}

// Sets the uncompressed size that the central directory and the local header
// of entry `index` declare.
inline void patch_declared_size(std::string& z, int index, uint32_t size) {
  int central = 0, local = 0;
  for (std::size_t i = 0; i + 4 <= z.size(); ++i) {
    if (z.compare(i, 4, "PK\x01\x02") == 0 && central++ == index) put_u32(z, i + 24, size);
    if (z.compare(i, 4, "PK\x03\x04") == 0 && local++ == index) put_u32(z, i + 22, size);
  }
}

// An archive of `count` empty stored entries named e0, e1, ..., written by
// hand: libzip would take long to build hundreds of thousands of entries.
inline std::string empty_entries_zip(uint32_t count) {
  std::string z, central;
  for (uint32_t i = 0; i < count; ++i) {
    const std::string name = "e" + std::to_string(i);
    const auto offset = static_cast<uint32_t>(z.size());
    std::string local(30, '\0');
    put_u32(local, 0, 0x04034b50);
    put_u16(local, 4, 20);
    put_u16(local, 26, static_cast<uint16_t>(name.size()));
    z += local + name;
    std::string c(46, '\0');
    put_u32(c, 0, 0x02014b50);
    put_u16(c, 4, 20);
    put_u16(c, 6, 20);
    put_u16(c, 28, static_cast<uint16_t>(name.size()));
    put_u32(c, 42, offset);
    central += c + name;
  }
  const auto cd_offset = static_cast<uint32_t>(z.size());
  z += central;
  // ZIP64 end records: more than 65,535 entries do not fit the classic one.
  const auto z64_offset = z.size();
  std::string z64(56, '\0');
  put_u32(z64, 0, 0x06064b50);
  put_u32(z64, 4, 44);
  put_u16(z64, 12, 45);
  put_u16(z64, 14, 45);
  put_u32(z64, 24, count);
  put_u32(z64, 32, count);
  put_u32(z64, 40, static_cast<uint32_t>(central.size()));
  put_u32(z64, 48, cd_offset);
  std::string locator(20, '\0');
  put_u32(locator, 0, 0x07064b50);
  put_u32(locator, 8, static_cast<uint32_t>(z64_offset));
  put_u32(locator, 16, 1);
  std::string eocd(22, '\0');
  put_u32(eocd, 0, 0x06054b50);
  put_u16(eocd, 8, 0xFFFF);
  put_u16(eocd, 10, 0xFFFF);
  put_u32(eocd, 12, 0xFFFFFFFF);
  put_u32(eocd, 16, 0xFFFFFFFF);
  z += z64 + locator + eocd;
  return z;
}

}  // namespace tavix::test
