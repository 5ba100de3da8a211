/*
 * Places drawn graphics in the document and supplies the sizes and small results that graphic
 * commands share. A new graphic is wrapped in an inline object, put where the selection is, and
 * the selection then moves to the range it takes up. An existing object keeps its place and only
 * has its drawing replaced.
 */
#include "word/engine/detail/chart_graphics.h"

#include <algorithm>
#include <cmath>

#include "word/engine/detail/objects.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// Reads only the first section. A page 612 wide with margins of 72 and no gutter gives 468; a
// non-finite or very narrow result becomes kGraphicMinSide.
float graphic_column_width(const Document& doc) {
  const std::vector<SectionBreak> breaks = doc.section_breaks();
  if (breaks.empty()) return 468;
  const SectionProps& p = breaks.front().props;
  const float w = p.page_w - p.margin_left - p.margin_right - p.gutter;
  return std::isfinite(w) ? std::max(kGraphicMinSide, w) : kGraphicMinSide;
}

float graphic_side_arg(const JsonValue& args, std::string_view key, float fallback) {
  return std::clamp(arg_points(args, key).value_or(fallback), kGraphicMinSide, kGraphicMaxSide);
}

bool graphic_has_key(const JsonValue& args, std::string_view key) {
  return args.is_object() && args.contains(key);
}

// The selection changes only after the insertion succeeds, so an error leaves it as it was here.
std::expected<void, SessionError> insert_graphic_at_selection(Session& s, SharedBox<Graphic> graphic, float w,
                                                              float h) {
  InlineObject::Graphic object;
  object.w = w;
  object.h = h;
  object.graphic = std::move(graphic);
  auto put = put_object_in_selection(s, InlineObject(std::move(object)));
  if (!put) return std::unexpected(put.error());
  s.state().selection = Selection{put->first, put->second};
  return {};
}

std::expected<void, SessionError> swap_object_graphic(Session& s, const Pos& pos, SharedBox<Graphic> graphic) {
  auto para = s.state().document.paragraph_at_or_err(pos);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  InlineObject* obj = pos.off <= (*para)->text.size() ? (*para)->object_at_mut(static_cast<std::size_t>(pos.off)) : nullptr;
  // Only the drawing is replaced; the object's own w and h stay. Another kind of object is left
  // alone.
  if (auto* g = obj ? obj->as<InlineObject::Graphic>() : nullptr) g->graphic = std::move(graphic);
  (*para)->renew_rev();
  return {};
}

// A failed record becomes null under the key, and its error text is dropped.
JsonValue graphic_record_result(std::string_view key, std::expected<JsonValue, std::string> record) {
  JsonValue out = JsonValue::object();
  out[std::string(key)] = record ? std::move(*record) : JsonValue();
  return out;
}

}  // namespace tavix::word
