// An OPC package (.docx, .docm, .dotx, .dotm) in memory: the part map read
// once from the ZIP archive under fixed limits (20000 entries, 256 MiB a
// part, 512 MiB in all, at most 16 MiB set aside before a part's data
// arrives, a compression bomb stopped one byte past what is allowed), part
// lookup, relationships with resolved targets, content types; and the
// writer that packs a part list into a deterministic archive.
//
// Part names are only keys of the map: nothing here touches the disk, and
// a relationship target never resolves above the package root.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "word/docx/docx_error.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// Part bytes, shared by the package, the document's kept parts and any
// other holder.
using PartBytes = std::shared_ptr<const std::string>;

struct PackageLimits {
  uint64_t max_entries = 20'000;
  uint64_t max_part = uint64_t(1) << 28;     // 256 MiB
  uint64_t max_total = uint64_t(1) << 29;    // 512 MiB
  uint64_t max_reserve = uint64_t(1) << 24;  // 16 MiB
};

struct Relationship {
  std::string id;
  std::string rel_type;
  std::string target;  // a part name when internal; verbatim when external
  bool external = false;

  bool operator==(const Relationship&) const = default;
};

// A warning of the package code ("docx: ..."), for the caller's log.
using PackageWarnings = std::vector<std::string>;

class Package {
 public:
  using PartMap = std::map<std::string, PartBytes, std::less<>>;

  Package() = default;
  explicit Package(PartMap parts) : parts_(std::move(parts)) {}

  static std::expected<Package, DocxError> open(std::string_view bytes, PackageWarnings* warnings = nullptr,
                                                const PackageLimits& limits = {});

  const PartMap& parts() const { return parts_; }
  // Exact name first, then the first name equal ignoring ASCII case;
  // leading slashes do not count.
  PartBytes find_part(std::string_view name) const;
  // Absent, the parsed root, or the parser's error.
  std::optional<std::expected<XmlElement, DocxError>> read_xml_part(std::string_view name) const;
  // The relationships of a part ("" for the package); damage gives none.
  std::vector<Relationship> relationships(std::string_view source, PackageWarnings* warnings = nullptr) const;

 private:
  PartMap parts_;
};

const Relationship* find_relationship(const std::vector<Relationship>& list, std::string_view id);
// Equal, or equal in the piece after the last '/' (Strict and Transitional
// types alike).
bool rel_type_matches(std::string_view actual, std::string_view expected);
// An internal target resolved against the source part's folder.
std::string resolve_relationship_target(std::string_view source, std::string_view target);

class ContentTypes {
 public:
  static ContentTypes read(const Package& package, PackageWarnings* warnings = nullptr);
  std::optional<std::string_view> lookup(std::string_view part_name) const;

  std::unordered_map<std::string, std::string> overrides;
  std::unordered_map<std::string, std::string> defaults;
};

// The archive of the parts in order: pictures (png, jpg, jpeg, gif, webp)
// stored, the rest deflated; every entry dated 1980-01-01 00:00 with mode
// 0100644. The same list always gives the same bytes.
std::expected<std::string, DocxError> write_package(const std::vector<std::pair<std::string, std::string>>& parts);
// The relative reference from one part to another (names without "/").
std::string relative_target(std::string_view source, std::string_view target);

}  // namespace tavix
