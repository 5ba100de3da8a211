#include "sheet/engine/cmd/clipboard.h"

#include <utility>

#include "sheet/engine/cell_entry.h"
#include "sheet/engine/cmd/query_tsv.h"
#include "sheet/engine/edit_session.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr std::string_view kMultipleSelections = "This action won't work on multiple selections.";

std::string_view without_trailing_breaks(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

}  // namespace

RangeRef normalise_copy_range(const Sheet& sheet, RangeRef range) {
  if (!range.is_whole_columns() && !range.is_whole_rows()) return range;
  const RangeRef box = span_union(sheet.used_range().value_or(RangeRef::single(range.start)),
                                  RangeRef::single(range.start));
  return RangeRef::intersect(range, box).value_or(range);
}

CommandResult copy_selection(EngineState& state, const JsonValue& params, bool cut) {
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  auto ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  if (cut && ranges->size() >= 2) return command_message(std::string(kMultipleSelections));
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const Sheet* sheet = w->workbook->sheet(*sheet_index);
  if (sheet == nullptr) return invalid_params("sheet", "no such sheet");
  // Gluing the ranges of a multiple selection into one block is not built
  // yet: such a copy is refused as one the glue could not join.
  if (ranges->size() >= 2) return command_message(std::string(kMultipleSelections));

  const RangeRef source = ranges->empty() ? RangeRef::single({}) : ranges->front();
  const RangeRef block = normalise_copy_range(*sheet, source);
  EngineClipboard clip;
  clip.text = range_to_tsv(*w->workbook, *sheet_index, block);
  clip.workbook = w->workbook;
  clip.sheet = *sheet_index;
  clip.range = block;
  clip.source_range = source;
  clip.document_id = w->document_id;
  clip.cut = cut;

  JsonValue out = JsonValue::object();
  out["range"] = block.to_a1();
  out["text"] = clip.text;
  state.clipboard = std::move(clip);
  return out;
}

CommandResult copy_command(EngineState& state, const JsonValue& params) { return copy_selection(state, params, false); }
CommandResult cut_command(EngineState& state, const JsonValue& params) { return copy_selection(state, params, true); }

CommandResult clear_clipboard_command(EngineState& state, const JsonValue& /*params*/) {
  state.clipboard.reset();
  state.format_pick.reset();
  return JsonValue();
}

TextGrid parse_pasted_text(std::string_view text) {
  TextGrid rows;
  std::vector<std::string> row;
  std::string field;
  bool in_quotes = false;
  bool at_field_start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_quotes) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        in_quotes = false;
      }
      continue;
    }
    switch (c) {
      case '\r': break;
      case '\t':
        row.push_back(std::move(field));
        field.clear();
        at_field_start = true;
        break;
      case '\n':
        row.push_back(std::move(field));
        field.clear();
        rows.push_back(std::move(row));
        row.clear();
        at_field_start = true;
        break;
      case '"':
        if (at_field_start) {
          in_quotes = true;
          at_field_start = false;
          break;
        }
        [[fallthrough]];
      default:
        field += c;
        at_field_start = false;
    }
  }
  if (!field.empty() || !row.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

CommandResult write_text_grid(EngineState& state, const TextGrid& grid, CellRef start, std::size_t sheet_index) {
  if (!state.has_active_window()) return no_workbook();
  std::size_t cols = 0;
  for (const auto& row : grid) cols = std::max(cols, row.size());
  auto body = [&](EditSession& s) -> CommandResult {
    for (std::size_t i = 0; i < grid.size(); ++i) {
      for (std::size_t j = 0; j < grid[i].size(); ++j) {
        const std::optional<CellRef> target = start.offset(int64_t(i), int64_t(j));
        if (!target) continue;
        const std::string& text = grid[i][j];
        ParsedEntry entry;
        if (auto parsed = parse_cell_entry(text, sheet_index, target->row, target->col, s.workbook)) {
          entry = std::move(*parsed);
        } else {
          // Text the parser refuses (a broken formula) is kept as typed.
          entry.cell = Cell::from_value(Value::text_from_str(text), kDefaultStyleId);
        }
        Sheet* sheet = s.sheet_mut(sheet_index);
        if (sheet == nullptr) return command_message("no such sheet");
        if (entry.remove) {
          sheet->take_cell(target->row, target->col);
        } else {
          sheet->set_cell(target->row, target->col, std::move(entry.cell));
        }
        s.mark_changed(sheet_index, target->row, target->col);
      }
    }
    if (!grid.empty() && cols > 0) {
      const CellRef end = start.offset_clamped(int64_t(grid.size()) - 1, int64_t(cols) - 1);
      s.selection = {RangeRef::from_corners(start.row, start.col, end.row, end.col)};
      s.active_cell = start;
      s.anchor = start;
    }
    return JsonValue();
  };
  auto done = run_edit(state, body);
  if (!done) return done;
  JsonValue out = JsonValue::object();
  out["rows"] = grid.size();
  out["cols"] = cols;
  return out;
}

CommandResult paste_command(EngineState& state, const JsonValue& params) {
  const std::optional<std::string_view> text = param_str(params, "text");
  const bool from_engine =
      state.clipboard.has_value() &&
      (!text || without_trailing_breaks(*text) == without_trailing_breaks(state.clipboard->text));
  if (!text && !from_engine) return command_message("Nothing to paste.");
  if (from_engine) {
    JsonValue forward = JsonValue::object();
    forward["what"] = "all";
    const JsonValue* at = param_value(params, "at");
    forward["at"] = at != nullptr ? *at : JsonValue();
    // Part of this command: the nested run neither logs nor pushes a step.
    return execute_command(state, "edit.pasteSpecial", std::move(forward));
  }

  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  auto at = param_cell_named(state, params, "at", *sheet_index);
  if (!at) return std::unexpected(std::move(at.error()));
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const CellRef start = at->has_value() ? **at : (w->selection.empty() ? w->active_cell : w->selection.back().start);
  return write_text_grid(state, parse_pasted_text(*text), start, *sheet_index);
}

}  // namespace tavix
