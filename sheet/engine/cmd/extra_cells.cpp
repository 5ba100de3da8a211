// Checkboxes (cells whose style has the number format "checkbox") and the
// theme fonts command.
#include <string>
#include <utility>

#include "sheet/engine/cmd/extra_commands.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// Turns cells into checkboxes, flips them, and changes the theme's fonts. A checkbox is an
// ordinary cell whose style carries a special number format, so its state is the cell's own TRUE
// or FALSE value. Both checkbox commands settle their target cells first, then write through one
// edit session and mark each written cell as changed. The font command makes no edit itself and
// hands over to the general theme command.
constexpr uint64_t kMaxCheckboxCells = 100'000;

bool is_checkbox(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col) {
  return workbook.styles->get(sheet.style_id_at(row, col)).num_fmt.view() == "checkbox";
}

// The cells of the ranges, each range row by row, at most its first
// 100,000 cells.
std::vector<CellRef> selection_cells(const std::vector<RangeRef>& ranges) {
  std::vector<CellRef> cells;
  for (const RangeRef& r : ranges) {
    uint64_t taken = 0;
    for (uint32_t row = r.start.row; row <= r.end.row && taken < kMaxCheckboxCells; ++row) {
      // `taken` restarts for each range and is tested in both loops, so a range may end in the
      // middle of a row.
      for (uint32_t col = r.start.col; col <= r.end.col && taken < kMaxCheckboxCells; ++col, ++taken) {
        cells.push_back(CellRef{row, col});
      }
    }
  }
  return cells;
}

}  // namespace

CommandResult insert_checkbox_command(EngineState& state, const JsonValue& params) {
  auto ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  for (const RangeRef& r : *ranges) {
    // The limit holds for each range by itself, and the check comes before the edit, so a refusal
    // changes nothing.
    if (r.rows() * r.cols() > kMaxCheckboxCells) return invalid_params("insert.checkbox", "range too large");
  }
  const std::size_t si = *sheet_index;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(si);
    if (sheet == nullptr) return command_message("no such sheet");
    StyleTable& styles = session.workbook.styles.mut();
    for (const RangeRef& r : *ranges) {
      for (uint32_t row = r.start.row; row <= r.end.row; ++row) {
        for (uint32_t col = r.start.col; col <= r.end.col; ++col) {
          Cell cell;
          // Starting from the stored cell keeps its value and formula; only the style is replaced.
          if (const CellPtr stored = sheet->cell_at(row, col)) cell = *stored;
          cell.style = checkbox_style(styles, sheet->style_id_at(row, col));
          // A formula cell with an empty value is left alone, as its value comes from the formula.
          if (cell.value.is_empty() && !cell.formula) cell.value = Value::boolean(false);
          sheet->set_cell(row, col, std::move(cell));
          session.mark_changed(si, row, col);
        }
      }
    }
    return JsonValue();
  });
}

CommandResult toggle_checkbox_command(EngineState& state, const JsonValue& params) {
  auto target = param_cell_target(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const std::vector<CellRef> cells =
      target->named ? std::vector<CellRef>{*target->named} : selection_cells(target->window->selection);
  const std::size_t si = target->sheet;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const Sheet* shared = session.workbook.sheet(si);
    if (shared == nullptr) return command_message("no such sheet");
    for (const CellRef& at : cells) {
      // Fetched anew on each pass, so it shows the sheet as the previous write left it.
      const Sheet& now = *session.workbook.sheet(si);
      const CellPtr stored = now.cell_at(at.row, at.col);
      // Formula cells are skipped because a toggle would have to overwrite a computed value.
      if (stored == nullptr || stored->formula || !is_checkbox(session.workbook, now, at.row, at.col)) continue;
      Cell cell = *stored;
      // An empty checkbox counts as unchecked, so its first toggle gives TRUE. Values that are
      // neither empty nor boolean stay as they are.
      if (cell.value.is_empty()) {
        cell.value = Value::boolean(true);
      } else if (cell.value.is_bool()) {
        cell.value = Value::boolean(!cell.value.as_bool());
      } else {
        continue;
      }
      session.sheet_mut(si)->set_cell(at.row, at.col, std::move(cell));
      session.mark_changed(si, at.row, at.col);
    }
    return JsonValue();
  });
}

CommandResult theme_fonts_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Theme& theme = window->workbook->theme;
  JsonValue theme_params = JsonValue::object();
  // The current name and colours are sent along so that the theme command receives a full theme
  // and not just fonts.
  theme_params["name"] = theme.name;
  JsonValue colors = JsonValue::array();
  for (std::string& text : color_texts(std::vector<uint32_t>(theme.colors.begin(), theme.colors.end()))) {
    colors.push_back(std::move(text));
  }
  theme_params["colors"] = std::move(colors);
  const JsonValue* major = param_value(params, "major");
  const JsonValue* minor = param_value(params, "minor");
  // A font that was not given is passed as null, leaving its treatment to pageLayout.theme.
  theme_params["majorFont"] = major != nullptr ? *major : JsonValue(nullptr);
  theme_params["minorFont"] = minor != nullptr ? *minor : JsonValue(nullptr);
  return execute_command(state, "pageLayout.theme", std::move(theme_params));
}

}  // namespace tavix
