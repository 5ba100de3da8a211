// The Solver's model: reading it from the command's parameters, saving it
// as hidden sheet-level names and reading those back, and the bounds and
// sheet constraints the methods work with.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sheet/core/input.h"
#include "common/text/split.h"
#include "sheet/core/text.h"
#include "sheet/engine/constraint_text.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/detail/names.h"
#include "sheet/engine/detail/data_helpers.h"
#include "sheet/engine/cmd/sheet_filters.h"
#include "sheet/engine/cmd/solver.h"
#include "sheet/engine/params.h"
#include "sheet/engine/pivot_shared.h"

namespace tavix {

namespace {

// Goes into the errors for malformed parameters, made by invalid_params. Problems with the model
// itself, such as an objective without a formula, use command_message instead.
constexpr std::string_view kId = "data.solver";
// Stands for a missing bound, so std::max and std::min can merge real limits into it without a
// special case.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Pieces of a comma-separated list, trimmed, empty ones dropped.
std::vector<std::string_view> list_pieces(std::string_view text) {
  // The pieces are views into the argument, so its characters must outlive the result. Dropping
  // blanks lets a doubled or trailing comma pass: "B2,,B4," gives B2 and B4. A blank text gives an
  // empty list, which parse_cell_list turns into an error.
  std::vector<std::string_view> out;
  for (std::string_view raw : split_at(text, ',')) {
    const std::string_view piece = trim_unicode(raw);
    if (!piece.empty()) out.push_back(piece);
  }
  return out;
}

// A JSON number, or a JSON string that reads as a finite number.
std::optional<double> number_or_text(const JsonValue& params, std::string_view key) {
  // A number that isn't finite ends the lookup here and doesn't fall through to the string case.
  if (auto n = param_number(params, key)) return std::isfinite(*n) ? n : std::nullopt;
  if (auto s = param_str(params, key)) {
    auto n = parse_number_text(trim_unicode(*s));
    // read_evolutionary_options clamps the result and may cast it to an unsigned integer. That
    // cast has no defined result for NaN, so such values must be stopped here.
    if (n && std::isfinite(*n)) return n;
  }
  return std::nullopt;
}

// The first of the keys that holds a JSON string.
std::optional<std::string_view> first_string(const JsonValue& params, std::initializer_list<std::string_view> keys) {
  // The order of the keys is their priority: with lhs, cell and range, a string under lhs hides
  // one under cell.
  for (std::string_view k : keys) {
    if (auto s = param_str(params, k)) return s;
  }
  return std::nullopt;
}

// Without a format argument std::to_chars writes the shortest text that reads back as the same
// double, and it may use an exponent. This serves a constraint's right side that arrives as a JSON
// number; plain_number_text is the form without exponents.
std::string shortest_text(double x) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

// The list's references with the model sheet's name, absolute.
std::string saved_reference_formula(std::string_view sheet_name, std::string_view list) {
  std::string out;
  // Pieces that aren't references are dropped by solver_range_list, so the result can be empty.
  // The comma test looks at the output so far, which keeps a dropped first piece from leaving a
  // leading comma.
  for (const std::string& reference : solver_range_list(list, sheet_name)) {
    if (!out.empty()) out += ',';
    out += reference;
  }
  return out;
}

}  // namespace

// Rewrites one piece as an absolute reference on the given sheet. A sheet prefix in the piece is
// split off and discarded, so it must already be known to mean the same sheet; read_solver_model
// and parse_solver_constraint check that for the model's texts. On a sheet named Data, B2:B4
// becomes Data!$B$2:$B$4. Returns nothing when the remainder isn't a range.
std::optional<std::string> solver_reference_text(std::string_view sheet_name, std::string_view piece) {
  const SheetReference parts = split_sheet_reference(trim_unicode(piece));
  const std::optional<RangeRef> r = parse_range_ref(trim_unicode(parts.rest));
  if (!r) return std::nullopt;
  std::string out = quote_name_if_needed(sheet_name) + "!" + absolute_cell_address(r->start.row, r->start.col);
  // A range of one cell is written as a single address, so B2:B2 ends in $B$2.
  if (r->start != r->end) out += ":" + absolute_cell_address(r->end.row, r->end.col);
  return out;
}

// Keeps the order and the repeats of the pieces and skips unreadable ones silently, unlike
// parse_cell_list, which rejects the whole text.
std::vector<std::string> solver_range_list(std::string_view text, std::string_view sheet_name) {
  std::vector<std::string> out;
  for (std::string_view piece : list_pieces(text))
    if (std::optional<std::string> reference = solver_reference_text(sheet_name, piece)) out.push_back(std::move(*reference));
  return out;
}

// Writes fixed notation, so saved names and report headings hold digits rather than an exponent:
// 1e21 gives a 1 followed by 21 zeros.
std::string plain_number_text(double x) {
  // Also catches negative zero, which to_chars would write as -0.
  if (x == 0) return "0";
  // Fixed notation can need more than 300 characters: the largest doubles have 309 digits before
  // the point, and the smallest have over 320 places after it. to_chars doesn't grow the buffer,
  // so the size has to cover both.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// Expands a reference list into single cells, in list order and row by row within a range. The
// first piece fixes the sheet and later pieces must resolve to the same one. A piece without a
// sheet name means default_sheet, not the sheet of the piece before it, so "Other!A1,B1" fails
// unless Other is the default. One bad piece fails the whole text. Repeated cells are kept and
// count towards the limit.
std::expected<SolverCellList, std::string> parse_cell_list(const Workbook& workbook, std::string_view text,
                                                          std::size_t default_sheet, std::size_t limit) {
  SolverCellList out{default_sheet, {}};
  bool first = true;
  const std::string too_many = "too many cells (at most " + std::to_string(limit) + ")";
  for (std::string_view piece : list_pieces(text)) {
    const SheetReference parts = split_sheet_reference(piece);
    std::size_t sheet = default_sheet;
    if (parts.sheet) {
      auto index = workbook.sheet_index(*parts.sheet);
      if (!index) return std::unexpected("no sheet named `" + *parts.sheet + "`");
      sheet = *index;
    }
    if (first) {
      out.sheet = sheet;
      first = false;
    } else if (sheet != out.sheet) {
      return std::unexpected(std::string("all cells of a reference must be on one sheet"));
    }
    const std::optional<RangeRef> r = parse_range_ref(trim_unicode(parts.rest));
    if (!r) return std::unexpected("not a reference: `" + std::string(piece) + "`");
    const uint64_t count = r->rows() * r->cols();
    // The size is tested before the loops add cells, so a reference to whole columns is refused
    // without filling memory. The first test stops a single large range, the second the running
    // total: with a limit of 200, 150 cells followed by 60 more fail at 210.
    if (count > limit || count + out.cells.size() > limit) return std::unexpected(too_many);
    for (uint32_t row = r->start.row; row <= r->end.row; ++row) {
      for (uint32_t col = r->start.col; col <= r->end.col; ++col) out.cells.push_back({row, col});
    }
  }
  // A text of blanks and commas gets this far without an error. Refusing it lets callers rely on
  // at least one cell in a successful result.
  if (out.cells.empty()) return std::unexpected("not a reference: `" + std::string(text) + "`");
  return out;
}

// Lowering ASCII letters leaves the bytes of the two non-ASCII signs alone, so they compare
// directly. The signs that constraint_text_sides looks for must be accepted here as well, because
// parse_solver_constraint dereferences the result for them without a test.
std::optional<ConstraintRelation> parse_constraint_relation(std::string_view text) {
  const std::string t = ascii_lower(trim_unicode(text));
  if (t == "<=" || t == "=<" || t == "le" || t == "\u2264") return ConstraintRelation::Le;
  if (t == "=" || t == "==" || t == "eq") return ConstraintRelation::Eq;
  if (t == ">=" || t == "=>" || t == "ge" || t == "\u2265") return ConstraintRelation::Ge;
  if (t == "int" || t == "integer") return ConstraintRelation::Int;
  if (t == "bin" || t == "binary") return ConstraintRelation::Bin;
  return std::nullopt;
}

// Splits at the first sign from the list that occurs in the text, so list order decides before
// position does. The bare equals sign comes last: in "B5<=10" a search for it alone would leave
// "B5<" as the left side. The two sides are trimmed views into the text and may be empty; whether
// they are references is tested later.
std::optional<ConstraintTextSides> constraint_text_sides(std::string_view text) {
  for (std::string_view op : {"<=", ">=", "=<", "=>", "\u2264", "\u2265", "=="})
    if (const std::size_t at = text.find(op); at != std::string_view::npos)
      return ConstraintTextSides{trim_unicode(text.substr(0, at)), op, trim_unicode(text.substr(at + op.size()))};
  if (const std::size_t at = text.find('='); at != std::string_view::npos)
    return ConstraintTextSides{trim_unicode(text.substr(0, at)), "=", trim_unicode(text.substr(at + 1))};
  return std::nullopt;
}

// Turns a JSON string or object into one constraint. Both forms are first reduced to a left text,
// a relation and a raw right value, and the checks after that are shared. The cells of both sides
// must lie on the given sheet. The texts are stored beside the parsed cells because
// write_saved_solver_model and solver_model_to_params write from them.
std::expected<ModelConstraint, std::string> parse_solver_constraint(const Workbook& workbook, std::size_t sheet,
                                                                   const JsonValue& value) {
  ModelConstraint c;
  JsonValue rhs_value;  // the right side: a string, a number, or anything else
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (const std::optional<ConstraintTextSides> sides = constraint_text_sides(text)) {
      c.lhs_text = std::string(sides->lhs);
      rhs_value = std::string(sides->rhs);
      c.relation = *parse_constraint_relation(sides->relation);
    } else {
      const std::string_view trimmed = trim_unicode(text);
      const std::string lowered = ascii_lower(trimmed);
      // The length of the type word, with zero meaning none was found. Lowering ASCII letters
      // keeps the length, so the cut fits the original spelling: "B2:B4 INT" loses 3 characters
      // and leaves B2:B4 after the trim.
      std::size_t cut = 0;
      if (lowered.ends_with("integer")) {
        c.relation = ConstraintRelation::Int, cut = 7;
      } else if (lowered.ends_with("binary")) {
        c.relation = ConstraintRelation::Bin, cut = 6;
      } else if (lowered.ends_with("int")) {
        c.relation = ConstraintRelation::Int, cut = 3;
      } else if (lowered.ends_with("bin")) {
        c.relation = ConstraintRelation::Bin, cut = 3;
      }
      c.lhs_text = cut ? std::string(trim_unicode(trimmed.substr(0, trimmed.size() - cut))) : std::string();
      // A type word with nothing before it, such as "int" alone, is refused as well.
      if (cut == 0 || c.lhs_text.empty()) return invalid_params(kId, "not a constraint: `" + text + "`");
    }
  } else if (value.is_object()) {
    // A missing left side becomes an empty text, which parse_cell_list rejects further down.
    c.lhs_text = std::string(first_string(value, {"lhs", "cell", "range"}).value_or(""));
    const std::string_view op = first_string(value, {"op", "relation"}).value_or("");
    auto relation = parse_constraint_relation(op);
    if (!relation) return invalid_params(kId, "unknown constraint relation `" + std::string(op) + "`");
    c.relation = *relation;
    // The right value is only stored here. It is judged after the integer and binary relations
    // have returned, so those ignore it.
    if (const JsonValue* r = param_value(value, "rhs")) {
      rhs_value = *r;
    } else if (const JsonValue* v = param_value(value, "value")) {
      rhs_value = *v;
    }
  } else {
    return invalid_params(kId, "a constraint is a string like \"B5 <= 10\" or {lhs, op, rhs}");
  }
  // The sheet is passed as the default, so an unqualified B5 is read on the objective's sheet even
  // when another sheet is active.
  auto lhs = parse_cell_list(workbook, c.lhs_text, sheet, kMaxSolverConstraints);
  if (!lhs) return invalid_params(kId, lhs.error());
  if (lhs->sheet != sheet) return command_message("Constraint cells must be on the objective cell's sheet.");
  c.lhs_cells = std::move(lhs->cells);
  // These relations are complete without a right side, so rhs and rhs_text keep their initial
  // state.
  if (c.relation == ConstraintRelation::Int || c.relation == ConstraintRelation::Bin) return c;
  if (rhs_value.is_number()) {
    const double x = rhs_value.get<double>();
    if (!std::isfinite(x)) return invalid_params(kId, "the constraint's right side must be a number");
    c.rhs = {ConstraintRhs::Kind::Constant, x, {}};
    c.rhs_text = shortest_text(x);
    return c;
  }
  if (!rhs_value.is_string()) return invalid_params(kId, "missing the constraint's right side");
  // Leading equals signs are dropped so that a right side written like a formula, such as "= C1",
  // reads as C1. The second trim removes the space that followed the sign.
  std::string_view text = trim_unicode(rhs_value.get_ref<const std::string&>());
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  text = trim_unicode(text);
  // A constant given as text keeps its own spelling, whereas a JSON number above gets its text
  // from shortest_text.
  if (auto n = parse_number_text(text); n && std::isfinite(*n)) {
    c.rhs = {ConstraintRhs::Kind::Constant, *n, {}};
    c.rhs_text = std::string(text);
    return c;
  }
  auto rhs = parse_cell_list(workbook, text, sheet, kMaxSolverConstraints);
  if (!rhs) return invalid_params(kId, rhs.error());
  if (rhs->sheet != sheet) return command_message("Constraint cells must be on the objective cell's sheet.");
  // Cells pair up by position, or one right cell serves the whole left side: B2:B4 <= C2:C4 gives
  // three pairs, and B2:B4 <= C2 compares three cells with C2. Counts are compared, not shapes, so
  // a row may face a column. build_solver_bounds and the Answer report rely on this rule.
  if (rhs->cells.size() != 1 && rhs->cells.size() != c.lhs_cells.size()) {
    return command_message("The constraint's two sides must be the same size (or the right side one cell).");
  }
  c.rhs = {ConstraintRhs::Kind::Cells, 0, std::move(rhs->cells)};
  c.rhs_text = std::string(text);
  return c;
}

// Values outside a range are moved to its edge rather than refused, and a missing or unreadable
// one leaves the field's default. The clamp comes before the cast, so a populationSize of 5
// becomes 10 and 50.9 becomes 50.
EvolutionaryOptions read_evolutionary_options(const JsonValue& params) {
  EvolutionaryOptions o;
  auto unsigned_option = [&](std::string_view key, uint64_t& field, double lo, double hi) {
    if (auto n = number_or_text(params, key)) field = static_cast<uint64_t>(std::clamp(*n, lo, hi));
  };
  auto real_option = [&](std::string_view key, double& field, double lo, double hi) {
    if (auto n = number_or_text(params, key)) field = std::clamp(*n, lo, hi);
  };
  unsigned_option("populationSize", o.population_size, 10, 1000);
  real_option("mutationRate", o.mutation_rate, 0, 1);
  unsigned_option("randomSeed", o.random_seed, 0, 4294967295.0);
  real_option("convergence", o.convergence, 0, 1);
  unsigned_option("generationsWithoutImprovement", o.generations_without_improvement, 1, 100000);
  o.require_bounds = param_bool(params, "requireBounds").value_or(true);
  return o;
}

// Reads and checks the model in an order that later steps depend on. The objective comes first
// because its sheet is the default for the variables and constraints. The variables come before
// the constraints because integer and binary constraints must name variable cells. The first
// failure ends the reading with its message.
std::expected<SolverModel, std::string> read_solver_model(const EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;
  SolverModel m;
  const std::string_view objective = first_string(params, {"objective", "setObjective", "set"}).value_or("");
  // The limit of 1 makes a larger range fail in the parser, and its message is replaced by the
  // plainer one below. An unqualified objective is looked up on the active sheet.
  auto objective_cells = parse_cell_list(book, objective, book.active_sheet, 1);
  if (!objective_cells || objective_cells->cells.size() != 1) {
    return command_message("The objective must be a single cell.");
  }
  m.sheet = objective_cells->sheet;
  m.objective = objective_cells->cells.front();
  const Sheet* sheet = book.sheet(m.sheet);
  // A missing sheet gives a null cell and so the error below, which is why the sheet can be
  // dereferenced later without another test.
  const CellPtr objective_cell = sheet ? sheet->cell_at(m.objective.row, m.objective.col) : nullptr;
  if (objective_cell == nullptr || !objective_cell->formula) {
    return command_message("The objective cell must contain a formula.");
  }

  const std::string goal = ascii_lower(first_string(params, {"goal", "to"}).value_or("max"));
  if (goal == "max" || goal == "maximum" || goal == "maximize") {
    m.goal.kind = SolverGoalKind::Max;
  } else if (goal == "min" || goal == "minimum" || goal == "minimize") {
    m.goal.kind = SolverGoalKind::Min;
  } else if (goal == "value" || goal == "valueof" || goal == "value of") {
    m.goal.kind = SolverGoalKind::ValueOf;
    std::optional<double> target = solver_goal_value(param_number(params, "value"), params);
    if (!target || !std::isfinite(*target)) return invalid_params(kId, "goal `value` needs a number in `value`");
    m.goal.target = *target;
  } else {
    return invalid_params(kId, "unknown goal `" + goal + "` (max, min or value)");
  }

  // The text is kept as given for saving and for solver_model_to_params, while the cell list below
  // is what the bounds and reports work from.
  m.variables_text = std::string(first_string(params, {"variables", "changing", "byChanging"}).value_or(""));
  auto variables = parse_cell_list(book, m.variables_text, m.sheet, kMaxSolverVariables);
  if (!variables) {
    // Failures are told apart by how the parser's message begins, so the wording of the limit
    // error in parse_cell_list is part of this test.
    if (variables.error().starts_with("too many")) return command_message("Too many variable cells (at most 200).");
    return command_message("The variable cells must be a reference like B2:B4.");
  }
  if (variables->sheet != m.sheet) return command_message("The variable cells must be on the objective cell's sheet.");
  // Overlapping ranges would make one cell two unknowns, so repeats are dropped and the first
  // position kept: B2:B4,B3 gives B2, B3, B4. A cell's position in this list is its index in the
  // bounds and in the report values.
  for (const CellRef& c : variables->cells) {
    if (std::find(m.variable_cells.begin(), m.variable_cells.end(), c) == m.variable_cells.end()) {
      m.variable_cells.push_back(c);
    }
  }
  if (first_formula_cell(*sheet, m.variable_cells)) {
    return command_message("Variable cells must hold constants, not formulas.");
  }

  if (const JsonValue* list = param_value(params, "constraints")) {
    if (!list->is_array()) return invalid_params(kId, "`constraints` must be an array");
    if (list->size() > kMaxSolverConstraints) return command_message("Too many constraints (at most 1000).");
    std::size_t total = 0;
    for (const JsonValue& item : *list) {
      auto c = parse_solver_constraint(book, m.sheet, item);
      if (!c) return std::unexpected(c.error());
      // The earlier test counts entries, this one counts left cells, since one entry can cover a
      // range. With the 1000 named in the messages, two entries of 600 cells pass the first test
      // and fail here.
      total += c->lhs_cells.size();
      if (total > kMaxSolverConstraints) return command_message("Too many constraints (at most 1000 cells).");
      // build_solver_bounds passes over integer and binary marks on cells that aren't variables,
      // so without this refusal such a constraint would have no effect and give no message.
      if (c->relation == ConstraintRelation::Int || c->relation == ConstraintRelation::Bin) {
        for (const CellRef& cell : c->lhs_cells) {
          if (std::find(m.variable_cells.begin(), m.variable_cells.end(), cell) == m.variable_cells.end()) {
            return command_message("Integer and binary constraints must be on variable cells.");
          }
        }
      }
      m.constraints.push_back(std::move(*c));
    }
  }
  m.non_negative = param_bool(params, "nonNegative").value_or(true);

  std::string method;
  // Spaces, underscores and hyphens are removed, so "GRG Nonlinear", "grg_nonlinear" and
  // "grg-nonlinear" all compare as grgnonlinear. The error message below shows this reduced form.
  for (char ch : ascii_lower(first_string(params, {"method"}).value_or("grg"))) {
    if (ch != ' ' && ch != '_' && ch != '-') method += ch;
  }
  if (method == "simplex" || method == "simplexlp" || method == "lp" || method == "linear") {
    m.method = SolverMethod::Simplex;
  } else if (method == "grg" || method == "grgnonlinear" || method == "nonlinear") {
    m.method = SolverMethod::Grg;
  } else if (method == "evolutionary" || method == "evo" || method == "genetic") {
    m.method = SolverMethod::Evolutionary;
  } else {
    return invalid_params(kId, "unknown method `" + method + "` (grg, simplex or evolutionary)");
  }
  m.evolutionary = read_evolutionary_options(params);
  return m;
}

// Names a cell by the nearest text to its left in the row and the nearest text above it in the
// column, stepping over numbers and blank text. With Profit on the left and Total above, the
// result is "Profit Total". One text is used alone, and none gives an empty string. The search
// runs to the edge of the sheet, so the text can be far away.
std::string cell_label(const Sheet& sheet, uint32_t row, uint32_t col) {
  auto label_at = [&](uint32_t r, uint32_t c) -> std::optional<std::string> {
    const Value v = sheet.value_at(r, c);
    if (v.is_text() && !trim_unicode(v.as_text()).empty()) return std::string(v.as_text());
    return std::nullopt;
  };
  std::optional<std::string> left, up;
  // The test reads the counter before lowering it, so the first column looked at is col - 1 and
  // the loop ends after column 0. For a cell in column 0 the body doesn't run.
  for (uint32_t c = col; c-- > 0 && !left;) left = label_at(row, c);
  for (uint32_t r = row; r-- > 0 && !up;) up = label_at(r, col);
  if (left && up) return *left + " " + *up;
  return left ? *left : up.value_or("");
}

// --- the saved model

void write_saved_solver_model(Workbook& workbook, const SolverModel& model) {
  const Sheet* sheet = workbook.sheet(model.sheet);
  if (sheet == nullptr) return;
  const std::string sheet_name = sheet->name;
  std::vector<DefinedName>& names = workbook.names.mut();
  // Removal must come before the first put, which appends without looking for an existing entry.
  // Two entries of one name would be ambiguous, as read_saved_solver_params takes the first it
  // meets.
  remove_solver_names(names, model.sheet);
  auto put = [&](std::string name, std::string formula) {
    names.push_back(DefinedName{std::move(name), uint64_t(model.sheet), std::move(formula), "", true});
  };
  const SolverGoalKind goal = model.goal.kind;
  put("solver_opt", saved_reference_formula(sheet_name, model.objective.to_a1()));
  // This code and the ones below are a format shared with read_saved_solver_params, so a change in
  // one place needs the same change in the other.
  put("solver_typ", goal == SolverGoalKind::Max ? "1" : goal == SolverGoalKind::Min ? "2" : "3");
  put("solver_val", plain_number_text(goal == SolverGoalKind::ValueOf ? model.goal.target : 0));
  put("solver_adj", saved_reference_formula(sheet_name, model.variables_text));
  for (std::size_t i = 0; i < model.constraints.size(); ++i) {
    const ModelConstraint& c = model.constraints[i];
    // Numbering starts at 1 and has no gaps up to solver_num, which is how the reader finds the
    // entries.
    const std::string n = std::to_string(i + 1);
    put("solver_lhs" + n, saved_reference_formula(sheet_name, c.lhs_text));
    // Indexed by the enum's numeric value, so reordering ConstraintRelation would change the codes
    // that get saved.
    const char* codes[] = {"1", "2", "3", "4", "5"};  // Le, Eq, Ge, Int, Bin
    put("solver_rel" + n, codes[static_cast<int>(c.relation)]);
    std::string rhs;
    switch (c.relation) {
      case ConstraintRelation::Int: rhs = "\"integer\""; break;
      case ConstraintRelation::Bin: rhs = "\"binary\""; break;
      default:
        rhs = c.rhs.kind == ConstraintRhs::Kind::Constant ? plain_number_text(c.rhs.constant)
                                                          : saved_reference_formula(sheet_name, c.rhs_text);
    }
    put("solver_rhs" + n, std::move(rhs));
  }
  put("solver_num", std::to_string(model.constraints.size()));
  put("solver_neg", model.non_negative ? "1" : "2");
  put("solver_eng", model.method == SolverMethod::Grg ? "1" : model.method == SolverMethod::Simplex ? "2" : "3");
  // For the other methods these names are absent; the reader then leaves the keys out, and
  // read_evolutionary_options supplies the defaults.
  if (model.method == SolverMethod::Evolutionary) {
    put("solver_ssz", std::to_string(model.evolutionary.population_size));
    put("solver_mrt", plain_number_text(model.evolutionary.mutation_rate));
    put("solver_rsd", std::to_string(model.evolutionary.random_seed));
    put("solver_rbv", model.evolutionary.require_bounds ? "1" : "2");
  }
  put("solver_ver", "3");
}

// Rebuilds command parameters rather than a SolverModel, so saved settings pass through
// read_solver_model and its checks like typed ones. Without a usable solver_opt there is no saved
// model and nothing is returned. Other missing names fall back to defaults such as max, grg and
// non-negative.
std::optional<JsonValue> read_saved_solver_params(const std::vector<DefinedName>& names, std::size_t sheet) {
  auto setting = [&](const std::string& name) -> std::optional<std::string> {
    for (const DefinedName& n : names) {
      // Names without a scope are accepted too. The first match in list order wins, whether or not
      // it is scoped to the sheet.
      if ((!n.scope || *n.scope == sheet) && equals_ascii_caseless(n.name, name)) {
        std::string_view v = trim_unicode(n.formula);
        while (!v.empty() && v.front() == '=') v.remove_prefix(1);
        return std::string(v);
      }
    }
    return std::nullopt;
  };
  auto number = [](const std::optional<std::string>& s) -> std::optional<double> {
    if (!s) return std::nullopt;
    auto n = parse_number_text(trim_unicode(*s));
    return n && std::isfinite(*n) ? n : std::nullopt;
  };
  auto code = [&](const char* name) { return std::string(trim_unicode(setting(name).value_or(""))); };
  const std::optional<std::string> opt = setting("solver_opt");
  if (!opt || normalise_reference_list(*opt).empty()) return std::nullopt;
  JsonValue p = JsonValue::object();
  p["objective"] = normalise_reference_list(*opt);
  const std::string typ = code("solver_typ");
  p["goal"] = typ == "3" ? "value" : typ == "2" ? "min" : "max";
  p["value"] = number(setting("solver_val")).value_or(0);
  // The saved count drives the loop below, so it is first held between 0 and 1000. A count of 2.7
  // gives two passes, and a negative or unreadable one gives none.
  const double count = std::clamp(number(setting("solver_num")).value_or(0), 0.0, 1000.0);
  JsonValue constraints = JsonValue::array();
  for (uint64_t i = 1; i <= uint64_t(count); ++i) {
    const std::string n = std::to_string(i);
    const std::optional<std::string> lhs = setting("solver_lhs" + n);
    const std::string rel = std::string(trim_unicode(setting("solver_rel" + n).value_or("")));
    // An entry with no left side, or with a code other than one digit from 1 to 5, is skipped and
    // the remaining entries still load.
    if (!lhs || rel.size() != 1 || rel[0] < '1' || rel[0] > '5') continue;
    const std::string left = normalise_reference_list(*lhs);
    if (rel == "4" || rel == "5") {
      // Produces the string form that parse_solver_constraint reads: B2:B4 with code 4 becomes
      // "B2:B4 int". The saved right side isn't needed for these two codes.
      constraints.push_back(left + (rel == "4" ? " int" : " bin"));
      continue;
    }
    const std::string rhs_raw = setting("solver_rhs" + n).value_or("");
    // A numeric right side keeps its saved text, so its digits pass through unchanged; other text
    // is treated as references.
    const std::string right = number(rhs_raw) ? rhs_raw : normalise_reference_list(rhs_raw);
    constraints.push_back(left + (rel == "1" ? " <= " : rel == "2" ? " = " : " >= ") + right);
  }
  p["variables"] = normalise_reference_list(setting("solver_adj").value_or(""));
  p["constraints"] = std::move(constraints);
  p["nonNegative"] = code("solver_neg") != "2";
  const std::string eng = code("solver_eng");
  p["method"] = eng == "3" ? "evolutionary" : eng == "2" ? "simplex" : "grg";
  if (auto v = number(setting("solver_ssz"))) p["populationSize"] = *v;
  if (auto v = number(setting("solver_mrt"))) p["mutationRate"] = *v;
  if (auto v = number(setting("solver_rsd"))) p["randomSeed"] = *v;
  // Presence is tested first, because a missing name must leave the key out for the default to
  // apply.
  if (setting("solver_rbv")) p["requireBounds"] = code("solver_rbv") != "2";
  return p;
}

// Goes the opposite way to read_solver_model and gives parameters that it can read again.
// Constraints come out as strings built from the stored texts, even if they were given as objects.
JsonValue solver_model_to_params(const Workbook& workbook, const SolverModel& model) {
  const Sheet* sheet = workbook.sheet(model.sheet);
  JsonValue p = JsonValue::object();
  const SolverGoalKind goal = model.goal.kind;
  p["objective"] = quote_name_if_needed(sheet ? sheet->name : std::string()) + "!" + model.objective.to_a1();
  p["goal"] = goal == SolverGoalKind::Max ? "max" : goal == SolverGoalKind::Min ? "min" : "value";
  p["value"] = goal == SolverGoalKind::ValueOf ? model.goal.target : 0.0;
  p["variables"] = model.variables_text;
  JsonValue constraints = JsonValue::array();
  for (const ModelConstraint& c : model.constraints) {
    switch (c.relation) {
      case ConstraintRelation::Int: constraints.push_back(c.lhs_text + " int"); break;
      case ConstraintRelation::Bin: constraints.push_back(c.lhs_text + " bin"); break;
      case ConstraintRelation::Le: constraints.push_back(c.lhs_text + " <= " + c.rhs_text); break;
      case ConstraintRelation::Eq: constraints.push_back(c.lhs_text + " = " + c.rhs_text); break;
      case ConstraintRelation::Ge: constraints.push_back(c.lhs_text + " >= " + c.rhs_text); break;
    }
  }
  p["constraints"] = std::move(constraints);
  p["nonNegative"] = model.non_negative;
  p["method"] = model.method == SolverMethod::Simplex ? "simplex"
                : model.method == SolverMethod::Grg   ? "grg"
                                                      : "evolutionary";
  if (model.method == SolverMethod::Evolutionary) {
    const EvolutionaryOptions& e = model.evolutionary;
    p["populationSize"] = e.population_size;
    p["mutationRate"] = e.mutation_rate;
    p["randomSeed"] = e.random_seed;
    p["convergence"] = e.convergence;
    p["generationsWithoutImprovement"] = e.generations_without_improvement;
    p["requireBounds"] = e.require_bounds;
  }
  return p;
}

// Sorts the constraints into limits on single variables and general constraints. A constant set
// against a variable cell narrows that variable's bounds. A right side of cells, or a left cell
// that isn't a variable, gives one SolverConstraint per left cell. Bounds are indexed like
// variable_cells. They may cross: B2 >= 5 with B2 <= 3 leaves lower 5 above upper 3, and no error
// is raised here.
SolverBounds build_solver_bounds(const SolverModel& model) {
  const std::size_t n = model.variable_cells.size();
  SolverBounds b{std::vector<double>(n, -kInf), std::vector<double>(n, kInf), std::vector<uint8_t>(n, 0), {}};
  // Remembers that a lower limit was stated, even a negative one, so that the non-negative rule at
  // the end leaves it alone.
  std::vector<bool> has_lower(n, false);
  auto index_of = [&](const CellRef& c) -> std::optional<std::size_t> {
    auto it = std::find(model.variable_cells.begin(), model.variable_cells.end(), c);
    if (it == model.variable_cells.end()) return std::nullopt;
    return std::size_t(it - model.variable_cells.begin());
  };
  for (const ModelConstraint& c : model.constraints) {
    for (std::size_t j = 0; j < c.lhs_cells.size(); ++j) {
      const std::optional<std::size_t> i = index_of(c.lhs_cells[j]);
      if (c.relation == ConstraintRelation::Int || c.relation == ConstraintRelation::Bin) {
        if (!i) continue;
        b.integer[*i] = 1;
        if (c.relation == ConstraintRelation::Bin) {
          // Intersecting with 0 to 1 keeps tighter limits from other constraints, whatever their
          // order: a binary B2 with B2 <= 0 ends up as 0 to 0.
          b.lower[*i] = std::max(b.lower[*i], 0.0);
          b.upper[*i] = std::min(b.upper[*i], 1.0);
          has_lower[*i] = true;
        }
        continue;
      }
      const ConstraintOp op = c.relation == ConstraintRelation::Le   ? ConstraintOp::Le
                              : c.relation == ConstraintRelation::Ge ? ConstraintOp::Ge
                                                                     : ConstraintOp::Eq;
      if (c.rhs.kind == ConstraintRhs::Kind::Constant && i) {
        const double v = c.rhs.constant;
        // Equality passes both tests and sets both bounds: B2 = 7 gives lower 7 and upper 7.
        // Taking the minimum and maximum keeps the tightest of repeated limits.
        if (op != ConstraintOp::Ge) b.upper[*i] = std::min(b.upper[*i], v);
        if (op != ConstraintOp::Le) {
          b.lower[*i] = std::max(b.lower[*i], v);
          has_lower[*i] = true;
        }
        continue;
      }
      SolverConstraint s;
      s.lhs = c.lhs_cells[j];
      s.op = op;
      if (c.rhs.kind == ConstraintRhs::Kind::Constant) {
        s.rhs_constant = c.rhs.constant;
      } else if (!c.rhs.cells.empty()) {
        s.rhs_kind = 1;
        // The parser allows as many right cells as left cells, or just one. The fallback to the
        // first cell is what spreads that one over the whole left side.
        s.rhs_cell = j < c.rhs.cells.size() ? c.rhs.cells[j] : c.rhs.cells.front();
      }
      b.constraints.push_back(s);
    }
  }
  // Waits until the loop is done, because a stated lower limit may come from the last constraint.
  // B2 >= -5 keeps its -5, while a variable with just B2 <= 10 gets the range 0 to 10.
  if (model.non_negative) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!has_lower[i]) b.lower[i] = std::max(b.lower[i], 0.0);
    }
  }
  return b;
}

}  // namespace tavix
