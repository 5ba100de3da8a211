// Connectors glued to shapes in the body: the frame spanned by a
// connector's two ends, writing it into the floating connector, where a
// glued end lies on a page, and re-routing every glued connector after the
// shapes moved.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "word/doc/document.h"
#include "word/doc/drawing.h"
#include "word/geom/length.h"
#include "word/layout/pages.h"

namespace tavix::word {

class Session;

// The box spanned by the two ends; the flips say which corner the start is.
struct ConnectorFrame {
  float x = 0, y = 0, width = 0, height = 0;
  bool flip_h = false;  // the start lies right of the end
  bool flip_v = false;  // the start lies below the end
  friend bool operator==(const ConnectorFrame&, const ConnectorFrame&) = default;
};

// Non-finite coordinates count as 0.
ConnectorFrame connector_frame(float start_x, float start_y, float end_x, float end_y);

// The ends of a connector laid out at `box` with its stored flips: the start
// at the corner the flips name, the end at the opposite one. The extent is
// the connector's own (layout gives a flat line a box one point high).
std::pair<Point, Point> connector_end_points(const layout::Rect& box, const InlineObject::Shape& connector);

// Writes the frame into the floating connector at `pos`; (placed_x,
// placed_y) is where it is laid out now and (ref_x, ref_y) where its anchor
// measures offsets from. False when nothing changed or no shape is there.
bool apply_connector_frame(Session& s, const Pos& pos, const ConnectorFrame& frame, float placed_x, float placed_y,
                           float ref_x, float ref_y);

// Shape id -> the position of the first body shape carrying it.
using ShapeIdIndex = std::unordered_map<std::uint32_t, Pos>;

// The page point of a glued end, when the shape it is glued to is laid out
// on `page` and still a shape; none otherwise.
std::optional<Point> glued_end_point(const ShapeIdIndex& ids, const Document& doc, const layout::DocumentLayout& laid,
                                     const std::optional<ConnEnd>& end, std::uint64_t page);

// Re-computes the frame of every glued connector of the body, those inside
// groups included; true when anything changed.
bool reroute_glued_connectors(Session& s);

// A connector kind: straight, elbow or curved.
bool is_connector_kind(ShapeKind kind);

}  // namespace tavix::word
