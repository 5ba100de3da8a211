// An application for tests: the standard services except the settings,
// which start as defaults and are never written to disk, the save and export
// dialogs and the desktop's default program, which are never started.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "src/app/app.h"
#include "src/doc/tests/doc_fixture.h"

namespace tavix::test {

// The services of such an application, for a test that gives some of them
// answers of its own.
inline AppServices quiet_services() {
  AppServices s = AppServices::standard();
  s.load_settings = [] { return AppSettings{}; };
  s.save_settings = [](const AppSettings&) {};
  s.choose_save_path = [](std::string_view) { return std::optional<std::string>(); };  // no dialog in tests
  s.choose_export_path = [](const filedialog::FileFilter&, std::string_view) {  // nor an export dialog
    return std::optional<std::string>();
  };
  s.open_with_default_program = [](const std::string&) {};
  return s;
}

inline Application quiet_app() { return Application::create(quiet_services(), std::nullopt); }

// The application's document becomes one workbook block titled `title`
// that shows the new sheet `sheet`, `rows` by `cols` cells, with `cells`
// typed in row by row from A1; the undo stack is left empty. False when a
// cell is refused.
inline bool show_one_sheet(Application& app, std::string_view sheet, std::string_view title, uint32_t rows,
                           uint32_t cols, std::initializer_list<std::initializer_list<const char*>> cells = {}) {
  app.document = doc::testing::one_sheet_document(sheet, title, rows, cols);
  uint32_t r = 0;
  for (const auto& row : cells) {
    uint32_t c = 0;
    for (const char* text : row)
      if (!app.document.set_cell(sheet, r, c++, text)) return false;
    ++r;
  }
  app.undo_stack.clear();
  return true;
}

}  // namespace tavix::test
