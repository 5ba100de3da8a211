/*
 * Builds a sample workbook by replaying a list of commands in a fresh engine state, then hands
 * back a copy of the result. The id is looked up in the catalogue, a window is opened on a sheet
 * with the entry's name, and the script runs against that window. A failed command goes to the
 * `warn` callback, when one is set, and the script carries on, but a run with a failure yields no
 * workbook.
 */
#include "sheet/engine/detail/sample.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "sheet/engine/command.h"
#include "sheet/engine/execute.h"

namespace tavix {

namespace {

constexpr std::string_view kWarningTarget = "tabellium_engine::sample";

// Runs a script's steps in order, every one of them: the result is true
// only when every command succeeded (a direct edit has no result).
bool run_script(EngineState& state, std::vector<SampleStep> steps, const SampleWarning& warn) {
  bool all = true;
  for (SampleStep& step : steps) {
    if (step.edit != nullptr) {
      step.edit(state);
      continue;
    }
    // The call stands left of `&&` so that it runs even after an earlier failure; with `all`
    // first, the steps after one failure would be skipped.
    all = run_sample_step(state, step.command, std::move(step.params), warn) && all;
  }
  return all;
}

}  // namespace

const std::vector<SampleEntry>& sample_catalogue() {
  static const std::vector<SampleEntry> catalogue{
      {"budget", "Household Budget", "Budget"},
      {"sales", "Quarterly Sales Dashboard", "Sales"},
      {"grades", "Gradebook", "Grades"},
  };
  return catalogue;
}

std::string_view sample_title(std::string_view id) noexcept {
  for (const SampleEntry& e : sample_catalogue()) {
    if (e.id == id) return e.title;
  }
  return "Sample";
}

void warn_to_stderr(std::string_view target, std::string_view message) {
  // A string_view need not end in a null byte, so each length is passed as the `%.*s` precision,
  // which must be an int.
  std::fprintf(stderr, "warning %.*s: %.*s\n", int(target.size()), target.data(), int(message.size()),
               message.data());
}

// Gives each command once, in script order, when it has no record or its record has no handler.
// Direct edits name no command and are passed over; an unknown id has an empty script and so gives
// an empty list.
std::vector<std::string> missing_sample_commands(std::string_view id) {
  std::vector<std::string> missing;
  for (const SampleStep& step : sample_script(id)) {
    if (step.edit != nullptr) continue;
    const CommandRecord* record = find_command(step.command);
    if (record != nullptr && record->handler != nullptr) continue;
    if (std::find(missing.begin(), missing.end(), step.command) == missing.end()) missing.push_back(step.command);
  }
  return missing;
}

bool run_sample_step(EngineState& state, std::string_view command, JsonValue params, const SampleWarning& warn) {
  CommandResult done = execute_command(state, command, std::move(params));
  if (done) return true;
  if (warn) {
    std::string message = "sample: ";
    message += command;
    message += " failed: ";
    message += done.error();
    warn(kWarningTarget, message);
  }
  return false;
}

bool build_budget_sample(EngineState& state, const SampleWarning& warn) {
  return run_script(state, sample_script("budget"), warn);
}
bool build_sales_sample(EngineState& state, const SampleWarning& warn) {
  return run_script(state, sample_script("sales"), warn);
}
bool build_grades_sample(EngineState& state, const SampleWarning& warn) {
  return run_script(state, sample_script("grades"), warn);
}

std::optional<Workbook> build_sample(std::string_view id, const SampleWarning& warn) {
  const std::vector<SampleEntry>& catalogue = sample_catalogue();
  const auto entry = std::find_if(catalogue.begin(), catalogue.end(), [&](const SampleEntry& e) { return e.id == id; });
  if (entry == catalogue.end()) return std::nullopt;

  EngineState state;
  Workbook workbook;
  // The sheet needs its name before the script runs: the pie chart of the sales script refers to
  // its cells as `Sales!$G$4`.
  workbook.sheet_mut(0)->name = std::string(entry->sheet_name);
  state.install_window(new_workbook_window(std::move(workbook), std::nullopt, std::string(entry->title)));

  bool built = false;
  if (entry->id == "budget") {
    built = build_budget_sample(state, warn);
  } else if (entry->id == "sales") {
    built = build_sales_sample(state, warn);
  } else {
    // Takes every id not matched above, so a further catalogue entry needs a branch of its own or
    // it would be filled with the grades script.
    built = build_grades_sample(state, warn);
  }
  if (!built) return std::nullopt;
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return std::nullopt;

  // The record is copied; the sheets stay shared until written. The window
  // opened on the sample starts on the first sheet at A1, whatever the
  // script selected last.
  Workbook out = *window->workbook;
  out.active_sheet = 0;
  if (Sheet* first = out.sheet_mut(0)) first->view_active = CellRef{0, 0};
  return out;
}

}  // namespace tavix
