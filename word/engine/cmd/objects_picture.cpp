// Picture size, crop, alternative text, reset and change.
#include <algorithm>
#include <cmath>

#include "word/engine/drawing_objects.h"
#include "word/engine/detail/charts.h"
#include "word/engine/detail/objects_commands.h"
#include "word/engine/detail/smart_art.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"
#include "word/formats/data_uri.h"
#include "word/formats/file_access.h"

namespace tavix::word::objects_cmd {

namespace {

// std::clamp returns NaN unchanged, so values that aren't finite are caught first. They become the
// smallest side, and so does an infinite one.
float picture_clamp_side(float v) { return std::isfinite(v) ? std::clamp(v, kPictureSideMin, kPictureSideMax) : kPictureSideMin; }

// Both sides into 1..4000 pt; kept proportions scale both by one factor
// when one exists.
std::pair<float, float> picture_fit_limits(float w, float h, bool keep) {
  // One common factor needs two finite, positive sides; other input falls through to clamping each
  // side alone.
  if (keep && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) {
    // lo is the smallest factor that lifts both sides to the minimum, hi the largest that keeps
    // both under the maximum. For 8000 by 2000, lo is 0.0005 and hi is 0.5, so the result is 4000
    // by 1000.
    const float lo = std::max(kPictureSideMin / w, kPictureSideMin / h);
    const float hi = std::min(kPictureSideMax / w, kPictureSideMax / h);
    // Sides too far apart have no common factor: 8000 by 1 gives lo 1 and hi 0.5, and the fallback
    // then answers 4000 by 1.
    if (lo <= hi) {
      // Clamping 1 leaves a size already within the limits unscaled. The clamps on the results
      // absorb float rounding at the limits.
      const float f = std::clamp(1.0f, lo, hi);
      return {std::clamp(w * f, kPictureSideMin, kPictureSideMax), std::clamp(h * f, kPictureSideMin, kPictureSideMax)};
    }
  }
  return {picture_clamp_side(w), picture_clamp_side(h)};
}

// A side without a value counts as 0, so a crop call states all four sides: leaving one out
// removes the crop there.
float picture_crop_side(const JsonValue& args, std::string_view key) {
  const auto v = arg_points(args, key);
  return v ? std::clamp(*v, 0.0f, kPictureCropMax) : 0.0f;
}

struct PictureTexts {
  std::optional<std::string> text, title;
  std::optional<bool> decorative;
};

void picture_apply_texts(InlineObject& obj, const PictureTexts& t) {
  if (t.text) obj.set_alt_text(*t.text);
  Float* f = obj.float_anchor();
  // The title and the decorative flag live in the float anchor, so an object without one gets only
  // its alternative text.
  if (!f) return;
  if (t.title) f->alt.title = std::string(utf8_prefix(*t.title, ALT_TEXT_MAX_CHARS));
  if (t.decorative) f->alt.decorative = *t.decorative;
}

}  // namespace

// The size is built in order: the current or original size, then `scale`, then the given sides,
// which replace the scaled ones, and the limits last.
CommandResult picture_size(Session& s, const JsonValue& args) {
  auto primary = s.primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no object"));
  auto [w, h] = drawing_object_size(primary->object);
  const bool lock = arg_bool(args, "lockAspect").value_or(true);
  const auto scale = arg_points(args, "scale");
  const auto width = arg_points(args, "width"), height = arg_points(args, "height");
  if (arg_true(args, "original")) {
    auto natural = s.picture_original_size(primary->object);
    if (!natural) {
      return std::unexpected(SessionError::not_available("only a picture whose image can be read has an original size"));
    }
    // The natural size replaces the current one before scaling, so `original` with `scale` 50
    // always gives half the natural size. `scale` alone works on the present size: 50 twice leaves
    // a quarter.
    std::tie(w, h) = *natural;
    if (scale) w *= *scale / 100, h *= *scale / 100;
  } else if (scale) {
    w *= *scale / 100, h *= *scale / 100;
  }
  float W = w, H = h;
  bool keep = true;
  if (width && height) {
    // Two given sides are taken as they are, whatever `lockAspect` says, and each is limited on
    // its own.
    W = *width, H = *height, keep = false;
  } else if (width) {
    W = *width;
    // With the lock on, the other side follows: 200 by 100 with a width of 300 becomes 300 by 150.
    // A current width of 0 has no ratio to follow, so the height stays.
    H = lock && w > 0 ? *width / w * h : h;
    keep = lock;
  } else if (height) {
    H = *height;
    W = lock && h > 0 ? *height / h * w : w;
    keep = lock;
  }
  const auto [nw, nh] = picture_fit_limits(W, H, keep);
  return s.edit_primary_object([&](InlineObject& obj) {
    if (auto* o = obj.as<InlineObject::Image>()) o->w = nw, o->h = nh;
    if (auto* o = obj.as<InlineObject::Graphic>()) {
      o->w = nw, o->h = nh;
      // A chart or diagram is drawn anew at its new size.
      refresh_chart_graphic(obj, s.state().document.settings.theme_colors);
      refresh_smart_art_graphic(obj, s.state().document.settings.theme_colors);
    }
    if (auto* o = obj.as<InlineObject::Shape>()) o->w = nw, o->h = nh;
    if (auto* o = obj.as<InlineObject::Group>()) {
      o->w = nw, o->h = nh;
      // On a canvas both pairs are equal after a resize. A plain group keeps ch_w and ch_h, so
      // their ratio to its size changes.
      if (o->canvas) o->ch_w = nw, o->ch_h = nh;
    }
  });
}

CommandResult picture_crop(Session& s, const JsonValue& args) {
  const std::array<float, 4> crop{picture_crop_side(args, "left"), picture_crop_side(args, "top"),
                                  picture_crop_side(args, "right"), picture_crop_side(args, "bottom")};
  auto width = arg_points(args, "width"), height = arg_points(args, "height");
  // The limits come before the edit, because the shift of the position is worked out from these
  // sides.
  if (width) width = std::clamp(*width, kPictureSideMin, kPictureSideMax);
  if (height) height = std::clamp(*height, kPictureSideMin, kPictureSideMax);
  return s.edit_primary_object([&](InlineObject& obj) {
    auto* img = obj.as<InlineObject::Image>();
    if (!img) return;
    Float& f = img->float_;
    const bool floating = f.wrap != WrapKind::Inline;
    if (width) {
      // Only a floating picture without a horizontal alignment is moved through x.
      if (floating && !f.h_align) {
        // A flipped picture shows its right crop at its left edge, so that side decides the shift.
        const int side = f.flip_h ? 2 : 0;
        // The new width divided by the uncropped share is the width of the whole image, and the
        // change in crop is a part of it. Taking the left crop from 0 to 0.25 at width 150 gives
        // 150 / 0.75 * 0.25 = 50, so x grows by 50 and the remaining image stays in place. The
        // floor of 0.1 keeps the divisor above zero.
        f.x += *width / std::max(1.0f - crop[0] - crop[2], 0.1f) * (crop[side] - img->crop[side]);
      }
      img->w = *width;
    }
    if (height) {
      if (floating && !f.v_align) {
        const int side = f.flip_v ? 3 : 1;
        f.y += *height / std::max(1.0f - crop[1] - crop[3], 0.1f) * (crop[side] - img->crop[side]);
      }
      img->h = *height;
    }
    // The new crop is stored last, since both shifts above still read the old one.
    img->crop = crop;
  });
}

CommandResult object_alt_text(Session& s, const JsonValue& args) {
  PictureTexts t{optional_text(args, "text"), optional_text(args, "title"), arg_bool(args, "decorative")};
  if (!t.text && !t.title && !t.decorative) {
    return std::unexpected(SessionError::bad_params("`text`, `title` or `decorative` is required"));
  }
  return s.edit_primary_object([&](InlineObject& obj) { picture_apply_texts(obj, t); });
}

CommandResult picture_alt_text(Session& s, const JsonValue& args) {
  // A picture needs `text` itself, while object_alt_text is content with a title or the flag
  // alone.
  if (!optional_text(args, "text")) return std::unexpected(SessionError::bad_params("`text` (string) is required"));
  return object_alt_text(s, args);
}

CommandResult picture_reset(Session& s, const JsonValue&) {
  auto primary = s.primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture"));
  const auto* img = primary->object.as<InlineObject::Image>();
  if (!img) return std::unexpected(SessionError::not_available("not a picture"));
  std::string target = img->media;
  // A picture without an entry is its own original, so in that case only the crop is reset. The
  // size stays in both cases.
  if (auto it = s.state().picture_originals.find(target); it != s.state().picture_originals.end()) target = it->second;
  return s.edit_primary_object([&](InlineObject& obj) {
    if (auto* o = obj.as<InlineObject::Image>()) {
      o->media = target;
      o->crop = {};
    }
  });
}

CommandResult picture_change(Session& s, const JsonValue& args) {
  std::vector<std::uint8_t> bytes;
  // `data` wins when both are given; `path` is then not read.
  if (auto data = optional_text(args, "data")) {
    auto decoded = formats::decode_base64_payload(*data);
    if (!decoded) return std::unexpected(SessionError::bad_params("bad base64"));
    bytes = std::move(*decoded);
  } else if (auto path = optional_text(args, "path")) {
    auto read = read_file_bytes(*path);
    if (!read) return std::unexpected(SessionError::failed(read.error()));
    bytes.assign(read->begin(), read->end());
  } else {
    return std::unexpected(SessionError::bad_params("`path` or `data` required"));
  }
  // The bytes must yield an image size before they are added, so a file that isn't a picture
  // doesn't enter the document's media.
  if (!picture_bytes_natural_size(bytes)) return std::unexpected(SessionError::failed("not a supported image"));
  // The extension comes from the bytes, not from the path, and must be found before the move below
  // gives them away.
  const std::string_view ext = picture_extension_for_bytes(bytes);
  const std::string name = s.state().document.add_media(std::move(bytes), ext);
  return s.edit_primary_object([&](InlineObject& obj) {
    // Only the media name changes, so the new picture takes over the size and crop of the old one.
    if (auto* o = obj.as<InlineObject::Image>()) o->media = name;
  });
}

}  // namespace tavix::word::objects_cmd
