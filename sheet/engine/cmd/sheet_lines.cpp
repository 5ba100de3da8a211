// Inserting and deleting whole rows and columns, and what follows the cells:
// the sheet's own records and every formula of the workbook.
//
// One order for every edit: shift the cell store of the edited sheet, then
// the sheet's records (shift_lines_contents), then the formulas, names,
// chart series and sparkline sources of the whole workbook
// (retarget_workbook_formulas), then ask the commit for a full
// recalculation. Stored ranges go through the very rule that formulas go
// through (map_range_through_edit), so a range and a formula over the same
// cells always agree after an edit.
#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/text/split.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/params.h"
#include "sheet/formula/structural.h"
#include "sheet/formula/walk.h"
#include "sheet/model/sheet_name.h"
#include "sheet/engine/list_helpers.h"

namespace tavix {

namespace {

// A defined name's formula is hosted on no sheet: only references that
// name the edited sheet follow the edit. No sheet name can hold "[".
constexpr std::string_view kNoSheet = "[names]";
// Ranges are mapped as references of this one sheet.
constexpr std::string_view kRangeSheet = "[range]";

constexpr std::string_view kPastTheEnd = "the inserted lines would extend past the end of the worksheet";

std::string_view axis_key(Axis axis) { return axis == Axis::Rows ? "rows" : "cols"; }
uint32_t line_limit(Axis axis) { return axis == Axis::Rows ? kRowCount : kColCount; }
uint32_t first_line(const RangeRef& r, Axis axis) { return axis == Axis::Rows ? r.start.row : r.start.col; }
uint32_t last_line(const RangeRef& r, Axis axis) { return axis == Axis::Rows ? r.end.row : r.end.col; }

// The whole lines first..last as a range.
RangeRef whole_lines(Axis axis, uint32_t first, uint32_t last) {
  return axis == Axis::Rows ? RangeRef::whole_rows(first, last) : RangeRef::whole_columns(first, last);
}

// The text of the axis key, else of `range`, when a JSON string.
std::optional<std::string_view> lines_text(const JsonValue& params, Axis axis) {
  if (auto text = param_str(params, axis_key(axis))) return text;
  return param_str(params, "range");
}

// --- the line rule

// Where line k lands, or none when it is deleted or pushed off the sheet.
std::optional<uint32_t> map_line(const LineEdit& edit, uint32_t k) {
  const uint64_t end = uint64_t(edit.first) + edit.count;
  if (edit.insert) {
    if (k < edit.first) return k;
    const uint64_t moved = uint64_t(k) + edit.count;
    if (moved >= line_limit(edit.axis)) return std::nullopt;
    return static_cast<uint32_t>(moved);
  }
  if (k < edit.first) return k;
  if (k < end) return std::nullopt;
  return static_cast<uint32_t>(k - edit.count);
}

// A map keyed by line, rebuilt once from its entries (the line rule keeps
// their order).
template <class T, class MapKey>
void rekey_lines(std::map<uint32_t, T>& records, MapKey map_key) {
  std::map<uint32_t, T> out;
  for (auto& [key, value] : records) {
    if (auto to = map_key(key)) out.emplace_hint(out.end(), *to, std::move(value));
  }
  records = std::move(out);
}

// --- floating objects

// Every anchor of the sheet that a line edit may move: charts, then
// pictures, then shapes.
template <class Visit>
void for_each_anchor(Sheet& sheet, Visit visit) {
  for (Chart& c : sheet.charts) visit(c.anchor);
  for (Image& i : sheet.images) visit(i.anchor);
  for (Shape& s : sheet.shapes) visit(s.anchor);
}

// Every object's bottom-right corner as a cell and the offset inside it,
// noted on the grid before the edit so that a stretched or shrunk object
// can be measured on the grid after it; in the order of for_each_anchor.
std::vector<EndAnchor> note_corners(Sheet& sheet) {
  std::vector<Anchor> anchors;
  anchors.reserve(sheet.charts.size() + sheet.images.size() + sheet.shapes.size());
  for_each_anchor(sheet, [&](const Anchor& a) { anchors.push_back(a); });
  return object_end_anchor(sheet, anchors);
}

// The anchor rule for the top-left line g of an object. An insertion
// pushes it on, a deletion over it brings it to the first line after the
// deleted span (now `first`). Kept on the sheet: an anchor past the last
// line would place the object nowhere.
uint32_t anchor_line(const LineEdit& edit, uint32_t g) {
  const uint64_t end = uint64_t(edit.first) + edit.count;
  uint64_t out = g;
  if (edit.insert) {
    if (g >= edit.first) out = uint64_t(g) + edit.count;
  } else if (g >= end) {
    out = g - edit.count;
  } else if (g >= edit.first) {
    out = edit.first;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(out, line_limit(edit.axis) - 1));
}

// New anchors after a line edit, the grid already re-keyed. MoveOnly
// objects keep their size; MoveAndSize objects stretch or shrink with the
// lines between their corners; Absolute objects stay.
void move_anchors(Sheet& sheet, const LineEdit& edit, const std::vector<EndAnchor>& corners) {
  const bool rows = edit.axis == Axis::Rows;
  const uint64_t end = uint64_t(edit.first) + edit.count;
  std::size_t i = 0;
  for_each_anchor(sheet, [&](Anchor& a) {
    const EndAnchor& corner = corners[i++];
    if (a.mode == AnchorMode::Absolute) return;
    uint32_t& g = rows ? a.cell.row : a.cell.col;
    g = anchor_line(edit, g);
    if (a.mode != AnchorMode::MoveAndSize) return;
    const uint32_t old_bottom = rows ? corner.row : corner.col;
    // A corner in the deleted lines closes up on the top-left line.
    const bool deleted = !edit.insert && old_bottom >= edit.first && old_bottom < end;
    const uint32_t bottom = deleted ? g : anchor_line(edit, old_bottom);
    // Only the edit's axis changed on the grid, so only its size can.
    if (rows) {
      const double h = sheet.row_offset(bottom) + corner.dy - (sheet.row_offset(g) + a.dy);
      a.height = static_cast<float>(std::max(0.0, h));
    } else {
      const double w = sheet.column_offset(bottom) + corner.dx - (sheet.column_offset(g) + a.dx);
      a.width = static_cast<float>(std::max(0.0, w));
    }
  });
}

// Maps every range of the list; drops the lost ones.
void map_ranges(std::vector<RangeRef>& ranges, const StructuralChange& change) {
  ranges = adjusted_ranges(ranges, change);
}

}  // namespace

// --- the line rule

std::optional<CellRef> LineEdit::map_position(CellRef at) const noexcept {
  uint32_t& k = axis == Axis::Rows ? at.row : at.col;
  if (k < first) return at;
  if (insert) {
    const uint64_t moved = uint64_t(k) + count;
    if (moved > UINT32_MAX) return std::nullopt;
    k = static_cast<uint32_t>(moved);
    return at;
  }
  if (uint64_t(k) < uint64_t(first) + count) return std::nullopt;
  k -= count;
  return at;
}

StructuralChange LineEdit::change() const noexcept {
  if (insert) return {StructuralChange::Insert{first, count, axis}};
  return {StructuralChange::Delete{first, count, axis}};
}

// --- mapping stored ranges

std::optional<RangeRef> map_range_through_edit(const RangeRef& range, const StructuralChange& change) {
  const Reference ref = Reference::area({range.start.row, range.start.col, false, false},
                                        {range.end.row, range.end.col, false, false});
  auto mapped = apply_structural_change(ref, change);
  if (!mapped) return std::nullopt;
  return RangeRef::from_corners(mapped->start.row, mapped->start.col, mapped->end.row, mapped->end.col);
}

std::optional<CellRef> map_cell_through_shift(const CellRef& at, const StructuralChange& change) {
  auto to = map_range_through_edit(RangeRef::single(at), change);
  if (!to) return std::nullopt;
  return to->start;
}

// --- the sheet's records

void adjust_table_columns(Table& table, uint32_t first, uint32_t count, bool insert) {
  const uint32_t c1 = table.range.start.col;
  const uint32_t c2 = table.range.end.col;
  if (insert) {
    if (!(c1 < first && first <= c2)) return;
    std::size_t counter = table.columns.size();
    for (uint32_t i = 0; i < count; ++i) {
      std::string name;
      do {
        ++counter;
        name = "Column" + std::to_string(counter);
      } while (std::any_of(table.columns.begin(), table.columns.end(),
                           [&](const TableColumn& c) { return equals_ascii_caseless(c.name, name); }));
      const std::size_t at = std::min<std::size_t>(std::size_t(first - c1) + i, table.columns.size());
      TableColumn column;
      column.name = std::move(name);
      table.columns.insert(table.columns.begin() + static_cast<std::ptrdiff_t>(at), std::move(column));
    }
    return;
  }
  const uint64_t from = std::max(first, c1);
  const uint64_t end = std::min<uint64_t>(uint64_t(c2) + 1, uint64_t(first) + count);
  if (from >= end || table.columns.size() < end - c1) return;
  table.columns.erase(table.columns.begin() + static_cast<std::ptrdiff_t>(from - c1),
                      table.columns.begin() + static_cast<std::ptrdiff_t>(end - c1));
}

void map_stored_ranges(Sheet& sheet, const StructuralChange& change) {
  sheet.merges = adjusted_merges(sheet.merges, change);
  for (CondFormat& cf : sheet.cond_formats) map_ranges(cf.ranges, change);
  for (EditRange& er : sheet.edit_ranges) map_ranges(er.ranges, change);
  std::erase_if(sheet.edit_ranges, [](const EditRange& er) { return er.ranges.empty(); });
  remove_formats_without_ranges(sheet.cond_formats);
  for (Validation& v : sheet.validations) map_ranges(v.ranges, change);
  std::erase_if(sheet.validations, [](const Validation& v) { return v.ranges.empty(); });
  if (sheet.autofilter) {
    if (auto to = map_range_through_edit(sheet.autofilter->range, change)) {
      sheet.autofilter->range = *to;
    } else {
      sheet.autofilter.reset();
    }
  }
  if (sheet.print.print_area) sheet.print.print_area = map_range_through_edit(*sheet.print.print_area, change);
}

namespace {

// The header cells of the columns an insertion added inside a table show
// their new names (the commit's header sync then leaves them as they are).
// `first` and `count` are the inserted sheet columns, `before` the table's
// range before the edit.
void write_new_header_names(Sheet& sheet, const Table& table, const RangeRef& before, uint32_t first,
                            uint32_t count) {
  if (!table.header_row || !(before.start.col < first && first <= before.end.col)) return;
  const uint32_t row = table.range.start.row;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t col = first + i;
    const std::size_t k = col - table.range.start.col;
    if (col > table.range.end.col || k >= table.columns.size()) break;
    if (sheet.cell_at(row, col)) continue;
    sheet.put_value(row, col, Value::text_from_str(table.columns[k].name));
  }
}

}  // namespace

void shift_lines_contents(Sheet& sheet, const LineEdit& edit) {
  const StructuralChange change = edit.change();
  const std::vector<EndAnchor> corners = note_corners(sheet);
  rekey_lines(edit.axis == Axis::Rows ? sheet.rows : sheet.cols, [&](uint32_t k) { return map_line(edit, k); });
  map_stored_ranges(sheet, change);

  std::vector<Table> tables;
  for (Table& table : sheet.tables) {
    auto to = map_range_through_edit(table.range, change);
    if (!to) continue;
    const RangeRef before = table.range;
    if (edit.axis == Axis::Columns) adjust_table_columns(table, edit.first, edit.count, edit.insert);
    table.range = *to;
    if (edit.axis == Axis::Columns && edit.insert) write_new_header_names(sheet, table, before, edit.first, edit.count);
    if (!table.columns.empty()) tables.push_back(std::move(table));
  }
  sheet.tables = std::move(tables);

  // Comments and hyperlinks pushed off the sheet go as pictures do: a
  // record keyed outside the sheet could never be shown, saved or reached.
  auto move_cell = [&](const CellRef& at) { return edit.map_position(at); };
  rekey_cell_map(sheet.cell_pictures, move_cell, true);
  rekey_cell_map(sheet.comments, move_cell, true);
  rekey_cell_map(sheet.hyperlinks, move_cell, true);
  move_anchors(sheet, edit, corners);
  for (Sparkline& s : sheet.sparklines) {
    // A sparkline in a deleted line keeps its place.
    if (auto to = edit.map_position(s.cell); to && to->row <= kMaxRow && to->col <= kMaxCol) s.cell = *to;
  }
}

void shift_block_contents(Sheet& sheet, const StructuralChange& change) {
  map_stored_ranges(sheet, change);
  std::optional<RangeRef> block;
  bool sideways = false;
  bool insert = false;
  if (const auto* e = std::get_if<StructuralChange::InsertCells>(&change.edit)) {
    block = e->range;
    sideways = e->shift_right;
    insert = true;
  } else if (const auto* e = std::get_if<StructuralChange::DeleteCells>(&change.edit)) {
    block = e->range;
    sideways = e->shift_left;
  }
  std::vector<Table> tables;
  for (Table& table : sheet.tables) {
    // A table whose rows lie within the block's rows gains or loses the
    // block's columns.
    const bool widened =
        block && sideways && table.range.start.row >= block->start.row && table.range.end.row <= block->end.row;
    if (widened) adjust_table_columns(table, block->start.col, block->end.col - block->start.col + 1, insert);
    const RangeRef before = table.range;
    auto to = map_range_through_edit(table.range, change);
    if (!to || table.columns.empty()) continue;
    table.range = *to;
    if (widened && insert) {
      write_new_header_names(sheet, table, before, block->start.col, block->end.col - block->start.col + 1);
    }
    tables.push_back(std::move(table));
  }
  sheet.tables = std::move(tables);

  auto move_cell = [&](const CellRef& at) { return map_cell_through_shift(at, change); };
  rekey_cell_map(sheet.cell_pictures, move_cell, true);
  rekey_cell_map(sheet.comments, move_cell, true);
  rekey_cell_map(sheet.hyperlinks, move_cell, true);
  for (Sparkline& s : sheet.sparklines) {
    if (auto to = map_cell_through_shift(s.cell, change)) s.cell = *to;
  }
}

// --- the formulas of the workbook

namespace {

// Whether `rule` (the edits, one after the other, as retarget_references
// applies them) moves or removes a reference of the tree; read-only, so a
// formula the edits do not reach is never copied.
bool edits_reach(const FormulaExpr& root, ReferenceRule rule) {
  bool reaches = false;
  for_each_node(root, [&](const FormulaExpr& node) {
    if (reaches || !node.is(ExprKind::Ref)) return;
    Reference r = node.as_ref();
    reaches = !rule(r) || !(r == node.as_ref());
  });
  return reaches;
}

FormulaExpr retarget_through(FormulaExpr e, std::string_view host, std::string_view edited,
                             std::span<const StructuralChange> changes) {
  for (const StructuralChange& change : changes) e = retarget_references(std::move(e), host, edited, change);
  return e;
}

// A stored range through the edits in turn; a range one of them loses is
// kept as it was, as an array formula's range is.
std::optional<RangeRef> map_range_through(const RangeRef& range, std::span<const StructuralChange> changes) {
  RangeRef out = range;
  bool mapped = false;
  for (const StructuralChange& change : changes) {
    if (auto to = map_range_through_edit(out, change)) {
      out = *to;
      mapped = true;
    }
  }
  if (!mapped) return std::nullopt;
  return out;
}

}  // namespace

std::string retarget_formula_text(std::string_view text, std::string_view host, std::string_view edited,
                                  std::span<const StructuralChange> changes) {
  std::optional<std::string> out = rewrite_formula_text(
      text, 0, [&](std::size_t, FormulaExpr e) { return retarget_through(std::move(e), host, edited, changes); });
  return out ? std::move(*out) : std::string(text);
}

void retarget_workbook_formulas(Workbook& workbook, std::string_view edited, const StructuralChange& change) {
  retarget_workbook_formulas(workbook, edited, std::span<const StructuralChange>(&change, 1));
}

void retarget_workbook_formulas(Workbook& workbook, std::string_view edited, const StructuralChange& change,
                                const RangeRef& arrays_in_place) {
  retarget_workbook_formulas(workbook, edited, std::span<const StructuralChange>(&change, 1), arrays_in_place);
}

void retarget_workbook_formulas(Workbook& workbook, std::string_view edited,
                                std::span<const StructuralChange> changes,
                                std::optional<RangeRef> arrays_in_place) {
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    const std::string host = workbook.sheet(s)->name;
    const bool on_edited = sheet_names_equal(host, edited);
    auto retarget = [&](std::size_t, FormulaExpr e) { return retarget_through(std::move(e), host, edited, changes); };
    auto map_array = [&](const RangeRef& r) -> std::optional<RangeRef> {
      if (arrays_in_place && RangeRef::intersect(r, *arrays_in_place) == r) return std::nullopt;
      return map_range_through(r, changes);
    };
    const ArrayRangeMap arrays = on_edited ? ArrayRangeMap(map_array) : ArrayRangeMap();
    auto rule = [&](Reference& r) {
      for (const StructuralChange& change : changes) {
        if (!retarget_reference(r, on_edited, edited, change)) return false;
      }
      return true;
    };
    auto reaches = [&](const FormulaExpr& e) { return edits_reach(e, rule); };
    const FormulaTest affected(reaches);
    ShapeRewriter by_shape = ShapeRewriter::by_reference(rule);
    rewrite_sheet_formulas(workbook, s, retarget, StoreRewritten::WhenChanged, arrays, &affected, &by_shape);
  }

  std::vector<DefinedName> names = *workbook.names;
  bool names_changed = false;
  for (DefinedName& n : names) {
    std::string text = retarget_formula_text(n.formula, kNoSheet, edited, changes);
    if (text != n.formula) {
      n.formula = std::move(text);
      names_changed = true;
    }
  }
  if (names_changed) workbook.names.mut() = std::move(names);

  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    const Sheet& sheet = *workbook.sheet(s);
    if (sheet.charts.empty() && sheet.sparklines.empty()) continue;
    const std::string host = sheet.name;
    auto retarget = [&](std::string& text) {
      std::string out = retarget_formula_text(text, host, edited, changes);
      if (out == text) return false;
      text = std::move(out);
      return true;
    };
    std::vector<Chart> charts = sheet.charts;
    std::vector<Sparkline> sparklines = sheet.sparklines;
    bool changed = false;
    for (Chart& chart : charts) {
      for (Series& series : chart.series) {
        changed |= retarget(series.values);
        if (series.categories) changed |= retarget(*series.categories);
        if (series.name) changed |= retarget(*series.name);
      }
    }
    for (Sparkline& s : sparklines) changed |= retarget(s.source);
    if (changed) {
      Sheet* out = workbook.sheet_mut(s);
      out->charts = std::move(charts);
      out->sparklines = std::move(sparklines);
    }
  }
}

// --- the commands

void discard_clipboard_of_active_window(EngineState& state) {
  const WorkbookWindow* window = state.active_window();
  if (window != nullptr && state.clipboard && state.clipboard->document_id == window->document_id) {
    state.clipboard.reset();
  }
}

CommandResult run_cell_moving_edit(EngineState& state, FunctionRef<CommandResult(EditSession&)> body) {
  CommandResult result = run_edit(state, [&](EditSession& session) -> CommandResult {
    CommandResult out = body(session);
    if (out) {
      session.full_recalc = true;
      session.cells_moved = true;
    }
    return out;
  });
  if (result) discard_clipboard_of_active_window(state);
  return result;
}

std::expected<LineSpan, std::string> parse_line_span(const EngineState& state, const JsonValue& params, Axis axis) {
  RangeRef range;
  if (auto text = lines_text(params, axis)) {
    auto parsed = parse_range_ref(*text);
    if (!parsed) return invalid_params(axis_key(axis), "not a range: " + ticked(*text));
    range = *parsed;
  } else {
    const WorkbookWindow* window = state.active_window();
    if (window == nullptr) return no_workbook();
    range = window->selection.empty() ? RangeRef::single(window->active_cell) : window->selection.back();
  }
  LineSpan span{first_line(range, axis), last_line(range, axis) - first_line(range, axis) + 1};
  if (auto count = param_u32(params, "count")) span.count = *count;
  if (span.count == 0) span.count = 1;
  return span;
}

std::expected<void, std::string> check_line_edit_protection(const EngineState& state, const JsonValue& params,
                                                            Axis axis, LineSpan span, bool insert) {
  auto index = param_sheet_range(state, params);
  if (!index) return std::unexpected(std::move(index.error()));
  const Workbook& wb = *state.active_window()->workbook;
  const Sheet* sheet = wb.sheet(*index);
  if (sheet == nullptr || !sheet->protection) return {};
  const SheetProtection& p = *sheet->protection;
  if (insert) {
    if (axis == Axis::Rows ? p.insert_rows : p.insert_columns) return {};
    return protected_sheet_error();
  }
  if (!(axis == Axis::Rows ? p.delete_rows : p.delete_columns)) return protected_sheet_error();
  const uint32_t limit_last = line_limit(axis) - 1;
  const uint32_t last = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(span.first) + span.count - 1, limit_last));
  if (span.first > limit_last) return {};
  if (has_locked_row_style(axis == Axis::Rows ? sheet->rows : sheet->cols, span.first, last, *wb.styles) ||
      has_locked_cell(*sheet, whole_lines(axis, span.first, last), std::nullopt, *wb.styles)) {
    return protected_sheet_error();
  }
  return {};
}

void shift_store_lines(Sheet& sheet, const LineEdit& edit) {
  const Axis axis = edit.axis;
  if (edit.insert) {
    if (axis == Axis::Rows) {
      sheet.cells.insert_rows(edit.first, edit.count);
    } else {
      sheet.cells.insert_columns(edit.first, edit.count);
    }
    return;
  }
  const uint32_t limit_last = line_limit(axis) - 1;
  if (edit.first > limit_last) return;
  const uint64_t end = uint64_t(edit.first) + edit.count;
  sheet.clear_range(whole_lines(axis, edit.first, static_cast<uint32_t>(std::min<uint64_t>(end - 1, limit_last))));
  if (end > limit_last) return;
  // Everything beyond the span comes back by its length, one band of rows
  // at a time in ascending order: each cell lands on a line already
  // emptied, and the cells in flight never outnumber one band (taking the
  // whole rest of a large sheet at once held a copy of it).
  std::vector<uint32_t> numbers;
  for (const BandRef& band : sheet.cells.bands()) numbers.push_back(band.number);
  const uint32_t from = static_cast<uint32_t>(end);
  for (const uint32_t number : numbers) {
    const uint32_t top = number << detail::kBandShift;
    const uint32_t bottom = top + (detail::kBandRows - 1);
    if (axis == Axis::Rows) {
      // Rows land on emptied rows above: each put appends.
      if (bottom < from) continue;
      for (PlacedCell& p : sheet.cells.take_range(RangeRef::from_corners(std::max(top, from), 0, bottom, kMaxCol))) {
        sheet.cells.put(p.row - edit.count, p.col, std::move(p.cell));
      }
      continue;
    }
    std::vector<PlacedCell> right = sheet.cells.take_range(RangeRef::from_corners(top, from, bottom, kMaxCol));
    if (right.empty()) continue;
    for (PlacedCell& p : right) p.col -= edit.count;
    put_cells_in_order(sheet.cells, std::move(right));
  }
}

void put_cells_in_order(CellStore& cells, std::vector<PlacedCell> incoming) {
  auto before = [](const PlacedCell& a, const PlacedCell& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  };
  std::vector<PlacedCell> merged;
  for (std::size_t i = 0; i < incoming.size();) {
    const uint32_t band = incoming[i].row >> detail::kBandShift;
    std::size_t j = i;
    while (j < incoming.size() && (incoming[j].row >> detail::kBandShift) == band) ++j;
    const uint32_t top = band << detail::kBandShift;
    std::vector<PlacedCell> staying = cells.take_range(RangeRef::from_corners(top, 0, top + detail::kBandRows - 1, kMaxCol));
    merged.clear();
    merged.reserve(staying.size() + (j - i));
    std::merge(std::make_move_iterator(staying.begin()), std::make_move_iterator(staying.end()),
               std::make_move_iterator(incoming.begin() + static_cast<std::ptrdiff_t>(i)),
               std::make_move_iterator(incoming.begin() + static_cast<std::ptrdiff_t>(j)), std::back_inserter(merged),
               before);
    for (PlacedCell& p : merged) cells.put(p.row, p.col, std::move(p.cell));
    i = j;
  }
}

CommandResult insert_lines_command(EngineState& state, const JsonValue& params, Axis axis) {
  const std::string_view id = axis == Axis::Rows ? "home.insertRows" : "home.insertColumns";
  auto span = parse_line_span(state, params, axis);
  if (!span) return std::unexpected(std::move(span.error()));
  const uint32_t limit = line_limit(axis);
  if (uint64_t(span->first) + span->count > limit) return invalid_params(id, kPastTheEnd);
  auto index = param_sheet_range(state, params);
  if (!index) return std::unexpected(std::move(index.error()));
  if (auto ok = check_line_edit_protection(state, params, axis, *span, true); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  if (const Sheet* sheet = state.active_window()->workbook->sheet(*index)) {
    if (auto used = sheet->used_range()) {
      const uint32_t u = last_line(*used, axis);
      if (u >= span->first && uint64_t(u) + span->count >= limit) return command_message(std::string(kLossOfData));
    }
  }

  const std::size_t s = *index;
  const LineEdit edit{axis, span->first, span->count, true};
  return run_cell_moving_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& wb = session.workbook;
    Sheet* sheet = wb.sheet_mut(s);
    if (sheet == nullptr) return command_message("no such sheet");
    shift_store_lines(*sheet, edit);
    shift_lines_contents(*sheet, edit);
    // The new lines take the size and style of the line before them.
    auto& records = axis == Axis::Rows ? sheet->rows : sheet->cols;
    if (edit.first > 0) {
      if (auto before = records.find(edit.first - 1); before != records.end()) {
        LineInfo line;
        line.size = before->second.size;
        line.style = before->second.style;
        line.custom = before->second.custom;
        for (uint32_t k = 0; k < edit.count; ++k) records[edit.first + k] = line;
      }
    }
    retarget_workbook_formulas(wb, sheet->name, edit.change());
    return JsonValue();
  });
}

CommandResult delete_lines_command(EngineState& state, const JsonValue& params, Axis axis) {
  const uint32_t limit = line_limit(axis);
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  if (param_u64(params, "count")) {
    auto span = parse_line_span(state, params, axis);
    if (!span) return std::unexpected(std::move(span.error()));
    const uint32_t m = span->first > limit ? 0 : std::min(span->count, limit - span->first);
    pairs.emplace_back(span->first, m == 0 ? span->first : span->first + m - 1);
  } else if (auto text = lines_text(params, axis)) {
    for (std::string_view piece : split_at(*text, ',')) {
      auto range = parse_range_ref(piece);
      if (!range) return invalid_params(axis_key(axis), "not a range: " + ticked(piece));
      pairs.emplace_back(first_line(*range, axis), last_line(*range, axis));
    }
  } else {
    const WorkbookWindow* window = state.active_window();
    if (window == nullptr) return no_workbook();
    for (const RangeRef& r : window->selection) pairs.emplace_back(first_line(r, axis), last_line(r, axis));
  }
  for (auto& [a, b] : pairs) {
    if (a > b) std::swap(a, b);
  }
  std::sort(pairs.begin(), pairs.end());
  std::vector<LineSpan> spans;
  for (const auto& [a, b] : pairs) {
    if (!spans.empty() && uint64_t(a) <= uint64_t(spans.back().first) + spans.back().count) {
      const uint32_t last = std::max<uint32_t>(spans.back().first + spans.back().count - 1, b);
      spans.back().count = last - spans.back().first + 1;
    } else {
      spans.push_back({a, b - a + 1});
    }
  }
  // Bottom up: the spans still to come keep their line numbers.
  std::reverse(spans.begin(), spans.end());
  for (const LineSpan& span : spans) {
    if (auto ok = check_line_edit_protection(state, params, axis, span, false); !ok) {
      return std::unexpected(std::move(ok.error()));
    }
  }
  auto index = param_sheet_range(state, params);
  if (!index) return std::unexpected(std::move(index.error()));
  const std::size_t s = *index;

  return run_cell_moving_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& wb = session.workbook;
    for (const LineSpan& span : spans) {
      Sheet* sheet = wb.sheet_mut(s);
      if (sheet == nullptr) return command_message("no such sheet");
      const LineEdit edit{axis, span.first, span.count, false};
      shift_store_lines(*sheet, edit);
      shift_lines_contents(*sheet, edit);
      retarget_workbook_formulas(wb, sheet->name, edit.change());
    }
    return JsonValue();
  });
}

}  // namespace tavix
