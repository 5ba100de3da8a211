// The formulas tab's command records, in their fixed order, and
// `formulas.useInFormula`.
//
// Every record of the family is written out below with its final texts and
// flags. The handlers of the function library, the defined names and the
// auditing and calculation commands land later: until then their records
// carry a null handler and `formulas_catalog` leaves them out, so their ids
// are unknown (the order is kept by this list). A handler lands by putting
// its function where the record says nullptr; nothing else changes.
// `formulas.calculateNow` and `formulas.calculateSheet` get one and the same
// handler: both recalculate the whole workbook.
#include "sheet/engine/cmd/formulas.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "sheet/engine/detail/auditing.h"
#include "sheet/engine/detail/function_library.h"
#include "sheet/engine/detail/calc_options.h"
#include "sheet/engine/detail/names.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

using Menu = std::vector<std::string_view>;
using Shortcut = std::optional<std::string_view>;

constexpr std::string_view kUseInFormula = "formulas.useInFormula";


}  // namespace

std::vector<CommandRecord> formulas_records() {
  const AvailabilityCheck always = always_available;
  const AvailabilityCheck W = workbook_open_available;
  const Shortcut none;
  const Menu library{"Formulas", "Function Library"};
  const Menu names{"Formulas", "Defined Names"};
  const Menu auditing{"Formulas", "Formula Auditing"};
  const Menu calculation{"Formulas", "Calculation"};
  // Reached by id only.
  const Menu by_id{};
  return {
      command_record("Cmd+Shift+T", "formulas.autoSum", "AutoSum", library, "{function?: SUM|AVERAGE|COUNT|MAX|MIN, range?}",
             W, auto_sum_command, true, true),
      command_record("Shift+F3", "formulas.insertFunction", "Insert Function\u2026", library,
             "{name?: \"VLOOKUP\"} (UI opens the dialog; with a name, starts the formula in the active cell)", W,
             insert_function_command, true, true),
      command_record(none, "formulas.functions", "List Functions", by_id,
             "{category?, search?} \u2192 [{name, category, signature, description}]", always, functions_command, false,
             false),
      command_record(none, "formulas.defineName", "Define Name\u2026", names,
             "{name, refersTo?: \"=Sheet1!$A$1:$A$10\" (default: the selection), scope?: \"Workbook\"|sheet name, "
             "comment?, oldName?, oldScope?} (oldName: edit that name (Name Manager \u203a Edit); a new name also "
             "renames it in formulas)",
             W, define_name_command, true, true),
      command_record(none, "formulas.deleteName", "Delete Name", by_id,
             "{name, scope?: \"Workbook\"|sheet name (default: every scope)}", W, delete_name_command, true, true),
      command_record("Cmd+F3", "formulas.nameManager", "Name Manager", names, "{} \u2192 names with values", W, name_manager_command,
             false, false),
      command_record("Cmd+Shift+F3", "formulas.createFromSelection", "Create from Selection", names,
             "{range?, top?: true, left?: false, bottom?: false, right?: false, replace?: false (existing names are "
             "kept and listed in `skipped`)}",
             W, create_from_selection_command, true, true),
      command_record(none, "formulas.tracePrecedents", "Trace Precedents", auditing, "{cell?} \u2192 ranges", W,
             trace_precedents_command, false, false),
      command_record(none, "formulas.traceDependents", "Trace Dependents", auditing, "{cell?} \u2192 cells", W,
             trace_dependents_command, false, false),
      command_record(none, "formulas.removeArrows", "Remove Arrows", auditing, "{}", W, remove_arrows_command, true, false),
      command_record("Ctrl+`", "formulas.showFormulas", "Show Formulas", auditing, "{on?}", W, show_formulas_command, true,
             true),
      command_record(none, "formulas.errorChecking", "Error Checking", auditing, "{} \u2192 cells with errors", W,
             error_checking_command, false, false),
      command_record(none, "formulas.evaluateFormula", "Evaluate Formula", auditing, "{cell?, formula?} \u2192 steps", W,
             evaluate_formula_command, false, false),
      command_record(none, "formulas.evaluate", "Evaluate", by_id,
             "{formula: \"=SUM(A1:A3)\", cell?} \u2192 value without changing the sheet", W, evaluate_command, false,
             false),
      command_record("F9", "formulas.calculateNow", "Calculate Now", calculation, "{}", W, calculate_now_command, true, false),
      command_record("Shift+F9", "formulas.calculateSheet", "Calculate Sheet", calculation, "{}", W, calculate_now_command,
             true, false),
      command_record(none, "formulas.calculationOptions", "Calculation Options", calculation,
             "{mode?: automatic|automaticExceptTables|manual, iterative?: bool (Enable iterative calculation), "
             "maxIterations?: 1\u201332767 (100), maxChange?: number (0.001)} \u2192 the settings. File \u203a "
             "Options \u203a Formulas \u203a Calculation options; stored in the workbook.",
             W, calculation_options_command, true, true),
  };
}

std::vector<CommandRecord> formulas_catalog() {
  std::vector<CommandRecord> all = formulas_records();
  std::erase_if(all, [](const CommandRecord& r) { return r.handler == nullptr; });
  return all;
}

UiRequest command_dialog_request(std::string_view command_id) {
  const std::size_t dot = command_id.find('.');
  return UiRequest::dialog(std::string(dot == std::string_view::npos ? command_id : command_id.substr(dot + 1)));
}

CommandResult use_in_formula_command(EngineState& state, const JsonValue& params) {
  auto name = require_str(params, "name", kUseInFormula);
  if (!name) return std::unexpected(std::move(name.error()));
  // The name goes in as given: the interface's cell editor is where the
  // user sees it and goes on typing, and the formula is checked on entry.
  std::string text = "=";
  text += *name;
  state.ui_requests.push_back(UiRequest::start_edit(std::move(text)));
  return JsonValue();
}

CommandRecord use_in_formula_record() {
  return command_record(std::nullopt, kUseInFormula, "Use in Formula", {"Formulas", "Defined Names"},
                "{name} (inserts the name into the cell being edited)", workbook_open_available,
                use_in_formula_command, true, true);
}

}  // namespace tavix
