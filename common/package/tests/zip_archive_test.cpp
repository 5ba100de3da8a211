// The ZIP archive the package layer writes: entries deflated whole,
// parts put together from shared runs, the ZIP64 records, and what the
// readers (libzip with its consistency checks, and our own package reader)
// make of them, damaged or whole.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <expected>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/package/tests/package_entries.h"
#include "common/package/tests/zip_fixture.h"
#include "common/package/zip_reader.h"
#include "common/package/zip_writer.h"

namespace tavix {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// A package's archive as its writers make it: the content types first, then
// the parts in order, a part with no bytes taken from `spliced` when there.
std::expected<std::string, PackageError> zip_package_parts(
    std::string_view content_types, const Parts& parts,
    const std::unordered_map<std::string, SplicedText>& spliced = {}) {
  std::vector<ZipWriteEntry> entries{{"[Content_Types].xml", content_types}};
  for (const auto& [name, bytes] : parts) {
    ZipWriteEntry e{name, bytes};
    if (bytes.empty())
      if (const auto found = spliced.find(name); found != spliced.end()) e.spliced = &found->second;
    entries.push_back(e);
  }
  // One fixed time: an archive written twice is the same bytes even when
  // the clock passes a second between the two.
  return write_zip_archive(entries, ZipTimestamp{.date = (46 << 9) | (12 << 5) | 31, .time = 0});
}

std::string random_bytes(std::size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng() & 0xFF);
  return out;
}

// Text that deflates well but not to nothing: numbered XML points.
std::string points(std::size_t n, std::string_view tag) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::string(tag) + std::to_string(i * 7 % 1000) + "</c:v></c:pt>";
  return out;
}

std::shared_ptr<const std::string> run(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

// The compression method of every entry, in archive order.
std::vector<uint16_t> methods(const std::string& z) {
  std::vector<uint16_t> out;
  for (std::size_t i = z.find("PK\x01\x02"); i != std::string::npos; i = z.find("PK\x01\x02", i + 4))
    out.push_back(uint16_t(uint8_t(z[i + 10]) | uint8_t(z[i + 11]) << 8));
  return out;
}

ZipReader open_package(const std::string& z) {
  auto p = ZipReader::open_view(z);
  EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().detail);
  return std::move(*p);
}

std::string read_whole(ZipReader& p, std::string_view name) {
  auto bytes = p.read_part(name);
  if (!bytes || !*bytes) {
    ADD_FAILURE() << name << ": " << (bytes ? "missing" : bytes.error().detail);
    return {};
  }
  return std::move(**bytes);
}

TEST(ZipArchive, EntriesReadBackEverywhere) {
  const Parts parts{
      {"empty.xml", ""},
      {"small.xml", "<a/>"},
      {"large.xml", points(60'000, "")},
      {"picture.png", random_bytes(70'000, 7)},  // deflate gains nothing
      {"xl/na\xC3\xAFve.xml", "<b>UTF-8 name</b>"},
  };
  const auto z = zip_package_parts("<Types/>", parts);
  ASSERT_TRUE(z.has_value()) << z.error().detail;
  test::Entries expected{{"[Content_Types].xml", "<Types/>"}};
  expected.insert(expected.end(), parts.begin(), parts.end());
  EXPECT_EQ(test::zip_entries_in_order(*z), expected);
  // Every entry deflated, those that do not shrink too.
  EXPECT_EQ(methods(*z), std::vector<uint16_t>(6, 8));
  ZipReader p = open_package(*z);
  for (const auto& [name, bytes] : parts) EXPECT_EQ(read_whole(p, name), bytes) << name;
  // Deflated much smaller than the text.
  EXPECT_LT(z->size(), parts[2].second.size() / 4 + 70'000 + 1'000);
}

// Parts of several mebibytes are deflated in slices side by side that join
// into one stream: each reads back whole through both readers, whether it
// ends on a slice's end or inside one, repeats itself across the slices'
// seams or does not shrink at all, and the archive is the same bytes each
// time it is written.
TEST(ZipArchive, LargePartsDeflatedInSlicesReadBackWhole) {
  std::string seams = points(20'000, "x");
  while (seams.size() < (std::size_t(5) << 20) + 123) seams += seams.substr(0, 40'000);
  std::string exact = points(200'000, "y");
  exact.resize(std::size_t(4) << 20, '.');
  const Parts parts{
      {"exact.xml", exact},
      {"seams.xml", seams},
      {"noise.bin", random_bytes((std::size_t(9) << 19) + 7, 11)},
      {"small.xml", points(100, "z")},
  };
  const auto z = zip_package_parts("<Types/>", parts);
  ASSERT_TRUE(z.has_value()) << z.error().detail;
  test::Entries expected{{"[Content_Types].xml", "<Types/>"}};
  expected.insert(expected.end(), parts.begin(), parts.end());
  EXPECT_EQ(test::zip_entries_in_order(*z), expected);
  ZipReader p = open_package(*z);
  for (const auto& [name, bytes] : parts) EXPECT_EQ(read_whole(p, name), bytes) << name;
  // The text parts still shrink as deflate shrinks text.
  EXPECT_LT(z->size(), (exact.size() + seams.size()) / 4 + parts[2].second.size() + 100'000);
  const auto again = zip_package_parts("<Types/>", parts);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *z);
}

// The parts the writer deflates in slices, and parts that do not shrink,
// read through the reader inflating in small pieces side by side give the
// bytes of the read in one go; damage late in a part gives the same error.
TEST(ZipArchive, PartsInflatedInPiecesReadBackAsInOneGo) {
  std::string seams = points(20'000, "x");
  while (seams.size() < (std::size_t(5) << 20) + 123) seams += seams.substr(0, 40'000);
  const Parts parts{
      {"seams.xml", seams},
      {"mixed.xml", points(60'000, "y") + random_bytes(200'000, 12) + points(60'000, "z")},
      {"noise.bin", random_bytes(300'000, 13)},
  };
  const auto z = zip_package_parts("<Types/>", parts);
  ASSERT_TRUE(z.has_value()) << z.error().detail;
  for (const unsigned threads : {2u, 4u, 0u}) {
    for (const std::size_t piece : {std::size_t(4096), std::size_t(50'000)}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, pieces of " + std::to_string(piece));
      ZipReader p = open_package(*z);
      p.set_inflate_options({threads, piece, 1});
      for (const auto& [name, bytes] : parts) EXPECT_TRUE(read_whole(p, name) == bytes) << name;
    }
  }
  const std::size_t at = z->find("mixed.xml") + 9 + 200'000;
  for (const std::size_t offset : {std::size_t(0), std::size_t(60'000)}) {
    std::string damaged = *z;
    damaged[at + offset] = char(damaged[at + offset] ^ 0x55);
    ZipReader one = open_package(damaged);
    one.set_inflate_options({1, 0, 1});
    ZipReader pieces = open_package(damaged);
    pieces.set_inflate_options({4, 4096, 1});
    const auto a = one.read_part("mixed.xml"), b = pieces.read_part("mixed.xml");
    EXPECT_FALSE(a.has_value());
    ASSERT_EQ(a.has_value(), b.has_value());
    if (a) {
      ASSERT_TRUE(*a && *b);
      EXPECT_TRUE(**a == **b);
    } else {
      EXPECT_EQ(a.error().detail, b.error().detail);
    }
  }
}

// Parts from 8 MiB on are inflated into pages other threads fault in
// ahead: each reads back whole, whether it ends on a slice of those pages
// or inside one.
TEST(ZipArchive, PartsOfManyMebibytesReadBackWhole) {
  std::string text = points(20'000, "x");
  while (text.size() < (std::size_t(9) << 20) + 3) text += text.substr(0, 40'000);
  text.resize((std::size_t(9) << 20) + 3);
  std::string even = text;
  even.resize(std::size_t(16) << 20, '.');
  const Parts parts{{"odd.xml", text}, {"even.xml", even}, {"noise.bin", random_bytes(std::size_t(10) << 20, 5)}};
  const auto z = zip_package_parts("<Types/>", parts);
  ASSERT_TRUE(z.has_value()) << z.error().detail;
  ZipReader p = open_package(*z);
  for (const auto& [name, bytes] : parts) EXPECT_EQ(read_whole(p, name), bytes) << name;
}

// Parts whose text holds shared runs read back as the whole text, however
// the runs lie: at the start, at the end, side by side, empty, one run in
// several parts and twice in one, and a run of many deflate blocks.
TEST(ZipArchive, SplicedPartsReadBackWhole) {
  const auto numbers = run("<c:numCache>" + points(3'000, "") + "</c:numCache>");
  const auto texts = run("<c:strCache>" + points(2'000, "item") + "</c:strCache>");
  const auto empty = run("");
  const auto large = run(points(200'000, "x") + random_bytes(50'000, 3));
  struct Case {
    std::string name;
    SplicedText text;
  };
  std::vector<Case> cases{
      {"start.xml", {"<a></a>", {{0, numbers}}}},
      {"end.xml", {"<a></a>", {{7, texts}}}},
      {"middle.xml", {"<a><b></b></a>", {{3, numbers}, {6, texts}}}},
      {"side_by_side.xml", {"<a></a>", {{3, numbers}, {3, texts}, {3, numbers}}}},
      {"empty_run.xml", {"<a></a>", {{3, empty}, {3, numbers}, {7, empty}}}},
      {"runs_only.xml", {"", {{0, texts}, {0, numbers}}}},
      {"large.xml", {"<big>" + points(5'000, "own") + "</big>", {{5, large}, {5, numbers}}}},
  };
  Parts parts{{"plain.xml", "<plain/>"}};
  std::unordered_map<std::string, SplicedText> spliced;
  for (const Case& c : cases) {
    parts.emplace_back(c.name, std::string());
    spliced.emplace(c.name, c.text);
  }
  parts.emplace_back("after.xml", "<after/>");
  const auto z = zip_package_parts("<Types/>", parts, spliced);
  ASSERT_TRUE(z.has_value()) << z.error().detail;

  const test::Entries entries = test::zip_entries_in_order(*z);
  ASSERT_EQ(entries.size(), parts.size() + 1);
  ZipReader p = open_package(*z);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = c.text.joined();
    EXPECT_EQ(*test::entry(entries, c.name), whole);
    EXPECT_EQ(read_whole(p, c.name), whole);
  }
  EXPECT_EQ(*test::entry(entries, "plain.xml"), "<plain/>");
  EXPECT_EQ(*test::entry(entries, "after.xml"), "<after/>");
  // Each run is deflated once: the archive is far smaller than its copies.
  std::size_t text = 0;
  for (const Case& c : cases) text += c.text.size();
  EXPECT_LT(z->size(), text / 3);
}

TEST(ZipArchive, SplicedPartsDamagedOrMisdeclaredGiveTheReadersErrors) {
  const auto numbers = run(points(5'000, ""));
  const std::unordered_map<std::string, SplicedText> spliced{{"a.xml", {"<a></a>", {{3, numbers}}}}};
  const auto z = zip_package_parts("<Types/>", {{"a.xml", ""}}, spliced);
  ASSERT_TRUE(z.has_value());
  const std::size_t whole = spliced.at("a.xml").size();
  {
    std::string damaged = *z;
    // The second entry's data, past its header: flip bytes in the middle.
    const std::size_t local = damaged.find("PK\x03\x04", 4);
    ASSERT_NE(local, std::string::npos);
    const std::size_t data = local + 30 + 5;
    for (std::size_t i = data + 100; i < data + 140; ++i) damaged[i] = char(damaged[i] ^ 0x5A);
    ZipReader p = open_package(damaged);
    const auto e = p.read_part("a.xml");
    ASSERT_FALSE(e.has_value());
    EXPECT_EQ(e.error().kind, PackageErrorKind::InvalidZip);
    EXPECT_TRUE(e.error().detail.starts_with("a.xml: ")) << e.error().detail;
    EXPECT_EQ(p.expanded_bytes(), 0u);
  }
  {
    // Declared one byte short: the data runs past it.
    std::string shorter = *z;
    test::patch_declared_size(shorter, 1, uint32_t(whole - 1));
    ZipReader p = open_package(shorter);
    const auto e = p.read_part("a.xml");
    ASSERT_FALSE(e.has_value());
    EXPECT_EQ(e.error().kind, PackageErrorKind::InvalidZip);
    EXPECT_EQ(e.error().detail, "a.xml: data runs past the declared size of " + std::to_string(whole - 1) + " bytes");
  }
  {
    // Declared past the caller's cap: refused before inflating.
    ZipReader p = open_package(*z);
    const auto e = p.read_part("a.xml", whole - 1);
    ASSERT_FALSE(e.has_value());
    EXPECT_EQ(e.error().kind, PackageErrorKind::TooLarge);
    EXPECT_EQ(e.error().detail, "a.xml expands to " + std::to_string(whole) + " bytes");
  }
}

// An entry given as pieces (a head, a large body, a tail) reads back as
// their concatenation, whatever their sizes, empty ones included; every
// entry carries the date asked for.
TEST(ZipArchive, PiecesReadBackJoinedAndEntriesCarryTheDate) {
  const std::string head = "<w:document><w:body>";
  const std::string body = points(40'000, "run") + random_bytes(20'000, 5);
  const std::string tail = "</w:body></w:document>";
  struct Case {
    std::string name;
    std::vector<std::string_view> pieces;
  };
  const std::vector<Case> cases{
      {"three.xml", {head, body, tail}},
      {"one.xml", {body}},
      {"empty_middle.xml", {head, "", tail}},
      {"empty_ends.xml", {"", body, ""}},
  };
  std::vector<ZipWriteEntry> entries{{"plain.xml", "<plain/>"}};
  for (const Case& c : cases) entries.push_back({c.name, {}, nullptr, c.pieces});
  const ZipTimestamp when{static_cast<uint16_t>((44 << 9) | (12 << 5) | 18), static_cast<uint16_t>((7 << 11) | (30 << 5))};
  const auto z = write_zip_archive(entries, when);
  ASSERT_TRUE(z.has_value()) << z.error().detail;
  const test::Entries read = test::zip_entries_in_order(*z);
  ASSERT_EQ(read.size(), entries.size());
  ZipReader p = open_package(*z);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string whole;
    for (const std::string_view piece : c.pieces) whole += piece;
    EXPECT_EQ(*test::entry(read, c.name), whole);
    EXPECT_EQ(read_whole(p, c.name), whole);
  }
  // Time and date of every local header and directory entry.
  const auto u16 = [&](std::size_t at) { return uint16_t(uint8_t((*z)[at]) | uint8_t((*z)[at + 1]) << 8); };
  std::size_t headers = 0;
  for (const std::string_view signature : {std::string_view("PK\x03\x04"), std::string_view("PK\x01\x02")}) {
    const std::size_t time_at = signature[2] == 3 ? 10 : 12;
    for (std::size_t i = z->find(signature); i != std::string::npos; i = z->find(signature, i + 4)) {
      EXPECT_EQ(u16(i + time_at), when.time);
      EXPECT_EQ(u16(i + time_at + 2), when.date);
      ++headers;
    }
  }
  EXPECT_GE(headers, 2 * entries.size());
}

// More than 65,534 entries need the ZIP64 end records; fewer do not.
TEST(ZipArchive, EntryCountsPastSixteenBitsUseZip64EndRecords) {
  for (const std::size_t count : {65'533u, 65'534u, 70'000u}) {
    SCOPED_TRACE(count);
    Parts parts;
    parts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) parts.emplace_back("p/" + std::to_string(i), std::to_string(i * 3));
    const auto z = zip_package_parts("<Types/>", parts);
    ASSERT_TRUE(z.has_value());
    const bool zip64 = count + 1 >= 0xFFFF;
    EXPECT_EQ(z->find("PK\x06\x06") != std::string::npos, zip64);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(z->data(), z->size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << zip_error_strerror(&error);
    EXPECT_EQ(zip_get_num_entries(archive, 0), zip_int64_t(count + 1));
    zip_close(archive);
    zip_error_fini(&error);
    ZipReader p = open_package(*z);
    EXPECT_EQ(read_whole(p, "p/0"), "0");
    EXPECT_EQ(read_whole(p, "p/" + std::to_string(count - 1)), std::to_string((count - 1) * 3));
  }
}

// Which fields go 64-bit, at the thresholds.
TEST(ZipArchive, EntryLayoutAtTheFourGibibyteThresholds) {
  constexpr uint64_t k4g = 0xFFFFFFFFull;
  struct Case {
    uint64_t bound, size, compressed, offset;
    bool sizes, offset64;
    uint16_t version, local_extra, central_extra;
  };
  const Case cases[] = {
      {100, 90, 40, 0, false, false, 20, 0, 0},
      {k4g - 1, k4g - 2, k4g - 1, k4g - 1, false, false, 20, 0, 0},
      {k4g, 100, 10, 0, true, false, 45, 20, 20},  // might reach 4 GiB: both sizes 64-bit
      {100, 90, 40, k4g, false, true, 45, 0, 12},
      {k4g + 10, k4g + 5, 1000, 1ull << 40, true, true, 45, 20, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    const ZipEntryLayout l = zip_entry_layout(c.bound, c.size, c.compressed, c.offset);
    EXPECT_EQ(l.zip64_sizes, c.sizes);
    EXPECT_EQ(l.zip64_offset, c.offset64);
    EXPECT_EQ(l.version_needed, c.version);
    EXPECT_EQ(l.local_extra, c.local_extra);
    EXPECT_EQ(l.central_extra, c.central_extra);
  }
}

// The end records for a directory at or past 4 GiB, or too large for 32
// bits: the ZIP64 record and locator, then the end record saturated.
TEST(ZipArchive, EndRecordsPastThirtyTwoBits) {
  const auto u = [](const std::string& s, std::size_t at, int width) {
    uint64_t v = 0;
    for (int k = width - 1; k >= 0; --k) v = (v << 8) | uint8_t(s[at + std::size_t(k)]);
    return v;
  };
  struct Case {
    uint64_t entries, offset, size;
    bool zip64;
  };
  const Case cases[] = {
      {10, 1000, 500, false},
      {65'534, 0xFFFFFFFEull, 0xFFFFFFFEull - 0x1000, false},
      {65'535, 1000, 500, true},
      {3, 0xFFFFFFFFull, 500, true},
      {3, 1000, 0xFFFFFFFFull, true},
      {300'000, 5ull << 32, 7ull << 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    std::string out = "prefix";
    append_zip_end_records(out, c.entries, c.offset, c.size);
    ASSERT_EQ(out.size(), 6u + 22 + (c.zip64 ? 76 : 0));
    const std::size_t end = out.size() - 22;
    EXPECT_EQ(out.compare(end, 4, "PK\x05\x06"), 0);
    EXPECT_EQ(u(out, end + 10, 2), std::min<uint64_t>(c.entries, 0xFFFF));
    EXPECT_EQ(u(out, end + 12, 4), std::min<uint64_t>(c.size, 0xFFFFFFFF));
    EXPECT_EQ(u(out, end + 16, 4), std::min<uint64_t>(c.offset, 0xFFFFFFFF));
    if (!c.zip64) continue;
    const std::size_t record = 6, locator = record + 56;
    EXPECT_EQ(out.compare(record, 4, "PK\x06\x06"), 0);
    EXPECT_EQ(u(out, record + 24, 8), c.entries);
    EXPECT_EQ(u(out, record + 32, 8), c.entries);
    EXPECT_EQ(u(out, record + 40, 8), c.size);
    EXPECT_EQ(u(out, record + 48, 8), c.offset);
    EXPECT_EQ(out.compare(locator, 4, "PK\x06\x07"), 0);
    // The locator gives the record's offset in the file: right after the
    // directory.
    EXPECT_EQ(u(out, locator + 8, 8), c.offset + c.size);
    EXPECT_EQ(u(out, locator + 16, 4), 1u);
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// An archive past 4 GiB: a part of some 4.2 GiB (one incompressible run
// of 64 MiB, 66 times) between two small ones, so that the part's sizes
// and the last part's offset need their 64-bit fields. Some 5 GB of
// memory: only when asked, with a folder for the file (to check it with
// other programs: python3 -m zipfile -t).
TEST(ZipArchive, PastFourGibibytesWhenAsked) {
  const char* folder = std::getenv("TAVIX_ZIP64_LARGE_OUT");
  if (!folder) GTEST_SKIP() << "TAVIX_ZIP64_LARGE_OUT not set";
  const auto noise = run(random_bytes(64u << 20, 11));
  SplicedText big{"<big/>", {}};
  for (int i = 0; i < 66; ++i) big.runs.emplace_back(5, noise);
  ASSERT_GT(big.size(), 0xFFFFFFFFull);
  const std::unordered_map<std::string, SplicedText> spliced{{"big.bin", big}};
  const auto z = zip_package_parts("<Types/>", {{"first.xml", "<first/>"}, {"big.bin", ""}, {"last.xml", "<last/>"}},
                                   spliced);
  ASSERT_TRUE(z.has_value()) << z.error().detail;
  ASSERT_GT(z->size(), 0xFFFFFFFFull);
  ZipReader p = open_package(*z);
  EXPECT_EQ(read_whole(p, "first.xml"), "<first/>");
  EXPECT_EQ(read_whole(p, "last.xml"), "<last/>");  // its header lies past 4 GiB
  const auto refused = p.read_part("big.bin");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().detail, "big.bin expands to " + std::to_string(big.size()) + " bytes");
  std::ofstream(std::string(folder) + "/zip64.zip", std::ios::binary).write(z->data(), std::streamsize(z->size()));
}

}  // namespace
}  // namespace tavix
