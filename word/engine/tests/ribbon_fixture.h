// A session over a small command table of its own, for the keyboard,
// ribbon and search tests: the records they name, with the shortcuts and
// ribbon locations the cases need, and the three customisation commands.
#pragma once

#include <memory>
#include <string>

#include "word/engine/detail/tools_front.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word::testing {

inline std::shared_ptr<const CommandTable> customize_test_table() {
  return std::make_shared<const CommandTable>(std::vector<CommandSpec>{
      {"file.save", "Save", "File", "Mod+S"},
      {"edit.undo", "Undo", "Quick Access Toolbar", "Mod+Z"},
      {"edit.redo", "Redo", "Quick Access Toolbar", "Mod+Y / Mod+Shift+Z"},
      {"edit.find", "Find", "Home \u203a Editing", "Mod+F"},
      {"edit.findNext", "Find Next", "Home \u203a Editing", "Mod+G / F3 / Shift+F4 / Mod+PageDown"},
      {"format.bold", "Bold", "Home \u203a Font", "Mod+B"},
      {"format.font", "Font", "Home \u203a Font", ""},
      {"format.size", "Font Size", "Home \u203a Font", "Mod+Shift+P"},
      {"para.style", "Style", "Home \u203a Styles", "mod+shift+alt+s"},
      {"para.spacing", "Paragraph Spacing", "Design \u203a Document Formatting", ""},
      {"insert.table", "Table", "Insert \u203a Tables", ""},
      {"view.zoom", "Zoom", "View \u203a Zoom", ""},
      {"review.accent", "\u00c0ccento", "Review", "Hyper+A / Mod+Alt+A"},
      {"tools.customizeKeyboard", "Customize Keyboard", "File \u203a Options", "", "", nullptr,
       tools_customize_keyboard},
      {"tools.customizeRibbon", "Customize Ribbon", "File \u203a Options", "", "", nullptr, tools_customize_ribbon},
      {"tools.search", "Search", "Title Bar", "Alt+Q", "", nullptr, tools_search},
  });
}

struct CustomizeSession : Session {
  CustomizeSession() { state().commands = customize_test_table(); }
};

using test::J;

}  // namespace tavix::word::testing
