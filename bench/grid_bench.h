// What the benchmarks of the grid share: the document of one workbook
// block, the grid's input over one of its views, and one paint of it.
#pragma once

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "src/doc/document.h"
#include "src/grid/draw.h"
#include "src/paint/imgui_painter.h"

namespace tavix_bench {

// An empty paragraph, then a workbook block over `wb` showing its sheet
// "Foglio1" at `rows` x `cols`.
inline std::unique_ptr<tavix::doc::CompositeDocument> one_sheet_document(tavix::Workbook wb, uint32_t rows,
                                                                         uint32_t cols) {
  tavix::doc::WorkbookBlock block;
  block.title = "t";
  block.sheets.push_back(tavix::doc::SheetView{"Foglio1", rows, cols, {}, std::nullopt});
  return std::make_unique<tavix::doc::CompositeDocument>(tavix::doc::CompositeDocument::from_workbook(
      {tavix::doc::DocBlock::paragraph(""), tavix::doc::DocBlock{std::move(block)}}, std::move(wb)));
}

// The grid's input for `view` of `doc` with `selection`, formulas in
// Italian.
inline tavix::grid::GridInput grid_input(const tavix::doc::CompositeDocument& doc, const tavix::doc::SheetView& view,
                                         const tavix::grid::GridSelection& selection) {
  tavix::grid::GridInput in;
  in.document = &doc;
  in.view = &view;
  in.selection = &selection;
  in.italian = true;
  return in;
}

// Paints the grid of `in` into the current window at (10, 10), scrolled
// down by `scrolled` of its view's rows.
inline void paint_grid_scrolled(const tavix::grid::GridInput& in, float scrolled) {
  tavix::paint::ImGuiPainter painter(ImGui::GetWindowDrawList());
  const float y = -scrolled * static_cast<float>(in.view->rows) * 20.0f;
  const tavix::grid::GridOutput out = tavix::grid::paint_sheet_grid(painter, {10, 10 + y}, in);
  benchmark::DoNotOptimize(out.drawn);
}

}  // namespace tavix_bench
