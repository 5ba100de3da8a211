// The chart layout on any chart record: a chart part read from the bytes
// (first byte even) or series of raw numbers (first byte odd, NaN and
// infinities included) is resolved against a small workbook and laid out on
// a canvas whose size the bytes choose. The layout must finish, stay within
// its caps and hand out only primitives that the final check keeps as they
// are; sparklines of the same numbers likewise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sheet/chart/data.h"
#include "sheet/chart/layout.h"
#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/detail/xml_tree.h"

using namespace tavix;
using namespace tavix::chart;

namespace {

struct Measurer : TextMeasurer {
  float measure_text(std::string_view text, bool bold, float size) const override {
    return float(text.size()) * size * (bold ? 0.6f : 0.5f);
  }
};

// Texts, numbers, a boolean and an error in A1:D12 of "S".
Workbook& values() {
  static Workbook wb = [] {
    Workbook w;
    Sheet& s = *w.sheet_mut(0);
    s.name = "S";
    for (uint32_t r = 0; r < 12; ++r) {
      s.put_value(r, 0, Value::text_from_str("t" + std::to_string(r)));
      s.put_value(r, 1, Value::number(r * 1.25 - 3));
      s.put_value(r, 2, Value::number(r % 3 ? 1e300 : -1e-300));
    }
    s.put_value(2, 3, Value::boolean(true));
    s.put_value(5, 3, Value::error(CellError::NA));
    return w;
  }();
  return wb;
}

float canvas(uint8_t b) {
  static const float sizes[] = {0.5f, 1, 3, 9, 40, 150, 400, 1200, NAN, INFINITY, 1e7f, 2e7f, -5, 0, 17.3f, 640};
  return sizes[b % 16];
}

void check_layout(const ChartLayout& l, float w, float h, std::string_view input) {
  fuzz::check(l.size() < 2'000'000, "a layout far beyond its caps", input);
  for (const ChartPrimitive& p : l) {
    const auto kept = sanitize_primitive(p, w, h);
    fuzz::check(kept.has_value(), "a primitive the final check drops", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const float w = canvas(data[1]), h = canvas(data[2]);
  const uint8_t flags = data[3];
  Measurer m;
  Chart chart;
  ChartData cd;
  if (data[0] % 2 == 0) {
    const auto tree = parse_sheet_xml_tree(input.substr(4));
    if (!tree) return 0;
    std::optional<Chart> read = read_chart_part(*tree);
    if (!read) read = read_chartex_part(*tree);
    if (!read) return 0;
    chart = std::move(*read);
    cd = build_chart_data(values(), 0, chart);
  } else {
    chart.kind = ChartType(data[0] / 2 % 25);
    chart.legend = LegendPosition(flags % 5);
    chart.data_labels = flags & 8;
    chart.gridlines = flags & 16;
    if (flags & 32) chart.x_title = std::string(input.substr(4, 20));
    if (flags & 64) chart.y_title = "y";
    const std::size_t n = (size - 4) / 8;
    const std::size_t series = 1 + data[3] % 4;
    cd.series.resize(series);
    for (std::size_t i = 0; i < n; ++i) {
      double v;
      std::memcpy(&v, data + 4 + i * 8, 8);
      SeriesData& s = cd.series[i % series];
      s.name = "S" + std::to_string(i % series);
      std::optional<double> o = (i % 13 == 12) ? std::nullopt : std::optional<double>(v);
      s.values.push_back(o);
      if (flags & 128) {
        if (!s.x_values) s.x_values.emplace();
        s.x_values->push_back(o);
        if (!s.bubble_sizes) s.bubble_sizes.emplace();
        s.bubble_sizes->push_back(o);
      }
      if (i < 3 && (flags & 4)) {
        ChartTrendline t;
        t.kind = TrendlineKind{TrendlineType(data[4 + i] % 6), uint32_t(data[5 + i])};
        t.forward = v;
        t.backward = -v;
        t.display_equation = t.display_r_squared = true;
        s.trendlines.push_back(t);
      }
    }
    for (std::size_t c = 0; c < n / 2; ++c) cd.categories.push_back(std::to_string(c));
    for (const auto& s : cd.series) {
      const auto spark = layout_sparkline(SparklineKind(flags % 3), s.values, s.color, flags & 1, w, h);
      check_layout(spark, w, h, input);
    }
  }
  const ChartLayout l = layout_chart(chart, cd, m, w, h);
  check_layout(l, w, h, input);
  return 0;
}
