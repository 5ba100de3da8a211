// In-cell controls on the application's side: what a click on a control's
// button does, the popup of list and date cells, and the window in which a
// control is set up before it is inserted (the document dialogs of the
// per-frame update).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "src/doc/document.h"
#include "src/grid/control_popup.h"
#include "src/app/app.h"

namespace tavix {

// The local date and time now (the system's time zone).
grid::LocalNow local_now();

// What a control's button or a double click asks: 1 toggles a check box
// between TRUE and FALSE, 3 and 4 step a spinner up and down within its
// limits (each an undo step), 2 opens the popup of a list or date cell at
// `anchor`. The pending cell edit is committed first. A cell without such a
// control changes nothing.
void activate_cell_control(Application& app, grid::Vec2 anchor, std::string_view sheet, uint32_t row, uint32_t col,
                           uint8_t action, const grid::LocalNow& now);

// The popup chose a value: one undo step writing it into the control's cell
// ("" empties it); a refusal leaves no step and shows the engine's text. The
// cell text is reloaded from the selection either way.
void apply_control_popup_result(Application& app, const grid::ControlPopup& popup, std::string_view value);

// A spinner's minimum, maximum or step as its field shows and reads it: as
// the grid shows and reads numbers in the interface's language ("0,5" and
// "1.000" in Italian, never "0.5" silently as a half). None for a text that
// is no finite number.
std::string spin_field_text(double value, bool english);
std::optional<double> spin_field_value(std::string_view text, bool english);

// The spinner's next value: the cell's number (its minimum when it holds no
// number) moved by one step and kept within the limits.
double spin_step_value(const Value& current, const doc::ControlSpin& spin, int direction);

// --- the window that sets up a control before it is inserted (its state,
// CellControlDialog, is the application's)

// The selection written as the window's selection reference: "Foglio1!A1",
// "Foglio1!A1:B2", quoted when the name holds a space ('Listino prezzi'!B2).
std::string selection_reference(const ActiveSelection& selection);

// The preview under the list fields.
struct ListPreview {
  enum class Kind : uint8_t { Hint, NoItems, Entries } kind = Kind::Hint;
  std::size_t count = 0;
  std::vector<doc::ListEntry> first;  // at most 5
  bool show_ids = false;
};
ListPreview list_preview(const doc::CompositeDocument& document, const CellControlDialog& dialog);

// "Inserisci" is enabled: always for a date or a spinner, for a list only
// when its items reference yields an entry.
bool control_insert_enabled(const doc::CompositeDocument& document, const CellControlDialog& dialog);

// The window's body; sets `insert` or `cancel` when their buttons are pressed.
void draw_control_dialog_body(CellControlDialog& dialog, const std::optional<std::string>& selection_ref,
                              const doc::CompositeDocument& document, bool& insert, bool& cancel);

// "Inserisci": one undo step adding the control to the range (a spinner
// also fills the empty cells with its minimum, a date picker formats the
// range as dates), and the status line says how to use it.
void insert_cell_control(Application& app, const CellControlDialog& dialog);

// The typed entry goes in first; without cells of a sheet selected the
// status line asks for them and the answer is false.
bool has_selected_cells(Application& app);

// Tabella ▸ Controlli: opens the window that sets up a control of `kind`
// on the selected cells, its fields at their defaults. Without a sheet
// selection the status line asks for one and nothing opens.
void open_control_dialog(Application& app, ControlDialogKind kind);

// Tabella ▸ Controlli ▸ "Rimuovi": one undo step taking away every control
// that overlaps the selected cells (their values stay); when none does, no
// step is kept and the status line says so.
void remove_selected_cell_controls(Application& app);
// Dati ▸ Convalida ▸ "Rimuovi convalida": one undo step taking away the
// validation rules and the controls over the selected cells; when there are
// none, no step is kept and the status line says so.
void remove_selected_validations(Application& app);

// The control window, the validation window and the control popup, while
// they are open.
void document_dialogs(Application& app);

}  // namespace tavix
