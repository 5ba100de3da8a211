// The starting states of the Tabs dialog and of the Borders and Shading
// dialog (its Borders, Page Border and Shading pages), read from the
// paragraph at the caret and the section that holds it; of the Language
// dialog, read from what typing at the selection would get; and the steps
// of the manual hyphenation walk, which select each word they propose.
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

class Editor;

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

// One word of the manual hyphenation walk: the break points the engine
// offers, the position of the word's start as it answered it (null when
// missing) and the point proposed; `done` when no word is left.
struct ManualHyphenationDialog {
  std::string word;
  std::vector<std::uint32_t> points;
  JsonValue pos;
  std::uint32_t suggestion = 0;
  bool done = false;
};

// The first word from the start of the selection, or from the document's
// start when nothing is selected.
ManualHyphenationDialog manual_hyphenation_start(Editor& editor);
// The next word from `start` (a position as the engine reads it); the word
// becomes the selection. A failing engine ends the walk.
ManualHyphenationDialog manual_hyphenation_step(Editor& editor, const JsonValue& start);
// The state for one answer of `layout.manualHyphenation`, selecting the
// word it names.
ManualHyphenationDialog manual_hyphenation_answer(Editor& editor, const JsonValue& answer);
// Kept in one member ("manualHyphenationDialog").
JsonValue manual_hyphenation_json(const ManualHyphenationDialog& state);

struct LanguageDialog {
  std::string lang;
  bool no_proof = false;
  bool detect = false;
};
LanguageDialog language_dialog_state(const tavix::word::Session& s);
// {"lang", "noProof", "detect"}: the arguments `review.language` takes.
JsonValue language_dialog_json(const LanguageDialog& state);

}  // namespace tavix::word::ui
