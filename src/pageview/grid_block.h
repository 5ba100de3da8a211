// A workbook block of the page drawn as a live grid: the application lends
// its selection, edit text and drag state to the grid for one frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/app/app.h"

namespace tavix {

// Draws block `index` of the active page at the window's cursor; needs a
// current ImGui frame and window.
void draw_workbook_block(Application& app, std::size_t index);

// Deletes an object of a sheet (`object.delete`) as one undo step; on
// success the selection is cleared and the status line says "Oggetto
// eliminato."; a refusal drops the step and shows the engine's text.
bool delete_sheet_object(Application& app, const grid::ObjectSelection& object);

// Sets a text box's text (`shape.setText`) as one undo step.
bool set_sheet_shape_text(Application& app, std::string_view sheet, uint32_t id, std::string text);

// The window "Testo della casella" while a text box's text is edited: OK
// sets the text, Annulla or closing drops the edit.
void sheet_shape_text_window(Application& app);

}  // namespace tavix
