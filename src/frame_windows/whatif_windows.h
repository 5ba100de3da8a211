// The Data tab's what-if windows: goal seek, the data table, the Solver,
// the advanced filter, the analysis toolpak, scenarios and consolidation.
// Each is a small form of its command's arguments; its button runs the
// command on the selected sheet and the window shows the command's error,
// or what it found, in the interface language.
//
// The decisions (the arguments built from a form, the texts shown) are
// plain functions; the drawing needs a current ImGui frame, main thread
// only.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "sheet/engine/json.h"
#include "src/app/app.h"
#include "src/app/whatif_forms.h"

namespace tavix {

// A command and its arguments, ready to run.
struct WhatIfCall {
  std::string command;
  JsonValue args;
};

// A number as typed: "2,5" and "2.5" alike, "1.234,5" with its thousands
// points; empty or anything else gives nothing.
std::optional<double> form_number(std::string_view text);

// The arguments of each form, or what is missing or wrong, in the interface
// language ("Manca «Imposta la cella».", "«abc» non è un numero.").
std::expected<WhatIfCall, std::string> goal_seek_call(const GoalSeekForm& form);
std::expected<WhatIfCall, std::string> data_table_call(const DataTableForm& form);
std::expected<WhatIfCall, std::string> solver_call(const SolverForm& form);
std::expected<WhatIfCall, std::string> advanced_filter_call(const AdvancedFilterForm& form);
std::expected<WhatIfCall, std::string> toolpak_call(const ToolPakForm& form);
std::expected<WhatIfCall, std::string> scenario_add_call(const ScenarioForm& form);
std::expected<WhatIfCall, std::string> scenario_summary_call(const ScenarioForm& form);
std::expected<WhatIfCall, std::string> consolidate_call(const ConsolidateForm& form);

// The Solver form of a model as the engine gives it back (the sheet's saved
// model: objective, goal, value, variables, constraints, method,
// nonNegative); nothing when `model` has no objective.
std::optional<SolverForm> solver_form_from_model(const JsonValue& model);

// The toolpak's tools as the window lists them: the command's id, the
// Italian label and which second range the tool takes.
enum class ToolSecondRange : uint8_t { None, Bins, XRange, SecondVariable };
struct ToolPakEntry {
  std::string_view id;
  std::string_view label;
  ToolSecondRange second;
};
std::span<const ToolPakEntry> toolpak_entries();

// An error the engine gave, in the interface language: its known messages
// translated, "invalid parameters for `…`: <detail>" as "Argomenti non
// validi: <detail>" with the common details translated, anything else as
// given (the application's own texts are already translated).
std::string whatif_error_text(std::string_view engine_error);

// What a successful run found, for the window and the status line.
std::string whatif_outcome_text(WhatIfTool tool, const JsonValue& result);

// Opens the window of `tool`, its reference fields that are still empty
// taken from the selection; the Solver's form is the sheet's saved model
// when it has one.
void open_whatif_window(Application& app, WhatIfTool tool);

// Runs the open window's command: on success the outcome is shown (the
// window stays open for goal seek and the Solver, whose outcome the user
// reads there; the others close); on failure the error.
bool run_whatif_window(Application& app, std::optional<WhatIfCall> call = std::nullopt);

// Step 17 of the frame, beside the data windows: the open what-if window.
void whatif_windows(Application& app);

// Dati ▸ "Analisi di simulazione": goal seek, data table, scenarios,
// consolidation, advanced filter, Solver and the analysis toolpak.
void whatif_group(Application& app);

}  // namespace tavix
