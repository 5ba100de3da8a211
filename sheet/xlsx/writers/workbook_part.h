// The workbook part (xl/workbook.xml): the sheet list, the workbook view,
// protection, defined names with print areas and titles, and the
// calculation settings, on one line after the part header.
//
// Sheet indexes written to the file (the active tab, `localSheetId`) count
// the kept chart sheets that stand before a worksheet in the sheet list:
// a worksheet's file index is its model index plus the number of kept
// chart sheets placed at or before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

// What the package writer gathered before the workbook part is built.
struct WorkbookPartInputs {
  std::size_t active_tab = 0;           // model index of the active sheet
  std::string_view sheets_text;         // the `sheet` entries, in order
  std::string_view file_version_text;   // kept `fileVersion` element, or ""
  std::string_view external_references_text;
  std::string_view pivot_caches_text;
  std::string_view kept_ext_text;       // kept `ext` elements, or ""
  // Model positions of the kept chart sheets (each stands before the
  // worksheet at that position), ascending.
  std::vector<std::size_t> chart_sheet_positions;
};

// The file's index of the worksheet at model index `index`.
std::size_t file_sheet_index(std::size_t index, const std::vector<std::size_t>& chart_sheet_positions);

// One `sheet` entry. `show` drops the state attribute of a hidden sheet
// (the active tab of a workbook whose sheets are all hidden).
void append_sheet_entry(std::string& out, const Sheet& sheet, uint32_t sheet_id, std::string_view rel_id,
                        bool show);

// An absolute A1 reference: whole rows "$1:$3", whole columns "$A:$C", one
// cell "$A$1", otherwise "$A$1:$C$3" (the whole sheet included).
std::string range_reference_text(const RangeRef& range);

// The `calcPr` element; `full_calc_on_load` when a formula lacks a cached
// result.
std::string calc_properties_xml(const CalcSettings& calc, bool full_calc_on_load);

// The `definedNames` element, or "" when no name is written.
std::string defined_names_xml(const Workbook& workbook, const XlsxPackage& package,
                              const std::vector<std::size_t>& chart_sheet_positions);

std::string write_workbook_xml(const Workbook& workbook, const XlsxPackage& package,
                               const WorkbookPartInputs& inputs);

}  // namespace tavix
