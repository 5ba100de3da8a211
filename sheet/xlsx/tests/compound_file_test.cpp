// The compound-file reader: header checks, sector and mini-sector chains,
// stream lookup and the encryption probe.
#include "common/crypto/compound_file.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_named_calls.h"
#include "xls_fixture.h"

namespace tavix {
namespace {

using test::CfbStream;
using test::make_cfb;

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char('a' + i % 23);
  return s;
}

void put32(std::string& b, std::size_t at, uint32_t v) { b.replace(at, 4, test::le32(v)); }

// The byte offset of directory entry `i` of a file made by make_cfb.
std::size_t entry_offset(const std::string& file, std::size_t i) {
  const std::size_t ss = std::size_t{1} << static_cast<uint8_t>(file[30]);
  const uint32_t dir = uint32_t(uint8_t(file[48])) | uint32_t(uint8_t(file[49])) << 8;
  return (dir + 1) * ss + 128 * i;
}

std::string read_ok(const std::string& file, std::string_view name) {
  auto f = open_compound_file(bytes_of(file));
  EXPECT_TRUE(f) << (f ? "" : f.error());
  if (!f) return {};
  auto s = read_stream(*f, name);
  EXPECT_TRUE(s) << (s ? "" : s.error());
  if (!s || !*s) return "<none>";
  return std::string((*s)->begin(), (*s)->end());
}

std::string read_error(const std::string& file, std::string_view name) {
  auto f = open_compound_file(bytes_of(file));
  if (!f) return f.error();
  auto s = read_stream(*f, name);
  return s ? "<no error>" : s.error();
}

TEST(CompoundFile, OpeningFailures) {
  const std::string good = make_cfb({{"Workbook", pattern(5000)}});
  std::string wrong_signature = good;
  wrong_signature[3] = 'x';
  std::string sector_shift = good;
  sector_shift[30] = 10;
  std::string mini_shift = good;
  mini_shift[32] = 7;
  std::string root_type = good;
  root_type[entry_offset(good, 0) + 66] = 1;
  std::string difat_range = good;
  put32(difat_range, 68, 500);
  std::string difat_loop = good;
  // A DIFAT sector that names itself as the next one.
  const std::size_t spare = good.size() / 512 - 1;
  difat_loop.append(512, '\xFF');
  put32(difat_loop, difat_loop.size() - 4, uint32_t(spare));
  put32(difat_loop, 68, uint32_t(spare));
  // A second table sector that the data hold only in part.
  std::string fat_out_of_range = good + std::string(100, '\0');
  put32(fat_out_of_range, 80, uint32_t(good.size() / 512 - 1));
  std::string too_many_fat = good;
  for (int i = 0; i < 109; ++i) put32(too_many_fat, 76 + 4 * i, 0);
  std::string missing_root = good.substr(0, 512) + std::string(good.size() - 512, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"7 bytes", good.substr(0, 7), "damaged compound file: missing signature"},
      {"wrong signature", wrong_signature, "damaged compound file: missing signature"},
      {"30 bytes", good.substr(0, 30), "damaged compound file: truncated header"},
      {"33 bytes", good.substr(0, 33), "damaged compound file: truncated header"},
      {"71 bytes", good.substr(0, 71), "damaged compound file: truncated header"},
      {"sector shift 10", sector_shift, "damaged compound file: unsupported sector size"},
      {"mini sector shift 7", mini_shift, "damaged compound file: unsupported mini sector size"},
      {"first entry is no root", root_type, "damaged compound file: missing root entry"},
      {"DIFAT sector past the end", difat_range, "damaged compound file: DIFAT sector out of range"},
      {"DIFAT chain loops", difat_loop, "damaged compound file: DIFAT chain loops"},
      {"table sector cut by the end", fat_out_of_range, "damaged compound file: FAT sector out of range"},
      {"more FAT sectors than sectors", too_many_fat, "damaged compound file: more FAT sectors than the file holds"},
      {"a zeroed table links every sector to sector 0", missing_root, "damaged compound file: sector chain loops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = open_compound_file(bytes_of(c.bytes));
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error(), c.error);
  }
}

TEST(CompoundFile, StreamsThroughTheMiniStreamAndTheFat) {
  const std::string small = pattern(4095);
  const std::string large = pattern(4096);
  const std::string file = make_cfb({{"Small", small}, {"Large", large}, {"Empty", ""}});
  auto f = open_compound_file(bytes_of(file));
  ASSERT_TRUE(f) << f.error();
  EXPECT_FALSE(f->mini_fat.empty());
  EXPECT_EQ(read_ok(file, "Small"), small);
  EXPECT_EQ(read_ok(file, "Large"), large);
  EXPECT_EQ(read_ok(file, "Empty"), "");
  EXPECT_EQ(read_ok(file, "Missing"), "<none>");
  // The directory keeps every entry, unallocated ones included.
  EXPECT_EQ(f->directory.size(), 4u);
  EXPECT_EQ(f->directory[1].name, "Small");
  EXPECT_EQ(f->directory[2].size, 4096u);
}

TEST(CompoundFile, SectorSizesAndCutoffs) {
  const std::string data = pattern(10'000);
  // 4096-byte sectors with a version-3 header still open.
  std::string big_sectors = make_cfb({{"Workbook", data}}, 12);
  big_sectors[26] = 3;
  EXPECT_EQ(read_ok(big_sectors, "Workbook"), data);
  // A cutoff of 0 sends every stream through the FAT.
  const std::string tiny = "abc";
  EXPECT_EQ(read_ok(make_cfb({{"Workbook", tiny}}, 9, 0), "Workbook"), tiny);
  // Version 4 reads the high half of the size; version 3 ignores it.
  std::string v3 = make_cfb({{"Workbook", data}});
  v3[entry_offset(v3, 1) + 124] = 1;
  EXPECT_EQ(read_ok(v3, "Workbook"), data);
}

TEST(CompoundFile, NamesAndPlaces) {
  std::string file = make_cfb({{"Workbook", pattern(100)}, {"Other", pattern(50)}});
  EXPECT_EQ(read_ok(file, "workbook"), pattern(100));
  EXPECT_EQ(read_ok(file, "WORKBOOK"), pattern(100));
  EXPECT_EQ(read_ok(file, "Workboo"), "<none>");
  // A storage of that name does not match.
  std::string storage = file;
  storage[entry_offset(file, 1) + 66] = 1;
  EXPECT_EQ(read_ok(storage, "Workbook"), "<none>");
  // A stream below a storage is not found: child links are not followed.
  std::string nested = file;
  nested[entry_offset(file, 1) + 66] = 1;
  put32(nested, entry_offset(file, 1) + 72, 0xFFFFFFFF);
  put32(nested, entry_offset(file, 1) + 76, 2);
  EXPECT_EQ(read_ok(nested, "Other"), "<none>");
  // Sibling links that form a cycle.
  std::string cycle = file;
  put32(cycle, entry_offset(file, 2) + 72, 1);
  EXPECT_EQ(read_error(cycle, "Missing"), "damaged compound file: directory tree loops");
  // A link past the directory is dropped quietly.
  std::string stray = file;
  put32(stray, entry_offset(file, 2) + 68, 999);
  EXPECT_EQ(read_ok(stray, "Missing"), "<none>");
}

TEST(CompoundFile, DamagedChains) {
  const std::string data = pattern(5000);  // ten 512-byte sectors from sector 0
  const std::string file = make_cfb({{"Workbook", data}});
  const std::size_t fat_at = (file.size() / 512 - 1) * 512;  // the last sector is the FAT
  auto fat_entry = [&](std::string& f, uint32_t sector, uint32_t next) { put32(f, fat_at + 4 * sector, next); };
  std::string loop = file;
  fat_entry(loop, 3, 1);
  std::string broken = file;
  fat_entry(broken, 3, 0xFFFFFFFF);
  std::string missing = file;
  fat_entry(missing, 3, 5000);
  std::string early_end = file;
  fat_entry(early_end, 3, 0xFFFFFFFE);
  std::string start_at_end = file;
  put32(start_at_end, entry_offset(file, 1) + 116, 0xFFFFFFFE);
  std::string cut = file.substr(0, 512 * 6);  // sector 4 is the last one held
  put32(cut, 48, 0);                          // keep a directory... pointing at data
  std::string too_big = file;
  put32(too_big, entry_offset(file, 1) + 120, 0);
  put32(too_big, entry_offset(file, 1) + 124, 0);
  too_big[26] = 4;
  put32(too_big, entry_offset(file, 1) + 120, 1'073'741'825u);
  const auto f = [&](const auto& bytes) { return read_error(bytes, "Workbook"); };
  expect_named_calls<std::string, std::string>(f, {
      {"chain back to an earlier sector", loop, "damaged compound file: sector chain loops"},
      {"free entry inside the chain", broken, "damaged compound file: broken sector chain"},
      {"sector beyond the FAT", missing, "damaged compound file: sector missing from the FAT"},
      {"chain shorter than the size", early_end,
       "damaged compound file: a stream is shorter than its declared size (the file may be truncated)"},
      {"stream starting at the end mark", start_at_end,
       "damaged compound file: a stream is shorter than its declared size (the file may be truncated)"},
      {"stream over 1 GiB", too_big, "the workbook stream is larger than 1 GiB"},
  });
}

TEST(CompoundFile, TruncatedFiles) {
  // Streams laid out as: Workbook (sectors 0-9), directory, FAT. Moving
  // the directory and FAT in front lets the file end inside the stream.
  const std::string data = pattern(5000);
  const std::string file = make_cfb({{"Workbook", data}});
  auto f = open_compound_file(bytes_of(file));
  ASSERT_TRUE(f);
  // Cut inside the last sector of the stream, but after its last byte.
  CompoundFile cut = *f;
  const std::string shorter = file.substr(0, 512 + 9 * 512 + (5000 - 9 * 512) + 3);
  cut.bytes = bytes_of(shorter);
  auto s = read_stream(cut, "Workbook");
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(std::string((*s)->begin(), (*s)->end()), data);
  // Cut before the stream's end.
  const std::string cut_short = file.substr(0, 512 + 9 * 512 + 10);
  cut.bytes = bytes_of(cut_short);
  s = read_stream(cut, "Workbook");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), "damaged compound file: a stream is shorter than its declared size (the file may be truncated)");
  const std::string cut_at_sector = file.substr(0, 512 + 5 * 512);
  cut.bytes = bytes_of(cut_at_sector);
  s = read_stream(cut, "Workbook");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), "damaged compound file: sector out of range (the file may be truncated)");
}

TEST(CompoundFile, MiniChains) {
  const std::string small = pattern(300);  // five mini sectors
  const std::string file = make_cfb({{"Workbook", small}});
  auto f = open_compound_file(bytes_of(file));
  ASSERT_TRUE(f);
  struct Case {
    const char* what;
    std::vector<uint32_t> mini_fat;
    std::string error;
  };
  const Case cases[] = {
      {"loop", {1, 2, 0, 4, 0xFFFFFFFE}, "damaged compound file: mini sector chain loops"},
      {"free entry", {1, 0xFFFFFFFF}, "damaged compound file: broken mini sector chain"},
      {"past the mini FAT", {1, 70}, "damaged compound file: mini sector missing from the mini FAT"},
      {"past the mini stream", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xFFFFFFFE},
       "damaged compound file: mini sector out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompoundFile g = *f;
    g.mini_fat = c.mini_fat;
    if (std::string(c.what) == "past the mini stream") {
      g.directory[1].size = 14 * 64;  // still below the cutoff
    }
    auto s = read_stream(g, "Workbook");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), c.error);
  }
  EXPECT_EQ(read_ok(file, "Workbook"), small);
}

TEST(CompoundFile, HeaderListsKeepSlotsAfterAFreeOne) {
  // The table sector sits in the second header slot, after a free one.
  std::string file = make_cfb({{"Workbook", pattern(600)}});
  const uint32_t fat = uint32_t(file.size() / 512 - 2);
  put32(file, 76, 0xFFFFFFFF);
  put32(file, 80, fat);
  EXPECT_EQ(read_ok(file, "Workbook"), pattern(600));
}

TEST(CompoundFile, EncryptionProbe) {
  std::string nested = make_cfb({{"Data", "x"}, {"encryptioninfo", "y"}});
  // The probe looks at every entry, nested or not.
  nested[entry_offset(nested, 1) + 66] = 1;
  std::string damaged_with_name = "garbage" + std::string("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
  std::string damaged_cfb = make_cfb({{"EncryptedPackage", "x"}});
  put32(damaged_cfb, 48, 900);  // the directory chain starts past the data
  const auto f = [&](const auto& bytes) { return has_encryption_streams(bytes_of(bytes)); };
  expect_named_calls<std::string, bool>(f, {
      {"nested lower-case EncryptionInfo", nested, true},
      {"intact file without the names", make_cfb({{"Workbook", "x"}}), false},
      {"EncryptedPackage alone", make_cfb({{"EncryptedPackage", "x"}}), true},
      {"any data holding the UTF-16 name", damaged_with_name, true},
      {"damaged compound file holding the name", damaged_cfb, true},
      {"empty", "", false},
  });
}

TEST(CompoundFile, NamesDecodeFromUtf16) {
  std::string file = make_cfb({{"ab", "x"}});
  const std::size_t at = entry_offset(file, 1);
  file.replace(at, 4, std::string("\x3D\xD8\x00\xD8", 4));  // a surrogate pair's high half, twice
  auto f = open_compound_file(bytes_of(file));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->directory[1].name, "\xEF\xBF\xBD\xEF\xBF\xBD");
  // A name length above 64 is held to 64 bytes, 31 units.
  file[at + 64] = char(200);
  f = open_compound_file(bytes_of(file));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->directory[1].name.size(), 6u + 29u);
}

}  // namespace
}  // namespace tavix
