// What the drawing commands share: reading the page and point arguments,
// the ink state result, drawing order numbers, anchoring a new ink object
// and the handlers of each command file.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "word/engine/command.h"
#include "word/engine/ink.h"
#include "word/engine/view_state.h"

namespace tavix::word {

class Session;

// From a point to the segment a-b (to `a` when the segment has no length).
float ink_segment_distance(Point p, Point a, Point b);

namespace ink_cmd {

// "page": a number not below zero, cut to a whole number, on a laid-out
// page; with the layout it was checked against.
std::expected<std::pair<std::uint64_t, std::shared_ptr<const layout::DocumentLayout>>, SessionError> ink_page_arg(
    Session& s, const JsonValue& args);
// "points": the usable [x, y] pairs of the first 5000 elements, clamped to
// the page box.
std::expected<std::vector<Point>, SessionError> ink_points_arg(const JsonValue& args, float width, float height);
// The page box a stroke or loop is clamped to: width at least 1, height 1 to 100000.
std::pair<float, float> ink_page_box(const layout::LayoutPage& page);
// A number finite as a 32-bit float: "`{key}` (number) is required".
std::expected<float, SessionError> ink_number_arg(const JsonValue& args, std::string_view key);
// A whole number: unsigned as it is, a signed or float value finite and
// not negative cut toward zero; none otherwise.
std::optional<std::uint64_t> ink_index_value(const JsonValue& v);

// A pen from its JSON form; the kind's defaults where a value is missing.
std::expected<InkPen, SessionError> pen_from_args(const JsonValue& args);

// {"mode", "pen", "pencil", "highlighter", "pens", "inkToShape"}.
JsonValue ink_state_json(const Session& s);

// One more than the highest drawing order among the body's ink strokes.
std::uint32_t next_ink_order(const Session& s);
// Inserts the object at the text under the first point and places it at the
// box origin; answers its position.
std::expected<Pos, SessionError> anchor_ink_object(Session& s, InlineObject object, std::uint64_t page, Point origin,
                                                   Point first);
// The lasso selection answered after its own edit: current once the
// dispatcher has counted the change.
void refresh_lasso(Session& s);
// Lays the document out again after the command changed it part way.
std::shared_ptr<const layout::DocumentLayout> relayout(Session& s);

// The handlers.
CommandResult draw_stroke(Session& s, const JsonValue& args);
CommandResult draw_erase(Session& s, const JsonValue& args);
CommandResult draw_lasso(Session& s, const JsonValue& args);
CommandResult draw_lasso_move(Session& s, const JsonValue& args);
CommandResult draw_lasso_delete(Session& s, const JsonValue& args);
CommandResult draw_lasso_color(Session& s, const JsonValue& args);
CommandResult draw_ink_to_shape(Session& s, const JsonValue& args);
CommandResult draw_convert_ink(Session& s, const JsonValue& args);

}  // namespace ink_cmd
}  // namespace tavix::word
