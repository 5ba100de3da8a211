// Ink: the drawing tab's strokes, lasso and ink-to-shape conversion as the
// engine keeps and finds them. A stroke is a floating freeform shape whose
// `Freeform` carries the tool that drew it; the pens, the mode and the Ink
// to Shape flag are the session's drawing state (`ViewState::draw`), and
// hiding ink is `ViewState::hide_ink`. What lives here besides: the lasso
// selection and the replay flag (`InkState`), the page queries the editor's
// ink layer reads, and the shape recogniser.
//
// Coordinates are page points as 32-bit floats, x right and y down.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/freeform.h"
#include "word/engine/command.h"
#include "word/layout/pages.h"

namespace tavix::word {

class Session;

inline constexpr std::size_t kInkMaxStrokePoints = 5000;
inline constexpr std::size_t kInkMaxPageStrokes = 2000;
inline constexpr std::size_t kInkMaxPens = 24;

// The session's ink state besides the pens: never saved, never undone.
struct InkState {
  std::optional<std::vector<Pos>> lasso_selection;  // objects picked by the lasso
  std::uint64_t lasso_page = 0;
  std::uint64_t lasso_stamp = 0;  // the change counter the selection belongs to
  bool replaying = false;
};

// A stroke placed on a laid-out page.
struct InkStrokeRef {
  Pos pos;
  Rotation spin;
  layout::Rect box;
  SharedBox<Freeform> freeform;
  std::optional<Rgb> stroke;
  float stroke_width = 0;
};

// The ink strokes of a page's body items, in item order.
std::vector<InkStrokeRef> page_ink_strokes(const Session& s, const layout::DocumentLayout& layout,
                                           std::uint64_t page);
// Every stroke with its page, in drawing order (stable; no order counts as
// 0); empty while ink is hidden.
std::vector<std::pair<std::uint64_t, InkStrokeRef>> ink_strokes_in_order(Session& s);
// The topmost stroke within its tolerance of a page point; none while ink
// is hidden.
std::optional<InkStrokeRef> ink_stroke_at(Session& s, std::uint64_t page, float x, float y);

// The lasso selection while the document is still at the change it was
// made at, and not empty.
std::optional<std::vector<Pos>> current_lasso_selection(const Session& s);
struct LassoBounds {
  std::uint64_t page = 0;
  layout::Rect rect;
};
// The box around the placements of the current lasso selection.
std::optional<LassoBounds> lasso_selection_bounds(const Session& s, const layout::DocumentLayout& layout);

// --- the recogniser

struct InkShape {
  enum class Kind : std::uint8_t { None, Line, Arrow, Rectangle, Ellipse, Polygon };
  Kind kind = Kind::None;
  Point from, to;                   // line, arrow (tail, tip)
  float x = 0, y = 0, w = 0, h = 0;  // rectangle, ellipse box
  std::vector<Point> vertices;      // polygon
  bool head_end = false, head_start = false;  // arrow
};

// The shape one stroke's points look like.
InkShape recognize_ink_shape(std::span<const Point> points);
// "line", "arrow", "square"/"rectangle", "circle"/"ellipse",
// "triangle"/"polygon"; empty for none.
std::string_view ink_shape_name(const InkShape& shape);

enum class EdgeDirection : std::uint8_t { Vertical = 0, Horizontal = 1, Other = 2 };
EdgeDirection edge_direction_class(Point from, Point to);

// Points kept for recognising: of the first 5000, the finite ones within
// ±1,000,000 that differ from the point kept before.
std::vector<Point> clean_ink_points(std::span<const Point> points);
// Ramer-Douglas-Peucker with tolerance `tol`; chains under 3 points as given.
std::vector<Point> simplify_polyline(std::span<const Point> chain, float tol);
// The corners of a closed stroke (see the recogniser).
std::vector<Point> polygon_corners(std::span<const Point> points, float diag);
bool is_axis_rectangle(std::span<const Point> four);
// Whether a head drawn at `tip` with barb ends b1, b2 fits a shaft from `tail`.
bool arrowhead_barbs_ok(Point tail, Point tip, Point b1, Point b2);
// The same test on a shaft direction `back` (from the tip towards the tail)
// of length `shaft`, with the barbs w1, w2 measured from the head's apex.
bool arrowhead_barbs_fit(Point back, float shaft, Point w1, Point w2);

// --- the document side of ink to shapes (cmd/ink_convert.cpp)

// Makes the shape object at `pos` the shape given in its own coordinates
// (relative to its box origin), keeping it where the ink was.
std::expected<void, SessionError> apply_ink_shape(Session& s, const Pos& pos, const InkShape& shape);
// Turns a pen or pencil stroke at `pos` into the shape it looks like:
// the shape's name, none when it is no convertible stroke or no shape.
std::expected<std::optional<std::string_view>, SessionError> convert_ink_object(Session& s, const Pos& pos);
// Joins the stroke just drawn at `pos` with a nearby stroke into an arrow:
// the arrow's position, or none.
std::expected<std::optional<Pos>, SessionError> join_stroke_arrow(Session& s, std::uint64_t page, const Pos& pos);
// Deletes the object character at `pos`, keeping the selection on its text.
std::expected<void, SessionError> delete_object_char(Session& s, const Pos& pos);
// `pos` with 3 bytes less per deleted object character before it in its paragraph.
Pos pos_after_deletions(const Pos& pos, std::span<const Pos> deleted);

}  // namespace tavix::word
