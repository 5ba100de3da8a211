/*
 * Arithmetic and drawing behind the tab stops on the horizontal ruler. A pointer x becomes a
 * position in points from the text column's start, and a finished TabDrag holding such positions
 * becomes the clear and set lists of a `para.tabs` command. The functions keep no state of their
 * own; the drag and the current kind come in as arguments.
 */
#include <algorithm>
#include <cmath>

#include "word/ui/objects/object_search.h"
#include "word/ui/canvas/ruler.h"

namespace tavix::word::ui {

using tavix::word::TabAlign;

float tab_pos_from_x(const RulerScale& scale, bool no_snap, float x) {
  float p = scale.scale > 0 && std::isfinite(scale.scale) ? scale.from_screen(x) : 0;
  if (!std::isfinite(p)) p = 0;
  // Snapping comes before the clamp, so the result may be off the grid at the limit: with snap 4.5
  // and max_pos 100, 102 rounds to 103.5 and returns 100.
  if (!no_snap && std::isfinite(scale.snap) && scale.snap > 0) p = std::round(p / scale.snap) * scale.snap;
  const float limit = std::isfinite(scale.max_pos) ? std::max(scale.max_pos, 0.0f) : 0.0f;
  return std::min(limit, std::max(0.0f, p));
}

std::optional<JsonValue> tab_stop_command_args(const TabDrag& drag) {
  const TabStop stop{drag.pos, drag.align, drag.leader};
  JsonValue out = JsonValue::object();
  if (drag.existing) {
    JsonValue clear = JsonValue::array();
    clear.push_back(JsonValue(drag.orig_pos));
    if (drag.off_ruler) {
      out["clear"] = std::move(clear);
      return out;
    }
    // Only the position is compared: a move from 72 to 72.4 sends nothing, while one to 73 clears
    // 72 and sets 73.
    if (std::fabs(drag.orig_pos - drag.pos) < 0.5f) return std::nullopt;
    out["clear"] = std::move(clear);
  } else if (drag.off_ruler) {
    return std::nullopt;
  }
  JsonValue set = JsonValue::array();
  set.push_back(tab_stop_json(stop));
  out["set"] = std::move(set);
  return out;
}

void paint_tab_marker(Painter& painter, TabAlign align, bool mirrored, ImU32 colour, float x, float y) {
  // The sign of d turns the Left and Right feet and the Decimal dot to the other side when
  // mirrored.
  const float d = mirrored ? -4.f : 4.f, w = 1.5f;
  auto stem = [&] { painter.line(ImVec2(x, y - 5), ImVec2(x, y), colour, w); };
  switch (align) {
    case TabAlign::Left:
      stem();
      painter.line(ImVec2(x, y), ImVec2(x + d, y), colour, w);
      break;
    case TabAlign::Center:
      stem();
      painter.line(ImVec2(x - 4, y), ImVec2(x + 4, y), colour, w);
      break;
    case TabAlign::Right:
      stem();
      painter.line(ImVec2(x - d, y), ImVec2(x, y), colour, w);
      break;
    case TabAlign::Decimal: {
      stem();
      painter.line(ImVec2(x - 4, y), ImVec2(x + 4, y), colour, w);
      const float cx = x + 0.7f * d, cy = y - 3.5f;
      painter.fill_rect(Rect{ImVec2(cx - 1.1f, cy - 1.1f), ImVec2(cx + 1.1f, cy + 1.1f)}, colour, 1.1f);
      break;
    }
    case TabAlign::Bar: painter.line(ImVec2(x, y - 7), ImVec2(x, y), colour, w); break;
    case TabAlign::Clear: break;
  }
}

TabAlign cycle_tab_kind(TabAlign kind, bool forward) {
  const int base = static_cast<int>(kind) <= 4 ? static_cast<int>(kind) : 0;
  // Adding 4 steps back modulo 5 without going negative: 0 becomes 4. Values above 4 were taken as
  // 0.
  return static_cast<TabAlign>(forward ? (base + 1) % 5 : (base + 4) % 5);
}

std::string_view tab_align_label(TabAlign align) {
  switch (align) {
    case TabAlign::Left: return "Left";
    case TabAlign::Center: return "Center";
    case TabAlign::Right: return "Right";
    case TabAlign::Decimal: return "Decimal";
    case TabAlign::Bar: return "Bar";
    case TabAlign::Clear: return "Clear";
  }
  // Reached only by a value outside the cases above.
  return "Left";
}

}  // namespace tavix::word::ui
