/*
 * Each command reads the active window, works out ranges and an active cell, and writes them back
 * as the window's selection, answering with A1 text. Three pieces of state carry over between
 * calls: the ranges, the active cell and the anchor, which is the corner that stays put while a
 * selection is extended. The last range is the one that extending, stepping and the row and column
 * commands work on. JSON positions go through `selection_set_command` into `select_ranges_at`, and
 * Go To forwards its resolved reference by the same path. A named sheet has to be made active
 * before ranges are read, because they are resolved against the active sheet.
 */
#include "sheet/engine/cmd/edit_select.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "sheet/engine/detail/services.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"

namespace tavix {

namespace {

// Reduces a step to its direction, for jumps and for skipping hidden lines one at a time.
int sign(int64_t v) noexcept { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// A JSON integer (negative allowed), saturated to 32 bits; anything else 0.
int64_t param_step(const JsonValue& params, std::string_view key) noexcept {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr) return 0;
  // Unsigned values are tested first because the JSON library also reports them as integers, and a
  // huge one read as `int64_t` would turn negative. The limit is `kRowCount` for column steps too;
  // the clamped move then brings the target back onto the sheet.
  if (v->is_number_unsigned()) return int64_t(std::min<uint64_t>(v->get<uint64_t>(), kRowCount));
  if (v->is_number_integer()) return std::clamp<int64_t>(v->get<int64_t>(), -int64_t(kRowCount), kRowCount);
  return 0;
}

// Judged by value alone, so a cell that holds something else, such as a comment, still counts as
// blank for jumps.
bool is_filled(const Sheet& sheet, CellRef c) { return !sheet.value_at(c.row, c.col).is_empty(); }

// The active window with its active sheet, or none (the no-workbook error
// of the commands that need a sheet).
struct ActiveSheet {
  // Neither pointer is owned, and both are non-null in a pair returned by `active_sheet_of`.
  WorkbookWindow* window;
  const Sheet* sheet;
};
std::optional<ActiveSheet> active_sheet_of(EngineState& state) {
  WorkbookWindow* w = state.active_window();
  if (w == nullptr) return std::nullopt;
  const Sheet* sheet = w->workbook->sheet(w->workbook->active_sheet);
  if (sheet == nullptr) return std::nullopt;
  return ActiveSheet{w, sheet};
}

// With no stored ranges the active cell stands in as a one-cell range, so callers need no empty
// case.
RangeRef last_range_or_active(const WorkbookWindow& w) {
  return w.selection.empty() ? RangeRef::single(w.active_cell) : w.selection.back();
}

// Callers that leave the active cell where it was also leave `active` out of the answer.
JsonValue selection_result(const WorkbookWindow& w, bool with_active) {
  JsonValue out = JsonValue::object();
  out["selection"] = ranges_to_text(w.selection);
  if (with_active) out["active"] = w.active_cell.to_a1();
  return out;
}

// Replaces the ranges and anchor; the active cell stays.
JsonValue select_one_range(WorkbookWindow& w, RangeRef range) {
  // The anchor goes to the range's first cell although the active cell may lie elsewhere. With C3
  // active and A1:D5 selected here, a later extend by one row keeps A1 fixed and gives A1:D6.
  w.set_selection({range}, w.active_cell, range.start);
  return selection_result(w, false);
}

}  // namespace

std::string ranges_to_text(std::span<const RangeRef> ranges) {
  std::string out;
  for (const std::string& text : ranges_to_texts(std::vector<RangeRef>(ranges.begin(), ranges.end()))) {
    if (!out.empty()) out += ',';
    out += text;
  }
  return out;
}

std::vector<RangeRef> expand_to_merges(std::vector<RangeRef> ranges, const Sheet& sheet) {
  for (RangeRef& r : ranges) {
    // Each widening can reach a further merge; the range only grows, so
    // this ends after at most one round per merge.
    for (bool grown = true; grown;) {
      // A merge passed over early in a round may be reached only after a later one widens the
      // range. Take A1:B1 with merges A2:A3 and B1:B2 in that order: round one gives A1:B2, round
      // two reaches A2:A3 and gives A1:B3, and round three changes nothing and ends the loop.
      grown = false;
      for (const RangeRef& m : sheet.merges) {
        if (!RangeRef::intersect(r, m)) continue;
        const RangeRef wider = span_union(r, m);
        // A merge already inside the range gives an equal union. Counting that as growth would
        // keep the loop running forever.
        if (wider != r) {
          r = wider;
          grown = true;
        }
      }
    }
  }
  return ranges;
}

CellRef jump_to_data_edge(const Sheet& sheet, CellRef start, int dr, int dc) {
  // A zero direction must stop here, since the walks below would otherwise stay on one cell and
  // never end.
  if (dr == 0 && dc == 0) return start;
  std::optional<CellRef> next = start.offset(dr, dc);
  if (!next) return start;
  // Only a filled start with a filled neighbour walks to the end of its block. With A1:A3 and A7
  // filled, down from A1 gives A3, while down from A3 falls through to the scan below and gives
  // A7.
  if (is_filled(sheet, start) && is_filled(sheet, *next)) {
    CellRef cur = *next;
    for (;;) {
      std::optional<CellRef> after = cur.offset(dr, dc);
      if (!after || !is_filled(sheet, *after)) return cur;
      cur = *after;
    }
  }
  // Only the coordinate being moved along goes to the edge; the other is kept, so a move down from
  // C5 ends in column C.
  auto edge_from = [&](CellRef at) {
    return CellRef{dr > 0 ? kMaxRow : (dr < 0 ? 0 : at.row), dc > 0 ? kMaxCol : (dc < 0 ? 0 : at.col)};
  };
  const std::optional<RangeRef> used = sheet.used_range();
  if (!used) return is_filled(sheet, *next) ? *next : edge_from(start);
  CellRef pos = *next;
  for (;;) {
    if (is_filled(sheet, pos)) return pos;
    // Once the position is past the used area in the direction of travel, no filled cell can
    // follow, so the scan may end. Blank cells in front of the used area do not stop it, because
    // filled cells may still lie ahead.
    const bool left_used = (dr > 0 && pos.row > used->end.row) || (dr < 0 && pos.row < used->start.row) ||
                           (dc > 0 && pos.col > used->end.col) || (dc < 0 && pos.col < used->start.col);
    if (left_used) return edge_from(pos);
    std::optional<CellRef> step = pos.offset(dr, dc);
    // The scan ran out of sheet without meeting a filled cell, so the position is already on the
    // edge.
    if (!step) return pos;
    pos = *step;
  }
}

CommandResult selection_set_command(EngineState& state, const JsonValue& params) {
  if (!state.has_active_window()) return no_workbook();
  // `range` wins over `cell`. The text is read here only to see whether it carries a sheet name.
  std::optional<std::string_view> text = param_str(params, "range");
  if (!text) text = param_str(params, "cell");
  const bool names_sheet =
      param_value(params, "sheet") != nullptr || (text && split_sheet_reference(*text).sheet.has_value());
  if (names_sheet) {
    auto index = param_sheet_range(state, params);
    if (!index) return std::unexpected(std::move(index.error()));
    // This comes before the ranges and `active` are read, so both are resolved against the newly
    // active sheet.
    state.active_window()->activate_sheet(*index);
  }
  auto ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  auto active = param_cell_named(state, params, "active", state.active_window()->workbook->active_sheet);
  if (!active) return std::unexpected(std::move(active.error()));
  return select_ranges_at(state, std::move(*ranges), *active);
}

CommandResult select_ranges_at(EngineState& state, std::vector<RangeRef> ranges, std::optional<CellRef> active) {
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // The JSON form reaches here through the A1 reader, which keeps to the
  // sheet; a typed caller's positions are checked the same way.
  const auto outside = [](CellRef c) { return c.row > kMaxRow || c.col > kMaxCol; };
  // All positions are checked before anything is written, so a refusal leaves the window's
  // selection as it was. Corners must also be in order, with the start above and left of the end
  // or equal to it.
  for (const RangeRef& r : ranges) {
    if (outside(r.start) || outside(r.end) || r.start.row > r.end.row || r.start.col > r.end.col) {
      return invalid_params("range", "not a range: `" + r.to_a1() + "`");
    }
  }
  if (active && outside(*active)) return invalid_params("cell", "invalid cell reference for `active`");
  WorkbookWindow& w = *window;
  const std::size_t sheet_index = w.workbook->active_sheet;
  // Read before the move below empties `ranges`. For A1:B2,D4:E6 without `active`, both the active
  // cell and the anchor become D4; with `active` E5 the anchor is still D4.
  const CellRef start = ranges.empty() ? CellRef{} : ranges.back().start;
  const CellRef active_cell = active.value_or(start);
  const CellRef anchor = ranges.empty() ? active_cell : start;
  std::vector<RangeRef> widened = std::move(ranges);
  if (const Sheet* sheet = w.workbook->sheet(sheet_index)) widened = expand_to_merges(std::move(widened), *sheet);
  w.set_selection(std::move(widened), active_cell, anchor);
  return selection_result(w, true);
}

CommandResult selection_move_command(EngineState& state, const JsonValue& params) {
  auto at = active_sheet_of(state);
  if (!at) return no_workbook();
  WorkbookWindow& w = *at->window;
  const Sheet& sheet = *at->sheet;
  const int64_t dr = param_step(params, "dr");
  const int64_t dc = param_step(params, "dc");
  const bool extend = param_bool(params, "extend").value_or(false);
  const bool jump = param_bool(params, "jump").value_or(false);

  // A plain move starts from the active cell, while an extend moves the corner opposite the
  // anchor. With last range B2:D4, anchor B2 moves D4 and anchor D4 moves B2.
  CellRef moving = w.active_cell;
  if (extend && !w.selection.empty()) {
    const RangeRef& last = w.selection.back();
    moving = last.start == w.anchor ? last.end : last.start;
  }

  CellRef target;
  if (jump) {
    // A jump takes only the direction, so a step of 5 acts like a step of 1, and it does not skip
    // hidden lines.
    target = jump_to_data_edge(sheet, moving, sign(dr), sign(dc));
  } else {
    // The full step is taken first and hidden lines are then passed one at a time. From row 3 with
    // rows 4 and 5 hidden, one step down lands on row 6.
    target = moving.offset_clamped(dr, dc);
    for (uint32_t skips = 0;
         skips < kMaxHiddenSkips && (sheet.row_hidden(target.row) || sheet.column_hidden(target.col)); ++skips) {
      const CellRef further = target.offset_clamped(sign(dr), sign(dc));
      // An unchanged target means the sheet's edge was reached or the step was zero, so further
      // rounds could not move it.
      if (further == target) break;
      target = further;
    }
    if (!extend) {
      // Leaving a merged area starts from its far edge, so the step does
      // not land inside the same area again.
      if (std::optional<RangeRef> merge = sheet.merge_at(w.active_cell.row, w.active_cell.col)) {
        // With A1:B3 merged and A1 active, one step down gives A4. The plain target A2 lies in the
        // same merge and would be turned back into A1 below.
        if (dr > 0) {
          target = CellRef{merge->end.row, w.active_cell.col}.offset_clamped(dr, 0);
        } else if (dc > 0) {
          target = CellRef{w.active_cell.row, merge->end.col}.offset_clamped(0, dc);
        }
      }
    }
  }

  if (extend) {
    std::vector<RangeRef> ranges = w.selection;
    // The anchor and active cell do not change here, so repeated extends grow or shrink the same
    // range. Earlier ranges of the selection are kept, and only the last is replaced.
    const RangeRef grown = RangeRef::from_corners(w.anchor.row, w.anchor.col, target.row, target.col);
    if (ranges.empty()) {
      ranges.push_back(grown);
    } else {
      ranges.back() = grown;
    }
    // `expand_to_merges` returns as many ranges as it receives, so `front()` has an element.
    ranges.back() = expand_to_merges({ranges.back()}, sheet).front();
    w.set_selection(std::move(ranges), w.active_cell, w.anchor);
  } else {
    RangeRef selected = RangeRef::single(target);
    // Landing anywhere in a merge selects all of it and makes its first cell active: a target of
    // B3 inside A2:C4 becomes A2.
    if (std::optional<RangeRef> merge = sheet.merge_at(target.row, target.col)) {
      target = merge->start;
      selected = *merge;
    }
    w.set_selection({selected}, target, target);
  }
  return selection_result(w, true);
}

CommandResult selection_next_command(EngineState& state, const JsonValue& params) {
  WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const RangeRef frame = last_range_or_active(*w);
  const bool single = frame.start == frame.end;
  // A lone cell offers nothing to step through, so the active cell is reported unmoved.
  if (!(single && w->selection.size() <= 1)) {
    const int64_t step = param_bool(params, "forward").value_or(true) ? 1 : -1;
    const bool by_row = param_bool(params, "byRow").value_or(false);
    // Along the lane (a row when by_row, else a column) and across lanes.
    int64_t along = by_row ? w->active_cell.col : w->active_cell.row;
    // Signed 64-bit positions let a backward step from row or column 0 reach -1, which the lane
    // test then catches; an unsigned value would wrap to a huge number.
    int64_t across = by_row ? w->active_cell.row : w->active_cell.col;
    const int64_t along_first = by_row ? frame.start.col : frame.start.row;
    const int64_t along_last = by_row ? frame.end.col : frame.end.row;
    const int64_t across_first = by_row ? frame.start.row : frame.start.col;
    const int64_t across_last = by_row ? frame.end.row : frame.end.col;
    // Passing the end of a lane moves to the next one, and passing the last lane returns to the
    // first. In A1:B3 by columns, forward from A3 gives B1 and from B3 gives A1; backward from A1
    // gives B3.
    along += step;
    if (along > along_last) {
      along = along_first;
      if (++across > across_last) across = across_first;
    } else if (along < along_first) {
      along = along_last;
      if (--across < across_first) across = across_last;
    }
    const int64_t row = by_row ? across : along;
    const int64_t col = by_row ? along : across;
    // Only the active cell is written. The ranges and anchor stay, so the next call walks the same
    // frame.
    w->active_cell = CellRef{uint32_t(std::clamp<int64_t>(row, 0, kMaxRow)),
                             uint32_t(std::clamp<int64_t>(col, 0, kMaxCol))};
  }
  JsonValue out = JsonValue::object();
  out["active"] = w->active_cell.to_a1();
  return out;
}

CommandResult select_all_command(EngineState& state, const JsonValue& /*params*/) {
  auto at = active_sheet_of(state);
  if (!at) return no_workbook();
  WorkbookWindow& w = *at->window;
  const RangeRef region = current_region(*at->sheet, w.active_cell.row, w.active_cell.col);
  // The second press on the region, or a press on an isolated cell, takes
  // the whole sheet.
  const bool whole = region.start == region.end || last_range_or_active(w) == region;
  // The active cell stays where it is, so a second call finds the same region, sees it equal to
  // the last range and takes the whole sheet.
  return select_one_range(w, whole ? RangeRef::whole_sheet() : region);
}

CommandResult select_current_region_command(EngineState& state, const JsonValue& /*params*/) {
  auto at = active_sheet_of(state);
  if (!at) return no_workbook();
  WorkbookWindow& w = *at->window;
  return select_one_range(w, current_region(*at->sheet, w.active_cell.row, w.active_cell.col));
}

CommandResult select_rows_command(EngineState& state, const JsonValue& /*params*/) {
  WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const RangeRef last = last_range_or_active(*w);
  // Only the last range counts: B2:D4 selects rows 2 to 4 in full.
  return select_one_range(*w, RangeRef::whole_rows(last.start.row, last.end.row));
}

CommandResult select_columns_command(EngineState& state, const JsonValue& /*params*/) {
  WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const RangeRef last = last_range_or_active(*w);
  // Only the last range's columns count: B2:D4 selects columns B to D in full.
  return select_one_range(*w, RangeRef::whole_columns(last.start.col, last.end.col));
}

CommandResult go_to_command(EngineState& state, const JsonValue& params) {
  std::optional<std::string_view> text = param_str(params, "reference");
  if (!text) text = param_str(params, "range");
  if (!text) return invalid_params("edit.goTo", missing_param_detail("reference"));
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const Workbook& book = *w->workbook;

  std::string target;
  // A cell reference is tried first, then a defined name, then a table, so text that reads as a
  // reference is not looked up as a name. The sheet prefix is dropped for this test only and stays
  // in the target.
  if (parse_range_ref(split_sheet_reference(*text).rest)) {
    target = *text;
  } else if (const DefinedName* name = book.defined_name(*text, book.active_sheet)) {
    target = name->formula;
  } else if (std::optional<TableLocation> found = book.find_table(*text)) {
    const Sheet& sheet = *book.sheet(found->sheet);
    const Table& table = sheet.tables[found->table];
    // Goes to the table's data rows, or to its full range when it has no data range.
    const RangeRef body = table.data_range().value_or(table.range);
    std::string quoted;
    // A quote inside a quoted sheet name must be doubled for the reference to read back. A sheet
    // named Q1's with body A2:C9 gives 'Q1''s'!A2:C9.
    for (char c : sheet.name) {
      quoted += c;
      if (c == '\'') quoted += '\'';
    }
    target = "'" + quoted + "'!" + body.to_a1();
  } else {
    return command_message("Reference isn't valid.");
  }
  // A name's formula is turned into plain reference text: =Data!$A$1:$B$2 becomes Data!A1:B2. A
  // formula that is not a range is left for `selection_set_command` to judge.
  if (!target.empty() && target.front() == '=') target.erase(0, 1);
  std::erase(target, '$');
  JsonValue forward = JsonValue::object();
  forward["range"] = std::move(target);
  return selection_set_command(state, forward);
}

namespace {

// The kinds that are decided cell by cell. `lastCell` and `currentRegion` are absent because
// `go_to_special_command` handles them before looking here.
enum class SpecialKind : uint8_t {
  Blanks, Constants, Formulas, Numbers, Text, Errors, Comments, Visible, DataValidation, ConditionalFormats
};

// Names are matched exactly, including case, and `notes` is a second name for `Comments`.
std::optional<SpecialKind> special_kind(std::string_view kind) noexcept {
  static constexpr std::pair<std::string_view, SpecialKind> kKinds[] = {
      {"blanks", SpecialKind::Blanks},
      {"constants", SpecialKind::Constants},
      {"formulas", SpecialKind::Formulas},
      {"numbers", SpecialKind::Numbers},
      {"text", SpecialKind::Text},
      {"errors", SpecialKind::Errors},
      {"comments", SpecialKind::Comments},
      {"notes", SpecialKind::Comments},
      {"visible", SpecialKind::Visible},
      {"dataValidation", SpecialKind::DataValidation},
      {"conditionalFormats", SpecialKind::ConditionalFormats},
  };
  for (const auto& [name, k] : kKinds) {
    if (name == kind) return k;
  }
  return std::nullopt;
}

// An empty list covers nothing.
bool covers(std::span<const RangeRef> ranges, CellRef c) {
  return std::any_of(ranges.begin(), ranges.end(), [&](const RangeRef& r) { return r.contains(c); });
}

// Numbers, text and errors are judged by value without asking whether a formula is present.
// Constants and formulas need the cell itself, since the value alone cannot tell the two apart.
bool special_taken(const Sheet& sheet, SpecialKind kind, CellRef c) {
  switch (kind) {
    case SpecialKind::Blanks: return sheet.value_at(c.row, c.col).is_empty();
    case SpecialKind::Constants: {
      const CellPtr cell = sheet.cell_at(c.row, c.col);
      return cell != nullptr && !cell->formula && !cell->value.is_empty();
    }
    case SpecialKind::Formulas: {
      const CellPtr cell = sheet.cell_at(c.row, c.col);
      return cell != nullptr && cell->formula;
    }
    case SpecialKind::Numbers: return sheet.value_at(c.row, c.col).is_number();
    case SpecialKind::Text: return sheet.value_at(c.row, c.col).is_text();
    case SpecialKind::Errors: return sheet.value_at(c.row, c.col).is_error();
    case SpecialKind::Comments: return sheet.comments.contains(c);
    case SpecialKind::Visible: return !sheet.row_hidden(c.row) && !sheet.column_hidden(c.col);
    case SpecialKind::DataValidation:
      return std::any_of(sheet.validations.begin(), sheet.validations.end(),
                         [&](const Validation& v) { return covers(v.ranges, c); });
    case SpecialKind::ConditionalFormats:
      return std::any_of(sheet.cond_formats.begin(), sheet.cond_formats.end(),
                         [&](const CondFormat& f) { return cond_format_contains(f, c); });
  }
  return false;
}

}  // namespace

CommandResult go_to_special_command(EngineState& state, const JsonValue& params) {
  auto at = active_sheet_of(state);
  if (!at) return no_workbook();
  const std::string kind(param_str(params, "kind").value_or("blanks"));
  WorkbookWindow& w = *at->window;
  const Sheet& sheet = *at->sheet;
  if (kind == "lastCell") {
    const std::optional<RangeRef> used = sheet.used_range();
    JsonValue forward = JsonValue::object();
    // A sheet with no used range falls back to A1.
    forward["cell"] = (used ? used->end : CellRef{}).to_a1();
    return selection_set_command(state, forward);
  }
  if (kind == "currentRegion") return select_current_region_command(state, params);

  RangeRef area = RangeRef::single(w.active_cell);
  // A single selected cell means a search of the whole used area, or of that cell alone on an
  // unused sheet.
  if (w.selection.size() == 1 && w.selection.front().start == w.selection.front().end) {
    area = sheet.used_range().value_or(area);
  } else if (!w.selection.empty()) {
    area = w.selection.front();
    // Several ranges are searched as the one box around them, so A1 and C3 together examine nine
    // cells.
    for (const RangeRef& r : w.selection) area = span_union(area, r);
  }
  // Checked before the scan starts. An area of 2,000 by 2,000 cells is exactly at the limit and
  // passes.
  if (area.rows() * area.cols() > kMaxGoToSpecialCells) return invalid_params("edit.goToSpecial", "range too large");
  // The area always holds a cell, so an unknown kind fails at the first.
  const std::optional<SpecialKind> k = special_kind(kind);
  if (!k) return invalid_params("edit.goToSpecial", "unknown kind `" + kind + "`");

  std::vector<CellRef> taken;
  // Both ends are inclusive, and the loops leave after handling the end line instead of comparing
  // against one past it.
  for (uint32_t row = area.start.row;; ++row) {
    for (uint32_t col = area.start.col;; ++col) {
      if (special_taken(sheet, *k, CellRef{row, col})) taken.push_back(CellRef{row, col});
      if (col == area.end.col) break;
    }
    if (row == area.end.row) break;
  }
  if (taken.empty()) return command_message("No cells were found.");
  // Taken before the sort, so it is the first match in row order. With matches B1 and A2 it is B1,
  // although A2 comes first afterwards.
  const CellRef first = taken.front();
  const std::size_t count = taken.size();
  // Column order puts vertical neighbours next to each other, which the single pass below relies
  // on. Matches A1, B1, A2, A3 become A1, A2, A3, B1 and are stored as A1:A3 and B1.
  std::sort(taken.begin(), taken.end(),
            [](CellRef a, CellRef b) { return a.col != b.col ? a.col < b.col : a.row < b.row; });
  std::vector<RangeRef> ranges;
  for (CellRef c : taken) {
    if (!ranges.empty()) {
      RangeRef& last = ranges.back();
      if (last.end.col == c.col && last.start.col == c.col && last.end.row + 1 == c.row) {
        last.end.row = c.row;
        continue;
      }
    }
    // Tested only when a new range is needed, so the last permitted range can still grow until a
    // cell fails to join it.
    if (ranges.size() == kMaxGoToSpecialRanges) break;
    ranges.push_back(RangeRef::single(c));
  }
  w.set_selection(std::move(ranges), first, first);
  JsonValue out = JsonValue::object();
  out["selection"] = ranges_to_text(w.selection);
  // Counts the matching cells rather than ranges, including those left out when the range limit
  // was reached.
  out["count"] = count;
  return out;
}

}  // namespace tavix
