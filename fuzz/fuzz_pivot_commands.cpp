// Pivot commands with any JSON arguments: the input is a program of steps
// split at byte 0x01, each step's first byte picking a command (creating,
// arranging, collapsing, filtering, changing the source, charts, a cell
// entry into the source, undo) and the rest read as its JSON arguments.
// Every step answers (a result or an error, never a crash) and a refused
// step leaves the workbook as it was.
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
    "insert.pivotTable", "pivot.addField",   "pivot.removeField", "pivot.moveField",   "pivot.collapse",
    "pivot.filter",      "pivot.changeSource", "insert.pivotChart", "pivot.refresh",   "pivot.fields",
    "insert.recommendedPivotTables", "pivot.delete", "cell.set", "edit.undo"};

void open_source(EngineState& state) {
  fuzz::open_sample(state);
  fuzz::set_values(state, "E1",
                   JsonValue::array({JsonValue::array({"Region", "City", "Amount"}), JsonValue::array({"East", "Rome", 1}),
                                     JsonValue::array({"West", "Turin", 2}), JsonValue::array({"east", "Milan", 3}),
                                     JsonValue::array({"", "Rome", 4}), JsonValue::array({"North", 45658, 5})}));
  (void)execute_command(state, "insert.pivotTable",
                        {{"source", "E1:G6"}, {"destination", "J3"}, {"rows", "Region"}, {"values", "Amount"}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  EngineState state;
  open_source(state);
  fuzz::run_command_program(state, data, size, kCommands, [] {});
  return 0;
}
