// Slicer commands with any JSON arguments: the input is a program of steps
// split at byte 0x01, each step's first byte picking a command (the six
// slicer commands, a cell entry into the table, undo) and the rest read as
// its JSON arguments. Every step answers (a result or an error, never a
// crash); a refused step leaves the workbook as it was; every slicer keeps
// 1 to 10 button columns and a size inside the panel's bounds.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/engine_fixture.h"
#include "fuzz/fuzz_check.h"
#include "sheet/engine/json.h"
#include "sheet/engine/slicers.h"

using namespace tavix;

namespace {

constexpr std::string_view kCommands[] = {"insert.slicer", "table.insertSlicer", "slicer.toggle", "slicer.selectAll",
                                          "slicer.clear",  "slicer.delete",      "cell.set",      "edit.undo"};

void open_table(EngineState& state) {
  fuzz::open_sample(state);
  fuzz::set_values(state, "E1",
                   JsonValue::array({JsonValue::array({"Region", "Amount"}), JsonValue::array({"East", 1}),
                                     JsonValue::array({"West", 2}), JsonValue::array({"east", 3}),
                                     JsonValue::array({"", 4}), JsonValue::array({"North", 5})}));
  (void)execute_command(state, "insert.table", {{"range", "E1:F6"}});
  (void)execute_command(state, "insert.slicer", {{"table", "Table1"}});
}

void check_slicers(const EngineState& state) {
  const Workbook& wb = *state.active_window()->workbook;
  std::set<uint32_t> ids;
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
    for (const Slicer& sl : wb.sheet(s)->slicers) {
      fuzz::check(ids.insert(sl.id).second, "two slicers share an id", std::to_string(sl.id));
      fuzz::check(sl.columns >= 1 && sl.columns <= kSlicerMaxColumns, "button columns out of bounds", std::to_string(sl.columns));
      fuzz::check(sl.anchor.width >= kSlicerMinSize && sl.anchor.width <= kSlicerMaxSize, "width out of bounds",
                  std::to_string(sl.anchor.width));
      fuzz::check(sl.anchor.height >= kSlicerMinSize && sl.anchor.height <= kSlicerMaxSize, "height out of bounds",
                  std::to_string(sl.anchor.height));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineState state;
  open_table(state);
  fuzz::run_command_program(state, data, size, kCommands, [&] { check_slicers(state); });
  return 0;
}
