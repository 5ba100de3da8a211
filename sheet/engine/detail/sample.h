// The built-in sample workbooks: a household budget, a quarterly sales
// dashboard and a gradebook, which `file.new` opens as new workbooks.
//
// A sample is never stored: `build_sample` builds it on request by running
// its script, an ordinary list of engine commands, against a private engine
// state, exactly as a user or a script would, so a sample always matches
// what the current commands produce. Every step runs, also after a failed
// one (each failure is reported once as a warning); a sample with any
// failed step is dropped whole, so no half-built sample reaches the caller.
// While a command a script needs has not landed, that sample is therefore
// not available.
//
// The private state (its window, log and undo steps) dies with the call:
// the returned workbook has no history, no file and starts on its first
// sheet at A1.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"
#include "sheet/model/workbook.h"

namespace tavix {

// One catalogue entry: the id `file.new` takes, the window title and the
// name of the sample's only sheet.
struct SampleEntry {
  std::string_view id;
  std::string_view title;
  std::string_view sheet_name;
};

// The three samples in their fixed order: budget, sales, grades.
const std::vector<SampleEntry>& sample_catalogue();

// The title of the sample with this id (compared byte for byte), or
// "Sample" for an id outside the catalogue.
std::string_view sample_title(std::string_view id) noexcept;

// Where a failed step is reported: a warning record with its target
// ("tabellium_engine::sample") and message. The default writes it to the
// standard error stream.
using SampleWarning = std::function<void(std::string_view target, std::string_view message)>;
void warn_to_stderr(std::string_view target, std::string_view message);

// One step of a sample script: an engine command with its parameters, or a
// direct change of the private workbook that runs no command (and so has
// no result of its own).
struct SampleStep {
  std::string command;
  JsonValue params = JsonValue::object();
  void (*edit)(EngineState& state) = nullptr;
};

// The steps of the sample's script, in order; empty for an unknown id.
std::vector<SampleStep> sample_script(std::string_view id);

// The commands of the sample's script that the command table does not
// know yet, each once, in the order of their first step.
std::vector<std::string> missing_sample_commands(std::string_view id);

// Runs one command for a script through `execute_command`; true on
// success. A failure is reported as "sample: <id> failed: <error text>".
bool run_sample_step(EngineState& state, std::string_view command, JsonValue params,
                     const SampleWarning& warn = warn_to_stderr);

// The three scripts, each on the private state `build_sample` prepares:
// true when every step succeeded.
bool build_budget_sample(EngineState& state, const SampleWarning& warn = warn_to_stderr);
bool build_sales_sample(EngineState& state, const SampleWarning& warn = warn_to_stderr);
bool build_grades_sample(EngineState& state, const SampleWarning& warn = warn_to_stderr);

// The finished sample, or none for an unknown id or a failed build.
std::optional<Workbook> build_sample(std::string_view id, const SampleWarning& warn = warn_to_stderr);

}  // namespace tavix
