// The OPC package of a Word file (.docx, .docm, .dotx, .dotm): the package
// layer's package (common/package/opc_package.h) read whole, with its
// errors as the Word package code's, its warnings marked "docx: ", and its
// parts parsed into the Word element tree; and the writer that packs a part
// list into a deterministic archive.
//
// Part names are only keys of the map: nothing here touches the disk, and
// a relationship target never resolves above the package root.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/package/opc_package.h"
#include "word/docx/docx_error.h"
#include "word/docx/xml_tree.h"

namespace tavix {

using Relationship = PackageRelationship;

// The package layer's error as the Word package code's, detail unchanged.
DocxError docx_error(PackageError error);

class Package : public OpcPackage {
 public:
  Package() = default;
  explicit Package(PartMap parts) : OpcPackage(std::move(parts)) {}

  // Every part read at once under `limits`.
  static std::expected<Package, DocxError> open(std::string_view bytes, PackageWarnings* warnings = nullptr,
                                                const PackageLimits& limits = {});

  // Absent, the parsed root, or the parser's error.
  std::optional<std::expected<XmlElement, DocxError>> read_xml_part(std::string_view name) const;
  // The relationships of a part ("" for the package); damage gives none.
  std::vector<Relationship> relationships(std::string_view source, PackageWarnings* warnings = nullptr) const;

 private:
  explicit Package(OpcPackage base) : OpcPackage(std::move(base)) {}
};

// The content types of the package's [Content_Types].xml; damage gives none.
ContentTypes read_content_types(const Package& package, PackageWarnings* warnings = nullptr);

// The archive of the parts in order: pictures (png, jpg, jpeg, gif, webp)
// stored, the rest deflated; every entry dated 1980-01-01 00:00 with mode
// 0100644. The same list always gives the same bytes.
std::expected<std::string, DocxError> write_package(const std::vector<std::pair<std::string, std::string>>& parts);

}  // namespace tavix
