// Format Cells: a partial style in the JSON form of style_json.h merged into
// every style of the target.
//
// Colours merge whole. The plain JSON merge would join a patch colour
// {"Rgb": n} with a theme colour {"Theme": [i, t]} into one object with
// both keys, which no reader accepts, so the cells with a theme colour
// would silently keep their old colour while the command reports success.
// A colour in the patch therefore replaces the base's colour as a value.
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/detail/style_json.h"

namespace tavix {


CommandResult format_cells_command(EngineState& state, const JsonValue& params) {
  const JsonValue* patch = param_value(params, "style");
  if (patch == nullptr) {
    state.ui_requests.push_back(UiRequest::dialog("formatCells"));
    return JsonValue();
  }
  auto active = active_cell_style(state);
  if (!active) return std::unexpected(std::move(active.error()));
  // Checked once on the active cell's style; the transform below falls back
  // to the old style where a merged style does not read.
  if (auto checked = style_from_json(merge_style_patch(style_to_json(*active), *patch)); !checked) {
    return invalid_params("home.formatCells", checked.error());
  }
  return restyle_target(state, params, [&](StyleTable& styles, StyleId id) {
    return style_with_format_changes(styles, id, *patch).value_or(id);
  });
}

}  // namespace tavix
