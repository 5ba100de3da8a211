// Cropping a picture on the page: `ui.crop` switches a crop mode on for the
// selected unturned picture; the whole picture shows with the cut-away parts
// dimmed and eight crop marks on the crop frame. Dragging a mark previews the
// new crop; the release sends one "picture.crop" (one undo step). Escape,
// Enter or a click outside the frame leave the mode.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "word/json/doc_json_value.h"
#include "word/layout/pages.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/canvas/keyboard.h"
#include "word/ui/objects/detail/object_frame.h"
#include "word/ui/canvas/pointer.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

class Editor;

// The part of the picture's full width or height cut away at each side, in
// the picture's own orientation; each in [0, 0.45].
struct CropFractions {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const CropFractions&, const CropFractions&) = default;
};

// The single selected picture that can be cropped on the page.
struct CropTarget {
  Pos pos;  // its object character
  std::string media;
  CropFractions crop;
  bool flip_x = false, flip_y = false;
  layout::ObjectPlacement placement;  // its frame on its page
};

// A drag of one crop mark, from the press to the release or Escape.
struct CropDrag {
  Pos pos;
  std::string media;
  std::uint64_t page = 0;
  FrameRect frame;  // the picture's frame on the page when the drag began, page points
  CropFractions start_crop;
  FramePoint press;  // screen
  CropFractions crop;
  float width = 0, height = 0;    // the visible size now, points
  FramePoint shift;               // how far the frame's left and top edges moved, points
  float start_width = 0, start_height = 0;
  std::int8_t side_x = 0, side_y = 0;  // the mark: -1 left (top), 0 middle, +1 right (bottom)
  bool flip_x = false, flip_y = false;
  bool moved = false;  // the pointer has travelled 3 points
};

// The picture uploaded for the overlay, kept while the same picture is cropped.
struct CropTexture {
  std::string key;  // media name, data length and flips
  ImTextureID id = nullptr;
};

// What the editor keeps of the crop mode.
struct CropState {
  std::optional<Pos> mode;  // the picture being cropped, while the mode is on
  std::optional<CropDrag> drag;
  CropTexture texture;
};

// The colours of the overlay.
struct CropColours {
  ImU32 dim = IM_COL32(0x25, 0x25, 0x25, 0xE0);  // cut-away parts, whole-picture outline
  ImU32 frame = IM_COL32(0, 0, 0, 0xFF);         // crop frame and marks
  ImU32 rim = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);  // round the marks
  static CropColours light() { return {}; }
  static CropColours dark();
};

// One step of the crop geometry: the mark (side_x, side_y) of a picture
// showing width x height points, cropped by `crop`, dragged by (dx, dy)
// points on the screen.
struct CropStep {
  CropFractions crop;
  float width = 0, height = 0;
  float shift_x = 0, shift_y = 0;
  friend bool operator==(const CropStep&, const CropStep&) = default;
};
CropStep crop_resize(CropFractions crop, bool flip_x, bool flip_y, int side_x, int side_y, float width, float height,
                     float dx, float dy);

// The selected picture when it can be cropped: one picture selected, in the
// body, a header or a footer, turned by 0 degrees. Without a layout the
// placement is left empty.
std::optional<CropTarget> crop_target(const Editor& editor, const tavix::word::DocumentLayout* layout);

// Whether `ui.crop` may run: the mode is on, or one picture (of any
// rotation) is selected.
bool crop_command_state(const Editor& editor);

// `ui.crop`: switches the crop mode on for the selected picture, or off.
std::expected<JsonValue, std::string> ui_crop(Editor& editor);

// The pointer's travel applied to the drag.
void crop_drag_move(CropDrag& drag, FramePoint pointer, float zoom);

// The overlay while the mode is on; true when it was painted (the picture's
// selection frame is then left out).
bool crop_paint(Editor& editor, Painter& painter, const tavix::word::DocumentLayout& layout,
                std::span<const Box> pages, float zoom);

// One frame of pointer input in the crop mode; true when it was taken.
bool crop_pointer(Editor& editor, const PointerFrame& pointer, std::span<const KeyEvent> keys,
                  const tavix::word::DocumentLayout& layout, std::span<const Box> pages, float zoom);

// The pointer's shape over the crop frame and its marks; none elsewhere.
std::optional<PointerShape> crop_cursor(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                        std::span<const Box> pages, float zoom, float px, float py);

// Escape and Enter end the mode; true when the key was taken.
bool crop_key(Editor& editor, Key key);

}  // namespace tavix::word::ui
