#include "sheet/engine/detail/table_sync.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <utility>

#include "sheet/core/text.h"
#include "sheet/core/value.h"
#include "sheet/engine/cmd/sheet_filters.h"
#include "sheet/engine/queries.h"
#include "sheet/formula/language.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/walk.h"
#include "common/text/decimal.h"

namespace tavix {

std::vector<TableHeaderRow> table_header_rows(const Workbook& workbook) {
  std::vector<TableHeaderRow> rows;
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    for (const Table& t : workbook.sheets[s]->tables) {
      if (!t.header_row) continue;
      rows.push_back({s, RangeRef::from_corners(t.range.start.row, t.range.start.col, t.range.start.row,
                                                t.range.end.col)});
    }
  }
  return rows;
}

namespace {

// One column renamed by this commit.
struct ColumnRename {
  std::size_t sheet;
  RangeRef table_range;
  std::string table;
  std::string old_name;
  std::string new_name;
};

// The names of one table while this commit renames its columns. Names are
// kept by their Unicode lower-case form, so uniqueness ignores case the way
// users read names.
struct TableNames {
  std::map<std::string, std::size_t> in_use;     // lower-case name -> column
  std::map<std::string, uint64_t> next_suffix;   // lower-case base -> next number to try
};

bool has_visible_character(std::string_view text) { return !trim_unicode(text).empty(); }

// The text a header that holds no text shows, as the interface the workbook
// is computed in writes it: a formula while formulas are shown, else its
// value as displayed there ("2,5" in Italian, where "2.5" would not read
// back as the number in the formulas that use the header).
std::string header_text(const Workbook& book, const Sheet& sheet, uint32_t row, uint32_t col) {
  std::string text = grid_cell_text(book, sheet, row, col);
  if (sheet.show_formulas && text.starts_with('=')) return text;
  return interface_display_text(std::move(text), sheet.value_at(row, col),
                                book.styles->get(sheet.style_id_at(row, col)).num_fmt.view(),
                                book.date_system == DateSystem::D1904, formula_text_conventions());
}

// The first table of the sheet that shows a header row on `row` and spans
// `col`, by position.
std::optional<std::size_t> header_table_at(const Sheet& sheet, uint32_t row, uint32_t col) {
  for (std::size_t i = 0; i < sheet.tables.size(); ++i) {
    const Table& t = sheet.tables[i];
    if (t.header_row && t.range.start.row == row && col >= t.range.start.col && col <= t.range.end.col) return i;
  }
  return std::nullopt;
}

// The rename rule on one structured reference of a formula at `cell` on
// sheet `sheet`; true when a column specifier changed.
bool apply_renames(StructuredRef& ref, std::size_t sheet, CellRef cell, const std::vector<ColumnRename>& renames) {
  bool changed = false;
  for (const ColumnRename& r : renames) {
    const bool applies = ref.table.empty() ? (sheet == r.sheet && r.table_range.contains(cell))
                                           : equals_ascii_caseless(ref.table, r.table);
    if (!applies) continue;
    for (std::optional<std::string>* column : {&ref.first_column, &ref.last_column}) {
      if (*column && equals_ascii_caseless(**column, r.old_name)) {
        **column = r.new_name;
        changed = true;
      }
    }
  }
  return changed;
}

bool has_structured_reference(const FormulaExpr& root) {
  bool found = false;
  for_each_node(root, [&](const FormulaExpr& node) { found = found || node.kind() == ExprKind::Structured; });
  return found;
}

// Rewrites every cell formula of the working copy that names a renamed
// column.
void rewrite_renamed_columns(Workbook& workbook, const std::vector<ColumnRename>& renames) {
  rewrite_cell_formulas(
      workbook, [](std::size_t, const FormulaExpr& expr) { return has_structured_reference(expr); },
      [&](std::size_t s, CellRef at, FormulaExpr& node) {
        return node.kind() == ExprKind::Structured && apply_renames(node.as_structured(), s, at, renames);
      });
}

}  // namespace

void rewrite_cell_formulas(Workbook& workbook, CellFormulaFilter may_change, CellFormulaRule rule) {
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    std::vector<std::pair<CellRef, Shared<Formula>>> rewrites;
    const Sheet& sheet = *workbook.sheets[s];
    for (const CellEntry e : sheet.cells.iter_range(RangeRef::whole_sheet())) {
      if (!e.cell.formula) continue;
      const Formula& f = *e.cell.formula;
      // Formulas the rule cannot touch are not copied: a workbook of a
      // million shared formulas stays shared.
      Shared<FormulaTree> shared = f.shared_tree();
      const FormulaExpr* expr = formula_expr(shared.get());
      if (expr == nullptr || !may_change(s, *expr)) continue;
      std::unique_ptr<FormulaTree> tree = f.parsed();
      auto* parsed = dynamic_cast<ParsedFormula*>(tree.get());
      if (parsed == nullptr) continue;
      bool changed = false;
      const CellRef at{e.row, e.col};
      parsed->expr() = rewrite_references(std::move(parsed->expr()), [&](FormulaExpr& node) {
        if (rule(s, at, node)) changed = true;
      });
      if (!changed) continue;
      Formula rewritten = Formula::from_tree(std::move(tree));
      rewritten.array = f.array;
      rewrites.emplace_back(at, Shared<Formula>::make(std::move(rewritten)));
    }
    if (rewrites.empty()) continue;
    Sheet* target = workbook.sheet_mut(s);
    for (auto& [at, formula] : rewrites) {
      if (CellHandle cell = target->cells.get_mut(at.row, at.col)) cell->formula = std::move(formula);
    }
  }
}

void sync_tables_after_edit(EditSession& edit) {
  Workbook& book = edit.workbook;
  if (std::none_of(book.sheets.begin(), book.sheets.end(), [](const Shared<Sheet>& s) { return !s->tables.empty(); })) {
    return;
  }
  const std::vector<TableHeaderRow> headers = table_header_rows(book);
  if (headers.empty()) return;

  std::vector<CellKey> candidates;
  if (edit.full_recalc) {
    for (const TableHeaderRow& h : headers) {
      for (uint32_t c = h.range.start.col;; ++c) {
        candidates.push_back({h.sheet, h.range.start.row, c});
        if (c == h.range.end.col) break;
      }
    }
  } else {
    std::vector<SheetArea> areas;
    areas.reserve(headers.size());
    for (const TableHeaderRow& h : headers) areas.push_back(SheetArea{h.sheet, h.range});
    candidates = cells_inside_ranges(edit.changed_cells, areas);
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  std::map<std::pair<std::size_t, std::size_t>, TableNames> names;
  std::vector<ColumnRename> renames;
  for (const CellKey& key : candidates) {
    const std::size_t s = static_cast<std::size_t>(key.sheet);
    const Sheet* sheet = book.sheet(s);
    if (sheet == nullptr) continue;
    const auto table_index = header_table_at(*sheet, key.row, key.col);
    if (!table_index) continue;
    const Table& table = sheet->tables[*table_index];
    const std::size_t k = key.col - table.range.start.col;
    if (table.columns.size() <= k) continue;
    const std::string old_name = table.columns[k].name;

    const CellPtr cell = sheet->cell_at(key.row, key.col);
    const Value shown = sheet->value_at(key.row, key.col);
    const std::string header = shown.is_text() ? std::string(shown.as_text()) : header_text(book, *sheet, key.row, key.col);
    const bool plain_text = cell != nullptr && !cell->formula && cell->value.is_text();
    if (plain_text && cell->value.as_text() == old_name) continue;

    auto [it, fresh] = names.try_emplace({s, *table_index});
    TableNames& used = it->second;
    if (fresh) {
      for (std::size_t i = 0; i < table.columns.size(); ++i) {
        used.in_use.emplace(caseless_key(table.columns[i].name), i);
      }
    }
    if (auto own = used.in_use.find(caseless_key(old_name)); own != used.in_use.end() && own->second == k) {
      used.in_use.erase(own);
    }

    const std::string base = has_visible_character(header) ? header : "Column" + ascii::decimal_text(k + 1);
    const std::string base_key = caseless_key(base);
    uint64_t& suffix = used.next_suffix.try_emplace(base_key, 2).first->second;
    std::string name = base;
    while (used.in_use.contains(caseless_key(name))) {
      name = base + ascii::decimal_text(suffix);
      ++suffix;
    }
    used.in_use.emplace(caseless_key(name), k);

    const StyleId style = sheet->style_id_at(key.row, key.col);
    const bool rewrite_cell = !plain_text || cell->value.as_text() != name;
    Sheet* target = book.sheet_mut(s);
    target->tables[*table_index].columns[k].name = name;
    if (rewrite_cell) {
      // A numeric or formula header becomes the plain text of its name.
      target->set_cell(key.row, key.col, Cell::from_value(Value::text_from_str(name), style));
      edit.mark_changed(s, key.row, key.col);
    }
    if (!equals_ascii_caseless(old_name, name)) {
      renames.push_back({s, target->tables[*table_index].range, target->tables[*table_index].name, old_name, name});
    }
  }

  if (renames.empty()) return;
  rewrite_renamed_columns(book, renames);
  edit.full_recalc = true;
}

}  // namespace tavix
