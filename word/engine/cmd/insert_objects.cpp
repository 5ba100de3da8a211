// The illustrations of the insert family: pictures from a file or from
// base64 bytes, icons of the built-in library drawn as pictures, shapes and
// text boxes. A picture or icon command without what it needs asks the
// editor for its dialog instead.
#include "word/engine/detail/insert_objects.h"

#include <algorithm>
#include <cmath>

#include "word/doc/drawing.h"
#include "word/engine/detail/objects.h"
#include "word/engine/detail/objects_commands.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/formats/file_access.h"
#include "word/render/icons.h"
#include "word/render/render.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Upper limit in points for the side of an inserted icon: 1584 pt is 22 inches.
constexpr float kInsertMaxMetafileSide = 1584.0f;
// Floor for the measured text width. insert_picture_bytes scales wide pictures down to that width,
// so margins that eat up the page must not give it zero or a negative number.
constexpr float kInsertMinTextWidth = 18.0f;
constexpr Rgb kInsertShapeFill{0x15, 0x60, 0x82};
constexpr Rgb kInsertShapeStroke{0x0E, 0x40, 0x5A};

// A picture's own size and the file extension its bytes call for, which add_media receives along
// with the bytes.
struct InsertNatural {
  float w = 0, h = 0;
  std::string_view ext;
};

// Tries the raster formats first and the metafiles only when that fails. An empty result means
// neither reader recognised the bytes, and insert_picture_bytes turns it into the unsupported
// image error.
std::optional<InsertNatural> insert_natural_size(std::span<const std::uint8_t> bytes) {
  if (auto raster = picture_bytes_natural_size(bytes)) {
    return InsertNatural{raster->first, raster->second, picture_extension_for_bytes(bytes)};
  }
  const auto info = render::metafile_picture_info(bytes);
  if (!info) return std::nullopt;
  // Any metafile kind other than "emf" is stored as "wmf".
  return InsertNatural{info->width, info->height, info->kind == "emf" ? "emf" : "wmf"};
}

// Width between the margins of the first section, less the gutter. With no section to measure it
// answers 468 pt, which is a 612 pt page with 72 pt margins on both sides.
float insert_text_width(const Document& doc) {
  const std::vector<SectionBreak> breaks = doc.section_breaks();
  if (breaks.empty()) return 468.0f;
  const SectionProps& p = breaks.front().props;
  return std::max(p.page_w - p.margin_left - p.margin_right - p.gutter, kInsertMinTextWidth);
}

// A finite number as a 32-bit float, else none.
std::optional<float> insert_length(const JsonValue& args, std::string_view key) { return arg_points(args, key); }

// Collects the bytes from `data` or, failing that, from `path`, and leaves decoding, scaling and
// placing to insert_picture_bytes. `data` wins when both are strings, and a value that isn't a
// string counts as not given.
Result insert_picture(Session& s, const JsonValue& args) {
  std::vector<std::uint8_t> bytes;
  if (const JsonValue& data = arg(args, "data"); data.is_string()) {
    auto decoded = decode_base64_lenient(data.get_ref<const std::string&>());
    if (!decoded) return std::unexpected(SessionError::bad_params("bad base64 data"));
    bytes = std::move(*decoded);
  } else if (const JsonValue& path = arg(args, "path"); path.is_string()) {
    // One byte past the limit is enough to refuse a larger file, so a huge
    // file is never read whole.
    auto read = read_file_head(path.get_ref<const std::string&>(), kInsertMaxPictureBytes + 1);
    if (!read) return std::unexpected(SessionError::failed(read.error()));
    // A file above the limit arrives here cut to limit + 1 bytes. That is still over the limit, so
    // insert_picture_bytes refuses it instead of storing a truncated picture.
    bytes.assign(read->begin(), read->end());
  } else {
    // Neither source was given: the document stays as it is, the dialog request is queued, and the
    // command still succeeds with the current selection.
    s.state().ui_requests.push_back(JsonValue{{"open", "insertPicture"}});
    return s.selection_value();
  }
  // Without `width` the picture starts from its natural size.
  return insert_picture_bytes(s, std::move(bytes), insert_length(args, "width"),
                              optional_text(args, "alt").value_or(""));
}

JsonValue insert_icon_entries(const std::vector<const render::IconDef*>& icons) {
  JsonValue out = JsonValue::array();
  for (const render::IconDef* icon : icons) {
    JsonValue keywords = JsonValue::array();
    for (std::string_view k : icon->keywords) keywords.push_back(std::string(k));
    out.push_back(JsonValue{{"id", std::string(icon->id)},
                            {"name", std::string(icon->label)},
                            {"category", std::string(render::icon_category_name(icon->category))},
                            {"keywords", std::move(keywords)}});
  }
  return out;
}

// Works in two ways. Without a string `id` it searches the library by `query` and `category` and
// returns the matches; with one it draws the icon to a PNG and inserts it through
// insert_picture_bytes, so an icon ends up as an ordinary picture in the document.
Result insert_icon(Session& s, const JsonValue& args) {
  const JsonValue& id_arg = arg(args, "id");
  if (!id_arg.is_string()) {
    std::optional<render::IconCategory> category;
    if (auto name = optional_text(args, "category")) category = render::icon_category_from_name(*name);
    const std::string query = optional_text(args, "query").value_or("");
    const JsonValue icons = insert_icon_entries(render::search_icons(query, category));
    s.state().ui_requests.push_back(JsonValue{{"open", "icons"}});
    // Listing leaves the document alone, and this flag records that for the run.
    s.state().changed_nothing = true;
    return JsonValue{{"icons", icons}};
  }
  const std::string& given = id_arg.get_ref<const std::string&>();
  // Spaces around the id are ignored for the lookup, while the error below quotes the id exactly
  // as it was given, escaped as a JSON string.
  const render::IconDef* icon = render::icon_by_id(trim_unicode_space(given));
  if (!icon) {
    return std::unexpected(
        SessionError::bad_params("no icon " + JsonValue(given).dump() + " (insert.icon without an id lists them)"));
  }
  Rgb colour{0, 0, 0};
  // A missing colour means black, but a colour that can't be parsed is refused before anything is
  // drawn.
  if (auto text = optional_text(args, "color")) {
    auto parsed = Rgb::parse_hex(*text);
    if (!parsed) return std::unexpected(SessionError::bad_params("bad color " + *text + ": use RRGGBB"));
    colour = *parsed;
  }
  const float size = std::clamp(insert_length(args, "size").value_or(72.0f), 4.0f, kInsertMaxMetafileSide);
  // Draws at 300 pixels per inch within 64 to 1024 pixels. The default 72 pt gives 300 pixels; 4
  // pt would give 17 and is raised to 64; anything above about 245 pt stays at 1024.
  const auto pixels = static_cast<std::uint32_t>(std::clamp(std::round(300.0 * size / 72.0), 64.0, 1024.0));
  // Red goes in the lowest byte and blue in the third, so RRGGBB 156082 becomes 0x826015.
  const std::uint32_t packed = colour.r | (std::uint32_t{colour.g} << 8) | (std::uint32_t{colour.b} << 16);
  std::vector<std::uint8_t> png = render::pixmap_to_png(render::render_icon(*icon, pixels, packed));
  if (png.empty()) return std::unexpected(SessionError::failed("couldn't draw the icon"));
  // The size is passed as the wanted width, which makes the result independent of the pixel count
  // chosen above. The label becomes the alternative text.
  auto done = insert_picture_bytes(s, std::move(png), size, std::string(icon->label));
  // Leave on failure first: the icon id can only be added to a result that exists.
  if (!done) return done;
  (*done)["icon"] = std::string(icon->id);
  return done;
}

// Builds the shape from the arguments, offers it to a selected canvas, and otherwise inserts it at
// the end of the selection. Selected text is kept, unlike in insert_picture_bytes, which deletes
// it.
Result insert_shape(Session& s, const JsonValue& args) {
  ShapeKind kind = ShapeKind::Rectangle;
  if (const JsonValue& k = arg(args, "kind"); !k.is_null()) {
    auto read = objects_cmd::enum_arg<ShapeKind>(k);
    if (!read) return std::unexpected(read.error());
    kind = *read;
  }
  // Connectors and plain lines get no default fill. A connector may also have height 0, so that it
  // can run level; every other kind is at least 1 pt high.
  const bool connector =
      kind == ShapeKind::StraightConnector || kind == ShapeKind::ElbowConnector || kind == ShapeKind::CurvedConnector;
  const bool line = kind == ShapeKind::Line;
  InlineObject::Shape shape;
  shape.kind = kind;
  shape.w = std::clamp(insert_length(args, "width").value_or(108.0f), 4.0f, 2000.0f);
  shape.h = std::clamp(insert_length(args, "height").value_or(line ? 1.0f : 72.0f), connector ? 0.0f : 1.0f, 2000.0f);
  // Text that isn't a valid colour is no error here: a bad fill leaves the shape unfilled, and a
  // bad stroke below falls back to the default stroke.
  if (auto fill = optional_text(args, "fill")) shape.fill = Rgb::parse_hex(*fill);
  else if (!line && !connector) shape.fill = kInsertShapeFill;
  std::optional<Rgb> stroke;
  if (auto text = optional_text(args, "stroke")) stroke = Rgb::parse_hex(*text);
  shape.stroke = stroke.value_or(kInsertShapeStroke);
  shape.stroke_width = 1.0f;
  if (auto arrow = optional_text(args, "arrow")) {
    const bool start = *arrow == "start" || *arrow == "both";
    const bool end = *arrow == "end" || *arrow == "both";
    if (!start && !end && *arrow != "none") {
      return std::unexpected(SessionError::bad_params("`arrow`: none, start, end or both, not `" + *arrow + "`"));
    }
    // The extra record is made only when an end has an arrowhead, so "none" leaves the shape the
    // same as no `arrow` at all.
    if (start || end) {
      shape.extra = Boxed<ShapeExtra>::make();
      shape.extra->arrow_start = start;
      shape.extra->arrow_end = end;
    }
  }
  // A selected drawing canvas takes the shape as a member.
  auto taken = s.insert_into_selected_canvas(InlineObject(shape));
  if (!taken) return std::unexpected(taken.error());
  // An empty inner value means no canvas took the shape, and insertion goes on in the text. That
  // is why the canvas was handed a copy: the shape is still needed below.
  if (*taken) return s.selection_value();
  const Pos end = s.state().selection.ordered().second;
  const CharProps props = s.caret_char_props();
  auto after = s.state().document.insert_object(end, InlineObject(std::move(shape)), props);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  // The selection spans the new object, so it is left selected.
  s.state().selection = Selection{end, *after};
  return s.selection_value();
}

// Creates the box's story first, then places the shape that refers to it, and finally moves the
// caret into the story. The caller gets the story's part number back.
Result insert_text_box(Session& s, const JsonValue& args) {
  const std::string text = optional_text(args, "text").value_or("");
  const float w = std::clamp(insert_length(args, "width").value_or(144.0f), 18.0f, 2000.0f);
  const float h = std::clamp(insert_length(args, "height").value_or(72.0f), 18.0f, 2000.0f);
  auto made = new_text_box_shape(s, Paragraph::from_text(text, CharProps{}), w, h);
  if (!made) return std::unexpected(made.error());
  InlineObject::Shape& shape = *made;
  // Read before the shape is moved into the document below, because the caret and the result both
  // need it.
  const std::uint32_t part = *shape.story;
  shape.fill = Rgb{0xFF, 0xFF, 0xFF};
  shape.stroke = Rgb{0, 0, 0};
  shape.stroke_width = 0.75f;
  auto taken = s.insert_into_selected_canvas(InlineObject(shape));
  if (!taken) return std::unexpected(taken.error());
  if (!*taken) {
    if (auto put = put_object_in_selection(s, InlineObject(std::move(shape))); !put) {
      return std::unexpected(put.error());
    }
  }
  s.state().selection = Selection::collapsed_at(s.state().document.story_end(StoryRef::of_part(part)));
  return JsonValue{{"story", part}};
}

}  // namespace

// The text goes into a part of its own, and the shape holds only that part's number. The part
// therefore has to exist before the shape is filled in. Colours and placement are left to the
// caller.
std::expected<InlineObject::Shape, SessionError> new_text_box_shape(Session& s, Paragraph para, float w, float h) {
  BlockList blocks;
  blocks.push_back(Block::shared(std::move(para)));
  auto part = s.state().document.add_part(PartKind::textBox, std::move(blocks));
  if (!part) return std::unexpected(SessionError::from_edit(part.error()));
  InlineObject::Shape shape;
  shape.kind = ShapeKind::TextBox;
  shape.w = w;
  shape.h = h;
  shape.story = *part;
  return shape;
}

// The common end of the picture and icon commands: checks the bytes, stores them as media, works
// out the size, then places the image in a selected canvas or in the text. Both checks come before
// add_media, so refused bytes never enter the document.
CommandResult insert_picture_bytes(Session& s, std::vector<std::uint8_t> bytes, std::optional<float> width,
                                   std::string alt) {
  if (bytes.size() > kInsertMaxPictureBytes) return std::unexpected(SessionError::failed("image is larger than 200 MB"));
  const auto natural = insert_natural_size(bytes);
  if (!natural) return std::unexpected(SessionError::failed("not a supported image (PNG, JPEG, GIF, WebP, BMP, WMF, EMF)"));
  const std::string media = s.state().document.add_media(std::move(bytes), natural->ext);
  float w = natural->w, h = natural->h;
  if (width) {
    // Scales both sides by one factor to keep the proportions: 200 × 100 with a width of 300 gives
    // 1.5, hence 300 × 150. The lower bound of 1 on the natural width prevents a division by zero.
    const float factor = std::max(*width, 4.0f) / std::max(w, 1.0f);
    w *= factor;
    h *= factor;
  }
  if (const float text_width = insert_text_width(s.state().document); text_width < w) {
    // The height must be computed while w still holds the old width. A 936 × 400 picture in 468 pt
    // of text becomes 468 × 200.
    h = text_width / w * h;
    w = text_width;
  }
  InlineObject::Image image;
  image.media = media;
  image.w = w;
  image.h = h;
  image.alt = std::move(alt);
  auto taken = s.insert_into_selected_canvas(InlineObject(image));
  if (!taken) return std::unexpected(taken.error());
  // A canvas member is reported by its place in the canvas instead of by width and height.
  if (*taken) return JsonValue{{"media", media}, {"canvasMember", **taken}};
  // Taken before the selection is deleted, so the picture gets the character properties in force
  // while the replaced text was still there.
  const CharProps props = s.caret_char_props();
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  auto after = s.state().document.insert_object(*at, InlineObject(std::move(image)), props);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  s.state().selection = Selection::collapsed_at(*after);
  return JsonValue{{"media", media}, {"width", w}, {"height", h}};
}

// Returns the reason the command is unavailable, or nothing when it can run. Only the story
// holding the selection's focus is looked at.
std::optional<std::string_view> text_box_availability(const Session& s) {
  if (in_text_box(s.state().document, s.state().selection.focus.story)) return "text boxes can't go inside a text box";
  return std::nullopt;
}

// The nullptr entries have no availability check; only the text box has one, because it can't be
// nested.
void register_insert_object_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kIllustrations = "Insert › Illustrations";
  out.push_back({"insert.picture", "Pictures", kIllustrations, "",
                 R"({"path"?: string, "data"?: base64, "width"?: pt, "alt"?: string})", nullptr, insert_picture, true});
  out.push_back({"insert.icon", "Icons", kIllustrations, "",
                 R"({"id"?: string (omit to list the library), "color"?: "RRGGBB", "size"?: pt, "query"?: string, "category"?: string})",
                 nullptr, insert_icon, true});
  out.push_back({"insert.shape", "Shapes", kIllustrations, "",
                 R"({"kind": "rectangle|roundedRectangle|ellipse|triangle|diamond|line|arrow|star|heart|straightConnector|elbowConnector|curvedConnector", "width"?: pt, "height"?: pt, "fill"?: "RRGGBB", "stroke"?: "RRGGBB", "arrow"?: "none"|"start"|"end"|"both" (lines and connectors; glue a connector's ends with shape.connect)})",
                 nullptr, insert_shape, true});
  out.push_back({"insert.textBox", "Text Box", "Insert › Text", "", R"({"text"?: string, "width"?: pt, "height"?: pt})",
                 text_box_availability, insert_text_box, true});
}

}  // namespace tavix::word
