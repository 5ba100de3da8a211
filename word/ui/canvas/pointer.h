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

#include "word/ui/canvas/canvas.h"
#include "word/ui/canvas/keyboard.h"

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
  bool secondary_clicked = false;  // a right click (or a long touch) this frame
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
// For a caret inside a text box, the story whose page item anchors the box
// (looked for from `page_hint` on); none elsewhere or when it is not laid out.
std::optional<tavix::word::StoryRef> text_box_host(const Editor& editor, const tavix::word::DocumentLayout& layout);
// The story a press at a page point places the caret in: a text box under
// the point (while a header or footer is edited, only one of its own), a
// note under it, the body text under it from the body or a note; else the
// body from the body, the story holding the box from a text box, or the
// focus story itself.
tavix::word::StoryRef press_target_story(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                         const PagePoint& point);
// http, https and mailto, in any letter case.
bool is_followable_link(std::string_view target);
// Whether a press follows the link under it: with Ctrl held while the
// setting asks for Ctrl+click, else a plain single click.
bool press_follows_link(bool ctrl_click_setting, const Modifiers& mods, std::uint8_t clicks);
// What following a link does: a bookmark ("#name") moves there, a web or
// mail address waits in `Canvas::pending_url` for the window, anything
// else is refused on the status line.
void follow_link(Editor& editor, std::string_view target);
// The text of the tip over a link: the target (or "Current Document" for
// one of the document's own bookmarks) and how to follow it.
std::pair<std::string, std::string> link_tip_lines(const Editor& editor, std::string_view target);
// The window's frame end: a link waiting is handed to the host's
// open-URL service (once), the status line saying so.
void hand_over_pending_link(Editor& editor);

enum class Zone : std::uint8_t { none, header, footer };

// The pointer's shape over the canvas: over an object's body `move` (`copy`
// while a Ctrl drag copies it), over its resize handles the resize arrow of
// the handle's sides; over a table's lines the column and row resize
// pointers and the diagonal one of the corner handle; the pointing hand
// over a comment balloon and its buttons; none over a table's selection
// areas, where the page draws its own arrow.
enum class PointerShape : std::uint8_t {
  arrow, text, crosshair, move, copy, resize_vertical, resize_horizontal, resize_nwse, resize_nesw,
  resize_columns, resize_rows, resize_corner, hand, hidden
};

// A double click in the gap between two pages (or on the join of pages
// with hidden white space) switches hidden white space; whether it did.
bool gap_double_click(Editor& editor, std::span<const Box> pages,
                      std::span<const std::pair<float, float>> gaps, float x, float y);
// A right click: the caret goes to the point unless the point lies inside
// the selection, equation editing ends, and the context menu opens there.
void right_click(Editor& editor, std::span<const Box> pages, const tavix::word::DocumentLayout& layout, float scale,
                 float x, float y);
// The caret's point on screen and the caret's length, for a menu asked for
// from the keyboard; none when the caret is not on a drawn page.
std::optional<std::pair<std::pair<float, float>, float>> caret_menu_point(const Editor& editor,
                                                                          const tavix::word::DocumentLayout& layout);
// The arrow over the left margin and during a line drag in the body, the
// text beam over text, the crosshair while the table pen is on.
PointerShape pointer_shape(const Editor& editor, std::span<const Box> pages,
                           const tavix::word::DocumentLayout& layout, float scale, float x, float y);
// The layout's header or footer zone at a height of a page, in print
// layout only.
std::optional<tavix::word::layout::HeaderFooterHit> header_footer_zone(const Editor& editor,
                                                                       const tavix::word::DocumentLayout& layout,
                                                                       std::uint64_t page, float y);
// Which zone a hit is.
Zone zone_of(const std::optional<tavix::word::layout::HeaderFooterHit>& hit);

}  // namespace tavix::word::ui
