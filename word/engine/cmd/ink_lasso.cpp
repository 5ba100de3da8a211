// Lasso selection of ink and floating objects on one page, and moving,
// recolouring and deleting what it picked.
#include <algorithm>
#include <cmath>
#include <string>

#include "word/engine/command.h"
#include "word/engine/detail/ink.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// Even-odd rule against the closed loop.
bool lasso_contains(std::span<const Point> loop, float x, float y) {
  // Counts the edges crossed by a ray running right from the point; an odd count means inside. In
  // a square from (0,0) to (10,10), the point (5,5) crosses only the edge at x = 10.
  bool inside = false;
  // j starts at the last point and then trails i, which adds the closing edge without the caller
  // having to repeat the first point.
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const Point& a = loop[i];
    const Point& b = loop[j];
    // The first test passes only when the edge's ends lie on different sides of y, so the division
    // never meets a level edge. Its half-open comparison also counts a vertex shared by two edges
    // once.
    if ((y < a.y) != (y < b.y) && x < (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Ink is judged by how much of the stroke lies inside the loop, other floating objects by their
// centre. A long thin stroke's centre may be far from its ink, so the box would be a poor guide.
bool lasso_picks(const Session& s, const InlineObject& obj, const layout::ObjectItem& item,
                 std::span<const Point> loop) {
  const layout::Rect& r = item.rect;
  if (const auto* sh = obj.as<InlineObject::Shape>(); sh && sh->freeform && sh->freeform->ink) {
    if (s.state().view.hide_ink) return false;
    std::vector<Point> pts;
    for (const FreePath& p : ink_points_to_box(*sh->freeform, r.x, r.y, r.width, r.height))
      pts.insert(pts.end(), p.pts.begin(), p.pts.end());
    if (pts.empty()) return false;
    // Rounding up keeps the sample at 64 points or fewer: 64 points give a step of 1, 65 a step of
    // 2 and 33 samples, 1000 a step of 16 and 63 samples.
    const std::size_t step = (pts.size() + 63) / 64;
    std::size_t sampled = 0, inside = 0;
    for (std::size_t i = 0; i < pts.size(); i += step) {
      ++sampled;
      if (lasso_contains(loop, pts[i].x, pts[i].y)) ++inside;
    }
    // At least 60% of the samples must be inside, compared in whole numbers: 6 of 10 passes, 5 of
    // 10 doesn't.
    return inside * 10 >= sampled * 6;
  }
  if (obj.is<InlineObject::Image>() || obj.is<InlineObject::Graphic>() || obj.is<InlineObject::Group>() ||
      obj.is<InlineObject::Shape>()) {
    return lasso_contains(loop, r.x + r.width / 2, r.y + r.height / 2);
  }
  return false;
}

SessionError lasso_nothing_selected() { return SessionError::failed("nothing is selected with the lasso"); }

}  // namespace

namespace ink_cmd {

// Has three uses, checked in this order: `clear` drops the selection, a call without `points` only
// switches to the lasso tool, and a call with `points` selects what the loop encloses on the page.
CommandResult draw_lasso(Session& s, const JsonValue& args) {
  if (arg_true(args, "clear")) {
    s.state().ink.lasso_selection.reset();
    JsonValue o = JsonValue::object();
    o["selected"] = JsonValue::array();
    o["count"] = 0;
    return o;
  }
  if (!args.is_object() || !args.contains("points")) {
    s.state().view.draw.mode = {DrawTool::Lasso, InkTool::Pen};
    return ink_state_json(s);
  }
  auto page_arg = ink_page_arg(s, args);
  if (!page_arg) return std::unexpected(page_arg.error());
  const auto [page, layout] = std::move(*page_arg);
  const auto [w, h] = ink_page_box(layout->pages[page]);
  auto loop = ink_points_arg(args, w, h);
  if (!loop) return std::unexpected(loop.error());
  if (loop->size() > 512) {
    // Long loops are thinned evenly, because each sampled point is tested against each edge. The
    // step rounds up, so at most 512 points remain: 513 points give a step of 2 and keep 257.
    const std::size_t step = (loop->size() + 511) / 512;
    std::vector<Point> thin;
    for (std::size_t i = 0; i < loop->size(); i += step) thin.push_back((*loop)[i]);
    *loop = std::move(thin);
  }
  if (loop->size() < 3) return std::unexpected(SessionError::bad_params("a lasso loop needs at least three points"));
  std::vector<Pos> picked;
  for (const layout::LayoutBlock& block : layout->pages[page].items) {
    const auto* item = block.as<layout::ObjectItem>();
    if (!item) continue;
    const Pos pos{item->story, IndexPath(item->path), item->off};
    const Paragraph* para = s.state().document.paragraph_at(pos);
    const InlineObject* obj = para ? para->object_at(static_cast<std::size_t>(pos.off)) : nullptr;
    if (!obj || !lasso_picks(s, *obj, *item, *loop)) continue;
    // A position the page lists more than once is kept once, so a later move doesn't shift the
    // same object twice.
    if (std::find(picked.begin(), picked.end(), pos) == picked.end()) picked.push_back(pos);
  }
  JsonValue selected = JsonValue::array();
  for (const Pos& p : picked) selected.push_back(pos_to_json(p));
  const std::size_t count = picked.size();
  if (picked.empty()) {
    s.state().ink.lasso_selection.reset();
  } else {
    s.state().ink.lasso_selection = std::move(picked);
  }
  // Page and change counter are stored with the positions, since positions mean something only for
  // the document state they were read from. draw_convert_ink later reads the page to find its
  // arrow parts.
  s.state().ink.lasso_page = page;
  s.state().ink.lasso_stamp = s.state().change_counter;
  JsonValue o = JsonValue::object();
  o["page"] = page;
  o["count"] = count;
  o["selected"] = std::move(selected);
  return o;
}

// Offers each lassoed object (null where none stands any more) to `change`,
// which answers whether it changed it: how many it changed, or `unchanged`
// as the failure when it changed none. The lasso is redrawn after a change.
template <class Change>
std::expected<std::uint64_t, SessionError> change_lasso_objects(Session& s, const std::vector<Pos>& selection,
                                                                std::string_view unchanged, Change change) {
  std::uint64_t changed = 0;
  for (const Pos& pos : selection) {
    auto para = s.state().document.paragraph_at_or_err(pos);
    if (!para) return std::unexpected(SessionError::from_edit(para.error()));
    // `change` gets null for a missing object and must handle it. Paragraphs in which it changed
    // nothing keep their revision.
    if (!change((*para)->object_at_mut(static_cast<std::size_t>(pos.off)))) continue;
    (*para)->renew_rev();
    ++changed;
  }
  if (changed == 0) return std::unexpected(SessionError::failed(std::string(unchanged)));
  refresh_lasso(s);
  return changed;
}

// Shifts each selected floating object by the same amount, given by `dx` and `dy`. Both are
// required, and each is clamped to 10000 either way before use.
CommandResult draw_lasso_move(Session& s, const JsonValue& args) {
  const auto selection = current_lasso_selection(s);
  if (!selection) return std::unexpected(lasso_nothing_selected());
  auto dx = ink_number_arg(args, "dx");
  if (!dx) return std::unexpected(dx.error());
  auto dy = ink_number_arg(args, "dy");
  if (!dy) return std::unexpected(dy.error());
  const float mx = std::clamp(*dx, -10000.0f, 10000.0f), my = std::clamp(*dy, -10000.0f, 10000.0f);
  const auto moved = change_lasso_objects(s, *selection, "nothing selected can be moved", [mx, my](InlineObject* obj) {
    if (!obj || !(obj->is<InlineObject::Image>() || obj->is<InlineObject::Graphic>() ||
                  obj->is<InlineObject::Shape>() || obj->is<InlineObject::Group>())) {
      return false;
    }
    Float* f = obj->float_anchor();
    // An inline object sits in the text flow and has no free offset to shift, so it isn't counted
    // as moved.
    if (!f || f->wrap == WrapKind::Inline) return false;
    // The axes are treated separately: an object aligned horizontally but not vertically keeps its
    // x and moves only by `dy`.
    if (!f->h_align) f->x += mx;
    if (!f->v_align) f->y += my;
    return true;
  });
  if (!moved) return std::unexpected(moved.error());
  JsonValue o = JsonValue::object();
  o["moved"] = *moved;
  return o;
}

// Sets the outline colour of each selected shape, ink or not. Pictures, graphics and groups are
// passed over, and the call fails only when no shape was among the selection.
CommandResult draw_lasso_color(Session& s, const JsonValue& args) {
  const auto selection = current_lasso_selection(s);
  if (!selection) return std::unexpected(lasso_nothing_selected());
  auto text = required_text(args, "color");
  if (!text) return std::unexpected(text.error());
  const auto color = Rgb::parse_hex(*text);
  if (!color) return std::unexpected(SessionError::bad_params("`color` is RRGGBB"));
  const auto recolored = change_lasso_objects(
      s, *selection, "nothing selected has an outline to recolour", [&color](InlineObject* obj) {
        auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
        if (!sh) return false;
        sh->stroke = *color;
        return true;
      });
  if (!recolored) return std::unexpected(recolored.error());
  JsonValue o = JsonValue::object();
  o["recolored"] = *recolored;
  o["color"] = color->to_hex();
  return o;
}

CommandResult draw_lasso_delete(Session& s, const JsonValue&) {
  const auto selection = current_lasso_selection(s);
  if (!selection) return std::unexpected(lasso_nothing_selected());
  std::vector<Pos> order = *selection;
  std::sort(order.begin(), order.end(), [](const Pos& a, const Pos& b) { return compare_pos(a, b) < 0; });
  // unique removes only neighbouring duplicates, so it depends on the sort just above.
  order.erase(std::unique(order.begin(), order.end()), order.end());
  // Dropped before anything is deleted, since the stored positions stop matching the text with the
  // first deletion.
  s.state().ink.lasso_selection.reset();
  std::uint64_t deleted = 0;
  // Back to front, so that each deletion leaves the positions still to be visited unchanged.
  // Positions that no longer hold an object are skipped and not counted.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Paragraph* para = s.state().document.paragraph_at(*it);
    if (!para || !para->object_at(static_cast<std::size_t>(it->off))) continue;
    if (auto r = delete_object_char(s, *it); !r) return std::unexpected(r.error());
    ++deleted;
  }
  if (deleted == 0) return std::unexpected(SessionError::failed("nothing selected to delete"));
  JsonValue o = JsonValue::object();
  o["deleted"] = deleted;
  return o;
}

}  // namespace ink_cmd
}  // namespace tavix::word
