// Shape formatting: fill and outline (a canvas's background and border),
// shadow, glow and soft edge over every selected shape, the shape's kind,
// and the direction and vertical alignment of a text box's text.
#include <algorithm>
#include <string>

#include "word/doc/shape_effects.h"
#include "word/engine/detail/objects_commands.h"
#include "word/engine/params.h"
#include "word/json/doc_json.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word::objects_cmd {

namespace {

// In points; shape_outline cuts wider outlines down to it.
constexpr float kShapeMaxOutline = 72;

// A missing colour and one that can't be parsed both come back empty. shape_fill and shape_outline
// then clear the colour, while the shadow and glow readers keep the one they have.
std::optional<Rgb> shape_color_arg(const JsonValue& args, std::string_view key) {
  auto text = optional_text(args, key);
  return text ? Rgb::parse_hex(*text) : std::nullopt;
}

// What `shape.effects` sets: an absent key leaves that effect alone.
struct ShapeEffectsChange {
  // The outer optional tells whether the key was given, the inner one whether the effect is on. An
  // outer value around an empty inner one therefore removes the effect.
  std::optional<std::optional<Shadow>> shadow;
  std::optional<std::optional<Glow>> glow;
  std::optional<std::optional<float>> soft_edge;
};

std::expected<std::optional<Shadow>, SessionError> shape_read_shadow(const JsonValue& v) {
  const auto preset = [](const std::string& name) -> std::expected<Shadow, SessionError> {
    auto found = Shadow::from_preset_name(name);
    if (!found) return std::unexpected(SessionError::bad_params("unknown shadow preset `" + name + "`"));
    return *found;
  };
  // null and false, like the name `none` below, ask for the shadow to be removed and are no error.
  if (v.is_null() || (v.is_boolean() && !v.get<bool>())) return std::optional<Shadow>{};
  if (v.is_boolean()) return std::optional<Shadow>{Shadow{}};
  if (v.is_string()) {
    const std::string& name = v.get_ref<const std::string&>();
    if (name == "none") return std::optional<Shadow>{};
    auto p = preset(name);
    if (!p) return std::unexpected(p.error());
    return std::optional<Shadow>{*p};
  }
  if (v.is_object()) {
    // Keys left out fall back to the preset or to a default Shadow, not to the shadow the shape
    // has now.
    Shadow out;
    if (auto name = optional_text(v, "preset")) {
      auto p = preset(*name);
      if (!p) return std::unexpected(p.error());
      out = *p;
    }
    // The single keys come after the preset so that they override it: a preset with `blur` keeps
    // all its fields but the blur.
    if (auto c = shape_color_arg(v, "color")) out.color = *c;
    if (auto n = arg_points(v, "transparency")) out.transparency = *n;
    if (auto n = arg_points(v, "blur")) out.blur = *n;
    if (auto n = arg_points(v, "distance")) out.distance = *n;
    if (auto n = arg_points(v, "angle")) out.angle = *n;
    return std::optional<Shadow>{out.normalized()};
  }
  return std::unexpected(SessionError::bad_params("`shadow`: a preset name, an object or null"));
}

std::expected<std::optional<Glow>, SessionError> shape_read_glow(const JsonValue& v) {
  if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>() == "none")) return std::optional<Glow>{};
  if (v.is_number()) {
    Glow g;
    const float size = static_cast<float>(v.get<double>());
    // The test is made on the float, since a double such as 1e300 is finite until it is narrowed.
    // A size that isn't finite counts as 0.
    g.size = std::isfinite(size) ? size : 0;
    return std::optional<Glow>{g};
  }
  if (v.is_object()) {
    Glow g;
    if (auto c = shape_color_arg(v, "color")) g.color = *c;
    if (auto n = arg_points(v, "size")) g.size = *n;
    if (auto n = arg_points(v, "transparency")) g.transparency = *n;
    return std::optional<Glow>{g};
  }
  return std::unexpected(SessionError::bad_params("`glow`: a size in points, an object or null"));
}

// Reads all three keys before shape_effects touches a shape, so a bad `softEdge` also keeps a good
// `shadow` from being applied.
std::expected<ShapeEffectsChange, SessionError> shape_read_effects(const JsonValue& args) {
  ShapeEffectsChange change;
  if (!args.is_object()) return change;
  if (args.contains("shadow")) {
    auto v = shape_read_shadow(args["shadow"]);
    if (!v) return std::unexpected(v.error());
    change.shadow = *v;
  }
  if (args.contains("glow")) {
    auto v = shape_read_glow(args["glow"]);
    if (!v) return std::unexpected(v.error());
    change.glow = *v;
  }
  if (args.contains("softEdge")) {
    const JsonValue& v = args["softEdge"];
    if (v.is_null()) {
      // The inner type is spelled out on purpose: assigning std::nullopt would empty the outer
      // optional and read as a key that wasn't given.
      change.soft_edge = std::optional<float>{};
    } else if (v.is_number()) {
      change.soft_edge = std::optional<float>{static_cast<float>(v.get<double>())};
    } else {
      return std::unexpected(SessionError::bad_params("`softEdge`: a radius in points or null"));
    }
  }
  return change;
}

// Takes the DrawingML token or a plainer word for each direction. An unknown word gives nothing,
// and shape_text_direction turns that into an error.
std::optional<TextVert> shape_text_vert_from(std::string_view t) {
  if (t == "horz" || t == "horizontal") return TextVert::horz;
  if (t == "vert" || t == "rotate90") return TextVert::vert;
  if (t == "vert270" || t == "rotate270") return TextVert::vert270;
  if (t == "wordArtVert" || t == "stacked") return TextVert::stacked;
  return std::nullopt;
}

// The same pairing of short tokens and plain words; matching is exact, so `Top` is not accepted.
std::optional<TextAnchor> shape_text_anchor_from(std::string_view t) {
  if (t == "t" || t == "top") return TextAnchor::top;
  if (t == "ctr" || t == "middle" || t == "center") return TextAnchor::center;
  if (t == "b" || t == "bottom") return TextAnchor::bottom;
  return std::nullopt;
}

// Changes the body of the text box in question, then renews its shape's
// paragraph.
CommandResult shape_edit_text_body(Session& s, const std::function<void(TextBody&)>& change) {
  auto box = s.selected_text_box();
  if (!box) return std::unexpected(SessionError::not_available("select a text box first"));
  auto it = s.state().document.parts.find(box->second);
  // The part must still exist and be a text box, because the change is written straight into its
  // body.
  if (it == s.state().document.parts.end() || it->second.kind != PartKind::textBox) {
    return std::unexpected(SessionError::failed("text box vanished"));
  }
  change(it->second.body);
  // The body is copied before the session edit, so the answer doesn't rely on the iterator staying
  // valid through it.
  const TextBody body = it->second.body;
  auto renewed = s.edit_object_at(box->first, [](InlineObject&) {});
  if (!renewed) return std::unexpected(renewed.error());
  auto value = serialize_value(body);
  if (!value) return std::unexpected(SessionError::failed(value.error()));
  JsonValue out = JsonValue::object();
  out["textBox"] = box->second;
  out["body"] = std::move(*value);
  return out;
}

}  // namespace

CommandResult shape_fill(Session& s, const JsonValue& args) {
  // An empty colour is stored as it is, so a call without `color` removes the fill.
  const std::optional<Rgb> color = shape_color_arg(args, "color");
  return s.edit_primary_object([&](InlineObject& obj) {
    if (auto* sh = obj.as<InlineObject::Shape>()) sh->fill = color;
    // A group takes a fill only through its canvas; a plain group passes unchanged.
    if (auto* g = obj.as<InlineObject::Group>(); g && g->canvas) g->canvas->fill = color;
  });
}

CommandResult shape_outline(Session& s, const JsonValue& args) {
  const std::optional<Rgb> color = shape_color_arg(args, "color");
  // A missing width keeps the present one, but a missing colour clears the stroke, so a call that
  // only changes the width must send the colour too. A width of 100 is cut to 72 and -1 raised to
  // 0.
  auto width = arg_points(args, "width");
  if (width) width = std::clamp(*width, 0.0f, kShapeMaxOutline);
  return s.edit_primary_object([&](InlineObject& obj) {
    if (auto* sh = obj.as<InlineObject::Shape>()) {
      sh->stroke = color;
      if (width) sh->stroke_width = *width;
    }
    if (auto* g = obj.as<InlineObject::Group>(); g && g->canvas) {
      g->canvas->stroke = color;
      if (width) g->canvas->stroke_width = *width;
    }
  });
}

CommandResult shape_change(Session& s, const JsonValue& args) {
  // Rectangle is the fallback handed to the reader; an error from it ends the command before the
  // shape is touched.
  const auto read = enum_arg_or(args, "kind", ShapeKind::Rectangle);
  if (!read) return std::unexpected(read.error());
  const ShapeKind kind = *read;
  return s.edit_primary_object([&](InlineObject& obj) {
    // Only the kind is replaced, so size, fill, outline and text carry over to the new shape.
    if (auto* sh = obj.as<InlineObject::Shape>()) sh->kind = kind;
  });
}

CommandResult shape_effects(Session& s, const JsonValue& args) {
  auto change = shape_read_effects(args);
  if (!change) return std::unexpected(change.error());
  std::vector<Pos> targets;
  // The two loops below can meet the same shape, once in the selected range and once as a selected
  // object. This test keeps each position once, so no shape is edited or counted twice.
  const auto has = [&](const Pos& p) {
    return std::any_of(targets.begin(), targets.end(), [&](const Pos& q) { return p == q; });
  };
  for (const ObjectRecord& r : s.objects_in_selection(10000)) {
    if (r.object.is<InlineObject::Shape>() && !has(r.pos)) targets.push_back(r.pos);
  }
  for (const Pos& p : s.selected_objects()) {
    const Paragraph* para = s.state().document.paragraph_at(p);
    // A position without a paragraph or object is skipped and doesn't fail the command.
    const InlineObject* obj = para ? para->object_at(static_cast<std::size_t>(p.off)) : nullptr;
    if (obj && obj->is<InlineObject::Shape>() && !has(p)) targets.push_back(p);
  }
  if (targets.empty()) return std::unexpected(SessionError::not_available("no shape selected"));
  ShapeEffects last;
  for (const Pos& p : targets) {
    auto done = s.edit_object_at(p, [&](InlineObject& obj) {
      auto* sh = obj.as<InlineObject::Shape>();
      if (!sh) return;
      // Each shape starts from its own effects, so a key left out keeps what that shape had, and
      // shapes that differed there still differ.
      ShapeEffects e = sh->effects ? *sh->effects : ShapeEffects{};
      // The dereference takes off the outer level only. What is assigned is the inner optional,
      // and an empty one switches the shadow off.
      if (change->shadow) e.shadow = *change->shadow;
      if (change->glow) e.glow = *change->glow;
      if (change->soft_edge) e.soft_edge = *change->soft_edge;
      // This comes before the extents are measured, so that the extents and the stored effects
      // rest on the same values.
      e = shadow_params(e);
      const EffectExtents ext = shape_effect_extents(e);
      // The extents in the anchor are written on every change, also when the effects end up empty,
      // so they don't keep room for an effect that is gone.
      sh->float_.effect = {ext.left, ext.top, ext.right, ext.bottom};
      // Effects equal to the default are stored as none, so a shape whose effects were all removed
      // looks the same as one that had none.
      if (e == ShapeEffects{}) {
        sh->effects.reset();
      } else {
        sh->effects = Boxed<ShapeEffects>::make(e);
      }
      // The shapes can end with different effects; the answer carries those of the last one
      // edited, beside the number of targets.
      last = e;
    });
    if (!done) return std::unexpected(done.error());
  }
  auto effects = serialize_value(last);
  if (!effects) return std::unexpected(SessionError::failed(effects.error()));
  JsonValue out = JsonValue::object();
  out["shapes"] = targets.size();
  out["effects"] = std::move(*effects);
  return out;
}

CommandResult shape_text_direction(Session& s, const JsonValue& args) {
  // Without `dir` the text is set back to horizontal.
  const std::string dir = optional_text(args, "dir").value_or("horz");
  const auto vert = shape_text_vert_from(dir);
  if (!vert) return std::unexpected(SessionError::bad_params("unknown text direction `" + dir + "`"));
  return shape_edit_text_body(s, [&](TextBody& b) { b.vert = *vert; });
}

CommandResult shape_align_text(Session& s, const JsonValue& args) {
  // Without `anchor` the text goes to the top of the box.
  const std::string anchor = optional_text(args, "anchor").value_or("t");
  const auto a = shape_text_anchor_from(anchor);
  if (!a) return std::unexpected(SessionError::bad_params("unknown text alignment `" + anchor + "`"));
  return shape_edit_text_body(s, [&](TextBody& b) { b.anchor = *a; });
}

}  // namespace tavix::word::objects_cmd
