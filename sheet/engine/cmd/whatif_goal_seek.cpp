// `data.goalSeek` and `data.dataTable`: the what-if commands that run a
// formula over inputs by substitution on a private copy of the workbook and
// write only their final values.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/whatif.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr std::string_view kGoalSeek = "data.goalSeek";
constexpr std::string_view kDataTable = "data.dataTable";
// Caps the workbook's own Maximum Iterations, so a very large setting can't keep the search
// running for longer than this.
constexpr uint32_t kMaxGoalSeekTrials = 10000;

bool finite(double x) noexcept { return std::isfinite(x); }
// Zero counts as not negative, and so does NaN, which is why the search tests for finite residuals
// before it compares signs.
bool negative(double x) noexcept { return x < 0; }

// Writes a number into a cell of the session, keeping the style that
// applies there; negative zero is written as 0.
void put_number(EditSession& session, const TargetCell& at, double x) {
  // Negative zero compares equal to 0, so this assignment does change something: it drops the
  // sign.
  if (x == 0) x = 0;
  Sheet* sheet = session.sheet_mut(at.sheet);
  if (sheet == nullptr) return;
  const StyleId style = sheet->style_id_at(at.cell.row, at.cell.col);
  session.put_cell(at.sheet, at.cell.row, at.cell.col, Cell::from_value(Value::number(x), style));
}

}  // namespace

// Tries the start and a nearby point, then follows secant steps until two residuals differ in
// sign, and from there narrows that bracket. It returns the best point seen, which need not be the
// last one tried. A residual that isn't finite marks a point where the formula gave no number.
GoalSeekOutcome goal_seek_search(double x0, double tol, uint32_t budget, FunctionRef<double(double)> residual) {
  if (!finite(x0)) x0 = 0;
  const double f0 = residual(x0);
  // A start that already meets the tolerance is returned with zero iterations.
  if (finite(f0) && std::fabs(f0) <= tol) return {x0, f0, 0, true};
  // The second point lies one percent of the start's size higher, or 0.01 from zero: 50 leads to
  // 50.5, and -50 to -49.5.
  const double x1 = x0 == 0 ? x0 + 0.01 : x0 + 0.01 * std::fabs(x0);
  const double f1 = residual(x1);
  // The evaluation at the start isn't counted. Both opening evaluations happen whatever the budget
  // is, even if it is 0.
  uint32_t trials = 1;
  double best_x = x0, best_f = f0;
  // Any finite residual beats one that isn't; between two finite ones the smaller size wins.
  if (finite(f1) && (!finite(f0) || std::fabs(f1) < std::fabs(f0))) best_x = x1, best_f = f1;
  auto outcome = [&] { return GoalSeekOutcome{best_x, best_f, trials, finite(best_f) && std::fabs(best_f) <= tol}; };
  if (budget < 2) return outcome();

  double xp = x0, fp = f0, xc = x1, fc = f1;
  bool bracketed = false;
  int stalls = 0;
  double ax = 0, af = 0, bx = 0, bf = 0;  // the bracket's ends
  for (;;) {
    if (finite(fc) && std::fabs(fc) <= tol) break;
    bool midpoint_now = false;
    if (!bracketed && finite(fp)) {
      if (!finite(fc)) {
        // The last step went from a usable point to an unusable one, so the next trial goes
        // halfway back.
        midpoint_now = true;
      } else if (negative(fp) != negative(fc)) {
        // The sign changed between the last two points, so for a continuous formula an answer lies
        // between them. Once set, the bracket is kept until the search ends.
        ax = xp, af = fp, bx = xc, bf = fc;
        bracketed = true;
      }
    }
    double x;
    if (midpoint_now) {
      x = (xp + xc) / 2;
    } else {
      // The point where a line through the last two trials crosses zero. For 2x - 10 at 0 and 1
      // the residuals are -10 and -8, giving 1 + 4 = 5. Equal residuals would divide by zero, so
      // NaN stands for "no secant point".
      const double s = (!finite(fp) || !finite(fc) || fc == fp) ? std::numeric_limits<double>::quiet_NaN()
                                                                 : xc - (xc - xp) * fc / (fc - fp);
      if (bracketed) {
        const double lo = std::min(ax, bx), hi = std::max(ax, bx);
        // A secant point is used only if it falls strictly inside the bracket and progress hasn't
        // stalled twice; otherwise the bracket is halved.
        x = (stalls < 2 && s > lo && s < hi) ? s : (ax + bx) / 2;
      } else {
        const double d = xc - xp;
        // Limits a leap caused by a nearly flat formula to about a hundred times the last step.
        // After a step of 0.5 the next may move at most 51.
        const double limit = 100 * std::max(std::fabs(d), 2.2250738585072014e-308) + 1;
        if (!finite(fc)) {
          // Reached when neither of the last two points is usable, since a finite previous
          // residual would have set `midpoint_now`.
          x = (xp + xc) / 2;
        } else if (!finite(s)) {
          // With no slope to follow, carry on in the same direction by twice the last step: from 0
          // and 1 to 3.
          x = xc + 2 * d;
        } else if (std::fabs(s - xc) > limit) {
          x = xc + std::copysign(limit, s - xc);
        } else {
          x = s;
        }
      }
    }
    if (!finite(x)) break;
    const double f = residual(x);
    if (finite(f) && (!finite(best_f) || std::fabs(f) < std::fabs(best_f))) best_x = x, best_f = f;
    if (bracketed && !midpoint_now) {
      const double w = std::fabs(ax - bx);
      if (finite(f)) {
        // Replacing the end whose sign matches keeps the two ends on opposite sides of zero. With
        // residuals -1 at 2 and 4 at 5, a trial at 3 giving -0.5 moves the lower end to 3.
        if (negative(f) == negative(af)) {
          ax = x, af = f;
        } else {
          bx = x, bf = f;
        }
      } else if (std::fabs(bf) > std::fabs(af)) {
        bx = x;
      } else {
        ax = x;
      }
      const double w2 = std::fabs(ax - bx);
      // Counts trials that fail to halve the bracket. Widths 8, 7 and 6 make two stalls, so the
      // next trial is the midpoint, and the width of 3 resets the count.
      stalls = w2 > w / 2 ? stalls + 1 : 0;
      // The ends are now as close as doubles of their size can usefully be told apart; around one
      // million that is a width of roughly 4e-10. This exit skips the shared counter below, so the
      // trial is counted here.
      if ((std::max(std::fabs(ax), std::fabs(bx)) + 1) * 2.220446049250313e-16 >= w2) {
        ++trials;
        break;
      }
    }
    ++trials;
    // The secant uses the last two trials, which aren't necessarily the bracket's ends, so this
    // shift happens in both phases.
    xp = xc, fp = fc, xc = x, fc = f;
    if (trials >= budget) break;
  }
  return outcome();
}

CommandResult goal_seek_command(EngineState& state, const JsonValue& params) {
  auto set = param_cell_ref(state, params, "set", kGoalSeek);
  if (!set) return std::unexpected(set.error());
  auto changing = param_cell_ref(state, params, "changing", kGoalSeek);
  if (!changing) return std::unexpected(changing.error());
  std::optional<double> target = param_number(params, "to");
  if (!target) {
    // The goal may also arrive as text, so " 12 " is accepted when it parses as a number.
    if (auto text = param_str(params, "to")) target = parse_number_text(trim_unicode(*text));
  }
  if (!target || !finite(*target)) return invalid_params(kGoalSeek, "`to` must be a number");
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;

  const Sheet* set_sheet = book.sheet(set->sheet);
  const CellPtr set_cell = set_sheet ? set_sheet->cell_at(set->cell.row, set->cell.col) : nullptr;
  if (set_cell == nullptr || !set_cell->formula) return command_message("Cell must contain a formula.");
  const Sheet* changing_sheet = book.sheet(changing->sheet);
  const CellPtr changing_cell = changing_sheet ? changing_sheet->cell_at(changing->cell.row, changing->cell.col) : nullptr;
  // A missing changing cell is allowed, as is one holding text; the search then starts from 0.
  if (changing_cell != nullptr && changing_cell->formula) return command_message("Cell must contain a value.");

  const double start = changing_cell != nullptr && changing_cell->value.is_number() ? changing_cell->value.as_number() : 0;
  const double max_change = book.calc.max_change;
  // A Maximum Change that is zero, negative or not finite would make a poor stopping test, so
  // 0.001 takes its place.
  const double tol = finite(max_change) && max_change > 0 ? max_change : 0.001;
  const uint32_t budget = std::min(book.calc.max_iterations, kMaxGoalSeekTrials);

  WhatIfContext context = WhatIfContext::from_window(*window);
  const CellKey input_key{changing->sheet, changing->cell.row, changing->cell.col};
  const CellKey result_key{set->sheet, set->cell.row, set->cell.col};
  const double goal = *target;
  // The distance of the result from the goal for one trial value. Text, an error or a blank result
  // gives NaN, which the search treats as an unusable point.
  auto residual = [&](double x) {
    const TrialInput in{input_key, Value::number(x == 0 ? 0.0 : x)};
    const std::vector<Value> v = evaluate_with_inputs(context, std::span(&in, 1), std::span(&result_key, 1));
    return v.front().is_number() ? v.front().as_number() - goal : std::numeric_limits<double>::quiet_NaN();
  };
  const GoalSeekOutcome outcome = goal_seek_search(start, tol, budget, residual);
  const double written = outcome.value == 0 ? 0.0 : outcome.value;

  // The best value found is written even if the search didn't converge; callers must look at
  // `converged` to tell. All trials are over by now, so the workbook gets a single edit.
  auto edited = run_edit(state, [&](EditSession& session) -> CommandResult {
    put_number(session, *changing, written);
    return JsonValue();
  });
  if (!edited) return edited;
  // Looked up again after the edit, so `result` is what the set cell now holds in the workbook,
  // not the last trial's figure.
  const Sheet* after = state.active_window()->workbook->sheet(set->sheet);
  const Value result = after ? after->value_at(set->cell.row, set->cell.col) : Value();
  return JsonValue{{"converged", outcome.converged},
                   {"iterations", outcome.iterations},
                   {"result", result_value_to_json(result)},
                   {"value", written}};
}

CommandResult data_table_command(EngineState& state, const JsonValue& params) {
  auto table = param_range_ref(state, params, "range", kDataTable);
  if (!table) return std::unexpected(table.error());
  std::optional<TargetCell> row_input, column_input;
  // Both keys go through the same steps. A missing or empty text leaves its slot unset, and which
  // slots are set later selects the kind of table.
  for (auto [key, slot] : {std::pair{"rowInput", &row_input}, std::pair{"columnInput", &column_input}}) {
    const std::optional<std::string_view> text = param_str(params, key);
    if (!text || text->empty()) continue;
    auto cell = param_cell_ref(state, params, key, kDataTable);
    if (!cell) return std::unexpected(cell.error());
    *slot = *cell;
  }
  if (!row_input && !column_input) return invalid_params(kDataTable, "give `rowInput`, `columnInput` or both");
  const RangeRef r = table->range;
  // The first row and column hold inputs and formulas, so a body needs at least one more of each.
  // For D2:F6 the body is 4 by 2, or 8 cells.
  if (r.rows() < 2 || r.cols() < 2) {
    return invalid_params(kDataTable, "the table needs at least two rows and two columns");
  }
  const uint64_t body_cells = (r.rows() - 1) * (r.cols() - 1);
  if (body_cells > kMaxDataTableCells) {
    return invalid_params(kDataTable, "the table body is too large (100000 cells max)");
  }
  for (const std::optional<TargetCell>& in : {row_input, column_input}) {
    // An input cell on the table's own edge or body is refused, since the table reads its values
    // from the edges and writes over the body. The same address on another sheet is fine.
    if (in && in->sheet == table->sheet && r.contains(in->cell)) {
      return command_message("Input cell reference is not valid.");
    }
  }
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Sheet* sheet = window->workbook->sheet(table->sheet);
  if (sheet == nullptr) return no_workbook();

  const std::size_t s = table->sheet;
  const uint32_t r1 = r.start.row, r2 = r.end.row, c1 = r.start.col, c2 = r.end.col;
  auto key_of = [](const TargetCell& c) { return CellKey{c.sheet, c.cell.row, c.cell.col}; };
  struct BodyResult {
    uint32_t row, col;
    Value value;
  };
  std::vector<BodyResult> body;
  body.reserve(body_cells);
  // One context serves all the trials. The inputs are passed in the same order each time, so the
  // closure worked out for one cell can be reused for the next.
  WhatIfContext context = WhatIfContext::from_window(*window);
  std::string mode;
  std::vector<CellKey> results;
  if (row_input && column_input) {
    mode = "twoVariable";
    const CellKey corner{s, r1, c1};
    for (uint32_t row = r1 + 1; row <= r2; ++row) {
      const Value down = sheet->value_at(row, c1);
      for (uint32_t col = c1 + 1; col <= c2; ++col) {
        // Top row values go into the row input and left column values into the column input. In
        // D2:F4, cell E3 shows the corner formula D2 with E2 and D3 substituted. Edge values are
        // read from the real sheet, so trials don't alter them.
        const TrialInput inputs[2] = {{key_of(*row_input), sheet->value_at(r1, col)}, {key_of(*column_input), down}};
        std::vector<Value> v = evaluate_with_inputs(context, inputs, std::span(&corner, 1));
        body.push_back({row, col, std::move(v.front())});
      }
    }
  } else if (column_input) {
    mode = "column";
    // One trial per row fills that whole row: the formulas across the top are the results, and
    // result k belongs to column c1 + 1 + k.
    for (uint32_t col = c1 + 1; col <= c2; ++col) results.push_back({s, r1, col});
    for (uint32_t row = r1 + 1; row <= r2; ++row) {
      const TrialInput in{key_of(*column_input), sheet->value_at(row, c1)};
      std::vector<Value> v = evaluate_with_inputs(context, std::span(&in, 1), results);
      for (std::size_t k = 0; k < v.size(); ++k) body.push_back({row, c1 + 1 + uint32_t(k), std::move(v[k])});
    }
  } else {
    mode = "row";
    // The mirror image: formulas run down the first column, and each trial fills one column of the
    // body.
    for (uint32_t row = r1 + 1; row <= r2; ++row) results.push_back({s, row, c1});
    for (uint32_t col = c1 + 1; col <= c2; ++col) {
      const TrialInput in{key_of(*row_input), sheet->value_at(r1, col)};
      std::vector<Value> v = evaluate_with_inputs(context, std::span(&in, 1), results);
      for (std::size_t k = 0; k < v.size(); ++k) body.push_back({r1 + 1 + uint32_t(k), col, std::move(v[k])});
    }
  }
  const RangeRef body_range = RangeRef::from_corners(r1 + 1, c1 + 1, r2, c2);
  // Nothing is written until all trials are done, so the body appears as one edit. Cells keep the
  // style that applies to them and receive plain values, not formulas.
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* out = session.sheet_mut(s);
    if (out == nullptr) return no_workbook();
    session.changed_cells.reserve(body.size());
    for (BodyResult& b : body) {
      const StyleId style = out->style_id_at(b.row, b.col);
      session.put_cell(s, b.row, b.col, Cell::from_value(std::move(b.value), style));
    }
    return JsonValue{{"cells", body.size()}, {"mode", mode}, {"range", body_range.to_a1()}, {"static", true}};
  });
}

}  // namespace tavix
