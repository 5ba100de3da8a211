// The compound-file container (OLE2 structured storage), read only: legacy
// Excel workbooks keep their `Workbook` stream in one, and password-encrypted
// OOXML packages their `EncryptionInfo` and `EncryptedPackage` streams.
//
// `open_compound_file` checks the header and indexes the whole file (the
// allocation tables and the directory); `read_stream` then hands out the
// content of a stream directly under the root storage. The file bytes are
// borrowed, never copied as a whole: sectors go straight from them into the
// stream's buffer.
//
// Hostile files stay bounded: every sector chain keeps one visited flag per
// table entry (a loop is an error, not a hang), a chain collects at most
// 1 GiB, a stream declared larger than that is refused, the DIFAT chain is
// followed at most as far as the file has sectors, and the directory tree
// is searched with an explicit stack that counts its visits.
//
// Failures are texts, already worded for the user ("damaged compound file:
// ..."); the readers above put them into their own messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// The eight bytes every compound file starts with.
inline constexpr std::string_view kCompoundSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};
// Sector numbers from here up are the format's markers (free, end of chain
// and the like), never a sector.
inline constexpr uint32_t kFirstSectorMarker = 0xFFFFFFFA;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kNoEntry = 0xFFFFFFFF;
// The most a chain read collects and the largest stream handed out.
inline constexpr uint64_t kMaxCompoundStream = 1'073'741'824;

enum class CompoundEntryType : uint8_t { Unallocated = 0, Storage = 1, Stream = 2, Root = 5 };

struct DirEntry {
  std::string name;  // UTF-8
  uint8_t type = 0;  // CompoundEntryType, or whatever the file says
  uint32_t left = kNoEntry;
  uint32_t right = kNoEntry;
  uint32_t child = kNoEntry;
  uint32_t start = kEndOfChain;
  uint64_t size = 0;
};

struct CompoundFile {
  std::span<const uint8_t> bytes;  // borrowed: must outlive the file
  uint32_t sector_size = 512;
  uint32_t mini_sector_size = 64;
  uint32_t mini_cutoff = 4096;
  uint16_t major_version = 3;
  std::vector<uint32_t> fat;
  std::vector<uint32_t> mini_fat;
  std::vector<DirEntry> directory;  // every entry, unallocated ones included
};

std::expected<CompoundFile, std::string> open_compound_file(std::span<const uint8_t> bytes);

// The stream of that name directly under the root storage (names compared
// with ASCII letters caseless), exactly its declared size long; none when
// there is no such stream.
std::expected<std::optional<std::vector<uint8_t>>, std::string> read_stream(const CompoundFile& file,
                                                                             std::string_view name);

// The directory entry of that stream, or none; fails only when the sibling
// links loop.
std::expected<const DirEntry*, std::string> find_stream_entry(const CompoundFile& file, std::string_view name);

// True when the bytes look like an encrypted OOXML package: an entry named
// EncryptionInfo or EncryptedPackage anywhere in the directory, or, when the
// directory cannot be walked, the UTF-16LE bytes of either name anywhere.
// Lenient and bounded; never fails.
bool has_encryption_streams(std::span<const uint8_t> bytes);

// One directory entry as the lenient walk of the probes sees it.
struct ProbedEntry {
  std::u16string name;
  uint8_t type = 0;
  uint32_t left = kNoEntry;
  uint32_t right = kNoEntry;
  uint32_t child = kNoEntry;
};
// The directory read without checks beyond bounds: the allocation-table
// sectors of the header and of at most 1,024 DIFAT sectors, then at most
// 1,024 directory sectors, each wholly inside the data. None when the data
// are no compound file or a sector the walk needs cannot be read.
std::optional<std::vector<ProbedEntry>> probe_compound_directory(std::span<const uint8_t> bytes);

// The 32-bit little-endian words of `buffer` at word positions first..last
// (last excluded) whose four bytes lie wholly inside it, in order.
std::vector<uint32_t> sector_words(std::span<const uint8_t> buffer, std::size_t first, std::size_t last);
// The same, keeping only real sector numbers (below the markers).
std::vector<uint32_t> difat_sector_ids(std::span<const uint8_t> buffer, std::size_t first, std::size_t last);
// The allocation-table sector numbers listed in the file header (slot i at
// byte 76 + 4 i, 109 slots), for slots first..last inside the buffer, markers
// skipped.
std::vector<uint32_t> header_difat_ids(std::span<const uint8_t> header, std::size_t first, std::size_t last);
// The UTF-16 code units of a 128-byte directory entry's name at unit
// positions first..last that lie inside the entry.
std::vector<uint16_t> dir_entry_name_units(std::span<const uint8_t> entry, std::size_t first, std::size_t last);

// A probed name equals an ASCII name, ASCII letters caseless.
bool u16_name_equals_ascii(const std::u16string& name, std::string_view ascii);

// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
void append_utf16(std::string& out, std::span<const uint16_t> units);

}  // namespace tavix
