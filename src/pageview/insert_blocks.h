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
// action: the page's (workbook, picture, page break) and the paragraph's
// (workbook, page break, today's date). The Word entries come with the
// word-processing blocks.
void draw_page_insert_menu(Application& app);
void draw_paragraph_insert_menu(Application& app);

// The workbook entry of both menus: the next free sheet name, then
// insert_workbook_block.
void insert_workbook_with_free_name(Application& app);

// The letterhead paragraph of the management examples: "Varazarivud Urodi
// V.u.r." in bold, 16 points, #1F4E79, every other format at its default.
doc::DocBlock company_letterhead();

}  // namespace tavix
