// One frame of the rulers, step by step: `rulers_frame` runs these in
// order once the canvas has placed the frame's pages, each reading what the
// steps before it left in the pass. They are separate so a test can drive
// one step and read what it decided.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/resolved_props.h"
#include "word/doc/section_props.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/canvas/ruler.h"

namespace tavix::word::ui {

struct RulerColours {
  ImU32 background, page, text_area, marker, tick, guide, box, box_hover, tip_fill, tip_border, tip_text, tab;
};

// The page the rulers measure and what they read of it.
struct RulerPage {
  std::size_t index = 0;
  Box box;
  float s = 1;
  tavix::word::SectionProps section;
  bool mirrored = false;
  float left = 72, text_width = 468, top = 72, text_height = 648, width = 612, height = 792;
  float column_x = 72, column_w = 468;  // the caret's text column, points
  std::optional<tavix::word::ResolvedPara> para;
  std::vector<tavix::word::TabStop> tabs;
};

// Where the horizontal band's markers and handles stand this frame.
struct HorizontalLayout {
  Rect band, corner;
  Rect margin_rects[2];
  std::optional<Rect> indent_rects[3];  // left, first, right
  float indent_x[3] = {0, 0, 0};
  std::vector<Rect> tab_rects;
  std::vector<std::pair<Rect, std::pair<float, float>>> columns;  // marker, border's page point
  RulerScale scale;
};

// What one rulers frame carries from step to step.
struct RulerPass {
  RulerPass(Editor& e, Painter& p, const CanvasFrame& f, const Box& v) : editor(e), painter(p), frame(f), view(v) {}
  RulerPass(const RulerPass&) = delete;
  RulerPass& operator=(const RulerPass&) = delete;

  Editor& editor;
  Painter& painter;
  const CanvasFrame& frame;
  const Box& view;  // the canvas's view, where the guides run
  RulerColours c{};
  Rect hband, vband, corner;
  std::optional<std::pair<float, float>> at;  // the pointer
  bool escape = false, alt = false;
  std::optional<std::string> tip;

  std::shared_ptr<const DocumentLayout> layout;
  std::optional<RulerPage> rp;  // none: no page in view to measure
  tavix::word::MeasureUnits units{};
  RulerUnit unit{};
  char separator = ',';
  HorizontalLayout h;
  float left_indent = 0;
  float marker_base = 0;
  Rect vmargins[2];
};

// The steps, in the order a frame runs them (the page steps only with a page).
void ruler_bands_step(RulerPass& pass);  // the bands and the tab-kind box
bool ruler_page_step(RulerPass& pass);   // the page to measure; false: none in view
void paint_horizontal_ruler_step(RulerPass& pass);
void paint_vertical_ruler_step(RulerPass& pass);
void ruler_press_step(RulerPass& pass);
void ruler_handle_drag_step(RulerPass& pass);
void ruler_tab_drag_step(RulerPass& pass);
std::optional<PointerShape> ruler_hover_step(RulerPass& pass);  // table marks, hints, the pointer shape
// A page point's place across the horizontal band (a mirrored page's from its right).
float ruler_x(const RulerPass& pass, float v);

}  // namespace tavix::word::ui
