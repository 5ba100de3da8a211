// Making a table from a block of cells: `insert.table` and
// `home.formatAsTable` share this handler.
//
// Handler order (the first refusal ends the command, before anything is
// written): range, sheet, overlap with another table, multi-cell array
// formulas, size, header flag, name (valid, then free), the shift check of
// a header-less block, style, id. The body then, in one edit: pushes the
// block's columns down one row to make room for a header when the block has
// none, names the columns (unique within the table, written back into the
// header cells as text) and appends the table.
//
// Pushing the columns down moves only the block's cells and the pictures in
// them: formulas that read the moved cells, merges, notes, links, charts and
// other tables keep their addresses.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/cmd/table_commands.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/insert_closures.h"

namespace tavix {

namespace {

constexpr std::string_view kInsertTable = "insert.table";

bool ascii_letter(UChar32 c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(UChar32 c) noexcept { return c >= '0' && c <= '9'; }
bool unicode_alphabetic(UChar32 c) noexcept { return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) != 0; }
bool unicode_numeric(UChar32 c) noexcept {
  const int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool ranges_meet(const RangeRef& a, const RangeRef& b) noexcept { return RangeRef::intersect(a, b).has_value(); }

bool name_is_taken(const Workbook& workbook, std::string_view name) {
  if (workbook.find_table(name)) return true;
  for (const DefinedName& n : *workbook.names) {
    if (equals_ascii_caseless(n.name, name)) return true;
  }
  return false;
}

struct NewTable {
  std::string style;
  bool header = true;
  RangeRef range;
  std::size_t sheet = 0;
  uint32_t id = 0;
  std::string name;
};

CommandResult insert_table_body(EditSession& session, const NewTable& t) {
  Sheet* sheet = session.sheet_mut(t.sheet);
  if (sheet == nullptr) return command_message("no such sheet");
  RangeRef range = t.range;
  if (!t.header) {
    if (last_row_occupied(*sheet, range.start.col, range.end.col)) {
      return command_message(std::string(kPushOffSheetMessage));
    }
    // What the last row held was only styles (checked above): it is dropped.
    // The pictures in cells move with the block's cells, entry by entry.
    std::map<CellRef, std::shared_ptr<const CellPicture>> pictures = std::move(sheet->cell_pictures);
    sheet->cell_pictures.clear();
    sheet->cells.shift_down(range.start.col, range.end.col, range.start.row, 1);
    for (auto& [at, picture] : pictures) {
      auto kept = shift_cell_picture_down(range.start.row, range.start.col, range.end.col, {at, std::move(picture)});
      if (kept) sheet->cell_pictures.emplace(kept->first, std::move(kept->second));
    }
    for (uint32_t c = range.start.col; c <= range.end.col; ++c) {
      sheet->put_value(range.start.row, c, Value::text("Column" + std::to_string(c - range.start.col + 1)));
    }
    if (range.end.row < kMaxRow) ++range.end.row;
    session.cells_moved = true;
  }

  const bool date1904 = session.workbook.date_system == DateSystem::D1904;
  Table table;
  table.id = t.id;
  table.name = t.name;
  table.range = range;
  table.header_row = true;
  table.style = t.style;
  table.banded_rows = true;
  table.filter_button = true;
  // Both keyed by the ASCII-lowercased name: the next number to try for a
  // base name, and the names already given.
  std::map<std::string, uint64_t> next_number;
  std::set<std::string> taken;
  for (uint32_t c = range.start.col; c <= range.end.col; ++c) {
    const uint64_t position = uint64_t(c) - range.start.col + 1;
    // A number or a logical becomes its text as the interface writes it
    // ("2,5" in Italian), so that the formulas reading the header still
    // read it as the number it was.
    const Value value = sheet->value_at(range.start.row, c);
    std::string base = value.is_text() ? value.display_text()
                                       : interface_display_text(value.display_text(), value, "General", date1904,
                                                                formula_text_conventions());
    if (base.empty()) base = "Column" + std::to_string(position);
    std::string candidate = base;
    const std::string base_key = ascii_lower(base);
    auto found = next_number.find(base_key);
    uint64_t n = found == next_number.end() ? 2 : found->second;
    while (taken.contains(ascii_lower(candidate))) {
      candidate = base + std::to_string(n);
      ++n;
    }
    next_number[base_key] = n;
    taken.insert(ascii_lower(candidate));
    sheet->put_value(range.start.row, c, Value::text(std::string(candidate)));
    session.mark_changed(t.sheet, range.start.row, c);
    TableColumn column;
    column.name = std::move(candidate);
    table.columns.push_back(std::move(column));
  }
  sheet->tables.push_back(std::move(table));
  session.full_recalc = true;
  return JsonValue{{"table", t.name}, {"range", range.to_a1()}};
}

}  // namespace

std::expected<RangeRef, std::string> range_or_current_region(const EngineState& state, const JsonValue& params) {
  if (param_value(params, "range") != nullptr || param_value(params, "cell") != nullptr) {
    auto ranges = param_range_or_selection(state, params);
    if (!ranges) return std::unexpected(std::move(ranges.error()));
    if (!ranges->empty()) return ranges->front();
  }
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  if (!window->selection.empty()) {
    const RangeRef& last = window->selection.back();
    if (last.rows() > 1 || last.cols() > 1) return last;
  }
  auto sheet_index = param_sheet_range(state, params);
  const Sheet* sheet = window->workbook->sheet(sheet_index ? *sheet_index : window->workbook->active_sheet);
  if (sheet == nullptr) return no_workbook();
  return current_region(*sheet, window->active_cell.row, window->active_cell.col);
}

bool valid_table_name(std::string_view name) {
  if (name.empty()) return false;
  if (parse_cell_ref(name)) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  const int32_t length = static_cast<int32_t>(std::min<std::size_t>(name.size(), INT32_MAX));
  if (std::size_t(length) != name.size()) return false;
  int32_t i = 0;
  bool first = true;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;  // not UTF-8
    bool ok = false;
    if (first) {
      ok = ascii_letter(c) || c == '_' || c == '\\' || (c > 0xA9 && unicode_alphabetic(c));
    } else {
      ok = ascii_letter(c) || ascii_digit(c) || c == '.' || c == '_' || (c >= 0xAA && unicode_alphabetic(c)) ||
           (c >= 0xB2 && unicode_numeric(c));
    }
    if (!ok) return false;
    first = false;
  }
  return true;
}

std::string default_table_name(const Workbook& workbook) {
  for (uint64_t n = 1;; ++n) {
    std::string name = "Table" + std::to_string(n);
    if (!workbook.find_table(name)) return name;
  }
}

bool first_row_is_header(const Sheet& sheet, const RangeRef& range) {
  if (range.rows() < 2) return false;
  for (uint32_t c = range.start.col; c <= range.end.col; ++c) {
    if (!sheet.value_at(range.start.row, c).is_text()) return false;
    if (c == kMaxCol) break;
  }
  return true;
}

bool multi_cell_array_overlap(const Sheet& sheet, const RangeRef& range) {
  // Only an array formula's anchor cell holds the formula and its area, and
  // the anchor may lie outside the range: every stored cell is looked at.
  for (const CellEntry e : sheet.cells.iter_range(RangeRef::whole_sheet())) {
    if (!e.cell.formula || !e.cell.formula->array) continue;
    const RangeRef& area = *e.cell.formula->array;
    if (area.rows() * area.cols() > 1 && ranges_meet(area, range)) return true;
  }
  return false;
}

bool last_row_occupied(const Sheet& sheet, uint32_t first_col, uint32_t last_col) {
  for (const CellEntry e : sheet.cells.iter_range(RangeRef::from_corners(kMaxRow, first_col, kMaxRow, last_col))) {
    if (!e.cell.value.is_empty() || e.cell.formula) return true;
  }
  return false;
}

CommandResult insert_table_command(EngineState& state, const JsonValue& params) {
  auto range = range_or_current_region(state, params);
  if (!range) return std::unexpected(std::move(range.error()));
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& workbook = *window->workbook;
  const Sheet* sheet = workbook.sheet(*sheet_index);
  if (sheet == nullptr) return command_message("no such sheet");

  for (const Table& t : sheet->tables) {
    if (ranges_meet(t.range, *range)) return command_message(std::string(kTableOverlapMessage));
  }
  if (multi_cell_array_overlap(*sheet, *range)) return command_message(std::string(kTableArrayMessage));
  if (range->rows() * range->cols() > kMaxTableCells) return invalid_params(kInsertTable, "range too large");

  NewTable t;
  t.range = *range;
  t.sheet = *sheet_index;
  t.header = param_bool(params, "header").value_or(first_row_is_header(*sheet, *range));
  if (auto name = param_str(params, "name")) {
    t.name = std::string(*name);
  } else {
    t.name = default_table_name(workbook);
  }
  if (!valid_table_name(t.name)) return command_message(std::string(kTableNameInvalid));
  if (name_is_taken(workbook, t.name)) return command_message(std::string(kTableNameTaken));
  if (!t.header) {
    // Moving cells skips the commit's cell-by-cell protection check.
    if (sheet->protection) return protected_sheet_error();
    for (const Table& other : sheet->tables) {
      const bool shares_column = other.range.start.col <= range->end.col && other.range.end.col >= range->start.col;
      if (shares_column && other.range.end.row >= range->start.row) {
        return command_message(std::string(kTableShiftMessage));
      }
    }
  }
  t.style = std::string(param_str(params, "style").value_or(kDefaultTableStyle));
  t.id = workbook.next_object_id();
  return run_edit(state, [&](EditSession& session) { return insert_table_body(session, t); });
}

}  // namespace tavix
