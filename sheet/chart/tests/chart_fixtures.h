// Shared helpers of the chart layout tests: a fixed-width measurer and
// builders of chart data.
#pragma once

#include <string>
#include <vector>

#include "sheet/chart/detail/plot.h"
#include "common/text/utf8.h"

namespace tavix::chart::testing {

// Every character is `per_char` points wide, whatever the size and face.
struct FixedMeasurer : TextMeasurer {
  float per_char = 5;
  float measure_text(std::string_view text, bool, float) const override {
    return per_char * float(utf8::count(text));
  }
};

inline SeriesData series(std::string name, std::vector<std::optional<double>> values, Rgba color = {10, 20, 30, 255}) {
  SeriesData s;
  s.name = std::move(name);
  s.values = std::move(values);
  s.color = color;
  return s;
}

inline Chart chart_of(ChartType kind, LegendPosition legend = LegendPosition::None) {
  Chart c;
  c.kind = kind;
  c.legend = legend;
  c.title = "";  // present but blank: no title, no fallback
  return c;
}

template <class T>
std::vector<T> all_of(const ChartLayout& l) {
  std::vector<T> out;
  for (const auto& p : l)
    if (auto* t = std::get_if<T>(&p)) out.push_back(*t);
  return out;
}

inline std::vector<std::string> texts_of(const ChartLayout& l) {
  std::vector<std::string> out;
  for (const auto& t : all_of<Text>(l)) out.push_back(t.text);
  return out;
}

}  // namespace tavix::chart::testing
