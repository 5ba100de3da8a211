// An application for tests: the standard services except the settings,
// which start as defaults and are never written to disk, the save and export
// dialogs and the desktop's default program, which are never started.
#pragma once

#include "src/app/app.h"

namespace tavix::test {

inline Application quiet_app() {
  AppServices s = AppServices::standard();
  s.load_settings = [] { return AppSettings{}; };
  s.save_settings = [](const AppSettings&) {};
  s.choose_save_path = [](std::string_view) { return std::optional<std::string>(); };  // no dialog in tests
  s.choose_export_path = [](const filedialog::FileFilter&, std::string_view) {  // nor an export dialog
    return std::optional<std::string>();
  };
  s.open_with_default_program = [](const std::string&) {};
  return Application::create(s, std::nullopt);
}

}  // namespace tavix::test
