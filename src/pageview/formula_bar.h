// The formula bar under the ribbon: the name box, the clear, confirm and
// function buttons, and the "fx" field that shows and edits the active
// cell's text (the application's cell_text, shared with the in-cell
// editor), with the formula's references in their colours. Under it, while
// a formula is typed, the help line of the function whose argument list is
// open at the end of the text.
#pragma once

#include <optional>
#include <string>

#include "src/app/app.h"
#include "src/wizard/wizard.h"

namespace tavix {

// "—" without a selection; otherwise the sheet's name, "!" and the cell
// ("Foglio1!C3") or the range ("Foglio1!B2:D9").
std::string name_box_text(const Application& app);

// The help line's function and argument: only while an edit is in progress
// and the text has an open call of a catalogue function at its end.
std::optional<wizard::FunctionHelp> formula_bar_help(const Application& app);

// The bar's row. `focus_request` gives the "fx" field the keyboard in this
// frame, the caret after the last character.
void draw_formula_bar(Application& app, bool focus_request);

// The bar and, when it applies, the help line under it.
void draw_formula_bar_panel(Application& app, bool focus_request);

}  // namespace tavix
