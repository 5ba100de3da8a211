// Placeholders until the chart part writer and reader land; the file goes
// when they do.
#include "sheet/xlsx/chart/chart_parts.h"

namespace tavix {

bool is_chartex_kind(ChartType kind) noexcept {
  switch (kind) {
    case ChartType::Histogram:
    case ChartType::Waterfall:
    case ChartType::Funnel:
    case ChartType::Treemap:
    case ChartType::Sunburst:
    case ChartType::BoxWhisker: return true;
    default: return false;
  }
}

std::string write_chart_part(const Workbook&, std::size_t, const Chart&) { return {}; }
std::optional<Chart> read_chart_part(const SheetXmlElement&) { return std::nullopt; }
std::string write_chartex_part(const Workbook&, std::size_t, const Chart&, std::vector<std::string>&) { return {}; }
std::optional<Chart> read_chartex_part(const SheetXmlElement&) { return std::nullopt; }
std::string write_chart_style_part() { return {}; }
std::string write_color_style_part() { return {}; }

}  // namespace tavix
