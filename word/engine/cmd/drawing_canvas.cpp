// The drawing canvas family: a new canvas in line with the text, and the
// frame and member edits of the selected canvas.
#include <algorithm>
#include <cmath>
#include <string>

#include "word/engine/detail/canvas.h"
#include "word/engine/command.h"
#include "word/engine/detail/objects.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

namespace {

// Inserts a drawing canvas and edits the selected one: fit, expand, scale, and change or list its
// members. Insertion builds a group and leaves it selected, which is what the other commands
// require. Edits hand their change to canvas_edit, which finds the group, runs the change,
// normalizes the frame and marks the document as modified. Member positions count from the
// canvas's top-left corner.
constexpr float kCanvasDefaultWidth = 432;
constexpr float kCanvasDefaultHeight = 216;
constexpr float kCanvasBorderWidth = 0.75f;
constexpr float kCanvasMinMember = 1;
constexpr float kCanvasMaxMember = 4000;
constexpr float kCanvasDefaultGrowth = 36;

// An empty result means the command is available; otherwise the text is the reason it isn't.
// canvas_selected follows the same convention.
std::optional<std::string_view> canvas_insert_available(const Session& s) {
  if (in_text_box(s.state().document, s.state().selection.focus.story))
    return "a drawing canvas can't go inside a text box";
  return std::nullopt;
}

std::optional<std::string_view> canvas_selected(const Session& s) {
  if (!s.selected_canvas()) return "select a drawing canvas first";
  return std::nullopt;
}

// Missing and unparsable colours both come back empty, so a mistyped fill gives a canvas without
// fill, not an error.
std::optional<Rgb> canvas_colour_arg(const JsonValue& args, std::string_view key) {
  auto text = optional_text(args, key);
  return text ? Rgb::parse_hex(*text) : std::nullopt;
}

float canvas_clamp_offset(float v) { return std::clamp(v, -kObjectMaxOffset, kObjectMaxOffset); }
float canvas_clamp_member(float v) { return std::clamp(v, kCanvasMinMember, kCanvasMaxMember); }

// The common steps: find the selected canvas, change it in place, keep its
// frame within bounds, renew its paragraph and answer {"object"}.
template <class Change>
CommandResult canvas_edit(Session& s, Change&& change) {
  auto pos = s.selected_canvas();
  if (!pos) return std::unexpected(pos.error());
  auto canvas = s.canvas_at(*pos);
  if (!canvas) return std::unexpected(canvas.error());
  InlineObject::Group& g = *canvas->group;
  // A failed change returns before the frame, revision and counters are touched. Nothing is rolled
  // back, so a change must report its errors before it alters the group.
  if (auto done = change(g); !done) return std::unexpected(done.error());
  canvas_normalize_frame(g);
  // The group was edited inside its paragraph, so the paragraph gets a new revision to show that
  // its content differs, and the session is marked as modified.
  canvas->para->renew_rev();
  ++s.state().change_counter;
  s.state().modified = true;
  const InlineObject* obj = canvas->para->object_at(static_cast<std::size_t>(pos->off));
  return object_result(*obj);
}

CommandResult insert_canvas(Session& s, const JsonValue& args) {
  const float width = arg_points(args, "width").value_or(kCanvasDefaultWidth);
  const float height = arg_points(args, "height").value_or(kCanvasDefaultHeight);
  const auto fill = canvas_colour_arg(args, "fill");
  const auto outline = canvas_colour_arg(args, "outline");
  InlineObject::Group g;
  g.w = width;
  g.h = height;
  g.canvas = CanvasStyle{fill, outline, kCanvasBorderWidth};
  // Brings the requested size within bounds before the canvas enters the text; the width and
  // height arguments are not checked earlier.
  canvas_normalize_frame(g);
  auto put = put_object_in_selection(s, InlineObject(std::move(g)));
  if (!put) return std::unexpected(put.error());
  // The selection spans the new object, so the canvas commands can follow at once.
  s.state().selection = Selection{put->first, put->second};
  return s.selection_value();
}

// Moves the drawing to the corner and shrinks the frame around it: members spanning x 20 to 120
// and y 10 to 60 shift by -20 and -10, and the frame becomes 100 by 50.
CommandResult canvas_fit(Session& s, const JsonValue&) {
  return canvas_edit(s, [](InlineObject::Group& g) -> std::expected<void, SessionError> {
    const auto bounds = canvas_drawing_bounds(g);
    // A canvas without a drawing has no bounds to fit, so the change leaves its size alone.
    if (!bounds) return {};
    for (GroupChild& c : g.children) {
      c.x = canvas_clamp_offset(c.x - bounds->x0);
      c.y = canvas_clamp_offset(c.y - bounds->y0);
    }
    g.w = bounds->x1 - bounds->x0;
    g.h = bounds->y1 - bounds->y0;
    return {};
  });
}

CommandResult canvas_expand(Session& s, const JsonValue& args) {
  // A negative amount becomes 0, so this command can't be used to shrink the frame.
  const float by = std::clamp(arg_points(args, "by").value_or(kCanvasDefaultGrowth), 0.0f, kObjectMaxOffset);
  return canvas_edit(s, [by](InlineObject::Group& g) -> std::expected<void, SessionError> {
    const auto bounds = canvas_drawing_bounds(g);
    const float x1 = bounds ? bounds->x1 : 0, y1 = bounds ? bounds->y1 : 0;
    // The frame grows by the amount or to the drawing's far edge, whichever is larger: width 200
    // with 36 gives 236, but 300 if a member reaches that far. The members do not move.
    g.w = std::max(g.w + by, x1);
    g.h = std::max(g.h + by, y1);
    return {};
  });
}

CommandResult canvas_scale(Session& s, const JsonValue& args) {
  const auto factor = arg_points(args, "factor");
  if (!factor) return std::unexpected(SessionError::bad_params("`factor` (number) is required"));
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
  if (!(*factor >= 0.1f && *factor <= 10.0f)) {
    return std::unexpected(SessionError::bad_params("`factor` must be between 0.1 and 10"));
  }
  const float k = *factor;
  return canvas_edit(s, [k](InlineObject::Group& g) -> std::expected<void, SessionError> {
    g.w *= k;
    g.h *= k;
    for (GroupChild& c : g.children) {
      // Offsets scale with the sizes to keep the arrangement: at 1.5 a member at x 40, 100 wide,
      // moves to 60 and becomes 150 wide. Clamped values can depart from the exact ratio.
      c.x = canvas_clamp_offset(c.x * k);
      c.y = canvas_clamp_offset(c.y * k);
      // A member that is not a drawing object has no size to set here, so only its position
      // scales.
      if (!is_drawing_object(c.obj)) continue;
      const auto [w, h] = drawing_object_size(c.obj);
      canvas_set_member_size(c.obj, canvas_clamp_member(w * k), canvas_clamp_member(h * k));
    }
    return {};
  });
}

JsonValue canvas_member_list(const InlineObject::Group& g) {
  JsonValue list = JsonValue::array();
  for (std::size_t i = 0; i < g.children.size(); ++i) {
    const GroupChild& c = g.children[i];
    // Members that are not drawing objects are listed with size 0 by 0, so the indexes still match
    // those canvas_member expects.
    const auto [w, h] = is_drawing_object(c.obj) ? drawing_object_size(c.obj) : std::pair{0.0f, 0.0f};
    JsonValue m = JsonValue::object();
    m["index"] = static_cast<std::uint64_t>(i);
    m["x"] = c.x;
    m["y"] = c.y;
    m["width"] = w;
    m["height"] = h;
    list.push_back(std::move(m));
  }
  JsonValue out = JsonValue::object();
  out["members"] = std::move(list);
  return out;
}

CommandResult canvas_member(Session& s, const JsonValue& args) {
  auto pos = s.selected_canvas();
  if (!pos) return std::unexpected(pos.error());
  const auto index = count_value(arg(args, "index"));
  // Without a readable index this is a query: it returns the list without going through
  // canvas_edit, so the document is not marked as modified.
  if (!index) {
    auto selected = s.selected_object();
    return canvas_member_list(*selected->object.as<InlineObject::Group>());
  }
  const auto x = arg_points(args, "x"), y = arg_points(args, "y");
  const auto width = arg_points(args, "width"), height = arg_points(args, "height");
  const bool remove = arg_true(args, "delete");
  return canvas_edit(s, [&](InlineObject::Group& g) -> std::expected<void, SessionError> {
    // Indexes start at 0, so a canvas with three members refuses 3. The check precedes the edits,
    // as canvas_edit needs.
    if (*index >= g.children.size()) {
      return std::unexpected(SessionError::bad_params("no member " + std::to_string(*index) + " (the canvas has " +
                                                      std::to_string(g.children.size()) + ")"));
    }
    // Deletion wins over a move or resize in the same call. Later members slide down by one, so
    // indexes from an earlier listing no longer hold.
    if (remove) {
      g.children.erase(g.children.begin() + static_cast<std::ptrdiff_t>(*index));
      return {};
    }
    GroupChild& c = g.children[*index];
    if (x) c.x = canvas_clamp_offset(*x);
    if (y) c.y = canvas_clamp_offset(*y);
    if (is_drawing_object(c.obj)) {
      const auto [w, h] = drawing_object_size(c.obj);
      // A dimension not given keeps its present value, so a call with only a width leaves the
      // height alone unless it lies outside the member limits.
      canvas_set_member_size(c.obj, canvas_clamp_member(width.value_or(w)), canvas_clamp_member(height.value_or(h)));
    }
    return {};
  });
}

}  // namespace

// Inserting is checked against text boxes, while the four edits need a selected canvas. The edit
// handlers still look the canvas up themselves and return an error if it is missing.
void register_canvas_commands(std::vector<CommandSpec>& out) {
  out.push_back({"insert.canvas", "Drawing Canvas", "Insert › Illustrations", "",
                 R"({"width"?: pt (default 432 = 6"), "height"?: pt (default 216 = 3"), "fill"?: "RRGGBB", "outline"?: "RRGGBB"}  (in line with text at the caret; it stays selected, so the next Pictures, Shapes or Text Box goes inside it))",
                 canvas_insert_available, insert_canvas, true});
  out.push_back({"canvas.fit", "Fit", "Shape Format › Drawing Canvas", "",
                 R"({}  (shrinks the selected canvas's frame to its drawing: the members move to its top-left corner))",
                 canvas_selected, canvas_fit, true});
  out.push_back({"canvas.expand", "Expand", "Shape Format › Drawing Canvas", "",
                 R"({"by"?: pt (default 36)}  (grows the frame right and down; at least enough to show every member))",
                 canvas_selected, canvas_expand, true});
  out.push_back({"canvas.scale", "Scale Drawing", "Shape Format › Drawing Canvas", "",
                 R"({"factor": number (0.1–10)}  (scales the frame and every member together))", canvas_selected,
                 canvas_scale, true});
  out.push_back({"canvas.member", "Canvas Member", "Shape Format › Drawing Canvas", "",
                 R"({"index": n, "x"?: pt, "y"?: pt, "width"?: pt, "height"?: pt, "delete"?: bool}  (moves, resizes or removes member `index` of the selected canvas; x/y from the canvas's top-left; with no change, returns the members))",
                 canvas_selected, canvas_member, true});
}

}  // namespace tavix::word
