// The pivot tables of the examples, made through the same layouts and
// commands as the pivot window: the data region found from the source's
// first cell, the fields placed as the example asks, the report localized.
#include "src/esempi_gestionali/toolkit.h"
#include "src/pivot/layout.h"
#include "src/pivot/suggest.h"

namespace tavix::examples {

void fit_to_content(CompositeDocument& d, std::string_view sheet) { pivot::localize_pivot_sheet(d, sheet, false); }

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
  const std::optional<pivot::PivotLayout> first = pivot::suggest_pivot_layout(d, sheet, anchor.row, anchor.col);
  if (!first) return;
  // The fields placed as a recommended pivot table would place them.
  JsonValue columns = JsonValue::array(), value_list = JsonValue::array();
  if (column_field) columns.push_back(std::string(*column_field));
  for (const PivotValue& v : values)
    value_list.push_back(JsonValue{{"field", std::string(v.field)}, {"func", std::string(v.func)}});
  const JsonValue suggestion{
      {"rows", JsonValue::array({std::string(row_field)})}, {"columns", columns}, {"values", value_list}};
  const std::optional<pivot::PivotLayout> layout = pivot::layout_from_suggestion(*first, suggestion);
  if (!layout) return;
  (void)pivot::apply_pivot(d, name, *layout, false);
}

}  // namespace tavix::examples
