// The print request shared by `file.exportPdf`, `file.print` and
// `file.printPreview`: which sheets, which range of the active sheet and
// which fit mode, read once from the command's JSON arguments; the plans it
// gives; and the PDF they make.
//
// A request never lays out more than 2,000 pages in all, whatever the
// sheets hold: the cap is applied while the plans are collected, so later
// sheets are not even planned once it is reached.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/cmd/print/print_plan.h"
#include "sheet/engine/command.h"

namespace tavix {

// The scope arguments of the print and PDF commands as given: `sheets`
// ("active"; "all" or "workbook" for every sheet), `range` (a range of the
// active sheet, a sheet name before "!" accepted and not used; blank means
// none) and `fitToPage` (absent unless a JSON boolean).
struct PrintScope {
  bool all_sheets = false;
  std::optional<RangeRef> range;
  std::optional<bool> fit_to_page;
};

// Errors are invalid parameters of `command_id`.
std::expected<PrintScope, std::string> read_print_scope(std::string_view command_id, const JsonValue& params);

struct PrintOptions {
  bool all_sheets = false;
  std::optional<RangeRef> range;  // applies to the active sheet only
  PrintFitMode fit_mode = PrintFitMode::SheetFit;
};

// Errors are invalid parameters of `command_id`.
std::expected<PrintOptions, std::string> parse_print_options(const JsonValue& params, std::string_view command_id);

std::vector<SheetPrintPlan> collect_print_jobs(const Workbook& workbook, const PrintOptions& options);

struct PrintedPdf {
  std::string bytes;
  uint64_t pages = 0;
};

// The PDF of the request on the active window's workbook.
std::expected<PrintedPdf, std::string> print_to_pdf(const EngineState& state, const JsonValue& params,
                                                    std::string_view command_id);

CommandResult export_pdf_command(EngineState& state, const JsonValue& params);
CommandResult print_command(EngineState& state, const JsonValue& params);
CommandResult print_preview_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
