// The drawing and ink family: the tools, the pen gallery, Ink Replay and
// Hide Ink here; strokes and erasing in ink_strokes.cpp, the lasso in
// ink_lasso.cpp and ink to shapes in ink_convert.cpp.
#include <algorithm>
#include <cmath>
#include <string>

#include "word/engine/command.h"
#include "word/engine/detail/ink.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace ink_cmd {

// Fractions are cut off, so 2.9 gives 2, while negative and non-finite numbers give none. The
// comparison constant rounds to 2 to the power 64 as a double, so values too large for the type
// become `UINT64_MAX` before the cast, which would be undefined for them.
std::optional<std::uint64_t> ink_index_value(const JsonValue& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < 0) return std::nullopt;
  return d >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(d);
}

// The layout is returned along with the page number because the number was checked against that
// very layout. Callers should index into it and not fetch another.
std::expected<std::pair<std::uint64_t, std::shared_ptr<const layout::DocumentLayout>>, SessionError> ink_page_arg(
    Session& s, const JsonValue& args) {
  const auto page = ink_index_value(arg(args, "page"));
  if (!page) return std::unexpected(SessionError::bad_params("`page` (0-based) is required"));
  auto layout = s.layout();
  if (*page >= layout->pages.size()) {
    return std::unexpected(SessionError::bad_params("no page " + std::to_string(*page)));
  }
  return std::pair{*page, std::move(layout)};
}

// Both sides come out finite and at least 1, so they can serve as upper limits for `std::clamp`
// with a lower limit of 0. Only the height has a ceiling; a non-finite side becomes 1.
std::pair<float, float> ink_page_box(const layout::LayoutPage& page) {
  const float w = std::isfinite(page.width) ? std::max(page.width, 1.0f) : 1.0f;
  const float h = std::isfinite(page.height) ? std::clamp(page.height, 1.0f, 100000.0f) : 1.0f;
  return {w, h};
}

// Malformed entries are skipped and do not fail the call, so the result may be empty and the
// caller has to deal with that. The limit applies to the entries read, not to those kept. On a
// page 600 wide, [-5, 20] becomes (0, 20).
std::expected<std::vector<Point>, SessionError> ink_points_arg(const JsonValue& args, float width, float height) {
  const JsonValue& points = arg(args, "points");
  if (!points.is_array()) return std::unexpected(SessionError::bad_params("`points` ([[x, y], …]) is required"));
  std::vector<Point> out;
  const std::size_t n = std::min(points.size(), kInkMaxStrokePoints);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const JsonValue& e = points[i];
    if (!e.is_array() || e.size() < 2 || !e[0].is_number() || !e[1].is_number()) continue;
    const float x = static_cast<float>(e[0].get<double>()), y = static_cast<float>(e[1].get<double>());
    // Tested after the narrowing to float, since a finite double such as 1e300 can turn infinite
    // there.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    out.push_back({std::clamp(x, 0.0f, width), std::clamp(y, 0.0f, height)});
  }
  return out;
}

std::expected<float, SessionError> ink_number_arg(const JsonValue& args, std::string_view key) {
  const auto v = arg_points(args, key);
  if (!v) return std::unexpected(SessionError::bad_params("`" + std::string(key) + "` (number) is required"));
  return *v;
}

JsonValue ink_state_json(const Session& s) { return draw_state_value(s.state().view.draw); }

// The counter moves before the layout is requested, so the request already sees the document as
// changed. `ink_guarded` watches the same counter to tell that a command got this far.
std::shared_ptr<const layout::DocumentLayout> relayout(Session& s) {
  ++s.state().change_counter;
  s.state().modified = true;
  return s.layout();
}

// The stamp is one ahead of the current counter. Call this after any `relayout` in the same
// command, because a later one would use up that step.
void refresh_lasso(Session& s) { s.state().ink.lasso_stamp = s.state().change_counter + 1; }

}  // namespace ink_cmd

namespace {

using namespace ink_cmd;

// A command that laid the document out part way keeps no layout of a
// document the dispatcher rolls back.
template <CommandRun Run>
CommandResult ink_guarded(Session& s, const JsonValue& args) {
  // The cached layout is dropped only if the command failed and the counter moved meanwhile. A
  // failure before any relayout, such as a bad argument, keeps the cache.
  const std::uint64_t before = s.state().change_counter;
  CommandResult r = Run(s, args);
  if (!r && s.state().change_counter != before) s.state().cached_layout.reset();
  return r;
}

// Returns a reference into the live draw state, so assigning to the result changes the tool. The
// last return covers a value outside the enumerators.
InkSettings& ink_tool_settings(DrawState& d, InkTool tool) {
  switch (tool) {
    case InkTool::Pen: return d.pen;
    case InkTool::Pencil: return d.pencil;
    case InkTool::Highlighter: return d.highlighter;
  }
  return d.pen;
}

float ink_clamp_width(float w) { return std::clamp(w, 0.25f, 72.0f); }

CommandResult ink_select(Session& s, const JsonValue&) {
  // Leaving pen mode resets only the mode; colours and widths of the three tools stay for the next
  // time one is picked up.
  s.state().view.draw.mode = {DrawTool::Select, InkTool::Pen};
  return ink_state_json(s);
}

CommandResult ink_eraser(Session& s, const JsonValue& args) {
  // Any one of the three keys turns this into an erase at a point, which runs as its own command
  // with its own argument checks. The current tool is not switched in that case.
  if (args.is_object() && (args.contains("page") || args.contains("x") || args.contains("y"))) {
    return s.execute("draw.erase", args);
  }
  s.state().view.draw.mode = {DrawTool::Eraser, InkTool::Pen};
  return ink_state_json(s);
}

CommandResult select_ink_tool(Session& s, const JsonValue& args, InkTool tool) {
  // The changes are made on a copy and written back only after the colour has parsed, so a bad
  // colour leaves both the settings and the current tool alone. Arguments that are not given keep
  // the tool's last values.
  InkSettings next = ink_tool_settings(s.state().view.draw, tool);
  if (const JsonValue& c = arg(args, "color"); c.is_string()) {
    const auto rgb = Rgb::parse_hex(c.get<std::string>());
    if (!rgb) return std::unexpected(SessionError::bad_params("`color` is RRGGBB"));
    next.color = *rgb;
  }
  if (const auto w = arg_points(args, "width")) next.width = ink_clamp_width(*w);
  ink_tool_settings(s.state().view.draw, tool) = next;
  s.state().view.draw.mode = {DrawTool::Pen, tool};
  return ink_state_json(s);
}

CommandResult ink_pen(Session& s, const JsonValue& args) { return select_ink_tool(s, args, InkTool::Pen); }
CommandResult ink_pencil(Session& s, const JsonValue& args) { return select_ink_tool(s, args, InkTool::Pencil); }
CommandResult ink_highlighter(Session& s, const JsonValue& args) {
  return select_ink_tool(s, args, InkTool::Highlighter);
}

}  // namespace

// The kind has to be settled first because the default colour and width depend on it. A bad colour
// string is an error, but a width is only clamped: 100 becomes 72 and 0.1 becomes 0.25.
std::expected<InkPen, SessionError> ink_cmd::pen_from_args(const JsonValue& args) {
  if (!args.is_object()) return std::unexpected(SessionError::bad_params(R"(a pen is {"kind", "color", "width"})"));
  InkPen pen;
  if (const JsonValue& k = arg(args, "kind"); k.is_string()) {
    const auto tool = ink_tool_from_name(k.get<std::string>());
    if (!tool) return std::unexpected(SessionError::bad_params("`kind` is pen, pencil or highlighter"));
    pen.kind = *tool;
  }
  const InkSettings defaults = default_ink_settings(pen.kind);
  pen.color = defaults.color;
  if (const JsonValue& c = arg(args, "color"); c.is_string()) {
    const auto rgb = Rgb::parse_hex(c.get<std::string>());
    if (!rgb) return std::unexpected(SessionError::bad_params("`color` is RRGGBB"));
    pen.color = *rgb;
  }
  pen.width = ink_clamp_width(arg_points(args, "width").value_or(defaults.width));
  return pen;
}

namespace {

CommandResult ink_add_pen(Session& s, const JsonValue& args) {
  auto pen = pen_from_args(args);
  if (!pen) return std::unexpected(pen.error());
  DrawState& d = s.state().view.draw;
  // The limit is tested before anything changes, so a full gallery leaves the current tool and its
  // settings as they were.
  if (d.pens.size() >= kInkMaxPens) {
    return std::unexpected(
        SessionError::failed("the pen gallery holds at most " + std::to_string(kInkMaxPens) + " pens"));
  }
  d.pens.push_back(*pen);
  // Adding a pen also picks it up: its colour and width replace the current settings of its tool.
  // With two pens in the gallery, the new one gets index 2 and the count returned is 3.
  ink_tool_settings(d, pen->kind) = {pen->color, pen->width};
  d.mode = {DrawTool::Pen, pen->kind};
  JsonValue o = JsonValue::object();
  o["pen"] = pen_to_json(*pen);
  o["index"] = d.pens.size() - 1;
  o["pens"] = d.pens.size();
  return o;
}

CommandResult ink_remove_pen(Session& s, const JsonValue& args) {
  const auto index = ink_index_value(arg(args, "index"));
  if (!index) return std::unexpected(SessionError::bad_params("`index` (0-based) is required"));
  DrawState& d = s.state().view.draw;
  if (*index >= d.pens.size()) return std::unexpected(SessionError::bad_params("no pen " + std::to_string(*index)));
  // Copied before the erase, which would leave a reference pointing at another pen or past the
  // end. The current tool and its settings stay, even if they came from this pen, and later pens
  // move down one index.
  const InkPen removed = d.pens[*index];
  d.pens.erase(d.pens.begin() + static_cast<std::ptrdiff_t>(*index));
  JsonValue o = JsonValue::object();
  o["removed"] = pen_to_json(removed);
  o["pens"] = d.pens.size();
  return o;
}

CommandResult ink_hide(Session& s, const JsonValue& args) {
  const auto value = arg_bool(args, "value");
  // Without a `value` the present state is flipped, and the state that results is returned.
  s.state().view.hide_ink = value ? *value : !s.state().view.hide_ink;
  JsonValue o = JsonValue::object();
  o["value"] = s.state().view.hide_ink;
  return o;
}

JsonValue replay_stroke_json(std::uint64_t page, const InkStrokeRef& ref) {
  JsonValue o = JsonValue::object();
  o["page"] = page;
  o["pos"] = pos_to_json(ref.pos);
  // A stroke without an order or a tool gets an explicit null, so these keys are present for every
  // stroke.
  o["order"] = ref.freeform->order ? JsonValue(*ref.freeform->order) : JsonValue();
  o["tool"] = ref.freeform->ink ? JsonValue(std::string(enum_name(*ref.freeform->ink))) : JsonValue();
  // The points of all paths are added up, since one stroke can hold more than one path.
  std::uint64_t points = 0;
  for (const FreePath& p : ref.freeform->paths) points += p.pts.size();
  o["points"] = points;
  return o;
}

CommandResult ink_replay(Session& s, const JsonValue& args) {
  // Without a `value` the command flips between running and stopped. The strokes are collected
  // before the flag is set, so a start that finds no ink fails with the old state intact. Stopping
  // returns an empty list.
  const bool start = arg_bool(args, "value").value_or(!s.state().ink.replaying);
  JsonValue strokes = JsonValue::array();
  if (start) {
    const auto list = ink_strokes_in_order(s);
    if (list.empty()) return std::unexpected(SessionError::failed("there is no ink to replay"));
    for (const auto& [page, ref] : list) strokes.push_back(replay_stroke_json(page, ref));
  }
  s.state().ink.replaying = start;
  JsonValue o = JsonValue::object();
  o["replaying"] = start;
  o["strokes"] = std::move(strokes);
  return o;
}

}  // namespace

// Handlers that may lay the document out part way are wrapped in `ink_guarded`, so that a failure
// does not leave their layout cached. A new command that calls `relayout` and can fail afterwards
// needs the same wrapper.
void register_ink_commands(std::vector<CommandSpec>& out) {
  const char* tools = "Draw › Tools";
  const char* pens = "Draw › Pens";
  const char* convert = "Draw › Convert";
  const char* pen_args = R"~({"color"?: "RRGGBB", "width"?: pt})~";
  out.push_back({"draw.select", "Select", tools, "", "{}", nullptr, ink_select, false});
  out.push_back({"draw.lasso", "Lasso Select", tools, "",
                 R"~({"page"?: n, "points"?: [[x, y], …], "clear"?: bool}  (no points: use the lasso; points: select the ink inside that loop; clear: drop the selection))~",
                 nullptr, ink_guarded<draw_lasso>, false});
  out.push_back({"draw.lassoMove", "Move Selected Ink", tools, "", R"~({"dx": pt, "dy": pt})~", nullptr,
                 ink_guarded<draw_lasso_move>, true});
  out.push_back(
      {"draw.lassoDelete", "Delete Selected Ink", tools, "", "{}", nullptr, ink_guarded<draw_lasso_delete>, true});
  out.push_back({"draw.lassoColor", "Recolor Selected Ink", tools, "", R"~({"color": "RRGGBB"})~", nullptr,
                 ink_guarded<draw_lasso_color>, true});
  out.push_back({"draw.eraser", "Eraser", tools, "",
                 R"~({"page"?: n, "x"?: pt, "y"?: pt}  (no point: use the eraser; a point: delete the ink stroke there))~",
                 nullptr, ink_eraser, false});
  out.push_back({"draw.pen", "Pen", pens, "", pen_args, nullptr, ink_pen, false});
  out.push_back({"draw.pencil", "Pencil", pens, "", pen_args, nullptr, ink_pencil, false});
  out.push_back({"draw.highlighter", "Highlighter", pens, "", pen_args, nullptr, ink_highlighter, false});
  out.push_back({"draw.addPen", "Add Pen", pens, "",
                 R"~({"kind"?: "pen|pencil|highlighter", "color"?: "RRGGBB", "width"?: pt}  (adds the pen to the gallery and picks it up))~",
                 nullptr, ink_add_pen, false});
  out.push_back({"draw.removePen", "Remove Pen", pens, "", R"~({"index": n})~", nullptr, ink_remove_pen, false});
  out.push_back({"draw.stroke", "Draw Ink", pens, "",
                 R"~({"page": n, "points": [[x, y], …] (page points, at most 5000), "tool"?: "pen|pencil|highlighter", "color"?: "RRGGBB", "width"?: pt})~",
                 nullptr, ink_guarded<draw_stroke>, true});
  // `ink_eraser` runs this command by its name, so renaming it here means changing that call too.
  out.push_back({"draw.erase", "Erase Ink", tools, "", R"~({"page": n, "x": pt, "y": pt})~", nullptr,
                 ink_guarded<draw_erase>, true});
  out.push_back({"draw.inkToShape", "Ink to Shape", convert, "",
                 R"~({"value"?: bool}  (no value: convert the lasso-selected strokes, or turn Ink to Shape on or off))~",
                 nullptr, draw_ink_to_shape, false});
  out.push_back(
      {"draw.convertInk", "Convert to Shapes", convert, "", "{}", nullptr, ink_guarded<draw_convert_ink>, true});
  out.push_back({"draw.replay", "Ink Replay", "Draw › Replay", "",
                 R"~({"value"?: bool}  (starts or stops Ink Replay; returns the strokes in the order they were drawn))~",
                 nullptr, ink_replay, false});
  out.push_back({"review.hideInk", "Hide Ink", "Review › Ink", "", R"~({"value"?: bool})~", nullptr, ink_hide, false});
}

}  // namespace tavix::word
