// The Solver's Answer and Limits reports: prepared completely in memory,
// then written as new sheets before the model's sheet in one edit.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sheet/core/text.h"
#include "common/text/white_space.h"
#include "sheet/engine/cmd/solver.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/services.h"

namespace tavix {

namespace {

// Goes into errors about this command's own parameters. Faults in the model's parameters are
// reported by read_solver_model under its own id.
constexpr std::string_view kReportId = "data.solverReport";
// Marks a value that is missing; report_number turns it into an error cell.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A cell waiting to be written, with row and column counted from 0. Reports are collected in this
// form so that preparing them leaves the workbook's sheets untouched.
struct ReportCell {
  Value value;
  uint32_t row = 0;
  uint32_t col = 0;
  bool bold = false;
};
// build_solver_reports fills in the cells first and the name afterwards. insert_report_sheets then
// moves the values out, so the contents can be used once.
struct ReportSheet {
  std::string name;
  std::vector<ReportCell> cells;
};

Value text(std::string s) { return Value::text(std::move(s)); }

// NaN and infinity become a value error in the report. The comparison with zero also matches
// negative zero and replaces it with plain zero.
Value report_number(double x) {
  if (!std::isfinite(x)) return Value::error(CellError::Value);
  return Value::number(x == 0 ? 0.0 : x);
}

// Rows are stored from 0 and shown from 1, so a stored row of 4 is written as 5.
std::string absolute_cell_text(const CellRef& c) { return "$" + column_letters(c.col) + "$" + std::to_string(c.row + 1); }

// Uses rows 0 and 1 of the first column. Both reports continue at row 3, which leaves row 2 blank.
void write_report_title(std::vector<ReportCell>& cells, std::string_view kind, std::string_view sheet_name) {
  cells.push_back({text("Tabellium " + std::string(kind) + " Report"), 0, 0, true});
  cells.push_back({text("Worksheet: " + std::string(sheet_name)), 1, 0, false});
}

// Adds in 64 bits and stops at the largest 32-bit value; a sum that wrapped around would put later
// rows on top of the title.
uint32_t saturating_add(uint32_t a, uint64_t b) {
  const uint64_t s = uint64_t(a) + b;
  return s > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(s);
}

// Writes the headers at start and the rows below them, beginning in column 1 because column 0
// holds the section headings. The result is where the next section begins, after one blank row:
// with start 7 and one data row, the headers are in 7, the data in 8, and 10 is returned.
uint32_t write_report_table(std::vector<ReportCell>& cells, uint32_t start, const std::vector<std::string>& headers,
                            std::vector<std::vector<Value>> rows) {
  for (std::size_t k = 0; k < headers.size(); ++k) cells.push_back({text(headers[k]), start, uint32_t(1 + k), true});
  for (std::size_t m = 0; m < rows.size(); ++m) {
    const uint32_t row = saturating_add(start, m + 1);
    for (std::size_t k = 0; k < rows[m].size(); ++k) cells.push_back({std::move(rows[m][k]), row, uint32_t(1 + k), false});
  }
  return saturating_add(start, rows.size() + 2);
}

// Evaluates the requested cells with trial values in the variable cells and gives one number per
// cell in the order asked for, which callers use to pick results by position. Values and variables
// are matched by index; a surplus on either side is ignored, so a variable without a value gets no
// trial input.
std::vector<double> evaluate_report_cells(WhatIfContext& context, const SolverModel& model,
                                          const std::vector<double>& values, const std::vector<CellRef>& cells) {
  std::vector<TrialInput> inputs;
  for (std::size_t k = 0; k < std::min(values.size(), model.variable_cells.size()); ++k) {
    const CellRef c = model.variable_cells[k];
    const double x = values[k];
    inputs.push_back({{model.sheet, c.row, c.col},
                      std::isfinite(x) ? Value::number(x == 0 ? 0.0 : x) : Value::error(CellError::Num)});
  }
  std::vector<CellKey> keys;
  for (const CellRef& c : cells) keys.push_back({model.sheet, c.row, c.col});
  std::vector<double> out;
  for (const Value& v : evaluate_with_inputs(context, inputs, keys)) out.push_back(solver_value_number(v));
  return out;
}

// Evaluates the model twice: once with the original values for the objective alone, and once with
// the final values for the objective and the constraint cells. The three tables for the objective,
// the variables and the constraints are then laid out one below the other, each starting at the
// row the table before it returned.
std::vector<ReportCell> prepare_answer_report(const WorkbookWindow& window, const ReportInputs& in, const Sheet& sheet) {
  const SolverModel& model = in.model;
  WhatIfContext context = WhatIfContext::from_window(window);
  // An index past the end gives NaN, so a list that is too short shows up as an error cell instead
  // of an invalid read.
  auto at = [](const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : kNaN; };
  const double before = at(evaluate_report_cells(context, model, in.original, {model.objective}), 0);
  // The constraint loop further down reads the results by position, so this order is binding: the
  // objective, then for each constraint its left cells followed by its right cells. For B2:B3 <=
  // C2 the list is the objective, B2, B3 and C2, at positions 0 to 3.
  std::vector<CellRef> cells{model.objective};
  for (const ModelConstraint& c : model.constraints) {
    cells.insert(cells.end(), c.lhs_cells.begin(), c.lhs_cells.end());
    if (c.rhs.kind == ConstraintRhs::Kind::Cells) cells.insert(cells.end(), c.rhs.cells.begin(), c.rhs.cells.end());
  }
  const std::vector<double> after = evaluate_report_cells(context, model, in.final_values, cells);
  std::vector<ReportCell> out;
  write_report_title(out, "Answer", sheet.name);
  out.push_back({text("Result: " + in.message), 3, 0, false});
  const char* engine = model.method == SolverMethod::Simplex ? "Simplex LP"
                       : model.method == SolverMethod::Grg   ? "GRG Nonlinear"
                                                             : "Evolutionary";
  out.push_back({text(std::string("Engine: ") + engine), 4, 0, false});
  const std::string goal = model.goal.kind == SolverGoalKind::Max   ? "Max"
                           : model.goal.kind == SolverGoalKind::Min ? "Min"
                                                                    : "Value Of " + plain_number_text(model.goal.target);
  out.push_back({text("Objective Cell (" + goal + ")"), 6, 0, true});
  uint32_t r = write_report_table(out, 7, {"Cell", "Name", "Original Value", "Final Value"},
                                  {{text(absolute_cell_text(model.objective)),
                                    text(cell_label(sheet, model.objective.row, model.objective.col)),
                                    report_number(before), report_number(at(after, 0))}});
  out.push_back({text("Variable Cells"), r, 0, true});
  std::vector<std::vector<Value>> rows;
  for (std::size_t i = 0; i < model.variable_cells.size(); ++i) {
    const CellRef c = model.variable_cells[i];
    bool binary = false;
    // The bounds flag binary variables as integer too, so binary has to be found from the
    // constraints, and it is tested first when the label is chosen.
    for (const ModelConstraint& mc : model.constraints) {
      if (mc.relation == ConstraintRelation::Bin &&
          std::find(mc.lhs_cells.begin(), mc.lhs_cells.end(), c) != mc.lhs_cells.end()) {
        binary = true;
      }
    }
    const bool integer = i < in.bounds.integer.size() && in.bounds.integer[i] == 1;
    rows.push_back({text(absolute_cell_text(c)), text(cell_label(sheet, c.row, c.col)), report_number(at(in.original, i)),
                    report_number(at(in.final_values, i)), text(binary ? "Binary" : integer ? "Integer" : "Contin")});
  }
  const uint32_t r2 = write_report_table(out, saturating_add(r, 1),
                                         {"Cell", "Name", "Original Value", "Final Value", "Integer"}, std::move(rows));
  out.push_back({text("Constraints"), r2, 0, true});
  // The rows were moved into the table above, and clear gives the vector a known empty state
  // before it is filled again.
  rows.clear();
  // Position 0 is the objective, so the constraints start at 1. The counter has to pass over the
  // same left and right cells that were added to the list, or later constraints would show another
  // constraint's values.
  std::size_t next = 1;
  for (const ModelConstraint& mc : model.constraints) {
    std::vector<double> left, right;
    for (std::size_t j = 0; j < mc.lhs_cells.size(); ++j) left.push_back(at(after, next++));
    if (mc.rhs.kind == ConstraintRhs::Kind::Cells) {
      for (std::size_t j = 0; j < mc.rhs.cells.size(); ++j) right.push_back(at(after, next++));
    }
    for (std::size_t j = 0; j < mc.lhs_cells.size(); ++j) {
      const CellRef c = mc.lhs_cells[j];
      const double a = left[j];
      std::string formula = absolute_cell_text(c);
      // Integer, binary and equality constraints keep these two defaults whatever their cell value
      // is.
      std::string status = "Binding";
      double slack = 0;
      if (mc.relation == ConstraintRelation::Int) {
        formula += "=Integer";
      } else if (mc.relation == ConstraintRelation::Bin) {
        formula += "=Binary";
      } else {
        double b;
        std::string right_text;
        if (mc.rhs.kind == ConstraintRhs::Kind::Constant) {
          b = mc.rhs.constant;
          right_text = format_general_number(b);
        } else {
          // A single right cell shared by several left cells is found at position 0.
          const std::size_t k = j < mc.rhs.cells.size() ? j : 0;
          b = k < right.size() ? right[k] : kNaN;
          right_text = absolute_cell_text(mc.rhs.cells[k]);
        }
        formula += (mc.relation == ConstraintRelation::Le ? "<=" : mc.relation == ConstraintRelation::Eq ? "=" : ">=") +
                   right_text;
        if (mc.relation != ConstraintRelation::Eq) {
          const double d = std::fabs(a - b);
          // The tolerance grows with the right side: for b = 100 it is 101 * 1e-6, or 0.000101. A
          // cell at 99.99995 is then Binding with slack 0, and one at 99.99 is Not Binding with
          // slack 0.01. The comparison is negated so that NaN counts as Not Binding and its slack
          // becomes an error cell. The slack is a distance without sign, so it doesn't tell which
          // side of the limit the cell is on.
          if (!((std::fabs(b) + 1) * 1e-6 >= d)) status = "Not Binding", slack = d;
        }
      }
      rows.push_back({text(absolute_cell_text(c)), text(cell_label(sheet, c.row, c.col)), report_number(a),
                      text(formula), text(status), report_number(slack)});
    }
  }
  write_report_table(out, saturating_add(r2, 1), {"Cell", "Name", "Cell Value", "Formula", "Status", "Slack"},
                     std::move(rows));
  return out;
}

// Finds how low and how high each variable can go while the others stay at their final values, and
// what the objective is at those two ends. It solves the model again with the variable itself as
// the quantity to minimise and then maximise. Models that limits_report_refusal turns down end
// here, before a solve starts.
std::expected<std::vector<ReportCell>, std::string> prepare_limits_report(const WorkbookWindow& window,
                                                                          const ReportInputs& in, const Sheet& sheet) {
  const SolverModel& model = in.model;
  if (std::optional<std::string> why = limits_report_refusal(model, in.bounds)) return command_message(*why);
  const std::size_t n = model.variable_cells.size();
  // Shares the allowance between two runs per variable, with a floor of n + 3 for each run. 20000
  // over 4 variables gives 2500 per run; 100 over 10 variables gives 5, which is raised to 13. The
  // floor can therefore take the total above max_evaluations. The test on n avoids a division by
  // zero.
  const uint64_t budget = std::max<uint64_t>(n ? in.max_evaluations / (2 * n) : 0, n + 3);
  SolverEvalContext context{WhatIfContext::from_window(window), std::nullopt, model.variable_cells,
                            in.bounds.constraints, model.sheet, model.objective, 0, 1};
  // Has to happen before run points the context at a variable, so that the result is the model's
  // own objective at the final values.
  const std::optional<CandidateEvaluation> at_final = evaluate_candidate(context, in.final_values);
  const double objective = at_final ? at_final->objective : kNaN;
  std::vector<std::vector<Value>> rows;
  for (std::size_t i = 0; i < n; ++i) {
    // Equal lower and upper limits pin the variables to their final values; then variable i gets
    // its real range back. If one of the vectors is too short for i, that variable stays pinned
    // too.
    std::vector<double> lower = in.final_values, upper = in.final_values;
    if (i < in.final_values.size() && i < in.bounds.lower.size() && i < in.bounds.upper.size()) {
      lower[i] = in.bounds.lower[i];
      upper[i] = in.bounds.upper[i];
    }
    auto run = [&](SolverGoalKind goal) -> std::pair<Value, Value> {
      // The context is shared by the runs, and a solution clears this field again, so the target,
      // the counter and the budget are set anew at the start of each run.
      context.objective_variable = i;
      context.evaluations = 0;
      context.max_evaluations = budget;
      const SolveRequest request{model.method, SolverGoal{goal, 0}, in.final_values, lower, upper, in.bounds.integer, 0,
                                 model.evolutionary};
      const SolveOutcome o = solve_model(context, request);
      switch (o.kind) {
        case SolveOutcome::Kind::Solution: {
          const Value limit = report_number(i < o.values.size() ? o.values[i] : kNaN);
          // The limit is known, but the report also needs the model's objective at that point. The
          // variable is therefore taken out as the target, and room is made for one more
          // evaluation in case the solve used up its budget.
          context.objective_variable.reset();
          if (context.max_evaluations != std::numeric_limits<uint64_t>::max()) {
            context.max_evaluations = context.evaluations + 1;
          }
          auto e = evaluate_candidate(context, o.values);
          return {limit, e ? report_number(e->objective) : Value::error(CellError::Value)};
        }
        // There is no end point at which to evaluate the objective, so its column stays blank.
        case SolveOutcome::Kind::Unbounded: return {text("Unbounded"), Value()};
        default: return {Value::error(CellError::NA), Value()};
      }
    };
    auto low = run(SolverGoalKind::Min);
    auto high = run(SolverGoalKind::Max);
    const CellRef c = model.variable_cells[i];
    rows.push_back({text(absolute_cell_text(c)), text(cell_label(sheet, c.row, c.col)),
                    report_number(i < in.final_values.size() ? in.final_values[i] : kNaN), low.first, low.second,
                    high.first, high.second});
  }
  std::vector<ReportCell> out;
  write_report_title(out, "Limits", sheet.name);
  const uint32_t r = write_report_table(out, 3, {"Objective Cell", "Name", "Value"},
                                        {{text(absolute_cell_text(model.objective)),
                                          text(cell_label(sheet, model.objective.row, model.objective.col)),
                                          report_number(objective)}});
  // The first table started at 3 with one data row, so r is 6 and row 5 separates the two tables.
  write_report_table(out, r,
                     {"Variable Cell", "Name", "Value", "Lower Limit", "Objective Result", "Upper Limit",
                      "Objective Result"},
                     std::move(rows));
  return out;
}

// Inserts the sheets at the given position in their given order, then corrects what refers to
// sheets by index. With two reports placed before sheet 2, a name scoped to 2 moves to 4 and one
// scoped to 1 stays. Without that shift, saved solver names would belong to a report sheet instead
// of the model's sheet.
void insert_report_sheets(EditSession& session, std::vector<ReportSheet> sheets, std::size_t position) {
  Workbook& wb = session.workbook;
  const StyleId bold = style_with_bold(wb.styles.mut(), 0);
  constexpr float kWidths[] = {14, 110, 140, 120, 120, 120, 120, 120};
  const std::size_t count = sheets.size();
  for (std::size_t k = 0; k < count; ++k) {
    Sheet s(sheets[k].name);
    for (ReportCell& c : sheets[k].cells) s.set_cell(c.row, c.col, Cell::from_value(std::move(c.value), c.bold ? bold : 0));
    for (uint32_t col = 0; col < 8; ++col) s.cols[col].size = kWidths[col];
    // The position moves on with each sheet to keep their order, and the clamp keeps the iterator
    // from passing the end of the list.
    const std::size_t at = std::min(position + k, wb.sheets.size());
    wb.sheets.insert(wb.sheets.begin() + static_cast<std::ptrdiff_t>(at), Shared<Sheet>::make(std::move(s)));
  }
  for (DefinedName& n : wb.names.mut()) {
    if (n.scope && *n.scope >= position) *n.scope += count;
  }
  // Shifted by the same rule as the scopes, so the sheet that was active stays active.
  if (wb.active_sheet >= position) wb.active_sheet += count;
  session.full_recalc = true;
  session.cells_moved = true;
}

// Uses the same conversion as evaluate_report_cells, so current and recalculated values can be set
// side by side.
double cell_number(const Sheet& sheet, const CellRef& c) { return solver_value_number(sheet.value_at(c.row, c.col)); }

// Starts from base and overwrites the cells named in the map; the others keep their base value.
// Dollar signs in a key are ignored, so $B$2 and B2 mean the same cell. A key that isn't a
// variable cell, or a value that isn't a finite number, fails the whole map.
std::expected<std::vector<double>, std::string> read_report_values(const JsonValue& params, std::string_view key,
                                                                   const SolverModel& model, std::vector<double> base) {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr) return base;
  if (!v->is_object()) return invalid_params(kReportId, "`" + std::string(key) + "` must map cells to numbers");
  for (const auto& [member, value] : v->items()) {
    std::string plain;
    for (char ch : member) {
      if (ch != '$') plain += ch;
    }
    const std::optional<CellRef> cell = parse_cell_ref(plain);
    if (!cell) return invalid_params(kReportId, "not a cell: `" + member + "`");
    auto it = std::find(model.variable_cells.begin(), model.variable_cells.end(), *cell);
    if (it == model.variable_cells.end()) return invalid_params(kReportId, "`" + member + "` is not a variable cell");
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
      return invalid_params(kReportId, "`" + std::string(key) + "." + member + "` must be a number");
    }
    // The index comes from variable_cells, so base must hold one number per variable in that same
    // order.
    base[std::size_t(it - model.variable_cells.begin())] = value.get<double>();
  }
  return base;
}

}  // namespace

// Keeps three cases apart: a missing key gives an empty optional, an empty array gives an empty
// list, and a bad entry gives an error. Case is ignored and repeats are dropped, so Answer,
// limits, answer gives answer and limits.
std::expected<std::optional<std::vector<ReportKind>>, std::string> parse_report_kinds(std::string_view command,
                                                                                     const JsonValue& params) {
  const JsonValue* list = param_value(params, "reports");
  if (list == nullptr) return std::optional<std::vector<ReportKind>>();
  if (!list->is_array()) return invalid_params(command, "`reports` must be an array of answer and limits");
  std::vector<ReportKind> kinds;
  for (const JsonValue& e : *list) {
    std::optional<ReportKind> kind;
    if (e.is_string()) {
      std::string t(trim_unicode(e.get_ref<const std::string&>()));
      for (char& c : t) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      }
      if (t == "answer") kind = ReportKind::Answer;
      if (t == "limits") kind = ReportKind::Limits;
    }
    if (!kind) return invalid_params(command, "unknown report " + json_compact_text(e) + " (answer or limits)");
    if (std::find(kinds.begin(), kinds.end(), *kind) == kinds.end()) kinds.push_back(*kind);
  }
  return std::optional(std::move(kinds));
}

// Gives the reason for a refusal, or nothing when the report can be made. The integer flags cover
// binary variables as well, since build_solver_bounds sets them for both.
std::optional<std::string> limits_report_refusal(const SolverModel& model, const SolverBounds& bounds) {
  if (std::any_of(bounds.integer.begin(), bounds.integer.end(), [](uint8_t f) { return f == 1; })) {
    return "The Limits report doesn't apply to models with integer or binary constraints.";
  }
  if (model.method == SolverMethod::Evolutionary) return "The Limits report is available for Simplex LP and GRG Nonlinear.";
  return std::nullopt;
}

// Prepares the requested reports before the edit starts, so a failure in the second one doesn't
// leave the first behind in the workbook. An empty list of kinds succeeds with no names, even when
// no workbook is open.
std::expected<std::vector<std::string>, std::string> build_solver_reports(EngineState& state,
                                                                         const std::vector<ReportKind>& kinds,
                                                                         const ReportInputs& inputs) {
  if (kinds.empty()) return std::vector<std::string>();
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;
  if (book.protected_structure) return command_message("The workbook is protected and cannot be changed.");
  const Sheet* sheet = book.sheet(inputs.model.sheet);
  if (sheet == nullptr) return no_workbook();
  std::vector<ReportSheet> sheets;
  std::vector<std::string> names;
  for (ReportKind kind : kinds) {
    ReportSheet report;
    if (kind == ReportKind::Answer) {
      report.cells = prepare_answer_report(*window, inputs, *sheet);
    } else {
      auto cells = prepare_limits_report(*window, inputs, *sheet);
      if (!cells) return std::unexpected(cells.error());
      report.cells = std::move(*cells);
    }
    std::optional<std::string> name;
    // The names chosen so far are passed along because their sheets aren't in the workbook yet.
    // Numbers are tried from 1 upwards until one is accepted.
    for (uint64_t n = 1; n <= 10000 && !name; ++n) name = report_sheet_name(kind, n, book, names);
    if (!name) return command_message("Too many report sheets.");
    report.name = *name;
    names.push_back(*name);
    sheets.push_back(std::move(report));
  }
  const std::size_t position = inputs.model.sheet;
  // Has to come before the edit, which moves the sheets away.
  names = new_sheet_names(sheets);
  auto edited = run_edit(state, [&](EditSession& session) -> CommandResult {
    insert_report_sheets(session, std::move(sheets), position);
    return JsonValue();
  });
  if (!edited) return std::unexpected(edited.error());
  if (WorkbookWindow* w = state.active_window()) {
    for (std::size_t k = 0; k < names.size(); ++k) {
      std::vector<SheetSelection>& stored = w->sheet_selections;
      // Selections are matched to sheets by index, so blank ones go in at the same places as the
      // new sheets and later sheets keep theirs. If the list is shorter than that, they are added
      // at its end.
      const std::size_t at = std::min(position + k, stored.size());
      stored.insert(stored.begin() + static_cast<std::ptrdiff_t>(at), SheetSelection{});
    }
  }
  return names;
}

// Makes reports for values that are already known: those given in the parameters, or else what the
// variable cells hold now. It settles the kinds, then the model, then the values, and
// build_solver_reports does the rest.
CommandResult solver_report_command(EngineState& state, const JsonValue& params) {
  auto kinds = parse_report_kinds(kReportId, params);
  if (!kinds) return std::unexpected(kinds.error());
  if (!*kinds) return invalid_params(kReportId, "missing `reports` (answer, limits)");
  if ((*kinds)->empty()) return invalid_params(kReportId, "`reports` is empty (answer, limits)");
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  JsonValue model_params;
  const JsonValue* given = param_value(params, "model");
  // A model given as an object is used alone, with nothing filled in from the saved names.
  if (given != nullptr && given->is_object()) {
    model_params = *given;
  } else if (given != nullptr && !given->is_null()) {
    return invalid_params(kReportId, "`model` must be data.solver params");
  } else {
    model_params = read_saved_solver_params(*window->workbook->names, window->workbook->active_sheet)
                       .value_or(JsonValue::object());
    // The command's own parameters are laid over the saved ones, so a caller can change the goal
    // and keep the rest. If nothing was saved, they have to describe the whole model themselves.
    for (const auto& [k, v] : params.items()) model_params[k] = v;
  }
  auto model = read_solver_model(state, model_params);
  if (!model) return std::unexpected(model.error());
  // Built while the model is still in place, as the model is moved into the inputs further down.
  SolverBounds bounds = build_solver_bounds(*model);
  const Sheet* sheet = window->workbook->sheet(model->sheet);
  if (sheet == nullptr) return no_workbook();
  std::vector<double> current;
  // Collected in the order of variable_cells, which read_report_values depends on when it replaces
  // single entries.
  for (const CellRef& c : model->variable_cells) current.push_back(cell_number(*sheet, c));
  auto final_values = read_report_values(params, "values", *model, current);
  if (!final_values) return std::unexpected(final_values.error());
  std::vector<double> original = *final_values;
  if (param_value(params, "original") != nullptr) {
    auto o = read_report_values(params, "original", *model, current);
    if (!o) return std::unexpected(o.error());
    original = std::move(*o);
  }
  uint64_t max_evaluations = 20000;
  // A missing number, or one below 1, leaves the default of 20000 in force.
  if (auto n = param_number(params, "maxEvaluations"); n && std::isfinite(*n) && *n >= 1) {
    max_evaluations = std::min<uint64_t>(uint64_t(*n), 200000);
  }
  std::string message;
  if (auto m = param_str(params, "message")) message = utf8::first_chars(*m, 500);
  ReportInputs inputs{std::move(original), std::move(*final_values), std::move(message), std::move(*model),
                      std::move(bounds), max_evaluations};
  auto names = build_solver_reports(state, **kinds, inputs);
  if (!names) return std::unexpected(names.error());
  JsonValue list = JsonValue::array();
  for (const std::string& name : *names) list.push_back(name);
  return JsonValue{{"sheets", std::move(list)}};
}

}  // namespace tavix
