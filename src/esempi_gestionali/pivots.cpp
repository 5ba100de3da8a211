// The pivot tables of the examples, made through the same layouts and
// commands as the pivot window: the data region found from the source's
// first cell, the fields placed as the example asks, the report localized.
#include <algorithm>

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
  std::optional<pivot::PivotLayout> layout = pivot::suggest_pivot_layout(d, sheet, anchor.row, anchor.col);
  if (!layout) return;
  for (pivot::PivotLayoutField& f : layout->fields) {
    const auto value = std::find_if(values.begin(), values.end(), [&](const PivotValue& v) { return v.field == f.name; });
    if (f.name == row_field) {
      f.area = pivot::PivotArea::Rows;
    } else if (column_field && f.name == *column_field) {
      f.area = pivot::PivotArea::Columns;
    } else if (value != values.end()) {
      f.area = pivot::PivotArea::Values;
    } else {
      f.area = pivot::PivotArea::None;
    }
    if (value != values.end()) f.func = std::string(value->func);
  }
  (void)pivot::apply_pivot(d, name, *layout, false);
}

}  // namespace tavix::examples
