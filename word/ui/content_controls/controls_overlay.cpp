/*
 * Works out the marks shown over a document's content controls and what a click on them means; it
 * draws nothing and changes no document. plan_content_controls turns the controls of the caret's
 * story into outlines, label tabs, check box areas and a dropdown button, placed by control_boxes.
 * click_content_controls tests a point against such a plan, so the plan must match what is on
 * screen. Both share the caller's open dropdown: a click opens or closes it, and planning closes
 * it once the caret has left its control.
 */
#include "word/ui/content_controls/controls_overlay.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <variant>

#include "word/engine/params.h"

namespace tavix::word::ui {

namespace {

// These sizes are not multiplied by the view's scale, so tabs and buttons stay equally large at
// every zoom.
constexpr float kOverlayTabHeight = 14;
constexpr float kOverlayTabMaxWidth = 320;
constexpr float kOverlayButtonWidth = 14;
constexpr float kOverlayButtonMinHeight = 12;

bool overlay_has_dropdown(const ContentControl& c) {
  return std::holds_alternative<ControlKind::ComboBox>(c.kind.v) ||
         std::holds_alternative<ControlKind::DropDown>(c.kind.v) || std::holds_alternative<ControlKind::Date>(c.kind.v);
}

// Year and month of "[sign]digits-MM...", none otherwise.
std::optional<std::pair<std::int64_t, std::uint32_t>> overlay_year_month(std::string_view iso) {
  // "2024-03-15" gives {2024, 3} and "-0044-03" gives {-44, 3}. What follows the month isn't
  // checked.
  std::size_t i = 0;
  bool negative = false;
  if (i < iso.size() && (iso[i] == '+' || iso[i] == '-')) negative = iso[i++] == '-';
  std::int64_t year = 0;
  const std::size_t digits_from = i;
  while (i < iso.size() && iso[i] >= '0' && iso[i] <= '9' && i - digits_from < 12) year = year * 10 + (iso[i++] - '0');
  // At least four digits are required, so "24-03" gives none. The loop stops after twelve, which
  // keeps the year well inside 64 bits; a thirteenth digit then fails the test for the dash.
  if (i - digits_from < 4 || i >= iso.size() || iso[i] != '-') return std::nullopt;
  // The length is tested first so that both month digits can be read: "2024-3" stops here.
  if (i + 3 > iso.size() || iso[i + 1] < '0' || iso[i + 1] > '9' || iso[i + 2] < '0' || iso[i + 2] > '9') {
    return std::nullopt;
  }
  const auto month = static_cast<std::uint32_t>((iso[i + 1] - '0') * 10 + (iso[i + 2] - '0'));
  if (month < 1 || month > 12) return std::nullopt;
  return std::pair{negative ? -year : year, month};
}

// The civil year and month of a day count from 1970-01-01.
std::pair<std::int64_t, std::uint32_t> overlay_civil_month(std::int64_t days) {
  // Counts from 1 March of year 0, in eras of 400 years, so that a leap day comes last in its
  // year. Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is January
  // 1970.
  const std::int64_t z = days + 719468;
  // Division rounds toward zero, so negative values are shifted first: z = -1 must give era -1,
  // not 0.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto month = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
  // January and February end a year that began in March, so they belong to the next civil year.
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month};
}

}  // namespace

bool overlay_contains(const Rect& r, ImVec2 p) {
  return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
}

std::vector<Rect> control_boxes(const OverlayView& view, const ControlRange& control) {
  std::vector<Rect> boxes;
  // Runs in step with boxes: the page at an index here is the page of the box at that index.
  // Rectangles on the same page are merged, which leaves one box per page.
  std::vector<std::uint64_t> box_pages;
  if (!view.document || !view.layout) return boxes;
  const Pos inner = control.inner_start();
  for (const layout::SelectionRect& r : view.layout->selection_rects(*view.document, inner, control.end)) {
    // A page without an origin has no place on screen, and the index would run past the list.
    if (r.page >= view.page_origins.size()) continue;
    const ImVec2 o = view.page_origins[r.page];
    const Rect box{{o.x + r.rect.x * view.scale, o.y + r.rect.y * view.scale},
                   {o.x + (r.rect.x + r.rect.width) * view.scale, o.y + (r.rect.y + r.rect.height) * view.scale}};
    const auto at = std::find(box_pages.begin(), box_pages.end(), r.page);
    if (at == box_pages.end()) {
      box_pages.push_back(r.page);
      boxes.push_back(box);
      continue;
    }
    Rect& u = boxes[static_cast<std::size_t>(at - box_pages.begin())];
    u.min = {std::min(u.min.x, box.min.x), std::min(u.min.y, box.min.y)};
    u.max = {std::max(u.max.x, box.max.x), std::max(u.max.y, box.max.y)};
  }
  // A control with nothing to select still gets a narrow box at its caret: with the caret at x 100
  // it spans 100 to 104, and 98 to 106 after the margin below.
  if (boxes.empty()) {
    if (const auto caret = view.layout->caret_box(inner, view.page_hint); caret && caret->page < view.page_origins.size()) {
      const ImVec2 o = view.page_origins[caret->page];
      const ImVec2 top{o.x + caret->x * view.scale, o.y + caret->y * view.scale};
      boxes.push_back({top, {top.x + 4, top.y + caret->height * view.scale}});
    }
  }
  for (Rect& b : boxes) {
    b.min.x -= 2;
    b.max.x += 2;
    b.min.y -= 1;
    b.max.y += 1;
  }
  return boxes;
}

ControlOverlay plan_content_controls(const OverlayView& view, std::optional<OpenDropdown>& open) {
  ControlOverlay out;
  if (!view.document) return out;
  const Document& doc = *view.document;
  const std::optional<ControlRange> current = doc.control_at(view.caret);
  std::vector<ControlRange> story = doc.story_controls(view.caret.story);
  // Outside design mode the list stays whole, so that check boxes further down the story are still
  // found; the loop below limits the hits itself.
  if (view.design_mode && story.size() > kOverlayMaxControls) story.resize(kOverlayMaxControls);

  for (const ControlRange& c : story) {
    if (out.hits.size() == kOverlayMaxControls) break;
    if (!std::holds_alternative<ControlKind::CheckBox>(c.control.kind.v)) continue;
    const std::vector<Rect> boxes = control_boxes(view, c);
    // Only the first box of a check box takes clicks, even if the control reaches over several
    // pages.
    if (!boxes.empty()) out.hits.push_back({boxes.front(), c.inner_start()});
  }

  std::vector<ControlRange> paint;
  if (view.design_mode) {
    paint = story;
  } else if (current) {
    paint.push_back(*current);
  }
  // Outer controls come before those nested in them, and controls of equal level keep the story's
  // order.
  std::stable_sort(paint.begin(), paint.end(),
                   [](const ControlRange& a, const ControlRange& b) { return a.level < b.level; });
  for (const ControlRange& c : paint) {
    ControlMark mark;
    mark.current = current && current->start == c.start;
    mark.boxes = control_boxes(view, c);
    if (!c.control.title.empty()) {
      mark.label = c.control.title;
    } else if (view.design_mode) {
      // The tag stands in for a missing title in design mode only.
      mark.label = c.control.tag;
    }
    if (!mark.boxes.empty() && !mark.label.empty()) {
      const ImVec2 corner = mark.boxes.front().min;
      const float width = view.label_width ? view.label_width(mark.label) : 0.0f;
      // The label's width plus 10, at most 320: 50 gives 60 and 400 gives 320. A width that isn't
      // finite also gives 320, as std::min couldn't be relied on with it.
      const float tab_width = std::min(std::isfinite(width) ? width + 10 : kOverlayTabMaxWidth, kOverlayTabMaxWidth);
      mark.tab = Rect{{corner.x, corner.y - kOverlayTabHeight}, {corner.x + tab_width, corner.y}};
      mark.label_at = {corner.x + 5, corner.y - kOverlayTabHeight / 2};
    }
    // A control without boxes has nowhere to put a tab, so a label is kept only together with one.
    if (!mark.label.empty() && !mark.tab) mark.label.clear();
    if (mark.current && !mark.boxes.empty() && overlay_has_dropdown(c.control)) {
      // The button goes to the right of the last box, where the control ends, and is at least 12
      // high even beside a low line.
      const Rect& last = mark.boxes.back();
      const float height = std::max(last.max.y - last.min.y, kOverlayButtonMinHeight);
      const Rect button{{last.max.x + 1, last.min.y}, {last.max.x + 1 + kOverlayButtonWidth, last.min.y + height}};
      const float cx = (button.min.x + button.max.x) / 2, cy = (button.min.y + button.max.y) / 2;
      mark.button = button;
      mark.arrow = {ImVec2{cx - 3.5f, cy - 1.5f}, ImVec2{cx + 3.5f, cy - 1.5f}, ImVec2{cx, cy + 2.5f}};
      out.dropdown_button = DropdownButton{button, c.inner_start()};
    }
    out.marks.push_back(std::move(mark));
  }
  // The dropdown stays open only while the caret's control is the one it was opened for. A plan
  // without a document returns earlier and leaves it alone.
  if (open && !(current && current->inner_start() == open->at)) open.reset();
  return out;
}

ImU32 faded_outline(ImU32 accent) {
  ImU32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Each of the four bytes is cut to 55 percent, alpha included, so the channel order doesn't
    // matter: 255 gives 140.75, stored as 140.
    const float channel = static_cast<float>((accent >> shift) & 0xFF) * 0.55f + 0.5f;
    out |= static_cast<ImU32>(std::clamp(channel, 0.0f, 255.0f)) << shift;
  }
  return out;
}

OverlayClick click_content_controls(const Document& doc, const ControlOverlay& overlay,
                                    std::optional<OpenDropdown>& open, ImVec2 point, std::int64_t today_days) {
  OverlayClick click;
  // Tested before the check boxes, so the button wins where the two overlap.
  if (overlay.dropdown_button && overlay_contains(overlay.dropdown_button->rect, point)) {
    if (open) {
      open.reset();
      click.kind = OverlayClick::Kind::close_dropdown;
      return click;
    }
    // Today's month is the starting point. A date control with a readable full_date replaces it
    // with its own month; an unreadable one leaves today's.
    auto [year, month] = overlay_civil_month(today_days);
    if (const auto c = doc.control_at(overlay.dropdown_button->at)) {
      if (const auto* d = std::get_if<ControlKind::Date>(&c->control.kind.v)) {
        if (const auto ym = overlay_year_month(d->full_date)) std::tie(year, month) = *ym;
      }
    }
    open = OpenDropdown{overlay.dropdown_button->at, overlay.dropdown_button->rect, year, month};
    click.kind = OverlayClick::Kind::open_dropdown;
    return click;
  }
  // The first area that contains the point wins. A click outside them all leaves the open dropdown
  // as it is.
  for (const ControlHit& hit : overlay.hits) {
    if (!overlay_contains(hit.rect, point)) continue;
    click.kind = OverlayClick::Kind::toggle_check_box;
    click.args = JsonValue{{"at", pos_to_json(hit.at)}};
    return click;
  }
  return click;
}

}  // namespace tavix::word::ui
