/*
 * Reads compound files: sector tables first, then the directory, then streams by name.
 * open_compound_file collects the FAT sector numbers from the header and the DIFAT chain, loads
 * the FAT, and follows it to the directory and the mini FAT; read_stream relies on those tables.
 * Chains of both kinds go through read_chain, which stops loops and bad sector numbers.
 * probe_compound_directory is a separate, lighter path that loads no whole FAT, and
 * has_encryption_streams falls back to a byte search when it fails.
 */
#include "common/crypto/compound_file.h"

#include <algorithm>

#include "common/text/ascii.h"
#include "common/text/utf8.h"

namespace tavix {
namespace {

// Neither reader checks bounds: the caller makes sure that the 4 or 2 bytes at the offset exist.
uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

constexpr std::size_t kEntryBytes = 128;
// The slots start at byte 76, so 76 + 109 * 4 = 512 ends them with a 512-byte header.
constexpr std::size_t kHeaderSlots = 109;
constexpr std::size_t kMaxDifatSectors = 65'536;
// Limits the DIFAT and the directory walk of the probe separately. Reaching it ends the walk
// without an error, which also stops chains that loop.
constexpr std::size_t kProbeSectors = 1024;

std::unexpected<std::string> damaged(std::string_view detail) {
  return std::unexpected("damaged compound file: " + std::string(detail));
}

// The signature is held as char, which may be signed, so it is cast before comparing; otherwise
// bytes from 0x80 up would never match.
bool has_signature(std::span<const uint8_t> bytes) {
  return bytes.size() >= kCompoundSignature.size() &&
         std::equal(kCompoundSignature.begin(), kCompoundSignature.end(), bytes.begin(),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// Whole sectors after the header, 0 when the file has none.
std::size_t sectors_held(std::size_t length, std::size_t sector_size) {
  const std::size_t whole = length / sector_size;
  // The header takes the first sector, and a partial last one does not count: 1600 bytes in
  // sectors of 512 are 3 whole ones, so 2 are held. The test keeps 0 - 1 from wrapping around.
  return whole > 0 ? whole - 1 : 0;
}


// Appends the listed sector numbers of a DIFAT sector (all its words but the
// last, which links to the next one).
void append_difat_sector(std::span<const uint8_t> sector, std::vector<uint32_t>& fat_sectors) {
  // In a 512-byte sector these are words 0 to 126; word 127 is the link. Markers for unused slots
  // are already filtered out.
  const std::vector<uint32_t> ids = difat_sector_ids(sector, 0, sector.size() / 4 - 1);
  fat_sectors.insert(fat_sectors.end(), ids.begin(), ids.end());
}

// Listed table sectors that start past the data cannot hold a table and
// are left out of the list.
void drop_sectors_past_end(std::vector<uint32_t>& sectors, std::size_t length, std::size_t sector_size) {
  // Sector s starts at (s + 1) * sector_size because the header comes first. In a file of 2048
  // bytes with sectors of 512, sector 2 starts at 1536 and stays, sector 3 starts at 2048 and
  // goes. One that starts inside but is cut off stays too, and open_compound_file refuses it.
  std::erase_if(sectors, [&](uint32_t s) { return (uint64_t{s} + 1) * sector_size >= length; });
}

// The texts of one kind of chain: the FAT's over the file, or the mini
// FAT's over the mini stream.
struct ChainWords {
  // Used when a chain goes on after a sector that the data cut short.
  std::string_view out_of_range_short;
  std::string_view broken;
  std::string_view missing;
  std::string_view loops;
  std::string_view out_of_range;
};
constexpr ChainWords kFatWords{"sector out of range (the file may be truncated)", "broken sector chain",
                               "sector missing from the FAT", "sector chain loops",
                               "sector out of range (the file may be truncated)"};
constexpr ChainWords kMiniWords{"mini sector out of range", "broken mini sector chain",
                                "mini sector missing from the mini FAT", "mini sector chain loops",
                                "mini sector out of range"};

// Collects the sectors of a chain through `table` over `data` until `limit`
// bytes are held or the chain ends; see the header for the guards.
std::expected<std::vector<uint8_t>, std::string> read_chain(std::span<const uint8_t> data, std::size_t sector_size,
                                                            std::size_t first_offset,
                                                            const std::vector<uint32_t>& table, uint32_t start,
                                                            uint64_t limit, const ChainWords& words) {
  std::vector<uint8_t> out;
  // A chain that ends at once is an empty result, not an error, whatever the limit; read_stream
  // compares the length with the declared size afterwards.
  if (start == kEndOfChain) return out;
  // A forged declared size must not reserve more than the data can give.
  if (limit < kMaxCompoundStream) out.reserve(static_cast<std::size_t>(std::min<uint64_t>(limit, data.size())));
  // One mark per table entry bounds the walk: a chain cannot take more steps than the table has
  // entries.
  std::vector<uint8_t> visited(table.size(), 0);
  uint32_t s = start;
  bool previous_short = false;
  // Whole sectors are appended, so the result can pass the limit: 700 bytes in sectors of 512 give
  // 1024. Callers that need the exact length cut it themselves.
  while (out.size() < limit) {
    // A short sector is accepted only as the last one; anything appended after it would stand at
    // the wrong offset.
    if (previous_short) return damaged(words.out_of_range_short);
    // The end marker never gets here, so a marker at this point is a free or special sector inside
    // a chain. The range test below must come before visited[s] and table[s] are read.
    if (s >= kFirstSectorMarker) return damaged(words.broken);
    if (s >= table.size()) return damaged(words.missing);
    if (visited[s]) return damaged(words.loops);
    const std::size_t at = first_offset + std::size_t{s} * sector_size;
    if (at >= data.size()) return damaged(words.out_of_range);
    // The last sector of a file may be incomplete: with 200 bytes left, n is 200.
    const std::size_t n = std::min(sector_size, data.size() - at);
    out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    previous_short = n < sector_size;
    visited[s] = 1;
    s = table[s];
    if (s == kEndOfChain) break;
  }
  return out;
}

std::expected<std::vector<uint8_t>, std::string> read_fat_chain(const CompoundFile& f, uint32_t start,
                                                                uint64_t limit) {
  // The sector size is passed twice: as the size and as the offset of sector 0, which follows the
  // header.
  return read_chain(f.bytes, f.sector_size, f.sector_size, f.fat, start, std::min(limit, kMaxCompoundStream),
                    kFatWords);
}

std::vector<uint32_t> words_of(const std::vector<uint8_t>& bytes) {
  // One to three bytes left over by a cut-off last sector are dropped.
  std::vector<uint32_t> out(bytes.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = le32(bytes, 4 * i);
  return out;
}

// Expects a whole 128-byte entry, since the offsets are read unchecked.
DirEntry decode_entry(std::span<const uint8_t> raw, uint16_t major_version) {
  DirEntry e;
  // The length field counts bytes including the terminating zero unit: 22 gives (22 - 2) / 2 = 10
  // units. A larger value is capped at the 64-byte name field, which leaves 31; 0 or 1 gives an
  // empty name.
  const std::size_t length = std::min<std::size_t>(le16(raw, 64), 64);
  const std::size_t units = length >= 2 ? (length - 2) / 2 : 0;
  const std::vector<uint16_t> name = dir_entry_name_units(raw, 0, units);
  append_utf16(e.name, name);
  e.type = raw[66];
  e.left = le32(raw, 68);
  e.right = le32(raw, 72);
  e.child = le32(raw, 76);
  e.start = le32(raw, 116);
  e.size = le32(raw, 120);
  // In version 3 the upper half is ignored, so stray bytes there cannot make a stream look huge.
  if (major_version > 3) e.size |= uint64_t{le32(raw, 124)} << 32;
  return e;
}

}  // namespace

// Folds ASCII letters only. The equal lengths checked first keep ascii[i] in range.
bool u16_name_equals_ascii(const std::u16string& name, std::string_view ascii) {
  if (name.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t a = name[i];
    char b = ascii[i];
    if (a >= u'a' && a <= u'z') a = char16_t(a - u'a' + u'A');
    if (b >= 'a' && b <= 'z') b = char(b - 'a' + 'A');
    // Goes through unsigned char so that a char above 0x7F is not sign-extended into a different
    // unit.
    if (a != char16_t(static_cast<unsigned char>(b))) return false;
  }
  return true;
}


// Adds to the text already in the output. The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200
// = 0x1F600; a surrogate without its partner becomes U+FFFD.
void append_utf16(std::string& out, std::span<const uint16_t> units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const uint16_t u = units[i];
    char32_t c = u;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
        // Skips the low half, which would otherwise be read again as a lone surrogate.
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      c = 0xFFFD;
    }
    utf8::append(out, c);
  }
}

// The size is checked step by step ahead of the header fields, so a short file ends in an error
// before a read past its end. The tables are then built in the order in which they depend on each
// other.
std::expected<CompoundFile, std::string> open_compound_file(std::span<const uint8_t> bytes) {
  if (!has_signature(bytes)) return damaged("missing signature");
  if (bytes.size() < 28) return damaged("truncated header");
  CompoundFile f;
  f.bytes = bytes;
  f.major_version = le16(bytes, 26);
  if (bytes.size() < 32) return damaged("truncated header");
  const uint16_t shift = le16(bytes, 30);
  // The shifts 9 and 12 stand for sectors of 512 and 4096 bytes.
  if (shift != 9 && shift != 12) return damaged("unsupported sector size");
  f.sector_size = uint32_t{1} << shift;
  if (bytes.size() < 34) return damaged("truncated header");
  if (le16(bytes, 32) != 6) return damaged("unsupported mini sector size");

  const std::size_t held = sectors_held(bytes.size(), f.sector_size);
  // This helper stops at the end of the data by itself, so it may run before the 72-byte check.
  std::vector<uint32_t> fat_sectors = header_difat_ids(bytes, 0, kHeaderSlots);
  if (bytes.size() < 72) return damaged("truncated header");
  uint32_t difat = le32(bytes, 68);
  // A chain without repeats cannot be longer than the number of sectors in the file, so this cap
  // finds loops without marking visited sectors. Any marker ends the chain, not just the end
  // marker.
  const std::size_t difat_cap = std::min(kMaxDifatSectors, held);
  for (std::size_t followed = 0; difat < kFirstSectorMarker; ++followed) {
    if (followed >= difat_cap) return damaged("DIFAT chain loops");
    const uint64_t at = (uint64_t{difat} + 1) * f.sector_size;
    if (at + f.sector_size > bytes.size()) return damaged("DIFAT sector out of range");
    const std::span<const uint8_t> sector = bytes.subspan(static_cast<std::size_t>(at), f.sector_size);
    append_difat_sector(sector, fat_sectors);
    difat = le32(sector, f.sector_size - 4);
  }
  drop_sectors_past_end(fat_sectors, bytes.size(), f.sector_size);
  // A list that repeats sectors could otherwise make the FAT far larger than the file; this must
  // come before the reserve.
  if (fat_sectors.size() > held) return damaged("more FAT sectors than the file holds");
  const std::size_t per = f.sector_size / 4;
  f.fat.reserve(fat_sectors.size() * per);
  for (const uint32_t s : fat_sectors) {
    const uint64_t at = (uint64_t{s} + 1) * f.sector_size;
    if (at + f.sector_size > bytes.size()) return damaged("FAT sector out of range");
    const std::span<const uint8_t> sector = bytes.subspan(static_cast<std::size_t>(at), f.sector_size);
    // The index in f.fat is the sector number, so the tables are appended in list order: with 128
    // words per sector, the second table describes sectors 128 to 255.
    for (std::size_t i = 0; i < per; ++i) f.fat.push_back(le32(sector, 4 * i));
  }

  // Needs the finished FAT. No size is taken from the header for the directory, so the end of its
  // chain decides.
  auto directory = read_fat_chain(f, le32(bytes, 48), kMaxCompoundStream);
  if (!directory) return std::unexpected(std::move(directory.error()));
  const std::span<const uint8_t> dir(*directory);
  f.directory.reserve(dir.size() / kEntryBytes);
  // Unused entries are kept as well, because left, right and child refer to entries by their index
  // here. An incomplete entry at the end is left out.
  for (std::size_t at = 0; at + kEntryBytes <= dir.size(); at += kEntryBytes) {
    f.directory.push_back(decode_entry(dir.subspan(at, kEntryBytes), f.major_version));
  }
  // read_stream takes the start and size of the mini stream from entry 0, so the root must be
  // there.
  if (f.directory.empty() || f.directory[0].type != uint8_t(CompoundEntryType::Root)) {
    return damaged("missing root entry");
  }
  f.mini_cutoff = le32(bytes, 56);
  const uint32_t mini_fat_start = le32(bytes, 60);
  // A marker means that there is no mini FAT. The table then stays empty, and reading a small
  // stream that is not empty fails in read_chain.
  if (mini_fat_start < kFirstSectorMarker) {
    auto mini = read_fat_chain(f, mini_fat_start, kMaxCompoundStream);
    if (!mini) return std::unexpected(std::move(mini.error()));
    f.mini_fat = words_of(*mini);
  }
  return f;
}

// Searches the sibling tree below the root without entering the storages in it. Null means that no
// stream has the name; an error means a loop. The pointer leads into file.directory and lasts only
// while that is unchanged.
std::expected<const DirEntry*, std::string> find_stream_entry(const CompoundFile& file, std::string_view name) {
  const std::vector<DirEntry>& d = file.directory;
  if (d.empty()) return nullptr;
  std::vector<uint32_t> stack{d[0].child};
  std::size_t visits = 0;
  while (!stack.empty()) {
    const uint32_t id = stack.back();
    if (id == kNoEntry) {
      stack.pop_back();
      continue;
    }
    // A proper tree reaches an entry at most once, so more visits than entries prove a repeat.
    // Absent siblings are not counted.
    if (++visits > d.size()) return std::unexpected(std::string("damaged compound file: directory tree loops"));
    // An index past the directory ends its branch without an error, and the search goes on with
    // the rest of the stack.
    if (id >= d.size()) {
      stack.pop_back();
      continue;
    }
    const DirEntry& e = d[id];
    // The type is tested too, so a storage with the wanted name is passed over.
    if (e.type == uint8_t(CompoundEntryType::Stream) && ascii::iequal(e.name, name)) return &e;
    // The left sibling takes the entry's place and the right one goes on
    // top, so the right subtree is searched first.
    stack.back() = e.left;
    stack.push_back(e.right);
  }
  return nullptr;
}

// Has three outcomes: an error for damage or excess size, an empty optional when there is no such
// stream, and otherwise exactly the declared number of bytes.
std::expected<std::optional<std::vector<uint8_t>>, std::string> read_stream(const CompoundFile& file,
                                                                             std::string_view name) {
  auto found = find_stream_entry(file, name);
  if (!found) return std::unexpected(std::move(found.error()));
  const DirEntry* entry = *found;
  if (!entry) return std::optional<std::vector<uint8_t>>{};
  // Must come first: read_fat_chain caps its limit at this size, so a larger stream would come
  // back cut and be reported as truncated.
  if (entry->size > kMaxCompoundStream) {
    return std::unexpected(std::string("the workbook stream is larger than 1 GiB"));
  }
  std::expected<std::vector<uint8_t>, std::string> content;
  // Streams below the cutoff lie in the mini stream, which is itself the FAT chain of the root
  // entry. With a cutoff of 4096, a stream of 4095 bytes is read there and one of 4096 through the
  // FAT.
  if (entry->size < file.mini_cutoff) {
    const DirEntry& root = file.directory[0];
    auto mini_stream = read_fat_chain(file, root.start, root.size);
    if (!mini_stream) return std::unexpected(std::move(mini_stream.error()));
    const std::span<const uint8_t> ms(*mini_stream);
    // The chain comes back in whole sectors, so it is cut to the root's declared size; otherwise
    // mini sectors could be taken from the unused bytes behind it. The minimum covers a chain that
    // ended early.
    content = read_chain(ms.first(std::min<std::size_t>(ms.size(), static_cast<std::size_t>(root.size))),
                         file.mini_sector_size, 0, file.mini_fat, entry->start, entry->size, kMiniWords);
  } else {
    content = read_fat_chain(file, entry->start, entry->size);
  }
  if (!content) return std::unexpected(std::move(content.error()));
  // A chain may end before the limit without an error in read_chain. Without this check the resize
  // would fill the gap with zeros.
  if (content->size() < entry->size) {
    return damaged("a stream is shorter than its declared size (the file may be truncated)");
  }
  // Cuts the unused rest of the last sector, for instance from 1024 bytes to 700.
  content->resize(static_cast<std::size_t>(entry->size));
  return std::optional<std::vector<uint8_t>>(std::move(*content));
}

// Reads the directory entries straight from the bytes, looking up one FAT word per directory
// sector. None means that the structure could not be followed; the type of the first entry is not
// checked.
std::optional<std::vector<ProbedEntry>> probe_compound_directory(std::span<const uint8_t> bytes) {
  if (bytes.size() < 32 || !has_signature(bytes)) return std::nullopt;
  const uint16_t shift = le16(bytes, 30);
  if (shift != 9 && shift != 12) return std::nullopt;
  if (bytes.size() < 72) return std::nullopt;
  const std::size_t sector_size = std::size_t{1} << shift;
  // Accepts whole sectors only, whereas read_chain lets the last one be short.
  auto sector = [&](uint32_t s) -> std::optional<std::span<const uint8_t>> {
    if (s >= kFirstSectorMarker) return std::nullopt;
    const uint64_t at = (uint64_t{s} + 1) * sector_size;
    if (at + sector_size > bytes.size()) return std::nullopt;
    return bytes.subspan(static_cast<std::size_t>(at), sector_size);
  };
  std::vector<uint32_t> fat_sectors = header_difat_ids(bytes, 0, kHeaderSlots);
  uint32_t difat = le32(bytes, 68);
  for (std::size_t followed = 0; difat < kFirstSectorMarker && followed < kProbeSectors; ++followed) {
    const auto s = sector(difat);
    if (!s) return std::nullopt;
    append_difat_sector(*s, fat_sectors);
    difat = le32(*s, sector_size - 4);
  }
  drop_sectors_past_end(fat_sectors, bytes.size(), sector_size);
  const std::size_t per = sector_size / 4;
  std::vector<ProbedEntry> entries;
  uint32_t s = le32(bytes, 48);
  for (std::size_t followed = 0; s != kEndOfChain && followed < kProbeSectors; ++followed) {
    const auto dir = sector(s);
    if (!dir) return std::nullopt;
    for (std::size_t at = 0; at + kEntryBytes <= dir->size(); at += kEntryBytes) {
      const std::span<const uint8_t> raw = dir->subspan(at, kEntryBytes);
      ProbedEntry e;
      const std::size_t length = le16(raw, 64);
      // A length over 64 leaves the name empty here, while decode_entry caps it. The entry is
      // still added.
      if (length >= 2 && length <= 64) {
        for (uint16_t u : dir_entry_name_units(raw, 0, (length - 2) / 2)) e.name.push_back(char16_t(u));
      }
      e.type = raw[66];
      e.left = le32(raw, 68);
      e.right = le32(raw, 72);
      e.child = le32(raw, 76);
      entries.push_back(std::move(e));
    }
    // Finds the one FAT word needed: with 128 words per sector, sector 300 is in table 300 / 128 =
    // 2 at word 44, byte 176.
    const std::size_t table = s / per;
    if (table >= fat_sectors.size()) return std::nullopt;
    const auto fat = sector(fat_sectors[table]);
    if (!fat) return std::nullopt;
    s = le32(*fat, (s % per) * 4);
    // A marker other than the end inside the chain means damage, so the entries read so far are
    // discarded.
    if (s >= kFirstSectorMarker && s != kEndOfChain) return std::nullopt;
  }
  return entries;
}

// Either name is enough, whatever the entry's type or place in the tree. Once the directory can be
// read its answer is final, even when it is no; the byte search is for files whose directory
// cannot be followed.
bool has_encryption_streams(std::span<const uint8_t> bytes) {
  if (const auto entries = probe_compound_directory(bytes)) {
    return std::any_of(entries->begin(), entries->end(), [](const ProbedEntry& e) {
      return u16_name_equals_ascii(e.name, "EncryptionInfo") || u16_name_equals_ascii(e.name, "EncryptedPackage");
    });
  }
  // Directory names are stored as UTF-16 with the low byte first, so a zero follows each ASCII
  // letter and "EncryptedPackage" becomes 32 bytes.
  auto contains_utf16 = [&](std::string_view ascii) {
    std::vector<uint8_t> needle;
    for (const char c : ascii) {
      needle.push_back(static_cast<uint8_t>(c));
      needle.push_back(0);
    }
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
  };
  return contains_utf16("EncryptedPackage") || contains_utf16("EncryptionInfo");
}

// Takes the words from first up to but not including last, cut to the whole words in the buffer; a
// range past the end gives an empty list.
std::vector<uint32_t> sector_words(std::span<const uint8_t> buffer, std::size_t first, std::size_t last) {
  std::vector<uint32_t> out;
  const std::size_t whole = buffer.size() / 4;
  for (std::size_t i = first; i < std::min(last, whole); ++i) out.push_back(le32(buffer, i * 4));
  return out;
}

// Removing the markers closes the gaps, so a position in the result is not the slot number.
std::vector<uint32_t> difat_sector_ids(std::span<const uint8_t> buffer, std::size_t first, std::size_t last) {
  std::vector<uint32_t> out = sector_words(buffer, first, last);
  std::erase_if(out, [](uint32_t w) { return w >= kFirstSectorMarker; });
  return out;
}

std::vector<uint32_t> header_difat_ids(std::span<const uint8_t> header, std::size_t first, std::size_t last) {
  std::vector<uint32_t> out;
  for (std::size_t i = first; i < last; ++i) {
    // Slot 0 is at byte 76 and slot 108 at byte 508. Once one slot does not fit, no later one can,
    // so the loop ends.
    const std::size_t at = 76 + 4 * i;
    if (at + 4 > header.size()) break;
    const uint32_t w = le32(header, at);
    if (w < kFirstSectorMarker) out.push_back(w);
  }
  return out;
}

std::vector<uint16_t> dir_entry_name_units(std::span<const uint8_t> entry, std::size_t first, std::size_t last) {
  std::vector<uint16_t> out;
  // The bound is the whole entry, not its 64-byte name field, so the caller must choose last so
  // that no other fields are read as name units.
  const std::size_t end = std::min(entry.size(), kEntryBytes);
  for (std::size_t k = first; k < last && 2 * k + 1 < end; ++k) out.push_back(le16(entry, 2 * k));
  return out;
}

}  // namespace tavix
