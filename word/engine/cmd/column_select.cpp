// select.column: makes a block from two positions or two page points, or
// switches the column mode in which caret moves extend the block.
#include <cmath>

#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// Put in the session's notice when column mode is switched on and cleared when it is switched off.
constexpr std::string_view kColumnNotice = "Column selection: the arrow keys extend the block, Esc ends it";

// A point on a page, as `from` and `to` give it; read_corner fills it only when all three values
// are present.
struct PageCorner {
  std::uint64_t page = 0;
  float x = 0, y = 0;
};

std::optional<PageCorner> read_corner(const JsonValue& v) {
  if (!v.is_object()) return std::nullopt;
  const JsonValue& page = arg(v, "page");
  if (!page.is_number()) return std::nullopt;
  const double p = page.get<double>();
  if (!std::isfinite(p) || p < 0) return std::nullopt;
  const auto x = arg_points(v, "x"), y = arg_points(v, "y");
  if (!x || !y) return std::nullopt;
  // The page number loses its fraction, so 2.7 means page 2. Values from 1.8e19 up become the
  // largest integer, because a double at or above 2^64 can't be converted.
  return PageCorner{p >= 1.8e19 ? ~std::uint64_t(0) : static_cast<std::uint64_t>(p), *x, *y};
}

// The forms are tried in order: two positions, two page points, then the mode switch. A pair
// counts only when both of its values are given; one alone falls through to the next form. Each
// successful path ends with block_report.
CommandResult select_column(Session& s, const JsonValue& args) {
  const JsonValue& anchor_v = arg(args, "anchor");
  const JsonValue& focus_v = arg(args, "focus");
  if (!anchor_v.is_null() && !focus_v.is_null()) {
    const auto anchor = parse_pos_param(anchor_v);
    if (!anchor) return std::unexpected(SessionError::bad_params("bad `anchor`"));
    const auto focus = parse_pos_param(focus_v);
    if (!focus) return std::unexpected(SessionError::bad_params("bad `focus`"));
    // Clamping comes first, so the story comparison and the layout lookups work on positions that
    // fit the current document.
    const Pos a = s.state().document.clamp_position(*anchor), f = s.state().document.clamp_position(*focus);
    if (!(a.story == f.story)) {
      return std::unexpected(SessionError::bad_params("`anchor` and `focus` must be in the same story"));
    }
    const auto laid = s.layout();
    const auto ab = laid->caret_box(a, s.state().pointer_page);
    if (!ab) return std::unexpected(SessionError::failed("`anchor` isn't laid out"));
    const auto fb = laid->caret_box(f, s.state().pointer_page);
    if (!fb) return std::unexpected(SessionError::failed("`focus` isn't laid out"));
    // The block takes its side edges from the carets' x, kept apart from the text positions.
    s.set_block(a, f, ab->x, fb->x);
    return s.block_report();
  }
  const JsonValue& from_v = arg(args, "from");
  const JsonValue& to_v = arg(args, "to");
  if (!from_v.is_null() && !to_v.is_null()) {
    const auto from = read_corner(from_v);
    if (!from) return std::unexpected(SessionError::bad_params("`from` needs `page`, `x` and `y`"));
    const auto to = read_corner(to_v);
    if (!to) return std::unexpected(SessionError::bad_params("`to` needs `page`, `x` and `y`"));
    // Both corners are tested against one story, by default the one holding the selection's focus,
    // so this form needs no check that the stories match.
    auto story = parse_story_param(s.state().selection.focus.story, args);
    if (!story) return std::unexpected(story.error());
    const auto laid = s.layout();
    auto hit = [&](const PageCorner& c) -> std::optional<Pos> {
      auto h = laid->hit_test(c.page, *story, c.x, c.y);
      if (!h) return std::nullopt;
      return h->pos;
    };
    const auto a = hit(*from);
    if (!a) return std::unexpected(SessionError::bad_params("no text at `from`"));
    const auto f = hit(*to);
    if (!f) return std::unexpected(SessionError::bad_params("no text at `to`"));
    // Remembered because caret_box is given pointer_page, so later lookups refer to the page where
    // the block ended.
    s.state().pointer_page = to->page;
    // The edges are the x values given, not those of the characters hit. From x 72 to x 300 the
    // block spans 72 to 300 even where a line's text ends earlier.
    s.set_block(*a, *f, from->x, to->x);
    return s.block_report();
  }
  // An explicit `on` sets the mode; without it the current mode is flipped.
  const bool on = arg_bool(args, "on").value_or(!s.state().column_mode);
  s.state().column_mode = on;
  if (on) {
    const Pos focus = s.state().selection.focus;
    // Stays 0 when the focus has no caret box, so the mode can still be switched on.
    float x = 0;
    if (auto box = s.layout()->caret_box(focus, s.state().pointer_page)) x = box->x;
    // Both ends and both edges are the same, so the block starts with no width at the caret.
    s.set_block(focus, focus, x, x);
    s.state().notice = std::string(kColumnNotice);
  } else {
    s.state().notice.clear();
  }
  return s.block_report();
}

}  // namespace

void register_column_select_command(std::vector<CommandSpec>& out) {
  out.push_back({"select.column", "Column Selection", "Editing › Selection", "Mod+Shift+F8",
                 R"~({"anchor": Pos, "focus": Pos} | {"from": {"page": n, "x": pt, "y": pt}, "to": {"page": n, "x": pt, "y": pt}, "story"?: StoryRef} | {"on"?: bool} (no corners: toggle column selection mode, where the arrow keys extend the block))~",
                 nullptr, select_column, false});
}

}  // namespace tavix::word
