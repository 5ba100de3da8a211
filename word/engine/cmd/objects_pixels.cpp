// The picture commands that compute new pixels: colour modes, icon colour,
// transparency, background removal, corrections, artistic effects, styles,
// borders and compression. Each decodes picture bytes, changes the pixels,
// stores a new PNG and points the picture at it; the session remembers the
// original each derived picture was first made from, and the look (base,
// effect, style, border) of those made by effects, styles and borders, so
// that a new edit starts again from a clean picture.
#include <algorithm>
#include <cmath>

#include "word/engine/detail/objects_commands.h"
#include "word/engine/params.h"
#include "word/engine/detail/pictures.h"

namespace tavix::word::objects_cmd {

namespace {

// Returns a copy of the name, which stays usable after the picture is pointed at other media.
std::expected<std::string, SessionError> pixels_current_media(const Session& s) {
  auto primary = s.primary_selected_object();
  if (!primary) return std::unexpected(SessionError::not_available("no picture"));
  const auto* img = primary->object.as<InlineObject::Image>();
  if (!img) return std::unexpected(SessionError::not_available("not a picture"));
  return img->media;
}

// A picture with no entry was not derived and is its own original. One lookup is enough, because
// pixels_store records the first original and not the picture one step back.
std::string pixels_original_of(const Session& s, const std::string& media) {
  auto it = s.state().picture_originals.find(media);
  return it != s.state().picture_originals.end() ? it->second : media;
}

std::expected<PictureImage, SessionError> pixels_decode(const Session& s, const std::string& name) {
  auto it = s.state().document.media.find(name);
  // An entry can exist with a null pointer, so both cases are ruled out before the data is read.
  if (it == s.state().document.media.end() || !it->second) return std::unexpected(SessionError::failed("picture data missing"));
  auto image = decode_picture_for_edit(*it->second);
  if (!image) return std::unexpected(SessionError::failed(image.error()));
  return std::move(*image);
}

// Steps 7 to 11: encode, store, remember the original, point the picture
// at the new media. Answers {"object"} and the new media name.
std::expected<std::pair<JsonValue, std::string>, SessionError> pixels_store(Session& s, const PictureImage& image,
                                                                             const std::string& start) {
  auto png = encode_picture_png(image);
  if (!png) return std::unexpected(SessionError::failed(png.error()));
  const std::string name = s.state().document.add_media(std::move(*png), "png");
  std::string original;
  // The original is sought from the start picture, then from the selected one. If B was made from
  // A and the edit starts again at A, then A has no entry, but the selected B leads back to A.
  if (auto it = s.state().picture_originals.find(start); it != s.state().picture_originals.end()) {
    original = it->second;
  } else if (auto media = pixels_current_media(s)) {
    original = pixels_original_of(s, *media);
  } else {
    original = start;
  }
  // try_emplace leaves an existing entry alone, so a name that comes back a second time keeps its
  // first original.
  s.state().picture_originals.try_emplace(name, original);
  // The picture is switched only now, because the search for the original above needs the name it
  // had before.
  auto done = s.edit_primary_object([&](InlineObject& obj) {
    if (auto* img = obj.as<InlineObject::Image>()) img->media = name;
  });
  if (!done) return std::unexpected(done.error());
  return std::pair{std::move(*done), name};
}

// `from_original` decides whether edits add up. When true, the change is made on the original
// pixels and replaces earlier pixel edits; when false, it is made on the present pixels and keeps
// them.
CommandResult pixels_run(Session& s, bool from_original, const std::function<void(PictureImage&)>& change) {
  auto media = pixels_current_media(s);
  if (!media) return std::unexpected(media.error());
  const std::string start = from_original ? pixels_original_of(s, *media) : *media;
  auto image = pixels_decode(s, start);
  if (!image) return std::unexpected(image.error());
  change(*image);
  auto stored = pixels_store(s, *image, start);
  if (!stored) return std::unexpected(stored.error());
  return std::move(stored->first);
}

// The look a picture carries: the stored one while it still counts, else
// an empty look over the picture itself.
PictureLook pixels_look_of(const Session& s, const std::string& media) {
  if (auto it = s.state().picture_looks.find(media); it != s.state().picture_looks.end()) {
    auto stored = s.state().document.media.find(media);
    // The look counts only while the name holds the very data it was saved with. The pointers are
    // compared, so other data put under the same name makes the look void.
    if (stored != s.state().document.media.end() && stored->second && stored->second == it->second.source) return it->second;
  }
  // The picture itself becomes the base, so pixel edits already in it count as the clean start of
  // the new look.
  return PictureLook{media, std::nullopt, std::nullopt, std::nullopt, nullptr};
}

// Changes the description of the look, then draws all of it again from the base in a fixed order:
// effect, style, border. A new effect therefore doesn't run over a border drawn earlier.
CommandResult pixels_render_look(Session& s, const std::function<void(PictureLook&)>& change, bool may_restore) {
  auto media = pixels_current_media(s);
  if (!media) return std::unexpected(media.error());
  PictureLook look = pixels_look_of(s, *media);
  // This look is a copy, so a failure further down leaves the saved one as it was.
  change(look);
  // With nothing left to draw, the picture goes back to its base and no new PNG is made. Only
  // picture_effects asks for this, since the other two callers always set a layer.
  if (may_restore && !look.effect && !look.style && !look.border) {
    const std::string base = look.base;
    return s.edit_primary_object([&](InlineObject& obj) {
      if (auto* img = obj.as<InlineObject::Image>()) img->media = base;
    });
  }
  auto image = pixels_decode(s, look.base);
  if (!image) return std::unexpected(image.error());
  if (look.effect) apply_picture_effect(*image, *look.effect);
  if (look.style) apply_picture_style(*image, *look.style);
  if (look.border) frame_picture(*image, look.border->width, look.border->color);
  auto stored = pixels_store(s, *image, look.base);
  if (!stored) return std::unexpected(stored.error());
  // The source can be taken only after storing: it must be the pointer the document holds under
  // the new name, which pixels_look_of compares later.
  look.source = s.state().document.media.at(stored->second);
  s.state().picture_looks.insert_or_assign(stored->second, std::move(look));
  return std::move(stored->first);
}

float pixels_number(const JsonValue& args, std::string_view key, float fallback) {
  return arg_points(args, key).value_or(fallback);
}

// A JSON number finite and not negative, its integer part; none otherwise.
std::optional<std::uint64_t> pixels_count(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < 0) return std::nullopt;
  return count_value(v);
}

}  // namespace

CommandResult picture_color(Session& s, const JsonValue& args) {
  const PictureColorMode mode = picture_color_mode(optional_text(args, "mode").value_or("grayscale"));
  // A percentage becomes a factor: 50 gives 0.5, and the default of 100 gives 1.
  const float saturation = pixels_number(args, "saturation", 100) / 100;
  // Starting from the original lets a later mode have the colours back that grayscale took away.
  return pixels_run(s, true, [&](PictureImage& image) { recolor_picture(image, mode, saturation); });
}

CommandResult picture_icon_color(Session& s, const JsonValue& args) {
  auto text = optional_text(args, "color");
  // A missing colour and one that can't be parsed both end as no value and get the same error.
  const auto color = text ? Rgb::parse_hex(*text) : std::nullopt;
  if (!color) return std::unexpected(SessionError::bad_params("`color` (RRGGBB) is required"));
  // Works on the present pixels, so earlier edits stay in the picture.
  return pixels_run(s, false, [&](PictureImage& image) { icon_color_picture(image, *color); });
}

CommandResult picture_set_transparency(Session& s, const JsonValue& args) {
  const float percent = std::clamp(pixels_number(args, "percent", 50), 0.0f, 100.0f);
  // Repeated calls don't add up, as each starts from the original: 50 and then 30 leaves 30
  // percent.
  return pixels_run(s, true, [&](PictureImage& image) { picture_transparency(image, percent); });
}

CommandResult picture_remove_background(Session& s, const JsonValue& args) {
  const float tolerance = pixels_number(args, "tolerance", 30);
  // Runs on the present pixels, so a second call goes on from what the first one left.
  return pixels_run(s, false, [&](PictureImage& image) { remove_picture_background(image, tolerance); });
}

CommandResult picture_corrections(Session& s, const JsonValue& args) {
  const float b = pixels_number(args, "brightness", 0), c = pixels_number(args, "contrast", 0),
              sh = pixels_number(args, "sharpen", 0);
  // The three values are applied together to the original, so one left out goes back to 0 and
  // doesn't keep its earlier setting.
  return pixels_run(s, true, [&](PictureImage& image) { correct_picture(image, b, c, sh); });
}

CommandResult picture_effects(Session& s, const JsonValue& args) {
  const std::string effect = optional_text(args, "effect").value_or("blur");
  return pixels_render_look(
      s,
      [&](PictureLook& look) {
        // `none` drops only the effect. A style or border in the look is drawn again without it,
        // and only an otherwise empty look brings the base back.
        if (effect == "none") {
          look.effect.reset();
        } else {
          look.effect = effect;
        }
      },
      true);
}

CommandResult picture_style(Session& s, const JsonValue& args) {
  const std::string style = optional_text(args, "style").value_or("simpleFrame");
  return pixels_render_look(
      s,
      [&](PictureLook& look) {
        look.style = style;
        // A style takes the place of an earlier border, while picture_border leaves the style in
        // the look and is drawn after it.
        look.border.reset();
      },
      false);
}

CommandResult picture_border(Session& s, const JsonValue& args) {
  PictureBorder border;
  // A colour that can't be parsed falls back to a default Rgb, while an absent one keeps the
  // default of PictureBorder.
  if (auto text = optional_text(args, "color")) border.color = Rgb::parse_hex(*text).value_or(Rgb{});
  // A width of 0 becomes 1 and 500 becomes 200. Clamping in 64 bits comes before the cast, so a
  // huge number can't wrap to a small one.
  if (auto w = pixels_count(args, "width")) border.width = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*w, 1, 200));
  return pixels_render_look(s, [&](PictureLook& look) { look.border = border; }, false);
}

CommandResult picture_compress(Session& s, const JsonValue& args) {
  std::uint32_t max_side = 1600;
  // 10 is raised to 32 and 50000 lowered to 20000; without a usable number 1600 stands.
  if (auto n = pixels_count(args, "maxPixels")) max_side = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, 32, 20000));
  return pixels_run(s, false, [&](PictureImage& image) { compress_picture(image, max_side); });
}

}  // namespace tavix::word::objects_cmd
