// The starting states of the Tabs dialog and of the Borders and Shading
// dialog (its Borders, Page Border and Shading pages), read from the
// paragraph at the caret and the section that holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "word/doc/para_props.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {
class Session;
}

namespace tavix::word::ui {

struct TabsDialogState {
  std::optional<std::size_t> selected;
  std::vector<tavix::word::TabStop> tabs;
  std::vector<tavix::word::TabStop> tabs_as_found;
  std::vector<float> to_clear;
  float default_tab = 0;  // in the interface's unit
  float default_tab_as_found = 0;
  bool changed = false;
};

// One set of borders as the dialog's setting buttons show it.
struct BorderBoxSetting {
  std::string color;  // "RRGGBB", empty for automatic
  float width = 0.5f;
  std::uint8_t setting = 0;  // 0 None, 1 Box, 2 Shadow, 3 3-D, 4 Custom
  tavix::word::BorderStyle style = tavix::word::BorderStyle::Single;
  bool top = false, bottom = false, left = false, right = false, between = false;
  friend bool operator==(const BorderBoxSetting&, const BorderBoxSetting&) = default;
};

struct BordersDialogState {
  BorderBoxSetting paragraph;
  BorderBoxSetting page;
  std::string shading_color;
  std::uint8_t page_index = 0;
  std::uint8_t first_selection = 0, second_selection = 1;
  std::shared_ptr<const BordersDialogState> as_found;
};

BorderBoxSetting border_box_setting(const tavix::word::Borders& borders);
// None when the caret is not in a paragraph.
std::optional<TabsDialogState> tabs_dialog_state(const tavix::word::Session& s);
std::optional<BordersDialogState> borders_dialog_state(const tavix::word::Session& s, std::uint8_t page_index);

// The states as the dialog keeps them, each in one member ("tabsDialog",
// "bordersDialog") that the dialog's confirmation does not send.
JsonValue tabs_dialog_json(const TabsDialogState& state);
JsonValue borders_dialog_json(const BordersDialogState& state);

}  // namespace tavix::word::ui
