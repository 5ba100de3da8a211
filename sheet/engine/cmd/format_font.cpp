// Font, colour and on/off commands: bold and its kin, underline, font name
// and size, the size steps, font and fill colours.
#include <algorithm>
#include <array>
#include <cmath>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// One on/off property: how a style shows it and how a state is written.
struct FlagAccess {
  bool (*read)(const Style& s);
  void (*write)(Style& s, bool on);
};

// Indexed by the numeric value of `StyleFlag`, so the rows must stay in that enum's order; a flag
// added there needs its row at the same place here. Since superscript and subscript write the same
// field, switching one on replaces the other, and switching either off also clears the other from
// cells in the target that had it.
constexpr FlagAccess kFlagAccess[] = {
    /* Bold */ {[](const Style& s) { return s.font.bold; }, [](Style& s, bool on) { s.font.bold = on; }},
    /* Italic */ {[](const Style& s) { return s.font.italic; }, [](Style& s, bool on) { s.font.italic = on; }},
    /* Strike */ {[](const Style& s) { return s.font.strike; }, [](Style& s, bool on) { s.font.strike = on; }},
    // Superscript and subscript share one field: off is Baseline for both.
    /* Superscript */
    {[](const Style& s) { return s.font.vert == FontVert::Superscript; },
     [](Style& s, bool on) { s.font.vert = on ? FontVert::Superscript : FontVert::Baseline; }},
    /* Subscript */
    {[](const Style& s) { return s.font.vert == FontVert::Subscript; },
     [](Style& s, bool on) { s.font.vert = on ? FontVert::Subscript : FontVert::Baseline; }},
    /* Wrap */ {[](const Style& s) { return s.align.wrap; }, [](Style& s, bool on) { s.align.wrap = on; }},
    /* Shrink */ {[](const Style& s) { return s.align.shrink; }, [](Style& s, bool on) { s.align.shrink = on; }},
    /* Locked */
    {[](const Style& s) { return s.protection.locked; }, [](Style& s, bool on) { s.protection.locked = on; }},
};

// Must stay in ascending order: `step_font_size` takes the first entry above the current size when
// growing and the last one below it when shrinking.
constexpr std::array<float, 16> kFontSizeSteps{8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72, 96, 409};

// A missing or unknown `style` falls back to a single underline instead of failing; the names are
// matched with exact case.
Underline requested_underline(const JsonValue& params) {
  auto style = param_str(params, "style");
  if (!style) return Underline::Single;
  if (*style == "none") return Underline::None;
  if (*style == "double") return Underline::Double;
  if (*style == "singleAccounting") return Underline::SingleAccounting;
  if (*style == "doubleAccounting") return Underline::DoubleAccounting;
  return Underline::Single;
}

}  // namespace

// Reads a colour as a theme object or as text. An empty result means the value could not be read,
// which callers report as an error; it is distinct from the automatic colour, a valid result that
// "none" and "auto" give.
std::optional<Color> parse_color_param(const JsonValue* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_object()) {
    auto theme = value->find("theme");
    if (theme == value->end() || !theme->is_number_integer()) return std::nullopt;
    // Negative indexes are refused. The unsigned test comes first because reading a huge unsigned
    // number as int64_t could make it look negative.
    if (!theme->is_number_unsigned() && theme->get<int64_t>() < 0) return std::nullopt;
    const uint64_t raw = theme->is_number_unsigned() ? theme->get<uint64_t>() : uint64_t(theme->get<int64_t>());
    // The index wraps at 256 before it is capped at the last theme colour, so 256 gives 0 and not
    // the last one.
    const uint8_t index = static_cast<uint8_t>(std::min<uint64_t>(raw % 256, kThemeColorCount - 1));
    int16_t tint = 0;
    if (auto t = value->find("tint"); t != value->end() && t->is_number()) {
      const double clamped = std::clamp(t->get<double>(), -1.0, 1.0);
      // Tint is held in thousandths and cut toward zero: -0.2499 becomes -249. The clamp before it
      // keeps the result within -1000 to 1000, which fits int16_t.
      tint = static_cast<int16_t>(std::trunc(clamped * 1000.0));
    }
    return Color::from_theme(index, tint);
  }
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    if (equals_ascii_caseless(text, "none") || equals_ascii_caseless(text, "auto") ||
        equals_ascii_caseless(text, "automatic")) {
      return Color::automatic();
    }
    if (auto rgb = parse_rgb_hex(text)) return Color::from_rgb(*rgb);
  }
  return std::nullopt;
}

// Without `on`, the active cell alone decides the new state, and that one state is written to the
// whole target. A range of mixed bold and plain cells therefore ends up uniform instead of having
// each cell flipped.
CommandResult set_style_flag(EngineState& state, const JsonValue& params, StyleFlag flag) {
  const FlagAccess access = kFlagAccess[static_cast<std::size_t>(flag)];
  bool on;
  if (auto given = param_bool(params, "on")) {
    on = *given;
  } else {
    auto style = active_cell_style(state);
    if (!style) return std::unexpected(std::move(style.error()));
    on = !access.read(*style);
  }
  auto done = restyle_target(state, params, [&](StyleTable& styles, StyleId id) {
    return style_with_flag(styles, id, access.write, on);
  });
  if (!done) return done;
  return JsonValue{{"on", on}};
}

CommandResult set_underline(EngineState& state, const JsonValue& params) {
  const Underline requested = requested_underline(params);
  auto style = active_cell_style(state);
  if (!style) return std::unexpected(std::move(style.error()));
  // The toggle compares with the requested kind, not with "underlined at all". If the active cell
  // has a double underline, asking for single switches to single; asking for single once more
  // removes it. An explicit `on` skips the comparison.
  const bool on = param_bool(params, "on").value_or(requested != style->font.underline);
  const Underline written = on ? requested : Underline::None;
  auto done = restyle_target(state, params, [&](StyleTable& styles, StyleId id) {
    return style_with_underline(styles, id, written);
  });
  if (!done) return done;
  return JsonValue{{"on", on}};
}

CommandResult set_double_underline(EngineState& state, const JsonValue& params) {
  // Works on a copy because `params` is const. Anything that is not an object is replaced by an
  // empty one, since a key cannot be assigned into an array or a plain value.
  JsonValue copy = params.is_object() ? params : JsonValue::object();
  copy["style"] = "double";
  return set_underline(state, copy);
}

CommandResult set_font_name(EngineState& state, const JsonValue& params) {
  auto name = param_str(params, "name");
  if (!name) return invalid_params("home.fontName", missing_param_detail("name"));
  const std::string text(*name);
  return restyle_target(state, params,
                        [&](StyleTable& styles, StyleId id) { return style_with_font_name(styles, id, text); });
}

CommandResult set_font_size(EngineState& state, const JsonValue& params) {
  auto size = param_number(params, "size");
  if (!size) return invalid_params("home.fontSize", missing_param_detail("size"));
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  // Checking before rounding is enough because both limits are already multiples of a half.
  // Rounding then gives 10.25 -> 20.5 -> 21 -> 10.5, and 10.2 -> 20.4 -> 20 -> 10.
  if (!(*size >= 1 && *size <= 409)) return command_message("The number must be between 1 and 409.");
  // Half points: twice the size rounded half away from zero.
  const float written = static_cast<float>(std::round(*size * 2.0) / 2.0);
  return restyle_target(state, params, [&](StyleTable& styles, StyleId id) {
    return style_with_font_size(styles, id, written);
  });
}

// The step starts from the active cell's size and the one result goes to the whole target, so
// cells of different sizes all end up the same.
CommandResult step_font_size(EngineState& state, const JsonValue& params, bool up) {
  auto style = active_cell_style(state);
  if (!style) return std::unexpected(std::move(style.error()));
  const float s = style->font.size;
  float next;
  if (up) {
    // Stands when no step is larger, so 409 stays at 409. Sizes between steps move to the next one
    // up: 11.5 becomes 12.
    next = 409;
    for (float step : kFontSizeSteps) {
      if (step > s) {
        next = step;
        break;
      }
    }
  } else {
    // Stands when no step is smaller, so 8 goes straight to 1. The scan runs on without a break
    // because the last match is the nearest step below: 11.5 becomes 11.
    next = 1;
    for (float step : kFontSizeSteps) {
      if (step < s) next = step;
    }
  }
  auto done = restyle_target(state, params, [&](StyleTable& styles, StyleId id) {
    return style_with_font_size(styles, id, next);
  });
  if (!done) return done;
  return JsonValue{{"size", next}};
}

CommandResult set_font_color(EngineState& state, const JsonValue& params) {
  auto color = parse_color_param(param_value(params, "color"));
  if (!color) return invalid_params("home.fontColor", "missing or invalid `color`");
  return restyle_target(state, params, [&](StyleTable& styles, StyleId id) {
    return style_with_font_color(styles, id, *color);
  });
}

// "none" and "automatic" are valid here and remove the fill, while a colour that cannot be read is
// an error and leaves the cells as they were.
CommandResult set_fill_color(EngineState& state, const JsonValue& params) {
  auto color = parse_color_param(param_value(params, "color"));
  if (!color) return invalid_params("home.fillColor", "missing or invalid `color`");
  // Automatic is no fill at all.
  const std::optional<Color> fill = color->is_auto() ? std::nullopt : color;
  return restyle_target(state, params,
                        [&](StyleTable& styles, StyleId id) { return style_with_fill_color(styles, id, fill); });
}

}  // namespace tavix
