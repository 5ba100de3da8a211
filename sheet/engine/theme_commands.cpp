/*
 * Sets the active workbook's theme (name, colours, fonts) and its sheet background picture. The
 * theme handler settles name and colours first, from a custom list or a built-in preset, and
 * starts an edit only once they are known, so an unknown name fails before the workbook is
 * touched. The colours and background handlers adjust a copy of their parameters and pass it on to
 * another command, except that clearing a background is an edit made here. The records at the end
 * tie handlers to command ids.
 */
#include "sheet/engine/detail/theme_commands.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "sheet/core/text.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

Theme preset(std::string_view name, std::array<uint32_t, kThemeColorCount> colors) {
  Theme t;
  t.name = std::string(name);
  t.colors = colors;
  return t;
}

// Anything but an object, null included, becomes an empty object, so the handlers can add keys to
// the result.
JsonValue params_object(const JsonValue& params) { return params.is_object() ? params : JsonValue::object(); }

}  // namespace

std::span<const Theme> theme_presets() {
  // Built once on first use and kept until the program ends, so spans and pointers into it stay
  // valid.
  static const std::array<Theme, 7> presets{
      preset("Corallo", Theme::default_theme().colors),
      preset("Slate", {0xFFFFFF, 0x1F2328, 0xEEF1F4, 0x3B4652, 0x4F6D8A, 0x8AA1B8, 0xC27C4C, 0x6F9A72, 0x9D6C9B,
                       0xD3B25A, 0x2F6FB0, 0x7A5C8F}),
      preset("Meadow", {0xFFFFFF, 0x16241A, 0xEEF4EA, 0x2E4A33, 0x4D8B3F, 0x9BC53D, 0xE4B33A, 0x2E8C83, 0xC4643C,
                        0x7B6A9E, 0x2B7A57, 0x6E7F3A}),
      preset("Ember", {0xFFFFFF, 0x2A1A14, 0xF6EEE8, 0x5A2E1E, 0xD9532B, 0xF2994A, 0xF2C94C, 0x8C3B2E, 0x4A6FA5,
                       0x6F8F4E, 0xB5472A, 0x8C6A5A}),
      preset("Ocean", {0xFFFFFF, 0x0B1E2D, 0xE8F1F7, 0x123A5A, 0x1F78B4, 0x33A6CC, 0x52C7B8, 0x3B5BA5, 0xF2A65A,
                       0x8E6CB8, 0x1A6FA8, 0x6A7FB0}),
      preset("Orchid", {0xFFFFFF, 0x24152B, 0xF3EDF6, 0x4B2C5E, 0x8E44AD, 0xC56CF0, 0xF78FB3, 0x3DC1D3, 0xF5CD79,
                        0x63CDDA, 0x7E3FA0, 0xB066B0}),
      preset("Graphite", {0xFFFFFF, 0x111111, 0xEDEDED, 0x333333, 0x595959, 0x7F7F7F, 0xA5A5A5, 0x3C78D8, 0xCC4125,
                          0x6AA84F, 0x3C78D8, 0x8E7CC3}),
  };
  return presets;
}

const Theme* find_theme_preset(std::string_view name) noexcept {
  for (const Theme& t : theme_presets())
    if (equals_ascii_caseless(t.name, name)) return &t;
  return nullptr;
}

// Reads hex digits after optional leading `#` signs and one `+`: `#1F78B4` gives 0x1F78B4. Empty
// text gives nullopt.
std::optional<uint32_t> parse_theme_color(std::string_view text) noexcept {
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be digits: `0x12` stops at the `x` after reading 0 and is refused, as is a
  // value too large for 32 bits.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

CommandResult theme_command(EngineState& state, const JsonValue& params) {
  const std::string name(param_str(params, "name").value_or("Corallo"));
  std::vector<uint32_t> custom;
  if (const JsonValue* colors = param_value(params, "colors"); colors != nullptr && colors->is_array()) {
    for (const JsonValue& c : *colors) {
      // Entries that are not text or don't parse are dropped, and the count below is taken of what
      // is left.
      if (!c.is_string()) continue;
      if (auto v = parse_theme_color(c.get_ref<const std::string&>())) custom.push_back(*v);
    }
  }
  std::array<uint32_t, kThemeColorCount> colors{};
  // Custom colours win over the name only when exactly kThemeColorCount remain; with 11, say, the
  // list is ignored and the name must be a preset's. With 12, any name is accepted.
  if (custom.size() == kThemeColorCount) {
    std::copy(custom.begin(), custom.end(), colors.begin());
  } else if (const Theme* p = find_theme_preset(name)) {
    colors = p->colors;
  } else {
    return invalid_params("pageLayout.theme", "unknown theme `" + name + "`");
  }
  const std::optional<std::string_view> major = param_str(params, "majorFont");
  const std::optional<std::string_view> minor = param_str(params, "minorFont");
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Theme& theme = session.workbook.theme;
    theme.name = name;
    theme.colors = colors;
    if (major) theme.major_font = std::string(*major);
    if (minor) theme.minor_font = std::string(*minor);
    return JsonValue();
  });
}

CommandResult theme_colors_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  JsonValue copy = params_object(params);
  // Without a name the theme's current one is kept, so custom colours don't rename it to the
  // `Corallo` default of pageLayout.theme.
  if (!copy.contains("name")) copy["name"] = window->workbook->theme.name;
  return execute_command(state, "pageLayout.theme", std::move(copy));
}

CommandResult background_command(EngineState& state, const JsonValue& params) {
  if (param_bool(params, "clear") == std::optional<bool>(true)) {
    if (!state.has_active_window()) return no_workbook();
    return run_edit(state, [&](EditSession& session) -> CommandResult {
      const std::size_t index = session.workbook.active_sheet;
      const Sheet* shared = session.workbook.sheet(index);
      if (shared == nullptr) return command_message("no such sheet");
      // A sheet without a background is left unwritten.
      std::vector<Image> images = shared->images;
      remove_sheet_background(images);
      // The removal is tried on a copy, and its size tells whether anything went: sheet_mut is
      // asked for only then.
      if (images.size() == shared->images.size()) return JsonValue();
      session.sheet_mut(index)->images = std::move(images);
      return JsonValue();
    });
  }
  JsonValue copy = params_object(params);
  // These two replace whatever the caller sent under the same keys; the rest, such as `path`, goes
  // through unchanged.
  copy["alt"] = kSheetBackgroundAlt;
  copy["at"] = "A1";
  return execute_command(state, "insert.picture", std::move(copy));
}

// The preset names in the parameter text are typed out by hand and must be kept in step with
// theme_presets.
CommandRecord theme_record() {
  return command_record(std::nullopt, "pageLayout.theme", "Themes", {"Page Layout", "Themes"},
                        "{name: Corallo|Slate|Meadow|Ember|Ocean|Orchid|Graphite, colors?: [12 hex], majorFont?, "
                        "minorFont?}",
                        workbook_open_available, theme_command, true, true);
}

CommandRecord theme_colors_record() {
  return command_record(std::nullopt, "pageLayout.themeColors", "Colors", {"Page Layout", "Themes"},
                        "{name: theme name | colors: [12 hex]}", workbook_open_available, theme_colors_command, true,
                        true);
}

CommandRecord background_record() {
  return command_record(std::nullopt, "pageLayout.background", "Background", {"Page Layout", "Page Setup"},
                        "{path? | clear?: bool} (sheet background picture)", workbook_open_available,
                        background_command, true, true);
}

}  // namespace tavix
