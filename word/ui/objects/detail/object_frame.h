// The frame of a selected floating object on the canvas: its resize
// handles, the handle under the pointer, and a pointer drag turned into a
// moved, resized or turned frame (the preview the editor paints until the
// button is released), with the geometry the painting needs.
//
// Screen rectangles are in the toolkit's points (y down); the drag keeps
// the object's frame in page points. Angles are degrees, clockwise.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "word/ui/canvas/canvas.h"

namespace tavix::word::ui {

struct FramePoint {
  float x = 0, y = 0;
  friend bool operator==(const FramePoint&, const FramePoint&) = default;
};

struct FrameRect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// A resize handle: each of hx, hy is -1 (left or top), 0 (middle) or +1.
struct FrameHandle {
  std::int8_t hx = 0, hy = 0;
  friend bool operator==(const FrameHandle&, const FrameHandle&) = default;
};

// The eight handles in painting and hit-test order, from the top left
// clockwise.
inline constexpr std::array<FrameHandle, 8> kFrameHandles = {{
    {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};

// Distances and sizes of the frame's painting and hit test.
inline constexpr float kFrameMiddleHandleMin = 40;   // a side at least this long gets its middle handle
inline constexpr float kFrameHandleReach = 8;        // the hit test's radius
inline constexpr float kFrameRotationHandleLift = 22;  // above the middle of the top edge
inline constexpr float kFrameDragThreshold = 3;      // travel before a drag starts

// The handles that exist on a screen frame, in order, with their points
// turned about its centre by `angle`.
std::vector<std::pair<FrameHandle, FramePoint>> frame_handle_points(const FrameRect& frame, float angle);

// The outline: the corners top left, top right, bottom right, bottom left
// and top left again, turned about the centre.
std::array<FramePoint, 5> frame_outline(const FrameRect& frame, float angle);

// The rotation handle's centre, turned with the frame.
FramePoint frame_rotation_handle(const FrameRect& frame, float angle);

// The arrow drawn in the rotation handle: 11 points on a circle of radius
// 2.475 about `centre`, from -90 to +180 degrees.
std::array<FramePoint, 11> frame_rotation_arrow(FramePoint centre);

// The handle within 8 points of the pointer, the nearest when several are
// (the earlier on equal distance); the rotation handle is not tested.
std::optional<FrameHandle> object_handle_at(const FrameRect& frame, float angle, float px, float py);

// One drag of an object or of one of its handles.
enum class ObjectDragMode : std::uint8_t { move, resize, rotate };
struct ObjectDrag {
  FrameRect start_rect;    // page points, when the drag began
  FrameRect preview_rect;  // page points on `target_page`
  std::uint64_t page = 0;
  FramePoint press;  // screen points
  std::uint64_t target_page = 0;
  float angle = 0;
  ObjectDragMode mode = ObjectDragMode::move;
  FrameHandle handle;
  bool started = false;
};

// The frame of a page-point rectangle resized by dragging `handle` by
// (dx, dy): no side goes past the opposite one less `min_size`; a corner
// with `keep_proportions` scales both sides by the factor that changed more.
FrameRect resize_rect(const FrameRect& r, FrameHandle handle, bool keep_proportions, float dx, float dy,
                      float min_size);
// The same for an object turned by `angle`: the travel in the object's own
// axes, and the side opposite the handle kept still on the page.
FrameRect resize_rotated_rect(const FrameRect& r, float angle, FrameHandle handle, bool keep_proportions, float dx,
                              float dy, float min_size);

// The per-frame update of a move or resize drag.
void object_drag_update(ObjectDrag& drag, std::span<const Box> pages, bool keep_proportions, float px, float py,
                        float zoom, float min_size);
// The per-frame update of a rotating drag: the angle from the object's
// centre to the pointer, straight up being 0, in steps of 15 degrees with
// `snap`, else whole degrees.
void object_rotate_update(ObjectDrag& drag, std::span<const Box> pages, bool snap, float px, float py, float zoom);

// The label of a rotation preview ("45°") and its reference point (drawn
// left-aligned and vertically centred on it).
struct RotationLabel {
  std::string text;
  FramePoint at;
  friend bool operator==(const RotationLabel&, const RotationLabel&) = default;
};
RotationLabel rotation_preview_label(const FrameRect& frame, float angle);

}  // namespace tavix::word::ui
