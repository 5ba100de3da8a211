// Command parameters as JSON: any bytes that read as JSON are given as the
// parameters of a command (the first byte picks which) on a sample
// workbook. A command answers with a result or an error; nothing crashes,
// nothing throws, and a refused command leaves the workbook as it was.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/engine_fixture.h"
#include "fuzz/fuzz_check.h"
#include "sheet/engine/json.h"

using namespace tavix;

namespace {

constexpr std::string_view kCommands[] = {
    "cell.set",          "range.setValues",       "range.fill",         "formulas.defineName",
    "formulas.deleteName", "formulas.createFromSelection", "formulas.nameManager", "formulas.autoSum",
    "formulas.evaluate", "formulas.evaluateFormula", "formulas.tracePrecedents", "formulas.traceDependents",
    "formulas.calculationOptions", "formulas.showFormulas", "formulas.functions", "formulas.errorChecking",
    "edit.find",         "edit.replace",          "edit.goTo",          "edit.goToSpecial",
    "edit.fillSeries",   "edit.autoFill",         "edit.undo",          "edit.redo",
    "home.insertRows",   "home.deleteRows",       "home.insertColumns", "home.deleteColumns",
    "home.insertCells",  "home.deleteCells",      "home.insertSheet",   "home.deleteSheet",
    "sheet.rename",      "sheet.move",            "cell.get",           "sheet.read",
    "data.sort",         "home.formatCells",      "home.bold",          "selection.stats",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view command = kCommands[data[0] % std::size(kCommands)];
  JsonValue params = JsonValue::parse(data + 1, data + size, nullptr, false);
  if (params.is_discarded()) return 0;
  // Each input starts from the same workbook, in a fresh engine.
  EngineState state;
  fuzz::open_sample(state);
  fuzz::run_checked_command(state, command, std::move(params));
  return 0;
}
