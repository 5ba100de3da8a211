// The crop mode of a picture on the page: its geometry, overlay, pointer,
// cursor and keys.
#include "word/ui/objects/crop_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "word/engine/params.h"
#include "word/engine/drawing_objects.h"
#include "word/geom/length.h"
#include "word/render/render.h"
#include "word/ui/objects/object_view.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/geom/finite.h"

namespace tavix::word::ui {

namespace {

constexpr float kSourceSide = 1024;                   // the overlay's picture fits in this square
// The arms of a corner mark are 11 long and an edge mark's bar 16, both 3.5 thick. The rim adds 1
// on every side, so a rimmed bar is 5.5 thick.
constexpr float kCornerBar = 11, kEdgeBar = 16, kBarThickness = 3.5f, kRimGrowth = 1;

constexpr std::string_view kRotatedPicture =
    "Crop on the page works on unturned pictures: set Rotation to 0° first, or use the crop boxes";

// Replaces a non-finite fraction before clamping, since std::clamp passes a NaN through unchanged.
float crop_side(float v) { return std::clamp(finite_or(v), 0.0f, kPictureCropMax); }

// The one selected picture in a story shown on the page, at any rotation.
std::optional<ObjectRecord> selected_picture(const Session& session) {
  // Rotation is deliberately not tested here: ui_crop tells "no picture" from "turned picture" by
  // comparing this result with crop_target's.
  if (session.selected_objects().size() != 1) return std::nullopt;
  auto selected = session.selected_object();
  if (!selected || !selected->object.is<InlineObject::Image>()) return std::nullopt;
  if (!pointer_story_allows(session.document(), selected->pos.story)) return std::nullopt;
  return selected;
}

// The crop target when it is the picture the mode was switched on for.
std::optional<CropTarget> matching_target(const Editor& editor, const tavix::word::DocumentLayout& layout) {
  // The mode remembers only a position, so the target is looked up again on each call. A changed
  // selection, a turned picture or one that is no longer placed yields none.
  if (!editor.crop.mode) return std::nullopt;
  auto target = crop_target(editor, &layout);
  if (!target || target->pos != *editor.crop.mode) return std::nullopt;
  return target;
}

// Turns the laid-out rectangle, in page points, into screen points. During a moving drag
// crop_paint uses the drag's own frame instead.
std::optional<FrameRect> target_screen_frame(const CropTarget& target, std::span<const Box> pages, float zoom) {
  const layout::Rect& r = target.placement.item.rect;
  return object_screen_frame(pages, target.placement.page, r.x, r.y, r.width, r.height, zoom);
}

bool inside(const FrameRect& f, float px, float py) {
  return px >= f.x && px <= f.x + f.width && py >= f.y && py <= f.y + f.height;
}

bool escape_in(std::span<const KeyEvent> keys) {
  return std::any_of(keys.begin(), keys.end(), [](const KeyEvent& e) {
    const auto* press = std::get_if<KeyPress>(&e);
    return press && press->pressed && press->key == Key::Escape;
  });
}

// Moves the far side of one axis (right or bottom, screen sides) by `d`
// points, or the near side when `side` is -1.
void crop_axis(float& near_side, float& far_side, int side, float full, float d) {
  // Both limits are widened to include the current value, so a picture already outside the size
  // limits doesn't jump when a drag begins. The lower limit keeps the visible side within
  // kPictureSideMax, and the upper one keeps at least kPictureSideMin visible.
  if (side > 0) {
    const float low = std::min(far_side, std::max(1 - near_side - kPictureSideMax / full, 0.0f));
    const float high = std::max(far_side, std::min(1 - near_side - kPictureSideMin / full, kPictureCropMax));
    // Moving the far edge outward uncovers picture, hence the minus. With full 200, near 0.1 and
    // far 0.2, d = 30 gives far 0.05, and the visible side grows from 140 to 170.
    far_side = std::min(std::max(far_side - d / full, low), high);
  } else if (side < 0) {
    // The near side has the same limits, but a positive travel cuts more away: with full 200, d =
    // 20 adds 0.1.
    const float low = std::min(near_side, std::max(1 - far_side - kPictureSideMax / full, 0.0f));
    const float high = std::max(near_side, std::min(1 - far_side - kPictureSideMin / full, kPictureCropMax));
    near_side = std::min(std::max(near_side + d / full, low), high);
  }
}

// The picture uploaded for the overlay, fitted within 1024 x 1024 and
// mirrored as it shows; none without textures or when it cannot be read.
std::optional<ImTextureID> source_texture(Editor& editor, const CropTarget& target) {
  if (!editor.host.textures || !editor.session) return std::nullopt;
  const MediaMap& media = editor.session->document().media;
  const auto found = media.find(target.media);
  if (found == media.end() || !found->second) return std::nullopt;
  // The flips belong in the key because the mirroring is baked into the uploaded pixels.
  const std::string key = "crop_source_" + target.media + "/" + std::to_string(found->second->size()) + "/" +
                          (target.flip_x ? "h" : "") + (target.flip_y ? "v" : "");
  CropTexture& cached = editor.crop.texture;
  // A matching key without a texture records an earlier failure, so a picture that can't be read
  // or uploaded isn't tried again on every frame.
  if (cached.key == key) return cached.id ? std::optional<ImTextureID>(cached.id) : std::nullopt;
  // The overlay keeps one texture at a time, and the old one has to be freed before its id is
  // overwritten. The new key is stored before any decoding, so that each early return below leaves
  // the failure recorded.
  if (cached.id) editor.host.textures->free_texture(cached.id);
  cached = CropTexture{key, nullptr};
  const render::PixmapPtr picture = render::cached_picture(media, target.media);
  if (!picture || picture->width == 0 || picture->height == 0) return std::nullopt;
  // Only ever shrinks: 4096 x 2048 gets scale 0.25 and becomes 1024 x 512, while a smaller picture
  // keeps its size.
  const float scale = std::min(1.0f, kSourceSide / float(std::max(picture->width, picture->height)));
  // A very thin picture could round to nothing: 5000 x 1 has scale 0.2048, and its height of 0.2
  // rounds to 0, so each side is held to at least 1.
  const auto w = std::max<std::uint32_t>(1, std::uint32_t(std::lround(picture->width * scale)));
  const auto h = std::max<std::uint32_t>(1, std::uint32_t(std::lround(picture->height * scale)));
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint32_t ty = target.flip_y ? h - 1 - y : y;
    // Samples the source at the centre of the target pixel: at scale 0.25, row 0 reads source row
    // 2. The minimum keeps the index inside when a side was rounded up; in the 5000 x 1 case row 0
    // would otherwise read row 2.
    const auto sy = std::min<std::uint32_t>(picture->height - 1, std::uint32_t((ty + 0.5f) / scale));
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t tx = target.flip_x ? w - 1 - x : x;
      const auto sx = std::min<std::uint32_t>(picture->width - 1, std::uint32_t((tx + 0.5f) / scale));
      auto px = picture->rgba(sx, sy);  // premultiplied
      // Undoes the premultiplication, rounding to nearest: 64 at alpha 128 becomes 128. Alpha 255
      // needs no change, and alpha 0 would divide by zero.
      if (px[3] != 0 && px[3] != 255)
        for (int c = 0; c < 3; ++c) px[c] = std::uint8_t(std::min(255, (px[c] * 255 + px[3] / 2) / px[3]));
      std::copy(px.begin(), px.end(), rgba.begin() + (std::size_t(y) * w + x) * 4);
    }
  }
  auto uploaded = editor.host.textures->upload_rgba(int(w), int(h), rgba);
  if (!uploaded) return std::nullopt;
  cached.id = *uploaded;
  return cached.id;
}

// The bars of a crop mark at a frame's corner or edge middle, inside it.
std::vector<Rect> mark_bars(const FrameRect& f, FrameHandle mark) {
  const float x0 = f.x, y0 = f.y, x1 = f.x + f.width, y1 = f.y + f.height;
  const float cx = f.x + f.width / 2, cy = f.y + f.height / 2, t = kBarThickness;
  // The strip along one edge: from a to b along it, inward by t.
  const auto along_x = [&](float a, float b, int hy) {
    return hy < 0 ? Rect{{a, y0}, {b, y0 + t}} : Rect{{a, y1 - t}, {b, y1}};
  };
  const auto along_y = [&](float a, float b, int hx) {
    return hx < 0 ? Rect{{x0, a}, {x0 + t, b}} : Rect{{x1 - t, a}, {x1, b}};
  };
  // An edge mark is one bar centred on its side. kFrameHandles has no {0, 0} entry, so a zero hx
  // means the top or bottom edge.
  if (mark.hx == 0) return {along_x(cx - kEdgeBar / 2, cx + kEdgeBar / 2, mark.hy)};
  if (mark.hy == 0) return {along_y(cy - kEdgeBar / 2, cy + kEdgeBar / 2, mark.hx)};
  // A corner mark is two bars sharing the corner square. On the right and bottom they start 11
  // before the edge, so the mark stays inside the frame.
  const float xa = mark.hx < 0 ? x0 : x1 - kCornerBar, ya = mark.hy < 0 ? y0 : y1 - kCornerBar;
  return {along_x(xa, xa + kCornerBar, mark.hy), along_y(ya, ya + kCornerBar, mark.hx)};
}

void paint_marks(Painter& painter, const CropColours& colours, const FrameRect& frame) {
  for (const FrameHandle mark : kFrameHandles) {
    // A side shorter than 40 has no room for a middle mark between its corner marks.
    if (mark.hx == 0 && frame.width < kFrameMiddleHandleMin) continue;
    if (mark.hy == 0 && frame.height < kFrameMiddleHandleMin) continue;
    const std::vector<Rect> bars = mark_bars(frame, mark);
    // Both rims of a corner mark go down before either bar; otherwise the second rim would cut
    // across the first bar where the arms meet.
    for (const Rect& bar : bars)
      painter.fill_rect({{bar.min.x - kRimGrowth, bar.min.y - kRimGrowth}, {bar.max.x + kRimGrowth, bar.max.y + kRimGrowth}},
                        colours.rim);
    for (const Rect& bar : bars) painter.fill_rect(bar, colours.frame);
  }
}

// Drops a drag in progress without sending a command. The texture stays cached, so cropping the
// same picture again needs no new upload.
void end_crop_mode(Editor& editor) {
  editor.crop.mode.reset();
  editor.crop.drag.reset();
}

}  // namespace

CropColours CropColours::dark() {
  CropColours c;
  c.rim = IM_COL32(0xF2, 0xF2, 0xF2, 0xFF);
  return c;
}

CropStep crop_resize(CropFractions crop, bool flip_x, bool flip_y, int side_x, int side_y, float width, float height,
                     float dx, float dy) {
  // With each side held to kPictureCropMax (0.45), two opposite sides take at most 0.9 and at
  // least a tenth of the picture stays visible.
  crop = {crop_side(crop.left), crop_side(crop.top), crop_side(crop.right), crop_side(crop.bottom)};
  width = finite_or(width);
  height = finite_or(height);
  dx = finite_or(dx);
  dy = finite_or(dy);
  // Without travel the size comes back as given, before the cap at kPictureSideMax below could
  // change it.
  if (!(width > 0) || !(height > 0) || (dx == 0 && dy == 0)) return {crop, width, height, 0, 0};
  // The screen's sides.
  const float left = flip_x ? crop.right : crop.left, right = flip_x ? crop.left : crop.right;
  const float top = flip_y ? crop.bottom : crop.top, bottom = flip_y ? crop.top : crop.bottom;
  // Recovers the uncropped size from the visible one: 140 points showing with 0.1 and 0.2 cut away
  // means 140 / 0.7 = 200. The 0.1 floor matches the smallest visible part and keeps the divisor
  // away from zero.
  const float full_width = std::min(width, kPictureSideMax) / std::max(1 - left - right, 0.1f);
  const float full_height = std::min(height, kPictureSideMax) / std::max(1 - top - bottom, 0.1f);
  float new_left = left, new_right = right, new_top = top, new_bottom = bottom;
  // The axes are independent, and a side of 0 leaves its axis as it was, so an edge mark changes
  // one dimension and a corner mark both.
  crop_axis(new_left, new_right, side_x, full_width, dx);
  crop_axis(new_top, new_bottom, side_y, full_height, dy);
  CropStep out;
  out.width = (1 - new_left - new_right) * full_width;
  out.height = (1 - new_top - new_bottom) * full_height;
  // Only a left or top mark shifts the frame, and the opposite edge stays still: on a full width
  // of 200, left going from 0.1 to 0.2 shifts by 20 while the width falls from 140 to 120.
  out.shift_x = (new_left - left) * full_width;
  out.shift_y = (new_top - top) * full_height;
  // Back to the picture's own orientation: in a mirrored picture the side on the screen's left is
  // its own right.
  out.crop.left = flip_x ? new_right : new_left;
  out.crop.right = flip_x ? new_left : new_right;
  out.crop.top = flip_y ? new_bottom : new_top;
  out.crop.bottom = flip_y ? new_top : new_bottom;
  return out;
}

std::optional<CropTarget> crop_target(const Editor& editor, const tavix::word::DocumentLayout* layout) {
  if (!editor.session) return std::nullopt;
  const Session& session = *editor.session;
  const auto selected = selected_picture(session);
  if (!selected) return std::nullopt;
  const auto& image = *selected->object.as<InlineObject::Image>();
  if (normalize_angle(image.float_.rot) != 0) return std::nullopt;
  CropTarget target;
  target.pos = selected->pos;
  target.media = image.media;
  // The stored order is left, top, right, bottom.
  target.crop = {image.crop[0], image.crop[1], image.crop[2], image.crop[3]};
  target.flip_x = image.float_.flip_h;
  target.flip_y = image.float_.flip_v;
  // With a layout, a picture that isn't placed is no target; without one, only the selection and
  // rotation count.
  if (layout) {
    auto placed = layout->find_object(selected->pos, session.pointer_page());
    if (!placed) return std::nullopt;
    target.placement = std::move(*placed);
  }
  return target;
}

// A turned picture still enables the command, so that ui_crop can run and explain why it can't be
// cropped.
bool crop_command_state(const Editor& editor) {
  if (editor.crop.mode) return true;
  return editor.session && selected_picture(*editor.session).has_value();
}

std::expected<JsonValue, std::string> ui_crop(Editor& editor) {
  const auto target = crop_target(editor, nullptr);
  // Only the same picture switches the mode off. If another croppable picture is selected while
  // the mode is on, the mode moves to it below.
  if (editor.crop.mode && target && target->pos == *editor.crop.mode) {
    end_crop_mode(editor);
    return JsonValue{{"crop", false}};
  }
  if (!editor.session || !selected_picture(*editor.session)) return std::unexpected(std::string(tr("select a picture first")));
  // A picture is selected and no layout was passed, so rotation is the only reason left for a
  // missing target.
  if (!target) {
    editor.set_status(tr(kRotatedPicture));
    return std::unexpected(std::string(tr(kRotatedPicture)));
  }
  editor.crop.mode = target->pos;
  editor.crop.drag.reset();
  return JsonValue{{"crop", true}};
}

void crop_drag_move(CropDrag& drag, FramePoint pointer, float zoom) {
  const float tx = pointer.x - drag.press.x, ty = pointer.y - drag.press.y;
  if (!drag.moved) {
    // Written as a negated comparison so that a NaN distance doesn't start the drag either. Once
    // started, the drag stays started even if the pointer returns to the press point.
    if (!(std::hypot(tx, ty) >= kFrameDragThreshold)) return;
    drag.moved = true;
  }
  // Screen travel becomes page points: 30 at zoom 1.5 is 20 points.
  const float z = std::isfinite(zoom) ? std::max(zoom, 0.01f) : 1.0f;
  // Each frame computes from the values at the press, not from the last preview, so clamping and
  // rounding don't build up and the mark meets the pointer again after overshooting a limit.
  const CropStep step = crop_resize(drag.start_crop, drag.flip_x, drag.flip_y, drag.side_x, drag.side_y,
                                    drag.start_width, drag.start_height, tx / z, ty / z);
  drag.crop = step.crop;
  drag.width = step.width;
  drag.height = step.height;
  drag.shift = {step.shift_x, step.shift_y};
}

bool crop_paint(Editor& editor, Painter& painter, const tavix::word::DocumentLayout& layout,
                std::span<const Box> pages, float zoom) {
  const auto target = matching_target(editor, layout);
  if (!target) return false;
  // Until the drag passes the threshold, the overlay is painted from the layout as if there were
  // no drag.
  const CropDrag* drag = editor.crop.drag && editor.crop.drag->moved ? &*editor.crop.drag : nullptr;
  std::optional<FrameRect> frame;
  CropFractions crop = target->crop;
  // The document changes only at the release, so the layout still holds the old frame and the
  // preview comes from the drag's starting frame plus its shift.
  if (drag) {
    frame = object_screen_frame(pages, drag->page, drag->frame.x + drag->shift.x, drag->frame.y + drag->shift.y,
                                drag->width, drag->height, zoom);
    crop = drag->crop;
  } else {
    frame = target_screen_frame(*target, pages, zoom);
  }
  if (!frame) return false;
  const CropColours colours = editor.session->view().dark_mode ? CropColours::dark() : CropColours::light();
  // The whole picture, cut-away parts included, on the screen.
  const float near_left = target->flip_x ? crop.right : crop.left, far_right = target->flip_x ? crop.left : crop.right;
  const float near_top = target->flip_y ? crop.bottom : crop.top, far_bottom = target->flip_y ? crop.top : crop.bottom;
  // A frame at x 100, 140 wide, with 0.1 cut on the left and 0.2 on the right gives a full width
  // of 200, so the whole picture spans 80 to 280.
  const float full_width = frame->width / std::max(1 - near_left - far_right, 0.1f);
  const float full_height = frame->height / std::max(1 - near_top - far_bottom, 0.1f);
  const Rect whole{{frame->x - near_left * full_width, frame->y - near_top * full_height},
                   {frame->x - near_left * full_width + full_width, frame->y - near_top * full_height + full_height}};
  const Rect visible{{frame->x, frame->y}, {frame->x + frame->width, frame->y + frame->height}};
  const auto texture = source_texture(editor, *target);
  // The whole picture is drawn each time and clipped to the part wanted, so the parts line up
  // exactly. Without a texture the bands and marks still show.
  const auto picture_in = [&](const Rect& r) {
    if (!texture) return;
    painter.push_clip(r);
    painter.image(whole, *texture);
    painter.pop_clip();
  };
  // The document keeps the old crop during the drag, so the previewed area is covered in white and
  // the picture is drawn over it.
  if (drag) {
    painter.fill_rect(visible, IM_COL32(0xFF, 0xFF, 0xFF, 0xFF));
    picture_in(visible);
  }
  // The top and bottom bands run the full width and the side bands fill only the height between
  // them. The dim colour is translucent, so overlapping bands would show darker corners.
  const std::array<Rect, 4> bands{{
      {{whole.min.x, whole.min.y}, {whole.max.x, visible.min.y}},
      {{whole.min.x, visible.max.y}, {whole.max.x, whole.max.y}},
      {{whole.min.x, visible.min.y}, {visible.min.x, visible.max.y}},
      {{visible.max.x, visible.min.y}, {whole.max.x, visible.max.y}},
  }};
  for (const Rect& band : bands) {
    // A side with nothing cut away has an empty band.
    if (!(band.max.x - band.min.x > 0) || !(band.max.y - band.min.y > 0)) continue;
    picture_in(band);
    painter.fill_rect(band, colours.dim);
  }
  painter.stroke_rect(whole, colours.dim, 1);
  painter.stroke_rect(visible, colours.frame, 1);
  paint_marks(painter, colours, *frame);
  return true;
}

bool crop_pointer(Editor& editor, const PointerFrame& pointer, std::span<const KeyEvent> keys,
                  const tavix::word::DocumentLayout& layout, std::span<const Box> pages, float zoom) {
  if (!editor.session) return false;
  CropState& state = editor.crop;
  if (state.drag) {
    // The drag is taken out of the state first, so each return below ends it unless the button is
    // still down and it is put back.
    CropDrag drag = std::move(*state.drag);
    state.drag.reset();
    const auto target = matching_target(editor, layout);
    // Escape, or a target that changed under the drag, drops it without a command. This branch
    // leaves the mode itself alone.
    if ((editor.canvas.has_focus && escape_in(keys)) || !target || target->pos != drag.pos) return true;
    if (pointer.down) {
      // A frame without a pointer position keeps the last preview.
      if (pointer.pos) crop_drag_move(drag, {pointer.pos->first, pointer.pos->second}, zoom);
      state.drag = std::move(drag);
      return true;
    }
    // A press that never passed the threshold changes nothing and adds no undo step.
    if (drag.moved)
      (void)editor.run_command("picture.crop", JsonValue{{"left", drag.crop.left},
                                                         {"top", drag.crop.top},
                                                         {"right", drag.crop.right},
                                                         {"bottom", drag.crop.bottom},
                                                         {"width", drag.width},
                                                         {"height", drag.height}});
    return true;
  }
  if (!state.mode) return false;
  const auto target = matching_target(editor, layout);
  // The selection moved, or the picture was turned or is gone: the mode ends, and the input is
  // reported as not taken.
  if (!target) {
    end_crop_mode(editor);
    return false;
  }
  if (!pointer.pressed || !pointer.pos) return false;
  const auto [px, py] = *pointer.pos;
  const auto frame = target_screen_frame(*target, pages, zoom);
  if (!frame) return false;
  // Marks are tested before the inside of the frame because their reach of 8 extends past its
  // edges. The angle is 0 because crop_target refuses turned pictures.
  if (const auto mark = object_handle_at(*frame, 0, px, py)) {
    const layout::Rect& r = target->placement.item.rect;
    CropDrag drag;
    drag.pos = target->pos;
    drag.media = target->media;
    drag.page = target->placement.page;
    drag.frame = {r.x, r.y, r.width, r.height};
    // The preview starts equal to the starting values, so the drag is consistent before
    // crop_drag_move first changes it.
    drag.start_crop = drag.crop = target->crop;
    drag.press = {px, py};
    drag.width = drag.start_width = r.width;
    drag.height = drag.start_height = r.height;
    drag.side_x = mark->hx;
    drag.side_y = mark->hy;
    drag.flip_x = target->flip_x;
    drag.flip_y = target->flip_y;
    state.drag = std::move(drag);
    return true;
  }
  // A press inside the frame is taken but does nothing, which keeps the mode on.
  if (inside(*frame, px, py)) return true;
  // A press outside leaves the mode and is reported as not taken, so the caller can still act on
  // it.
  end_crop_mode(editor);
  return false;
}

std::optional<PointerShape> crop_cursor(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                        std::span<const Box> pages, float zoom, float px, float py) {
  if (!editor.crop.mode) return std::nullopt;
  // During a drag the shape follows the mark held, wherever the pointer is.
  if (const auto& drag = editor.crop.drag) return resize_cursor({drag->side_x, drag->side_y});
  const auto target = matching_target(editor, layout);
  if (!target) return std::nullopt;
  const auto frame = target_screen_frame(*target, pages, zoom);
  if (!frame) return std::nullopt;
  if (const auto mark = object_handle_at(*frame, 0, px, py)) return resize_cursor(*mark);
  if (inside(*frame, px, py)) return PointerShape::arrow;
  return std::nullopt;
}

bool crop_key(Editor& editor, Key key) {
  if (!editor.crop.mode) {
    // A drag has no meaning without the mode, so a leftover one is cleared.
    editor.crop.drag.reset();
    return false;
  }
  if (key != Key::Escape && key != Key::Enter) return false;
  // Enter doesn't commit a drag in progress: it is dropped just as with Escape, and only releases
  // already made have changed the document.
  end_crop_mode(editor);
  return true;
}

}  // namespace tavix::word::ui
