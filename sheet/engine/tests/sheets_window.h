// A window on a workbook of named empty sheets, for the tests that need
// particular sheet names.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sheet/engine/engine_state.h"
#include "sheet/formula/language.h"

namespace tavix {

// Installs a window on a workbook of empty sheets of those names, the
// first one active, with the formula language in place.
inline void install_sheets_window(EngineState& state, std::initializer_list<std::string_view> names) {
  install_default_formula_language();
  Workbook wb;
  wb.sheets.clear();
  for (const std::string_view name : names) wb.sheets.push_back(Shared<Sheet>::make(Sheet(std::string(name))));
  wb.active_sheet = 0;
  state.install_window(new_workbook_window(std::move(wb), std::nullopt, "Book1"));
}

}  // namespace tavix
