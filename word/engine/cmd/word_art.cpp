// The WordArt family: a WordArt text box, the text effects of any text, and
// the text warp of a shape.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/text/utf8.h"
#include "word/doc/drawing.h"
#include "word/doc/wordart.h"
#include "word/engine/char_format.h"
#include "word/engine/command.h"
#include "word/engine/detail/insert_objects.h"
#include "word/engine/detail/objects.h"
#include "word/engine/detail/word_art.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/fonts/fontdb.h"

namespace tavix::word {

namespace {

// Makes new WordArt boxes and changes the text effects and warp of existing text and shapes.
// Insertion cleans the text, measures it to size the box, builds a bold centred paragraph with its
// effects and puts the shape in at the selection. The style, fill and outline commands only
// reshape their arguments and pass them to format_text_effects, which chooses between a whole text
// box and the selected characters. A warp belongs to the shape rather than to its text, so the
// transform command looks for the shape itself, from the selection or from the text box holding
// the focus.
constexpr std::string_view kWordArtPlaceholder = "Your text here";
// Counts decoded characters, not bytes; characters that are dropped do not use up the limit.
constexpr std::size_t kWordArtMaxChars = 1000;
constexpr float kWordArtSize = 36;
constexpr float kWordArtMinWidth = 72;
constexpr float kWordArtDefaultRoom = 468;
constexpr float kWordArtMargin = 24;
constexpr float kWordArtPlainHeight = 55.8f;
constexpr float kWordArtWarpHeight = 89.28f;
constexpr float kWordArtMinHeight = 18;
constexpr float kWordArtMaxHeight = 2000;

// Builds the box's text from the argument, falling back to the placeholder when it is not a string
// or holds nothing but white space after cleaning. Control characters vanish with nothing in their
// place, so an A and a B on two lines become "AB".
std::string word_art_clean_text(const JsonValue& args) {
  const JsonValue& given = arg(args, "text");
  if (!given.is_string()) return std::string(kWordArtPlaceholder);
  const std::string raw = given.get<std::string>();
  std::string out;
  std::size_t kept = 0;
  // Stops at the end of the input or at 1000 kept characters. The index moves by whole decoded
  // characters, so the limit does not cut a multi-byte one in half.
  for (std::size_t i = 0; i < raw.size() && kept < kWordArtMaxChars;) {
    const utf8::Decoded d = utf8::decode(raw, i);
    // Drops the C0 controls, DEL and the C1 controls; the bytes of everything else are copied
    // unchanged.
    if (!(d.code < 0x20 || (d.code >= 0x7F && d.code <= 0x9F))) {
      out.append(raw, i, d.length);
      ++kept;
    }
    i += d.length;
  }
  // Trimming serves only the test: spaces around real text stay in the result.
  if (trim_unicode_space(out).empty()) return std::string(kWordArtPlaceholder);
  return out;
}

// Gives the width between the margins of the first section: a page 612 wide with margins of 72 and
// no gutter leaves 468, the same as the default for a document that reports no section.
float word_art_room(const Document& doc) {
  const auto breaks = doc.section_breaks();
  if (breaks.empty()) return kWordArtDefaultRoom;
  const SectionProps& p = breaks.front().props;
  // std::clamp in insert_word_art needs an upper bound no less than its lower one. This floor of
  // 72 ensures that even when the margins take up the whole page.
  return std::max(p.page_w - p.margin_left - p.margin_right - p.gutter, kWordArtMinWidth);
}

// Estimates the width of the text on a single line by adding up the glyph advances in font units
// and scaling them to size 36. Ten glyphs of 500 units in a font with 1000 units per em give 5000
// × 36 / 1000 = 180, and the margin of 24 makes 204.
float word_art_natural_width(const Document& doc, std::string_view text) {
  const std::string font = doc.styles->default_chr.font.value_or(doc.settings.minor_font);
  const fonts::ResolvedFont r = fonts::resolve_font(font, true, false);
  // Without a face nothing can be measured; the margin alone is returned, and the caller's clamp
  // lifts it to the minimum of 72.
  if (!r.face) return kWordArtMargin;
  double advance = 0;
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    advance += r.face->glyph_advance(r.face->glyph_id(d.code));
    i += d.length;
  }
  // The lower bound of 1 prevents a division by zero for a face that reports no units per em.
  return float(advance * kWordArtSize / std::max(r.face->units_per_em, 1.0)) + kWordArtMargin;
}

// Has three outcomes: an error for an unknown preset, an empty optional for `none`, and a filled
// one for a known preset. Callers must test the outer result before they look at the inner one.
std::expected<std::optional<TextWarp>, SessionError> word_art_warp(const std::string& name) {
  if (name == "none") return std::optional<TextWarp>{};
  auto warp = TextWarp::from_preset(name);
  if (!warp) return std::unexpected(SessionError::bad_params("unknown text warp `" + name + "`"));
  return std::optional<TextWarp>{std::move(*warp)};
}

// Style and transform are both resolved before the shape is created, so a bad name returns with
// the document unchanged. Left out, they mean the solid style and no warp.
CommandResult insert_word_art(Session& s, const JsonValue& args) {
  const std::string text = word_art_clean_text(args);
  const std::string style = optional_text(args, "style").value_or("solid");
  auto effects = wordart_style_effects(style, s.state().document.settings.theme_colors);
  if (!effects) return std::unexpected(SessionError::bad_params("unknown WordArt style `" + style + "`"));
  std::optional<TextWarp> warp;
  if (auto name = optional_text(args, "transform")) {
    auto read = word_art_warp(*name);
    if (!read) return std::unexpected(read.error());
    warp = std::move(*read);
  }
  // Long text does not widen the box beyond the room between the margins: with a room of 468, a
  // natural width of 900 gives 468 and one of 40 gives 72.
  const float w = std::clamp(word_art_natural_width(s.state().document, text), kWordArtMinWidth, word_art_room(s.state().document));
  float h = kWordArtPlainHeight;
  if (warp) {
    // The circle gets a square box and the arches one half as high as it is wide, so at a width of
    // 204 they are 204 and 102 high. The other warps share one fixed height.
    h = warp->preset == "textCircle"                                   ? w
        : warp->preset == "textArchUp" || warp->preset == "textArchDown" ? w * 0.5f
                                                                       : kWordArtWarpHeight;
  }
  h = std::clamp(h, kWordArtMinHeight, kWordArtMaxHeight);

  CharProps run;
  run.bold = true;
  run.size = kWordArtSize;
  run.text_effects = Boxed<TextEffects>::make(std::move(*effects));
  Paragraph para = Paragraph::from_text(text, run);
  para.props.mut().align = Align::Center;
  auto made = new_text_box_shape(s, std::move(para), w, h);
  if (!made) return std::unexpected(made.error());
  InlineObject::Shape& shape = *made;
  // The part number is copied now because the shape is moved into the document below, while the
  // selection and the answer still need it.
  const std::uint32_t part = *shape.story;
  ShapeExtra extra;
  // The warp may be moved only at this point, after the height has been worked out from its
  // preset.
  extra.warp = std::move(warp);
  shape.extra = Boxed<ShapeExtra>::make(std::move(extra));
  Float& f = shape.float_;
  f.wrap = WrapKind::InFrontOfText;
  f.wrap_text = WrapText::BothSides;
  f.h_align = FloatAlign::Center;
  f.h_rel = RelativeFrom::Margin;
  f.v_rel = RelativeFrom::Paragraph;

  if (auto put = put_object_in_selection(s, InlineObject(std::move(shape))); !put) {
    return std::unexpected(put.error());
  }
  const StoryRef story = StoryRef::of_part(part);
  // Selects the whole text of the new box, so the next command acts on that text rather than on
  // the place where the shape was inserted.
  s.state().selection = Selection{s.state().document.story_start(story), s.state().document.story_end(story)};
  JsonValue out = JsonValue::object();
  out["story"] = static_cast<std::uint64_t>(part);
  return out;
}

// The text-box part whose whole text a text-effects command formats: the
// selected shape's text, else the text box the caret is in.
std::optional<std::uint32_t> word_art_whole_box(const Session& s) {
  // A selected object that is not a shape, or a shape without text, falls through to the caret
  // test.
  if (auto selected = s.selected_object()) {
    const auto* sh = selected->object.as<InlineObject::Shape>();
    if (sh && sh->story) return *sh->story;
  }
  const StoryRef focus = s.state().selection.focus.story;
  // Only a bare caret stands for the whole box. With a range selected inside the box nothing is
  // returned, and format_text_effects formats through the ordinary selection instead.
  if (s.state().selection.collapsed() && in_text_box(s.state().document, focus)) return focus.part;
  return std::nullopt;
}

// Reads the whole change first, so bad arguments return before any text is touched, and then
// merges it into the character properties of the box's full story or of the current selection.
CommandResult format_text_effects(Session& s, const JsonValue& args) {
  auto read = read_text_effects_args(args, s.state().document.settings.theme_colors);
  if (!read) return std::unexpected(read.error());
  const TextEffectsArgs change = std::move(*read);
  // The callback holds a reference to `change`, so it must not be kept beyond this call.
  const CharChange update = [&change](CharProps& c) { merge_text_effects(c, change); };
  if (auto part = word_art_whole_box(s)) {
    const StoryRef story = StoryRef::of_part(*part);
    if (auto done = s.state().document.format_range(s.state().document.story_start(story), s.state().document.story_end(story), update); !done) {
      return std::unexpected(SessionError::from_edit(done.error()));
    }
    return s.selection_value();
  }
  return apply_char_format(s, update);
}

// Passes on the style alone, so any other key in the arguments has no effect here, unlike in
// format.textEffects.
CommandResult word_art_style(Session& s, const JsonValue& args) {
  auto style = required_text(args, "style");
  if (!style) return std::unexpected(style.error());
  JsonValue inner = JsonValue::object();
  inner["style"] = *style;
  return format_text_effects(s, inner);
}

// `fill` wins when both keys are present, even if it is null, and `color` is accepted in its
// place. With neither, an explicit null is passed on, which asks for the run's colour; leaving the
// key out would mean no change.
CommandResult word_art_text_fill(Session& s, const JsonValue& args) {
  JsonValue inner = JsonValue::object();
  if (args.is_object() && args.contains("fill")) {
    inner["fill"] = args["fill"];
  } else if (args.is_object() && args.contains("color")) {
    inner["fill"] = args["color"];
  } else {
    inner["fill"] = nullptr;
  }
  return format_text_effects(s, inner);
}

// Accepts two forms. Without an `outline` key the whole argument object becomes the outline, so
// {"color": "FF0000", "width": 2} is passed on as {"outline": {"color": "FF0000", "width": 2}}.
CommandResult word_art_text_outline(Session& s, const JsonValue& args) {
  JsonValue inner = JsonValue::object();
  if (args.is_object() && args.contains("outline")) {
    inner["outline"] = args["outline"];
  } else {
    inner["outline"] = args.is_object() ? args : JsonValue::object();
  }
  return format_text_effects(s, inner);
}

// The shape a warp goes on: the selected shape, else the one whose text
// holds the focus.
std::optional<Pos> word_art_target_shape(const Session& s) {
  if (auto selected = s.selected_object()) {
    if (selected->object.is<InlineObject::Shape>()) return selected->pos;
  }
  const StoryRef focus = s.state().selection.focus.story;
  if (focus.is_body()) return std::nullopt;
  auto anchor = s.state().document.text_box_anchor(focus.part);
  // The anchor is taken to lie just behind the object's marker, so stepping back by the marker's
  // length gives the position of the shape itself. The check keeps that subtraction from going
  // below zero.
  if (!anchor || anchor->off < kObjectMarkerBytes) return std::nullopt;
  anchor->off -= kObjectMarkerBytes;
  const Paragraph* p = s.state().document.paragraph_at(*anchor);
  const InlineObject* obj = p ? p->object_at(static_cast<std::size_t>(anchor->off)) : nullptr;
  if (!obj || !obj->is<InlineObject::Shape>()) return std::nullopt;
  return anchor;
}

// Sets, replaces or, with `none`, removes the warp of one shape. The name is resolved before the
// target is sought, so an unknown preset is reported even when no shape is selected.
CommandResult word_art_transform(Session& s, const JsonValue& args) {
  auto name = required_text(args, "preset");
  if (!name) return std::unexpected(SessionError::bad_params("`preset` (string) is required"));
  auto warp = word_art_warp(*name);
  if (!warp) return std::unexpected(warp.error());
  // An adjust value needs a preset to belong to, so it is ignored with `none`, as is one that is
  // not a finite number.
  if (*warp) {
    if (const JsonValue& adj = arg(args, "adj"); adj.is_number() && std::isfinite(adj.get<double>())) {
      // Converting a double outside the range of int64 is undefined, so the value is first held to
      // ±1e12. trunc then cuts toward zero, making 2.9 into 2 and -2.9 into -2.
      const double v = std::clamp(adj.get<double>(), -1e12, 1e12);
      (*warp)->set_adj("adj", static_cast<std::int64_t>(std::trunc(v)));
    }
  }
  auto target = word_art_target_shape(s);
  if (!target) return std::unexpected(SessionError::not_available("select a shape or WordArt first"));
  auto para = s.state().document.paragraph_at_or_err(*target);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  InlineObject* obj = (*para)->object_at_mut(static_cast<std::size_t>(target->off));
  auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
  if (!sh) return std::unexpected(SessionError::failed("object vanished"));
  // Existing extras are kept and only their warp is replaced; a shape without any first gets an
  // empty set to hold it.
  if (!sh->extra) sh->extra = Boxed<ShapeExtra>::make();
  // The write goes straight into the object rather than through a document edit, which is why
  // renew_rev has to be called on the paragraph after it.
  sh->extra->warp = *warp;
  (*para)->renew_rev();
  JsonValue out = JsonValue::object();
  out["transform"] = *warp ? JsonValue((*warp)->preset) : JsonValue(nullptr);
  return out;
}

}  // namespace

// The prefix of an id matters: run_command_step leaves a column block in place for ids that start
// with `format.`, so renaming one changes how it treats such a selection.
void register_word_art_commands(std::vector<CommandSpec>& out) {
  out.push_back({"insert.wordArt", "WordArt", "Insert › Text", "",
                 R"({"text"?: string, "style"?: WordArt style id (see format.textEffects), "transform"?: "textArchUp"|"textArchDown"|"textCircle"|"textWave1"|… (a DrawingML preset text warp)})",
                 nullptr, insert_word_art, true});
  out.push_back({"format.textEffects", "Text Effects", "Home › Font", "",
                 R"({"style"?: "solid"|"outlined"|"hollow"|"gradient"|"shadowed"|"glowing"|"reflected"|"sunset", "clear"?: bool, "fill"?: "RRGGBB"|"none" (hollow)|{"color": "RRGGBB", "transparency"?: %}|{"gradient": ["RRGGBB", …], "angle"?: deg}|null (the run's colour), "outline"?: "RRGGBB"|"none"|{"color"?: "RRGGBB"|null, "width"?: pt, "transparency"?: %}|null, "shadow"?: preset|{"color"?, "transparency"?, "blur"?, "distance"?, "angle"?}|null, "glow"?: pt|{"color"?, "size"?, "transparency"?}|null, "reflection"?: bool|"none"|{"transparency"?: %, "size"?: %, "distance"?: pt}|null}  (an omitted key is left as it is; with a shape selected or the caret in a text box, the box's whole text))",
                 nullptr, format_text_effects, true});
  out.push_back({"wordArt.style", "WordArt Styles", "Shape Format › WordArt Styles", "",
                 R"({"style": "solid"|"outlined"|"hollow"|"gradient"|"shadowed"|"glowing"|"reflected"|"sunset"})", nullptr,
                 word_art_style, true});
  out.push_back({"wordArt.textFill", "Text Fill", "Shape Format › WordArt Styles", "",
                 R"({"fill": "RRGGBB"|"none"|{"gradient": ["RRGGBB", …], "angle"?: deg}|null})", nullptr,
                 word_art_text_fill, true});
  out.push_back({"wordArt.textOutline", "Text Outline", "Shape Format › WordArt Styles", "",
                 R"({"color"?: "RRGGBB"|null, "width"?: pt} or {"outline": "none"|null})", nullptr,
                 word_art_text_outline, true});
  out.push_back({"wordArt.transform", "Transform", "Shape Format › WordArt Styles", "",
                 R"({"preset": "textArchUp"|"textArchDown"|"textCircle"|"textWave1"|"textSlantUp"|"textSlantDown"|"textInflate"|"textDeflate"|"textChevron"|"textChevronInverted"|"textTriangle"|"textTriangleInverted"|… (any DrawingML preset text warp)|"none", "adj"?: n (the preset's adjust value)})",
                 nullptr, word_art_transform, true});
}

}  // namespace tavix::word
