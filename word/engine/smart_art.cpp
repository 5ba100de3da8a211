/*
 * Turns JSON arguments into checked SmartArt values and builds the diagram graphics drawn from
 * them. The argument parsers report unusable input as an error, while a null layout, colour choice
 * or index succeeds with an empty optional, so callers have two layers to test. A built graphic
 * carries both its drawing and the spec behind it, which is what lets it be refreshed with other
 * theme colours and lets the session hand the spec back for editing.
 */
#include "word/engine/detail/smart_art.h"

#include <algorithm>

#include "word/doc/links.h"
#include "word/docx/graphic_drawing.h"
#include "word/engine/detail/objects.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// Clamps in 64 bits before narrowing, since a plain cast would turn 256 into level 0. A value that
// `count_value` can't read also becomes level 0 instead of a fault.
std::uint8_t smart_art_level_value(const JsonValue& v) {
  const std::optional<std::uint64_t> n = count_value(v);
  return static_cast<std::uint8_t>(std::min<std::uint64_t>(n.value_or(0), SMART_ART_MAX_LEVEL));
}

std::string smart_art_json_text(const JsonValue& v) {
  if (v.is_null()) return {};
  if (v.is_string()) return clean_smart_art_text(v.get_ref<const std::string&>());
  // Numbers, booleans and nested values become compact JSON text, so 12 reads "12". The `replace`
  // handler matters because the default one throws on invalid UTF-8.
  return clean_smart_art_text(v.dump(-1, ' ', false, JsonValue::error_handler_t::replace));
}

SessionError smart_art_items_error() {
  return SessionError::bad_params("`items`: " + std::string(kSmartArtItemsShape));
}

}  // namespace

std::expected<std::vector<SmartArtItem>, std::string> smartart_items_from_json(const JsonValue& elements,
                                                                               std::size_t most) {
  return read_array_prefix<SmartArtItem, std::string>(
      elements, most, [](const JsonValue& e) -> std::expected<SmartArtItem, std::string> {
        SmartArtItem item;
        if (e.is_string()) {
          const std::string& text = e.get_ref<const std::string&>();
          // Leading tabs set the level, so "\t\tPlan" asks for level 2. In an empty or all-tab
          // string the search finds nothing and returns `npos`, which the `min` turns into the
          // string's length.
          const std::size_t tabs = std::min(text.find_first_not_of('\t'), text.size());
          item.level = static_cast<std::uint8_t>(std::min<std::size_t>(tabs, SMART_ART_MAX_LEVEL));
          item.text = clean_smart_art_text(text);
        } else if (e.is_object()) {
          // Both keys are optional: a missing one leaves the item's default in place, and other
          // keys are ignored.
          if (auto it = e.find("text"); it != e.end()) item.text = smart_art_json_text(*it);
          if (auto it = e.find("level"); it != e.end()) item.level = smart_art_level_value(*it);
        } else {
          return std::unexpected("`items`: " + std::string(kSmartArtItemsShape));
        }
        return item;
      });
}

std::expected<std::vector<SmartArtItem>, SessionError> parse_smart_art_items_arg(const JsonValue& value) {
  if (!value.is_array()) return std::unexpected(smart_art_items_error());
  auto items = smartart_items_from_json(value, SMART_ART_MAX_ITEMS);
  if (!items) return std::unexpected(SessionError::bad_params(items.error()));
  // A diagram argument must yield an item, so an empty array is refused here even though it has
  // the right type.
  if (items->empty()) return std::unexpected(SessionError::bad_params("`items` needs at least one item"));
  return std::move(*items);
}

// A named choice of a diagram: none when `v` is null, else one of the names
// `parse` knows; the faults list the names.
template <class Choice>
std::expected<std::optional<Choice>, SessionError> smart_art_choice_arg(const JsonValue& v,
                                                                        std::optional<Choice> (*parse)(std::string_view),
                                                                        std::string_view key, std::string_view what,
                                                                        std::string_view names) {
  // Null counts as "not chosen" and succeeds; only a wrong type or an unknown name is a fault.
  if (v.is_null()) return std::optional<Choice>();
  if (!v.is_string()) {
    return std::unexpected(SessionError::bad_params("`" + std::string(key) + "`: " + std::string(names)));
  }
  const std::string& text = v.get_ref<const std::string&>();
  if (auto choice = parse(text)) return std::optional<Choice>(*choice);
  return std::unexpected(SessionError::bad_params("unknown " + std::string(what) + " `" + clean_smart_art_text(text) +
                                                  "`: " + std::string(names)));
}

std::expected<std::optional<SmartArtLayout>, SessionError> parse_smart_art_layout_arg(const JsonValue& args) {
  return smart_art_choice_arg(arg(args, "layout"), parse_smart_art_layout, "layout", "layout", kSmartArtLayoutList);
}

std::expected<std::optional<SmartArtColors>, SessionError> parse_smart_art_colors_arg(const JsonValue& args) {
  // The key's presence decides, not its value: with `{"variant": null, "colors": "x"}` the null
  // wins and no colours are chosen. Faults name `variant` whichever key was read.
  const bool has_variant = args.is_object() && args.contains("variant");
  return smart_art_choice_arg(arg(args, has_variant ? "variant" : "colors"), parse_smart_art_colors, "variant",
                              "colours", kSmartArtColorList);
}

std::expected<std::optional<std::size_t>, SessionError> parse_smart_art_index_arg(const JsonValue& args,
                                                                                  std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (v.is_null()) return std::optional<std::size_t>();
  const std::optional<std::uint64_t> n = count_value(v);
  if (!n) {
    return std::unexpected(SessionError::bad_params("`" + std::string(key) + "`: an item index (0 is the first)"));
  }
  // The cap only matters where `size_t` is narrower than 64 bits. The index isn't compared with
  // the number of items here, so that check is left to the caller.
  return std::optional<std::size_t>(static_cast<std::size_t>(std::min<std::uint64_t>(*n, SIZE_MAX)));
}

Graphic build_smart_art_graphic(SmartArtSpec spec, std::span<const Rgb> theme_colors, float w, float h) {
  Graphic g;
  g.kind = GraphicKind::Diagram;
  g.w = w;
  g.h = h;
  // The drawing must be made before the next line moves `spec` away.
  g.items = smart_art_drawing(spec, theme_colors, w, h);
  g.smart_art = SharedBox<SmartArtSpec>::make(std::move(spec));
  return g;
}

void refresh_smart_art_graphic(InlineObject& object, std::span<const Rgb> theme_colors) {
  refresh_graphic_from(object, &Graphic::smart_art, theme_colors, build_smart_art_graphic);
}

std::optional<std::string_view> smart_art_selection_available(const Session& s) {
  return editable_graphic_available(
      s, &Graphic::smart_art, GraphicKind::Diagram, "select a SmartArt graphic first",
      "this SmartArt was made in another program: Pennavelo shows it but can't edit it");
}

SharedBox<SmartArtSpec> Session::selected_smart_art() const {
  const auto g = selected_graphic(*this);
  // Guards two cases, no selected graphic and a selection without graphic data; both give an empty
  // box.
  if (!g || !g->graphic) return {};
  return g->graphic->smart_art;
}

}  // namespace tavix::word
