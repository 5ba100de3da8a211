// The function wizard and the function menus on the application's side:
// opening the wizard on the selected cell, the reference a picked
// selection writes, the result of the wizard's formula, the wizard's window
// with the insertion of its formula, and the Formulas tab's function
// library group with its menus. The rows and menus themselves are drawn by
// src/wizard, which reports the user's choice; these act on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/app/app.h"
#include "src/wizard/wizard_ui.h"

namespace tavix {

// The fonts and the translation of the interface, for src/wizard's rows.
wizard::WizardLook wizard_look(const Application& app);

// With no selected cell: the status line asks for one and nothing opens.
// Otherwise the typed cell text is committed, the wizard's state reset, the
// selection becomes the target and the window opens; `english` names the
// function chosen (an exact English catalogue name; others choose none).
void open_function_wizard(Application& app, std::optional<std::string_view> english = std::nullopt);

// The reference of the sheet selection ("B2", "B2:B9"), with the sheet's
// name and "!" in front when it lies on another sheet than the wizard's
// target; none without a selection.
std::optional<std::string> selection_reference_text(const Application& app);

// The display text of the value that `formula` (in the interface's formula
// language) gives in the wizard's target cell: written into the document
// and the state before put back, so nothing of it stays (no undo step, no
// change of the cells). The engine's message when the formula cannot be
// set; "" without a target.
std::string wizard_formula_result(Application& app, std::string_view formula);

// The wizard's window while `wizard_open`: search and category, functions
// and arguments, target and buttons; "Inserisci" writes the formula into
// the target cell as one undoable edit and closes the window.
void function_wizard_window(Application& app);

// "Inserisci" of the wizard: the formula into the target cell. Stays open
// (false) without a formula or a target; otherwise closes the wizard and
// reports the outcome in the status line.
bool insert_wizard_formula(Application& app);

// The controls of the Formulas tab's "Funzione" group (the ribbon captions
// it): "Inserisci funzione" and the AutoSum menu.
void function_group(Application& app);

// The controls of the Formulas tab's "Libreria di funzioni" group: one
// menu per function category.
void function_library_group(Application& app);

// The Home tab's AutoSum menu, drawn inside its open popup.
void home_autosum_menu(Application& app);

// Runs the engine's AutoSum with `function` on the selected cells.
void run_autosum(Application& app, std::string_view function);

}  // namespace tavix
