// Canvas clicks the canvas handles itself (the gap between pages, the right
// click that opens the context menu, the menu asked for from the keyboard)
// and the pointer's shape.
#include <algorithm>
#include <cmath>

#include "word/ui/objects/object_boxes.h"
#include "word/ui/objects/object_view.h"
#include "word/ui/canvas/pointer.h"
#include "word/ui/editor.h"
#include "word/ui/canvas/menus.h"

namespace tavix::word::ui {

// Toggles the hiding of white space when the point lies on the seam between two neighbouring
// pages, and returns whether it did. Print view only, with at least two pages.
bool gap_double_click(Editor& editor, std::span<const Box> pages, std::span<const std::pair<float, float>> gaps,
                      float x, float y) {
  const auto& view = editor.session->view();
  if (view.mode != tavix::word::ViewMode::Print || view.read_mode || pages.size() < 2) return false;
  bool hidden = false;
  // `gaps` holds the top and bottom of each page's shown part, measured from the page's top. One
  // page cut by more than half a unit is enough to count the white space as hidden.
  for (std::size_t i = 0; i < pages.size() && i < gaps.size(); ++i)
    hidden = hidden || gaps[i].first > 0.5f || gaps[i].second < pages[i].height() - 0.5f;
  for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
    float x0 = std::min(pages[i].x0, pages[i + 1].x0), x1 = std::max(pages[i].x1, pages[i + 1].x1);
    if (x < x0 || x > x1) continue;
    bool hit;
    if (hidden && i < gaps.size()) {
      // With the white space hidden the seam is a thin line, so a band around it is hit: a page at
      // y 100 shown down to 700 has its seam at 800 and takes 797 to 804.
      float v = pages[i].y0 + gaps[i].second;
      hit = y >= v - 3 && y <= v + 4;
    } else {
      // Pages side by side have no such range, since the next page starts above this one's bottom.
      hit = y >= pages[i].y1 && y <= pages[i + 1].y0;
    }
    if (hit) {
      (void)editor.run_command("view.hideWhiteSpace", JsonValue{{"value", !view.hide_white_space}});
      return true;
    }
  }
  return false;
}

// Settles the selection first and places the menu last. An equation being edited is left before
// that, but only when the click lands on a page.
void right_click(Editor& editor, std::span<const Box> pages, const tavix::word::DocumentLayout& layout, float scale,
                 float x, float y) {
  Session& session = *editor.session;
  auto point = pointer_page_point(pages, layout, scale, x, y);
  if (point && session.equation_edit()) (void)editor.run_command("equation.exit", JsonValue::object());
  // An object under the pointer is selected and the menu is its own (one
  // behind the text only where no text lies over it); otherwise the caret
  // goes to the point of its own story unless it lies in the selection. Text boxes and the
  // selected object's handles are the object pointer's (`object_canvas_pointer`).
  auto object = point ? pickable_object_at(editor, layout, pages, scale, x, y, kObjectBodyReach) : std::nullopt;
  if (object && object->item.wrap == WrapKind::BehindText)
    if (const auto text = layout.hit_test(point->page, point->x, point->y); text && text->inside) object.reset();
  if (object) {
    // An object already in the selection leaves it untouched, so a right click on one of several
    // selected objects keeps them all.
    const auto selected = session.selected_objects();
    if (std::find(selected.begin(), selected.end(), object->position()) == selected.end())
      (void)select_object_at(editor, object->position());
    editor.canvas.synonyms.reset();
    editor.canvas.open_submenu = ContextSubmenu::none;
  } else if (point) {
    if (auto hit = layout.hit_test(point->page, session.selection().focus.story, point->x, point->y)) {
      auto [a, b] = session.selection().ordered();
      // Both ends count as inside: a click right at the edge of the selection keeps it.
      bool inside = !session.selection().collapsed() && tavix::word::compare_pos(a, hit->pos) <= 0 &&
                    tavix::word::compare_pos(hit->pos, b) <= 0;
      if (!inside) session.set_selection(tavix::word::Selection::collapsed_at(hit->pos));
      refresh_synonyms(editor);
    }
  }
  // The request is used up here, so the next right click opens at the pointer again. The menu goes
  // to the caret's lower end, or has no position when the caret is on no placed page.
  if (editor.canvas.menu_request) {
    editor.canvas.menu_request = false;
    if (auto caret = caret_menu_point(editor, layout))
      editor.canvas.menu_pos = std::pair{caret->first.first, caret->first.second + caret->second};
    else
      editor.canvas.menu_pos.reset();
  } else {
    editor.canvas.menu_pos = std::pair{x, y};
  }
}

// The caret's top left on screen and its length. It relies on `page_rects` from the frame's page
// placement and gives nothing for a page not in them.
std::optional<std::pair<std::pair<float, float>, float>> caret_menu_point(const Editor& editor,
                                                                          const tavix::word::DocumentLayout& layout) {
  const Canvas& canvas = editor.canvas;
  auto box = layout.caret_box(editor.session->selection().focus, canvas.page_hint);
  if (!box || box->page >= canvas.page_rects.size() || box->page >= layout.pages.size()) return std::nullopt;
  const Box& page = canvas.page_rects[box->page];
  // The scale comes from the page as placed: 600 points drawn 900 wide give 1.5, so a caret 12
  // high measures 18. The longer side is taken, which also suits a caret lying flat.
  float width = layout.pages[box->page].width;
  float s = width > 0 ? page.width() / width : canvas.scale;
  return std::pair{std::pair{page.x0 + box->x * s, page.y0 + box->y * s}, std::max(box->height, box->width) * s};
}

// The first match wins: the table pen beats everything, and outside the body the margin is not
// tested. A drag by lines keeps the arrow even when the pointer leaves the margin.
PointerShape pointer_shape(const Editor& editor, std::span<const Box> pages, const tavix::word::DocumentLayout& layout,
                           float scale, float x, float y) {
  const Canvas& canvas = editor.canvas;
  if (canvas.table_pen != TablePen::off) return PointerShape::crosshair;
  if (!editor.session->selection().focus.story.is_body()) return PointerShape::text;
  if (canvas.unit_drag && canvas.unit_drag->unit == "line") return PointerShape::arrow;
  auto point = pointer_page_point(pages, layout, scale, x, y);
  if (point && layout.margin_line_start_at(point->page, point->x, point->y)) return PointerShape::arrow;
  return PointerShape::text;
}

}  // namespace tavix::word::ui
