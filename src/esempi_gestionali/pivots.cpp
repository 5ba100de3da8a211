// The pivot tables of the examples: a data region found from one cell, a
// pivot made again from a spec, and the report's sheet fitted to it.
#include <algorithm>
#include <cmath>

#include "sheet/engine/queries.h"
#include "src/esempi_gestionali/toolkit.h"

namespace tavix::examples {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool shows_text(const Workbook& wb, const Sheet& s, uint32_t row, uint32_t col) {
  return !trim(cell_display_text(wb, s, row, col)).empty();
}

// The Italian caption of an English one of a pivot report, or none.
std::optional<std::string> italian_caption(std::string_view text) {
  if (text == "Row Labels") return "Etichette di riga";
  if (text == "Column Labels") return "Etichette di colonna";
  if (text == "Values" || text == "\xCE\xA3 Values") return "Valori";
  if (text == "(blank)") return "(vuoto)";
  if (text == "Grand Total") return "Totale complessivo";
  constexpr std::string_view total = " Total";
  if (text.size() > total.size() && text.ends_with(total))
    return "Totale " + std::string(text.substr(0, text.size() - total.size()));
  return std::nullopt;
}

std::string absolute(const RangeRef& r) {
  auto cell = [](CellRef c) { return "$" + column_letters(c.col) + "$" + std::to_string(c.row + 1); };
  return cell(r.start) + ":" + cell(r.end);
}

std::string_view function_caption(std::string_view func) {
  if (func == "count") return "Conteggio";
  if (func == "average") return "Media";
  if (func == "max") return "Massimo";
  if (func == "min") return "Minimo";
  return "Somma";
}

}  // namespace

void fit_to_content(CompositeDocument& d, std::string_view sheet) {
  const Sheet* s = d.find_sheet(sheet);
  if (s == nullptr) return;
  const std::optional<RangeRef> used = s->used_range();
  if (!used) return;
  for (uint32_t r = used->start.row; r <= used->end.row; ++r) {
    for (uint32_t c = used->start.col; c <= used->end.col; ++c) {
      s = d.find_sheet(sheet);
      const Cell* cell = s->cell_at(r, c);
      if (cell == nullptr || !cell->value.is_text()) continue;
      if (auto italian = italian_caption(cell->value.as_text())) (void)d.set_cell(sheet, r, c, "'" + *italian);
    }
  }
  s = d.find_sheet(sheet);
  for (uint32_t c = used->start.col; c <= used->end.col; ++c) {
    std::size_t widest = 0;
    for (uint32_t r = used->start.row; r <= used->end.row; ++r)
      widest = std::max(widest, characters(cell_display_text(d.workbook(), *s, r, c)));
    const double points = std::clamp(std::round(7.2 * double(widest) + 18.0), 60.0, 260.0);
    d.set_column_width(sheet, c, float(points));
    s = d.find_sheet(sheet);
  }
  const uint32_t rows = std::clamp<uint32_t>(used->end.row + 2, 4, 200);
  const uint32_t cols = std::clamp<uint32_t>(used->end.col + 1, 2, 26);
  auto fit_view = [&](std::vector<DocBlock>& blocks) {
    for (DocBlock& b : blocks) {
      if (doc::WorkbookBlock* w = b.sheet()) {
        for (doc::SheetView& v : w->sheets) {
          if (v.name == sheet) {
            v.rows = rows;
            v.cols = cols;
            return true;
          }
        }
      }
    }
    return false;
  };
  if (fit_view(d.blocks)) return;
  for (doc::Page& p : d.pages)
    if (fit_view(p.blocks)) return;
}

std::optional<PivotSpec> suggest_pivot(const CompositeDocument& d, std::string_view sheet, uint32_t row,
                                       uint32_t col) {
  const Sheet* s = d.find_sheet(sheet);
  if (s == nullptr) return std::nullopt;
  const Workbook& wb = d.workbook();
  if (!shows_text(wb, *s, row, col)) return std::nullopt;
  constexpr uint32_t kMaxRows = 5000, kMaxCols = 200;
  uint32_t top = row, bottom = row, left = col, right = col;
  auto row_has_text = [&](uint32_t r) {
    for (uint32_t c = left; c <= right; ++c)
      if (shows_text(wb, *s, r, c)) return true;
    return false;
  };
  auto col_has_text = [&](uint32_t c) {
    for (uint32_t r = top; r <= bottom; ++r)
      if (shows_text(wb, *s, r, c)) return true;
    return false;
  };
  for (bool grew = true; grew;) {
    grew = false;
    if (bottom - top + 1 < kMaxRows && top > 0 && row_has_text(top - 1)) --top, grew = true;
    if (bottom - top + 1 < kMaxRows && bottom + 1 < kRowCount && row_has_text(bottom + 1)) ++bottom, grew = true;
    if (right - left + 1 < kMaxCols && left > 0 && col_has_text(left - 1)) --left, grew = true;
    if (right - left + 1 < kMaxCols && right + 1 < kColCount && col_has_text(right + 1)) ++right, grew = true;
  }
  if (bottom == top) return std::nullopt;
  PivotSpec spec;
  const RangeRef region{{top, left}, {bottom, right}};
  spec.source = std::string(sheet) + "!" + absolute(region);
  for (uint32_t c = left; c <= right; ++c) {
    const std::string header(trim(cell_display_text(wb, *s, top, c)));
    if (!header.empty()) spec.fields.push_back(PivotFieldSpec{header, "sum", 0});
  }
  return spec;
}

std::expected<void, std::string> apply_pivot(CompositeDocument& d, std::string_view name, const PivotSpec& spec) {
  JsonValue rows = JsonValue::array(), columns = JsonValue::array(), values = JsonValue::array();
  for (const PivotFieldSpec& f : spec.fields) {
    if (f.role == 1) rows.push_back(f.name);
    if (f.role == 2) columns.push_back(f.name);
    if (f.role == 3)
      values.push_back(JsonValue{{"field", f.name},
                                 {"func", f.func},
                                 {"name", std::string(function_caption(f.func)) + " di " + f.name}});
  }
  if (values.empty() || (rows.empty() && columns.empty()))
    return std::unexpected(std::string("Metti almeno un campo nelle righe o nelle colonne e uno nei valori."));
  if (d.workbook().sheets.empty()) return std::unexpected(std::string("Il foglio non esiste."));
  const std::string first_sheet = d.workbook().sheet(0)->name;
  const RangeRef a1 = RangeRef::single(CellRef{0, 0});
  if (auto list = d.run_sheet_command(first_sheet, 0, 0, a1, "pivot.list", JsonValue::object());
      list && list->is_array()) {
    for (const JsonValue& p : *list) {
      if (p.is_object() && p.contains("name") && p["name"] == name) {
        (void)d.run_sheet_command(name, 0, 0, a1, "pivot.delete", JsonValue{{"pivot", name}});
        break;
      }
    }
  }
  if (const Sheet* target = d.find_sheet(name)) {
    if (const std::optional<RangeRef> used = target->used_range())
      (void)d.run_sheet_command(name, used->start.row, used->start.col, *used, "edit.clearAll", JsonValue::object());
  }
  auto made = d.run_sheet_command(name, 0, 0, a1, "insert.pivotTable",
                                  JsonValue{{"source", spec.source},
                                            {"destination", std::string(name) + "!A1"},
                                            {"name", name},
                                            {"rows", rows},
                                            {"columns", columns},
                                            {"values", values},
                                            {"filters", JsonValue::array()}});
  if (!made) return std::unexpected(made.error());
  if (!spec.grand_totals)
    (void)d.run_sheet_command(name, 0, 0, a1, "pivot.grandTotals", JsonValue{{"pivot", name}, {"mode", "off"}});
  fit_to_content(d, name);
  return {};
}

void add_example_pivot(CompositeDocument& d, std::string_view name, std::string_view source,
                       std::string_view row_field, std::optional<std::string_view> column_field,
                       const std::vector<PivotValue>& values) {
  std::string_view sheet = source, range_text = "A1";
  if (const std::size_t bang = source.find('!'); bang != std::string_view::npos) {
    sheet = source.substr(0, bang);
    range_text = source.substr(bang + 1);
  }
  std::string plain;
  for (char c : range_text)
    if (c != '$') plain += c;
  CellRef anchor{0, 0};
  if (const std::optional<RangeRef> r = parse_range_ref(plain)) anchor = r->start;
  std::optional<PivotSpec> spec = suggest_pivot(d, sheet, anchor.row, anchor.col);
  if (!spec) return;
  for (PivotFieldSpec& f : spec->fields) {
    const auto value = std::find_if(values.begin(), values.end(), [&](const PivotValue& v) { return v.field == f.name; });
    if (f.name == row_field) {
      f.role = 1;
    } else if (column_field && f.name == *column_field) {
      f.role = 2;
    } else if (value != values.end()) {
      f.role = 3;
    } else {
      f.role = 0;
    }
    if (value != values.end()) f.func = std::string(value->func);
  }
  (void)apply_pivot(d, name, *spec);
}

}  // namespace tavix::examples
