// The ZIP package of an XLSX, XLSM, XLSB or ODS file, read from memory:
// the package layer's package read part by part (common/package/
// opc_package.h, with the archive reader's limits against hostile archives)
// with its errors as spreadsheet file errors, and parts parsed into the
// spreadsheet files' element tree.
#pragma once

#include "common/package/opc_package.h"
#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/detail/part_paths.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// One read of one file; used by one thread at a time (reading moves the
// archive's position and grows the expanded-byte counter).
class ZipPackage {
 public:
  // Takes the whole file's bytes; nothing is inflated yet.
  static std::expected<ZipPackage, SpreadsheetFileError> open(std::string bytes);
  // Reads the caller's bytes without a copy; they must outlive the package.
  static std::expected<ZipPackage, SpreadsheetFileError> open_view(std::string_view bytes);

  bool contains(std::string_view name) const { return package_.contains(name); }

  // The part's bytes, none when there is no such part. `limit` is the
  // caller's cap for this part (above 512 MiB it acts as 512 MiB). A failed
  // read leaves the counter unchanged and the package usable. `watch` sees
  // the pieces of a large part as they are inflated (common/package/zip_reader.h).
  std::expected<std::optional<std::string>, SpreadsheetFileError> read_part(std::string_view name,
                                                                           uint64_t limit = kMaxPartBytes,
                                                                           PieceWatch* watch = nullptr);

  // The part parsed into an element tree, none when there is no such part.
  std::expected<std::optional<SheetXmlElement>, SpreadsheetFileError> read_xml_part(std::string_view name);

  // Bytes inflated so far by successful reads (a part read twice counts twice).
  uint64_t expanded_bytes() const { return package_.expanded_bytes(); }

  // How the large parts are inflated (common/package/zip_reader.h).
  void set_inflate_options(const ZipInflateOptions& options) { package_.set_inflate_options(options); }

 private:
  explicit ZipPackage(OpcPackage package) : package_(std::move(package)) {}
  OpcPackage package_;
};

// The package layer's error as a spreadsheet file error, detail unchanged.
SpreadsheetFileError spreadsheet_file_error(PackageError error);

// The relationships of `source` (the empty name for the package itself), in
// document order. A missing or malformed relationships part gives an empty
// list; a read error (too large, damaged) is passed on.
std::expected<std::vector<RelationshipRecord>, SpreadsheetFileError> read_relationships_part(
    ZipPackage& package, std::string_view source);

}  // namespace tavix
