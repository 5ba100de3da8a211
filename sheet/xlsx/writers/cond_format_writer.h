// The conditional formats of a worksheet as SpreadsheetML: one
// `conditionalFormatting` element per format with exactly one `cfRule`, the
// formulas that the file format wants for the text, blank, error and
// time-period rules, the value objects of colour scales, data bars and icon
// sets, and the Excel 2010 extension that marks a data bar as solid.
//
// Every operation returns text for the worksheet writer to place; nothing
// fails. The only state touched is the workbook's differential-format list,
// which grows as rules are written (equal formats share one dxfId), so the
// styles part must be written after every worksheet.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/model/cond_format.h"
#include "sheet/model/style.h"

namespace tavix {

// The ranges in A1 form joined by single spaces ("A1:B2 D4 C:C").
std::string range_list_text(std::span<const RangeRef> ranges);

// The file's priority of each entry: 1..n without gaps, ordered by the
// stored priority (as unsigned numbers) with ties kept in list order. An
// entry without ranges is not written but still takes its number.
std::vector<uint32_t> cond_format_priorities(std::span<const CondFormat> formats);

// A text as a formula string literal: `say "hi"` -> `"say ""hi"""`.
std::string quote_formula_text(std::string_view text);

// One `cfvo` element, and its x14 form inside the data-bar extension.
std::string write_cfvo(const CfValueKind& value);
std::string write_x14_cfvo(const CfValueKind& value);

// One `cfRule` element of `format` under its written priority. A rule
// that styles cells registers its style in `dxfs`.
std::string write_cond_format_rule(const CondFormat& format, uint32_t priority, std::vector<Style>& dxfs);

// Every `conditionalFormatting` element of a sheet, in list order; entries
// without ranges are left out. `priorities` as cond_format_priorities gives.
std::string write_conditional_formattings(std::span<const CondFormat> formats, std::span<const uint32_t> priorities,
                                          std::vector<Style>& dxfs);

// The `ext` element of the worksheet's `extLst` that carries the solid data
// bars (those with ranges and `gradient` false), or "" when there is none.
std::string write_data_bar_extension(const std::vector<CondFormat>& formats, const std::vector<uint32_t>& priorities);

// The id linking a solid data bar to its extension entry:
// {00000000-0000-0000-0000-000000000007} for priority 7.
std::string data_bar_extension_id(uint32_t priority);

// The file's operator name of a comparison ("between", "greaterThan", ...).
std::string_view compare_op_file_name(CompareOp op) noexcept;

}  // namespace tavix
