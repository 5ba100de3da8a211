// The content-control overlay drawn over the canvas, and its drop-downs.
#include "word/ui/content_controls/controls_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <variant>

#include "common/time/civil_days.h"
#include "word/engine/params.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/detail/wall_clock.h"

namespace tavix::word::ui {

namespace {

// Draws the content-control overlay over the pages and turns keys and presses on it into commands.
// Painting plans the frame and stores the check-box targets, the button and the rectangles of the
// open drop-down in ControlsOverlayState. The pointer pass tests a press against those stored
// rectangles, so it answers to what was painted last. The open drop-down is kept as a position,
// and its control is looked up again in the document when it is needed. Choosing an entry or a
// date closes the drop-down first and then runs the command at that position.
constexpr std::size_t kListRows = 12;   // entries shown at once
constexpr float kListMinWidth = 100;
constexpr float kListMaxWidth = 400;
constexpr float kCalendarCell = 24;

// Null means that the control has no list at all, which differs from an empty list. Callers use
// this to tell a combo box or drop-down list from a date picker.
const std::vector<ListItem>* control_items(const ContentControl& c) {
  if (const auto* k = std::get_if<tavix::word::ControlKind::ComboBox>(&c.kind.v)) return &k->items;
  if (const auto* k = std::get_if<tavix::word::ControlKind::DropDown>(&c.kind.v)) return &k->items;
  return nullptr;
}

const std::string* control_last_value(const ContentControl& c) {
  if (const auto* k = std::get_if<tavix::word::ControlKind::ComboBox>(&c.kind.v)) return &k->last_value;
  if (const auto* k = std::get_if<tavix::word::ControlKind::DropDown>(&c.kind.v)) return &k->last_value;
  return nullptr;
}

Rect grown(const Rect& r, float by) { return {{r.min.x - by, r.min.y - by}, {r.max.x + by, r.max.y + by}}; }

// Rounding down rather than toward zero keeps times before 1970 on the right day: -1 ms is day -1,
// not day 0. The editor's own clock, when set, replaces the system's.
std::int64_t today_days(const Editor& editor) {
  const double ms = editor.clock ? editor.clock() : now_ms();
  return static_cast<std::int64_t>(std::floor(ms / 86'400'000.0));
}

// "YYYY-MM-DD" of a date, the form developer.setDate reads.
std::string iso_date(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  // Zero-padded to `width` digits after the sign, as "%04lld" pads.
  const auto padded = [](std::int64_t n, std::size_t width) {
    char digits[24];
    // Negating in unsigned arithmetic keeps the smallest 64-bit value from overflowing, which a
    // signed negation would do.
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string out(digits, std::to_chars(digits, digits + sizeof digits, magnitude).ptr);
    // The minus sign counts toward `width`: -5 at width 4 gets two zeros and becomes "-005", while
    // 5 becomes "0005". The test before the subtraction keeps the unsigned result from wrapping
    // when the number is already wide enough.
    const std::size_t pad = width > out.size() + (n < 0 ? 1 : 0) ? width - out.size() - (n < 0 ? 1 : 0) : 0;
    out.insert(0, pad, '0');
    return n < 0 ? "-" + out : out;
  };
  return padded(year, 4) + "-" + padded(month, 2) + "-" + padded(day, 2);
}

// The day of the month of a control's stored date when it lies in the
// given month.
std::optional<std::uint32_t> stored_day_in(const ContentControl& c, std::int64_t year, std::uint32_t month) {
  const auto* d = std::get_if<tavix::word::ControlKind::Date>(&c.kind.v);
  // Ten characters are the least that hold "YYYY-MM-DD"; the reads at indexes 8 and 9 below rely
  // on this check. Anything after them, such as a time, is ignored.
  if (!d || d->full_date.size() < 10) return std::nullopt;
  const std::string_view iso(d->full_date);
  // The day given here is a filler that the cut to eight characters drops: 2024 and 3 give
  // "2024-03-01" and then "2024-03-".
  const std::string month_prefix = iso_date(year, month, 1).substr(0, 8);  // "YYYY-MM-"
  if (iso.substr(0, 8) != month_prefix) return std::nullopt;
  const int tens = iso[8] - '0', ones = iso[9] - '0';
  if (tens < 0 || tens > 9 || ones < 0 || ones > 9) return std::nullopt;
  return static_cast<std::uint32_t>(tens * 10 + ones);
}

std::string_view month_name(std::uint32_t month) {
  static constexpr std::string_view names[] = {"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
  // The remainder keeps the index inside the table for any month number; 1 gives index 0 and 12
  // gives index 11. The English name is what gets passed to the translation.
  return tr(names[(month - 1) % 12]);
}

// Where the open drop-down was drawn; each frame draws it again.
void forget_popup(ControlsOverlayState& st) {
  // This clears the drawn rectangles but leaves `open_dropdown`, the highlight and the scroll
  // position alone, so a frame can forget the old drawing and paint the same drop-down again.
  st.popup.reset();
  st.entries.clear();
  st.days.clear();
  st.previous_month.reset();
  st.next_month.reset();
  st.today.reset();
}

void close_dropdown(ControlsOverlayState& st) {
  // The rectangles go together with the open state; otherwise a later press could still be matched
  // against a drop-down that is closed.
  st.open_dropdown.reset();
  forget_popup(st);
}

void open_list_at_value(Editor& editor) {
  ControlsOverlayState& st = editor.controls;
  // Start from the top so that nothing carries over from a list opened earlier. These zeros stand
  // when the control is a date picker, has no last value, or holds a value that no item matches.
  st.highlighted = st.first_shown = 0;
  if (!st.open_dropdown) return;
  const auto c = editor.session->document().control_at(st.open_dropdown->at);
  if (!c) return;
  const auto* items = control_items(c->control);
  const auto* value = control_last_value(c->control);
  if (!items || !value || value->empty()) return;
  for (std::size_t i = 0; i < items->size(); ++i) {
    const ListItem& item = (*items)[i];
    // An item without a value of its own is compared by its display text. The first match wins
    // when several items are equal, and painting later scrolls the list to it.
    if ((item.value.empty() ? item.display : item.value) == *value) {
      st.highlighted = i;
      return;
    }
  }
}

void choose_entry(Editor& editor, std::size_t index) {
  ControlsOverlayState& st = editor.controls;
  if (!st.open_dropdown) return;
  // Copy the position before closing, because closing resets the optional it lives in. The list is
  // closed whether or not the command then succeeds.
  const Pos at = st.open_dropdown->at;
  close_dropdown(st);
  (void)editor.run_command("developer.chooseItem", JsonValue{{"at", pos_to_json(at)}, {"index", index}});
}

void set_date(Editor& editor, std::int64_t year, std::uint32_t month, std::uint32_t day) {
  ControlsOverlayState& st = editor.controls;
  if (!st.open_dropdown) return;
  // As with a list entry, the position has to be copied out before the drop-down is reset.
  const Pos at = st.open_dropdown->at;
  close_dropdown(st);
  (void)editor.run_command("developer.setDate", JsonValue{{"at", pos_to_json(at)}, {"date", iso_date(year, month, day)}});
}

void step_month(OpenDropdown& open, int step) {
  // Months are counted in one running number so that a step crosses years by itself: January 2024
  // is 24288, one step back is 24287, which is year 2023 and month 12.
  std::int64_t index = open.year * 12 + static_cast<std::int64_t>(open.month) - 1 + step;
  // Division in C++ rounds toward zero, so negative numbers are rounded down by hand. Index -1
  // gives year -1 and month 12; a plain division would give year 0 and month 0.
  const std::int64_t year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  open.year = year;
  open.month = static_cast<std::uint32_t>(index - year * 12 + 1);
}

void paint_text_centred(Painter& painter, const Rect& r, std::string_view text, ImU32 colour) {
  const ImVec2 size = painter.text_size(text);
  painter.text({(r.min.x + r.max.x - size.x) / 2, (r.min.y + r.max.y - size.y) / 2}, text, colour);
}

void paint_list(Painter& painter, ControlsOverlayState& st, const OverlayPalette& pal, const ContentControl& c,
                const PopupPlace& place, float min_width) {
  // The views point into the control's items, so `c` must outlive the painting. The caller has
  // already checked that the control has a list, since the pointer is dereferenced here untested.
  std::vector<std::string_view> texts;
  for (const ListItem& item : *control_items(c)) texts.push_back(item.display);
  // EntryList holds references, so the painting writes the corrected highlight, the scroll
  // position and the row rectangles straight into `st`.
  EntryList list{st.highlighted, st.first_shown, st.popup, st.entries};
  paint_entry_list(painter, pal, texts, place, min_width, list);
}

void paint_calendar(Painter& painter, ControlsOverlayState& st, const OverlayPalette& pal, const ContentControl& c,
                    const PopupPlace& place, std::int64_t today) {
  // The caller makes sure that a drop-down is open. It also clears the old rectangles beforehand,
  // since the day cells below are appended.
  const OpenDropdown& open = *st.open_dropdown;
  const float row = std::max(painter.text_size("Ag").y + 6, 20.0f);
  const float width = kCalendarCell * 7 + 8;
  // Nine rows are reserved: the title, the weekdays, six weeks and the Today button, plus 4 pixels
  // at each end. Six weeks are enough because a 31-day month starting on Saturday ends in cell 36,
  // and 36 / 7 is 5, the sixth row. The fixed height also keeps the arrows in place while months
  // are stepped through.
  const ImVec2 at = place.at(row * 9 + 8);
  const Rect popup{at, {at.x + width, at.y + row * 9 + 8}};
  st.popup = popup;
  painter.fill_rect(popup, pal.popup_fill, 2);
  painter.stroke_rect(popup, pal.popup_border, 1, 2);
  painter.push_clip(popup);
  const float x0 = popup.min.x + 4, y0 = popup.min.y + 4;
  // The month and its arrows.
  const Rect prev{{x0, y0}, {x0 + kCalendarCell, y0 + row}};
  const Rect next{{x0 + kCalendarCell * 6, y0}, {x0 + kCalendarCell * 7, y0 + row}};
  paint_text_centred(painter, prev, "\u2039", pal.text);
  paint_text_centred(painter, next, "\u203A", pal.text);
  st.previous_month = prev;
  st.next_month = next;
  const std::string title = std::string(month_name(open.month)) + " " + std::to_string(open.year);
  paint_text_centred(painter, {{prev.max.x, y0}, {next.min.x, y0 + row}}, title, pal.text);
  // The weekdays, Sunday first.
  static constexpr std::string_view weekdays[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  for (int d = 0; d < 7; ++d) {
    const float x = x0 + kCalendarCell * static_cast<float>(d);
    paint_text_centred(painter, {{x, y0 + row}, {x + kCalendarCell, y0 + row * 2}}, tr(weekdays[d]), pal.accent_strong);
  }
  // The days.
  const auto now = tavix::detail::civil_from_days(today);
  const std::uint32_t days = month_length(open.year, open.month);
  const std::uint32_t first = first_weekday(open.year, open.month);
  const std::optional<std::uint32_t> chosen = stored_day_in(c, open.year, open.month);
  for (std::uint32_t day = 1; day <= days; ++day) {
    // Cells count from the Sunday of the first week. In a month that starts on Thursday, `first`
    // is 4, so day 1 is in cell 4 and day 4 is in cell 7, which is column 0 of the second week.
    const std::uint32_t cell = first + day - 1;
    const float x = x0 + kCalendarCell * static_cast<float>(cell % 7);
    const float y = y0 + row * static_cast<float>(2 + cell / 7);
    const Rect r{{x, y}, {x + kCalendarCell, y + row}};
    const bool is_chosen = chosen && *chosen == day;
    if (is_chosen) painter.fill_rect(r, pal.accent, 2);
    // Today gets an inset outline and the stored date a filled cell, so both remain visible when
    // they fall on the same day or in the same month.
    if (now.year == open.year && now.month == open.month && now.day == day)
      painter.stroke_rect(grown(r, -1.5f), pal.accent, 1, 2);
    paint_text_centred(painter, r, std::to_string(day), is_chosen ? pal.on_accent : pal.text);
    // The cell is stored with its day number, which the pointer pass combines with the open year
    // and month to form the date.
    st.days.emplace_back(r, day);
  }
  // Today.
  const Rect today_button{{x0, y0 + row * 8}, {popup.max.x - 4, y0 + row * 9}};
  painter.fill_rect(today_button, pal.accent_soft, 2);
  paint_text_centred(painter, today_button, tr("Today"), pal.accent_strong);
  st.today = today_button;
  painter.pop_clip();
}

}  // namespace

OverlayPalette OverlayPalette::light() {
  // The values are matched to the fields by position: text, accent_soft, accent, accent_strong,
  // on_accent, popup_fill, popup_border. Reordering the struct would silently swap colours here
  // and in the dark palette.
  return {IM_COL32(0x24, 0x24, 0x24, 0xFF), IM_COL32(0xDD, 0xE3, 0xF8, 0xFF), IM_COL32(0x3B, 0x5B, 0xDB, 0xFF),
          IM_COL32(0x2B, 0x47, 0xB5, 0xFF), IM_COL32(0xFF, 0xFF, 0xFF, 0xFF), IM_COL32(0xFF, 0xFF, 0xFF, 0xFF),
          IM_COL32(0xB4, 0xB4, 0xB4, 0xFF)};
}

OverlayPalette OverlayPalette::dark() {
  return {IM_COL32(0xEE, 0xEE, 0xEE, 0xFF), IM_COL32(0x2E, 0x3A, 0x66, 0xFF), IM_COL32(0x7A, 0x93, 0xF0, 0xFF),
          IM_COL32(0x9C, 0xB0, 0xF5, 0xFF), IM_COL32(0x11, 0x16, 0x2E, 0xFF), IM_COL32(0x2B, 0x2B, 0x2B, 0xFF),
          IM_COL32(0x55, 0x55, 0x55, 0xFF)};
}

std::uint32_t month_length(std::int64_t year, std::uint32_t month) {
  static constexpr std::uint32_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 has no days, which also guards the table index below; the calendar's
  // day loop then draws nothing.
  if (month < 1 || month > 12) return 0;
  // Century years are leap years when 400 divides them: 2000 is one, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::uint32_t first_weekday(std::int64_t year, std::uint32_t month) {
  const std::int64_t days = tavix::detail::days_from_civil(year, month, 1);
  // The remainder of a negative day count is negative, from -6 to 0, so 7 is added before the last
  // remainder. Day 0 gives 11 % 7 = 4, Thursday, and day -1 gives 10 % 7 = 3, Wednesday.
  return static_cast<std::uint32_t>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}

void paint_entry_list(Painter& painter, const OverlayPalette& pal, std::span<const std::string_view> texts,
                      const PopupPlace& place, float min_width, EntryList list) {
  const float row = std::max(painter.text_size("Ag").y + 6, 18.0f);
  float width = std::max(min_width, kListMinWidth);
  for (const std::string_view text : texts) width = std::max(width, painter.text_size(text).x + 16);
  width = std::min(width, kListMaxWidth);
  std::size_t& highlighted = list.highlighted;
  std::size_t& first_shown = list.first_shown;
  // The list may have become shorter since the highlight was set, so it is pulled back to the last
  // entry, or to 0 when there is none.
  if (highlighted >= texts.size()) highlighted = texts.empty() ? 0 : texts.size() - 1;
  // At least one row is kept even for an empty list, to make room for the "No entries" line.
  const std::size_t shown = std::clamp<std::size_t>(texts.size(), 1, kListRows);
  // Scroll by the least amount that brings the highlight into the window. With 12 rows shown from
  // entry 0, highlighting entry 15 moves the first row to 15 + 1 - 12 = 4, so entries 4 to 15 are
  // shown.
  if (highlighted < first_shown) first_shown = highlighted;
  if (highlighted >= first_shown + shown) first_shown = highlighted + 1 - shown;
  // A window that would run past the end, as after the list has shrunk, goes back to the top.
  if (first_shown + shown > std::max(texts.size(), shown)) first_shown = 0;
  const float height = row * static_cast<float>(shown) + 4;
  const ImVec2 at = place.at(height);
  const Rect popup{at, {at.x + width, at.y + height}};
  // This is written through the reference into the caller's state, where the pointer pass finds
  // it.
  list.popup = popup;
  painter.fill_rect(popup, pal.popup_fill, 2);
  painter.stroke_rect(popup, pal.popup_border, 1, 2);
  // The width is capped, so a long entry can be wider than the box; the clip cuts it at the
  // border.
  painter.push_clip(popup);
  if (texts.empty()) {
    const Rect r{{popup.min.x, popup.min.y + 2}, {popup.max.x, popup.min.y + 2 + row}};
    const ImVec2 size = painter.text_size(tr("No entries"));
    painter.text({r.min.x + 8, (r.min.y + r.max.y - size.y) / 2}, tr("No entries"), pal.accent_strong);
  }
  for (std::size_t i = first_shown; i < texts.size() && i < first_shown + shown; ++i) {
    const float y = popup.min.y + 2 + row * static_cast<float>(i - first_shown);
    const Rect r{{popup.min.x + 1, y}, {popup.max.x - 1, y + row}};
    if (i == highlighted) painter.fill_rect(r, pal.accent_soft);
    const ImVec2 size = painter.text_size(texts[i]);
    painter.text({r.min.x + 7, (r.min.y + r.max.y - size.y) / 2}, texts[i], pal.text);
    // The index stored is that of the entry, not of the row on screen, so a press in a scrolled
    // list still picks the right entry.
    list.rows.emplace_back(r, i);
  }
  painter.pop_clip();
}

std::vector<KeyEvent> take_control_keys(Editor& editor, const std::vector<KeyEvent>& keys) {
  ControlsOverlayState& st = editor.controls;
  if (!st.open_dropdown) return keys;
  std::vector<KeyEvent> rest;
  for (const KeyEvent& event : keys) {
    const auto* press = std::get_if<KeyPress>(&event);
    const bool mine = press && (press->key == Key::Up || press->key == Key::Down || press->key == Key::Enter ||
                                press->key == Key::Escape);
    // The open state is tested again for each event, because Escape or Enter may have closed the
    // drop-down earlier in this batch. Keys after that go on to the text.
    if (!mine || !st.open_dropdown) {
      rest.push_back(event);
      continue;
    }
    // Releases of these keys are swallowed while the drop-down is open, without acting a second
    // time.
    if (!press->pressed) continue;
    const auto c = editor.session->document().control_at(st.open_dropdown->at);
    const std::vector<ListItem>* items = c ? control_items(c->control) : nullptr;
    if (press->key == Key::Escape) {
      close_dropdown(st);
    } else if (!items) {
      // The calendar answers to the pointer; its other keys go on to the text.
      rest.push_back(event);
    } else if (press->key == Key::Up) {
      if (st.highlighted > 0) --st.highlighted;
    } else if (press->key == Key::Down) {
      // Adding to the highlight rather than subtracting from the size avoids an unsigned wrap when
      // the list is empty.
      if (st.highlighted + 1 < items->size()) ++st.highlighted;
    } else if (st.highlighted < items->size()) {
      choose_entry(editor, st.highlighted);
    } else {
      // Enter with no entry under the highlight, as in an empty list, just closes the list without
      // running a command.
      close_dropdown(st);
    }
  }
  return rest;
}

void paint_controls(Editor& editor, Painter& painter, const layout::DocumentLayout& layout, std::span<const Box> pages,
                    float scale) {
  Session& session = *editor.session;
  ControlsOverlayState& st = editor.controls;
  // The view below keeps a span over these origins, so the vector must stay alive and unchanged
  // until the plan is made. They stand in page order because the plan looks them up by page index.
  std::vector<ImVec2> origins;
  origins.reserve(pages.size());
  for (const Box& b : pages) origins.emplace_back(b.x0, b.y0);
  OverlayView view;
  view.document = &session.document();
  view.layout = &layout;
  view.caret = session.selection().focus;
  view.design_mode = session.view().design_mode;
  view.page_hint = editor.canvas.page_hint;
  view.page_origins = origins;
  view.scale = scale;
  view.label_width = [&painter](std::string_view t) { return painter.text_size(t).x; };
  // Planning may clear `open_dropdown` when the caret has left the control, so it has to come
  // before anything that draws the drop-down.
  const ControlOverlay plan = plan_content_controls(view, st.open_dropdown);
  st.control_hits = plan.hits;
  st.dropdown_button = plan.dropdown_button;
  // Old rectangles are dropped before the early returns below, so a frame that draws no drop-down
  // leaves none to press.
  forget_popup(st);

  const OverlayPalette pal = editor.theme_mode == ThemeMode::dark ? OverlayPalette::dark() : OverlayPalette::light();
  const ImU32 faded = faded_outline(pal.accent);
  const ControlMark* current = nullptr;
  for (const ControlMark& mark : plan.marks) {
    const ImU32 outline = mark.current ? pal.accent : faded;
    // A one-pixel line just outside each box.
    for (const Rect& box : mark.boxes) painter.stroke_rect(grown(box, 0.5f), outline, 1, 1);
    if (mark.tab) {
      const Rect& tab = *mark.tab;
      const ImU32 fill = mark.current ? pal.accent : pal.accent_soft;
      // Rounded above, square where it rests on the box.
      painter.fill_rect(tab, fill, 3);
      // The lower half is filled again without rounding, which squares off the bottom corners of
      // the tab.
      painter.fill_rect({{tab.min.x, (tab.min.y + tab.max.y) / 2}, tab.max}, fill);
      painter.push_clip(tab);
      const ImVec2 size = painter.text_size(mark.label);
      painter.text({mark.label_at.x, mark.label_at.y - size.y / 2}, mark.label,
                   mark.current ? pal.on_accent : pal.accent_strong);
      painter.pop_clip();
    }
    if (mark.button) {
      painter.fill_rect(*mark.button, pal.accent_soft, 1);
      painter.stroke_rect(grown(*mark.button, -0.5f), pal.accent, 1, 1);
      painter.fill_polygon(mark.arrow, pal.text);
      // The mark with the button is the one the drop-down hangs from. The pointer stays valid
      // because `plan` is not changed after this.
      current = &mark;
    }
  }

  // The open drop-down, under its control.
  if (!st.open_dropdown || !current) return;
  const auto c = session.document().control_at(st.open_dropdown->at);
  if (!c) return;
  const Rect& last = current->boxes.back();
  // Below, the drop-down clears the lower of the last box and the button by 2 pixels. Above, it
  // clears the title tab, or the first box when there is no tab, so that flipping over does not
  // cover the title.
  const PopupPlace place =
      canvas_popup_place(editor, last.min.x, std::max(last.max.y, current->button->max.y) + 2,
                         (current->tab ? current->tab->min.y : current->boxes.front().min.y) - 2);
  if (control_items(c->control)) {
    // The list is at least as wide as the stretch from the last box's left edge to the button's
    // right edge.
    paint_list(painter, st, pal, c->control, place, current->button->max.x - last.min.x);
  } else if (std::holds_alternative<tavix::word::ControlKind::Date>(c->control.kind.v)) {
    paint_calendar(painter, st, pal, c->control, place, today_days(editor));
  }
}

PopupPlace canvas_popup_place(const Editor& editor, float x, float below, float above) {
  PopupPlace place;
  place.x = x;
  place.below = below;
  place.above = above;
  // Without a canvas rectangle the place keeps its very large default limits, so the drop-down
  // goes below its anchor.
  if (const auto& area = editor.canvas.canvas_rect) {
    place.top = area->y0;
    place.bottom = area->y1;
  }
  return place;
}

OverlayPress overlay_press(bool& holding, const PointerFrame& pointer, bool free) {
  if (holding) {
    // A button that is no longer down ends the hold too, in case the release itself was not seen.
    // This frame still counts as held, so the release does not fall through to the text.
    if (pointer.released || !pointer.down) holding = false;
    return {true, std::nullopt};
  }
  if (!free || !pointer.pressed || !pointer.pos) return {};
  return {false, ImVec2{pointer.pos->first, pointer.pos->second}};
}

std::optional<std::size_t> entry_under(std::span<const std::pair<Rect, std::size_t>> rows, ImVec2 p) {
  // Edges count as inside, so a point on the line shared by two rows belongs to the earlier one.
  for (const auto& [r, index] : rows)
    if (overlay_contains(r, p)) return index;
  return std::nullopt;
}

bool overlay_take_press(Editor& editor, bool& holding, const PointerFrame& pointer) {
  Canvas& canvas = editor.canvas;
  canvas.has_focus = true;
  canvas.menu_open = false;
  // When press and release arrive in the same frame there is nothing left to hold; holding on
  // would swallow the pointer in the next frame.
  holding = pointer.down && !pointer.released;
  return true;
}

bool control_pointer(Editor& editor, const PointerFrame& pointer, bool free) {
  ControlsOverlayState& st = editor.controls;
  const OverlayPress press = overlay_press(st.holding, pointer, free);
  if (!press.at) return press.held;
  const ImVec2 p = *press.at;
  auto take = [&] { return overlay_take_press(editor, st.holding, pointer); };

  // Inside the open drop-down.
  if (st.open_dropdown && st.popup && overlay_contains(*st.popup, p)) {
    if (const auto index = entry_under(st.entries, p)) {
      choose_entry(editor, *index);
      return take();
    }
    if (st.previous_month && overlay_contains(*st.previous_month, p)) {
      // Only the month shown changes here; the document is untouched until a day is chosen.
      step_month(*st.open_dropdown, -1);
    } else if (st.next_month && overlay_contains(*st.next_month, p)) {
      step_month(*st.open_dropdown, +1);
    } else if (st.today && overlay_contains(*st.today, p)) {
      const auto now = tavix::detail::civil_from_days(today_days(editor));
      set_date(editor, now.year, static_cast<std::uint32_t>(now.month), static_cast<std::uint32_t>(now.day));
    } else {
      // The loop must stop at the first match: set_date closes the drop-down and so clears
      // `st.days`, the very list being walked.
      for (const auto& [r, day] : st.days)
        if (overlay_contains(r, p)) {
          set_date(editor, st.open_dropdown->year, st.open_dropdown->month, day);
          break;
        }
    }
    return take();
  }

  // The drop-down button and the check boxes.
  ControlOverlay targets;
  // The click needs just the targets, so the marks of this rebuilt overlay stay empty.
  targets.hits = st.control_hits;
  targets.dropdown_button = st.dropdown_button;
  const OverlayClick click =
      click_content_controls(editor.session->document(), targets, st.open_dropdown, p, today_days(editor));
  switch (click.kind) {
    case OverlayClick::Kind::open_dropdown:
      // The click has already set `open_dropdown`; this call then finds the control at that
      // position and highlights its current value.
      open_list_at_value(editor);
      return take();
    case OverlayClick::Kind::close_dropdown:
      // Besides the open state, the rectangles drawn for the drop-down have to go.
      close_dropdown(st);
      return take();
    case OverlayClick::Kind::toggle_check_box:
      (void)editor.run_command("developer.toggleCheckBox", click.args);
      return take();
    case OverlayClick::Kind::none:
      break;
  }
  // A press anywhere else closes the drop-down and goes on to the text.
  if (st.open_dropdown) close_dropdown(st);
  return false;
}

}  // namespace tavix::word::ui
