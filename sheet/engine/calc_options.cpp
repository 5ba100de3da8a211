/*
 * Applies calculation settings, the show-formulas flag and prepared AutoSum entries to an edit
 * session. The `apply_` functions change only the session they are given, so a caller can run them
 * inside its own edit, as `calculation_options_command` does through `run_edit`. Settings that are
 * absent or unusable are skipped without an error, and the answer reports the values then in
 * force.
 */
#include "sheet/engine/detail/calc_options.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/json/enum_names.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr uint32_t kMaxIterationsCap = 32767;

// A JSON integer that is not negative. A number written with a fraction
// (100.0 included) is a float in the JSON value and does not count.
std::optional<uint64_t> non_negative_integer(const JsonValue* v) noexcept {
  if (v == nullptr) return std::nullopt;
  // The unsigned test comes first because values above the int64_t range fit only this form. The
  // signed branch serves integers stored as signed, and turns negative ones away.
  if (v->is_number_unsigned()) return v->get<uint64_t>();
  if (v->is_number_integer()) {
    const int64_t n = v->get<int64_t>();
    if (n >= 0) return uint64_t(n);
  }
  return std::nullopt;
}

}  // namespace

std::optional<CalcMode> calc_mode_from_param(std::string_view text) noexcept {
  return enum_from_command_word<CalcMode>(text);
}

JsonValue apply_calculation_options(EditSession& session, std::optional<CalcMode> mode, const JsonValue& params) {
  CalcSettings& calc = session.workbook.calc;
  const bool old_iterative = calc.iterative;
  const uint32_t old_max_iterations = calc.max_iterations;
  const double old_max_change = calc.max_change;

  if (mode) calc.mode = *mode;
  if (auto it = param_bool(params, "iterative")) calc.iterative = *it;
  if (auto n = non_negative_integer(param_value(params, "maxIterations"))) {
    // Clamped while still 64 bits wide: 4294967301 becomes 32767, whereas narrowing first would
    // wrap it to 5. Zero becomes 1.
    calc.max_iterations = uint32_t(std::clamp<uint64_t>(*n, 1, kMaxIterationsCap));
  }
  if (const JsonValue* v = param_value(params, "maxChange"); v != nullptr && v->is_number()) {
    const double d = v->get<double>();
    // The sign is dropped, so -0.001 is stored as 0.001; a value that is not finite keeps the old
    // setting.
    if (std::isfinite(d)) calc.max_change = std::fabs(d);
  }

  const bool iteration_changed = calc.iterative != old_iterative || calc.max_iterations != old_max_iterations ||
                                 calc.max_change != old_max_change;
  // Asking for automatic mode requests a full recalculation even when that mode was already set. A
  // changed iteration setting does so too, except in manual mode: turning iteration on there only
  // stores the setting.
  if (mode == CalcMode::Automatic || (iteration_changed && calc.mode != CalcMode::Manual)) {
    session.full_recalc = true;
  }

  JsonValue out = JsonValue::object();
  out["mode"] = std::string(enum_name(calc.mode));
  out["iterative"] = calc.iterative;
  out["maxIterations"] = calc.max_iterations;
  out["maxChange"] = calc.max_change;
  return out;
}

CommandResult apply_show_formulas(EditSession& session, std::size_t sheet, bool on) {
  Sheet* s = session.sheet_mut(sheet);
  if (s == nullptr) return command_message("no such sheet");
  s->show_formulas = on;
  JsonValue out = JsonValue::object();
  out["on"] = on;
  return out;
}

CommandResult apply_autosum_entries(EditSession& session, std::size_t sheet,
                                    const std::vector<AutoSumEntry>& entries) {
  for (const AutoSumEntry& e : entries) {
    // Checked before parsing: the cell-input parser interns styles into the
    // working copy and must have a sheet to read the cell's style from.
    if (session.workbook.sheet(sheet) == nullptr) return command_message("no such sheet");
    auto parsed = parse_cell_entry(e.text, sheet, e.row, e.col, session.workbook);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    Sheet* s = session.sheet_mut(sheet);
    if (s == nullptr) return command_message("no such sheet");
    // An entry that asks for removal is written as a default Cell, which also drops the style.
    s->set_cell(e.row, e.col, parsed->remove ? Cell() : std::move(parsed->cell));
    session.mark_changed(sheet, e.row, e.col);
  }
  return JsonValue();
}

CommandResult calculation_options_command(EngineState& state, const JsonValue& params) {
  std::optional<CalcMode> mode;
  // A word that names no mode leaves `mode` empty, so the current mode stays while the other
  // options still apply.
  if (auto text = param_str(params, "mode")) mode = calc_mode_from_param(*text);
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    return apply_calculation_options(session, mode, params);
  });
}

}  // namespace tavix
