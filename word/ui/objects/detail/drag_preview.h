// The picture of an object while it is dragged: the object alone (with the
// text of its text box), rendered from its own display items into a texture
// that the overlay draws where the drag takes it. It is made on the first
// frame of the drag that needs it, made again only when the zoom or the
// document changes, and freed with the drag (its release, Escape, or the
// editor going away).
#pragma once

#include <cstdint>
#include <optional>

#include "word/layout/pages.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

class Editor;

// One uploaded picture, owned: moving hands it on, destruction frees it.
class DragPreview {
 public:
  DragPreview() = default;
  DragPreview(Textures* textures, ImTextureID texture, layout::Rect region, float scale, std::uint64_t change);
  DragPreview(DragPreview&& other) noexcept;
  DragPreview& operator=(DragPreview&& other) noexcept;
  DragPreview(const DragPreview&) = delete;
  DragPreview& operator=(const DragPreview&) = delete;
  ~DragPreview();

  explicit operator bool() const { return texture_ != nullptr; }
  ImTextureID texture() const { return texture_; }
  // The page rectangle the picture covers at the drag's start: the
  // object's frame, or its box after its rotation.
  const layout::Rect& region() const { return region_; }
  // Whether it was made (or found impossible to make) at this many pixels
  // a point of the document at this change count.
  bool current(float scale, std::uint64_t change) const;

 private:
  void release();
  Textures* textures_ = nullptr;
  ImTextureID texture_ = nullptr;
  layout::Rect region_;
  float scale_ = 0;
  std::uint64_t change_ = 0;
};

// The pixels a point of the picture at a zoom on a screen of
// `pixels_per_point` (either not a positive finite number counts as 1).
float drag_preview_scale(float zoom, float pixels_per_point);

// The object at `placement` alone, rendered at `scale` pixels a point with
// the page pictures' options and uploaded; a preview without a texture
// when the object, its page or the textures are missing, or the upload
// fails.
DragPreview render_drag_preview(const Editor& editor, Textures* textures, const layout::DocumentLayout& layout,
                                const layout::ObjectPlacement& placement, float scale);

}  // namespace tavix::word::ui
