/*
 * Carries typed calls into the engine's command handlers and brings workbooks read from files into
 * it. Cell, sheet and selection calls each build JSON parameters for the log and hand
 * execute_command_with a function that works from the original values, not from that JSON. For
 * files, reading or finishing a workbook comes first, and installing it as a window is a separate
 * last step.
 */
#include "sheet/engine/typed_door.h"

#include <utility>

#include "sheet/engine/cmd/data_validation.h"
#include "sheet/engine/cmd/edit_select.h"
#include "sheet/engine/cmd/file_open.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/file_access.h"

namespace tavix {

namespace {

// `cell.set`'s parameters as the log keeps them.
JsonValue cell_set_logged(std::size_t sheet, CellRef cell, std::string_view input) {
  JsonValue logged = JsonValue::object();
  logged["sheet"] = sheet;
  logged["cell"] = cell.to_a1();
  logged["input"] = std::string(input);
  return logged;
}

}  // namespace

CommandResult set_cell_input(EngineState& state, std::size_t sheet, CellRef cell, std::string_view input) {
  return execute_command_with(state, "cell.set", cell_set_logged(sheet, cell, input), [&](EngineState& s) {
    return cell_set_at(s, sheet, cell, input, false);
  });
}

std::expected<std::optional<CellEntryAlert>, std::string> enter_cell_input(EngineState& state, std::size_t sheet,
                                                                           CellRef cell, std::string_view input) {
  // Both are set from inside the command's function, through reference capture, because a failed
  // result carries only an error text and not the alert.
  std::optional<CellEntryAlert> alert;
  bool refused = false;
  CommandResult r =
      execute_command_with(state, "cell.set", cell_set_logged(sheet, cell, input), [&](EngineState& s) -> CommandResult {
        const WorkbookWindow* w = s.active_window();
        // The sheet and cell are checked before the rule lookup; a position out of range skips it
        // and goes straight to cell_set_at.
        if (w != nullptr && sheet < w->workbook->sheets.size() && cell.row <= kMaxRow && cell.col <= kMaxCol) {
          if (auto broken = check_validation(*w->workbook, sheet, cell.row, cell.col, input)) {
            alert = CellEntryAlert{broken->first.error_title, std::move(broken->second),
                                   broken->first.error_style == ErrorStyle::Stop};
            // Refused: a failure, so that nothing is kept, logged or undone.
            if (alert->stop) {
              refused = true;
              // The message is copied, not moved, since the caller still gets the alert.
              return std::unexpected(alert->message);
            }
          }
        }
        return cell_set_at(s, sheet, cell, input, false);
      });
  // Tested before the result, because a refusal has made the command fail: the caller gets the
  // alert as a value, and the error branch is left for other failures. An alert that doesn't stop
  // comes back after the cell is set.
  if (refused) return alert;
  if (!r) return std::unexpected(std::move(r.error()));
  return alert;
}

CommandResult activate_sheet(EngineState& state, std::size_t sheet) {
  JsonValue logged = JsonValue::object();
  logged["sheet"] = sheet;
  return execute_command_with(state, "sheet.activate", logged,
                              [&](EngineState& s) { return activate_sheet_at(s, sheet); });
}

CommandResult set_selection(EngineState& state, const RangeRef& range, CellRef active) {
  JsonValue logged = JsonValue::object();
  logged["range"] = range.to_a1();
  logged["active"] = active.to_a1();
  return execute_command_with(state, "selection.set", logged,
                              [&](EngineState& s) { return select_ranges_at(s, {range}, active); });
}

std::expected<ReadWorkbook, std::string> read_workbook_file(const std::string& path) {
  auto bytes = read_file_limited_text(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto opened = open_workbook_bytes(path, std::move(*bytes), std::nullopt);
  if (!opened) return std::unexpected(std::move(opened.error()));
  // Set only after a successful open; a failed read or open has already returned its own message.
  opened->workbook.kept_source = absolute_path_text(path);
  return ReadWorkbook{std::move(opened->workbook), std::move(opened->warnings)};
}

void finish_text_workbook(Workbook& workbook, const std::string& path) {
  name_sheet_after_file(workbook, path);
  settle_row_heights(workbook);
  workbook.kept_source = absolute_path_text(path);
}

std::size_t install_read_workbook(EngineState& state, Workbook workbook, std::optional<std::string> path,
                                  std::string title) {
  return static_cast<std::size_t>(
      state.install_window(new_workbook_window(std::move(workbook), std::move(path), std::move(title))));
}

}  // namespace tavix
