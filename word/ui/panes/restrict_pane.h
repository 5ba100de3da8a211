// The Restrict Editing pane beside the canvas ("restrictEditing" opens it):
// formatting restrictions, editing restrictions with their kind, the
// exceptions for everyone, and starting or stopping the protection with
// its password. Every button runs `review.restrict` through the editor's
// door; a refusal shows in the status line and the pane stays as it was.
#pragma once

#include <optional>

#include "word/json/doc_json_value.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;

inline constexpr float kRestrictPaneWidth = 300;

// The arguments Start Enforcing gives `review.restrict` from the pane's
// state (formatting, limitEditing, mode, password), or none when neither
// restriction is chosen.
std::optional<JsonValue> restrict_start_arguments(const JsonValue& pane);

// Draws the pane over `area` while `Editor::restrict_editing_pane` is set.
void draw_restrict_editing_pane(Ui& ui, Editor& editor, const Rect& area);

// The pane closes; a password typed into it and not used goes with it.
void close_restrict_editing_pane(Editor& editor);

}  // namespace tavix::word::ui
