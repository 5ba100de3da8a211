// Alignment, indent and orientation commands: style changes handed to the
// shared per-cell edit.
#include <algorithm>
#include <cmath>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/services.h"

namespace tavix {

CommandResult set_horizontal_alignment(EngineState& state, const JsonValue& params, HAlign align) {
  // Only the presence of `on` counts: with it the alignment is written as
  // asked; without it, a target already aligned so at the active cell goes
  // back to General.
  auto style = active_cell_style(state);
  if (!style) return std::unexpected(std::move(style.error()));
  const HAlign written = style->align.h == align && param_value(params, "on") == nullptr ? HAlign::General : align;
  return restyle_target(state, params, [&](StyleTable& styles, StyleId id) {
    return style_with_horizontal_alignment(styles, id, written);
  });
}

CommandResult set_vertical_alignment(EngineState& state, const JsonValue& params, VAlign align) {
  return restyle_target(state, params, [&](StyleTable& styles, StyleId id) {
    return style_with_vertical_alignment(styles, id, align);
  });
}

CommandResult step_indent(EngineState& state, const JsonValue& params, int step) {
  return restyle_target(state, params,
                        [&](StyleTable& styles, StyleId id) { return style_with_indent_step(styles, id, step); });
}

CommandResult set_orientation(EngineState& state, const JsonValue& params) {
  int16_t rotation = 0;
  if (const JsonValue* angle = param_value(params, "angle")) {
    if (angle->is_string()) {
      const std::string& text = angle->get_ref<const std::string&>();
      if (text == "up") rotation = 90;
      else if (text == "down") rotation = -90;
      else if (text == "vertical") rotation = 255;
      else if (text == "clockwise") rotation = -45;
      else if (text == "counterclockwise") rotation = 45;
    } else if (angle->is_number()) {
      rotation = static_cast<int16_t>(std::trunc(std::clamp(angle->get<double>(), -90.0, 90.0)));
    }
  }
  return restyle_target(state, params,
                        [&](StyleTable& styles, StyleId id) { return style_with_rotation(styles, id, rotation); });
}

}  // namespace tavix
