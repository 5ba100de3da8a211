#include "sheet/engine/typed_door.h"

#include <utility>

#include "sheet/engine/cmd/edit_select.h"
#include "sheet/engine/cmd/file_open.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/file_access.h"

namespace tavix {

CommandResult set_cell_input(EngineState& state, std::size_t sheet, CellRef cell, std::string_view input) {
  JsonValue logged = JsonValue::object();
  logged["sheet"] = sheet;
  logged["cell"] = cell.to_a1();
  logged["input"] = std::string(input);
  return execute_command_with(state, "cell.set", logged, [&](EngineState& s) {
    return cell_set_at(s, sheet, cell, input, false);
  });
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
  const SpreadsheetFileKind content = sniff_spreadsheet_kind(*bytes);
  auto opened = open_sniffed_bytes(path, std::move(*bytes), content, std::nullopt);
  if (!opened) return std::unexpected(std::move(opened.error()));
  opened->workbook.kept_source = absolute_path_text(path);
  return ReadWorkbook{std::move(opened->workbook), std::move(opened->warnings)};
}

std::size_t install_read_workbook(EngineState& state, Workbook workbook, std::optional<std::string> path,
                                  std::string title) {
  return static_cast<std::size_t>(
      state.install_window(new_workbook_window(std::move(workbook), std::move(path), std::move(title))));
}

}  // namespace tavix
