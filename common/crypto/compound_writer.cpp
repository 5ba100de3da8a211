/*
 * Builds a compound file in memory and returns it as one string. Entries sit in a flat vector with
 * the root at index 0; an entry's index is also its slot number in the written directory, and
 * storages refer to their children by index. Adding a storage or stream walks the path from the
 * root and appends one entry, so a folder has to be added before anything inside it. `finish`
 * first settles the size and position of every region, then allocates the output once and fills it
 * in. It changes no member, so more entries can be added afterwards and the file laid out again.
 */
#include "common/crypto/compound_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/crypto/compound_file.h"

namespace tavix {
namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kMiniSector = 64;
constexpr uint32_t kMiniCutoff = 4096;
// Marks the sectors that hold the allocation table itself, and kDifSect those that list its
// sectors, so neither reads as free or as part of a chain.
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kPerSector = kSector / 4;  // 32-bit entries a sector holds

// UTF-8 to UTF-16; none for a byte sequence that is not UTF-8.
std::expected<std::u16string, std::string> to_utf16(std::string_view s) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    char32_t c = 0;
    std::size_t len = 1;
    if (b0 < 0x80) c = b0;
    else if ((b0 & 0xE0) == 0xC0) { c = b0 & 0x1F; len = 2; }
    else if ((b0 & 0xF0) == 0xE0) { c = b0 & 0x0F; len = 3; }
    else if ((b0 & 0xF8) == 0xF0) { c = b0 & 0x07; len = 4; }
    else return std::unexpected("a name is not UTF-8");
    if (i + len > s.size()) return std::unexpected("a name is not UTF-8");
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return std::unexpected("a name is not UTF-8");
      c = (c << 6) | (b & 0x3F);
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
    i += len;
  }
  return out;
}

// Maps only a to z. Any other letter keeps its code unit, so names differing in the case of an
// accented letter count as different.
char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

// The directory's order of siblings: shorter names first, then by the
// upper-cased code units.
bool name_less(const std::u16string& a, const std::u16string& b) {
  // Length decides before content: "Z" sorts ahead of "AA".
  if (a.size() != b.size()) return a.size() < b.size();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
  }
  return false;
}

// Built on name_less so that the duplicate check in add_entry and the sibling sort in finish
// agree: two names that would tie in the sort cannot both be added to one storage.
bool name_equal(const std::u16string& a, const std::u16string& b) { return !name_less(a, b) && !name_less(b, a); }

// Little-endian, as is put32. Neither checks bounds or grows the string, so `out` must already
// reach past the last byte written.
void put16(std::string& out, std::size_t at, uint32_t v) {
  out[at] = char(v & 0xFF);
  out[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& out, std::size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + std::size_t(k)] = char((v >> (8 * k)) & 0xFF);
}

// Rounds up: 513 bytes in units of 512 give (513 + 511) / 512 = 2, and 0 bytes give 0.
uint64_t sectors_for(uint64_t bytes, uint64_t unit) { return (bytes + unit - 1) / unit; }

}  // namespace

CompoundFileWriter::CompoundFileWriter() {
  Entry root;
  root.name = u"Root Entry";
  root.type = 5;
  entries_.push_back(std::move(root));
}

// Resolves the path one name at a time, starting at the root. For "a/b/c", the names a and b must
// be found as storages, and c is appended under b. Nothing is changed until all checks have
// passed, so a refused path leaves the writer as it was. Returns the new entry's index.
std::expected<uint32_t, std::string> CompoundFileWriter::add_entry(std::string_view path, uint8_t type,
                                                                   std::string bytes) {
  uint32_t parent = 0;
  std::string_view rest = path;
  for (;;) {
    const auto slash = rest.find('/');
    // Without a slash the count is npos, which takes all that remains as the final name.
    auto name = to_utf16(rest.substr(0, slash));
    if (!name) return std::unexpected(name.error());
    if (name->empty()) return std::unexpected("an empty name in \"" + std::string(path) + "\"");
    // The name field has 64 bytes, room for 31 code units and a terminating zero. The limit counts
    // UTF-16 units, so a character beyond U+FFFF uses two.
    if (name->size() > 31) return std::unexpected("the name \"" + std::string(path) + "\" is too long");
    const auto& kids = entries_[parent].children;
    const auto found = std::find_if(kids.begin(), kids.end(),
                                    [&](uint32_t k) { return name_equal(entries_[k].name, *name); });
    if (slash == std::string_view::npos) {
      if (found != kids.end()) return std::unexpected("\"" + std::string(path) + "\" exists already");
      if (entries_.size() >= 0xFFFFFFF0u) return std::unexpected("too many entries");
      Entry e;
      e.name = std::move(*name);
      e.type = type;
      e.bytes = std::move(bytes);
      entries_.push_back(std::move(e));
      const auto id = uint32_t(entries_.size() - 1);
      // The parent is looked up again because the push_back above may have moved the vector's
      // storage, which leaves `kids` and `found` dangling.
      entries_[parent].children.push_back(id);
      return id;
    }
    if (found == kids.end() || entries_[*found].type != 1) {
      return std::unexpected("no storage for \"" + std::string(path) + "\"");
    }
    parent = *found;
    // Drops the name and its slash. A path ending in a slash leaves nothing here, and the next
    // round refuses the empty name.
    rest.remove_prefix(slash + 1);
  }
}

std::expected<void, std::string> CompoundFileWriter::add_storage(std::string_view path) {
  auto id = add_entry(path, 1, {});
  if (!id) return std::unexpected(id.error());
  return {};
}

std::expected<void, std::string> CompoundFileWriter::add_stream(std::string_view path, std::string bytes) {
  // The directory entry receives the size as 32 bits, so larger streams are refused before being
  // added.
  if (bytes.size() >= 0xFFFFFFFFull) return std::unexpected("the stream \"" + std::string(path) + "\" is too large");
  auto id = add_entry(path, 2, std::move(bytes));
  if (!id) return std::unexpected(id.error());
  return {};
}

std::expected<std::string, std::string> CompoundFileWriter::finish() const {
  const std::size_t n = entries_.size();
  // Small streams go into the mini stream, the rest into sectors of their own.
  std::vector<uint64_t> mini_start(n, 0), big_start(n, 0);
  uint64_t mini_sectors = 0, big_sectors = 0;
  // Start positions count in different units: mini sectors within the mini stream for small
  // streams, file sectors for the others. Those lead the file, so big_start is already a final
  // sector number. Streams of 100 and 5000 bytes take 2 mini sectors and 10 sectors. Empty streams
  // take no space.
  for (std::size_t i = 1; i < n; ++i) {
    const Entry& e = entries_[i];
    if (e.type != 2 || e.bytes.empty()) continue;
    if (e.bytes.size() < kMiniCutoff) {
      mini_start[i] = mini_sectors;
      mini_sectors += sectors_for(e.bytes.size(), kMiniSector);
    } else {
      big_start[i] = big_sectors;
      big_sectors += sectors_for(e.bytes.size(), kSector);
    }
  }
  const uint64_t mini_bytes = mini_sectors * kMiniSector;
  const uint64_t mini_stream_sectors = sectors_for(mini_bytes, kSector);
  const uint64_t minifat_sectors = sectors_for(mini_sectors, kPerSector);
  // A directory entry is 128 bytes, so four fill a sector.
  const uint64_t dir_sectors = sectors_for(n, 4);
  // Sector order: streams, mini stream, mini FAT, directory, FAT, DIFAT.
  const uint64_t data = big_sectors + mini_stream_sectors + minifat_sectors + dir_sectors;
  uint64_t fat = 0, difat = 0;
  // The table must also cover its own sectors and the DIFAT's, so its size depends on itself; the
  // loop repeats until both counts settle. With 128 data sectors, the first round asks for 1 table
  // sector, the second for 2 because 129 sectors no longer fit in 128 entries, and the third
  // confirms 2. The header lists 109 table sectors; each DIFAT sector lists 127 more and keeps its
  // last slot for a link.
  for (;;) {
    const uint64_t need_fat = sectors_for(data + fat + difat, kPerSector);
    const uint64_t need_difat = need_fat > 109 ? sectors_for(need_fat - 109, kPerSector - 1) : 0;
    if (need_fat == fat && need_difat == difat) break;
    fat = need_fat;
    difat = need_difat;
  }
  const uint64_t total = data + fat + difat;
  // The second bound is 2^31 sectors, which keeps sector numbers within 32 bits and clear of the
  // marker values.
  if (total >= 0xFFFFFFF0ull || total > (uint64_t(1) << 40) / kSector) return std::unexpected("the file is too large");

  const uint64_t mini_stream_first = big_sectors;
  const uint64_t minifat_first = mini_stream_first + mini_stream_sectors;
  const uint64_t dir_first = minifat_first + minifat_sectors;
  const uint64_t fat_first = dir_first + dir_sectors;
  const uint64_t difat_first = fat_first + fat;

  // The extra sector is the header, which is why sector s starts at byte (s + 1) * 512. The zero
  // fill also serves as padding after each stream and as the value of fields not written below.
  std::string out((total + 1) * kSector, '\0');
  const auto sector_at = [](uint64_t s) { return std::size_t((s + 1) * kSector); };

  // The allocation table: every chain runs over consecutive sectors.
  std::vector<uint32_t> fat_table(fat * kPerSector, kFree);
  const auto chain = [&](uint64_t first, uint64_t count) {
    for (uint64_t k = 0; k < count; ++k) fat_table[first + k] = k + 1 == count ? kEndOfChain : uint32_t(first + k + 1);
  };
  for (std::size_t i = 1; i < n; ++i) {
    const Entry& e = entries_[i];
    // This test and the one in the mini stream loop must match the sizing pass above, or data
    // would land where no space was reserved. Empty streams fall under the cutoff too.
    if (e.type != 2 || e.bytes.size() < kMiniCutoff) continue;
    const uint64_t count = sectors_for(e.bytes.size(), kSector);
    chain(big_start[i], count);
    std::memcpy(out.data() + sector_at(big_start[i]), e.bytes.data(), e.bytes.size());
  }
  chain(mini_stream_first, mini_stream_sectors);
  chain(minifat_first, minifat_sectors);
  chain(dir_first, dir_sectors);
  for (uint64_t k = 0; k < fat; ++k) fat_table[fat_first + k] = kFatSect;
  for (uint64_t k = 0; k < difat; ++k) fat_table[difat_first + k] = kDifSect;

  // The mini stream and its table.
  std::vector<uint32_t> minifat(minifat_sectors * kPerSector, kFree);
  for (std::size_t i = 1; i < n; ++i) {
    const Entry& e = entries_[i];
    if (e.type != 2 || e.bytes.empty() || e.bytes.size() >= kMiniCutoff) continue;
    const uint64_t count = sectors_for(e.bytes.size(), kMiniSector);
    for (uint64_t k = 0; k < count; ++k) {
      minifat[mini_start[i] + k] = k + 1 == count ? kEndOfChain : uint32_t(mini_start[i] + k + 1);
    }
    // Mini sectors lie back to back over the mini stream's consecutive sectors.
    const uint64_t at = mini_start[i] * kMiniSector;
    std::memcpy(out.data() + sector_at(mini_stream_first) + at, e.bytes.data(), e.bytes.size());
  }
  for (std::size_t k = 0; k < minifat.size(); ++k) put32(out, sector_at(minifat_first) + 4 * k, minifat[k]);

  // The directory: each storage's children as a balanced tree, the
  // deepest level of an incomplete tree red.
  std::vector<uint32_t> left(n, kNoEntry), right(n, kNoEntry), child(n, kNoEntry);
  std::vector<uint8_t> colour(n, 1);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<uint32_t> kids = entries_[i].children;
    if (kids.empty()) continue;
    std::sort(kids.begin(), kids.end(), [&](uint32_t a, uint32_t b) { return name_less(entries_[a].name, entries_[b].name); });
    // The smallest height whose full tree holds all children: 5 children need height 3, as 2^2 - 1
    // = 3 is too few.
    int height = 0;
    while ((std::size_t(1) << height) - 1 < kids.size()) ++height;
    const bool perfect = (std::size_t(1) << height) - 1 == kids.size();
    // Makes the middle of the half-open range the node and builds both halves below it. Five
    // sorted children put number 2 on top, 1 and 4 below, and 0 and 3 deepest. Only those last two
    // are red, so every path down crosses two black nodes. A perfect tree stays all black.
    std::function<uint32_t(std::size_t, std::size_t, int)> build = [&](std::size_t lo, std::size_t hi, int depth) {
      if (lo >= hi) return kNoEntry;
      const std::size_t mid = lo + (hi - lo) / 2;
      const uint32_t id = kids[mid];
      left[id] = build(lo, mid, depth + 1);
      right[id] = build(mid + 1, hi, depth + 1);
      colour[id] = !perfect && depth == height - 1 ? 0 : 1;
      return id;
    };
    child[i] = build(0, kids.size(), 0);
  }
  for (std::size_t i = 0; i < dir_sectors * 4; ++i) {
    const std::size_t at = sector_at(dir_first) + 128 * i;
    // Fills up the last directory sector. The links need the explicit marker because a zero would
    // point to entry 0, the root.
    if (i >= n) {
      put32(out, at + 68, kNoEntry);
      put32(out, at + 72, kNoEntry);
      put32(out, at + 76, kNoEntry);
      continue;
    }
    const Entry& e = entries_[i];
    for (std::size_t k = 0; k < e.name.size(); ++k) put16(out, at + 2 * k, e.name[k]);
    // The length is in bytes and includes the terminating zero: "Root Entry" gives 2 * (10 + 1) =
    // 22.
    put16(out, at + 64, uint32_t(2 * (e.name.size() + 1)));
    out[at + 66] = char(e.type);
    out[at + 67] = char(colour[i]);
    put32(out, at + 68, left[i]);
    put32(out, at + 72, right[i]);
    put32(out, at + 76, child[i]);
    uint32_t start = 0;
    uint64_t size = 0;
    // The root entry carries the position and size of the mini stream. A storage has no data and
    // keeps both fields zero.
    if (e.type == 5) {
      start = mini_bytes ? uint32_t(mini_stream_first) : kEndOfChain;
      size = mini_bytes;
    } else if (e.type == 2) {
      size = e.bytes.size();
      if (size == 0) start = kEndOfChain;
      else start = uint32_t(size < kMiniCutoff ? mini_start[i] : big_start[i]);
    }
    put32(out, at + 116, start);
    put32(out, at + 120, uint32_t(size));
  }

  // The FAT sectors, listed 109 in the header and the rest in DIFAT sectors.
  for (std::size_t k = 0; k < fat_table.size(); ++k) put32(out, sector_at(fat_first) + 4 * k, fat_table[k]);
  for (uint64_t k = 0; k < 109; ++k) put32(out, 76 + 4 * k, k < fat ? uint32_t(fat_first + k) : kFree);
  for (uint64_t d = 0; d < difat; ++d) {
    const std::size_t at = sector_at(difat_first + d);
    for (uint64_t k = 0; k < kPerSector - 1; ++k) {
      // DIFAT sector d continues where the header and the sectors before it stop: sector 0 begins
      // with table sector 109, sector 1 with 109 + 127 = 236.
      const uint64_t f = 109 + d * (kPerSector - 1) + k;
      put32(out, at + 4 * k, f < fat ? uint32_t(fat_first + f) : kFree);
    }
    put32(out, at + 4 * (kPerSector - 1), d + 1 < difat ? uint32_t(difat_first + d + 1) : kEndOfChain);
  }

  std::memcpy(out.data(), kCompoundSignature.data(), kCompoundSignature.size());
  put16(out, 24, 0x003E);
  put16(out, 26, 0x0003);
  put16(out, 28, 0xFFFE);
  // Sector sizes are stored as powers of two, 2^9 = 512 and 2^6 = 64 in the next field; both must
  // change along with kSector and kMiniSector.
  put16(out, 30, 9);
  put16(out, 32, 6);
  put32(out, 44, uint32_t(fat));
  put32(out, 48, uint32_t(dir_first));
  put32(out, 56, kMiniCutoff);
  put32(out, 60, minifat_sectors ? uint32_t(minifat_first) : kEndOfChain);
  put32(out, 64, uint32_t(minifat_sectors));
  put32(out, 68, difat ? uint32_t(difat_first) : kEndOfChain);
  put32(out, 72, uint32_t(difat));
  return out;
}

}  // namespace tavix
