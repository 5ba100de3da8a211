// Painting chart layouts with the painter: the charts floating over a
// sheet's grid, and the previews that fit a chart into a rectangle.
//
// Charts are laid out afresh every frame (sheet/chart) with the painter's
// own text metrics at the scale they are painted with; nothing is cached.
// Every chart text uses the chart face: Segoe UI when its regular face was
// loaded, else Arial.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "sheet/chart/layout.h"
#include "sheet/model/workbook.h"
#include "src/grid/layout.h"
#include "src/paint/painter.h"

namespace tavix::grid {

// The layout's text measure: widths in chart units of text painted at scale
// s (a scale of 0 divides by 0.01).
class ChartTextMeasurer : public chart::TextMeasurer {
 public:
  ChartTextMeasurer(paint::Painter& painter, float scale) : painter_(painter), scale_(scale) {}
  float measure_text(std::string_view text, bool bold, float size) const override;

 private:
  paint::Painter& painter_;
  float scale_;
};

// The chart face at `pixels`.
paint::FontSpec chart_font(bool bold, float pixels);

// Paints every primitive in order: a chart point p lands on origin + s * p.
void paint_chart_layout(paint::Painter& painter, const chart::ChartLayout& layout, paint::Vec2 origin, float s);

// The word before the number of a series without a name, in the interface
// language: "Serie1" in Italian, "Series1" in English (the file keeps no name).
inline std::string_view unnamed_series_word(bool italian) { return italian ? "Serie" : "Series"; }

// The chart as the interface shows it: a placeholder title read from a
// file holds the English "Chart Title", which the Italian interface shows
// in its own words, as it does for a chart it inserts. `local` holds the
// changed copy when one is needed.
const Chart& chart_as_shown(const Chart& chart, bool italian, std::optional<Chart>& local);

// The whole chart fitted into `rect` and centred (the chart-type menus'
// previews). `italian`: the interface language, for the unnamed series'
// word and the numbers, written as the cells show them.
void paint_chart_preview(paint::Painter& painter, const paint::Rect& rect, const Chart& chart,
                         const Workbook& workbook, std::size_t sheet, bool italian = false);

// One chart over `box` (screen units; the chart measures box / zoom): its
// shadow, white frame and layout, clipped to the box. A box without area
// draws nothing. `italian` as for the previews.
void paint_chart_object(paint::Painter& painter, const paint::Rect& box, const Workbook& workbook,
                        std::size_t sheet, const Chart& chart, float zoom, bool italian = false);

// The sheet's charts over its grid at `origin` (the grid's top-left corner),
// each with its shadow, white frame and layout, drawn where it overlaps the
// painter's clip. Anchors are in unzoomed pixels.
void paint_sheet_charts(paint::Painter& painter, paint::Vec2 origin, const GridLayout& layout,
                        const Workbook& workbook, std::size_t sheet, float zoom);

}  // namespace tavix::grid
