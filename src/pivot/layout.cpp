// Pivot layouts and the engine's pivot commands.
#include "src/pivot/layout.h"

#include <algorithm>
#include <cmath>

#include "sheet/engine/queries.h"
#include "src/pivot/detail/field_lists.h"

namespace tavix::pivot {

namespace {

struct Label {
  std::string_view key, italian, english;
};
// Entry 0 is what summary_label falls back to for an unknown key, so "sum" has to stay first. The
// order is that of kSummaryKeys.
constexpr Label kSummaries[] = {{"sum", "Somma", "Sum"},
                                {"count", "Conteggio", "Count"},
                                {"average", "Media", "Average"},
                                {"max", "Massimo", "Max"},
                                {"min", "Minimo", "Min"}};
// Indexed by the numeric value of PivotArea, in parallel with kAreaLabels: a new area needs an
// entry in both tables and a higher limit in area_label.
constexpr std::string_view kAreaEnglish[] = {"—", "Rows", "Columns", "Values", "Filters"};

// The selection passed with the commands below, which name their pivot in the arguments.
const RangeRef kA1 = RangeRef::single(CellRef{0, 0});

std::string_view joiner(bool english) { return english ? " and " : " e "; }

// Separators go only between parts, so one part comes back unchanged and an empty list gives an
// empty text.
std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

bool contains(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// Counts UTF-8 code points by leaving out continuation bytes (10xxxxxx): "è" is two bytes but
// counts as 1. Counting bytes would make columns with accented text too wide.
std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::string_view area_label(PivotArea area, bool english) {
  // 4 is the last index of both label tables; a value beyond the enum reads as the Filters label
  // instead of past the end.
  const auto i = std::min<std::size_t>(std::size_t(area), 4);
  return english ? kAreaEnglish[i] : kAreaLabels[i];
}

std::string_view summary_label(std::string_view key, bool english) {
  for (const Label& l : kSummaries)
    if (l.key == key) return english ? l.english : l.italian;
  return english ? kSummaries[0].english : kSummaries[0].italian;
}

std::string pivot_value_label(std::string_view function, std::string_view field, bool english) {
  return std::string(summary_label(function, english)) + (english ? " of " : " di ") + std::string(field);
}

bool pivot_is_complete(const PivotLayout& layout) {
  bool values = false, groups = false;
  for (const PivotLayoutField& f : layout.fields) {
    values |= f.area == PivotArea::Values;
    groups |= f.area == PivotArea::Rows || f.area == PivotArea::Columns;
  }
  return values && groups;
}

std::string pivot_summary(const PivotLayout& layout, bool english) {
  std::vector<std::string> values, groups;
  for (const PivotLayoutField& f : layout.fields)
    if (f.area == PivotArea::Values) values.push_back(pivot_value_label(f.func, f.name, english));
  // One pass per area puts the Rows before the Columns whatever the source order: with Mese in
  // Columns listed ahead of Regione in Rows, the text still ends "Regione e Mese".
  for (PivotArea a : {PivotArea::Rows, PivotArea::Columns})
    for (const PivotLayoutField& f : layout.fields)
      if (f.area == a) groups.push_back(f.name);
  return join(values, joiner(english)) + (english ? " by " : " per ") + join(groups, joiner(english));
}

std::string_view incomplete_message(bool english) {
  return english ? "Put at least one field in rows or columns and one in values."
                 : "Metti almeno un campo nelle righe o nelle colonne e uno nei valori.";
}

std::optional<std::string> value_entry_field(const JsonValue& item) {
  if (item.is_string()) return item.get<std::string>();
  if (item.is_object() && item.contains("field") && item["field"].is_string()) return item["field"].get<std::string>();
  return std::nullopt;
}

// Within each area the fields keep the order of layout.fields, and a field without an area is left
// out. The grand totals setting is not part of these arguments; apply_pivot sends it as a command
// of its own.
JsonValue insert_pivot_args(std::string_view name, const PivotLayout& layout, bool english) {
  JsonValue rows = JsonValue::array(), columns = JsonValue::array(), values = JsonValue::array(),
            filters = JsonValue::array();
  for (const PivotLayoutField& f : layout.fields) {
    switch (f.area) {
      case PivotArea::Rows: rows.push_back(f.name); break;
      case PivotArea::Columns: columns.push_back(f.name); break;
      case PivotArea::Filters: filters.push_back(f.name); break;
      case PivotArea::Values:
        // The caption is made in the interface language here, so the value headings need no entry
        // in italian_caption.
        values.push_back(JsonValue{{"field", f.name}, {"func", f.func}, {"name", pivot_value_label(f.func, f.name, english)}});
        break;
      case PivotArea::None: break;
    }
  }
  return JsonValue{{"source", layout.source}, {"destination", std::string(name) + "!A1"},
                   {"name", std::string(name)}, {"rows", rows}, {"columns", columns},
                   {"values", values}, {"filters", filters}};
}

// Only "fields" and "source" are required. A missing or misshapen area list counts as empty, which
// leaves its fields without an area.
std::optional<PivotLayout> layout_from_fields(const JsonValue& result) {
  if (!result.is_object()) return std::nullopt;
  if (!result.contains("fields") || !result["fields"].is_array()) return std::nullopt;
  if (!result.contains("source") || !result["source"].is_string()) return std::nullopt;
  const std::vector<std::string> rows = field_names(result, "rows"), columns = field_names(result, "columns"),
                                 filters = field_names(result, "filters");
  std::vector<std::pair<std::string, std::string>> values;
  if (result.contains("values") && result["values"].is_array()) {
    for (const JsonValue& v : result["values"]) {
      if (!v.is_object() || !v.contains("field") || !v["field"].is_string()) continue;
      // A value without a summary is a sum, the same default as PivotLayoutField::func.
      std::string func = v.contains("func") && v["func"].is_string() ? v["func"].get<std::string>() : "sum";
      values.emplace_back(v["field"].get<std::string>(), std::move(func));
    }
  }
  PivotLayout layout;
  layout.source = result["source"].get<std::string>();
  // Totals count as shown unless the answer holds an explicit false, matching the default of
  // PivotLayout.
  layout.grand_totals = result.contains("grandTotalsRows") && result["grandTotalsRows"].is_boolean()
                            ? result["grandTotalsRows"].get<bool>()
                            : true;
  // An entry without a text name is dropped, since areas are given by name and it could not be
  // matched.
  for (const JsonValue& f : result["fields"]) {
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string()) continue;
    PivotLayoutField field;
    field.name = f["name"].get<std::string>();
    field.numeric = f.contains("numeric") && f["numeric"].is_boolean() && f["numeric"].get<bool>();
    // A field carries one area only: a name listed under both "rows" and "values" ends up in Rows.
    place_field(field, rows, columns, values, filters);
    layout.fields.push_back(std::move(field));
  }
  return layout;
}

std::optional<PivotLayout> read_pivot_layout(doc::CompositeDocument& d, std::string_view name) {
  CommandResult r = d.run_sheet_command(name, 0, 0, kA1, "pivot.fields", JsonValue{{"pivot", std::string(name)}});
  if (!r) return std::nullopt;
  return layout_from_fields(*r);
}

// Works in a fixed order: note the bound charts, delete the old pivot, clear the sheet, insert,
// switch totals off, bind the charts again, refresh, localize. A failed delete or insert stops the
// work and its message goes to the caller; the results of the other commands are ignored.
std::expected<void, std::string> apply_pivot(doc::CompositeDocument& d, std::string_view name,
                                                    const PivotLayout& layout, bool english) {
  // Checked before any command runs, which is what keeps the document unchanged for an incomplete
  // layout.
  if (!pivot_is_complete(layout)) return std::unexpected(std::string(incomplete_message(english)));
  // The pivot is made again under the same name: its charts are bound to it
  // again afterwards and follow the new report.
  struct Bound {
    // A sheet index and a chart id are kept, not pointers, because the commands in between edit
    // the workbook; the chart is looked up again when it is bound.
    std::size_t sheet;
    uint32_t chart;
    std::string binding;
  };
  std::vector<Bound> bound;
  const bool existing = contains(pivot_sheets(d), name);
  if (existing) {
    const Workbook& wb = d.workbook();
    const std::optional<std::size_t> own = wb.sheet_index(name);
    const Sheet* pivot_sheet = own ? wb.sheet(*own) : nullptr;
    // The exact binding text is taken from a chart on the pivot's own sheet whose binding ends in
    // "!" and the pivot's name. Reusing that text avoids having to build the part before the "!"
    // here.
    std::optional<std::string> binding;
    if (pivot_sheet != nullptr)
      for (const Chart& c : pivot_sheet->charts)
        if (c.pivot && c.pivot->ends_with("!" + std::string(name))) binding = c.pivot;
    // Every sheet is searched, as charts elsewhere can share the binding. Without a binding the
    // loop does not start and bound stays empty.
    for (std::size_t s = 0; binding && s < wb.sheets.size(); ++s)
      for (const Chart& c : wb.sheet(s)->charts)
        if (c.pivot == binding) bound.push_back(Bound{s, c.id, *binding});
  }
  // The old pivot has to go before the insert below takes its name again.
  if (existing) {
    CommandResult del = d.run_sheet_command(name, 0, 0, kA1, "pivot.delete", JsonValue{{"pivot", std::string(name)}});
    if (!del) return std::unexpected(del.error());
  }
  // Clears what is still on the sheet, so that a smaller new report is not surrounded by cells of
  // the old one. The used range is read after the delete, and an empty sheet needs no clearing.
  if (const Sheet* s = d.find_sheet(name)) {
    if (const std::optional<RangeRef> used = s->used_range())
      (void)d.run_sheet_command(name, used->start.row, used->start.col, *used, "edit.clearAll", JsonValue::object());
  }
  CommandResult made = d.run_sheet_command(name, 0, 0, kA1, "insert.pivotTable", insert_pivot_args(name, layout, english));
  if (!made) return std::unexpected(made.error());
  // Only "off" is sent; a layout with totals needs no further command.
  if (!layout.grand_totals)
    (void)d.run_sheet_command(name, 0, 0, kA1, "pivot.grandTotals",
                              JsonValue{{"pivot", std::string(name)}, {"mode", "off"}});
  if (!bound.empty()) {
    // The bindings are put back before the refresh, so that it runs with the charts attached to
    // the new pivot.
    Workbook& wb = d.workbook_mut();
    for (const Bound& b : bound) {
      Sheet* sheet = wb.sheet_mut(b.sheet);
      if (sheet == nullptr) continue;
      for (Chart& c : sheet->charts)
        if (c.id == b.chart) c.pivot = b.binding;
    }
    (void)d.run_sheet_command(name, 0, 0, kA1, "pivot.refresh", JsonValue{{"pivot", std::string(name)}});
  }
  // Comes last because the column widths are measured from the texts the report shows once it is
  // finished.
  localize_pivot_sheet(d, name, english);
  return {};
}

std::optional<std::string> italian_caption(std::string_view text) {
  if (text == "Values" || text == "\xCE\xA3 Values") return "Valori";
  if (text == "(blank)") return "(vuoto)";
  if (text == "Row Labels") return "Etichette di riga";
  // Has to be tested before the general " Total" ending below, which would turn it into "Totale
  // Grand".
  if (text == "Grand Total") return "Totale complessivo";
  if (text == "Column Labels") return "Etichette di colonna";
  constexpr std::string_view total = " Total";
  // A subtotal caption moves its word to the front: "Nord Total" becomes "Totale Nord". A bare
  // "Total" is shorter than the ending with its space and gives none.
  if (text.size() >= total.size() && text.ends_with(total))
    return "Totale " + std::string(text.substr(0, text.size() - total.size()));
  return std::nullopt;
}

float caption_column_width(std::size_t n) {
  // 10 characters give 7.2 × 10 + 18 = 90; 3 give 39.6, raised to 60; 40 give 306, cut to 260.
  return float(std::round(std::clamp(double(n) * 7.2 + 18.0, 60.0, 260.0)));
}

// Does nothing for an unknown or empty sheet. It can run again on the same report: the Italian
// captions match none of the English ones, so they are not translated twice.
void localize_pivot_sheet(doc::CompositeDocument& d, std::string_view sheet, bool english) {
  const Sheet* s = d.find_sheet(sheet);
  if (s == nullptr) return;
  const std::optional<RangeRef> used = s->used_range();
  if (!used) return;
  // A copy of the name, by which the sheet is found again after each edit, so that no sheet
  // pointer is relied on across set_cell.
  const std::string name = s->name;
  if (!english) {
    for (uint32_t r = used->start.row; r <= used->end.row; ++r) {
      for (uint32_t c = used->start.col; c <= used->end.col; ++c) {
        const CellPtr cell = d.find_sheet(name)->cell_at(r, c);
        if (cell == nullptr || !cell->value.is_text()) continue;
        // The leading apostrophe is the spreadsheet convention for literal text, so a caption is
        // not read as a number or formula.
        if (std::optional<std::string> it = italian_caption(cell->value.as_text())) (void)d.set_cell(name, r, c, "'" + *it);
      }
    }
  }
  // Runs after the translation, since the Italian captions differ in length from the English ones.
  for (uint32_t c = used->start.col; c <= used->end.col; ++c) {
    std::size_t widest = 0;
    const Sheet* now = d.find_sheet(name);
    for (uint32_t r = used->start.row; r <= used->end.row; ++r)
      widest = std::max(widest, characters(cell_display_text(d.workbook(), *now, r, c)));
    d.set_column_width(name, c, caption_column_width(widest));
  }
  // Row indices start at 0, so + 2 gives the used rows and one spare: a report ending at index 9
  // gets 11 rows. Columns get no spare. The limits keep a tiny report usable and a huge one from
  // filling the document.
  const uint32_t rows = std::clamp<uint32_t>(used->end.row + 2, 4, 200);
  const uint32_t cols = std::clamp<uint32_t>(used->end.col + 1, 2, 26);
  // Resizes the first view of this sheet among the blocks and tells whether it found one, which
  // ends the search.
  auto fit = [&](std::vector<doc::DocBlock>& blocks) {
    for (doc::DocBlock& b : blocks) {
      doc::WorkbookBlock* w = b.sheet();
      if (w == nullptr) continue;
      for (doc::SheetView& v : w->sheets) {
        if (v.name != name) continue;
        v.rows = rows;
        v.cols = cols;
        return true;
      }
    }
    return false;
  };
  // The document's own blocks are tried before those of its pages; later views of the same sheet
  // keep their size.
  if (fit(d.blocks)) return;
  for (doc::Page& p : d.pages)
    if (fit(p.blocks)) return;
}

std::vector<std::string> pivot_sheets(doc::CompositeDocument& d) {
  std::vector<std::string> out;
  // The list command has to be addressed to some sheet, and the first one serves; a workbook
  // without sheets has no pivots to list.
  if (d.workbook().sheets.empty()) return out;
  const std::string first = d.workbook().sheet(0)->name;
  CommandResult r = d.run_sheet_command(first, 0, 0, kA1, "pivot.list", JsonValue::object());
  // A failed command reads as no pivots, so apply_pivot then takes the pivot for a new one.
  if (!r || !r->is_array()) return out;
  for (const JsonValue& p : *r)
    if (p.is_object() && p.contains("sheet") && p["sheet"].is_string()) out.push_back(p["sheet"].get<std::string>());
  return out;
}

// The names are collected before the first refresh. The count is of pivots listed: one whose
// refresh fails is still localized and counted.
std::size_t refresh_all_pivots(doc::CompositeDocument& d, bool english) {
  const std::vector<std::string> names = pivot_sheets(d);
  for (const std::string& n : names) {
    (void)d.run_sheet_command(n, 0, 0, kA1, "pivot.refresh", JsonValue{{"pivot", n}});
    localize_pivot_sheet(d, n, english);
  }
  return names.size();
}

}  // namespace tavix::pivot
