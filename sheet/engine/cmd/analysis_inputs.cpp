// The toolpak's report block, its worksheet-function calls by name, and the
// readers of its arguments and input cells.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "sheet/calc/side_eval.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/analysis.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/params.h"

namespace tavix {

// Turns a computed double into a cell value. NaN and the infinities become #NUM!, and the
// comparison with 0 also catches -0.0, which is stored as plain 0 so that no minus sign can show.
Value report_number(double x) {
  if (!std::isfinite(x)) return Value::error(CellError::Num);
  return Value::number(x == 0 ? 0.0 : x);
}

void ToolReport::put_text(uint32_t row, uint32_t col, std::string_view text) {
  cells.insert_or_assign({row, col}, Value::text_from_str(text));
}
void ToolReport::put_number(uint32_t row, uint32_t col, double x) { cells.insert_or_assign({row, col}, report_number(x)); }
// An empty value writes nothing, so whatever the report already holds at that position stays.
// Callers rely on this to leave a column blank by passing Value(). For other values the last write
// to a position wins.
void ToolReport::put_value(uint32_t row, uint32_t col, Value value) {
  if (value.is_empty()) return;
  cells.insert_or_assign({row, col}, std::move(value));
}
// An empty string still uses up its column: {"a", "", "b"} from column 1 fills columns 1 and 3 and
// leaves 2 untouched.
void ToolReport::put_texts(uint32_t row, uint32_t first_col, const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].empty()) put_text(row, first_col + uint32_t(i), texts[i]);
  }
}
// Takes the row by reference and moves it down by one even when the value is empty, so a run of
// calls stacks its lines without the caller counting rows.
void ToolReport::put_statistic(uint32_t& row, uint32_t label_col, std::string_view label, Value value) {
  put_text(row, label_col, label);
  put_value(row, label_col + 1, std::move(value));
  ++row;
}
// The layout is fixed: the label in column 0 and the values in columns 1 and 2. An empty second
// value gives a line with a single figure.
void ToolReport::put_label_row(uint32_t row, std::string_view label, Value first, Value second) {
  put_text(row, 0, label);
  put_value(row, 1, std::move(first));
  put_value(row, 2, std::move(second));
}

namespace {

// A number as formula text that reads back to the same double.
std::string number_text(double x) {
  // Without a format or precision, to_chars writes the shortest text that reads back exactly. That
  // takes at most 24 characters for a double, so 40 leaves room.
  char buffer[40];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  std::string out(buffer, ec == std::errc() ? end : buffer);
  // The brackets keep the minus sign bound to its number wherever the text lands in the formula:
  // -2.5 becomes (-2.5).
  return x < 0 ? "(" + out + ")" : out;
}

// Writes a value the way it would be typed in a formula, so that call_sheet_function can pass it
// as an argument.
std::string literal_text(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Number: return number_text(v.as_number());
    case ValueKind::Bool: return v.as_bool() ? "TRUE" : "FALSE";
    case ValueKind::Text: {
      std::string out = "\"";
      // A quote inside a formula string is written twice, so a"b becomes "a""b". A single quote
      // there would end the literal early.
      for (char c : v.as_text()) out += c == '"' ? std::string("\"\"") : std::string(1, c);
      return out + "\"";
    }
    case ValueKind::Error: return std::string(error_literal(v.as_error()));
    // The remaining kinds, empty among them, give no text, which leaves an omitted argument
    // between the commas, as in F(1,,2).
    default: return {};
  }
}

}  // namespace

// Calls a worksheet function by building its formula as text, such as F.INV.RT(0.05,2,12), and
// evaluating that. The tools thus get the same results and the same error values as a formula in a
// cell. The text carries no leading equals sign.
Value call_sheet_function(std::string_view name, std::span<const Value> args) {
  std::string text(name);
  text += '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    // NaN and infinity have no spelling as a number in a formula, so they are answered with #NUM!
    // before evaluation. A tool with an undefined df relies on this when it asks for a critical
    // value.
    if (args[i].is_number() && !std::isfinite(args[i].as_number())) return Value::error(CellError::Num);
    if (i > 0) text += ',';
    text += literal_text(args[i]);
  }
  text += ')';
  // A stand-alone evaluation: an empty workbook, so only the arguments count.
  static const Workbook empty;
  return evaluate_formula_text(empty, 0, 0, 0, text);
}

// A shorthand for calls whose arguments are plain numbers. A call that needs a Boolean, such as
// F.DIST with its fourth argument, has to build the Value span itself.
Value call_sheet_function_numbers(std::string_view name, std::initializer_list<double> numbers) {
  std::vector<Value> args;
  for (double x : numbers) args.push_back(Value::number(x));
  return call_sheet_function(name, args);
}

// Reads a flag leniently and reports no error: a missing key or an unknown type counts as false.
// Of the strings, "1" and "true" in any letter case are true. They aren't trimmed, so " true" and
// "yes" are both false.
bool tool_param_bool(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    return s == "1" || ascii_lower(s) == "true";
  }
  return false;
}

// Reads a number given as JSON number or as text. Text that can't be read gives the same empty
// result as a missing key, so callers fall back to their default instead of failing.
std::optional<double> tool_param_number(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr) return std::nullopt;
  std::optional<double> out;
  if (v->is_number()) {
    out = v->get<double>();
  } else if (v->is_string()) {
    std::string_view s = trim_unicode(v->get_ref<const std::string&>());
    while (!s.empty() && s.back() == '%') s.remove_suffix(1);
    // Percent signs at the end are dropped without dividing by 100, so "95 %" reads as 95. The
    // second trim removes the space that stood before the sign.
    s = trim_unicode(s);
    // from_chars accepts a leading minus but not a leading plus, so the plus is removed by hand.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double x = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x, std::chars_format::general);
    // The parse must reach the end of the text; otherwise "12abc" would pass as 12.
    if (!s.empty() && ec == std::errc() && end == s.data() + s.size()) out = x;
  }
  // from_chars also accepts words such as "inf" and "nan"; this keeps them from reaching the tools
  // as numbers.
  if (out && !std::isfinite(*out)) return std::nullopt;
  return out;
}

// Returns the level in percent, an empty optional when none was given, or an error when it is out
// of range. An empty optional is a success: regression then takes 95, and descriptive statistics
// leaves the line out.
std::expected<std::optional<double>, std::string> tool_confidence_level(const JsonValue& params) {
  std::optional<double> level = tool_param_number(params, "confidence");
  if (!level) return std::optional<double>();
  // A value between 0 and 1 is taken as a fraction, so 0.95 and 95 both give 95. It follows that
  // 0.5 means 50 percent, while exactly 1 stays 1 percent.
  if (*level > 0 && *level < 1) *level *= 100;
  if (*level > 0 && *level < 100) return level;
  return invalid_params(kToolPak, "the confidence level must be between 0 and 100");
}

// Finds the range text under the first of the keys that holds a string, then resolves it against
// the active window's workbook. The order of the keys is their priority, and the first one is the
// name used in the error message. The list must not be empty.
std::expected<TargetRange, std::string> tool_input_range(const EngineState& state, const JsonValue& params,
                                                        std::initializer_list<std::string_view> keys) {
  std::optional<std::string_view> text;
  for (std::string_view key : keys) {
    if (auto s = param_str(params, key)) {
      // The search stops at the first key present even if its text is blank. A blank "range" is
      // therefore an error and doesn't fall through to "input".
      text = trim_unicode(*s);
      break;
    }
  }
  if (!text || text->empty()) {
    return invalid_params(kToolPak, "missing `" + std::string(*keys.begin()) + "` (the input range)");
  }
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  auto range = resolve_range_text(*window->workbook, *text, kToolPak);
  if (!range) return range;
  // read_tool_groups creates a value for every cell of the range, stored or not, so this limit
  // also bounds the memory a request can take.
  if (range->range.rows() * range->range.cols() > 1'000'000) {
    return invalid_params(kToolPak, "the input range is too large (1000000 cells at most)");
  }
  return range;
}

// Compares just the first three letters, in any case, so "row", "Rows" and "ROWS" all match.
// Anything else, or no value, means grouping by columns.
bool tool_grouped_by_rows(const JsonValue& params) {
  const std::optional<std::string_view> s = param_str(params, "groupedBy");
  return s && s->size() >= 3 && ascii_lower(s->substr(0, 3)) == "row";
}

// Booleans, errors and text are refused even if the text looks like a number. With skip_blanks the
// result can be shorter than the input, so positions no longer match the cells; callers that pair
// values by position must pass false.
std::expected<std::vector<double>, std::string> cells_to_numbers(std::span<const Value> values, bool skip_blanks) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const Value& v : values) {
    if (v.is_number()) {
      out.push_back(v.as_number());
    } else if (!(v.is_empty() && skip_blanks)) {
      return command_message("Input range contains non-numeric data.");
    }
  }
  return out;
}

// Converts the groups in order and gives up at the first that fails. With skip_blanks the lists
// may come out with different lengths.
std::expected<std::vector<std::vector<double>>, std::string> groups_to_numbers(std::span<const InputGroup> groups,
                                                                               bool skip_blanks) {
  std::vector<std::vector<double>> out;
  for (const InputGroup& g : groups) {
    auto numbers = cells_to_numbers(g.values, skip_blanks);
    if (!numbers) return std::unexpected(numbers.error());
    out.push_back(std::move(*numbers));
  }
  return out;
}

// Reads a range as a list of named groups, one per row or per column. All groups have the same
// length, and blank cells are kept as empty values, so index i means the same line of the range in
// each of them.
std::expected<std::vector<InputGroup>, std::string> read_tool_groups(const EngineState& state, std::size_t sheet_index,
                                                                    const RangeRef& range, bool by_rows, bool labels,
                                                                    DefaultName rule, std::string_view given) {
  const WorkbookWindow* window = state.active_window();
  const Sheet* sheet = window ? window->workbook->sheet(sheet_index) : nullptr;
  if (sheet == nullptr) return no_workbook();
  const uint32_t groups = uint32_t(by_rows ? range.rows() : range.cols());
  const uint32_t length = uint32_t(by_rows ? range.cols() : range.rows());
  std::vector<InputGroup> out;
  out.reserve(groups);
  for (uint32_t g = 0; g < groups; ++g) {
    InputGroup group;
    const std::string n = std::to_string(g + 1);
    switch (rule) {
      case DefaultName::Y: group.name = "Y"; break;
      case DefaultName::XVariable: group.name = "X Variable " + n; break;
      case DefaultName::ColumnNoSpace: group.name = "Column" + n; break;
      case DefaultName::ColumnSpace: group.name = "Column " + n; break;
      case DefaultName::Empty: break;
      case DefaultName::Given: group.name = std::string(given); break;
    }
    // Groups start at full length because the visit below touches stored cells alone; the
    // positions it doesn't reach keep the default value.
    group.values.resize(length);
    out.push_back(std::move(group));
  }
  if (sheet->spills.empty()) {
    // Without spilled results a cell shows its own value: only the stored
    // cells need a visit.
    for (const CellEntry& e : sheet->cells.iter_range(range)) {
      // Offsets from the range's corner pick the group and the place in it. For a range starting
      // at row 4, column 2, the cell at row 5, column 4 has dr 1 and dc 2: by columns it is item 1
      // of group 2, by rows item 2 of group 1.
      const uint32_t dr = e.row - range.start.row, dc = e.col - range.start.col;
      out[by_rows ? dr : dc].values[by_rows ? dc : dr] = e.cell.value;
    }
  } else {
    // With spills on the sheet a cell may show a result that isn't stored in it, so the lines are
    // read through group_line_values instead.
    for (uint32_t g = 0; g < groups; ++g) out[g].values = group_line_values(*sheet, range.start, by_rows, g, 0, length);
  }
  if (labels) {
    for (InputGroup& group : out) {
      if (group.values.empty()) continue;
      const std::string label = group.values.front().display_text();
      // The label cell is removed from every group, even where it is blank, so that the groups
      // stay equally long and aligned. A blank label leaves the default name in place.
      group.values.erase(group.values.begin());
      if (!trim_unicode(label).empty()) group.name = label;
    }
  }
  return out;
}

// Serves the tools that take one block of several groups. It reads grouping and labels from the
// parameters, and "range" has priority over "input".
std::expected<std::vector<InputGroup>, std::string> read_range_groups(const EngineState& state,
                                                                     const JsonValue& params, DefaultName rule) {
  auto range = tool_input_range(state, params, {"range", "input"});
  if (!range) return std::unexpected(range.error());
  const bool by_rows = tool_grouped_by_rows(params);
  const bool labels = tool_param_bool(params, "labels");
  return read_tool_groups(state, range->sheet, range->range, by_rows, labels, rule);
}

std::expected<std::vector<std::pair<std::string, std::vector<double>>>, std::string> read_tool_variables(
    const EngineState& state, const JsonValue& params) {
  auto groups = read_range_groups(state, params, DefaultName::ColumnSpace);
  if (!groups) return std::unexpected(groups.error());
  if (groups->size() > 256) return invalid_params(kToolPak, "too many variables (256 at most)");
  std::vector<std::pair<std::string, std::vector<double>>> out;
  for (InputGroup& g : *groups) {
    // Blanks are refused here, so the variables all have the same length and can be compared
    // observation by observation.
    auto numbers = cells_to_numbers(g.values, false);
    if (!numbers) return std::unexpected(numbers.error());
    out.emplace_back(std::move(g.name), std::move(*numbers));
  }
  return out;
}

namespace {

std::expected<InputGroup, std::string> read_one_group(const EngineState& state, const JsonValue& params,
                                                      const TargetRange& range, DefaultName rule,
                                                      std::string_view name) {
  if (range.range.rows() != 1 && range.range.cols() != 1) {
    return command_message("Input range must be a single row or column.");
  }
  const bool labels = tool_param_bool(params, "labels");
  // A range wider than one column must be a single row at this point, so it is read by rows;
  // otherwise by columns. Either way the whole line lands in one group: 1 by 5 and 5 by 1 both
  // give five values.
  auto groups = read_tool_groups(state, range.sheet, range.range, range.range.cols() > 1, labels, rule, name);
  if (!groups) return std::unexpected(groups.error());
  if (groups->empty()) return InputGroup{std::string(name), {}};
  return std::move(groups->front());
}

}  // namespace

// The given name is a default: a non-blank label cell replaces it when labels are on.
std::expected<InputGroup, std::string> read_tool_sample(const EngineState& state, const JsonValue& params,
                                                       std::string_view key, std::string_view name) {
  auto range = tool_input_range(state, params, {key});
  if (!range) return std::unexpected(range.error());
  return read_one_group(state, params, *range, DefaultName::Given, name);
}

// Reads the samples in order and reports the first problem found. The one "labels" flag applies to
// both ranges. The cell values are returned along with the numbers taken from them.
std::expected<TwoSamples, std::string> read_two_samples(const EngineState& state, const JsonValue& params,
                                                       bool skip_blanks) {
  auto first = read_tool_sample(state, params, "range1", "Variable 1");
  if (!first) return std::unexpected(first.error());
  auto second = read_tool_sample(state, params, "range2", "Variable 2");
  if (!second) return std::unexpected(second.error());
  auto a = cells_to_numbers(first->values, skip_blanks);
  if (!a) return std::unexpected(a.error());
  auto b = cells_to_numbers(second->values, skip_blanks);
  if (!b) return std::unexpected(b.error());
  // Two numbers per sample keep the n - 1 divisors in the variances above zero. The count is taken
  // after blanks and labels are gone.
  if (a->size() < 2 || b->size() < 2) return command_message("Each input range needs at least two numbers.");
  return TwoSamples{std::move(*first), std::move(*second), std::move(*a), std::move(*b)};
}

// Reads one line of numbers whose order matters. A blank is an error, since dropping it would
// shift the later values. The group's name isn't returned.
std::expected<std::vector<double>, std::string> read_tool_series(const EngineState& state, const JsonValue& params) {
  auto range = tool_input_range(state, params, {"range", "input"});
  if (!range) return std::unexpected(range.error());
  auto group = read_one_group(state, params, *range, DefaultName::Empty, {});
  if (!group) return std::unexpected(group.error());
  return cells_to_numbers(group->values, false);
}

}  // namespace tavix
