// The Paste Special dialog: the formats the clipboard payload offers, by
// their labels; OK pastes the one chosen.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "word/ui/dialogs/dialog.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;

// The dialog for a payload (the "text", "html", "rtf" and "picture" members
// of `args` that are texts): state {"formats": [{"id", "label"}, ...],
// "payload": {...}, "choice": the first id, or null when none is offered}.
// When neither the payload nor the editor's own clipboard offers a format,
// the payload is what the system clipboard holds (text, HTML, RTF, a
// picture, as a paste takes them) and the formats are those it offers.
EditorDialog paste_special_dialog(Editor& editor, const JsonValue& args);
// OK of the open Paste Special dialog (its row's OK): `edit.pasteSpecial`
// with the payload and the chosen format.
std::expected<JsonValue, std::string> confirm_paste_special(Editor& editor);
void draw_paste_special_dialog(Ui& ui, Editor& editor, const Rect& screen);

}  // namespace tavix::word::ui
