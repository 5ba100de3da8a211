// The window "Convalida dati" of Dati ▸ Convalida: what the selected cells
// accept (any value, whole or decimal numbers, a list, dates, times, a text
// length, a formula of the user's), the message shown when one of them is
// selected and the alert a refused entry gets. OK gives the range the
// workbook's own validation rule (the engine's "data.validation"), so every
// file format keeps it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/json.h"
#include "sheet/model/workbook.h"
#include "src/app/app.h"

namespace tavix {

// A bound as the window shows it: a date day first in Italian (month first
// in English), a time as hh:mm, a number with the interface's decimal sign,
// a formula with "=" in the interface's language.
std::string validation_bound_text(std::string_view formula, ValidationKind kind, bool italian, DateSystem system);

// The window's fields for the cells `range` of `sheet`, filled from `rule`
// (the rule covering the active cell), or at their defaults without one.
ValidationDialog validation_dialog_fields(std::string sheet, const RangeRef& range, const Validation* rule,
                                          bool italian, DateSystem system);

// The entries the list of the window's fields offers, as the rule will
// offer them (for the preview); none for another kind.
std::vector<std::string> validation_dialog_list_items(const Workbook& workbook, const ValidationDialog& dialog,
                                                      bool italian);

// The "data.validation" arguments of the window's fields, or the message
// (in the interface language) naming the field that holds no valid value:
// a bound that is no number, date or time, a minimum above the maximum, an
// empty or broken formula, a list without entries.
std::expected<JsonValue, std::string> validation_arguments(const ValidationDialog& dialog, const Workbook& workbook,
                                                           bool italian);

// OK: the rule set on the window's cells as one undo step, and true. A field
// or the engine refusing leaves the workbook and the history as they were,
// sets `dialog.refusal` and gives false.
bool apply_validation_dialog(Application& app, ValidationDialog& dialog);

// Dati ▸ Convalida: opens the window on the selected cells, showing the
// rule that covers the active cell. `kind` (the quick entries "Elenco di
// valori…" and "Date…") is what "Consenti" starts at when that rule is of
// another kind. Without a sheet selection the status line asks for one.
void open_validation_dialog(Application& app, std::optional<ValidationKind> kind = std::nullopt);

// The window, while it is open.
void validation_dialog_window(Application& app);

}  // namespace tavix
