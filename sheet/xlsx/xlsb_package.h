// XLSB workbooks (.xlsb): a ZIP package in the Open Packaging layout whose
// workbook, shared-strings and worksheet parts are binary record streams.
// The import is data-only: cell values (formulas become their saved
// results), sheet names, order and visibility, merged ranges and the date
// system come in; nothing else is read and XLSB is never written. The list
// of notices always starts with the notice that says so.
//
// The package metadata ([Content_Types].xml and the relationships parts) is
// read with a namespace-aware XML reader that refuses document type
// declarations, so no entity is ever expanded.
#pragma once

#include "common/package/relationships.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/package.h"
#include "sheet/xlsx/xls_reader.h"
#include "sheet/xlsx/xlsb/xlsb_records.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

inline constexpr std::string_view kXlsbImportNotice =
    "XLSB data-only import: formulas become their saved results and will not recalculate. Formatting, charts, "
    "images, macros and other features are not imported; dates, currency and percentages may display as numbers. "
    "Save a new .xlsx file; XLSB saving is not supported.";

inline constexpr std::string_view kXlsbWorkbookContentType = "application/vnd.ms-excel.main";
inline constexpr std::string_view kXlsbMacroWorkbookContentType =
    "application/vnd.ms-excel.sheet.binary.macroEnabled.main";
inline constexpr std::string_view kContentTypesNamespace = package_names::kContentTypes;
inline constexpr std::string_view kRelationshipsNamespace = package_names::kPackageRelationships;
inline constexpr std::size_t kMaxXlsbSheets = 1024;
inline constexpr uint64_t kMaxPackageMetadataBytes = 1ull << 20;

// One child element of a package metadata root: its local name and its
// unprefixed attributes (values decoded), in document order.
struct PackageMetadataElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;

  // The value of the first attribute with that name.
  std::optional<std::string_view> attr(std::string_view attr_name) const;
};

// One relationship of a source part.
struct Relationship {
  std::string id;
  // The type without its known prefix ("worksheet"), or "unsupported:"
  // followed by the whole type.
  std::string kind;
  // Resolved against the source part's folder; as written when external.
  std::string target;
  bool external = false;
};

struct XlsbSheetEntry {
  std::string name;
  std::optional<std::string> rel_id;
  SheetVisibility visibility = SheetVisibility::Visible;
};

// Whether the bytes are a ZIP package whose one workbook relationship names a
// part with the XLSB workbook content type. Never fails; reads no part but
// the content types and the package relationships.
bool is_xlsb_package(std::string_view bytes);

std::expected<ImportedWorkbook, SpreadsheetFileError> read_xlsb_workbook(std::string bytes);

// The children of the `Types` root of "[Content_Types].xml".
XlsbResult<std::vector<PackageMetadataElement>> read_content_types(ZipPackage& package);
// Succeeds when the part's override, else the default of its extension,
// gives the expected content type.
XlsbResult<void> check_content_type(const std::vector<PackageMetadataElement>& types, std::string_view part,
                                    std::string_view expected);
// The relationships of `source` (the empty name for the package root), in
// document order.
XlsbResult<std::vector<Relationship>> read_xlsb_relationships(ZipPackage& package, std::string_view source);
// The children of the root of a package metadata part, which must be the
// element `root` of namespace `ns`.
XlsbResult<std::vector<PackageMetadataElement>> parse_package_metadata(std::string_view bytes, std::string_view ns,
                                                                        std::string_view root);
// The part's bytes (512 MiB at most); "missing part <name>" when absent.
XlsbResult<std::string> read_package_part(ZipPackage& package, std::string_view name);
// Sets the workbook's date system; the sheet list in file order.
XlsbResult<std::vector<XlsbSheetEntry>> read_xlsb_workbook_part(std::string_view part, Workbook& workbook,
                                                                Notices& warnings);

}  // namespace tavix
