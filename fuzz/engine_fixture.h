// Shared by the fuzz targets that run the engine: one small workbook with
// numbers, texts, a formula, a second sheet and two defined names, built
// through the engine's own commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "fuzz/fuzz_check.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/json.h"
#include "sheet/formula/language.h"

namespace tavix::fuzz {

inline Workbook sample_workbook() {
  Workbook wb;
  wb.sheets.clear();
  wb.sheets.push_back(Shared<Sheet>::make(Sheet("Sheet1")));
  wb.sheets.push_back(Shared<Sheet>::make(Sheet("Sheet2")));
  wb.sheets.push_back(Shared<Sheet>::make(Sheet("My Sheet")));
  wb.active_sheet = 0;
  return wb;
}

// A fresh engine with the sample workbook open and filled.
inline void open_sample(EngineState& state) {
  install_default_formula_language();
  state.install_window(new_workbook_window(sample_workbook(), std::nullopt, "Book1"));
  struct Entry {
    std::string_view cell, input;
    int sheet;
  };
  static constexpr Entry kEntries[] = {
      {"A1", "1", 0},    {"A2", "2", 0},         {"A3", "=A1+A2", 0}, {"B1", "0.5", 0},  {"B2", "text", 0},
      {"B3", "TRUE", 0}, {"C1", "=SUM(A:A)", 0}, {"C3", "#N/A", 0},   {"A1", "4", 1},    {"B2", "x", 1},
      {"A1", "9", 2},
  };
  for (const Entry& e : kEntries) {
    (void)execute_command(state, "cell.set", {{"cell", e.cell}, {"input", e.input}, {"sheet", e.sheet}});
  }
  (void)execute_command(state, "formulas.defineName", {{"name", "x"}, {"refersTo", "=Sheet1!$A$1:$A$3"}});
  (void)execute_command(state, "formulas.defineName", {{"name", "abcd"}, {"refersTo", "=2"}});
}

// Writes `rows` (an array of arrays of values) from `corner` on, as
// range.setValues does.
inline void set_values(EngineState& state, std::string_view corner, JsonValue rows) {
  (void)execute_command(state, "range.setValues", {{"range", std::string(corner)}, {"values", std::move(rows)}});
}

// Runs `command` with `params`; a refused command must leave the workbook
// as it was.
inline void run_checked_command(EngineState& state, std::string_view command, JsonValue params) {
  const WorkbookRef before = state.active_window()->workbook;
  CommandResult r = execute_command(state, command, std::move(params));
  if (!r) {
    check(state.active_window() != nullptr && state.active_window()->workbook.get() == before.get(),
          "a refused command changed the workbook", command, r.error());
  }
}

// Runs the input as a program of steps split at byte 0x01: each step's
// first byte picks one of `commands`, the rest is read as its JSON
// arguments (an object when it is no JSON). Every refused step must leave
// the workbook as it was; `after` runs after each step.
template <class After>
void run_command_program(EngineState& state, const uint8_t* data, std::size_t size,
                         std::span<const std::string_view> commands, After after) {
  std::size_t start = 0;
  while (start < size) {
    std::size_t end = start;
    while (end < size && data[end] != 0x01) ++end;
    if (end > start) {
      const std::string_view command = commands[data[start] % commands.size()];
      JsonValue params = JsonValue::parse(data + start + 1, data + end, nullptr, false);
      if (params.is_discarded()) params = JsonValue::object();
      run_checked_command(state, command, std::move(params));
      after();
    }
    start = end + 1;
  }
}

}  // namespace tavix::fuzz
