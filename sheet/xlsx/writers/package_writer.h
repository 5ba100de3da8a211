// A workbook as the bytes of an XLSX package.
//
// Order: validate (sheets, cell pictures, sheet names, objects not yet
// written) -> per sheet the worksheet part, its pivot caches and its
// relationships -> the workbook text -> styles -> pivot table parts ->
// feature property bag -> theme -> shared
// strings -> cell pictures or dynamic-array metadata -> persons -> workbook part -> VBA
// project -> workbook relationships -> document properties -> package
// relationships -> content types -> archive. Validation runs before any
// part is made; nothing is kept from a failed write but its one error.
//
// Archive order: "[Content_Types].xml" first, then the parts sorted stably
// by package_part_rank: "_rels/.rels", the docProps/ parts, the workbook
// part, its relationships, then every other part in production order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/model/workbook.h"
#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/notices.h"
#include "sheet/xlsx/sniff.h"
#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

// `notices`, when given, hears of what was saved in a lesser form (a pivot
// table whose source is gone is saved as its report's plain cells).
std::expected<std::string, SpreadsheetFileError> write_xlsx_package(const Workbook& workbook, XlsxFlavour flavour,
                                                                  Notices* notices = nullptr);

// The checks made before anything is written: at least one sheet, no cell
// with a picture and a formula, sheet names XLSX can carry and that differ
// without regard to ASCII case, and no object this writer cannot write yet.
std::expected<void, SpreadsheetFileError> check_workbook_for_xlsx(const Workbook& workbook);

// The active tab: the active sheet unless it is out of range or hidden,
// then the first visible sheet, else 0.
std::size_t xlsx_active_tab(const Workbook& workbook);

// The content type of xl/workbook.xml for a flavour.
std::string_view workbook_content_type(XlsxFlavour flavour);

// The number-format id the pivot-table writer asks for: a built-in id
// (never 5-8), else the id the styles part gave a custom code, else none.
std::optional<uint32_t> number_format_id_for_code(std::string_view code,
                                                  const std::unordered_map<std::string, uint32_t>& custom_ids);

// The ZIP archive of a package in memory: the content-types part first,
// then `parts` in the order given, each deflated. A part with no bytes
// whose name is in `spliced` is
// written from there. A name given twice fails and nothing is returned
// (the package layer's archive writer, dated now).
std::expected<std::string, SpreadsheetFileError> zip_package_parts(
    std::string_view content_types, const std::vector<std::pair<std::string, std::string>>& parts,
    const std::unordered_map<std::string, SplicedText>& spliced = {});

}  // namespace tavix
