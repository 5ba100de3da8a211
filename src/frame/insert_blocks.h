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

namespace tavix {

// The block position where a new block goes. With the caret in a paragraph
// (and the keyboard not on a sheet): before it when the caret is at the start
// of a non-empty text, between the two halves when it is inside (the
// paragraph is split there), else right after it. Otherwise one after the
// current block, at most the number of blocks.
std::size_t insertion_point(Application& app);

// One undo step: `block` goes to the insertion point, followed by a
// paragraph the user can type in (an empty one is added when the next block
// is not a paragraph). Returns the position it took.
std::size_t insert_block(Application& app, doc::DocBlock block);

// A workbook block showing one new sheet named by the trimmed
// `new_sheet_name`, with `new_sheet_rows` rows (at least 1) and
// `new_sheet_cols` columns (1 to 26), titled by `new_block_title` or the
// next default title. A name that cannot name a sheet changes nothing and
// shows why. The new sheet's A1 becomes the selection and the keyboard goes
// to the sheet.
bool insert_workbook_block(Application& app);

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
