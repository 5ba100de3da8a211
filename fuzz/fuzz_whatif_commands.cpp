// The what-if, Solver, advanced filter and toolpak commands on arbitrary
// parameters: any bytes that read as JSON are given to one of the commands
// (the first byte picks which) on a sample workbook whose scenario store
// holds the same bytes as text, so the store reader sees damaged lists too.
// Every run is capped to a few hundred trial calculations. A command answers
// with a result or an error; nothing crashes, and a refused command leaves
// the workbook as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/engine_fixture.h"
#include "fuzz/fuzz_check.h"
#include "sheet/engine/json.h"

using namespace tavix;

namespace {

constexpr std::string_view kCommands[] = {
    "data.goalSeek",     "data.dataTable",      "data.scenarioManager", "data.scenarioAdd",
    "data.scenarioShow", "data.scenarioDelete", "data.scenarioSummary", "data.consolidate",
    "data.solver",       "data.solverReport",   "data.advancedFilter",  "data.analysisToolPak",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::string_view command = kCommands[data[0] % std::size(kCommands)];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  JsonValue params = JsonValue::parse(text, nullptr, false);
  if (params.is_discarded() || !params.is_object()) params = JsonValue::object();
  params["maxEvaluations"] = 200;
  params["populationSize"] = 10;
  EngineState state;
  fuzz::open_sample(state);
  std::string store = "\"";
  for (char c : text) {
    store += c;
    if (c == '"') store += '"';
  }
  store += '"';
  state.active_window()->workbook_mut().names.mut().push_back(
      DefinedName{"_sc_scenarios", std::nullopt, store, "", true});
  fuzz::run_checked_command(state, command, std::move(params));
  return 0;
}
