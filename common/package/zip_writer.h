// A package's ZIP archive written in memory.
//
// Written here rather than through libzip: each entry is deflated in one
// call straight into the archive's buffer, which is sized once, and a run
// shared by many parts is deflated once and its compressed bytes copied
// into each (libzip would deflate every copy again). Every entry is
// deflated, as packages ask; a large part is deflated in slices on every
// core, which join into one stream. ZIP64 records are written where a count,
// a size or an offset needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/package/package_error.h"

namespace tavix {

// The text of a part less the runs it shares with other parts (the value
// caches of charts over the same cells). The archive deflates each shared
// run once and copies its compressed bytes into every part that holds it.
struct SplicedText {
  std::string text;
  // Each shared run goes in before the byte of `text` at its offset;
  // offsets never decrease.
  std::vector<std::pair<std::size_t, std::shared_ptr<const std::string>>> runs;

  std::size_t size() const;    // of the whole text
  std::string joined() const;  // the whole text
};

// One entry of the archive; its bytes are `bytes`, or the spliced text, or
// the pieces in turn (a large part made of a head, a body and a tail need
// not be copied into one string). Everything named must live until the
// archive is written.
struct ZipWriteEntry {
  std::string_view name;
  std::string_view bytes;
  const SplicedText* spliced = nullptr;
  std::span<const std::string_view> pieces;
  // For whole `bytes` only: kept as they are (method "stored"), or deflated
  // at this level (1-12; 0 is the writer's own).
  bool store = false;
  int level = 0;
  // Unix permission bits for the external attributes ("made by" Unix);
  // 0 leaves them empty, as MS-DOS writes.
  uint32_t unix_mode = 0;
};

// The MS-DOS date and time every entry carries.
struct ZipTimestamp {
  uint16_t date = (0 << 9) | (1 << 5) | 1;  // 1980-01-01, the earliest ZIP date
  uint16_t time = 0;
};
// Now, local time.
ZipTimestamp zip_timestamp_now();

// The archive of the entries in the order given, each dated `when`. A name
// given twice fails and nothing is returned.
std::expected<std::string, PackageError> write_zip_archive(std::span<const ZipWriteEntry> entries,
                                                           ZipTimestamp when = zip_timestamp_now());

// Which 64-bit fields an archive entry needs: its sizes (in the local
// header and the directory alike) when either might reach 4 GiB, its
// offset (in the directory) when the entry starts at 4 GiB or later.
struct ZipEntryLayout {
  bool zip64_sizes = false;
  bool zip64_offset = false;
  uint16_t version_needed = 20;  // 45 with any 64-bit field
  uint16_t local_extra = 0;      // bytes of the local header's extra field
  uint16_t central_extra = 0;    // bytes of the directory entry's extra field
};
ZipEntryLayout zip_entry_layout(uint64_t size_bound, uint64_t size, uint64_t compressed, uint64_t offset);

// Appends the end of the central directory, preceded by the ZIP64 end
// record and its locator when the count or the directory's place needs
// them.
void append_zip_end_records(std::string& out, uint64_t entries, uint64_t directory_offset, uint64_t directory_size);

}  // namespace tavix
