// The character-format commands beyond the toggles: underline, font name
// and size with its steps, colours, highlight and shading, spacing, scale
// and position, character styles, direct properties, clearing and the
// font dialog request. Each builds one character change and hands it to
// `apply_char_format`, except clearing, which works on the target range.
#include <array>
#include <cmath>

#include "common/text/ascii.h"
#include "word/engine/char_format.h"
#include "word/engine/detail/format_commands.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"
#include "word/fonts/fontdb.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word::format_cmd {

namespace {

using Result = CommandResult;

std::expected<float, SessionError> required_number(const JsonValue& args, std::string_view key) {
  if (auto v = arg_points(args, key)) return *v;
  return std::unexpected(SessionError::bad_params("`" + std::string(key) + "` (number) is required"));
}

// Sets the ordinary and the `size_cs` size together. The clamp is what holds the one-point steps
// in range: shrinking 1 by 1 gives 0, which is stored as 1.
Result set_size(Session& s, float size) {
  size = std::clamp(size, 1.0f, 1638.0f);
  return apply_char_format(s, [size](CharProps& c) {
    c.size = size;
    c.size_cs = size;
  });
}

// A mixed selection is measured by its first entry only, so growing text of 10 and 20 points sets
// all of it to 10.5. With no entries the base is 12.
float first_size(const Session& s) {
  const auto list = selection_char_props(s);
  return list.empty() ? 12.0f : list.front().size;
}

// A named style is applied as given unless `value` is false, which removes the underline. Without
// a style, `value` picks single or none, and with neither the command toggles.
Result apply_underline(Session& s, const JsonValue& args) {
  Underline kind;
  const JsonValue& style = arg(args, "style");
  const auto value = arg_bool(args, "value");
  if (style.is_string()) {
    kind = underline_from_docx_name(style.get_ref<const std::string&>());
    if (value && !*value) kind = Underline::None;
  } else if (value) {
    kind = *value ? Underline::Single : Underline::None;
  } else {
    // Any kind of underline counts as underlined. One character without it makes the whole target
    // single underlined, and an empty list counts as fully underlined, so it gives none.
    bool all = true;
    for (const ResolvedChar& c : selection_char_props(s)) {
      if (c.underline == Underline::None) {
        all = false;
        break;
      }
    }
    kind = all ? Underline::None : Underline::Single;
  }
  return apply_char_format(s, [kind](CharProps& c) { c.underline = kind; });
}

// Clearing works on the target range itself; a block selection is not
// taken range by range.
Result clear_with(Session& s, bool keep_style, bool paragraphs) {
  auto target = format_target_range(s);
  // With no range to format, the pending typing format is emptied, whatever `keep_style` says, and
  // paragraph clearing falls on the paragraph at the focus.
  if (!target) {
    s.state().typing_format = CharProps{};
    if (paragraphs) {
      const Pos focus = s.state().selection.focus;
      if (auto r = s.state().document.format_paragraphs(focus, focus, [](ParaProps& p) { p = ParaProps{}; }); !r) {
        return std::unexpected(SessionError::from_edit(r.error()));
      }
    }
    return s.selection_value();
  }
  // `kept_on_clear` decides what survives. The result is built apart from `c` because the old
  // style must still be readable when it is copied over.
  auto change = [keep_style](CharProps& c) {
    CharProps cleared = c.kept_on_clear();
    if (keep_style) cleared.style = c.style;
    c = std::move(cleared);
  };
  if (auto r = s.state().document.format_range(target->first, target->second, change); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  if (paragraphs) {
    if (auto r = s.state().document.format_paragraphs(target->first, target->second, [](ParaProps& p) { p = ParaProps{}; });
        !r) {
      return std::unexpected(SessionError::from_edit(r.error()));
    }
  }
  return s.selection_value();
}

}  // namespace

Result underline(Session& s, const JsonValue& args) { return apply_underline(s, args); }
// This names a style and passes no `value`, so it never toggles: running it twice leaves the
// double underline in place.
Result double_underline(Session& s, const JsonValue&) { return apply_underline(s, JsonValue{{"style", "double"}}); }
Result word_underline(Session& s, const JsonValue&) { return apply_underline(s, JsonValue{{"style", "words"}}); }

Result font(Session& s, const JsonValue& args) {
  std::optional<std::string> name, east_asia;
  for (std::string_view key : {std::string_view("name"), std::string_view("eastAsia")}) {
    const JsonValue& v = arg(args, key);
    if (v.is_null()) continue;
    // The limit is 128 bytes, not characters, measured after trimming. A null counts as not given,
    // while a non-string or blank name is an error.
    std::string_view t = v.is_string() ? trim_unicode_space(v.get_ref<const std::string&>()) : std::string_view();
    if (!v.is_string() || t.empty() || t.size() > 128) {
      return std::unexpected(SessionError::bad_params("bad font name `" + std::string(key) + "`"));
    }
    (key == "name" ? name : east_asia) = std::string(t);
  }
  if (!name && !east_asia) return std::unexpected(SessionError::bad_params("`name` or `eastAsia` (string) is required"));
  // A lone `name` also becomes the East Asian font if it resolves to a CJK face. A substituted
  // face is ignored, because it tells nothing about the font that was asked for.
  if (name && !east_asia) {
    const fonts::ResolvedFont r = fonts::resolve_font(*name, false, false);
    if (r.face && !r.substituted && r.face->is_cjk()) east_asia = name;
  }
  // Fields without an argument keep their values, so giving only `eastAsia` leaves `font` and
  // `font_cs` as they were.
  return apply_char_format(s, [name, east_asia](CharProps& c) {
    if (name) {
      c.font = *name;
      c.font_cs = *name;
    }
    if (east_asia) c.font_ea = *east_asia;
  });
}

Result size(Session& s, const JsonValue& args) {
  auto v = required_number(args, "size");
  if (!v) return std::unexpected(v.error());
  if (*v < 1.0f || *v > 1638.0f) return std::unexpected(SessionError::bad_params("size must be between 1 and 1638"));
  const float half = std::round(*v * 2.0f) / 2.0f;
  return set_size(s, half);
}

// Growing takes the next table entry above the size, and from 72 on the next multiple of ten: 11
// gives 12, 72 gives 80 and 85 gives 90. Shrinking takes the largest entry below: 100 gives 72 and
// 72 gives 48. The 0.01 margin makes a size that is a hair off a table entry count as that entry,
// so a step does not land on the same size again.
float step_font_size(float current, bool grow) {
  static constexpr std::array<float, 17> kSizes{8, 9, 10, 10.5f, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
  if (grow) {
    const float g = current + 0.01f;
    if (g >= 72.0f) return std::clamp((std::floor(current / 10.0f) + 1.0f) * 10.0f, 1.0f, 1638.0f);
    for (float v : kSizes) {
      if (v > g) return v;
    }
    return 72.0f;
  }
  const float d = current - 0.01f;
  // The start value is also the answer when no table entry is smaller, so 8 points and anything
  // below it shrink straight to 1.
  float best = 1.0f;
  for (float v : kSizes) {
    if (v < d) best = v;
  }
  return std::clamp(best, 1.0f, 1638.0f);
}

Result grow_font(Session& s, const JsonValue&) { return set_size(s, step_font_size(first_size(s), true)); }
Result shrink_font(Session& s, const JsonValue&) { return set_size(s, step_font_size(first_size(s), false)); }
Result grow_font1(Session& s, const JsonValue&) { return set_size(s, first_size(s) + 1.0f); }
Result shrink_font1(Session& s, const JsonValue&) { return set_size(s, first_size(s) - 1.0f); }

Result color(Session& s, const JsonValue& args) {
  auto text = required_text(args, "color");
  if (!text) return std::unexpected(text.error());
  // Parsing happens before the change is built, so a bad colour leaves the text untouched.
  auto c = Color::parse(trim_unicode_space(*text));
  if (!c) return std::unexpected(SessionError::bad_params("color must be RRGGBB or auto"));
  return apply_char_format(s, [c = *c](CharProps& p) { p.color = c; });
}

// Rows are tried in order and the first match on any of the three spellings wins. "Green"
// therefore finds the second row's `green`, which is bright green, and not the later row labelled
// Green.
std::optional<Highlight> highlight_from_text(std::string_view text) {
  struct Names {
    std::string_view docx, label, display;
  };
  // The row number is cast straight to `Highlight`, so the rows must stay in the order of its
  // enumerators. Yellow, at index 1, becomes the value 1.
  static constexpr std::array<Names, 17> kNames{{
      {"none", "No Color", "None"},         {"yellow", "Yellow", "Yellow"},
      {"green", "Bright Green", "BrightGreen"}, {"cyan", "Turquoise", "Turquoise"},
      {"magenta", "Pink", "Pink"},           {"blue", "Blue", "Blue"},
      {"red", "Red", "Red"},                 {"darkBlue", "Dark Blue", "DarkBlue"},
      {"darkCyan", "Teal", "Teal"},          {"darkGreen", "Green", "Green"},
      {"darkMagenta", "Violet", "Violet"},   {"darkRed", "Dark Red", "DarkRed"},
      {"darkYellow", "Dark Yellow", "DarkYellow"}, {"darkGray", "Gray-50%", "Gray50"},
      {"lightGray", "Gray-25%", "Gray25"},   {"black", "Black", "Black"},
      {"white", "White", "White"},
  }};
  // Spaces, hyphens and percent signs are ignored on both sides of the label comparison, so "gray
  // 50" and "Gray-50%" both reduce to the same letters and digits.
  auto squeeze = [](std::string_view t) {
    std::string out;
    for (char c : t) {
      if (c != ' ' && c != '-' && c != '%') out.push_back(c);
    }
    return out;
  };
  const std::string squeezed = squeeze(text);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    const Names& n = kNames[i];
    if (ascii::iequal(text, n.docx) || ascii::iequal(squeezed, squeeze(n.label)) || ascii::iequal(text, n.display)) {
      return static_cast<Highlight>(i);
    }
  }
  return std::nullopt;
}

Result highlight(Session& s, const JsonValue& args) {
  // No colour means yellow. "none" is a row of its own and is written as an explicit value.
  const std::string text = optional_text(args, "color").value_or("yellow");
  auto h = highlight_from_text(text);
  if (!h) return std::unexpected(SessionError::bad_params("unknown highlight colour `" + text + "`"));
  return apply_char_format(s, [h = *h](CharProps& c) { c.highlight = h; });
}

// Without a colour that parses, `rgb` stays empty, and the change then removes the direct shading.
Result shading(Session& s, const JsonValue& args) {
  std::optional<Rgb> rgb;
  if (auto text = optional_text(args, "color")) rgb = Rgb::parse_hex(*text);
  return apply_char_format(s, [rgb](CharProps& c) { c.shading = rgb; });
}

// Clearing drops the character style and resets the paragraphs too; `reset_char` keeps the
// character style and leaves paragraphs alone.
Result clear(Session& s, const JsonValue&) { return clear_with(s, false, true); }
Result reset_char(Session& s, const JsonValue&) { return clear_with(s, true, false); }

namespace {

// A number argument clamped into [lo, hi] and set into one field.
Result clamped_number(Session& s, const JsonValue& args, std::string_view key, float lo, float hi,
                      std::optional<float> CharProps::*field) {
  auto v = required_number(args, key);
  if (!v) return std::unexpected(v.error());
  // Unlike `size`, numbers beyond the limits are pulled in and not refused: a scale of 900 is
  // stored as 600. The member pointer lets one function serve all three fields.
  const float value = std::clamp(*v, lo, hi);
  return apply_char_format(s, [value, field](CharProps& c) { c.*field = value; });
}

}  // namespace

Result spacing(Session& s, const JsonValue& args) {
  return clamped_number(s, args, "points", -100.0f, 100.0f, &CharProps::spacing);
}
Result scale(Session& s, const JsonValue& args) { return clamped_number(s, args, "percent", 1.0f, 600.0f, &CharProps::scale); }
Result position(Session& s, const JsonValue& args) {
  return clamped_number(s, args, "points", -1584.0f, 1584.0f, &CharProps::position);
}

Result char_style(Session& s, const JsonValue& args) {
  auto name = required_text(args, "style");
  if (!name) return std::unexpected(name.error());
  const Style* style = s.state().document.styles->find(*name);
  if (!style) return std::unexpected(SessionError::bad_params("no style `" + *name + "`"));
  // The change stores the id of the style that was found, not the text of the argument.
  return apply_char_format(s, [id = style->id](CharProps& c) { c.style = id; });
}

Result set(Session& s, const JsonValue& args) {
  auto props = record_from_json_value<CharProps>(arg(args, "props"));
  if (!props) return std::unexpected(SessionError::bad_params(props.error()));
  CharProps overlay = std::move(*props);
  // The `_cs` fields follow their plain counterparts unless the caller gave them. Props with only
  // a size of 14 set `size_cs` to 14 as well.
  if (!overlay.size_cs) overlay.size_cs = overlay.size;
  if (!overlay.bold_cs) overlay.bold_cs = overlay.bold;
  if (!overlay.italic_cs) overlay.italic_cs = overlay.italic;
  return apply_char_format(s, [overlay](CharProps& c) { c.apply(overlay); });
}

Result font_dialog(Session& s, const JsonValue&) {
  // Nothing is formatted here; the request is only queued for the user interface.
  s.state().ui_requests.push_back(JsonValue{{"open", "font"}});
  return s.selection_value();
}

}  // namespace tavix::word::format_cmd
