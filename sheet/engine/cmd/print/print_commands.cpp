/*
 * Turns print parameters into page plans and delivers these as a PDF or as a preview list.
 * Parameters become PrintOptions, collect_print_jobs builds one plan for each sheet to be printed,
 * and kMaxPrintPages limits the pages of a job as a whole. Export and print lay the plans out
 * through print_to_pdf and differ in when the bytes are returned. The preview describes the pages
 * of the same plans without making a PDF, so its page numbers follow the order that the plans
 * give.
 */
#include "sheet/engine/cmd/print/print_commands.h"

#include <cmath>
#include <limits>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/print/page_setup.h"
#include "sheet/engine/cmd/print/sheet_pdf.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/file_access.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr std::string_view kExportPdfId = "file.exportPdf";
constexpr std::string_view kPrintId = "file.print";
constexpr std::string_view kPreviewId = "file.printPreview";

// The file name of the window's path, or the window's own title.
std::string window_file_name(const WorkbookWindow& window) {
  if (window.path && !window.path->empty()) {
    const std::string_view p = *window.path;
    // Only '/' separates folders: "/docs/plan.xlsx" gives "plan.xlsx", and a path without a slash
    // is used whole.
    const size_t slash = p.find_last_of('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
  }
  return window.title;
}

}  // namespace

std::expected<PrintScope, std::string> read_print_scope(std::string_view command_id, const JsonValue& params) {
  PrintScope scope;
  // Without `sheets` the scope stays on the active sheet; "workbook" is accepted as another word
  // for "all".
  if (auto sheets = param_str(params, "sheets")) {
    if (*sheets == "all" || *sheets == "workbook") {
      scope.all_sheets = true;
    } else if (*sheets != "active") {
      return invalid_params(command_id, "`sheets` must be active or all, not `" + std::string(*sheets) + "`");
    }
  }
  if (auto range = param_str(params, "range")) {
    const std::string_view trimmed = trim_unicode(*range);
    if (!trimmed.empty()) {
      // A sheet name in front of the range is dropped, not followed: "Sheet2!A1:B2" means A1:B2.
      // Blank text counts as no range.
      const SheetReference ref = split_sheet_reference(trimmed);
      scope.range = parse_range_ref(ref.rest);
      if (!scope.range) return invalid_params(command_id, "not a range: `" + std::string(trimmed) + "`");
    }
  }
  scope.fit_to_page = param_bool(params, "fitToPage");
  return scope;
}

std::expected<PrintOptions, std::string> parse_print_options(const JsonValue& params, std::string_view command_id) {
  std::expected<PrintScope, std::string> scope = read_print_scope(command_id, params);
  if (!scope) return std::unexpected(std::move(scope.error()));
  PrintOptions options;
  options.all_sheets = scope->all_sheets;
  options.range = scope->range;
  // Three cases stay apart: true forces one page, false turns fitting off, and a missing value
  // leaves the default fit mode of PrintOptions.
  if (scope->fit_to_page) options.fit_mode = *scope->fit_to_page ? PrintFitMode::OnePage : PrintFitMode::None;
  return options;
}

// Returns an empty list when no plan can be built, so callers must cope with zero jobs. Page
// limits shorten `page_order` and leave the row and column bands whole, because the order refers
// to them by index.
std::vector<SheetPrintPlan> collect_print_jobs(const Workbook& workbook, const PrintOptions& options) {
  std::vector<SheetPrintPlan> jobs;
  const std::size_t active = workbook.active_sheet;
  // A single-sheet job takes the active sheet without looking at its visibility.
  if (!options.all_sheets) {
    if (auto plan = build_sheet_print_plan(workbook, active, options.range, options.fit_mode)) {
      if (plan->page_order.size() > kMaxPrintPages) plan->page_order.resize(kMaxPrintPages);
      jobs.push_back(std::move(*plan));
    }
    return jobs;
  }
  std::size_t taken = 0;
  // The loop stops once the limit is reached, which also keeps `kMaxPrintPages - taken` below from
  // wrapping around.
  for (std::size_t i = 0; i < workbook.sheets.size() && taken < kMaxPrintPages; ++i) {
    const Sheet& sheet = *workbook.sheets[i];
    if (sheet.visibility != SheetVisibility::Visible) continue;
    std::optional<RangeRef> range;
    // The requested range applies to the active sheet alone. Having one also lets that sheet skip
    // the test below, which passes over sheets with no print range of their own.
    if (i == active && options.range) {
      range = options.range;
    } else if (!sheet_print_range(sheet)) {
      continue;
    }
    auto plan = build_sheet_print_plan(workbook, i, range, options.fit_mode);
    if (!plan) continue;
    // Later sheets share what earlier ones left over: with 10 pages remaining, a plan of 25 is cut
    // to its first 10.
    if (plan->page_order.size() > kMaxPrintPages - taken) plan->page_order.resize(kMaxPrintPages - taken);
    taken += plan->page_order.size();
    jobs.push_back(std::move(*plan));
  }
  // If no sheet gave a job, the active one is tried with neither a requested range nor the
  // visibility test, so that a workbook with nothing to print can still produce output.
  if (jobs.empty()) {
    if (auto plan = build_sheet_print_plan(workbook, active, std::nullopt, options.fit_mode)) {
      if (plan->page_order.size() > kMaxPrintPages) plan->page_order.resize(kMaxPrintPages);
      jobs.push_back(std::move(*plan));
    }
  }
  return jobs;
}

namespace {

// The active window and the print jobs the command's options ask of its
// workbook.
struct WindowPrintJobs {
  // Borrowed from the engine state, so it must not be used after the window is closed or replaced.
  const WorkbookWindow* window = nullptr;
  std::vector<SheetPrintPlan> jobs;
};

std::expected<WindowPrintJobs, std::string> window_print_jobs(const EngineState& state, const JsonValue& params,
                                                              std::string_view command_id) {
  // Parameters are checked before the window, so a bad one is reported even when no workbook is
  // open.
  auto options = parse_print_options(params, command_id);
  if (!options) return std::unexpected(std::move(options.error()));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  return WindowPrintJobs{window, collect_print_jobs(*window->workbook, *options)};
}

}  // namespace

std::expected<PrintedPdf, std::string> print_to_pdf(const EngineState& state, const JsonValue& params,
                                                    std::string_view command_id) {
  auto printed = window_print_jobs(state, params, command_id);
  if (!printed) return std::unexpected(std::move(printed.error()));
  const WorkbookWindow& window = *printed->window;
  // The window's file name and full path are handed to the layout along with the plans; an unsaved
  // workbook passes its title and an empty path.
  SheetPdf pdf =
      layout_sheets_pdf(*window.workbook, printed->jobs, window_file_name(window), window.path.value_or(std::string()));
  return PrintedPdf{std::move(pdf.bytes), pdf.pages};
}

namespace {

// An empty path counts as no path, so the caller gets the bytes back instead of a file error. The
// view points into `params` and must not outlive it.
std::optional<std::string_view> target_path(const JsonValue& params) {
  auto path = param_str(params, "path");
  if (!path || path->empty()) return std::nullopt;
  return path;
}

std::expected<void, std::string> write_pdf(std::string_view path, const std::string& bytes) {
  return write_file_replacing(std::string(path), std::string_view(bytes));
}

std::string pdf_base64(const std::string& bytes) {
  // The encoder takes unsigned bytes, so the string's data is viewed as such without a copy.
  return base64_encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Prints to PDF and answers {pages, bytes, base64?, path?}: the file is
// written where `path` names one; the bytes come back in base64 without a
// path, or always with `always_base64`.
CommandResult pdf_output(EngineState& state, const JsonValue& params, std::string_view id, bool always_base64) {
  auto pdf = print_to_pdf(state, params, id);
  if (!pdf) return std::unexpected(std::move(pdf.error()));
  JsonValue out = JsonValue::object();
  out["pages"] = pdf->pages;
  out["bytes"] = pdf->bytes.size();
  const std::optional<std::string_view> path = target_path(params);
  if (always_base64 || !path) out["base64"] = pdf_base64(pdf->bytes);
  if (path) {
    // A failed write fails the whole command: the page count and any base64 already put in `out`
    // are dropped with it.
    if (auto written = write_pdf(*path, pdf->bytes); !written) return std::unexpected(std::move(written.error()));
    out["path"] = std::string(*path);
  }
  return out;
}

}  // namespace

CommandResult export_pdf_command(EngineState& state, const JsonValue& params) {
  // With a path the answer leaves out the base64 text; without one it carries it, as the bytes
  // would otherwise be lost.
  return pdf_output(state, params, kExportPdfId, false);
}

CommandResult print_command(EngineState& state, const JsonValue& params) {
  // Returns the bytes even when a file is written too, since the UI passes them on to the print
  // dialog.
  return pdf_output(state, params, kPrintId, true);
}

CommandResult print_preview_command(EngineState& state, const JsonValue& params) {
  auto printed = window_print_jobs(state, params, kPreviewId);
  if (!printed) return std::unexpected(std::move(printed.error()));
  const Workbook& workbook = *printed->window->workbook;
  const std::vector<SheetPrintPlan>& jobs = printed->jobs;
  JsonValue list = JsonValue::array();
  // Counts on across sheets: if the first plan has 3 pages, the second one starts at page 4.
  uint64_t number = 0;
  for (const SheetPrintPlan& plan : jobs) {
    const Sheet* sheet = workbook.sheet(plan.sheet_index);
    // An entry of the page order is a pair of indices, one into the row bands and one into the
    // column bands; together they give the block of cells on that page.
    for (const auto& [rb, cb] : plan.page_order) {
      const auto [r1, r2] = plan.row_bands[rb];
      const auto [c1, c2] = plan.col_bands[cb];
      JsonValue entry = JsonValue::object();
      entry["page"] = ++number;
      entry["sheet"] = sheet != nullptr ? sheet->name : std::string();
      entry["range"] = RangeRef::from_corners(r1, c1, r2, c2).to_a1();
      // Bands count from 0 and the text from 1, so rows 0 to 45 read "1:46". Widening before the
      // addition keeps the largest index from wrapping.
      entry["rows"] = std::to_string(uint64_t{r1} + 1) + ":" + std::to_string(uint64_t{r2} + 1);
      entry["columns"] = column_letters(c1) + ":" + column_letters(c2);
      // The plan holds a fraction and the answer a percentage with one decimal: 0.7564 becomes
      // 756.4, is rounded to 756 and gives 75.6.
      entry["scale"] = std::round(static_cast<double>(plan.scale) * 1000.0) / 10.0;
      entry["paper"] = plan.settings_copy.paper;
      entry["orientation"] = plan.settings_copy.orientation == PageOrientation::Landscape ? "landscape" : "portrait";
      entry["width"] = plan.page_width_pt;
      entry["height"] = plan.page_height_pt;
      list.push_back(std::move(entry));
    }
  }
  const JsonValue* page = param_value(params, "page");
  // Stays empty for a negative or non-integer `page`, and the command then answers with the full
  // list as if none had been sent.
  std::optional<uint64_t> wanted;
  if (page != nullptr && page->is_number_integer()) {
    if (page->is_number_unsigned()) {
      wanted = std::min<uint64_t>(page->get<uint64_t>(), std::numeric_limits<uint32_t>::max());
    } else if (page->get<int64_t>() >= 0) {
      wanted = static_cast<uint64_t>(page->get<int64_t>());
    }
  }
  JsonValue out = JsonValue::object();
  // The count has to be taken before the list is moved into the answer.
  out["pages"] = list.size();
  if (!wanted) {
    out["pageList"] = std::move(list);
    return out;
  }
  // Pages are numbered from 1, and 0 is read as the first page too. With 3 pages, 3 gives index 2
  // and 4 is an error; with no pages, asking for one is an error as well.
  const uint64_t index = *wanted == 0 ? 0 : *wanted - 1;
  if (index >= list.size())
    return invalid_params(kPreviewId, "there are only " + std::to_string(list.size()) + " pages");
  out["page"] = std::move(list[index]);
  return out;
}

std::vector<CommandRecord> print_catalog() {
  const AvailabilityCheck W = workbook_open_available;
  const std::optional<std::string_view> none;
  // The first argument is the keyboard shortcut, which just Print has here. The Page Setup record
  // is built beside its command and joins this list as the last entry.
  std::vector<CommandRecord> all{
      command_record(none, kExportPdfId, "Export as PDF", {"File", "Export"},
                     "{path?, sheets?: active|all, range?: \"A1:F40\" (active sheet), fitToPage?: bool} \u2192 "
                     "{pages, bytes, path} or {pages, bytes, base64} when no path. Honours each sheet's Page Setup.",
                     W, export_pdf_command, true, false),
      command_record("Cmd+P", kPrintId, "Print\u2026", {"File"},
                     "{path?, sheets?: active|all, range?, fitToPage?: bool} \u2192 {pages, bytes, base64} \u2014 the "
                     "PDF the UI hands to the system print dialog",
                     W, print_command, true, false),
      command_record(none, kPreviewId, "Print Preview", {"File"},
                     "{page? (1-based), sheets?: active|all, range?, fitToPage?} \u2192 {pages, pageList: [{page, "
                     "sheet, range, rows, columns, scale, paper, orientation, width, height}]}",
                     W, print_preview_command, false, false),
      page_setup_record(),
  };
  return all;
}

}  // namespace tavix
