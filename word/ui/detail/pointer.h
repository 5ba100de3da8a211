// Pointer input on the canvas: the primary button over the pages turned
// into caret placement, selection gestures (click, drag, shift-click,
// double and triple click, margin clicks, Alt column drags), header and
// footer editing, and links.
//
// Gesture states (fields of `Canvas`):
//   idle            `selecting` false; `last_press` only counts clicks;
//   character drag  `selecting`, no unit or column drag: each frame moves
//                   the focus with `caret.set` {"extend": true} straight
//                   through `Session::execute` (a drag does not pass the
//                   command entry every frame);
//   unit drag       `selecting` and `unit_drag`: `select.dragUnit` grows the
//                   selection by words, sentences, lines or paragraphs;
//   column drag     `selecting` and `column_drag` (Alt press).
// Every drag state returns to idle on the frame of the button's release.
// A drag sends a command only when the position it would send changed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "word/ui/detail/canvas.h"
#include "word/ui/detail/keyboard.h"

namespace tavix::word::ui {

class Editor;

// What the frame's pointer did, read from the window's input.
struct PointerFrame {
  std::optional<std::pair<float, float>> pos;  // screen; none outside the canvas
  bool pressed = false;   // the primary button went down this frame
  bool down = false;      // it is held
  bool released = false;  // it went up this frame
  // The release of a click this frame and its count (1, 2 or 3; 0 for none).
  std::uint8_t click_count = 0;
  bool hovered = true;
  Modifiers mods;
  double time = 0;                   // seconds
  double double_click_time = 0.30;   // the toolkit's multi-click window
  float click_distance = 6;          // pixels
};

// One frame of pointer input over the drawn pages (screen rectangles, in
// page order) of `layout`, at `scale` pixels a point.
void canvas_pointer_input(Editor& editor, const PointerFrame& frame, std::span<const Box> pages,
                          const tavix::word::DocumentLayout& layout, float scale);

// The hyperlink target under a page point, given the position hit there.
std::optional<std::string> link_at(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                   std::uint64_t page, const tavix::word::Pos& hit, float x, float y);
// http, https and mailto, in any letter case.
bool is_followable_link(std::string_view target);

enum class Zone : std::uint8_t { none, header, footer };
// Above or below the page's body area, in print layout only.
Zone header_footer_zone(const Editor& editor, const tavix::word::layout::LayoutPage& page, float y);

}  // namespace tavix::word::ui
