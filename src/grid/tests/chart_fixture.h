// A sheet chart for the grid's drawing tests.
#pragma once

#include <string>

#include "sheet/model/sheet.h"

namespace tavix::grid::testing {

// A chart of `kind` titled `title`, of one series over A1:A4, whose top-left
// corner is on `cell` and which is `width` by `height` large; the sheet's
// A1:A4 get the numbers 1 to 4 and the chart is added to it. Returns the
// chart as added.
inline Chart add_chart_over_a1_a4(Sheet& s, ChartType kind, std::string title, CellRef cell, float width,
                                 float height) {
  for (uint32_t r = 0; r < 4; ++r) s.put_value(r, 0, Value::number(r + 1));
  Chart c;
  c.kind = kind;
  c.title = std::move(title);
  c.anchor.cell = cell;
  c.anchor.width = width;
  c.anchor.height = height;
  Series series;
  series.values = "A1:A4";
  c.series.push_back(series);
  s.charts.push_back(c);
  return c;
}

}  // namespace tavix::grid::testing
