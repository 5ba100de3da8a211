// An OPC package (XLSX, XLSM, XLSB, ODS, DOCX and the rest) read from
// memory, for every format with parts: the archive opened from the file's
// bytes (owned or viewed) and its parts read one by one under the archive
// reader's limits, or every part read at once into a map of shared bytes
// (the Word reader keeps parts beside its document); relationships with
// resolved targets; content types.
//
// Errors are the package layer's own; each format turns them into its own
// error type. Parsing a part's XML is the format's business: the records
// here are built from the attributes it found.
#pragma once

#include "common/package/package_error.h"
#include "common/package/relationships.h"
#include "common/package/zip_reader.h"

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavix {

// Part bytes, shared by the package, a document's kept parts and any other
// holder.
using PartBytes = std::shared_ptr<const std::string>;

// The limits of reading every part at once, within the archive reader's
// own: at most 20000 entries, 256 MiB a part, 512 MiB in all, at most
// 16 MiB set aside before a part's data arrives, a compression bomb stopped
// one byte past what is allowed.
struct PackageLimits {
  uint64_t max_entries = 20'000;
  uint64_t max_part = uint64_t(1) << 28;     // 256 MiB
  uint64_t max_total = uint64_t(1) << 29;    // 512 MiB
  uint64_t max_reserve = uint64_t(1) << 24;  // 16 MiB
};

// Warnings of the package code, for the caller's log.
using PackageWarnings = std::vector<std::string>;

// Used by one thread at a time: reading from the archive moves its position
// and grows the expanded-byte counter.
class OpcPackage {
 public:
  using PartMap = std::map<std::string, PartBytes, std::less<>>;

  OpcPackage() = default;
  // A package held as parts already (Flat OPC, WordprocessingML 2003).
  explicit OpcPackage(PartMap parts) : parts_(std::move(parts)) {}

  // The archive, read part by part later; nothing is inflated yet.
  static std::expected<OpcPackage, PackageError> open(std::string bytes);
  // The caller's bytes without a copy; they must outlive the package.
  static std::expected<OpcPackage, PackageError> open_view(std::string_view bytes);
  // Every part read now; nothing refers to `bytes` afterwards. Names lose
  // their leading slashes, folders are passed over, and an entry that cannot
  // be read or whose name has a "." or ".." segment or a NUL is left out
  // with a warning (a kept part under such a name would become a
  // path-traversal entry in every package written again). Past a limit the
  // package does not open (TooLarge).
  static std::expected<OpcPackage, PackageError> load(std::string_view bytes, PackageWarnings* warnings = nullptr,
                                                      const PackageLimits& limits = {});

  bool contains(std::string_view name) const;
  // The part's bytes, none when there is no such part. `limit` is the
  // caller's cap for this part (above 512 MiB it acts as 512 MiB). A failed
  // read leaves the counter unchanged and the package usable. `watch` sees
  // the pieces of a large part read from the archive (zip_reader.h).
  std::expected<std::optional<std::string>, PackageError> read_part(std::string_view name,
                                                                    uint64_t limit = kMaxPartBytes,
                                                                    PieceWatch* watch = nullptr);
  // Bytes inflated so far by reads from the archive (a part read twice
  // counts twice); a loaded package counts what loading inflated.
  uint64_t expanded_bytes() const { return archive_ ? archive_->expanded_bytes() : loaded_bytes_; }
  // How the archive's large parts are inflated (zip_reader.h); nothing for
  // a loaded package.
  void set_inflate_options(const ZipInflateOptions& options) {
    if (archive_) archive_->set_inflate_options(options);
  }

  // The parts of a loaded or assembled package (empty for one read part by
  // part).
  const PartMap& parts() const { return parts_; }
  // In a loaded or assembled package: the exact name first, then the first
  // name that denotes the same part (ASCII case, backslashes and leading
  // slashes aside).
  PartBytes find_part(std::string_view name) const;

 private:
  std::unique_ptr<ZipReader> archive_;
  PartMap parts_;
  uint64_t loaded_bytes_ = 0;
};

// The record of one relationship element that a format read from the
// relationships part of a part in `source_folder` (the empty folder for the
// package itself): none without an id or a target. An internal target is
// resolved to a part name; an external one (TargetMode "External" in any
// ASCII case) stays as written.
std::optional<PackageRelationship> relationship_record(std::string_view source_folder,
                                                       std::optional<std::string_view> id,
                                                       std::optional<std::string_view> rel_type,
                                                       std::optional<std::string_view> target,
                                                       std::optional<std::string_view> target_mode);

// An internal target resolved against the source part's folder (see
// resolve_part_target).
std::string resolve_relationship_target(std::string_view source, std::string_view target);

// The first record whose id (respectively kind) equals `text` exactly.
const PackageRelationship* find_relationship_by_id(const std::vector<PackageRelationship>& list,
                                                   std::string_view text);
const PackageRelationship* find_relationship_by_kind(const std::vector<PackageRelationship>& list,
                                                     std::string_view text);

// Equal, or equal in the piece after the last '/' (Strict and Transitional
// types alike).
bool rel_type_matches(std::string_view actual, std::string_view expected);

// The relative reference from one part to another (names without "/").
std::string relative_target(std::string_view source, std::string_view target);

// The content types of a read package, filled by the format from the
// [Content_Types].xml part: the first entry of a part name or extension
// holds.
class ContentTypes {
 public:
  void add_override(std::string_view part_name, std::string_view content_type);
  void add_default(std::string_view extension, std::string_view content_type);
  // The part's override, else the default of its extension.
  std::optional<std::string_view> lookup(std::string_view part_name) const;

  std::unordered_map<std::string, std::string> overrides;
  std::unordered_map<std::string, std::string> defaults;
};

}  // namespace tavix
