// The layout of a pivot table as the field panel edits it, and its
// conversion to and from the engine's pivot commands: a pivot table lives at
// A1 of a sheet of its own, both carrying the same name. The engine's
// workbook holds the pivot tables; a layout exists only while a dialog, a
// suggestion list or an example builder holds it.
//
// Every command goes through `CompositeDocument::run_sheet_command`. Texts
// come in the interface language chosen by `english`. Main thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/json.h"
#include "src/doc/document.h"

namespace tavix::pivot {

enum class PivotArea : uint8_t { None = 0, Rows = 1, Columns = 2, Values = 3, Filters = 4 };

struct PivotLayoutField {
  std::string name;          // the column's header as the engine reports it
  std::string func = "sum";  // the summary of a Values field
  bool numeric = false;      // the column holds mainly numbers
  PivotArea area = PivotArea::None;
  friend bool operator==(const PivotLayoutField&, const PivotLayoutField&) = default;
};

struct PivotLayout {
  std::string source;  // "Vendite!$A$1:$C$11"
  std::vector<PivotLayoutField> fields;  // one per source column, in source order
  bool grand_totals = true;
  friend bool operator==(const PivotLayout&, const PivotLayout&) = default;
};

// The pivot window's state while it is open.
struct PivotDialog {
  PivotLayout layout;
  std::string error;  // the last failed apply's message
  std::optional<std::string> editing;  // the pivot being changed; none for a new one
};

// The summary keys in the order of the panel's choice list.
inline constexpr std::string_view kSummaryKeys[] = {"sum", "count", "average", "max", "min"};
// The area labels (Italian) in the order of the choice list: None, Rows,
// Columns, Values, Filters.
inline constexpr std::string_view kAreaLabels[] = {"—", "Righe", "Colonne", "Valori", "Filtri"};

std::string_view area_label(PivotArea area, bool english);
// The label of a summary key; any other key gives the label of "sum".
std::string_view summary_label(std::string_view key, bool english);
// The label of a values field: "{function} di {field}" ("{function} of
// {field}"), the function's display name by summary_label: "Somma di
// Importo" ("Sum of Importo").
std::string pivot_value_label(std::string_view function, std::string_view field, bool english);

// At least one field in Values and one in Rows or Columns.
bool pivot_is_complete(const PivotLayout& layout);
// "Somma di Importo e Conteggio di Cliente per Regione e Mese": the value
// captions, "per", the Rows then the Columns fields.
std::string pivot_summary(const PivotLayout& layout, bool english);
// The message of an incomplete layout.
std::string_view incomplete_message(bool english);

// The field name of an item of a list of fields: a text, or the text under
// "field" of an object.
std::optional<std::string> value_entry_field(const JsonValue& item);

// The arguments of "insert.pivotTable" that make `layout` as pivot `name`
// at A1 of the sheet of that name.
JsonValue insert_pivot_args(std::string_view name, const PivotLayout& layout, bool english);
// The layout of a "pivot.fields" result; none for an unexpected shape.
std::optional<PivotLayout> layout_from_fields(const JsonValue& result);

// The layout of the existing pivot table `name`; none when the engine has
// none of that name.
std::optional<PivotLayout> read_pivot_layout(doc::CompositeDocument& d, std::string_view name);
// Makes (or replaces) the pivot table `name` on the sheet of that name,
// which must exist. An incomplete layout changes nothing.
std::expected<void, std::string> apply_pivot(doc::CompositeDocument& d, std::string_view name,
                                                    const PivotLayout& layout, bool english);
// Italian captions (only in Italian), column widths from the shown texts and
// the size of the first view of the sheet.
void localize_pivot_sheet(doc::CompositeDocument& d, std::string_view sheet, bool english);
// The names of the sheets that hold pivot tables.
std::vector<std::string> pivot_sheets(doc::CompositeDocument& d);
// Refreshes every pivot table; returns how many there are.
std::size_t refresh_all_pivots(doc::CompositeDocument& d, bool english);

// The Italian caption of an English one of a report, or none.
std::optional<std::string> italian_caption(std::string_view text);
// A column's width from its longest shown text: n × 7.2 + 18 within 60..260.
float caption_column_width(std::size_t characters);

}  // namespace tavix::pivot
