// The ribbon's own widgets: a captioned group, the large button with a
// painted icon, the small symbol button and its styled-label twin. They only
// draw and report: the caller decides the selected state from the document
// every frame and runs the command after a click. Labels, captions and
// tooltips arrive already translated.
//
// Needs a current ImGui frame; main thread only. Text is drawn in the
// current font at the sizes below, so the caller chooses the face.
#pragma once

#include <functional>
#include <string_view>

#include <imgui.h>

#include "src/paint/imgui_painter.h"
#include "src/paint/painter.h"

namespace tavix::ribbon {

// The look shared by the widgets (sizes in points).
inline constexpr float kLargeButtonHeight = 58;
inline constexpr float kLargeButtonMinWidth = 58;
inline constexpr float kLargeLabelSize = 11.5f;
inline constexpr float kCaptionSize = 11.0f;
inline constexpr float kSymbolSize = 15.0f;
inline constexpr float kGroupMinHeight = 73;
inline constexpr float kSmallButtonMinWidth = 28;
inline constexpr float kSmallButtonMinHeight = 26;

// An icon routine: paints inside `box` (34 x 28 points) with `colour`, or
// with colours of its own where the icon is multicoloured.
using IconPainter = std::function<void(paint::Painter&, const paint::Rect& box, paint::Rgba colour)>;

// What a button reports for one frame.
struct ButtonResponse {
  bool clicked = false;
  bool hovered = false;
  ImVec2 min, max;  // its rectangle on screen
};

// Widths from label widths: the decisions that need no frame.
float large_button_width(float label_width) noexcept;
float group_min_width(float caption_width) noexcept;

// The colours a large button uses in a state.
struct LargeButtonColours {
  bool fill = false;          // a background is painted
  bool outline = false;       // the selected outline
  paint::Rgba fill_colour;    // premultiplied
  paint::Rgba icon;
  paint::Rgba label;
};
LargeButtonColours large_button_colours(bool selected, bool hovered, bool enabled) noexcept;

// One captioned group: `contents` adds the controls; the caption sits at
// the bottom of the group, and a rule closes it on the right.
void ribbon_group(std::string_view caption, const std::function<void()>& contents);

// Groups drawn between these two calls stand in one row and are made as
// tall as `height` (the row's tallest group the frame before), so that their
// captions line up; the end returns the tallest group drawn, measured
// without that height. Outside a row each group is as tall as itself.
void begin_group_row(float height);
float end_group_row();

// The tall button with a painted icon above a one-line label. `fonts`
// gives the faces an icon's text asks for (the current font when empty).
ButtonResponse ribbon_large_button(std::string_view label, bool selected, std::string_view tooltip,
                                   const IconPainter& icon, const paint::FontResolver& fonts = {});

// The small square button with a symbol label at 15 points.
bool ribbon_button(std::string_view label, bool selected, std::string_view tooltip);

// A label whose style the caller chooses: weight, slant, underline and
// strike-through, drawn by hand where the face has no such style.
struct StyledLabel {
  std::string_view text;
  ImFont* font = nullptr;  // null: the current font
  float size = kSymbolSize;
  ImU32 colour = IM_COL32(0x1F, 0x24, 0x2B, 0xFF);
  bool underline = false;
  bool strike = false;
};
bool ribbon_button_rich(const StyledLabel& label, bool selected, std::string_view tooltip);

// The tooltip of the last item, shown while the pointer rests on it.
void item_tooltip(std::string_view text);

}  // namespace tavix::ribbon
