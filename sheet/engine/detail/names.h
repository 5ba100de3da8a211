// Defined names: the rules that find, validate and remove names in a
// workbook's name list, the renaming of a name inside formulas, the edits
// behind the Defined Names commands of the formulas tab and the commands
// themselves.
//
// Identity. Two names are the same name when their texts are equal with
// ASCII letters compared without case (every other character exactly); two
// scopes are equal when both are the workbook or both the same sheet index.
// A name is identified by the pair. The list keeps its order: new names go
// to the end and removal keeps the order of the names that stay.
//
// Only the commands that change names open an edit session, so a refused
// command (an invalid name, a missing sheet, an unknown name) leaves the
// workbook, the log and the history as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/model/defined_name.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/workbook.h"

namespace tavix {

// None: the whole workbook; else a sheet index (as DefinedName::scope).
using NameScope = std::optional<uint64_t>;

// ASCII letters without case, all else byte for byte.
bool same_defined_name(std::string_view a, std::string_view b) noexcept;

// --- removal rules; each returns how many names it removed

// The same name with exactly this scope.
std::size_t remove_names_in_scope(std::vector<DefinedName>& names, std::string_view name, NameScope scope);
// The same name in the given scope, or in any scope when none is given.
std::size_t remove_names_matching(std::vector<DefinedName>& names, std::string_view name,
                                  std::optional<NameScope> scope);
// The same name with workbook scope.
std::size_t remove_workbook_names(std::vector<DefinedName>& names, std::string_view name);
// Exactly "_sc_watch", byte for byte, any scope.
std::size_t remove_watch_names(std::vector<DefinedName>& names);
// Exactly this text, byte for byte, any scope.
std::size_t remove_names_exact(std::vector<DefinedName>& names, std::string_view name);
// Scope `sheet` and a name beginning with "solver_" in any ASCII case.
std::size_t remove_solver_names(std::vector<DefinedName>& names, uint64_t sheet);
// Workbook scope and the same name as "_sc_scenarios".
std::size_t remove_scenario_names(std::vector<DefinedName>& names);

// --- name texts

// A label turned into a name: trimmed, every character other than a letter,
// a digit or "." replaced by "_", "_" put in front when that makes it valid;
// none when no valid name comes out.
std::optional<std::string> label_to_defined_name(std::string_view label);
// "$C$5" for row 4, column 2.
std::string absolute_cell_text(uint32_t row, uint32_t col);
// "<sheet>!$B$2:$B$2": the sheet quoted when it needs it, always both corners.
std::string absolute_range_text(std::string_view sheet_name, const RangeRef& range);

// Each comma-separated piece trimmed, stripped of its sheet prefix and of
// every "$": "Sheet1!$B$2:$B$4, $D$1" gives "B2:B4,D1".
std::string normalise_reference_list(std::string_view text);

// Every use of the name `old_name` (scope `old_scope`) in a cell formula or
// a name's formula within the name's reach takes the text `new_name`. A
// workbook name does not reach a sheet where a sheet name of the same text
// shadows it; a sheet name reaches its sheet only. Sheets and names whose
// formulas do not change stay shared.
void rename_name_in_formulas(Workbook& workbook, std::string_view old_name, NameScope old_scope,
                             std::string_view new_name);

// The Name Manager shows at most this many rows and columns of a name's
// value: a name over a million rows must not be read whole to be listed.
inline constexpr uint32_t kNamePreviewRows = 10;
inline constexpr uint32_t kNamePreviewCols = 10;

// A name's formula evaluated in cell A1 of `sheet`, in the JSON form of a
// value, an array cut to the preview's size (a reference is read only that
// far); `cut` is set when something was left out. Text that does not parse
// gives #NAME?.
JsonValue name_value_preview(const Workbook& workbook, uint64_t sheet, std::string_view formula, bool& cut);

// The Name Manager's entry for a name: {comment, name, refersTo, scope,
// value}, and `truncated` true when the value is a preview of a larger
// array; none for a hidden name.
std::optional<JsonValue> name_manager_entry(const Workbook& workbook, const DefinedName& name);

// --- the edits, run inside an edit session

struct DefineNameRequest {
  std::string name;
  std::string formula;  // without a leading "="
  std::string comment;
  NameScope scope;
  // The name being edited (Name Manager › Edit) and its scope.
  std::optional<std::pair<std::string, NameScope>> old;
};

// Removes the old name when editing (renaming it in formulas when the text
// changes other than in case), replaces the name in its scope and appends
// it. Result: {name, refersTo}.
JsonValue define_name_edit(EditSession& session, const DefineNameRequest& request);
// Removes the matching names; "invalid parameters for
// `formulas.deleteName`: no such name" when none matched. Result: null.
CommandResult delete_name_edit(EditSession& session, std::string_view name, std::optional<NameScope> scope);
// Appends each (name, formula) as a workbook name, replacing one of the
// same name. Result: {created, skipped}.
JsonValue create_names_edit(EditSession& session, const std::vector<std::pair<std::string, std::string>>& pairs,
                            uint64_t created, const std::vector<std::string>& skipped);

// --- the commands

CommandResult define_name_command(EngineState& state, const JsonValue& params);
CommandResult delete_name_command(EngineState& state, const JsonValue& params);
CommandResult name_manager_command(EngineState& state, const JsonValue& params);
CommandResult create_from_selection_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
