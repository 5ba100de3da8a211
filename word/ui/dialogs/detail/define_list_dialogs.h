// The starting state of the Define New Multilevel List dialog: the nine
// levels of the list at the caret (or of the default numbered list when the
// caret's paragraph is not numbered) and the paragraph styles a level can
// be linked to.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/numbering.h"
#include "word/engine/session.h"

namespace tavix::word::ui {

struct ListLevelState {
  std::string text, format, style, align, follow, font;
  std::int32_t start = 1;
  // In the interface's measurement unit.
  float aligned_at = 0, indent_at = 0, tab_at = 0;
  bool restart = true, has_tab = false, bold = false, italic = false, legal = false;
  std::uint8_t restart_after = 1;  // 1 to 8
  friend bool operator==(const ListLevelState&, const ListLevelState&) = default;
};

struct DefineListState {
  std::vector<ListLevelState> levels;                      // nine
  std::vector<std::pair<std::string, std::string>> styles;  // (id, name), by name
  std::uint32_t selected_level = 0;
};

// The level of index `index` (0 to 8) as the dialog shows it.
ListLevelState list_level_state(const Level& level, std::uint32_t index, MeasureUnits units);
DefineListState define_list_state(const Session& session);
// The state as the dialog keeps it, in one member ("defineListDialog") that
// the dialog's confirmation does not send.
JsonValue define_list_dialog_json(const DefineListState& state);

}  // namespace tavix::word::ui
