// Where new blocks and text go on the active page, and the operations that
// put them there: any block, a workbook block with a new sheet, text at the
// caret (or into the cell being edited), the block handle's move and delete,
// and the insert-here menus of the page and of a paragraph.
//
// Every operation that changes the document follows the one edit order:
// the typed cell text is committed, an undo snapshot is pushed (the typing
// merge starts over), then the document changes. A failure shows its text
// in the status line.
//
// The caret of a paragraph comes from the paragraph editor: while an
// editor has the keyboard it keeps its range in `Application::
// editor_selection`; `text_selection` keeps the last range while the
// keyboard is elsewhere (a ribbon button), so an insert still lands there.
//
// Main thread only. The decisions need no window; the menus need a current
// ImGui frame.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "src/doc/document.h"
#include "src/grid/control_popup.h"
#include "src/app/app.h"
#include "src/frame_actions/block_actions.h"

namespace tavix {

// Text at the caret: into the cell editor while the keyboard is on a sheet,
// else replacing the caret paragraph's selection (one undo step), else the
// status asks for a click in the text.
void insert_text(Application& app, std::string_view text);

// The block handle menu's answers.
enum class HandleAnswer : int8_t { Up = -1, Delete = 0, Down = 1 };

// The answer of block `index`'s handle menu, applied: one undo step that
// swaps the block with its neighbour or removes it. A move past either end
// changes nothing and leaves no undo step.
void apply_handle_answer(Application& app, std::size_t index, HandleAnswer answer);

// The handle button of block `index` at the window's cursor with its menu
// ("Sposta su", "Sposta giù", "Elimina"); a choice is applied in the same
// frame. Returns whether a choice was made (the blocks may have changed).
bool block_handle_menu(Application& app, std::size_t index);

// "dd/mm/yyyy" with all the year's digits.
std::string date_text(const grid::CivilDate& date);

// The insert-here submenus' entries, each closing the menu after its
// action: the page's (workbook, picture, page break, Word document) and the
// paragraph's (workbook, page break, today's date, Word document).
void draw_page_insert_menu(Application& app);
void draw_paragraph_insert_menu(Application& app);

// A new empty Word block at the insertion point (one undo step), laid out
// as pages on the page setup's paper (`page`) or as text flowing between
// the paragraphs and sheets; its editor takes the focus.
void insert_new_word_block(Application& app, bool page);
// The Word file at `path` as a block at the insertion point, its bytes kept
// as they are, its editor taking the focus. A file that cannot be read or
// is no Word package inserts nothing: the status line says "Il file non è
// un documento Word (.docx) valido.". False then.
bool insert_word_file(Application& app, const std::string& path);

// The Word document menu: "Pagina Word", "Testo Word" and "Da file Word…",
// each with its description; the last asks for the file with `choose`
// (the desktop's open dialog when none is given), after the menu closed.
void draw_insert_word_menu(Application& app, const std::function<std::optional<std::string>()>& choose = {});

// The workbook entry of both menus: the next free sheet name, then
// insert_workbook_block.
void insert_workbook_with_free_name(Application& app);

}  // namespace tavix
