// The pivot window ("Tabella pivot"): the field panel that places each
// source column in Rows, Columns, Values or Filters and picks the value
// summaries, the grid's pivot action that opens it, the new pivot block it
// creates, and the recommended pivots of the Insert tab.
//
// The decisions need no window; the drawing needs a current ImGui frame.
// Main thread only.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "src/app/app.h"
#include "src/pivot/layout.h"

namespace tavix {

// The grid's pivot action, decided: for a cell of a pivot sheet the layout
// read back (editing that pivot), else the layout suggested for the data
// around the active cell; the error text without a usable cell.
std::expected<pivot::PivotDialog, std::string> pivot_dialog_for(Application& app);
// The action: opens the pivot window, or says why not in the status line.
void open_pivot_dialog(Application& app);

// The header row and one row per field of the "pivot_fields" grid, inside a
// three-column table the caller opened: name ("Aa " or "# " before it), the
// area choice "pv_area{i}" and, for a Values field, the summary choice
// "pv_func{i}". A choice writes the field at once.
void pivot_field_rows(std::vector<pivot::PivotLayoutField>& fields, bool english);
// The panel inside the window: source, instructions, the fields grid, grand
// totals, the summary or hint, the error, "Crea"/"Applica" and "Annulla".
void pivot_panel(pivot::PivotDialog& dialog, bool& apply, bool& cancel, bool english);

// A new workbook block holding pivot "Pivot{n}" made from `layout`, one
// undo step; the new sheet's name, or the error (the new sheet removed
// again when the pivot could not be made).
std::expected<std::string, std::string> insert_pivot_block(Application& app, const pivot::PivotLayout& layout);
// Carries out an apply of the window: a new block, or the edited pivot made
// again (one undo step). A failure stays in the dialog's error.
void apply_pivot_dialog(Application& app);
// The window while `pivot_dialog` is set, with its answers carried out.
void pivot_window(Application& app);

// "Righe: Zona, Mese · Colonne: Anno" ("Rows: …"), the columns part only
// when there are column fields.
std::string pivot_suggestion_description(const pivot::PivotLayout& layout, bool english);
// The recommended pivots for the selection's sheet and active cell; none
// without a selection.
std::vector<pivot::PivotLayout> pivot_suggestions_for(Application& app);
// The popup content of "Pivot consigliate ⏷": the grey hint for an empty
// list, else one entry per layout; a pick makes it in a new block.
void draw_pivot_suggestions(Application& app, const std::vector<pivot::PivotLayout>& list);

// The Insert tab's pivot buttons, side by side: "Tabella pivot" (the grid's
// pivot action) and "Pivot consigliate ⏷" with its popup.
void pivot_buttons(Application& app);
// Dati ▸ "Query e pivot": "Campi pivot", the same action as "Tabella pivot".
void pivot_fields_group(Application& app);
// Part of refresh all: every pivot table computed again, one undo step
// when there is any.
// Returns how many pivot tables were refreshed.
std::size_t refresh_pivots(Application& app);

}  // namespace tavix
