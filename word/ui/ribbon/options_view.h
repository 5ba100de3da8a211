// The File tab's Options page: the editor's settings by pane (general,
// display, proofing, save, language, accessibility, advanced, agents), read
// from `file.options` and saved through it; what changed is all it sends.
#pragma once

#include <string>

#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;

// The fields the page edits, from the settings `file.options` answers.
JsonValue options_fields_from(const JsonValue& settings);
// The arguments that save what differs between `edited` and `kept`; an
// empty object when nothing does.
JsonValue options_changes(const JsonValue& edited, const JsonValue& kept);

void draw_options_page(Ui& ui, Editor& editor, const Rect& pane);

}  // namespace tavix::word::ui
