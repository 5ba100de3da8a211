// The ZIP package of an XLSX, XLSM, XLSB or ODS file, read from memory.
//
// Limits against hostile archives: at most 200,000 entries; one part at most
// 512 MiB (a larger declared size is refused before anything is inflated);
// at most 1 GiB inflated for everything read from one package; and a part
// never inflates past the size its header declares. Part names are only
// lookup keys into the archive: nothing here touches the disk.
#pragma once

#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/part_paths.h"
#include "sheet/xlsx/xml_tree.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

inline constexpr uint64_t kMaxZipEntries = 200'000;
inline constexpr uint64_t kMaxPartBytes = 512ull << 20;     // 536,870,912
inline constexpr uint64_t kMaxPackageBytes = 1ull << 30;    // 1,073,741,824
inline constexpr uint64_t kFirstPartBuffer = 16ull << 20;   // never reserve more up front

// One read of one file; used by one thread at a time (reading moves the
// archive's position and grows the expanded-byte counter).
class ZipPackage {
 public:
  // Takes the whole file's bytes; nothing is inflated yet.
  static std::expected<ZipPackage, SpreadsheetFileError> open(std::string bytes);
  // Reads the caller's bytes without a copy; they must outlive the package.
  static std::expected<ZipPackage, SpreadsheetFileError> open_view(std::string_view bytes);

  ZipPackage(ZipPackage&&) noexcept;
  ZipPackage& operator=(ZipPackage&&) noexcept;
  ~ZipPackage();

  bool contains(std::string_view name) const;

  // The part's bytes, none when there is no such part. `limit` is the
  // caller's cap for this part (above 512 MiB it acts as 512 MiB). A failed
  // read leaves the counter unchanged and the package usable.
  std::expected<std::optional<std::string>, SpreadsheetFileError> read_part(std::string_view name,
                                                                           uint64_t limit = kMaxPartBytes);

  // The part parsed into an element tree, none when there is no such part.
  std::expected<std::optional<SheetXmlElement>, SpreadsheetFileError> read_xml_part(std::string_view name);

  // Bytes inflated so far by successful reads (a part read twice counts twice).
  uint64_t expanded_bytes() const;

 private:
  struct Impl;
  explicit ZipPackage(std::unique_ptr<Impl> impl);
  static std::expected<ZipPackage, SpreadsheetFileError> open_impl(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The relationships of `source` (the empty name for the package itself), in
// document order. A missing or malformed relationships part gives an empty
// list; a read error (too large, damaged) is passed on.
std::expected<std::vector<RelationshipRecord>, SpreadsheetFileError> read_relationships_part(
    ZipPackage& package, std::string_view source);

// The first record whose kind (respectively id) equals `text` exactly.
const RelationshipRecord* find_relationship_by_kind(const std::vector<RelationshipRecord>& list,
                                                    std::string_view text);
const RelationshipRecord* find_relationship_by_id(const std::vector<RelationshipRecord>& list,
                                                  std::string_view text);

}  // namespace tavix
