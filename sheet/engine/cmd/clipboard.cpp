/*
 * Copies cells into the engine's clipboard and pastes from it or from outside text. A copy stores
 * a workbook handle, a range and the range's tab-separated text in the state; several ranges are
 * first joined into one block in a private workbook copy. A paste compares the incoming text with
 * the stored text: a match goes on to Paste Special with the stored cells, and anything else is
 * split into a grid and written in one edit. A cut only marks the clip here and leaves the cells
 * alone.
 */
#include "sheet/engine/cmd/clipboard.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/paste_writes.h"
#include "sheet/engine/cmd/query_tsv.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// Lets a clip be recognised after line breaks were added or dropped at its end. Breaks inside the
// text still count, so a changed break between two rows makes the texts differ.
std::string_view without_trailing_breaks(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

}  // namespace

// Joins ranges that share the same rows, or the same columns, into one block without the gaps
// between them. B2:B5 with D2:D5 becomes B2:C5, where column C holds the cells of D. Ranges that
// line up neither way or overlap give no result.
std::optional<GluedSelection> glue_selection(const WorkbookRef& workbook, std::size_t sheet_index,
                                             std::span<const RangeRef> ranges) {
  if (ranges.empty()) return std::nullopt;
  const RangeRef& first = ranges.front();
  auto same_rows = [&](const RangeRef& r) { return r.start.row == first.start.row && r.end.row == first.end.row; };
  auto same_cols = [&](const RangeRef& r) { return r.start.col == first.start.col && r.end.col == first.end.col; };
  const bool by_rows = std::all_of(ranges.begin(), ranges.end(), same_rows);
  if (!by_rows && !std::all_of(ranges.begin(), ranges.end(), same_cols)) return std::nullopt;
  std::vector<RangeRef> sorted(ranges.begin(), ranges.end());
  std::sort(sorted.begin(), sorted.end(), [&](const RangeRef& a, const RangeRef& b) {
    return by_rows ? a.start.col < b.start.col : a.start.row < b.start.row;
  });
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    // Since the ranges are sorted and share their other dimension, testing neighbours finds any
    // overlap, a range selected twice included.
    if (RangeRef::intersect(sorted[i - 1], sorted[i])) return std::nullopt;
  }
  auto saturating = [](uint64_t a, uint64_t b) { return std::min<uint64_t>(a + b, UINT32_MAX); };
  uint64_t height = sorted.front().rows();
  uint64_t width = sorted.front().cols();
  if (by_rows) {
    width = 0;
    for (const RangeRef& r : sorted) width = saturating(width, r.cols());
  } else {
    height = 0;
    for (const RangeRef& r : sorted) height = saturating(height, r.rows());
  }
  const CellRef start = sorted.front().start;
  const std::optional<CellRef> end = start.offset(int64_t(height) - 1, int64_t(width) - 1);
  if (!end) return std::nullopt;
  const RangeRef glued = RangeRef::from_corners(start.row, start.col, end->row, end->col);
  if (sheet_index >= workbook->sheets.size()) return std::nullopt;

  auto copy = std::make_shared<Workbook>(*workbook);
  const Sheet& source = *workbook->sheet(sheet_index);
  Sheet* out = copy->sheet_mut(sheet_index);
  if (out == nullptr) return std::nullopt;
  // The target is emptied in the copy while the cells are still read from the original. That
  // matters because the block can cover ranges not yet moved: B, D and E join into B:D, so column
  // D is cleared here before its own cells go to C.
  out->clear_range(glued);
  out->spills.erase_in(glued);
  std::erase_if(out->spill_ranges, [&](const auto& e) { return glued.contains(e.first); });
  std::erase_if(out->comments, [&](const auto& e) { return glued.contains(e.first); });
  std::erase_if(out->merges, [&](const RangeRef& m) { return RangeRef::intersect(m, glued).has_value(); });
  // Only the settings along the joining direction are dropped and refilled below; the other
  // direction is shared by all ranges and already fits.
  if (by_rows) {
    std::erase_if(out->cols, [&](const auto& e) { return e.first >= glued.start.col && e.first <= glued.end.col; });
  } else {
    std::erase_if(out->rows, [&](const auto& e) { return e.first >= glued.start.row && e.first <= glued.end.row; });
  }

  uint64_t running = by_rows ? sorted.front().start.col : sorted.front().start.row;
  for (const RangeRef& r : sorted) {
    const int64_t dr = by_rows ? 0 : int64_t(running) - r.start.row;
    const int64_t dc = by_rows ? int64_t(running) - r.start.col : 0;
    for (auto [row, col, cell] : source.cells.iter_range(r)) {
      const std::optional<CellRef> to = CellRef{row, col}.offset(dr, dc);
      if (!to) continue;
      // Stores the cell's value with its style instead of the cell itself, so the joined block
      // holds results at their shifted places.
      out->set_cell(to->row, to->col, Cell::from_value(source.value_at(row, col), cell.style));
      if (auto it = source.cell_pictures.find(CellRef{row, col}); it != source.cell_pictures.end()) {
        out->cell_pictures[*to] = it->second;
      }
    }
    for (const auto& [at, comment] : source.comments) {
      if (!r.contains(at)) continue;
      if (const std::optional<CellRef> to = at.offset(dr, dc)) out->comments[*to] = comment;
    }
    for (const RangeRef& m : source.merges) {
      // A merge is carried over only when it lies wholly inside the range; one that sticks out is
      // left behind.
      if (RangeRef::intersect(m, r) != m) continue;
      const std::optional<CellRef> a = m.start.offset(dr, dc);
      const std::optional<CellRef> b = m.end.offset(dr, dc);
      if (a && b) out->merges.push_back(RangeRef::from_corners(a->row, a->col, b->row, b->col));
    }
    const auto& lines = by_rows ? source.cols : source.rows;
    auto& target_lines = by_rows ? out->cols : out->rows;
    const uint32_t lo = by_rows ? r.start.col : r.start.row;
    const uint32_t hi = by_rows ? r.end.col : r.end.row;
    for (auto it = lines.lower_bound(lo); it != lines.end() && it->first <= hi; ++it) {
      // Shifts a column or row setting by the same distance as its cells: with lo at 3 and running
      // at 2, the entry for 3 lands on 2.
      target_lines[uint32_t(std::min<uint64_t>(uint64_t(it->first) - lo + running, UINT32_MAX))] = it->second;
    }
    running = saturating(running, by_rows ? r.cols() : r.rows());
  }
  return GluedSelection{std::move(copy), glued};
}

CommandResult copy_selection(EngineState& state, const JsonValue& params, bool cut) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  if (cut && ranges.size() >= 2) return command_message(std::string(kMultipleSelections));
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const Sheet* sheet = w->workbook->sheet(sheet_index);
  if (sheet == nullptr) return invalid_params("sheet", "no such sheet");

  const RangeRef source = ranges.empty() ? RangeRef::single({}) : ranges.front();
  EngineClipboard clip;
  if (ranges.size() >= 2) {
    clip.ranges = clip_to_used_area(ranges, *sheet);
    std::optional<GluedSelection> glued = glue_selection(w->workbook, sheet_index, clip.ranges);
    if (!glued) return command_message(std::string(kMultipleSelections));
    clip.workbook = std::move(glued->workbook);
    clip.range = glued->range;
  } else {
    clip.workbook = w->workbook;
    clip.range = clip_to_used_area({source}, *sheet).front();
  }
  clip.text = range_to_tsv(*clip.workbook, sheet_index, clip.range);
  clip.sheet = sheet_index;
  // Keeps the first range as selected, while clip.range is cut to the used area or, for several
  // ranges, is the joined block.
  clip.source_range = source;
  clip.document_id = w->document_id;
  clip.cut = cut;

  JsonValue out = JsonValue::object();
  out["range"] = clip.range.to_a1();
  out["text"] = clip.text;
  if (param_bool(params, "html").value_or(false)) {
    if (auto html = range_to_html(*clip.workbook, clip.sheet, clip.range, clip.text.size())) out["html"] = std::move(*html);
  }
  // Done last, because the reply still reads the clip, and so that an error return above leaves
  // the earlier clipboard in place.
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

// Walks the text once, splitting on tabs and line feeds. A quote opens a quoted field only at the
// field's start, so 5" keeps its mark; inside quotes, tabs and breaks are text and a doubled quote
// stands for one. Outside quotes carriage returns are dropped, which makes both common line
// endings equal.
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
  // Adds a last line that has no line feed. Text that ends in one has nothing pending here and
  // gets no extra empty row.
  if (!field.empty() || !row.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Parses the texts first and applies them together, then selects the written block. Rows may
// differ in length; the widest one sets the reported column count.
CommandResult write_text_grid(EngineState& state, const TextGrid& grid, CellRef start, std::size_t sheet_index,
                              const HtmlRows& html) {
  if (!state.has_active_window()) return no_workbook();
  std::size_t cols = 0;
  for (const auto& row : grid) cols = std::max(cols, row.size());
  auto body = [&](EditSession& s) -> CommandResult {
    if (s.workbook.sheet(sheet_index) == nullptr) return command_message("no such sheet");
    // Written together after the parse: one by one, a block beside filled
    // cells would move the rest of its band at every cell.
    std::vector<PlacedCell> writes;
    for (std::size_t i = 0; i < grid.size(); ++i) {
      for (std::size_t j = 0; j < grid[i].size(); ++j) {
        const std::optional<CellRef> target = start.offset(int64_t(i), int64_t(j));
        // Cells that would fall off the sheet are skipped, while the rest of the grid is still
        // written.
        if (!target) continue;
        const std::string& text = grid[i][j];
        ParsedEntry entry;
        if (auto parsed = parse_cell_entry(text, sheet_index, target->row, target->col, s.workbook)) {
          entry = std::move(*parsed);
        } else {
          // Text the parser refuses (a broken formula) is kept as typed.
          entry.cell = Cell::from_value(Value::text_from_str(text), kDefaultStyleId);
        }
        if (!entry.remove) {
          // The HTML table may have fewer rows or cells than the text, so a position it lacks gets
          // no hint.
          const HtmlCell* hint = i < html.size() && j < html[i].size() ? &html[i][j] : nullptr;
          apply_html_number(entry.cell, text, hint, s.workbook);
        }
        // An all-empty cell clears its position, as taking the cell out does.
        writes.push_back(PlacedCell{target->row, target->col, entry.remove ? Cell() : std::move(entry.cell)});
        s.mark_changed(sheet_index, target->row, target->col);
      }
    }
    Sheet* sheet = s.sheet_mut(sheet_index);
    if (sheet == nullptr) return command_message("no such sheet");
    apply_cell_writes(*sheet, std::move(writes));
    if (!grid.empty() && cols > 0) {
      // Rows of 2, 4 and 1 cells pasted at B2 select B2:E4; at the sheet's edge the end is held to
      // the last row or column.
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
  // The stored clip is used when the request brings no text or the same text. Different text means
  // something else was copied since, so the stored cells must not be pasted in its place.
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

  auto target = param_cell_target(state, params, "at");
  if (!target) return std::unexpected(std::move(target.error()));
  const WorkbookWindow* w = target->window;
  // A named cell wins, then the top-left of the last selected range, and the active cell when
  // nothing is selected.
  const CellRef start =
      target->named ? *target->named : (w->selection.empty() ? w->active_cell : w->selection.back().start);
  HtmlRows html;
  // HTML over the size limit is ignored, not refused: the text is still pasted, just without
  // hints.
  if (auto flavour = param_str(params, "html"); flavour && flavour->size() <= kMaxPasteHtmlBytes) {
    html = read_html_table(*flavour);
  }
  return write_text_grid(state, parse_pasted_text(*text), start, target->sheet, html);
}

}  // namespace tavix
