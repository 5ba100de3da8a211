#include "src/grid/gestures.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "src/formula_it/formula_it.h"
#include "src/grid/appearance.h"

namespace tavix::grid {

JsonValue auto_fill_args(const RangeRef& source, const RangeRef& target, bool italian) {
  JsonValue args = JsonValue::object();
  args["source"] = source.to_a1();
  args["target"] = target.to_a1();
  // The engine continues each column (or row) by the series its own cells
  // form and repeats the rest: the gesture never decides "copy" for all of
  // them because one column holds a plain text.
  args["mode"] = "series";
  if (italian) {
    args["lists"] = JsonValue::array();
    for (const std::vector<std::string>& list : italian_name_lists()) args["lists"].push_back(list);
  }
  return args;
}

void finish_fill(GridHost& host, const DragFill& drag) {
  const RangeRef& source = drag.source;
  const RangeRef target = fill_target_range(source, drag.row, drag.col);
  if (target == source) return;
  host.record_undo();
  const doc::CompositeDocument& document = host.document();
  const Workbook* before = &document.workbook();
  const uint64_t version = document.window().version;
  const Sheet* sheet = document.find_sheet(drag.sheet);
  CommandResult done = sheet == nullptr
                           ? CommandResult(std::unexpected(std::string(host.translate("Foglio inesistente."))))
                           : host.run_sheet_command(drag.sheet, source.start, source, "edit.autoFill",
                                                    auto_fill_args(source, target, host.italian()));
  if (!done) {
    // A failed fill that changed nothing leaves no undo step behind: undoing
    // it would do nothing and the document would count as changed.
    const doc::CompositeDocument& now = host.document();
    if (&now.workbook() == before && now.window().version == version) host.drop_undo_step();
    host.set_status(done.error());
    return;
  }
  host.set_selection({drag.sheet, target.start.row, target.start.col, target.end.row, target.end.col});
  host.refresh_formula_bar();
  host.mark_modified();
}

CommandResult paste_at_cell(GridHost& host, std::string_view sheet, CellRef cell) {
  JsonValue args = JsonValue::object();
  args["at"] = cell.to_a1();
  return host.run_sheet_command(sheet, cell, RangeRef::single(cell), "edit.paste", std::move(args));
}

namespace {

// A cell of `target` outside `source` holds a value or a formula.
bool lands_on_content(const Sheet& sheet, const RangeRef& source, const RangeRef& target) {
  for (const auto [row, col, cell] : sheet.cells.iter_range(target)) {
    if (source.contains(CellRef{row, col})) continue;
    if (!cell.value.is_empty() || cell.formula) return true;
  }
  return false;
}

}  // namespace

void finish_move(GridHost& host, const DragMove& drag, bool replace_confirmed) {
  const RangeRef& s = drag.source;
  const CellRef to{drag.target_row, drag.target_col};
  if (to == s.start) return;
  const RangeRef target = RangeRef::from_corners(to.row, to.col, to.row + (s.end.row - s.start.row),
                                                 to.col + (s.end.col - s.start.col));
  if (!replace_confirmed) {
    const Sheet* sheet = host.document().find_sheet(drag.sheet);
    if (sheet != nullptr && lands_on_content(*sheet, s, target) && host.ask_before_replacing(drag)) return;
  }
  host.record_undo();
  JsonValue cut_args = JsonValue::object();
  cut_args["range"] = s.to_a1();
  CommandResult done = host.run_sheet_command(drag.sheet, s.start, s, "edit.cut", std::move(cut_args));
  if (done) done = paste_at_cell(host, drag.sheet, to);
  if (!done) {
    // The cut may have landed before the paste failed: the document goes
    // back whole to the step recorded for the move.
    host.restore_undo_step();
    host.set_status(done.error());
    return;
  }
  host.set_selection({drag.sheet, to.row, to.col, to.row + (s.end.row - s.start.row),
                      to.col + (s.end.col - s.start.col)});
  host.refresh_formula_bar();
  host.mark_modified();
}

void apply_format_painter(GridHost& host) {
  if (!host.format_painter_armed()) return;
  const std::optional<GridSelection> sel = host.selection();
  if (!sel) return;
  host.disarm_format_painter();
  const RangeRef range = sel->range();
  host.record_undo();
  JsonValue args = JsonValue::object();
  args["apply"] = range.to_a1();
  const CommandResult done =
      host.run_sheet_command(sel->sheet, {sel->row, sel->col}, range, "edit.formatPainter", std::move(args));
  if (!done) {
    host.drop_undo_step();
    host.set_status(done.error());
    return;
  }
  host.set_status(host.translate("Formato copiato."));
}

}  // namespace tavix::grid
