// The analysis toolpak: `data.analysisToolPak` runs one statistical tool
// over ranges of the active workbook and writes its report as static
// values, into a new sheet or below and right of an output cell.
//
// A tool never writes cells: it reads its arguments and inputs with the
// readers below and returns a ToolReport, which the command sizes, places
// and writes in one edit.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"
#include "sheet/engine/cmd/whatif.h"

namespace tavix {

inline constexpr std::string_view kToolPak = "data.analysisToolPak";

// A sparse block of report cells, report-relative, and the cells shown as
// percentages.
struct ToolReport {
  std::map<std::pair<uint32_t, uint32_t>, Value> cells;
  std::vector<std::pair<uint32_t, uint32_t>> percent_cells;

  void put_text(uint32_t row, uint32_t col, std::string_view text);
  // A finite number (a negative zero as 0), else #NUM!.
  void put_number(uint32_t row, uint32_t col, double x);
  // An empty value stores nothing.
  void put_value(uint32_t row, uint32_t col, Value value);
  void put_texts(uint32_t row, uint32_t first_col, const std::vector<std::string>& texts);
  void put_statistic(uint32_t& row, uint32_t label_col, std::string_view label, Value value);
  void put_label_row(uint32_t row, std::string_view label, Value first, Value second);
};

// A computed number as a report value: finite, else #NUM!.
Value report_number(double x);

// A worksheet function called by name: #NAME? when there is none, #NUM!
// when an argument is a non-finite number.
Value call_sheet_function(std::string_view name, std::span<const Value> args);
Value call_sheet_function_numbers(std::string_view name, std::initializer_list<double> numbers);

// --- input reading

struct InputGroup {
  std::string name;
  std::vector<Value> values;
};

struct TwoSamples {
  InputGroup first, second;
  std::vector<double> first_numbers, second_numbers;
};

enum class DefaultName { Y, XVariable, ColumnNoSpace, ColumnSpace, Empty, Given };

bool tool_param_bool(const JsonValue& params, std::string_view key);
std::optional<double> tool_param_number(const JsonValue& params, std::string_view key);
std::expected<std::optional<double>, std::string> tool_confidence_level(const JsonValue& params);
std::expected<TargetRange, std::string> tool_input_range(const EngineState& state, const JsonValue& params,
                                                        std::initializer_list<std::string_view> keys);
bool tool_grouped_by_rows(const JsonValue& params);
std::expected<std::vector<double>, std::string> cells_to_numbers(std::span<const Value> values, bool skip_blanks);
// cells_to_numbers over each group in turn; the first group's error.
std::expected<std::vector<std::vector<double>>, std::string> groups_to_numbers(std::span<const InputGroup> groups,
                                                                               bool skip_blanks);
std::expected<std::vector<InputGroup>, std::string> read_tool_groups(const EngineState& state, std::size_t sheet,
                                                                    const RangeRef& range, bool by_rows, bool labels,
                                                                    DefaultName rule, std::string_view given = {});
// The groups of the range under `range` (else `input`), cut by `groupedBy`
// and `labels`.
std::expected<std::vector<InputGroup>, std::string> read_range_groups(const EngineState& state,
                                                                     const JsonValue& params, DefaultName rule);
std::expected<std::vector<std::pair<std::string, std::vector<double>>>, std::string> read_tool_variables(
    const EngineState& state, const JsonValue& params);
std::expected<InputGroup, std::string> read_tool_sample(const EngineState& state, const JsonValue& params,
                                                       std::string_view key, std::string_view name);
std::expected<TwoSamples, std::string> read_two_samples(const EngineState& state, const JsonValue& params,
                                                       bool skip_blanks);
std::expected<std::vector<double>, std::string> read_tool_series(const EngineState& state, const JsonValue& params);

// --- tools

using ToolResult = std::expected<ToolReport, std::string>;

enum class TTestKind { Paired, EqualVariances, UnequalVariances };

ToolResult run_t_test(EngineState& state, const JsonValue& params, TTestKind kind);
ToolResult run_f_test(EngineState& state, const JsonValue& params);
ToolResult run_correlation(EngineState& state, const JsonValue& params);
ToolResult run_covariance(EngineState& state, const JsonValue& params);
ToolResult run_descriptive_statistics(EngineState& state, const JsonValue& params);
ToolResult run_anova_single_factor(EngineState& state, const JsonValue& params);
ToolResult run_rank_percentile(EngineState& state, const JsonValue& params);
ToolResult run_histogram(EngineState& state, const JsonValue& params);
// An ordinary least-squares fit: intercept first, then one slope per X
// variable; none when the X variables are collinear.
struct RegressionFit {
  std::vector<double> coefficients, std_errors, fitted;
  double sse = 0, ssr = 0;
  double df_regression = 0, df_residual = 0, df_total = 0;
};
std::optional<RegressionFit> fit_linear_regression(const std::vector<double>& y,
                                                   const std::vector<std::vector<double>>& x, bool constant_zero);
ToolResult run_regression(EngineState& state, const JsonValue& params);
ToolResult run_moving_average(EngineState& state, const JsonValue& params);
ToolResult run_exponential_smoothing(EngineState& state, const JsonValue& params);

// Letters and digits of the text, letters in lower case.
std::string normalise_tool_name(std::string_view text);

CommandResult analysis_toolpak_command(EngineState& state, const JsonValue& params);
// Its command record, listed after `data.forecastSheet`.
CommandRecord analysis_toolpak_record();

}  // namespace tavix
