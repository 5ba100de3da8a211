// Commands that change an existing table: the six style options, the
// style, the name, the totals row and its functions, turning the table back
// into plain cells, and the new range of `table.resize`.
//
// A totals row takes the row below the table as it is: its cells are
// written over (a formula, a label or nothing per column). It is refused
// only when the table ends on the sheet's last row.
//
// On a protected sheet that does not allow formatting cells, a table keeps
// its options, style and range.
//
// Turning a table into plain cells keeps the text of the formulas that read
// it through table references: once the table's name is gone they show
// #REF!.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/table_commands.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/table_sync.h"
#include "sheet/engine/table_style.h"
#include "sheet/engine/params.h"
#include "sheet/formula/language.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/walk.h"
#include "sheet/model/formula.h"

namespace tavix {

namespace {

// Names the subject in refusals about which table is meant, raised where the calling command isn't
// known. Rename, totals function and resize pass their own command names when one of their own
// parameters is missing.
constexpr std::string_view kTableSubject = "table";

// Positions rather than pointers: the target is found in the read-only workbook before the edit
// starts, and the edit body looks the table up again through the session. That is why the bodies
// check the index before using it.
struct TableTarget {
  std::size_t sheet = 0;
  std::size_t table = 0;
};

// The table a command works on: the `table` name anywhere in the workbook,
// else the active sheet's first table holding the active cell.
std::expected<TableTarget, std::string> resolve_table_param(const EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& workbook = *window->workbook;
  const Sheet* active = workbook.sheet(workbook.active_sheet);
  if (active == nullptr) return no_workbook();
  // A given name decides alone. An unknown one is refused and does not fall back to the table
  // under the active cell.
  if (auto name = param_str(params, "table")) {
    auto found = workbook.find_table(*name);
    if (!found) return invalid_params(kTableSubject, "no table named `" + std::string(*name) + "`");
    return TableTarget{found->sheet, found->table};
  }
  for (std::size_t i = 0; i < active->tables.size(); ++i) {
    if (active->tables[i].range.contains(window->active_cell)) {
      return TableTarget{std::size_t(workbook.active_sheet), i};
    }
  }
  return invalid_params(kTableSubject, "select a cell in a table");
}

// The table's look is its cells' format: a protected sheet that does not
// allow formatting cells keeps it.
std::expected<TableTarget, std::string> formattable_table(const EngineState& state, const JsonValue& params) {
  auto target = resolve_table_param(state, params);
  if (!target) return target;
  // The permission is asked of the table's own sheet, which a `table` name can place away from the
  // active one, so the table has to be found first.
  if (auto allowed = check_format_allowed(state, target->sheet, FormatPermission::Cells); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  return target;
}

CommandResult set_table_option_body(EditSession& session, TableTarget target, TableOption option,
                                    std::optional<bool> on) {
  Sheet* sheet = session.sheet_mut(target.sheet);
  if (sheet == nullptr) return command_message("no such sheet");
  if (target.table >= sheet->tables.size()) return JsonValue();
  Table& table = sheet->tables[target.table];
  // Without `on` the field is inverted, with it the field takes that value: banded rows that are
  // on go off without `on`, and stay on with `on` true.
  auto flip = [&](bool& field) { field = on.value_or(!field); };
  switch (option) {
    case TableOption::BandedRows: flip(table.banded_rows); break;
    case TableOption::BandedCols: flip(table.banded_cols); break;
    case TableOption::FirstCol: flip(table.first_col); break;
    case TableOption::LastCol: flip(table.last_col); break;
    case TableOption::Header:
      // This option works on the filter button; the header cells and the range stay as they are.
      // Turning it off also clears the table's filter, so a later turn-on does not bring the old
      // one back.
      flip(table.filter_button);
      if (!table.filter_button) table.filter.clear();
      break;
    case TableOption::Totals: {
      const bool value = on.value_or(!table.totals_row);
      // Asking for the state the table already has must not touch the range: without this, `on`
      // true given twice would grow A1:C10 to row 11 and then to row 12.
      if (value == table.totals_row) break;
      RangeRef& r = table.range;
      if (value) {
        // Tested before any field changes, as the range is about to take in one more row.
        if (r.end.row >= kMaxRow) return command_message(std::string(kNoRoomForTotals));
        table.totals_row = true;
        ++r.end.row;
        if (!table.columns.empty()) {
          table.columns.front().totals_label = "Total";
          // The sum goes to the last column only when that is not also the label's column, and a
          // function chosen earlier is kept. A1:C10 with no functions becomes A1:C11 with "Total"
          // in A11, nothing in B11 and a SUBTOTAL 109 formula in C11.
          if (table.columns.size() > 1 && table.columns.back().totals == TotalsFunction::None) {
            table.columns.back().totals = TotalsFunction::Sum;
          }
        }
      } else {
        table.totals_row = false;
        // The row number is saved before the range shrinks, since it is the row to clear. Only the
        // table's own columns are cleared; cells to the left and right on that row stay. The
        // functions and labels remain in the columns, so turning the row on again writes them
        // back.
        const uint32_t old_row = r.end.row;
        if (r.end.row > 0) --r.end.row;
        const RangeRef gone = RangeRef::from_corners(old_row, r.start.col, old_row, r.end.col);
        sheet->clear_range(gone);
      }
      // Fills the new row after a turn-on. After a turn-off it returns at once, because totals_row
      // is already false.
      write_total_row(*sheet, target.table);
      session.full_recalc = true;
      break;
    }
  }
  return JsonValue();
}

// "custom" is no word of the command: a custom total is its own formula.
TotalsFunction totals_function_of(std::string_view word) noexcept {
  const std::optional<TotalsFunction> named = enum_from_command_word<TotalsFunction>(word);
  // An unknown word gives Sum, as "custom" does, so this never ends in a refusal.
  return named && *named != TotalsFunction::Custom ? *named : TotalsFunction::Sum;
}

bool name_is_used_elsewhere(const Workbook& workbook, std::string_view name, TableTarget self) {
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    const auto& tables = workbook.sheets[s]->tables;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      // The table itself is passed over, so a rename that changes only the case, such as "sales"
      // to "Sales", is not refused as a clash with its own name.
      if ((s != self.sheet || i != self.table) && equals_ascii_caseless(tables[i].name, name)) return true;
    }
  }
  // A table sharing a defined name's spelling makes every reference to
  // either ambiguous; creation refuses it, and so does renaming.
  for (const DefinedName& n : *workbook.names) {
    if (equals_ascii_caseless(n.name, name)) return true;
  }
  return false;
}

// Every formula cell of every sheet that refers to the old table name is
// rewritten (and printed again): table references by that name, and a bare name of that
// spelling when no defined name of it is visible from the sheet.
void rename_in_formulas(Workbook& workbook, std::string_view old_name, std::string_view new_name) {
  std::vector<bool> shadowed(workbook.sheets.size());
  // Worked out once per sheet, because a defined name can be visible from one sheet and not from
  // another. Where it is visible, a bare name means the defined name and must be left alone.
  for (std::size_t s = 0; s < shadowed.size(); ++s) shadowed[s] = workbook.defined_name(old_name, s) != nullptr;
  rewrite_cell_formulas(
      workbook,
      [](std::size_t, const FormulaExpr& expr) {
        // This first callback only picks out formulas holding a table reference or a bare name of
        // whatever spelling. The second compares the spelling node by node and returns true for a
        // node it changed.
        bool names = false;
        for_each_node(expr, [&](const FormulaExpr& node) {
          names = names || node.kind() == ExprKind::Structured || node.kind() == ExprKind::Name;
        });
        return names;
      },
      [&](std::size_t s, CellRef, FormulaExpr& node) {
        if (node.kind() == ExprKind::Structured) {
          StructuredRef& ref = node.as_structured();
          if (!equals_ascii_caseless(ref.table, old_name)) return false;
          ref.table = std::string(new_name);
          return true;
        }
        if (node.kind() == ExprKind::Name && !shadowed[s] && equals_ascii_caseless(node.as_name(), old_name)) {
          node = FormulaExpr::name(new_name);
          return true;
        }
        return false;
      });
}

}  // namespace

// The hundred series of SUBTOTAL leaves out rows hidden by hand as well as filtered ones. Count
// maps to 103, which counts non-empty cells, while CountNums maps to 102, which counts numbers
// only.
int subtotal_number(TotalsFunction function) noexcept {
  switch (function) {
    case TotalsFunction::Average: return 101;
    case TotalsFunction::Count: return 103;
    case TotalsFunction::CountNums: return 102;
    case TotalsFunction::Max: return 104;
    case TotalsFunction::Min: return 105;
    case TotalsFunction::Sum: return 109;
    case TotalsFunction::StdDev: return 107;
    case TotalsFunction::Var: return 110;
    case TotalsFunction::None:
    case TotalsFunction::Custom: return 0;
  }
  return 0;
}

// Expects the range to include the totals row already, since it writes to the range's last row.
// Callers therefore change the range and the columns first and call this afterwards.
void write_total_row(Sheet& sheet, std::size_t table_index) {
  if (table_index >= sheet.tables.size()) return;
  const Table& table = sheet.tables[table_index];
  if (!table.totals_row) return;
  const uint32_t row = table.range.end.row;
  for (std::size_t k = 0; k < table.columns.size(); ++k) {
    // Column k of the list sits k cells right of the range's start. The sum is made in 64 bits so
    // it cannot wrap before it is compared with the range's end, where a longer column list is cut
    // off.
    const uint64_t col64 = uint64_t(table.range.start.col) + k;
    if (col64 > table.range.end.col) break;
    const auto col = static_cast<uint32_t>(col64);
    const TableColumn& column = table.columns[k];
    // A function wins over a label when a column has both. For table Sales, column Amount and Sum,
    // the cell gets =SUBTOTAL(109,Sales[Amount]).
    if (const int number = subtotal_number(column.totals); number != 0) {
      const std::string text =
          "=SUBTOTAL(" + std::to_string(number) + "," + table.name + "[" + column.name + "])";
      Cell cell = Cell::from_formula(Formula::parse_input(text));
      // The new cell replaces the old one whole, so the style there is read first and carried
      // over.
      cell.style = sheet.style_id_at(row, col);
      sheet.set_cell(row, col, std::move(cell));
    } else if (column.totals_label) {
      sheet.put_value(row, col, Value::text_from_str(*column.totals_label));
    } else {
      sheet.take_cell(row, col);
    }
  }
}

CommandResult set_table_option(EngineState& state, const JsonValue& params, TableOption option) {
  auto target = formattable_table(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const std::optional<bool> on = param_bool(params, "on");
  return run_edit(state, [&](EditSession& session) { return set_table_option_body(session, *target, option, on); });
}

CommandResult table_style_command(EngineState& state, const JsonValue& params) {
  auto target = formattable_table(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  // The style name is stored as given, without a look-up here; leaving it out selects the default
  // style.
  const std::string style(param_str(params, "style").value_or(kDefaultTableStyle));
  return run_sheet_edit(state, target->sheet, [&](EditSession&, Sheet& sheet) -> CommandResult {
    if (target->table < sheet.tables.size()) sheet.tables[target->table].style = style;
    return JsonValue();
  });
}

CommandResult table_rename_command(EngineState& state, const JsonValue& params) {
  // A name is not formatting, so the format permission is not asked for here, unlike in the option
  // and style commands.
  auto target = resolve_table_param(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  auto name = param_str(params, "name");
  if (!name) return invalid_params("table.rename", missing_param_detail("name"));
  if (!valid_table_name(*name)) return command_message(std::string(kTableNameInvalid));
  // The window can be used without a null test because resolve_table_param has already refused
  // when there is none.
  if (name_is_used_elsewhere(*state.active_window()->workbook, *name, *target)) {
    return command_message(std::string(kTableNameTaken));
  }
  const std::string new_name(*name);
  return run_sheet_edit(state, target->sheet, [&](EditSession& session, Sheet& sheet) -> CommandResult {
    std::string old_name;
    if (target->table < sheet.tables.size()) {
      // The old name is saved before it is overwritten, as the formula rewrite searches for it.
      // The table's own totals formulas spell out the name too and are rewritten with the rest.
      old_name = sheet.tables[target->table].name;
      sheet.tables[target->table].name = new_name;
    }
    // Empty when the table was not found above. Searching for an empty name would match table
    // references that carry no table name.
    if (!old_name.empty()) rename_in_formulas(session.workbook, old_name, new_name);
    session.full_recalc = true;
    return JsonValue();
  });
}

CommandResult table_convert_command(EngineState& state, const JsonValue& params) {
  auto target = formattable_table(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const Sheet* before = session.workbook.sheet(target->sheet);
    if (before == nullptr || target->table >= before->tables.size()) return JsonValue();
    // A copy, so that the range read by both loops below stays valid whatever sheet_mut does to
    // the sheet's storage.
    const Table table = before->tables[target->table];
    // The drawn styles first, from the sheet as it is with the table.
    std::vector<StyleId> styles;
    const RangeRef& r = table.range;
    styles.reserve(std::size_t(r.rows() * r.cols()));
    for (uint32_t row = r.start.row;; ++row) {
      // Styles are collected row by row, and the second pass must walk in the same order for i to
      // fit: B2:C3 gives B2, C2, B3, C3 as entries 0 to 3.
      for (uint32_t col = r.start.col;; ++col) {
        styles.push_back(session.workbook.styles.mut().intern(
            effective_cell_style(session.workbook, target->sheet, table, row, col)));
        if (col == r.end.col) break;
      }
      if (row == r.end.row) break;
    }
    Sheet* sheet = session.sheet_mut(target->sheet);
    std::size_t i = 0;
    for (uint32_t row = r.start.row;; ++row) {
      for (uint32_t col = r.start.col;; ++col) {
        // Every cell of the range gets its style, empty ones included, so the banding and borders
        // drawn by the table remain once it is gone.
        sheet->set_style_at(row, col, styles[i++]);
        if (col == r.end.col) break;
      }
      if (row == r.end.row) break;
    }
    // Later tables of the sheet move down one position here, so a table index held from before the
    // edit no longer fits them.
    sheet->tables.erase(sheet->tables.begin() + std::ptrdiff_t(target->table));
    session.full_recalc = true;
    return JsonValue();
  });
}

CommandResult table_total_function_command(EngineState& state, const JsonValue& params) {
  auto target = resolve_table_param(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  auto column = param_str(params, "column");
  if (!column) return invalid_params("table.totalFunction", missing_param_detail("column"));
  const TotalsFunction function = totals_function_of(param_str(params, "function").value_or("sum"));
  const std::string column_name(*column);
  return run_sheet_edit(state, target->sheet, [&](EditSession& session, Sheet& sheet) -> CommandResult {
    if (target->table >= sheet.tables.size()) return JsonValue();
    Table& table = sheet.tables[target->table];
    // A column name the table lacks changes no function, and the command still succeeds.
    if (auto k = table.column_index(column_name)) table.columns[*k].totals = function;
    // With the totals row off this writes nothing, but the function stays stored in the column and
    // appears when the row is turned on.
    write_total_row(sheet, target->table);
    session.full_recalc = true;
    return JsonValue();
  });
}

CommandResult table_resize_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kResize = "table.resize";
  std::optional<RangeRef> range;
  if (auto text = param_str(params, "range")) range = parse_range_ref(*text);
  if (!range) return invalid_params(kResize, missing_param_detail("range"));
  auto in_view = active_sheet_view(state);
  if (!in_view) return std::unexpected(in_view.error());
  const auto [window, sheet_index, active] = *in_view;
  const Workbook& workbook = *window->workbook;
  std::optional<std::size_t> found;
  const std::optional<std::string_view> name = param_str(params, "table");
  for (std::size_t i = 0; i < active->tables.size() && !found; ++i) {
    const Table& t = active->tables[i];
    // Only tables of the active sheet are looked at, even with a name, unlike the workbook-wide
    // search of resolve_table_param. A given name replaces the active cell test.
    if (name ? equals_ascii_caseless(t.name, *name) : t.range.contains(window->active_cell)) found = i;
  }
  if (!found) return invalid_params(kResize, "select a cell in a table");
  if (auto allowed = check_format_allowed(state, sheet_index, FormatPermission::Cells); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  const RangeRef new_range = *range;
  const std::size_t table_index = *found;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(sheet_index);
    if (sheet == nullptr) return command_message("no such sheet");
    // Read from the new range's first row before that row is checked; they are used only after the
    // check below has shown it to be the table's header row.
    std::vector<std::string> headers;
    for (uint32_t c = new_range.start.col;; ++c) {
      headers.push_back(sheet->value_at(new_range.start.row, c).display_text());
      if (c == new_range.end.col) break;
    }
    if (table_index >= sheet->tables.size()) return invalid_params(kTableSubject, "gone");
    Table& table = sheet->tables[table_index];
    const RangeRef& old = table.range;
    // With equal first rows, sharing one column is enough for the ranges to overlap. From A1:C5,
    // B1:F9 is accepted, A2:C9 fails on the row and D1:F5 fails because it shares no column.
    if (new_range.start.row != old.start.row || new_range.start.col > old.end.col ||
        old.start.col > new_range.end.col) {
      return command_message(std::string(kResizeMessage));
    }
    // Two tables over one cell would make both unreadable to other programs.
    for (std::size_t i = 0; i < sheet->tables.size(); ++i) {
      // The table being resized is skipped, as its new range has to meet its old one.
      if (i != table_index && RangeRef::intersect(sheet->tables[i].range, new_range)) {
        return command_message(std::string(kTableOverlapMessage));
      }
    }
    std::vector<TableColumn> columns;
    for (std::size_t p = 0; p < headers.size(); ++p) {
      // A blank header is named by its place in the new range, counted from 1: the third column
      // becomes "Column3".
      std::string column_name = headers[p].empty() ? "Column" + std::to_string(p + 1) : headers[p];
      TableColumn column;
      // Settings follow the header's name and not its position, so going from A1:C5 to B1:D5 keeps
      // the totals function of column B though it moves from second to first. A name the table did
      // not have starts with default settings.
      if (auto k = table.column_index(column_name)) column = table.columns[*k];
      column.name = std::move(column_name);
      columns.push_back(std::move(column));
    }
    // Replaced only after the loop, because column_index searches the old list until then.
    table.columns = std::move(columns);
    table.range = new_range;
    session.full_recalc = true;
    return JsonValue();
  });
}

// The row count is the last row less the first, so a totals row is counted: A1:C11 gives 10, and a
// table of one row gives 0.
JsonValue table_listing_entry(const Table& table, std::string_view sheet_name) {
  return JsonValue{{"name", table.name},
                   {"sheet", sheet_name},
                   {"range", table.range.to_a1()},
                   {"rows", table.range.end.row - table.range.start.row}};
}

}  // namespace tavix
