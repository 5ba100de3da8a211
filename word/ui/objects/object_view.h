// Floating and inline objects on the canvas: a press selects the object
// under the pointer, the selected object's frame is drawn with its handles,
// and a drag on its body, a resize handle or the rotation handle moves,
// resizes or turns it, with alignment guides while moving. The release sends
// one command, so the whole drag is one undo step. The SmartArt text pane
// button is drawn beside a selected diagram.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "word/layout/pages.h"
#include "word/ui/detail/command_answer.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/objects/detail/drag_preview.h"
#include "word/ui/canvas/keyboard.h"
#include "word/ui/objects/detail/object_frame.h"
#include "word/ui/objects/detail/object_guides.h"
#include "word/ui/canvas/pointer.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

class Editor;

// How far round an object's box the pointer still takes the object, in
// screen points.
inline constexpr float kObjectBodyReach = 5;

// What a press on an object took hold of.
enum class ObjectHitKind : std::uint8_t { move, resize, rotate };

struct ObjectHit {
  layout::ObjectPlacement placement;
  ObjectHitKind kind = ObjectHitKind::move;
  FrameHandle handle;  // the resize handle's sides; (0, 0) otherwise
};

// The end of a connector a drag holds, if it holds one.
enum class ConnectorEnd : std::uint8_t { none, start, end };

// One pointer drag of an object, kept by the editor from the press to the
// release (or Escape).
struct ObjectPointerDrag {
  ObjectDrag geometry;
  ConnectorEnd connector_end = ConnectorEnd::none;  // dragging that end of the selected connector
  FramePoint connector_point;                       // where that end is, page points
  layout::ObjectPlacement placement;  // where the object was at the press
  std::vector<Guide> guides;          // the guides the moved frame lies on now
  float min_size = 4;                 // points; 18 for a shape holding text
  bool is_picture = false;            // pictures keep their proportions unless Shift is held
  bool copy = false;                  // a move ends in a copy (Ctrl held)
  bool pending_select = false;        // behind the text: selected only once the drag starts
  DragPreview preview;                // the object's picture, drawn where the drag takes it
};

// The selected connector's ends on its page (page points), and whether each
// is glued to a shape.
struct ConnectorEnds {
  layout::ObjectPlacement placement;
  FramePoint start, end;
  bool start_glued = false, end_glued = false;
};
std::optional<ConnectorEnds> selected_connector_ends(const Editor& editor, const tavix::word::DocumentLayout& layout);

// The end of the selected connector within 7 screen points of the pointer,
// the end before the start.
ConnectorEnd connector_end_at(const Editor& editor, const tavix::word::DocumentLayout& layout,
                              std::span<const Box> pages, float zoom, float px, float py);

// The colours of the frame, its handles and the guides.
struct ObjectColours {
  ImU32 accent = IM_COL32(0x3B, 0x5B, 0xDB, 0xFF);
  ImU32 handle_fill = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
  ImU32 handle_shadow = IM_COL32(0, 0, 0, 40);
  ImU32 guide = IM_COL32(0xC0, 0x28, 0x8C, 0xFF);
  ImU32 text_pane_button = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
  static ObjectColours light() { return {}; }
  static ObjectColours dark();
};

// The body, a header or a footer: the stories whose objects the pointer acts on.
bool pointer_story_allows(const Document& doc, StoryRef story);
// The story whose objects a press acts on: the header or footer being
// edited, else the body.
StoryRef acting_story(const Session& session);
// Selects the object at `pos` (its one character), as `select.range` does.
CommandAnswer select_object_at(Editor& editor, const Pos& pos);

// The frame of a page-point rectangle on page `page` on the screen; none for
// a page without a box.
std::optional<FrameRect> object_screen_frame(std::span<const Box> pages, std::uint64_t page, float x, float y,
                                             float width, float height, float zoom);

// The selected object's placement when it lies in the body, a header or a
// footer and is laid out; none otherwise.
std::optional<layout::ObjectPlacement> selected_object_placement(const Editor& editor,
                                                                 const tavix::word::DocumentLayout& layout);

// The rotation handle, a resize handle of the selected object's frame, else
// the body of an object under the pointer (screen points).
std::optional<ObjectHit> object_hit_at(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                       std::span<const Box> pages, float zoom, float px, float py);

// The frame's outline, handles and rotation handle (`paint_selection_frame`).
void paint_object_frame(Painter& painter, const ObjectColours& colours, const FrameRect& frame, bool dashed,
                        bool handles, bool rotation_handle, float angle);

// The overlay over the pages: the selected object's frame, or during a drag
// the object's picture where it goes (an outline while it turns, while a
// shape or a turned picture is resized, or when the picture could not be
// made), its frame, its guides and, turning, the angle.
void paint_object_overlay(Editor& editor, Painter& painter, const tavix::word::DocumentLayout& layout,
                          std::span<const Box> pages, float zoom);

// One frame of pointer and keys for objects: true when it took the press,
// the drag or the key, so the text gets nothing of it. The drag's picture
// is rendered at `zoom` times the screen's `pixels_per_point`.
bool object_pointer_input(Editor& editor, const PointerFrame& pointer, std::span<const KeyEvent> keys,
                          const tavix::word::DocumentLayout& layout, std::span<const Box> pages, float zoom,
                          float pixels_per_point);

// The pointer's shape over objects and during an object drag; none leaves
// it to the text.
std::optional<PointerShape> object_cursor(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                          std::span<const Box> pages, float zoom, float px, float py);

// The canvas's one call for objects in its pointer chain: the input above,
// then the pointer's shape over objects written into `shape`.
bool object_canvas_pointer(Editor& editor, const PointerFrame& pointer, std::span<const KeyEvent> keys,
                           const tavix::word::DocumentLayout& layout, std::span<const Box> pages, float zoom,
                           float pixels_per_point, bool hovered, PointerShape& shape);

// A key with an object selected: the arrows nudge it by 6 points (1 with
// Alt, Ctrl or the command key), Enter puts the caret into a selected text
// box. True when the key was taken; a failed command leaves it to the text.
bool handle_object_key(Editor& editor, Key key, const Modifiers& mods);

// The caret to the end of the first box of the selected text box's chain;
// whether it went there.
bool enter_selected_text_box(Editor& editor);

// The resize cursor of a handle's sides.
PointerShape resize_cursor(FrameHandle handle);

}  // namespace tavix::word::ui
