/*
 * Reads colour texts, converts between RGB and hue, saturation and lightness, and draws the More
 * Colors dialog over the editor. The dialog holds one colour in three forms, the hex text, the
 * components and rgb; set_color brings them into step, and draw_more_colors then puts back
 * whichever form the user is editing. On OK the hex text is parsed once more, the dialog is
 * closed, the colour goes to the front of the recent list, and apply_menu_color stores it or runs
 * the target's command through color_command_call.
 */
#include "word/ui/colors/more_colors.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/colour/hsl.h"

#include "word/doc/text_filters.h"
#include "word/ui/colors/colour_grid.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

using tavix::word::Rgb;

namespace {

// The pieces of "r, g b" between white space and commas.
std::vector<std::string_view> split_color_components(std::string_view s) {
  // A run of separators counts as one and leaves no empty piece, so "192,, 0 0" gives "192", "0"
  // and "0". The pieces are views into s and live no longer than its characters.
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < s.size()) {
    while (at < s.size() && (s[at] == ',' || s[at] == ' ' || (s[at] >= '\t' && s[at] <= '\r'))) ++at;
    std::size_t end = at;
    while (end < s.size() && !(s[end] == ',' || s[end] == ' ' || (s[end] >= '\t' && s[end] <= '\r'))) ++end;
    if (end > at) out.push_back(s.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace

ColorTarget ColorTarget::for_command(std::string_view command) {
  // The default args already hold a null "color" at the default pointer "/color", so naming the
  // command is enough for one that takes its colour there.
  ColorTarget t;
  t.command = std::string(command);
  return t;
}

// Tries the hex forms first, on a view stripped of "#" and "0x", then goes back to the trimmed
// text for the "rgb" form. Parentheses are optional and need not balance.
std::optional<Rgb> parse_color_text(std::string_view text) {
  std::string_view s = detail::trim_ascii(text);
  std::string_view digits = s;
  while (digits.starts_with('#')) digits.remove_prefix(1);
  if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
  using word::hex_digit_value;
  // Multiplying by 17 doubles a hex digit: A is 10, and 10 * 17 = 170 = AA, so "abc" reads as
  // AABBCC.
  if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return hex_digit_value(c) >= 0; }))
    return Rgb{std::uint8_t(hex_digit_value(digits[0]) * 17), std::uint8_t(hex_digit_value(digits[1]) * 17),
               std::uint8_t(hex_digit_value(digits[2]) * 17)};
  if (digits.size() == 6)
    if (auto c = Rgb::parse_hex(digits)) return c;
  const std::string lower = detail::ascii_lower(s);
  std::string_view rest = lower;
  if (!rest.starts_with("rgb")) return std::nullopt;
  rest = detail::trim_ascii(rest.substr(3));
  while (rest.starts_with('(')) rest.remove_prefix(1);
  while (rest.ends_with(')')) rest.remove_suffix(1);
  const auto pieces = split_color_components(rest);
  if (pieces.size() != 3) return std::nullopt;
  std::uint8_t v[3];
  for (int i = 0; i < 3; ++i) {
    std::string_view p = pieces[std::size_t(i)];
    // from_chars does not accept a leading plus, so one is taken off here.
    if (p.starts_with('+')) p.remove_prefix(1);
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), n);
    // The end check turns away trailing characters, as in "12x"; a number too large for unsigned
    // fails through ec, and 256 through the last test.
    if (p.empty() || ec != std::errc() || end != p.data() + p.size() || n > 255) return std::nullopt;
    v[i] = std::uint8_t(n);
  }
  return Rgb{v[0], v[1], v[2]};
}

std::vector<Rgb> recent_swatches(const std::vector<std::string>& texts) {
  std::vector<Rgb> out;
  for (const std::string& t : texts) {
    if (out.size() == 10) break;
    const auto c = parse_color_text(t);
    // Compares colours and not texts, so "C00000" and "#c00000" give one swatch, at the place of
    // the first.
    if (c && std::find(out.begin(), out.end(), *c) == out.end()) out.push_back(*c);
  }
  return out;
}

Rgb hsl_to_rgb(float hue, float saturation, float lightness) {
  // The second fmod brings negative hues into range and turns 360 into 0: -30 becomes 330, which
  // is then divided by 360 because rgb_of takes the hue as a fraction of a turn.
  const double h = std::fmod(std::fmod(double(hue), 360.0) + 360.0, 360.0) / 360.0;
  const double s = std::clamp(double(saturation), 0.0, 1.0), l = std::clamp(double(lightness), 0.0, 1.0);
  const colour::RgbUnits u = colour::rgb_of({h, s, l});
  auto byte = [](double v) { return std::uint8_t(std::clamp(std::round(v * 255), 0.0, 255.0)); };
  return {byte(u.r), byte(u.g), byte(u.b)};
}

std::pair<std::string, JsonValue> color_command_call(const ColorTarget& target, std::string_view hex) {
  // Works on a copy, so the target keeps its null placeholder. A null at the pointer counts as
  // present and is overwritten; if the path is missing, an object or null gets a top-level
  // "color", and other kinds of value pass unchanged.
  JsonValue args = target.args;
  const JsonValue::json_pointer pointer(target.pointer);
  if (args.contains(pointer)) args[pointer] = std::string(hex);
  else if (args.is_object() || args.is_null()) args["color"] = std::string(hex);
  return {target.command, std::move(args)};
}

void apply_menu_color(Editor& editor, const ColorTarget& target, std::string_view hex) {
  // With a value_id the colour is just kept for the control: no command runs and neither
  // remembered slot changes.
  if (target.value_id) {
    editor.picked_colors[*target.value_id] = std::string(hex);
    return;
  }
  if (target.remember_slot == 1) editor.color_slot_1 = std::string(hex);
  else if (target.remember_slot == 2) editor.color_slot_2 = std::string(hex);
  auto [command, args] = color_command_call(target, hex);
  (void)editor.run_command(command, std::move(args));
}

MoreColorsDialog MoreColorsDialog::make(std::optional<Rgb> initial, ColorTarget target) {
  MoreColorsDialog d;
  d.target = std::move(target);
  d.initial = initial;
  // Without an initial colour the dialog edits black, while initial stays empty so that the
  // current-colour box is drawn blank.
  d.set_color(initial.value_or(Rgb{0, 0, 0}));
  return d;
}

void MoreColorsDialog::set_color(Rgb colour) {
  const float r = colour.r / 255.f, g = colour.g / 255.f, b = colour.b / 255.f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const float l = (mx + mn) / 2;
  // Starts from the hue already held, which a colour without one leaves in place. For 00B050 green
  // is largest, so x = 80 / 176 + 2 = 2.4545 and the hue is 147.3; the 6 added for red keeps
  // purplish reds from going negative.
  float s = 0, h = hue;
  if (mx - mn > 1.1920929e-7f) {
    const float d = mx - mn;
    s = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
    float x = 0;
    if (mx == r) x = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) x = (b - r) / d + 2;
    else x = (r - g) / d + 4;
    h = std::fmod(60 * x, 360.f);
    if (h < 0) h += 360;
  }
  saturation = std::clamp(s, 0.f, 1.f);
  lightness = std::min(l, 1.f);
  if (lightness < 1 && saturation > 0 && lightness > 0) hue = h;
  rgb = colour;
  // Replaces the hex text too, so a caller in the middle of an edit must save what was typed and
  // put it back.
  hex = colour.to_hex();
}

void draw_more_colors(Ui& ui, Editor& editor, const Rect& screen) {
  if (!editor.more_colors) return;
  MoreColorsDialog& d = *editor.more_colors;
  const float w = 320, h = 236;
  const ImVec2 c{(screen.min.x + screen.max.x) / 2, (screen.min.y + screen.max.y) / 2};
  const Rect panel{{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}};
  ui.menu_rect = panel;
  ui.painter.fill_rect(panel, ui.palette.popup_fill, 6);
  ui.painter.stroke_rect(panel, ui.palette.popup_border, 1, 6);
  ui.painter.text({panel.min.x + 14, panel.min.y + 12}, tr("More Colors"), ui.palette.text);
  // The new colour above the current one.
  const Rect fresh{{panel.max.x - 74, panel.min.y + 40}, {panel.max.x - 14, panel.min.y + 70}};
  const Rect old{{panel.max.x - 74, panel.min.y + 70}, {panel.max.x - 14, panel.min.y + 100}};
  ui.painter.fill_rect(fresh, to_imgui(d.rgb), 0);
  ui.painter.fill_rect(old, d.initial ? to_imgui(*d.initial) : ui.palette.popup_fill, 0);
  ui.painter.stroke_rect({fresh.min, old.max}, ui.palette.popup_border, 1, 0);
  ui.painter.text({panel.max.x - 74, panel.min.y + 104}, tr("New"), ui.palette.text_disabled);

  const ImVec2 saved = ui.cursor;
  const float saved_row = ui.row_height;
  // The hex text: typed into while it holds the keys.
  const std::string key = "more_colors:hex";
  ui.painter.text({panel.min.x + 14, panel.min.y + 46}, tr("Hex"), ui.palette.text);
  const Rect field{{panel.min.x + 90, panel.min.y + 40}, {panel.min.x + 190, panel.min.y + 64}};
  Response f = ui.sense(key, field);
  if (f.clicked) ui.memory.focused_field = key;
  const bool focused = ui.memory.focused_field == key;
  if (!focused && ui.memory.caret_field == key) ui.memory.caret_field.clear();
  if (focused && edit_field_keys(field_caret(ui.memory, key), ui.input, d.hex, ui.clipboard)) {
    // At most 16 bytes, cut at a character's start.
    std::size_t keep = std::min<std::size_t>(d.hex.size(), 16);
    while (keep > 0 && keep < d.hex.size() && (static_cast<unsigned char>(d.hex[keep]) & 0xC0) == 0x80) --keep;
    // A three-byte character at bytes 14 to 16 would be split at 16, so keep has stepped back to
    // 14.
    d.hex.resize(keep);
    if (auto parsed = parse_color_text(d.hex)) {
      // Keeps the text as typed. On the way to "abcdef", "abc" is already a colour, and rewriting
      // it as "AABBCC" would spoil the digits still to come.
      const std::string typed = d.hex;
      d.set_color(*parsed);
      d.hex = typed;
    }
    d.edited = true;
  }
  ui.painter.fill_rect(field, ui.palette.popup_fill, 3);
  ui.painter.stroke_rect(field, focused ? ui.palette.accent : ui.palette.popup_border, 1, 3);
  draw_field_text(ui, field, {field.min.x + 5, field.min.y + 5}, d.hex, ui.memory.field_caret,
                  focused && ui.memory.caret_field == key);

  // Hue, saturation and lightness, each with a step down and up.
  struct Component {
    // The English label is both the key for tr and part of the button ids, so the ids do not
    // depend on the language.
    std::string_view label;
    float* value;
    float step, low, high;
    bool wraps;
  };
  Component components[] = {{"Hue", &d.hue, 10, 0, 360, true},
                            {"Saturation", &d.saturation, 0.05f, 0, 1, false},
                            {"Lightness", &d.lightness, 0.05f, 0, 1, false}};
  float y = panel.min.y + 76;
  for (Component& comp : components) {
    ui.painter.text({panel.min.x + 14, y + 4}, tr(comp.label), ui.palette.text);
    char buffer[16];
    const float shown = comp.wraps ? *comp.value : *comp.value * 100;
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, int(std::lround(shown)));
    // to_chars writes no terminator, so the length comes from end; a failure shows nothing.
    ui.painter.text({panel.min.x + 130, y + 4}, std::string_view(buffer, ec == std::errc() ? end - buffer : 0),
                    ui.palette.text);
    int delta = 0;
    ui.cursor = {panel.min.x + 90, y};
    ui.row_height = 0;
    const std::string id(comp.label);
    Response down = ui.item("more_colors:down:" + id, {22, 22});
    ui.cursor = {panel.min.x + 170, y};
    Response up = ui.item("more_colors:up:" + id, {22, 22});
    for (auto [r, text] : {std::pair{down, "−"}, std::pair{up, "+"}}) {
      button_background(ui, r.rect, r, false);
      const ImVec2 size = ui.painter.text_size(text);
      ui.painter.text({(r.rect.min.x + r.rect.max.x - size.x) / 2, (r.rect.min.y + r.rect.max.y - size.y) / 2}, text,
                      ui.palette.text);
    }
    if (down.clicked) delta = -1;
    if (up.clicked) delta = +1;
    if (delta != 0) {
      float v = *comp.value + float(delta) * comp.step;
      // Adding 360 first keeps fmod's result from being negative: hue 0 stepped down gives 350,
      // and 355 stepped up gives 5.
      v = comp.wraps ? std::fmod(v + 360.f, 360.f) : std::clamp(v, comp.low, comp.high);
      *comp.value = v;
      const Rgb colour = hsl_to_rgb(d.hue, d.saturation, d.lightness);
      // set_color would work the components out again from rounded bytes. Stepping lightness down
      // to 0 gives black, whose saturation reads as 0, and stepping up again would then give
      // greys.
      const float hue = d.hue, sat = d.saturation, light = d.lightness;
      d.set_color(colour);
      d.hue = hue;  // the components stay as the user set them
      d.saturation = sat;
      d.lightness = light;
      d.edited = true;
    }
    y += 30;
  }

  // OK and Cancel.
  ui.cursor = {panel.max.x - 180, panel.max.y - 36};
  // OK is enabled, and Enter accepted, under the same condition that the text parses, since the
  // branch below dereferences the parsed colour.
  const bool ok = menu_item(ui, "more_colors:ok", tr("OK"), {}, parse_color_text(d.hex).has_value(), 80);
  ui.cursor = {panel.max.x - 94, panel.max.y - 36};
  const bool cancel = menu_item(ui, "more_colors:cancel", tr("Cancel"), {}, true, 80) || ui.input.escape;
  ui.cursor = saved;
  ui.row_height = saved_row;
  if (ok || (ui.input.enter && parse_color_text(d.hex))) {
    const Rgb colour = *parse_color_text(d.hex);
    const std::string hex = colour.to_hex();
    // d refers into editor.more_colors, so the target has to be copied before reset destroys the
    // dialog.
    const ColorTarget target = d.target;
    editor.more_colors.reset();
    ui.memory.focused_field.clear();
    // Erasing before inserting moves a colour already listed to the front without a duplicate:
    // choosing C from A, B, C leaves C, A, B.
    std::erase(editor.recent_colors, hex);
    editor.recent_colors.insert(editor.recent_colors.begin(), hex);
    if (editor.recent_colors.size() > 10) editor.recent_colors.resize(10);
    apply_menu_color(editor, target, hex);
    editor.canvas.focus_request = true;
  } else if (cancel) {
    editor.more_colors.reset();
    ui.memory.focused_field.clear();
  }
}

}  // namespace tavix::word::ui
