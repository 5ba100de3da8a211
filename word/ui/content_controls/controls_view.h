// The content-control overlay on the canvas: the outlines, title tabs and
// drop-down button of the plan drawn over the pages, and the open
// drop-down drawn under its control, a list of entries for a combo box or
// a drop-down list, a month calendar for a date picker. Choosing runs the
// control's own command (developer.chooseItem, developer.setDate), one
// undo step; a refusal (a locked control) reaches the status line as
// every command error does.
//
// The canvas calls, in this order within a frame: `take_control_keys`
// before its own keys (the open list takes Up, Down, Return and Escape),
// `paint_controls` after the pages, the selection and the caret, and
// `control_pointer` first in its pointer chain.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "word/ui/content_controls/controls_overlay.h"
#include "word/ui/canvas/pointer.h"

namespace tavix::word::ui {

class Editor;

// What the overlay keeps in the editor between frames.
struct ControlsOverlayState {
  // The check-box targets and the drop-down button of the frame painted last.
  std::vector<ControlHit> control_hits;
  std::optional<DropdownButton> dropdown_button;
  // The open drop-down; the button opens and closes it, the pass closes it
  // once the caret has left its control.
  std::optional<OpenDropdown> open_dropdown;
  // The list's highlighted entry and the first entry shown.
  std::size_t highlighted = 0;
  std::size_t first_shown = 0;
  // Where the open drop-down was drawn, for the pointer.
  std::optional<Rect> popup;
  std::vector<std::pair<Rect, std::size_t>> entries;  // list rows and their item index
  std::vector<std::pair<Rect, std::uint32_t>> days;   // calendar cells and their day of the month
  std::optional<Rect> previous_month, next_month, today;
  // A press the overlay took: its drag and release are the overlay's too.
  bool holding = false;
};

// The overlay's colours, light and dark.
struct OverlayPalette {
  ImU32 text, accent_soft, accent, accent_strong, on_accent, popup_fill, popup_border;
  static OverlayPalette light();
  static OverlayPalette dark();
};

// Where a drop-down goes: under its anchor, or over it when the canvas has
// no room below and enough above.
struct PopupPlace {
  float x = 0;
  float below = 0;   // the top of a drop-down under the anchor
  float above = 0;   // the bottom of one over it
  float top = -1e9f, bottom = 1e9f;  // the canvas
  ImVec2 at(float height) const {
    const bool flip = below + height > bottom && above - height >= top;
    return {x, flip ? above - height : below};
  }
};

// A drop-down's place at `x`, under `below` or over `above`, within the
// editor's canvas.
PopupPlace canvas_popup_place(const Editor& editor, float x, float below, float above);

// The overlay's part of a frame's pointer: `held` while it holds a press it
// took (`holding`; the release ends the hold), else where a new press is
// when the pointer is free for it.
struct OverlayPress {
  bool held = false;
  std::optional<ImVec2> at;
};
OverlayPress overlay_press(bool& holding, const PointerFrame& pointer, bool free);
// The entry of the list row under `p`, if any.
std::optional<std::size_t> entry_under(std::span<const std::pair<Rect, std::size_t>> rows, ImVec2 p);
// Takes the press for the overlay: the canvas gets the focus, its context
// menu closes and the overlay holds the pointer until the release. True.
bool overlay_take_press(Editor& editor, bool& holding, const PointerFrame& pointer);

// The state of a list of entries that a frame draws: the highlighted entry
// and the first one shown (kept in view), and what was drawn, for the
// pointer (cleared by the caller before the frame).
struct EntryList {
  std::size_t& highlighted;
  std::size_t& first_shown;
  std::optional<Rect>& popup;
  std::vector<std::pair<Rect, std::size_t>>& rows;  // list rows and their entry index
};

// A drop-down list of entries (at most 12 rows shown, "No entries" when
// empty), at least `min_width` wide.
void paint_entry_list(Painter& painter, const OverlayPalette& pal, std::span<const std::string_view> texts,
                      const PopupPlace& place, float min_width, EntryList list);

// Keys for the open drop-down taken out of `keys`; the rest is returned.
std::vector<KeyEvent> take_control_keys(Editor& editor, const std::vector<KeyEvent>& keys);

// The overlay of this frame over the pages (screen rectangles by page index).
void paint_controls(Editor& editor, Painter& painter, const layout::DocumentLayout& layout,
                    std::span<const Box> pages, float scale);

// A press on the overlay (a check box, the drop-down button, the open
// drop-down) and what follows it until release; true when the overlay took
// the pointer this frame. `free` is false while something earlier in the
// chain holds the pointer.
bool control_pointer(Editor& editor, const PointerFrame& pointer, bool free);

// The days of a month (1..12) of a proleptic Gregorian year, and the
// weekday of its first day (0 Sunday .. 6 Saturday).
std::uint32_t month_length(std::int64_t year, std::uint32_t month);
std::uint32_t first_weekday(std::int64_t year, std::uint32_t month);

}  // namespace tavix::word::ui
