// Workbook themes and the sheet background: the seven built-in themes,
// `pageLayout.theme` (a preset by name, or twelve custom colours, and the
// two theme fonts), `pageLayout.themeColors` (the same with the current
// theme's name by default) and `pageLayout.background` (a picture at A1
// whose alternative text is "Sheet background", added through
// `insert.picture`, or every such picture removed).
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "sheet/engine/command.h"
#include "sheet/model/style.h"

namespace tavix {


// The built-in themes in their fixed order, "Corallo" first; they carry no
// fonts.
std::span<const Theme> theme_presets();
// The preset of that name, ASCII case ignored.
const Theme* find_theme_preset(std::string_view name) noexcept;

// A theme colour text: hexadecimal digits after any leading "#" and an
// optional "+", at most 32 bits of value; none for anything else.
std::optional<uint32_t> parse_theme_color(std::string_view text) noexcept;

CommandResult theme_command(EngineState& state, const JsonValue& params);
CommandResult theme_colors_command(EngineState& state, const JsonValue& params);
CommandResult background_command(EngineState& state, const JsonValue& params);

CommandRecord theme_record();
CommandRecord theme_colors_record();
CommandRecord background_record();

}  // namespace tavix
