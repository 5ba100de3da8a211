// The Find and Replace dialog: its three pages (Find, Replace, Go To), the
// search options the find commands keep, and its buttons Find Next,
// Replace, Replace All and Go To, each a command through the editor's door.
#pragma once

#include "word/json/doc_json_value.h"
#include "word/engine/session.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

// The dialog's fields: the search text (the selection's text, else the last
// search), the replacement, the session's options, the Go To target.
JsonValue find_dialog_state(const Session& session);
// The arguments of the find commands from the fields.
JsonValue find_arguments(const JsonValue& state, bool with_replacement);
// Draws the open Find and Replace dialog on `screen`.
void draw_find_dialog(Ui& ui, Editor& editor, const Rect& screen);
// "Replaced 1 occurrence." or "Replaced 12 occurrences.", in the interface language.
std::string replaced_text(std::uint64_t count);

}  // namespace tavix::word::ui
