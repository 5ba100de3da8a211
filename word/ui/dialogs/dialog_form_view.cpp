// The form dialogs drawn from their controls: a tab strip where the dialog
// has pages, then each control of the page, a preview where the dialog has
// one, the last refusal, and OK and Cancel.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "word/doc/symbol_fonts.h"
#include "word/engine/session.h"
#include "word/engine/text_helpers.h"
#include "word/ui/colors/colour_grid.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/field_numbers.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// Layout measures shared by the drawing methods and control_height, so a change here moves both
// together. The row-list control is the exception: its five visible rows are written out in
// control_height and again in rows(), and the two must agree.
constexpr float kWidth = 600;
constexpr float kRow = 30;
constexpr float kPickRows = 6;
constexpr float kLine = 20;
constexpr int kGridColumns = 16, kGridRows = 6;
constexpr float kCell = 26;
constexpr float kPreview = 84;

// The first of the `rows` rows that the list `id` of `n` rows shows in
// `box`: where the wheel over the box moved it, three rows a step; when the
// row to keep (the picked one) or the number of rows changes, moved just
// enough to show that row.
std::size_t list_first_row(Ui& ui, const std::string& id, const Rect& box, std::size_t n, std::size_t rows,
                           std::optional<std::size_t> keep) {
  // The scroll position outlives the frame under the list's id. Callers put the dialog's kind in
  // that id, so lists with the same key in two dialogs scroll apart.
  UiMemory::ListScroll& scroll = ui.memory.list_scrolls[id];
  // Only a change of the kept row or of the count pulls the view back to that row. Doing it on
  // each frame would undo the wheel as soon as the picked row left the box.
  if (keep != scroll.kept || n != scroll.count) {
    scroll.kept = keep;
    scroll.count = n;
    if (keep && *keep < scroll.first) scroll.first = *keep;
    // With 6 rows shown from row 0 and row 9 to keep, the first becomes 9 + 1 - 6 = 4, so rows 4
    // to 9 show and the kept one is last.
    if (keep && *keep >= scroll.first + rows) scroll.first = *keep + 1 - rows;
  }
  // The subtraction is unsigned, so a list shorter than its box is given 0 rather than a wrapped
  // huge number.
  const std::size_t last_first = n > rows ? n - rows : 0;
  if (ui.input.wheel != 0 && contains(box, ui.input.pointer)) {
    const long step = std::lround(-ui.input.wheel * 3);
    scroll.first = std::size_t(std::clamp<long>(long(scroll.first) + step, 0, long(last_first)));
  }
  // This runs without the wheel too, since a list that got shorter can leave the old first row
  // past its end.
  scroll.first = std::min(scroll.first, last_first);
  return scroll.first;
}

std::string number_text(double v) {
  char buf[32];
  // Rounding to four decimals drops binary noise, and to_chars then writes the shortest form: 0.1
  // + 0.2 gives "0.3" and 2.0 gives "2". The decimal sign is a point whatever the locale, which
  // lets the text be compared with the values of choices.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 10000) / 10000);
  return std::string(buf, r.ptr);
}

// The places a number field shows: none for a count, hundredths for a
// measure.
int shown_decimals(const DialogControl& c) {
  // All three conditions must hold. A field without unit that steps by 1 from 0 shows no places,
  // while a step or a minimum of 0.5 gives it two.
  return c.unit.empty() && c.step == std::floor(c.step) && c.min == std::floor(c.min) ? 0 : 2;
}

// A bound of a field's range as its message writes it, with the unit.
std::string bound_text(const DialogControl& c, double v) {
  std::string t = dialog_number_text(v, shown_decimals(c));
  // Length units carry their own space (" cm") or none ("\""); the rest get one.
  if (!c.unit.empty()) t += (c.unit.front() == ' ' || c.unit.front() == '"' ? "" : " ") + c.unit;
  return t;
}

// The text serves for comparing as well as for showing: a stored number 2 equals a choice whose
// value is "2". Null, arrays and objects give an empty text.
std::string value_text(const JsonValue& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return number_text(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return {};
}

// The label of a choice's value; the value itself when none matches.
std::string choice_label(const DialogControl& c, const JsonValue& v) {
  const std::string t = value_text(v);
  for (const auto& [value, label] : c.choices)
    if (value == t) return std::string(tr(label));
  return t;
}

// The space a control takes, used twice: to size the panel and to move the cursor on after
// drawing. It has to cover what the control's method draws. A pick list's box ends 20 + 6 * 20 + 4
// = 144 below its top, within the 150 given here.
float control_height(const DialogControl& c) {
  switch (c.kind) {
    case ControlKind::check: return 24;
    case ControlKind::pick: return 22 + kPickRows * kLine + 8;
    case ControlKind::rows: return 22 + 5 * kLine + 8;
    case ControlKind::grid: return kGridRows * kCell + 34;
    case ControlKind::info: return 24;
    default: return kRow;
  }
}

int current_page(EditorDialog& d, std::size_t pages) {
  // The index makes the member when the state has none yet, and a value that is not an integer is
  // reset to the first page.
  JsonValue& p = d.state["page"];
  if (!p.is_number_integer()) p = 0;
  // A page past the end shows the last one, so a stored 5 with three pages gives 2; the stored
  // number itself stays. A dialog without pages counts as having one, which keeps the upper bound
  // at 0 rather than -1.
  return std::clamp(p.get<int>(), 0, int(std::max<std::size_t>(pages, 1)) - 1);
}

void small_button_text(Ui& ui, const Rect& r, std::string_view t, bool hovered) {
  ui.painter.fill_rect(r, hovered ? ui.palette.hover_fill : ui.palette.window_fill, 3);
  ui.painter.stroke_rect(r, ui.palette.popup_border, 1, 3);
  const ImVec2 s = ui.painter.text_size(t);
  ui.painter.text({(r.min.x + r.max.x - s.x) / 2, (r.min.y + r.max.y - s.y) / 2}, t, ui.palette.text);
}

bool small_button(Ui& ui, const std::string& id, const Rect& r, std::string_view t) {
  Response resp = ui.sense(id, r);
  small_button_text(ui, r, t, resp.hovered);
  return resp.clicked;
}

// The drawing of one frame. Each control is drawn at ui.cursor and may change the state at once;
// open drop-downs are only noted on the way and drawn by popups() afterwards. The control pointers
// point into the vector that draw_form_dialog holds for the whole frame, so they stay valid when
// an edit changes the state.
struct Form {
  Ui& ui;
  Editor& editor;
  EditorDialog& d;
  float label_w;
  float right;  // the panel's inner right edge
  // The drop-down to draw over the others at the end of the frame.
  const DialogControl* open_choice = nullptr;
  // Set by menu_toggled together with the open control, and meaningful only while one of the two
  // pointers is set.
  Rect open_anchor{};
  const DialogControl* open_colour = nullptr;
  // Every control of the dialog: a list shows a row's choices by the
  // labels of the selected row's drop-downs.
  const std::vector<DialogControl>* all = nullptr;
  // The list of the page that Up and Down step: the one clicked last, else
  // the page's first; and whether the page shows more than one.
  std::string arrow_list;
  // Decides whether the list holding the arrow keys gets an accent border; with a single list
  // there is nothing to tell apart.
  bool several_lists = false;

  // Finds the control that edits this column by the two ends of its key: for the list "tabs" and
  // the column "align", a key such as "tabs/2/align" fits. The slashes make both ends match whole
  // parts of the path. Drop-downs are tried first, then a fraction takes the places of its number
  // field, and the rest shows as plain text.
  std::string row_text(const DialogControl& list, const std::string& column, const JsonValue& v) const {
    if (all)
      for (const DialogControl& ctl : *all)
        if (ctl.kind == ControlKind::choice && ctl.key.starts_with(list.key + "/") && ctl.key.ends_with("/" + column))
          return choice_label(ctl, v);
    // A number in a list shows as its field does (tab stops at 1,25 cm).
    if (v.is_number() && !v.is_number_integer()) {
      int places = 2;
      if (all)
        for (const DialogControl& ctl : *all)
          if (ctl.kind == ControlKind::number && ctl.key.starts_with(list.key + "/") && ctl.key.ends_with("/" + column))
            places = shown_decimals(ctl);
      return dialog_number_text(v.get<double>(), places);
    }
    return value_text(v);
  }

  // Edits of a control's value go through set_state_value, which is also given the editor. The
  // page, the selected row and the grid's start are written straight into the state instead.
  void set(const std::string& key, JsonValue v) { (void)set_state_value(d, editor, key, std::move(v)); }

  void label(const DialogControl& c, float y) {
    ui.painter.text({ui.cursor.x, y + 4}, tr(c.label), ui.palette.text);
  }

  void check(const DialogControl& c) {
    const float y = ui.cursor.y;
    const JsonValue v = state_value(d.state, c.key);
    const Rect box{{ui.cursor.x, y}, {ui.cursor.x + 18, y + 18}};
    const ImVec2 ts = ui.painter.text_size(tr(c.label));
    // The sensed area takes in the label, so a click on the words turns the box as well.
    Response r = ui.sense(form::field_id(c.key), {box.min, {box.max.x + 8 + ts.x, box.max.y}});
    ui.painter.stroke_rect(box, ui.palette.popup_border, 1, 3);
    if (v.is_boolean() && v.get<bool>())
      ui.painter.fill_rect({{box.min.x + 4, box.min.y + 4}, {box.max.x - 4, box.max.y - 4}}, ui.palette.accent, 2);
    ui.painter.text({box.max.x + 8, y + 1}, tr(c.label), ui.palette.text);
    // A missing value or one that is not a boolean counts as off, so the first click stores true.
    if (r.clicked) set(c.key, !(v.is_boolean() && v.get<bool>()));
  }

  void number(const DialogControl& c) {
    const float y = ui.cursor.y;
    label(c, y);
    const float x = ui.cursor.x + label_w;
    const Rect box{{x, y}, {x + 110, y + 24}};
    if (JsonValue* v = nullptr; true) {
      (void)v;
      // The field edits a copy, and the state is written only when the copy came out different.
      // What is typed is not held to the range here; check_form_fields tests that.
      JsonValue value = state_value(d.state, c.key);
      const JsonValue before = value;
      edit_value(ui, form::field_id(c.key), value, box, false, shown_decimals(c));
      if (value != before) set(c.key, value);
    }
    ui.painter.text({box.max.x + 6, y + 5}, c.unit, ui.palette.text_disabled);
    const float bx = box.max.x + 12 + ui.painter.text_size(c.unit).x;
    // Read again, so that the buttons step from what was typed in this same frame.
    const JsonValue now = state_value(d.state, c.key);
    // Text or a missing value counts as 0, and the clamp then brings the step into range: with a
    // minimum of 5 and a step of 1, "+" gives 5.
    const double cur = now.is_number() ? now.get<double>() : 0;
    if (small_button(ui, form::field_id(c.key) + ":down", {{bx, y}, {bx + 24, y + 24}}, "\u2212"))
      set(c.key, std::clamp(cur - c.step, c.min, c.max));
    if (small_button(ui, form::field_id(c.key) + ":up", {{bx + 28, y}, {bx + 52, y + 24}}, "+"))
      set(c.key, std::clamp(cur + c.step, c.min, c.max));
  }

  void text_field(const DialogControl& c) {
    const float y = ui.cursor.y;
    label(c, y);
    JsonValue value = state_value(d.state, c.key);
    // A text in a symbol font shows the characters its private-use code
    // points stand for, as the page does; it is stored as it is until
    // edited.
    if (!c.font.empty() && value.is_string())
      value = tavix::word::symbol_font_text(value_text(state_value(d.state, c.font)), value.get<std::string>());
    // Taken after the symbol characters are put in, so that merely showing them does not count as
    // an edit and overwrite the stored code points.
    const JsonValue before = value;
    const std::string id = form::field_id(c.key);
    edit_value(ui, id, value, {{ui.cursor.x + label_w, y}, {right, y + 24}}, false);
    // The keyboard dialog's new shortcut is the chord pressed in its field,
    // not letters typed there.
    if (c.chord && ui.memory.focused_field == id && !ui.input.chord.empty()) value = JsonValue(ui.input.chord);
    // The field stores text whatever type the value has: a number 12 goes in as "12".
    if (value != before) set(c.key, value.is_string() ? value : JsonValue(value_text(value)));
  }

  void info(const DialogControl& c) {
    const float y = ui.cursor.y;
    label(c, y);
    // Read-only: the value is drawn in the disabled colour and nothing is sensed. Fractions go
    // through dialog_number_text, while whole numbers and texts show as they are.
    const JsonValue v = state_value(d.state, c.key);
    ui.painter.text({ui.cursor.x + label_w, y + 4},
                    v.is_number() && !v.is_number_integer() ? dialog_number_text(v.get<double>()) : value_text(v),
                    ui.palette.text_disabled);
  }

  // Draws only the closed box. The list of choices has to lie over the controls that follow, so an
  // open one is left to popups().
  void choice(const DialogControl& c) {
    const float y = ui.cursor.y;
    label(c, y);
    const Rect box{{ui.cursor.x + label_w, y}, {std::min(right, ui.cursor.x + label_w + 300), y + 24}};
    const std::string id = form::field_id(c.key);
    Response r = ui.sense(id, box);
    ui.painter.fill_rect(box, r.hovered ? ui.palette.hover_fill : ui.palette.popup_fill, 3);
    ui.painter.stroke_rect(box, ui.palette.popup_border, 1, 3);
    // A label longer than the box is cut at its edge instead of running over the panel.
    ui.painter.push_clip(box);
    ui.painter.text({box.min.x + 5, box.min.y + 5}, choice_label(c, state_value(d.state, c.key)), ui.palette.text);
    ui.painter.pop_clip();
    const std::string_view arrow = "\u25BE";
    ui.painter.text({box.max.x - 5 - ui.painter.text_size(arrow).x, box.min.y + 5}, arrow, ui.palette.text);
    if (menu_toggled(id, box, r.clicked)) open_choice = &c;
  }

  // A click opens the control's drop-down or closes it again; whether it is
  // open this frame (its anchor then kept for the drop-down).
  bool menu_toggled(const std::string& id, const Rect& anchor, bool clicked) {
    if (clicked) {
      // One id is kept for all the menus, so opening this one closes whichever was open before.
      ui.memory.open_menu = ui.memory.open_menu == id ? std::string() : id;
      // The anchor is kept in memory as well, because draw_form_dialog needs it on the next frame
      // before the controls are drawn.
      ui.memory.open_menu_anchor = anchor;
    }
    if (ui.memory.open_menu != id) return false;
    open_anchor = anchor;
    return true;
  }

  void colour(const DialogControl& c) {
    const float y = ui.cursor.y;
    label(c, y);
    // The state holds the digits without "#", and an empty text means Automatic. Text that does
    // not parse as a colour leaves the swatch in the popup's fill but is still written beside it.
    const std::string hex = value_text(state_value(d.state, c.key));
    const Rect swatch{{ui.cursor.x + label_w, y}, {ui.cursor.x + label_w + 40, y + 24}};
    const std::string id = form::field_id(c.key);
    Response r = ui.sense(id, {swatch.min, {swatch.max.x + 160, swatch.max.y}});
    const auto rgb = Rgb::parse_hex(hex);
    ui.painter.fill_rect(swatch, rgb ? to_imgui(*rgb) : ui.palette.popup_fill, 3);
    ui.painter.stroke_rect(swatch, ui.palette.popup_border, 1, 3);
    ui.painter.text({swatch.max.x + 8, y + 5}, hex.empty() ? std::string(tr("Automatic")) : "#" + hex, ui.palette.text);
    if (menu_toggled(id, swatch, r.clicked)) open_colour = &c;
  }

  // A list of values to pick one from, scrolled to keep the picked one shown.
  void pick(const DialogControl& c) {
    const float y = ui.cursor.y;
    label(c, y);
    const JsonValue values = state_value(d.state, c.source);
    // The first column, when there is one, names a list of labels that runs parallel to the
    // values. A value beyond the end of the labels shows itself.
    const JsonValue labels = c.columns.empty() ? values : state_value(d.state, c.columns.front());
    const std::string chosen = value_text(state_value(d.state, c.key));
    const Rect box{{ui.cursor.x, y + 20}, {right, y + 20 + kPickRows * kLine + 4}};
    const std::string id = form::field_id(c.key);
    const bool takes_arrows = arrow_list == id;
    ui.painter.fill_rect(box, ui.palette.popup_fill, 3);
    ui.painter.stroke_rect(box, takes_arrows && several_lists ? ui.palette.accent : ui.palette.popup_border, 1, 3);
    const std::size_t n = values.is_array() ? values.size() : 0;
    // The search ends at n when no value matches, and that stands for "nothing picked" below. Of
    // equal values the first counts as picked.
    std::size_t at = 0;
    while (at < n && value_text(values[at]) != chosen) ++at;
    const std::size_t first = list_first_row(ui, d.kind + "/" + id, box, n, std::size_t(kPickRows),
                                             at < n ? std::optional<std::size_t>(at) : std::nullopt);
    ui.painter.push_clip(box);
    for (std::size_t i = first; i < n && i < first + std::size_t(kPickRows); ++i) {
      const Rect row{{box.min.x + 2, box.min.y + 2 + float(i - first) * kLine}, {box.max.x - 2, box.min.y + 2 + float(i - first + 1) * kLine}};
      Response r = ui.sense(form::field_id(c.key) + ":" + std::to_string(i), row);
      if (i == at) ui.painter.fill_rect(row, ui.palette.checked_fill, 2);
      else if (r.hovered) ui.painter.fill_rect(row, ui.palette.hover_fill, 2);
      const JsonValue& shown = labels.is_array() && i < labels.size() ? labels[i] : values[i];
      ui.painter.text({row.min.x + 4, row.min.y + 3}, value_text(shown), ui.palette.text);
      if (r.clicked) {
        set(c.key, values[i]);
        // The click gives this list the arrow keys. The edit field must lose its focus as well,
        // since the arrows below are ignored while a field has it.
        ui.memory.focused_list = id;
        ui.memory.focused_field.clear();
      }
    }
    ui.painter.pop_clip();
    // Up and down step through the list that holds them, and no other.
    if (n > 0 && ui.memory.focused_field.empty() && takes_arrows) {
      // With nothing picked, at equals n and neither branch applies, so the arrows do nothing
      // until a row is clicked. The ends do not wrap, and one frame moves at most one row.
      if (ui.input.arrow_down > 0 && at + 1 < n) set(c.key, values[at + 1]);
      else if (ui.input.arrow_up > 0 && at > 0 && at < n) set(c.key, values[at - 1]);
    }
  }

  // An editable list of rows: the rows (a click selects one), Add, Remove,
  // Up, Down; the selected row's fields follow as controls of their own.
  void rows(const DialogControl& c) {
    const float y = ui.cursor.y;
    label(c, y);
    // A working copy: New, Delete, Up and Down change it and then store the whole list again.
    JsonValue list = state_value(d.state, c.key);
    if (!list.is_array()) return;
    const std::string sel_key = c.source.empty() ? std::string("selected") : c.source;
    JsonValue sel = state_value(d.state, sel_key);
    // The stored selection may be null, negative or past the end of the list, so it is checked
    // before use. Without a valid one, at is 0 merely as a filler, and code that uses it must test
    // has_sel first.
    const bool has_sel = sel.is_number_integer() && sel.get<std::int64_t>() >= 0 && std::size_t(sel.get<std::int64_t>()) < list.size();
    const std::size_t at = has_sel ? std::size_t(sel.get<std::int64_t>()) : 0;
    const Rect box{{ui.cursor.x, y + 20}, {right - 96, y + 20 + 5 * kLine + 4}};
    ui.painter.fill_rect(box, ui.palette.popup_fill, 3);
    ui.painter.stroke_rect(box, ui.palette.popup_border, 1, 3);
    const std::size_t first = list_first_row(ui, d.kind + "/form:" + c.key, box, list.size(), 5,
                                             has_sel ? std::optional<std::size_t>(at) : std::nullopt);
    ui.painter.push_clip(box);
    for (std::size_t i = first; i < list.size() && i < first + 5; ++i) {
      const Rect row{{box.min.x + 2, box.min.y + 2 + float(i - first) * kLine}, {box.max.x - 2, box.min.y + 2 + float(i - first + 1) * kLine}};
      Response r = ui.sense(form::field_id(c.key) + ":" + std::to_string(i), row);
      if (has_sel && i == at) ui.painter.fill_rect(row, ui.palette.checked_fill, 2);
      else if (r.hovered) ui.painter.fill_rect(row, ui.palette.hover_fill, 2);
      float x = row.min.x + 4;
      for (const std::string& col : c.columns) {
        const JsonValue& v = detail::member(list[i], col);
        const std::string shown = v.is_boolean() ? (v.get<bool>() ? "\u2611" : "\u2610") : row_text(c, col, v);
        ui.painter.text({x, row.min.y + 3}, shown, ui.palette.text);
        // The 24 given to a flag is also the width in which a click turns it below; change the two
        // together.
        x += v.is_boolean() ? 24 : 130;
      }
      if (r.clicked) {
        // Only the state changes here. The selection read at the top still holds for the rest of
        // this frame, so the highlight moves on the next one.
        d.state[sel_key] = i;
        // A click on a row's flag turns it.
        const JsonValue& first_col = c.columns.empty() ? JsonValue() : detail::member(list[i], c.columns.front());
        // Only a flag in the first column can be turned this way. The click has selected its row
        // already, and the path written is of the form "key/2/column".
        if (first_col.is_boolean() && ui.input.pointer.x < row.min.x + 24)
          set(c.key + "/" + std::to_string(i) + "/" + c.columns.front(), !first_col.get<bool>());
      }
    }
    ui.painter.pop_clip();
    // The buttons stand in the strip the box leaves free at its right: the box ends at right - 96,
    // which leaves a gap of 8.
    const float bx = right - 88;
    auto button = [&](std::string_view id, std::string_view t, float row) {
      return small_button(ui, form::field_id(c.key) + ":" + std::string(id), {{bx, box.min.y + row * 26}, {right, box.min.y + row * 26 + 22}}, tr(t));
    };
    if (button("add", "New", 0)) {
      // The new row is the control's fresh row if it has one, else a copy of the selected row,
      // else of the last row, else an empty object.
      const JsonValue row = !c.fresh.is_null() ? c.fresh : has_sel ? list[at] : list.empty() ? JsonValue::object() : list.back();
      list.push_back(row);
      set(c.key, list);
      d.state[sel_key] = list.size() - 1;
    }
    // The button call comes first in this condition and the next two because it also draws the
    // button; behind has_sel, the button would vanish whenever nothing is selected.
    if (button("remove", "Delete", 1) && has_sel) {
      list.erase(list.begin() + std::ptrdiff_t(at));
      set(c.key, list);
      // The selection stays at the same place, now held by the next row. Removing row 4 of five
      // gives min(4, 3) = 3, the new last row, and an emptied list stores null.
      d.state[sel_key] = list.empty() ? JsonValue() : JsonValue(std::min(at, list.size() - 1));
    }
    if (button("up", "Up", 2) && has_sel && at > 0) {
      std::swap(list[at], list[at - 1]);
      set(c.key, list);
      // The selection goes along with the moved row, so repeated clicks carry the same row
      // further.
      d.state[sel_key] = at - 1;
    }
    if (button("down", "Down", 3) && has_sel && at + 1 < list.size()) {
      std::swap(list[at], list[at + 1]);
      set(c.key, list);
      d.state[sel_key] = at + 1;
    }
  }

  // The symbol grid: sixteen characters a row from the grid's start, the
  // Special Characters tab's list on that tab; a click selects one.
  void grid(const DialogControl& c) {
    const float y = ui.cursor.y;
    // The tab is compared as text, so a stored number 1 and a stored "1" both mean the Special
    // Characters tab.
    const bool special = value_text(state_value(d.state, "tab")) == "1";
    // The grid starts at 32, the space, until a start is stored, and a negative start is raised to
    // 0 before it becomes unsigned.
    std::uint32_t start = std::uint32_t(std::max(0.0, state_value(d.state, "gridStart").is_number() ? state_value(d.state, "gridStart").get<double>() : 32.0));
    const JsonValue sel = state_value(d.state, c.key);
    const std::span<const std::uint32_t> specials = special_characters();
    for (int r = 0; r < kGridRows; ++r)
      for (int col = 0; col < kGridColumns; ++col) {
        const std::size_t i = std::size_t(r * kGridColumns + col);
        std::uint32_t cp = 0;
        if (special) {
          if (i >= specials.size()) continue;
          cp = specials[i];
        } else {
          // The place in the grid fixes the code point: from 32, the second cell of the second row
          // is 32 + 17 = 49, the digit "1". A code point that is not offered leaves its cell
          // empty, so the others keep their places.
          cp = start + std::uint32_t(i);
          if (!is_offered_symbol(cp)) continue;
        }
        const Rect cell{{ui.cursor.x + float(col) * kCell, y + float(r) * kCell}, {ui.cursor.x + float(col + 1) * kCell, y + float(r + 1) * kCell}};
        // The id carries the code point rather than the cell, so the same cell has another id
        // after paging.
        Response resp = ui.sense("form:grid:" + std::to_string(cp), cell);
        const bool chosen = sel.is_number() && sel.get<std::uint32_t>() == cp;
        ui.painter.fill_rect(cell, chosen ? ui.palette.checked_fill : resp.hovered ? ui.palette.hover_fill : ui.palette.popup_fill, 0);
        ui.painter.stroke_rect(cell, ui.palette.separator, 1, 0);
        std::string glyph;
        append_utf8(glyph, char32_t(cp));
        const ImVec2 g = ui.painter.text_size(glyph);
        ui.painter.text({cell.min.x + (kCell - g.x) / 2, cell.min.y + (kCell - g.y) / 2}, glyph, ui.palette.text);
        if (resp.clicked) set(c.key, cp);
      }
    if (!special) {
      const float by = y + kGridRows * kCell + 6;
      // A page is 16 * 6 = 96 code points. Going back needs a start of at least that much, as the
      // unsigned subtraction would wrap otherwise: 128 goes back to 32, and 32 stays.
      if (small_button(ui, "form:grid:prev", {{ui.cursor.x, by}, {ui.cursor.x + 30, by + 22}}, "\u25B2") && start >= 16 * kGridRows)
        d.state["gridStart"] = start - 16 * kGridRows;
      // The bound keeps the grid inside Unicode, which ends at 0x10FFFF. The highest start that
      // still moves on, 0x10FEFF, leads to 0x10FF5F, whose last cell is 0x10FFBE.
      if (small_button(ui, "form:grid:next", {{ui.cursor.x + 34, by}, {ui.cursor.x + 64, by + 22}}, "\u25BC") && start < 0x10FF00)
        d.state["gridStart"] = start + 16 * kGridRows;
    }
  }

  void draw(const DialogControl& c) {
    switch (c.kind) {
      case ControlKind::check: check(c); break;
      case ControlKind::number: number(c); break;
      case ControlKind::choice: choice(c); break;
      case ControlKind::text: text_field(c); break;
      case ControlKind::colour: colour(c); break;
      case ControlKind::pick: pick(c); break;
      case ControlKind::rows: rows(c); break;
      case ControlKind::grid: grid(c); break;
      case ControlKind::info: info(c); break;
    }
    // The cursor moves on here and not in the separate methods, by the same height that
    // draw_form_dialog counted for the panel.
    ui.cursor.y += control_height(c);
  }

  Rect choice_popup_rect() const {
    // Each choice takes 22, with 2 above and 2 below, as popups() lays them out: three choices
    // give 70.
    const float h = float(open_choice ? open_choice->choices.size() : 0) * 22 + 4;
    return {{open_anchor.min.x, open_anchor.max.y + 2}, {open_anchor.max.x, open_anchor.max.y + 2 + h}};
  }

  // Draws the drop-down noted while the controls were drawn. A choice made here is stored and
  // closes the menu.
  void popups() {
    if (open_choice) {
      const Rect r = choice_popup_rect();
      ui.painter.fill_rect(r, ui.palette.popup_fill, 3);
      ui.painter.stroke_rect(r, ui.palette.popup_border, 1, 3);
      float y = r.min.y + 2;
      for (const auto& [value, text] : open_choice->choices) {
        const Rect row{{r.min.x + 2, y}, {r.max.x - 2, y + 22}};
        Response resp = ui.sense(form::field_id(open_choice->key) + "=" + value, row);
        if (resp.hovered) ui.painter.fill_rect(row, ui.palette.hover_fill, 2);
        ui.painter.text({row.min.x + 4, row.min.y + 4}, tr(text), ui.palette.text);
        if (resp.clicked) {
          set(open_choice->key, JsonValue(value));
          ui.memory.open_menu.clear();
        }
        y += 22;
      }
    }
    if (open_colour) {
      const Rect r{{open_anchor.min.x, open_anchor.max.y + 2}, {open_anchor.min.x + 200, open_anchor.max.y + 2 + 200}};
      ui.painter.fill_rect(r, ui.palette.popup_fill, 3);
      ui.painter.stroke_rect(r, ui.palette.popup_border, 1, 3);
      const ImVec2 keep = ui.cursor;
      // The palette grid is given no rectangle of its own, so it is placed through the cursor,
      // which is put back afterwards.
      ui.cursor = ui.origin = {r.min.x + 6, r.min.y + 6};
      if (small_button(ui, form::field_id(open_colour->key) + ":auto", {{r.min.x + 6, r.min.y + 6}, {r.max.x - 6, r.min.y + 26}}, tr("Automatic"))) {
        set(open_colour->key, "");
        ui.memory.open_menu.clear();
      }
      ui.cursor = ui.origin = {r.min.x + 6, r.min.y + 32};
      const std::vector<Rgb> theme = theme_colours(editor);
      if (auto picked = color_palette_grid(ui, theme)) {
        set(open_colour->key, *picked);
        ui.memory.open_menu.clear();
      }
      ui.cursor = keep;
    }
  }
};

}  // namespace

// Goes through the controls of every page, not just the one shown, and returns the message for the
// first number field that fails, or nothing when all are in range. A value still held as text is
// parsed first; text that is no number fails like a missing value.
std::optional<std::string> check_form_fields(const EditorDialog& d, const Editor& editor) {
  for (const DialogControl& c : dialog_controls(d, editor)) {
    if (c.kind != ControlKind::number) continue;
    const JsonValue v = state_value(d.state, c.key);
    const std::optional<double> n = v.is_number() ? std::optional<double>(v.get<double>())
                                    : v.is_string() ? parse_dialog_number(v.get<std::string>())
                                                    : std::nullopt;
    // The small tolerance lets a value pass that reached its bound through rounding, such as 0.1 +
    // 0.2 against a maximum of 0.3.
    if (!n || *n < c.min - 1e-9 || *n > c.max + 1e-9)
      return tr_fill(tr("{field} must be a number from {min} to {max}."),
                     {{"field", tr(c.label)}, {"min", bound_text(c, c.min)}, {"max", bound_text(c, c.max)}});
  }
  return std::nullopt;
}

// Draws the open dialog and acts on its input, all in one frame. The caller must make sure that a
// dialog is open. The order matters: the drop-down's area is set before the controls, its list is
// drawn after them, and whatever may replace the dialog comes last or returns at once, because d
// refers to the value inside the editor.
void draw_form_dialog(Ui& ui, Editor& editor, const Rect& screen) {
  EditorDialog& d = *editor.dialog;
  const form::Row* row = form::find_row(d.kind).row;
  if (!row) return;
  // Held until the end of the function, since the shown list and the form keep pointers into it.
  const std::vector<DialogControl> all = dialog_controls(d, editor);
  const std::vector<std::string> pages = dialog_pages(all);
  const int page = current_page(d, pages.size());
  std::vector<const DialogControl*> shown;
  for (const DialogControl& c : all)
    if (pages.empty() || c.page == pages[std::size_t(page)]) shown.push_back(&c);
  float height = 44 + (pages.empty() ? 0 : 34) + 56 + 24;
  for (const DialogControl* c : shown) height += control_height(*c);
  if (row->preview) height += kPreview + 10;
  // On a low screen the panel stops 20 short of the full height, even if the controls need more.
  height = std::min(height, screen.max.y - screen.min.y - 20);
  const Rect panel = dialog_panel(ui, screen, kWidth, height, tr(dialog_title(d.name())));
  // A press away from an open drop-down closes it; while open it takes the pointer.
  Form form{ui, editor, d, 0, panel.max.x - 16};
  form.all = &all;
  // Field ids start with "form:", so a menu opened under another kind of id is left alone.
  if (!ui.memory.open_menu.empty() && ui.memory.open_menu.starts_with("form:")) {
    const Rect anchor = ui.memory.open_menu_anchor;
    // The height must reach past the drop-down drawn later. The colour popup needs a gap of 2 and
    // its 200; a choice list needs the same gap, 22 a row and 4 of margin, hence 22 * n + 6.
    float h = 204;
    for (const DialogControl* c : shown)
      if (form::field_id(c->key) == ui.memory.open_menu && c->kind == ControlKind::choice) h = float(c->choices.size()) * 22 + 6;
    // The area begins at the top of the field, not below it. A press on the field itself is
    // therefore not a press away, and closing is left to menu_toggled; cleared here first, the
    // menu would be opened again by the same click.
    const Rect popup{{anchor.min.x, anchor.min.y}, {std::max(anchor.max.x, anchor.min.x + 200), anchor.max.y + h}};
    ui.occluder = popup;
    ui.menu_rect = Rect{{std::min(panel.min.x, popup.min.x), std::min(panel.min.y, popup.min.y)},
                        {std::max(panel.max.x, popup.max.x), std::max(panel.max.y, popup.max.y)}};
    if (ui.input.primary_pressed && !contains(popup, ui.input.pointer)) ui.memory.open_menu.clear();
  }
  ui.origin = ui.cursor = {panel.min.x + 16, panel.min.y + 44};
  ui.row_height = 0;
  if (!pages.empty()) {
    float x = panel.min.x + 16;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string_view label = tr(pages[i]);
      const float w = ui.painter.text_size(label).x + 20;
      const Rect tab{{x, ui.cursor.y}, {x + w, ui.cursor.y + 26}};
      Response r = ui.sense("form:page:" + pages[i], tab);
      if (int(i) == page) ui.painter.fill_rect(tab, ui.palette.checked_fill, 4);
      else if (r.hovered) ui.painter.fill_rect(tab, ui.palette.hover_fill, 4);
      ui.painter.text({tab.min.x + 10, tab.min.y + 6}, label, ui.palette.text);
      if (r.clicked) {
        // The new page shows from the next frame, as this one goes on with the page already
        // chosen. The focus is dropped because the field that had it may not be on that page.
        d.state["page"] = int(i);
        ui.memory.focused_field.clear();
      }
      x += w + 4;
    }
    ui.painter.line({panel.min.x + 16, ui.cursor.y + 28}, {panel.max.x - 16, ui.cursor.y + 28}, ui.palette.separator);
    ui.cursor.y += 34;
  }
  // Only controls with their label at the left count for the common label column, so the long text
  // of a check box does not push the fields aside. The column is capped at 240.
  float label_w = 0;
  for (const DialogControl* c : shown)
    if (c->kind != ControlKind::check && c->kind != ControlKind::pick && c->kind != ControlKind::rows && c->kind != ControlKind::grid)
      label_w = std::max(label_w, ui.painter.text_size(tr(c->label)).x);
  form.label_w = std::min(label_w + 12, 240.f);
  std::vector<std::string> lists;
  for (const DialogControl* c : shown)
    if (c->kind == ControlKind::pick) lists.push_back(form::field_id(c->key));
  form.several_lists = lists.size() > 1;
  // The list clicked last may belong to another page or dialog; the arrows then go to the first
  // list of this page.
  if (!lists.empty())
    form.arrow_list = std::find(lists.begin(), lists.end(), ui.memory.focused_list) != lists.end() ? ui.memory.focused_list
                                                                                                 : lists.front();
  for (const DialogControl* c : shown) form.draw(*c);
  if (row->preview) {
    ui.painter.text({ui.cursor.x, ui.cursor.y}, tr("Preview"), ui.palette.text_disabled);
    // The preview's page, on which the row draws.
    const Rect box{{ui.cursor.x, ui.cursor.y + 18}, {panel.max.x - 16, ui.cursor.y + 18 + kPreview - 18}};
    ui.painter.fill_rect(box, IM_COL32(255, 255, 255, 255), 2);
    ui.painter.stroke_rect(box, ui.palette.popup_border, 1, 2);
    row->preview(ui, d, box);
    ui.cursor.y += kPreview + 10;
  }
  const std::string error = detail::member(d.state, "error").is_string() ? d.state["error"].get<std::string>() : "";
  if (!error.empty()) ui.painter.text({panel.min.x + 16, panel.max.y - 64}, error, IM_COL32(192, 0, 0, 255));
  // Tab moves between the edit fields of the page.
  if (ui.input.tab) {
    std::vector<std::string> fields;
    for (const DialogControl* c : shown)
      if (c->kind == ControlKind::number || c->kind == ControlKind::text) fields.push_back(form::field_id(c->key));
    if (!fields.empty()) {
      auto at = std::find(fields.begin(), fields.end(), ui.memory.focused_field);
      // Tab goes round: from the last field, or when none of these has the focus, it moves to the
      // first.
      ui.memory.focused_field = at == fields.end() || at + 1 == fields.end() ? fields.front() : *(at + 1);
    }
  }
  // The dialog another one leads on to (Tabs from Paragraph, the keyboard
  // from the ribbon's customisation).
  if (!row->next.empty()) {
    ui.cursor = {panel.min.x + 16, panel.max.y - 40};
    // The command may put another dialog in the place of this one, after which d no longer refers
    // to the dialog being drawn, so nothing more of it is touched.
    if (dialog_button(ui, "next", tr(row->next_label), false)) {
      (void)editor.run_command("ui.dialog", JsonValue{{"name", std::string(row->next)}});
      return;
    }
  }
  // Delete removes the entry picked, the dialog shown again.
  if (!row->delete_command.empty()) {
    // This is the same spot as the button above, so a row should have either a next dialog or a
    // delete command.
    ui.cursor = {panel.min.x + 16, panel.max.y - 40};
    const std::string picked = value_text(state_value(d.state, row->delete_field));
    if (dialog_button(ui, "delete", tr("Delete"), false) && !picked.empty()) {
      // Copied before the command runs, because the command may change or close the dialog that d
      // refers to.
      const std::string kind = d.kind;
      (void)editor.run_command(std::string(row->delete_command), JsonValue{{"delete", picked}});
      // Built anew from the editor's state, so the deleted entry is gone from its lists. If the
      // dialog cannot be opened, whatever the command left stays.
      if (auto again = open_dialog(kind, editor)) editor.dialog = std::move(*again);
      return;
    }
  }
  form.popups();
  ui.cursor = {panel.max.x - 16 - 2 * 84, panel.max.y - 40};
  const bool ready = row->ready == nullptr || row->ready(d);
  // Enter confirms under the same readiness as the button, but not while a drop-down is open.
  const bool ok = dialog_button(ui, "ok", tr(row->ok_label.empty() ? std::string_view("OK") : row->ok_label), true, ready) ||
                  (ready && ui.input.enter && ui.memory.open_menu.empty());
  // Both buttons are drawn before either result is acted on, since confirming or cancelling may
  // end the dialog. If both are asked for in one frame, OK wins.
  const bool cancel = dialog_button(ui, "cancel", tr("Cancel"), false) || ui.input.escape;
  if (ok) (void)confirm_dialog(editor);
  else if (cancel) cancel_dialog(editor);
}

}  // namespace tavix::word::ui
