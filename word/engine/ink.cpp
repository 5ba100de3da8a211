// The ink queries: the strokes of a page, the replay order, the stroke under
// a point, the lasso selection and its box, and deleting an object character.
#include "word/engine/ink.h"

#include <algorithm>
#include <cmath>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/geom/finite.h"

namespace tavix::word {

namespace {

// Gives null both when the paragraph is missing and when no object sits at the offset, so callers
// need only one test.
const InlineObject* ink_resolve_object(const Document& doc, const Pos& pos) {
  const Paragraph* p = doc.paragraph_at(pos);
  return p ? p->object_at(static_cast<std::size_t>(pos.off)) : nullptr;
}

}  // namespace

// Matches each object item of the layout with the object the document holds at its position, and
// keeps only freeform shapes that carry ink. Box and rotation come from the layout, while path and
// pen come from the document. A page past the end gives an empty list.
std::vector<InkStrokeRef> page_ink_strokes(const Session& s, const layout::DocumentLayout& layout,
                                           std::uint64_t page) {
  std::vector<InkStrokeRef> out;
  if (page >= layout.pages.size()) return out;
  for (const layout::LayoutBlock& block : layout.pages[page].items) {
    const auto* item = block.as<layout::ObjectItem>();
    if (!item) continue;
    const Pos pos{item->story, IndexPath(item->path), item->off};
    const InlineObject* obj = ink_resolve_object(s.state().document, pos);
    const auto* shape = obj ? obj->as<InlineObject::Shape>() : nullptr;
    if (!shape || !shape->freeform || !shape->freeform->ink) continue;
    out.push_back({pos, item->spin, item->rect, shape->freeform, shape->stroke, shape->stroke_width});
  }
  return out;
}

std::vector<std::pair<std::uint64_t, InkStrokeRef>> ink_strokes_in_order(Session& s) {
  std::vector<std::pair<std::uint64_t, InkStrokeRef>> out;
  if (s.state().view.hide_ink) return out;
  const auto layout = s.layout();
  for (std::uint64_t page = 0; page < layout->pages.size(); ++page) {
    for (InkStrokeRef& ref : page_ink_strokes(s, *layout, page)) out.emplace_back(page, std::move(ref));
  }
  // The sort is stable, so strokes with equal or missing order numbers stay in page and item
  // order.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.second.freeform->order.value_or(0) < b.second.freeform->order.value_or(0);
  });
  return out;
}

std::optional<InkStrokeRef> ink_stroke_at(Session& s, std::uint64_t page, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y) || s.state().view.hide_ink) return std::nullopt;
  const auto layout = s.layout();
  std::vector<InkStrokeRef> strokes = page_ink_strokes(s, *layout, page);
  // Goes from the last item to the first, so where strokes overlap the later one is found.
  for (auto it = strokes.rbegin(); it != strokes.rend(); ++it) {
    const float width = it->stroke_width;
    // Allows 3 points plus half the stroke width, so a width of 4 gives 5. Widths above 72 count
    // as 72, which limits the reach to 39, and a width that is not finite gives 3.5.
    const float tolerance = std::isfinite(width) ? 3 + std::clamp(width, 0.0f, 72.0f) / 2 : 3.5f;
    const layout::Rect& r = it->box;
    // Turns the point back around the box centre instead of turning the stroke, so the distance
    // can be measured in the unrotated box.
    const Point p = it->spin.apply_to_point_inverse(r.x + 0.5f * r.width, r.y + 0.5f * r.height, x, y);
    const auto d = ink_distance_in_box(*it->freeform, r.x, r.y, r.width, r.height, p.x, p.y);
    if (d && *d <= tolerance) return std::move(*it);
  }
  return std::nullopt;
}

std::optional<std::vector<Pos>> current_lasso_selection(const Session& s) {
  const InkState& ink = s.state().ink;
  // The stamp ties the selection to one state of the document. Once the change counter moves on,
  // the stored positions may point elsewhere, so the selection counts as gone.
  if (!ink.lasso_selection || ink.lasso_stamp != s.state().change_counter || ink.lasso_selection->empty()) {
    return std::nullopt;
  }
  return *ink.lasso_selection;
}

// Joins the boxes of all selected objects the layout can place and skips the others. When none is
// placed there are no bounds.
std::optional<LassoBounds> lasso_selection_bounds(const Session& s, const layout::DocumentLayout& layout) {
  const auto selection = current_lasso_selection(s);
  if (!selection) return std::nullopt;
  std::optional<layout::Rect> box;
  float x1 = 0, y1 = 0;
  for (const Pos& pos : *selection) {
    const auto placed = layout.find_object(pos, s.state().ink.lasso_page);
    if (!placed) continue;
    const layout::Rect& r = placed->item.rect;
    // Values that are not finite are replaced and negative sizes count as zero, so one bad item
    // cannot spoil the whole box.
    const float rx = finite_or(r.x), ry = finite_or(r.y);
    const float rx1 = rx + std::max(finite_or(r.width), 0.0f), ry1 = ry + std::max(finite_or(r.height), 0.0f);
    if (!box) {
      box = layout::Rect{rx, ry, 0, 0};
      // The far edges are kept apart from the box, and width and height are worked out only after
      // the last object.
      x1 = rx1;
      y1 = ry1;
    } else {
      box->x = std::min(box->x, rx);
      box->y = std::min(box->y, ry);
      x1 = std::max(x1, rx1);
      y1 = std::max(y1, ry1);
    }
  }
  if (!box) return std::nullopt;
  box->width = std::max(x1 - box->x, 0.0f);
  box->height = std::max(y1 - box->y, 0.0f);
  return LassoBounds{s.state().ink.lasso_page, *box};
}

// Deletes the three bytes of the object character and shifts selection ends behind it in the same
// paragraph, so a caret at 15 moves to 12 when the object at 10 goes. It changes neither the
// change counter nor the layout, which is left to the caller.
std::expected<void, SessionError> delete_object_char(Session& s, const Pos& pos) {
  Pos end = pos;
  end.off += 3;
  if (auto r = s.state().document.delete_range(pos, end); !r) return std::unexpected(SessionError::from_edit(r.error()));
  for (Pos* p : {&s.state().selection.anchor, &s.state().selection.focus}) {
    if (p->story == pos.story && p->path == pos.path && p->off > pos.off) p->off = std::max(pos.off, p->off - 3);
  }
  return {};
}

// Compares each deletion with the original offset, so all positions must be given as they were
// before any deletion. For offset 20 and deletions at 5, 12 and 30 the result is 14.
Pos pos_after_deletions(const Pos& pos, std::span<const Pos> deleted) {
  Pos out = pos;
  for (const Pos& d : deleted) {
    if (d.story == pos.story && d.path == pos.path && d.off < pos.off) out.off = out.off >= 3 ? out.off - 3 : 0;
  }
  return out;
}

}  // namespace tavix::word
