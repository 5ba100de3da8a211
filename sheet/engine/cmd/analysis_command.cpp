// `data.analysisToolPak`: matches the tool, runs it, sizes and places its
// report (a new sheet, or below and right of an output cell that must be
// free unless `overwrite`), and writes it in one edit.
#include <algorithm>
#include <array>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/analysis.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"
#include "sheet/model/sheet_name.h"

namespace tavix {

namespace {

// `id` is what run_tool dispatches on and what the result reports; a caller may name the tool by
// either field.
struct AnalysisTool {
  std::string_view id, label;
};

// The order here is the order of the `tools` list returned when no tool is named. Each id needs
// its branch in run_tool, or choosing it ends in the unknown-tool refusal.
constexpr std::array<AnalysisTool, 13> kAnalysisTools = {{
    {"anovaSingle", "Anova: Single Factor"},
    {"correlation", "Correlation"},
    {"covariance", "Covariance"},
    {"descriptive", "Descriptive Statistics"},
    {"exponentialSmoothing", "Exponential Smoothing"},
    {"fTest", "F-Test Two-Sample for Variances"},
    {"histogram", "Histogram"},
    {"movingAverage", "Moving Average"},
    {"rankPercentile", "Rank and Percentile"},
    {"regression", "Regression"},
    {"tTestPaired", "t-Test: Paired Two Sample for Means"},
    {"tTestEqual", "t-Test: Two-Sample Assuming Equal Variances"},
    {"tTestUnequal", "t-Test: Two-Sample Assuming Unequal Variances"},
}};

// Limits the report's bounding rectangle, not the cells stored in its sparse map: 2000 rows by
// 2000 columns just passes, 2000 by 2001 is refused.
constexpr uint64_t kMaxReportCells = 4'000'000;

// `outputRange` is consulted only when `output` yields no text at all. Blank text counts as no
// output, which makes a new sheet the default.
std::optional<std::string> tool_output_text(const JsonValue& params) {
  std::optional<std::string_view> text = param_str(params, "output");
  if (!text) text = param_str(params, "outputRange");
  if (!text) return std::nullopt;
  const std::string_view trimmed = trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Ids are compared exactly, so this takes the table's own id and not the user's spelling.
ToolResult run_tool(EngineState& state, const JsonValue& params, std::string_view id) {
  if (id == "tTestPaired") return run_t_test(state, params, TTestKind::Paired);
  if (id == "tTestEqual") return run_t_test(state, params, TTestKind::EqualVariances);
  if (id == "tTestUnequal") return run_t_test(state, params, TTestKind::UnequalVariances);
  if (id == "fTest") return run_f_test(state, params);
  if (id == "correlation") return run_correlation(state, params);
  if (id == "covariance") return run_covariance(state, params);
  if (id == "descriptive") return run_descriptive_statistics(state, params);
  if (id == "anovaSingle") return run_anova_single_factor(state, params);
  if (id == "rankPercentile") return run_rank_percentile(state, params);
  if (id == "histogram") return run_histogram(state, params);
  if (id == "regression") return run_regression(state, params);
  if (id == "movingAverage") return run_moving_average(state, params);
  if (id == "exponentialSmoothing") return run_exponential_smoothing(state, params);
  return invalid_params(kToolPak, "unknown tool `" + std::string(id) + "`");
}

}  // namespace

// Only ASCII letters and digits survive, so spacing, case and punctuation don't matter when names
// are compared: "F-Test" and "f test" both become "ftest". Text with no such characters gives an
// empty string.
std::string normalise_tool_name(std::string_view text) {
  std::string out;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += ascii_lower_char(c);
  }
  return out;
}

// Runs in a fixed order: match the tool, compute its report, measure it, choose the place, check
// for occupied cells, then write. The size must be known before the place can be checked, and the
// checks on size, place and occupied cells all come before run_edit.
CommandResult analysis_toolpak_command(EngineState& state, const JsonValue& params) {
  const std::optional<std::string_view> tool_text = param_str(params, "tool");
  const std::string_view trimmed = tool_text ? trim_unicode(*tool_text) : std::string_view();
  // Without a tool the command only queues the dialog request and returns the choices; no input is
  // read and no report is made.
  if (trimmed.empty()) {
    state.ui_requests.push_back(UiRequest::dialog("analysisToolPak"));
    JsonValue tools = JsonValue::array();
    for (const AnalysisTool& t : kAnalysisTools) tools.push_back(JsonValue{{"id", t.id}, {"label", t.label}});
    return JsonValue{{"tools", std::move(tools)}};
  }
  const std::string wanted = normalise_tool_name(trimmed);
  const AnalysisTool* tool = nullptr;
  for (const AnalysisTool& t : kAnalysisTools) {
    // A name made up only of punctuation normalises to nothing and must match no tool.
    if (!wanted.empty() && (normalise_tool_name(t.id) == wanted || normalise_tool_name(t.label) == wanted)) {
      tool = &t;
      break;
    }
  }
  if (tool == nullptr) return invalid_params(kToolPak, "unknown tool `" + std::string(trimmed) + "`");
  ToolResult report = run_tool(state, params, tool->id);
  if (!report) return std::unexpected(report.error());

  // Report positions count from 0, so the extent is the highest index plus one. Starting at 1
  // keeps an empty report a valid one-cell rectangle and stops `rows - 1` and `cols - 1` below
  // from wrapping around.
  uint32_t rows = 1, cols = 1;
  for (const auto& [at, value] : report->cells) {
    rows = std::max(rows, at.first + 1);
    cols = std::max(cols, at.second + 1);
  }
  // The product is taken in 64 bits because two 32-bit extents could overflow and slip under the
  // limit.
  if (uint64_t(rows) * cols > kMaxReportCells) return invalid_params(kToolPak, "the report is too large");
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;

  std::optional<std::string> output = tool_output_text(params);
  bool new_sheet = !output;
  // `outputTo` overrides the choice made from `output`: "newSheet" ignores a given output cell,
  // "range" insists on one, and any other word leaves the choice as it was.
  if (auto to = param_str(params, "outputTo")) {
    const std::string mode = ascii_lower(*to);
    if (mode == "newsheet") {
      new_sheet = true;
    } else if (mode == "range") {
      if (!output) return invalid_params(kToolPak, "missing `output` (the output range)");
      new_sheet = false;
    }
  }
  std::optional<std::string> sheet_name;
  std::size_t sheet_index = 0;
  CellRef top_left{0, 0};
  if (new_sheet) {
    // Only adding a sheet is held back by structure protection here; a report on an existing sheet
    // doesn't pass this test.
    if (book.protected_structure) return command_message("The workbook is protected and cannot be changed.");
    const std::vector<std::string_view> names = book.sheet_names();
    const std::optional<std::string_view> given = param_str(params, "newSheet");
    std::string name = given && !trim_unicode(*given).empty() ? std::string(trim_unicode(*given))
                                                              : unused_sheet_name(names);
    // The generated name goes through the same validation as a typed one.
    if (auto refused = validate_typed_sheet_name(names, name, false, 0)) return command_message(std::string(*refused));
    sheet_name = std::move(name);
    // One past the last sheet, the index activate_added_sheet is given once the edit has
    // succeeded.
    sheet_index = book.sheets.size();
  } else {
    auto target = resolve_range_text(book, *output, kToolPak);
    if (!target) return std::unexpected(target.error());
    sheet_index = target->sheet;
    // Only the first cell of the output range matters: "E1:F3" places the report exactly as "E1"
    // does, whatever the report's size.
    top_left = target->range.start;
  }
  // Widened to 64 bits so that the sums can't wrap. The 32-bit corner arithmetic for `rect` relies
  // on this check having passed.
  if (uint64_t(top_left.row) + rows - 1 > kMaxRow || uint64_t(top_left.col) + cols - 1 > kMaxCol) {
    return command_message("The report doesn't fit on the sheet below and right of the output cell.");
  }
  const RangeRef rect = RangeRef::from_corners(top_left.row, top_left.col, top_left.row + rows - 1,
                                               top_left.col + cols - 1);
  // Collects every occupied cell rather than stopping at the first, because the same list becomes
  // `clear_cells` when overwriting.
  std::vector<CellRef> occupied;
  if (!new_sheet) {
    if (const Sheet* target = book.sheet(sheet_index)) {
      for (const CellEntry& e : target->cells.iter_range(rect)) {
        // A formula counts as data even when its value is empty; a stored cell with neither value
        // nor formula doesn't block the report.
        if (!e.cell.value.is_empty() || e.cell.formula) occupied.push_back(CellRef{e.row, e.col});
      }
      // Spill ranges are looked at only when no stored cell was found. The top-left cell then
      // stands in for the overlap, which is enough to make the list non-empty and trigger the
      // refusal below.
      if (occupied.empty()) {
        for (const auto& [anchor, spill] : target->spill_ranges) {
          if (RangeRef::intersect(spill, rect)) {
            occupied.push_back(top_left);
            break;
          }
        }
      }
    }
    if (!occupied.empty() && !tool_param_bool(params, "overwrite")) {
      return command_message("The output range " + rect.to_a1() +
                             " already holds data; pass overwrite: true to replace it.");
    }
  }
  ToolpakOutput report_output;
  report_output.new_sheet_name = sheet_name;
  report_output.target_sheet = sheet_index;
  report_output.output_origin = top_left;
  // The cells are moved out here, so the extents and `rect` had to be worked out earlier.
  report_output.report_cells = std::move(report->cells);
  report_output.percent_cells = std::move(report->percent_cells);
  report_output.clear_cells = std::move(occupied);
  auto edited = run_edit(state, [&](EditSession& session) -> CommandResult {
    auto written = write_toolpak_output(session, report_output);
    if (!written) return std::unexpected(std::move(written.error()));
    // The sheet name is looked up after the write, through the index the write returned, since a
    // new sheet has no entry before then.
    return JsonValue{{"cols", cols},
                     {"range", rect.to_a1()},
                     {"rows", rows},
                     {"sheet", session.workbook.sheet(written->second)->name},
                     {"tool", tool->id}};
  });
  if (!edited) return edited;
  // Reached only after a successful edit; a report placed on an existing sheet doesn't change the
  // active sheet here.
  if (sheet_name) activate_added_sheet(state, sheet_index);
  return edited;
}

}  // namespace tavix

namespace tavix {

// The usage text repeats the ids of kAnalysisTools and the tools' defaults, such as interval 3 and
// damping 0.3, so a change to either has to be made here too.
CommandRecord analysis_toolpak_record() {
  return command_record(
      std::nullopt, kToolPak, "Data Analysis\u2026", {"Data", "Analysis"},
      "{tool: anovaSingle|correlation|covariance|descriptive|exponentialSmoothing|fTest|histogram|movingAverage|"
      "rankPercentile|regression|tTestPaired|tTestEqual|tTestUnequal (or the tool's label), output?: \"E1\" (top-left "
      "of the report; default a new sheet), newSheet?: name, outputTo?: range|newSheet (picks between the two), "
      "overwrite?: bool (else non-empty output cells are refused), labels?: bool (first row/column holds names), "
      "groupedBy?: columns|rows, \u2026tool params} \u2014 range tools take `range`; descriptive: summary? (default "
      "true), confidence?: 95, kthLargest?, kthSmallest?; histogram: bins?: range (default evenly spaced), pareto?, "
      "cumulative?; regression: inputY, inputX, constantZero?, confidence?: 95, residuals?, standardizedResiduals?, "
      "normalProbability?; movingAverage: interval? (3), standardErrors?; exponentialSmoothing: damping? (0.3), "
      "standardErrors?; t-tests and fTest: range1, range2, alpha? (0.05), hypothesizedDifference? (0); anovaSingle: "
      "alpha?. Writes static values. No `tool` \u2192 {tools} (the menu opens the dialog).",
      requires_workbook, analysis_toolpak_command, true, true);
}

}  // namespace tavix
