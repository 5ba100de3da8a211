// The ribbon's and the menus' actions on text: character formats, alignment
// and the clipboard, each sent to whatever the user is working on. With a
// sheet active they run the engine's Home and Edit commands on the selected
// cells; otherwise they act on the selection of the paragraph holding the
// text caret. The paragraph operations themselves are Application members
// (app.h), defined in text_actions.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "src/doc/text_block.h"

namespace tavix {

class Application;

// One request to the font applier: the same record the text blocks apply.
// A colour change with no colour is the menus' "Automatico" / "Nessun colore".
using FontAction = doc::CharFmtChange;

// Applies the action to the selected cells (sheet active), or to the
// selected characters of the focused paragraph (one undo step), or, with a
// collapsed caret, to the typing format of that paragraph (no undo step:
// the document does not change). Without either target nothing happens.
void apply_font_action(Application& app, const FontAction& action);

// 0 left, 1 centre, 2 right, 3 justified: the selected cells or the focused
// paragraph; without either, "Fai clic in un paragrafo.". Any other index
// does nothing.
void ribbon_align_action(Application& app, uint8_t index);

enum class ClipboardKind : uint8_t { Cut, Copy, Paste };
// "cut", "copy", "paste"; none for any other name.
std::optional<ClipboardKind> clipboard_kind(std::string_view name) noexcept;

// Through the toolkit's clipboard (a current ImGui context is needed; with
// none nothing happens): the selected cells through "edit.copy",
// "edit.cut" and "edit.paste", or the selected text of the focused
// paragraph. Pasted lines after the first become paragraphs of their own.
void clipboard_action(Application& app, ClipboardKind kind);

// The character format the ribbon shows for the focused paragraph's
// selection: the typing format when one is set there, else the shared
// format of the selection; none without a focused paragraph.
std::optional<doc::CharFmt> current_char_format(const Application& app);

}  // namespace tavix
