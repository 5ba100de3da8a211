// Text effects as command arguments: the readers of each effect and the
// per-run update of format.textEffects.
#include <algorithm>
#include <cmath>
#include <string>

#include "word/doc/wordart.h"
#include "word/engine/detail/word_art.h"
#include "word/engine/params.h"

namespace tavix::word {

namespace {

// Colours past the tenth are dropped from a gradient without an error.
constexpr std::size_t kWordArtMaxStops = 10;
constexpr float kWordArtDefaultOutline = 0.75f;
// Stands in for the theme's fifth colour when the theme has fewer than five.
constexpr Rgb kWordArtDefaultGlow{0x15, 0x60, 0x82};

// Ignores case, so "None" counts too. The lambda takes unsigned char because tolower is undefined
// for negative values, which bytes above 0x7F could give as plain char.
bool word_art_is_none(const JsonValue& v) {
  if (!v.is_string()) return false;
  std::string text = v.get<std::string>();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text == "none";
}

// Empty both for a value that is not text and for text that does not parse; the caller decides
// whether that is an error or keeps a default.
std::optional<Rgb> word_art_colour(const JsonValue& v) {
  return v.is_string() ? Rgb::parse_hex(v.get<std::string>()) : std::nullopt;
}

std::optional<float> word_art_number(const JsonValue& obj, std::string_view key) { return arg_points(obj, key); }

SessionError word_art_bad(std::string message) { return SessionError::bad_params(std::move(message)); }

Shadow word_art_default_shadow() { return Shadow{Rgb{0, 0, 0}, 60, 4, 3, 45, false}; }

std::expected<Shadow, SessionError> word_art_shadow_preset(const std::string& name) {
  auto preset = Shadow::from_preset_name(name);
  if (!preset) return std::unexpected(word_art_bad("unknown shadow preset `" + name + "`"));
  return *preset;
}

// In this reader and its siblings an empty inner optional means "remove the effect". That differs
// from a change that was never set, which leaves the run's effect alone.
std::expected<TextEffectChange<TextFill>, SessionError> read_fill(const JsonValue& v) {
  const auto bad = [] { return std::unexpected(word_art_bad("`fill`: a colour, \"none\", an object or null")); };
  if (v.is_null()) return std::optional<TextFill>{};
  if (v.is_string()) {
    // The text "none" gives a fill of its own, TextFill::none(), whereas null above gives no fill
    // value at all.
    if (v.get<std::string>() == "none") return std::optional<TextFill>{TextFill::none()};
    if (auto c = word_art_colour(v)) return std::optional<TextFill>{TextFill::solid(*c, 0)};
    return bad();
  }
  if (!v.is_object()) return bad();
  // A gradient list wins over "color"; a "gradient" that is not an array is passed over and
  // "color" is read instead.
  if (const JsonValue& list = arg(v, "gradient"); list.is_array()) {
    std::vector<Rgb> colours;
    for (const JsonValue& item : list) {
      if (colours.size() >= kWordArtMaxStops) break;
      if (auto c = word_art_colour(item)) colours.push_back(*c);
    }
    std::vector<GradStop> stops;
    // Spreads the stops evenly from 0 to 100: three colours give a step of 50 and stops at 0, 50
    // and 100. Counting at least two colours keeps the divisor at 1 or more, so a single colour
    // lands at 0 without a division by zero.
    const float step = 100.0f / float(std::max<std::size_t>(colours.size(), 2) - 1);
    for (std::size_t i = 0; i < colours.size(); ++i) stops.push_back(GradStop{float(i) * step, colours[i], 0});
    return std::optional<TextFill>{TextFill::gradient(std::move(stops), word_art_number(v, "angle").value_or(90))};
  }
  auto c = word_art_colour(arg(v, "color"));
  // The object form must name a colour: a transparency alone is refused, while read_outline falls
  // back to black.
  if (!c) return bad();
  return std::optional<TextFill>{TextFill::solid(*c, word_art_number(v, "transparency").value_or(0))};
}

std::expected<TextEffectChange<TextOutline>, SessionError> read_outline(const JsonValue& v) {
  if (v.is_null()) return std::optional<TextOutline>{};
  if (v.is_string()) {
    // "none" is stored as an outline without a colour, so it stays an explicit value, unlike null.
    if (word_art_is_none(v)) return std::optional<TextOutline>{TextOutline{std::nullopt, kWordArtDefaultOutline, 0}};
    if (auto c = word_art_colour(v)) return std::optional<TextOutline>{TextOutline{*c, kWordArtDefaultOutline, 0}};
    return std::unexpected(word_art_bad("`outline`: a colour"));
  }
  if (!v.is_object()) return std::unexpected(word_art_bad("`outline`: a colour, \"none\", an object or null"));
  TextOutline out{Rgb{0, 0, 0}, word_art_number(v, "width").value_or(kWordArtDefaultOutline),
                  word_art_number(v, "transparency").value_or(0)};
  const JsonValue& colour = arg(v, "color");
  // The contains test tells an explicit null from a missing key: {"color": null} drops the colour,
  // while {"width": 2} keeps the black set above. Text that is neither "none" nor a colour also
  // keeps black.
  if (colour.is_null() && v.contains("color")) {
    out.color.reset();
  } else if (word_art_is_none(colour)) {
    out.color.reset();
  } else if (auto c = word_art_colour(colour)) {
    out.color = *c;
  }
  return std::optional<TextOutline>{out};
}

std::expected<TextEffectChange<Shadow>, SessionError> read_shadow(const JsonValue& v) {
  // The type is tested before get<bool>, which must not be asked of a value of another type.
  if (v.is_null() || (v.is_boolean() && !v.get<bool>()) || word_art_is_none(v)) return std::optional<Shadow>{};
  if (v.is_boolean()) return std::optional<Shadow>{word_art_default_shadow()};
  if (v.is_string()) {
    auto preset = word_art_shadow_preset(v.get<std::string>());
    if (!preset) return std::unexpected(preset.error());
    return std::optional<Shadow>{*preset};
  }
  if (!v.is_object()) return std::unexpected(word_art_bad("`shadow`: a preset name, an object or null"));
  Shadow out = word_art_default_shadow();
  if (auto name = optional_text(v, "preset")) {
    auto preset = word_art_shadow_preset(*name);
    if (!preset) return std::unexpected(preset.error());
    // The preset replaces the whole default, so it has to come before the single keys below; a
    // preset given with "blur" keeps all its values but the blur.
    out = *preset;
  }
  if (auto c = word_art_colour(arg(v, "color"))) out.color = *c;
  if (auto n = word_art_number(v, "transparency")) out.transparency = *n;
  if (auto n = word_art_number(v, "blur")) out.blur = *n;
  if (auto n = word_art_number(v, "distance")) out.distance = *n;
  if (auto n = word_art_number(v, "angle")) out.angle = *n;
  return std::optional<Shadow>{out.normalized()};
}

std::expected<TextEffectChange<Glow>, SessionError> read_glow(const JsonValue& v, std::span<const Rgb> theme) {
  // Index 4 is read only when the theme has at least five colours.
  const Rgb colour = theme.size() >= 5 ? theme[4] : kWordArtDefaultGlow;
  if (v.is_null() || word_art_is_none(v)) return std::optional<Glow>{};
  Glow out{colour, 5, 60};
  // A bare number sets only the size; the colour and the transparency of 60 stay at their
  // defaults.
  if (v.is_number()) {
    const double size = v.get<double>();
    out.size = static_cast<float>(size);
  } else if (v.is_object()) {
    if (auto c = word_art_colour(arg(v, "color"))) out.color = *c;
    out.size = word_art_number(v, "size").value_or(5);
    out.transparency = word_art_number(v, "transparency").value_or(60);
  } else {
    return std::unexpected(word_art_bad("`glow`: a size in points, an object or null"));
  }
  out = out.normalized();
  // Written as a negated test so that NaN, too, counts as no glow.
  if (!(out.size > 0)) return std::optional<Glow>{};
  return std::optional<Glow>{out};
}

std::expected<TextEffectChange<Reflection>, SessionError> read_reflection(const JsonValue& v) {
  if (v.is_null() || (v.is_boolean() && !v.get<bool>()) || word_art_is_none(v)) return std::optional<Reflection>{};
  // Plain true takes Reflection's member defaults; the object form below sets four fields itself,
  // each with its own fallback.
  if (v.is_boolean()) return std::optional<Reflection>{Reflection{}};
  if (!v.is_object()) return std::unexpected(word_art_bad("`reflection`: true, \"none\", an object or null"));
  Reflection out;
  out.transparency = word_art_number(v, "transparency").value_or(50);
  out.size = word_art_number(v, "size").value_or(50);
  out.distance = word_art_number(v, "distance").value_or(0);
  out.blur = word_art_number(v, "blur").value_or(0.5f);
  return std::optional<Reflection>{out};
}

// Leaves `into` untouched when the key is missing or the reader fails. A key that is present with
// null still goes to the reader, which is how a caller asks for removal.
template <class T, class Read>
std::expected<void, SessionError> word_art_read_key(const JsonValue& args, std::string_view key, TextEffectChange<T>& into,
                                                    Read&& read) {
  if (!args.is_object() || !args.contains(key)) return {};
  auto got = read(args[std::string(key)]);
  if (!got) return std::unexpected(got.error());
  into = std::move(*got);
  return {};
}

template <class T>
void word_art_put(std::optional<T>& member, const TextEffectChange<T>& change) {
  // Tests only whether a change was given; the value copied may itself be empty, and that clears
  // the member.
  if (change) member = *change;
}

}  // namespace

// Stops at the first bad argument, in the order style, fill, outline, shadow, glow, reflection, so
// the caller gets one error and no partly read result.
std::expected<TextEffectsArgs, SessionError> read_text_effects_args(const JsonValue& args, std::span<const Rgb> theme) {
  TextEffectsArgs out;
  if (auto name = optional_text(args, "style")) {
    out.style = wordart_style_effects(*name, theme);
    if (!out.style) return std::unexpected(word_art_bad("unknown WordArt style `" + *name + "`"));
  }
  out.clear = arg_true(args, "clear");
  if (auto r = word_art_read_key(args, "fill", out.fill, read_fill); !r) return std::unexpected(r.error());
  if (auto r = word_art_read_key(args, "outline", out.outline, read_outline); !r) return std::unexpected(r.error());
  if (auto r = word_art_read_key(args, "shadow", out.shadow, read_shadow); !r) return std::unexpected(r.error());
  if (auto r = word_art_read_key(args, "glow", out.glow, [&](const JsonValue& v) { return read_glow(v, theme); }); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = word_art_read_key(args, "reflection", out.reflection, read_reflection); !r) {
    return std::unexpected(r.error());
  }
  return out;
}

// Layers the change in a fixed order: the run's own effects unless `clear` is set, then a style
// that replaces them all, then the single effects on top. A run with a glow that gets a style and
// a red fill ends with the style's effects and the red fill; the old glow survives only if the
// style brings one.
void merge_text_effects(CharProps& run, const TextEffectsArgs& change) {
  TextEffects fx = !change.clear && run.text_effects ? *run.text_effects : TextEffects{};
  if (change.style) fx = *change.style;
  word_art_put(fx.fill, change.fill);
  word_art_put(fx.outline, change.outline);
  word_art_put(fx.shadow, change.shadow);
  word_art_put(fx.glow, change.glow);
  word_art_put(fx.reflection, change.reflection);
  fx = fx.resolve();
  // A run left with no effects holds no box at all, rather than an empty one.
  if (fx.is_empty()) {
    run.text_effects.reset();
  } else {
    run.text_effects = Boxed<TextEffects>::make(std::move(fx));
  }
}

}  // namespace tavix::word
