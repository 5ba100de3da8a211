// What a colour menu acts on, the colour texts it reads, its recent colours
// and the More Colors dialog (a colour by hue, saturation and lightness or
// by its hex text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/char_props.h"
#include "word/json/doc_json_value.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;

// A command to run with the picked colour (placed at `pointer` in `args`),
// or a value kept under `value_id` for the control that opened the menu.
struct ColorTarget {
  std::string command;
  std::string pointer = "/color";
  JsonValue args = JsonValue{{"color", nullptr}};
  std::uint8_t remember_slot = 0;  // 1 or 2: the editor's remembered colour it replaces
  std::optional<std::string> value_id;
  static ColorTarget for_command(std::string_view command);
};

// "#abc", "0xC00000", "C00000", "rgb(192, 0, 0)"; none for anything else.
std::optional<tavix::word::Rgb> parse_color_text(std::string_view text);
// The readable colours of the list, each once, at most ten.
std::vector<tavix::word::Rgb> recent_swatches(const std::vector<std::string>& texts);
tavix::word::Rgb hsl_to_rgb(float hue, float saturation, float lightness);
// The command and arguments a command target runs for the hex text.
std::pair<std::string, JsonValue> color_command_call(const ColorTarget& target, std::string_view hex);
// Runs the target's command (or keeps the value) for the picked colour.
void apply_menu_color(Editor& editor, const ColorTarget& target, std::string_view hex);

struct MoreColorsDialog {
  std::string hex;
  ColorTarget target;
  std::optional<tavix::word::Rgb> initial;
  float hue = 0, saturation = 0, lightness = 0;
  bool custom_tab = false;
  bool edited = false;
  tavix::word::Rgb rgb;
  static MoreColorsDialog make(std::optional<tavix::word::Rgb> initial, ColorTarget target);
  // Takes the colour; a grey, black or white keeps the hue it had.
  void set_color(tavix::word::Rgb colour);
};

}  // namespace tavix::word::ui
