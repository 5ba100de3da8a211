/*
 * Places and draws the small formatting toolbar that floats by a text selection, and runs its
 * controls as editor commands. mini_toolbar_anchor picks the visible piece of the selection to
 * attach to, mini_toolbar_rect turns a point into a position, and show_mini_toolbar draws there if
 * mini_toolbar_allowed agrees. The state shared between frames is the editor's mini_toolbar: the
 * anchor, the last rectangle, the dismissed selection, the last highlight colour and the request
 * to give the keys back to the canvas. update_mini_toolbar_dismissal keeps the dismissed selection
 * up to date, which mini_toolbar_allowed then reads.
 */
#include "word/ui/mini_toolbar.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "word/engine/text_helpers.h"
#include "word/fonts/fontdb.h"
#include "word/ui/colors/colour_grid.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/field_numbers.h"
#include "word/ui/previews/font_list.h"
#include "word/ui/canvas/review_view.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/colors/more_colors.h"

namespace tavix::word::ui {

namespace {

bool finite_rect(const Rect& r) {
  return std::isfinite(r.min.x) && std::isfinite(r.min.y) && std::isfinite(r.max.x) && std::isfinite(r.max.y);
}

// These are the sizes offered in the list, not the limits: typed_size also takes other values from
// 1 to 1638.
constexpr double kSizes[] = {8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Name, value and colour: the name is the hint, the value goes into the format.highlight command,
// and the colour paints the swatch. The popup lays them out in this order, five to a row.
constexpr MiniHighlight kMiniHighlights[] = {
    {"Yellow", "yellow", {255, 255, 0}},       {"Bright Green", "green", {0, 255, 0}},
    {"Turquoise", "cyan", {0, 255, 255}},      {"Pink", "magenta", {255, 0, 255}},
    {"Blue", "blue", {0, 0, 255}},             {"Red", "red", {255, 0, 0}},
    {"Dark Blue", "darkBlue", {0, 0, 128}},    {"Teal", "darkCyan", {0, 128, 128}},
    {"Green", "darkGreen", {0, 128, 0}},       {"Violet", "darkMagenta", {128, 0, 128}},
    {"Dark Red", "darkRed", {128, 0, 0}},      {"Dark Yellow", "darkYellow", {128, 128, 0}},
    {"Gray-50%", "darkGray", {128, 128, 128}}, {"Gray-25%", "lightGray", {192, 192, 192}},
    {"Black", "black", {0, 0, 0}},             {"White", "white", {255, 255, 255}}};

// The toolbar's colours from the editor's palette.
struct ToolbarColours {
  ImU32 shadow, body, border, divider;
};
ToolbarColours toolbar_colours(bool dark) {
  // Only the shadow is translucent, with an alpha of 96 in dark mode and 34 in light; the other
  // colours are opaque.
  if (dark) return {IM_COL32(0, 0, 0, 96), IM_COL32(0x2B, 0x2B, 0x2B, 255), IM_COL32(0x55, 0x55, 0x55, 255),
                    IM_COL32(0x3A, 0x3A, 0x3A, 255)};
  return {IM_COL32(0, 0, 0, 34), IM_COL32(255, 255, 255, 255), IM_COL32(0xC8, 0xC8, 0xC8, 255),
          IM_COL32(0xE1, 0xE1, 0xE1, 255)};
}

void divider(Ui& ui, ImU32 colour) {
  const Response cell = ui.item("", {9, 20});
  // The half pixel centres the line on one pixel column, so it stays sharp: a cell from 100.3 to
  // 109.3 has its middle at 104.8, and the line goes to 104.5.
  const float x = std::floor((cell.rect.min.x + cell.rect.max.x) / 2) + 0.5f;
  ui.painter.line({x, cell.rect.min.y + 4}, {x, cell.rect.max.y - 4}, colour);
}

// A command from one of the toolbar's controls: the canvas takes the keys
// back on its next frame.
void toolbar_command(Editor& editor, std::string_view id, JsonValue args) {
  (void)editor.run_command(id, std::move(args));
  editor.mini_toolbar.refocus_canvas = true;
}

void highlight_popup(Ui& ui, Editor& editor, const Rect& anchor) {
  // Sized for the contents: 16 swatches at five to a row make four rows of 18 plus a gap of 3,
  // hence 4 * 21, and the 40 is for "No Color" and the margins. The width is the 200 of that item
  // plus 6 on either side.
  const Rect panel{{anchor.min.x, anchor.max.y + 2}, {anchor.min.x + 212, anchor.max.y + 2 + 4 * 21 + 40}};
  ui.menu_rect = panel;
  ui.painter.fill_rect(panel, ui.palette.popup_fill, 4);
  ui.painter.stroke_rect(panel, ui.palette.popup_border, 1, 4);
  // The popup borrows the layout state of the row it hangs from. All four values go back before a
  // choice is acted on, or the controls drawn afterwards would continue from inside the panel.
  const ImVec2 saved = ui.cursor, saved_origin = ui.origin;
  const float saved_row = ui.row_height, saved_gap = ui.gap;
  ui.origin = ui.cursor = {panel.min.x + 6, panel.min.y + 6};
  ui.row_height = 0;
  ui.gap = 3;
  std::optional<std::string_view> chosen;
  int n = 0;
  for (const MiniHighlight& h : kMiniHighlights) {
    Response r = ui.item(std::string("mini_hl:") + std::string(h.value), {18, 18});
    ui.painter.fill_rect(r.rect, to_imgui(h.rgb), 2);
    ui.painter.stroke_rect(r.rect, r.hovered ? ui.palette.accent : ui.palette.popup_border, r.hovered ? 1.5f : 0.5f, 2);
    ui.offer_hint(r, {std::string(h.name), {}});
    if (r.clicked) chosen = h.value;
    if (++n % 5 == 0) ui.next_row();
  }
  ui.next_row(6);
  if (menu_item(ui, "mini_hl:none", tr("No Color"), {}, editor.command_enabled("format.highlight"), 200))
    chosen = "none";
  ui.cursor = saved;
  ui.origin = saved_origin;
  ui.row_height = saved_row;
  ui.gap = saved_gap;
  if (!chosen) return;
  // Remembered so that the main half of the highlight button applies the same choice next time;
  // "none" is kept as well, and the button then removes highlighting.
  editor.mini_toolbar.last_highlight_color = std::string(*chosen);
  toolbar_command(editor, "format.highlight", JsonValue{{"color", std::string(*chosen)}});
  ui.memory.open_menu.clear();
}

void font_color_popup(Ui& ui, Editor& editor, const Rect& anchor) {
  // The colour menu of the canvas: "Automatic", the grid, "More Colors…".
  colour_menu(ui, editor, ColourMenuKind::font, anchor, theme_colours(editor));
  // An empty open_menu after the call means the colour menu has closed, so the canvas gets the
  // keys back; while it stays open, it keeps them.
  if (ui.memory.open_menu.empty()) editor.mini_toolbar.refocus_canvas = true;
}

void font_row(Ui& ui, Editor& editor, const tavix::word::FormattingState& state) {
  if (font_boxes(ui, editor, state, "mini", 187, 52)) editor.mini_toolbar.refocus_canvas = true;
  ui.space(3);
  if (command_button(ui, editor, "grow", {}, "Increase Font Size", "format.growFont", JsonValue::object(), false).clicked)
    editor.mini_toolbar.refocus_canvas = true;
  if (command_button(ui, editor, "shrink", {}, "Decrease Font Size", "format.shrinkFont", JsonValue::object(), false)
          .clicked)
    editor.mini_toolbar.refocus_canvas = true;
}

void format_row(Ui& ui, Editor& editor, const tavix::word::FormattingState& state, int align,
                const ToolbarColours& colours) {
  using tavix::word::FormattingState;
  // The member pointer names the flag of FormattingState that shows the button as pressed, so a
  // new toggle needs just one more row in the table.
  struct Toggle {
    std::string_view icon, title, command;
    bool FormattingState::*on;
  };
  static constexpr Toggle kToggles[] = {{"bold", "Bold", "format.bold", &FormattingState::bold},
                                        {"italic", "Italic", "format.italic", &FormattingState::italic},
                                        {"underline", "Underline", "format.underline", &FormattingState::underline},
                                        {"strike", "Strikethrough", "format.strikethrough", &FormattingState::strike}};
  for (const Toggle& t : kToggles)
    if (command_button(ui, editor, t.icon, {}, t.title, t.command, JsonValue::object(), state.*t.on)
            .clicked)
      editor.mini_toolbar.refocus_canvas = true;
  divider(ui, colours.divider);
  MiniToolbar& mini = editor.mini_toolbar;
  SplitAnswer hl = split_color_button(ui, editor, "highlight", "Text Highlight Color", "format.highlight",
                                      JsonValue{{"color", mini.last_highlight_color}}, false, std::nullopt);
  // Only the main half returns the keys to the canvas; opening the drop-down does not, as the
  // popup comes next.
  if (hl.main.clicked) mini.refocus_canvas = true;
  // Stays unset when the stored colour is not valid hex, and the button is then given no bar
  // colour.
  std::optional<ImU32> bar;
  if (auto rgb = tavix::word::Rgb::parse_hex(editor.color_slot_1)) bar = to_imgui(*rgb);
  SplitAnswer fc = split_color_button(ui, editor, "fontcolor", "Font Color", "format.color",
                                      JsonValue{{"color", editor.color_slot_1}}, false, bar);
  if (fc.main.clicked) mini.refocus_canvas = true;
  divider(ui, colours.divider);
  struct Alignment {
    std::string_view icon, title, command;
  };
  static constexpr Alignment kAlign[] = {{"alignLeft", "Align Left", "para.alignLeft"},
                                         {"alignCenter", "Center", "para.alignCenter"},
                                         {"alignRight", "Align Right", "para.alignRight"},
                                         {"justify", "Justify", "para.justify"}};
  // The index is compared with the paragraph's alignment number, so the table must keep the order
  // left, centre, right, justify.
  for (int i = 0; i < 4; ++i)
    if (command_button(ui, editor, kAlign[i].icon, {}, kAlign[i].title, kAlign[i].command, JsonValue::object(),
                       align == i)
            .clicked)
      mini.refocus_canvas = true;
  // The drop-downs, last so they lie over the toolbar.
  if (hl.menu_open) highlight_popup(ui, editor, hl.menu_anchor);
  if (fc.menu_open) font_color_popup(ui, editor, fc.menu_anchor);
}

}  // namespace

std::span<const double> mini_toolbar_sizes() { return kSizes; }
std::span<const MiniHighlight> mini_highlights() { return kMiniHighlights; }

// Draws the font and size boxes and returns whether a command was run. A refused size gives false,
// so the mini toolbar does not take the keys away from the box.
bool font_boxes(Ui& ui, Editor& editor, const tavix::word::FormattingState& state, std::string_view id, float font_width,
                float size_width) {
  bool ran = false;
  const auto run = [&](std::string_view command, JsonValue args) {
    (void)editor.run_command(command, std::move(args));
    ran = true;
  };
  FontListCache& cache = editor.font_list;
  const std::vector<std::string>& shown =
      shown_font_families(cache, *fonts::font_database(), editor.host.texts ? editor.host.texts->language() : "it");
  std::vector<std::string> recent;
  for (const std::string& f : editor.recent_fonts) recent.push_back(font_display_name(cache, f));
  std::string current;
  if (state.font) current = font_display_name(cache, *state.font);
  // The leading control character marks these values as actions, so they do not collide with a
  // font's name. The literal is split because a hex escape takes every hex digit that follows: in
  // one piece, the "f" of "font" would become part of the escape.
  const std::vector<FontMenuRow> actions = {{std::string(tr("Load System Installed Fonts…")), "\x01" "font.loadSystem"},
                                            {std::string(tr("Add Font…")), "\x01" "font.add"}};
  // The box works with display names: the family in use is translated on the way in, and the
  // chosen name is turned back into a family before it goes to format.font.
  if (auto v = font_combo(ui, editor, std::string(id) + "_font", font_width, current, shown, recent, actions, true, true)) {
    if (*v == "\x01" "font.loadSystem") run("font.loadSystem", JsonValue::object());
    else if (*v == "\x01" "font.add") run("font.add", JsonValue::object());
    else run("format.font", JsonValue{{"name", font_family_for_display(cache, *v)}});
  }

  std::vector<std::string> sizes;
  for (double s : kSizes) sizes.push_back(size_text(s));
  std::string size;
  if (state.size) size = size_text(*state.size);
  if (auto v = font_combo(ui, editor, std::string(id) + "_size", size_width, size, sizes, {}, {}, false, false)) {
    // A size the document cannot take is refused in the box, with the range.
    if (const std::optional<double> n = typed_size(*v, decimal_comma()))
      run("format.size", JsonValue{{"size", *n}});
    else
      editor.set_status(tr_fill(tr("{field} must be a number from {min} to {max}."),
                                {{"field", tr("Size")}, {"min", "1"}, {"max", "1638"}}));
  }
  return ran;
}

// Both limits are included: 1 and 1638 pass, 0.5 and 1639 do not. Text that is no number gives
// nothing, as does one out of range, so callers can't tell the two apart.
std::optional<double> typed_size(std::string_view text, bool comma) {
  const std::optional<double> n = parse_dialog_number(text, comma);
  if (!n || *n < 1 || *n > 1638) return std::nullopt;
  return n;
}

std::string size_text(double size) {
  char buffer[32];
  // Writes the shortest digits that give the same value back, whatever the system locale: 11
  // becomes "11" and 10.5 becomes "10.5". A failed conversion leaves the text empty.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, size);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::string();
  // The decimal mark of the interface: "10,5" in Italian.
  if (current_language().code == "it") std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// Cuts each selection rectangle to the visible area and returns the piece whose top is highest; of
// two equally high, the first wins. Nothing comes back when no part of the selection shows.
std::optional<Rect> mini_toolbar_anchor(std::span<const Rect> selection, const Rect& clip) {
  if (!finite_rect(clip) || !(clip.max.x > clip.min.x) || !(clip.max.y > clip.min.y)) return std::nullopt;
  std::optional<Rect> best;
  for (const Rect& r : selection) {
    if (!finite_rect(r)) continue;
    if (r.max.x < clip.min.x || r.min.x > clip.max.x || r.max.y < clip.min.y || r.min.y > clip.max.y) continue;
    const Rect cut{{std::max(r.min.x, clip.min.x), std::max(r.min.y, clip.min.y)},
                   {std::min(r.max.x, clip.max.x), std::min(r.max.y, clip.max.y)}};
    // Drops slivers. With a clip starting at y 100, a line from 60 to 100.5 leaves only half a
    // pixel and is passed over, so the next line becomes the anchor.
    if (!(cut.max.x - cut.min.x > 0) || cut.max.y - cut.min.y < 1) continue;
    if (!best || cut.min.y < best->min.y) best = cut;
  }
  return best;
}

void update_mini_toolbar_dismissal(Editor& editor, const ToolbarPress& press, const Rect& canvas) {
  MiniToolbar& mini = editor.mini_toolbar;
  // Runs on every call, with or without a press: a dismissal holds for one exact selection and
  // lapses as soon as the selection differs.
  if (mini.dismissed_selection && !(*mini.dismissed_selection == editor.session->selection()))
    mini.dismissed_selection.reset();
  if (!press.pressed || !press.at || !press.on_background) return;
  const ImVec2 p = *press.at;
  // A background press inside the canvas, edges included, lifts the dismissal; one outside records
  // the current selection as dismissed.
  const bool inside = p.x >= canvas.min.x && p.x <= canvas.max.x && p.y >= canvas.min.y && p.y <= canvas.max.y;
  if (inside) mini.dismissed_selection.reset();
  else mini.dismissed_selection = editor.session->selection();
}

bool mini_toolbar_allowed(const Editor& editor) {
  const Session& s = *editor.session;
  if (s.view().read_mode) return false;  // the immersive reader
  if (editor.dialog || editor.backstage_open || editor.more_colors) return false;
  // A comment being typed has the keys: the toolbar is for the body's text.
  if (comment_box_has_focus(editor)) return false;
  // While a menu is open, or a selection or table drag is still going on, the toolbar waits.
  if (editor.canvas.menu_open || editor.canvas.selecting || editor.canvas.table_drag_active) return false;
  if (s.rect_selection()) return false;
  if (editor.mini_toolbar.dismissed_selection && *editor.mini_toolbar.dismissed_selection == s.selection()) return false;
  if (s.selection().collapsed()) return false;
  // The toolbar is for text: a selected picture or shape has its own tab.
  return !s.selected_object();
}

std::optional<Rect> mini_toolbar_rect(const Rect& visible, ImVec2 anchor) {
  const float x0 = visible.min.x, y0 = visible.min.y, x1 = visible.max.x, y1 = visible.max.y;
  if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y) || !finite_rect(visible) || !(x1 > x0) || !(y1 > y0))
    return std::nullopt;
  // The inner max keeps the upper bound of the clamp from falling below the lower one when the
  // area is narrower than the toolbar; std::clamp is undefined for such bounds.
  const float centre = std::clamp(anchor.x + 4, x0, x1);
  const float left = std::clamp(centre - 150.5f, x0, std::max(x1 - kMiniToolbarWidth, x0));
  const float ay = anchor.y;
  float top = 0;
  // Above the anchor is preferred, then below it, then whatever fits after clamping. In an area
  // from y 100 to 600, an anchor at 200 gives a top of 136; at 130 the place above would be 66,
  // which is outside, so the top is 138.
  if (ay - 64 >= y0 && ay - 8 <= y1) top = ay - 64;
  else if (ay + 8 >= y0 && ay + 64 <= y1) top = ay + 8;
  else top = std::clamp(ay - 64 >= y0 ? ay - 64 : ay + 8, y0, std::max(y1 - kMiniToolbarHeight, y0));
  return Rect{{left, top}, {left + kMiniToolbarWidth, top + kMiniToolbarHeight}};
}

void show_mini_toolbar(Ui& ui, Editor& editor, const Rect& visible) {
  MiniToolbar& mini = editor.mini_toolbar;
  // Cleared before any early return, so a frame that does not draw the toolbar leaves no old
  // rectangle behind. When drawn, the whole rectangle is stored, not the part that is visible.
  mini.last_rect.reset();
  if (!mini.anchor_rect || !mini_toolbar_allowed(editor)) return;
  const std::optional<Rect> place = mini_toolbar_rect(visible, mini.anchor_rect->min);
  if (!place) return;
  const Rect shown{{std::max(place->min.x, visible.min.x), std::max(place->min.y, visible.min.y)},
                   {std::min(place->max.x, visible.max.x), std::min(place->max.y, visible.max.y)}};
  if (!(shown.max.x > shown.min.x) || !(shown.max.y > shown.min.y)) return;
  mini.last_rect = *place;
  const bool dark = editor.session->view().dark_mode;
  const ToolbarColours colours = toolbar_colours(dark);
  // The clip covers only the shadow, body and border. It is lifted before the controls are drawn,
  // so the drop-downs can reach beyond the visible area.
  ui.painter.push_clip(shown);
  ui.painter.fill_rect({{place->min.x, place->min.y + 2}, {place->max.x, place->max.y + 2}}, colours.shadow, 6);
  ui.painter.fill_rect(*place, colours.body, 6);
  ui.painter.stroke_rect({{place->min.x + 0.5f, place->min.y + 0.5f}, {place->max.x - 0.5f, place->max.y - 0.5f}},
                         colours.border, 1, 6);
  ui.painter.pop_clip();

  // The formatting at the selection, asked once a frame while the toolbar shows.
  const tavix::word::FormattingState state = tavix::word::formatting_at_selection(*editor.session);
  int align = 0;
  align = int(editor.session->caret_para_props().align);
  // Alignments beyond the four buttons are shown as left.
  if (align > 3) align = 0;
  const ImVec2 saved = ui.cursor, saved_origin = ui.origin;
  const float saved_row = ui.row_height, saved_gap = ui.gap;
  ui.origin = ui.cursor = {place->min.x + 4, place->min.y + 3};
  ui.row_height = 0;
  ui.gap = 1;
  // Set for both rows and cleared at the end, not restored, so the caller must not rely on a scope
  // of its own surviving this call.
  ui.scope = "mini:";
  // The second row first, so the first row's font lists lie over it.
  ui.cursor = {place->min.x + 4, place->min.y + 3 + 24 + 2};
  format_row(ui, editor, state, align, colours);
  // Back up to the first row, 26 above the second: 24 for the row and 2 between them. The row
  // height starts from zero again so that nothing carries over from the row just drawn.
  ui.origin = ui.cursor = {place->min.x + 4, place->min.y + 3};
  ui.row_height = 0;
  font_row(ui, editor, state);
  ui.scope.clear();
  ui.cursor = saved;
  ui.origin = saved_origin;
  ui.row_height = saved_row;
  ui.gap = saved_gap;
}

}  // namespace tavix::word::ui
