// The ribbon's and the menus' actions on text: character formats, alignment
// and the clipboard, each sent to whatever the user is working on. With a
// sheet active they run the engine's Home and Edit commands on the selected
// cells; otherwise they act on the selection of the paragraph holding the
// text caret. The paragraph operations themselves are Application members
// (app.h), defined in text_actions.cpp.
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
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

// "🖌 Copia formato": picks up the format of the selected cells (the next
// selection made in the grid takes it) or of the focused paragraph's text
// (the next text selected with the pointer takes it). A second click while
// a format is held puts it down.
void format_painter_action(Application& app);

// "¶": shows or hides the formatting marks of the text paragraphs.
void toggle_formatting_marks(Application& app);

// --- menus of text paragraphs (drawn inside an open drop-down or context
// menu of a current ImGui frame; each click acts, then closes the menu)

// "Ordina dalla A alla Z", "Ordina dalla Z alla A".
void draw_paragraph_sort_menu(Application& app);
// "Interlinea": 1,0 … 3,0 and "Nessuno spazio dopo il paragrafo".
void draw_line_spacing_menu(Application& app);
// The border kinds of the paragraph.
void draw_paragraph_border_menu(Application& app);
// "MAIUSCOLO", "minuscolo", "Iniziali Maiuscole", "Come una frase".
void draw_case_menu(Application& app);
// Bold, italic, underline, strikethrough, larger, smaller, clear formatting.
void draw_character_menu(Application& app);
// The paragraph styles, "Normale" to "Citazione".
void draw_paragraph_style_menu(Application& app);
// Lists, alignments and indent.
void draw_paragraph_menu(Application& app);
// Inside an open context menu: the submenus "Tt  Tipo di carattere",
// "🎨  Colore carattere", "▧  Colore riempimento" and
// "🖍  Colore evidenziatore", whose choices go through apply_font_action to
// the selected cells or the focused paragraph's text.
void font_colour_submenus(Application& app);

// A menu's contents, drawn inside an open menu.
using MenuContents = void (*)(Application& app);

// The context menu of the paragraph at `block_index`. `insert_here` draws
// the "Inserisci qui" submenu (the blocks that can be inserted are the
// window's business); without it the submenu is left out.
void paragraph_menu(Application& app, std::size_t block_index, MenuContents insert_here);

// A click on the page outside its blocks' own items (the blocks `first` up
// to `end` of the active page): the keyboard goes to the text, the caret at
// the end of the last paragraph among them, and no block's grid keeps it.
// Nothing changes when they hold no paragraph.
void caret_to_page_text(Application& app, std::size_t first, std::size_t end);

// The line-spacing factors the menu stores, with their labels.
struct SpacingChoice {
  std::string_view label;  // shown untranslated
  float factor = 1.0f;
};
std::span<const SpacingChoice> line_spacing_choices();

}  // namespace tavix
