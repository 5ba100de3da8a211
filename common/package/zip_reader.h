// A ZIP archive read from memory (an XLSX, XLSM, XLSB, ODS or DOCX
// package). Entries are found by their part name's normal form.
//
// Limits against hostile archives: at most 200,000 entries; one part at most
// 512 MiB (a larger declared size is refused before anything is inflated);
// at most 1 GiB inflated for everything read from one package; and a part
// never inflates past the size its header declares. Part names are only
// lookup keys into the archive: nothing here touches the disk.
#pragma once

#include "common/package/package_error.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

inline constexpr uint64_t kMaxZipEntries = 200'000;
inline constexpr uint64_t kMaxPartBytes = 512ull << 20;     // 536,870,912
inline constexpr uint64_t kMaxPackageBytes = 1ull << 30;    // 1,073,741,824
inline constexpr uint64_t kFirstPartBuffer = 16ull << 20;   // never reserve more up front

// One read of one file; used by one thread at a time (reading moves the
// archive's position and grows the expanded-byte counter).
// What stopped the read of one entry by position.
enum class ZipEntryFault : uint8_t {
  Unopenable,  // encrypted, an unknown method, a damaged header
  Damaged,     // the data does not inflate, or fails its checksum
  PastLimit,   // more than the caller's limit came out
};
struct ZipEntryError {
  ZipEntryFault fault = ZipEntryFault::Damaged;
  std::string detail;  // the reader's own text
};

// How the large parts are inflated: a deflated part of at least
// `pieces_from` bytes that shrank to a half or less (text, not pictures) is
// inflated in pieces side by side first (common/package/detail/inflate_pieces.h),
// on `threads` threads (0: the cores the machine's recent load leaves
// idle, when there are enough of them, 1: never in pieces), in pieces of `piece_bytes` (0: chosen from
// the part's size). The bytes are the same either way.
struct ZipInflateOptions {
  unsigned threads = 0;
  std::size_t piece_bytes = 0;
  std::size_t pieces_from = std::size_t(2) << 20;
};

// Ranges [first, second) of a part's bytes, ascending.
using PartRanges = std::vector<std::pair<std::size_t, std::size_t>>;

// A reader that works on a large part while the rest of it is still being
// inflated. When the part is inflated in pieces, `read(piece, begin,
// unneeded)` is called as soon as a piece is inflated, with bytes [begin,
// begin + piece.size()) of the part (in a buffer that is reused once the
// call returns): on the thread that inflated them, in no order, several at
// once. The reader may add to `unneeded` ranges of the piece (part
// offsets, ascending) that it has read for itself: those bytes of the
// part are then left unwritten, and whoever takes the part must never read
// them. The pieces are the part only when the read ends with `taken` set,
// and only those of the calls made while `attempt` had its final value (a
// part whose pieces were refused is inflated again, whole). Without
// `taken` the part came in one go, whole, and nothing was called that
// counts.
struct PieceWatch {
  std::function<void(std::string_view piece, std::size_t begin, PartRanges& unneeded)> read;
  unsigned attempt = 0;
  bool taken = false;
};

// The central directory's record of one entry.
struct ZipEntryInfo {
  std::string name;  // exactly as stored
  uint64_t declared_size = 0;
};

class ZipReader {
 public:
  // Takes the whole file's bytes; nothing is inflated yet.
  static std::expected<ZipReader, PackageError> open(std::string bytes);
  // Reads the caller's bytes without a copy; they must outlive the package.
  static std::expected<ZipReader, PackageError> open_view(std::string_view bytes);

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  bool contains(std::string_view name) const;

  void set_inflate_options(const ZipInflateOptions& options);

  // The part's bytes, none when there is no such part. `limit` is the
  // caller's cap for this part (above 512 MiB it acts as 512 MiB). A failed
  // read leaves the counter unchanged and the package usable.
  std::expected<std::optional<std::string>, PackageError> read_part(std::string_view name,
                                                                           uint64_t limit = kMaxPartBytes,
                                                                           PieceWatch* watch = nullptr);

  // Whether the entry named exactly `name` (its raw bytes: no folding, no
  // normal form) holds exactly `bytes`; reads at most one byte more than
  // that, and counts nothing.
  bool holds_exactly(std::string_view name, std::string_view bytes) const;

  // The entries by position, in the archive's order, for readers that
  // visit every entry (the Word package keeps raw names).
  uint64_t entry_count() const;
  // Name and declared size; the reader's text when the entry cannot be
  // opened at all.
  std::expected<ZipEntryInfo, ZipEntryError> entry_info(uint64_t index) const;
  // Entry `index` inflated. At most `reserve` bytes are set aside before
  // data arrives, whatever the entry declares, and inflating stops one byte
  // past `limit`: more than `limit` is PastLimit. The counter below grows
  // by what a successful read returns.
  std::expected<std::string, ZipEntryError> read_entry(uint64_t index, uint64_t limit, uint64_t reserve);

  // Bytes inflated so far by successful reads (a part read twice counts twice).
  uint64_t expanded_bytes() const;

 private:
  struct Impl;
  explicit ZipReader(std::unique_ptr<Impl> impl);
  static std::expected<ZipReader, PackageError> open_impl(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavix
