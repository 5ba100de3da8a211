// Object boxes under a page point.
#include "word/ui/objects/object_boxes.h"

#include <cmath>

#include "word/ui/objects/object_search.h"
#include "word/ui/objects/object_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// Finds the object box under a point. One walk over a page's item lists stops at the first box its
// test accepts, and text_box_at and story_object_at each supply a test. pickable_object_at is the
// way in from the screen: it maps the pointer to a page point, turns the reach into page points
// and then asks story_object_at. The boxes come from the layout, but accepts_object_box reads the
// kind of object from the document.
bool box_holds(float x, float y, float w, float h, float px, float py) {
  return px >= x && px <= x + w && py >= y && py <= y + h;  // false for NaN
}

// Visits the page's object boxes in search order until `test` takes one.
template <class Test>
std::optional<ObjectBoxHit> search_object_boxes(const layout::LayoutPage& page, std::uint64_t searched, const Test& test) {
  for (const auto* list : {&page.items, &page.header_items, &page.footer_items})
    for (auto it = list->rbegin(); it != list->rend(); ++it)
      if (const auto* item = it->template as<layout::ObjectItem>()) {
        ObjectBoxHit hit{*item, searched};
        if (test(hit)) return hit;
      }
  return std::nullopt;
}

}  // namespace

std::optional<ObjectBoxHit> text_box_at(const layout::LayoutPage& page, std::uint64_t searched, std::uint64_t target,
                                        float x, float y) {
  // The point is in the target page's own coordinates, so comparing it with another page's boxes
  // would give false hits.
  if (searched != target) return std::nullopt;
  return search_object_boxes(page, searched, [&](const ObjectBoxHit& hit) {
    const layout::Rect& r = hit.item.rect;
    return hit.item.text_box && box_holds(r.x, r.y, r.width, r.height, x, y);
  });
}

std::optional<ObjectBoxHit> story_object_at(const layout::LayoutPage& page, std::uint64_t searched,
                                            std::uint64_t target, StoryRef story, const Editor& editor,
                                            float tolerance, float x, float y) {
  if (searched != target || !editor.session) return std::nullopt;
  const Document& doc = editor.session->document();
  return search_object_boxes(page, searched, [&](const ObjectBoxHit& hit) {
    const layout::ObjectItem& item = hit.item;
    // The body is matched by kind alone. A header or footer must also be the same part, so that
    // editing one does not pick objects of another.
    if (item.story.kind != story.kind || (!story.is_body() && item.story.part != story.part)) return false;
    if (item.path.size() > 3) return false;
    if (!story.is_body() && !pointer_story_allows(doc, story)) return false;
    if (!accepts_object_box(editor, hit)) return false;
    if (!std::isfinite(tolerance)) return false;  // the grown box is empty
    const layout::Rect& r = item.rect;
    const tavix::word::Rect grown = tavix::word::Rect{r.x, r.y, r.width, r.height}.inflate(tolerance);
    // The point is turned back rather than the box forward, which keeps the containment test
    // upright. For a 100 by 20 box at the origin turned by 90 degrees, the point (50, 50) is 40
    // below the centre (50, 10). Turned back it is 40 to one side of the centre, so it is inside.
    const auto p = item.spin.apply_to_point_inverse(r.x + 0.5f * r.width, r.y + 0.5f * r.height, x, y);
    return box_holds(grown.x, grown.y, grown.w, grown.h, p.x, p.y);
  });
}

bool accepts_object_box(const Editor& editor, const ObjectBoxHit& box) {
  if (!editor.session) return false;
  // If the document has no paragraph or object at the box's place, the box is refused.
  const Paragraph* para = editor.session->document().paragraph_at(box.position());
  const InlineObject* obj = para ? para->object_at(box.item.off) : nullptr;
  if (!obj) return false;
  if (obj->is<InlineObject::Image>() || obj->is<InlineObject::Graphic>() || obj->is<InlineObject::Group>()) return true;
  const auto* shape = obj->as<InlineObject::Shape>();
  return shape && !shape->story;
}

std::optional<PagePoint> pointer_page_point(std::span<const Box> pages, const tavix::word::DocumentLayout& layout,
                                            float zoom, float px, float py) {
  const auto at = locate_in_boxes(pages, page_sizes(layout), zoom, px, py);
  // pickable_object_at indexes layout.pages with this page number unchecked, so a box without a
  // laid-out page must end here.
  if (!at || at->page >= layout.pages.size()) return std::nullopt;
  return at;
}

std::optional<ObjectBoxHit> pickable_object_at(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                               std::span<const Box> pages, float zoom, float px, float py,
                                               float reach) {
  if (!editor.session || !std::isfinite(px) || !std::isfinite(py)) return std::nullopt;
  const auto point = pointer_page_point(pages, layout, zoom, px, py);
  if (!point) return std::nullopt;
  const Box& box = pages[point->page];
  const float width = layout.pages[point->page].width;
  const float scale = width > 0 ? box.width() / width : zoom;
  // Dividing by the scale keeps the reach the same on screen at any zoom. A page 600 points wide
  // drawn 900 wide has scale 1.5, so a reach of 6 becomes 4 points.
  const float tolerance = scale > 0 ? reach / scale : reach;
  const StoryRef story = acting_story(*editor.session);
  // Only the point's own page can give a hit here, because story_object_at returns nothing for the
  // others.
  return find_object_hit<ObjectBoxHit>(layout.pages.size(), point->page, [&](std::size_t page) {
    return story_object_at(layout.pages[page], page, point->page, story, editor, tolerance, point->x, point->y);
  });
}

}  // namespace tavix::word::ui
