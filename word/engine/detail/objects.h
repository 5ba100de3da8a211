// The object selection: which drawing objects (pictures, charts and
// diagrams, shapes and text boxes, groups and drawing canvases) the object
// commands act on, the Selection Pane list of the body's objects, and the
// natural size of a picture's media.
//
// A drawing object stands in its paragraph as one U+FFFC marker (three
// bytes); its position is the `Pos` of that marker. An object record hands
// out the position with a copy of the object: commands change the document
// through the position, never through the copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "word/doc/document.h"
#include "word/doc/drawing.h"
#include "word/engine/command.h"
#include "word/engine/drawing_objects.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// A border drawn around a picture's pixels.
struct PictureBorder {
  Rgb color;
  std::uint32_t width = 4;  // pixels, 1..200
  friend bool operator==(const PictureBorder&, const PictureBorder&) = default;
};

// How a picture made by an artistic effect, a style or a border was made:
// from `base`, with these three applied. It counts only while the media
// store still holds the very bytes `source` under its name.
struct PictureLook {
  std::string base;
  std::optional<std::string> effect;
  std::optional<std::string> style;
  std::optional<PictureBorder> border;
  MediaBytes source;
};

// Bounds of a drawing object in points: its offset either way from where it
// is anchored, and its width and height.
inline constexpr float kObjectMaxOffset = 4000;
inline constexpr float kObjectMaxSide = 4000;
// The bytes of an object's U+FFFC marker in its paragraph.
inline constexpr std::uint64_t kObjectMarkerBytes = OBJECT_MARKER.size();

class Session;

// Replaces the selection by an object in the caret's format: the object's
// position and the position after it.
std::expected<std::pair<Pos, Pos>, SessionError> put_object_in_selection(Session& s, InlineObject object);

// The graphic (chart, diagram, ink drawing) that is the primary selected
// object, as a copy; none when that object is no graphic.
std::optional<InlineObject::Graphic> selected_graphic(const Session& s);

// Whether the primary selected object is a graphic that the commands of one
// kind (charts, SmartArt) edit through its `spec`: none when it is; `foreign`
// when it is a graphic of `kind` made in another program (it has no spec);
// `select` otherwise.
template <class Spec>
std::optional<std::string_view> editable_graphic_available(const Session& s, SharedBox<Spec> Graphic::*spec,
                                                           GraphicKind kind, std::string_view select,
                                                           std::string_view foreign) {
  const auto g = selected_graphic(s);
  if (!g || !g->graphic) return select;
  if ((*g->graphic).*spec) return std::nullopt;
  return g->graphic->kind == kind ? foreign : select;
}

// The drawing of a graphic object drawn again from its `spec` (its chart's
// or its SmartArt's) by `build(spec, theme_colors, width, height)`; other
// objects are left as they are.
template <class Spec, class Build>
void refresh_graphic_from(InlineObject& object, SharedBox<Spec> Graphic::*spec, std::span<const Rgb> theme_colors,
                          Build build) {
  auto* g = object.as<InlineObject::Graphic>();
  if (!g || !g->graphic || !((*g->graphic).*spec)) return;
  g->graphic = SharedBox<Graphic>::make(build(*((*g->graphic).*spec), theme_colors, g->w, g->h));
}

// The four kinds the object commands act on.
bool is_drawing_object(const InlineObject& obj);
// A group with a canvas style.
bool is_drawing_canvas(const InlineObject& obj);
// The text-box part `id`; none where the document has no such part or the
// part is another kind of story.
const Part* text_box_part(const Document& doc, std::uint32_t id);
// Whether a story is the text of a text box.
bool in_text_box(const Document& doc, StoryRef story);

// A command's answer about an object: {"object": its value}, or the
// failure to write it.
CommandResult object_result(const InlineObject& obj);

// The Selection Pane entry of one object: {"index", "kind", "name", "pos",
// "size", "hidden"}.
JsonValue selection_pane_entry(std::size_t index, const InlineObject& obj, const Pos& pos);

// Width and height in points of a picture file's pixels at 96 ppi; none for
// bytes whose header gives no size.
std::optional<std::pair<float, float>> picture_bytes_natural_size(std::span<const std::uint8_t> bytes);

// The file extension the first bytes of a picture call for ("png" when none
// is recognised).
std::string_view picture_extension_for_bytes(std::span<const std::uint8_t> bytes);

}  // namespace tavix::word
