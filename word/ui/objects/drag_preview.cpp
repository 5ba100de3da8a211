// The dragged object's own picture, uploaded as a texture for the overlay.
#include "word/ui/objects/detail/drag_preview.h"

#include <cmath>
#include <utility>

#include "word/layout/display.h"
#include "word/render/render.h"
#include "word/ui/canvas/page_look.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

// Makes a picture of one placed object at a given scale and keeps it as a texture behind a handle
// that gives ownership up when moved. render_drag_preview looks the object up in the document,
// builds its display items, rasterises only the region it covers and hands the pixels to Textures.
// The handle keeps the scale and change counter it was made for, and current() compares them with
// the caller's. It frees through a borrowed Textures pointer, which has to outlive it.
DragPreview::DragPreview(Textures* textures, ImTextureID texture, layout::Rect region, float scale,
                         std::uint64_t change)
    : textures_(textures), texture_(texture), region_(region), scale_(scale), change_(change) {}

// The source is left with null pointers, so its destructor frees nothing and the texture keeps a
// single owner.
DragPreview::DragPreview(DragPreview&& other) noexcept
    : textures_(std::exchange(other.textures_, nullptr)),
      texture_(std::exchange(other.texture_, nullptr)),
      region_(other.region_),
      scale_(other.scale_),
      change_(other.change_) {}

DragPreview& DragPreview::operator=(DragPreview&& other) noexcept {
  if (this != &other) {
    // The texture already held has to be freed before its pointer is overwritten, or nothing could
    // free it later.
    release();
    textures_ = std::exchange(other.textures_, nullptr);
    texture_ = std::exchange(other.texture_, nullptr);
    region_ = other.region_;
    scale_ = other.scale_;
    change_ = other.change_;
  }
  return *this;
}

DragPreview::~DragPreview() { release(); }

void DragPreview::release() {
  // A preview without a picture has null pointers and frees nothing. Clearing both afterwards
  // makes a second call do nothing.
  if (texture_ && textures_) textures_->free_texture(texture_);
  texture_ = nullptr;
  textures_ = nullptr;
}

bool DragPreview::current(float scale, std::uint64_t change) const { return scale_ == scale && change_ == change; }

float drag_preview_scale(float zoom, float pixels_per_point) {
  // Zoom 1.5 at 2 pixels a point gives 3. A NaN, infinite, zero or negative factor counts as 1 and
  // leaves the other one in effect.
  const auto sane = [](float v) { return std::isfinite(v) && v > 0 ? v : 1.0f; };
  return sane(zoom) * sane(pixels_per_point);
}

DragPreview render_drag_preview(const Editor& editor, Textures* textures, const layout::DocumentLayout& layout,
                                const layout::ObjectPlacement& placement, float scale) {
  if (!editor.session) return {};
  const Session& session = *editor.session;
  // A picture that cannot be made is not tried again at the same scale.
  DragPreview none(nullptr, nullptr, {}, scale, session.change_counter());
  if (!textures || placement.page >= layout.pages.size()) return none;
  const Document& doc = session.document();
  const Pos pos = placement.position();
  const Paragraph* para = doc.paragraph_at(pos);
  const InlineObject* object = para ? para->object_at(pos.off) : nullptr;
  if (!object) return none;
  const layout::LayoutPage& page = layout.pages[placement.page];
  // The same look as the page pictures; nothing is left out of the object
  // itself.
  const layout::RenderOptions options =
      page_render_options(session, header_footer_look(session, layout, editor.canvas.page_hint), std::nullopt,
                          placement.page);
  const layout::DisplayList items =
      layout::build_object_display_list(doc, page, *object, placement.item.rect, placement.item.text_box, options);
  // A turned object reaches outside its upright rectangle, so its rotated bounds are drawn instead
  // and the corners are not cut off.
  const layout::Rect region = placement.item.spin.is_identity() ? placement.item.rect : placement.rotated_bounds();
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones.
  if (!(region.width > 0) || !(region.height > 0) || !std::isfinite(region.x) || !std::isfinite(region.y)) return none;
  render::PagePixmap pixmap =
      render::render_items_region(doc, items, options, region.x, region.y, region.width, region.height, scale);
  // Has to run before the upload, which reads the same buffer and so receives straight alpha.
  render::unpremultiply(pixmap);
  auto made = textures->upload_rgba(int(pixmap.width), int(pixmap.height), pixmap.data);
  if (!made) return none;
  return DragPreview(textures, *made, region, scale, session.change_counter());
}

}  // namespace tavix::word::ui
