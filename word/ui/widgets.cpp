/*
 * Builds one frame of immediate-mode controls: each is placed, tested against the pointer and
 * painted in one call. Ui::sense turns the frame's input and the UiMemory kept between frames into
 * a Response, which the buttons and menu rows use to choose their look, offer a hint, run an
 * editor command or set the open menu. Colours come from one UiPalette, and drawing goes through
 * OverlayPainter, which holds back overlay calls. end_frame comes after the controls, since it
 * closes menus, clears finished presses, replays the overlay and then paints the hint. Helpers
 * edit one-line text fields and word the hints.
 */
#include "word/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/detail/command_rules.h"
#include "word/ui/icons/icons.h"

namespace tavix::word::ui {

// The values are matched to the UiPalette fields by position, and they all have the same type, so
// reordering the fields would swap colours without a compile error. The second to fourth entries
// (hover, pressed, checked) are translucent and tint whatever lies under them; here hover and
// pressed are black at alpha 20 and 40.
UiPalette UiPalette::light() {
  return {IM_COL32(246, 246, 246, 255), IM_COL32(0, 0, 0, 20),     IM_COL32(0, 0, 0, 40),
          IM_COL32(0, 90, 180, 38),     IM_COL32(0, 95, 184, 255), IM_COL32(50, 50, 50, 255),
          IM_COL32(30, 30, 30, 255),    IM_COL32(150, 150, 150, 255), IM_COL32(255, 255, 255, 255),
          IM_COL32(200, 200, 200, 255), IM_COL32(218, 218, 218, 255)};
}

// Same field order as light(). Hover and pressed are translucent white here, so they lighten a
// dark surface where the light set darkens a bright one.
UiPalette UiPalette::dark() {
  return {IM_COL32(40, 40, 40, 255),    IM_COL32(255, 255, 255, 22), IM_COL32(255, 255, 255, 44),
          IM_COL32(90, 160, 255, 50),   IM_COL32(96, 165, 250, 255), IM_COL32(225, 225, 225, 255),
          IM_COL32(240, 240, 240, 255), IM_COL32(120, 120, 120, 255), IM_COL32(52, 52, 52, 255),
          IM_COL32(80, 80, 80, 255),    IM_COL32(70, 70, 70, 255)};
}

// The steps run in a fixed order on a local caret: chord, Home or End, deletion, then typed text,
// so a frame carrying several of them applies them in that order. The caret goes back into `at`
// only at the end.
bool edit_field_keys(FieldCaret& at, const UiInput& input, std::string& text, Clipboard* clipboard, bool may_copy) {
  // No stored caret means the end of the text. The clamp covers a text that became shorter since
  // the last frame, which would otherwise put the insert position out of range.
  std::size_t caret = std::min(at.caret.value_or(text.size()), text.size());
  bool changed = false;
  const auto replace_all = [&](std::string with) {
    text = std::move(with);
    caret = text.size();
    at.all_selected = false;
    changed = true;
  };
  const auto insert = [&](std::string_view piece) {
    // An empty piece returns before the selection is touched. The call for typed text runs on
    // every frame, so without this a Ctrl+A selection would be wiped on the next frame with
    // nothing typed.
    if (piece.empty()) return;
    if (at.all_selected) replace_all({});
    text.insert(caret, piece);
    caret += piece.size();
    changed = true;
  };
  if (input.chord == "Ctrl+A") at.all_selected = true;
  // Copy and cut act only on a whole-text selection, as there is no partial one. When `may_copy`
  // is false, Ctrl+X does not delete the text either.
  if ((input.chord == "Ctrl+C" || input.chord == "Ctrl+X") && at.all_selected && may_copy && clipboard != nullptr) {
    ClipboardData data;
    data.text = text;
    clipboard->write(data);
    if (input.chord == "Ctrl+X") replace_all({});
  }
  if (input.chord == "Ctrl+V" && clipboard != nullptr) {
    // One line of the clipboard's text: a field's value has no breaks.
    std::string pasted = clipboard->read().text;
    // With no line break the search gives npos and substr keeps everything; "ab\r\ncd" becomes
    // "ab".
    pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
    // Drops tabs and other control bytes. The cast matters: where char is signed, UTF-8 bytes from
    // 0x80 up would compare as negative and be erased too.
    std::erase_if(pasted, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    insert(pasted);
  }
  if (input.home || input.end) {
    caret = input.home ? 0 : text.size();
    at.all_selected = false;
  }
  if (input.backspace || input.del) {
    if (at.all_selected) {
      replace_all({});
    } else if (input.backspace && caret > 0) {
      // Steps back over UTF-8 continuation bytes (10xxxxxx) so a whole character goes. In "aé"
      // with the caret at 3, `from` starts at 2, moves to 1, and two bytes are erased.
      std::size_t from = caret - 1;
      while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
      text.erase(from, caret - from);
      caret = from;
      changed = true;
    } else if (input.del && caret < text.size()) {
      // The forward counterpart: moves past the lead byte and its continuation bytes. The caret
      // stays put because the text after it closes up.
      std::size_t to = caret + 1;
      while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
      text.erase(caret, to - caret);
      changed = true;
    }
  }
  insert(input.typed);
  // A caret at the end is stored as none, so it stays at the end if the text is later replaced by
  // a longer one.
  at.caret = caret < text.size() ? std::optional<std::size_t>(caret) : std::nullopt;
  return changed;
}

// There is one caret slot for the whole window. Asking for another id resets it and drops the
// earlier field's position and selection, so call this only for the field that has the keys.
FieldCaret& field_caret(UiMemory& memory, std::string_view id) {
  if (memory.caret_field != id) {
    memory.caret_field = std::string(id);
    memory.field_caret = {};
  }
  return memory.field_caret;
}

// The highlight is painted first because its fill would otherwise tint the text. The caret offset
// counts bytes of `shown`, so that string must match the one the caret was edited in.
void draw_field_text(Ui& ui, const Rect& box, ImVec2 at, std::string_view shown, const FieldCaret& caret,
                     bool focused) {
  ui.painter.push_clip(box);
  if (focused && caret.all_selected && !shown.empty())
    ui.painter.fill_rect({{at.x - 1, box.min.y + 4}, {at.x + 1 + ui.painter.text_size(shown).x, box.max.y - 4}},
                         ui.palette.checked_fill, 0);
  if (!shown.empty()) ui.painter.text(at, shown, ui.palette.text);
  // The caret shows during the first half of each second of input time: at 12.3 it is drawn, at
  // 12.7 it is not.
  if (focused && std::fmod(ui.input.time, 1.0) < 0.5) {
    const std::size_t before = std::min(caret.caret.value_or(shown.size()), shown.size());
    const float x = at.x + ui.painter.text_size(shown.substr(0, before)).x + 1;
    ui.painter.line({x, box.min.y + 4}, {x, box.max.y - 4}, ui.palette.text);
  }
  ui.painter.pop_clip();
}

// The minimum edges count as inside and the maximum edges as outside, so touching controls never
// share a point. With spans 0 to 24 and 24 to 35, x = 24 belongs to the second only.
bool contains(const Rect& r, ImVec2 p) { return p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y; }

// ---------------------------------------------------------------- overlay painter

void OverlayPainter::flush() {
  // The list is moved out before it is replayed, so the loop does not walk a vector that could
  // change under it. Calls go straight to the target, so an overlay still open cannot queue them
  // again.
  std::vector<std::function<void(Painter&)>> calls = std::move(waiting_);
  waiting_.clear();
  for (const auto& call : calls) call(target_);
}

// The draw methods below follow this pattern: at depth 0 they forward at once, otherwise they
// queue a closure. Closures hold copies of their arguments, since the caller's objects may be gone
// by the time of the flush. Clips are queued too, to keep their place among the overlay's own
// calls.
void OverlayPainter::push_clip(const Rect& r) {
  if (depth_ == 0) return target_.push_clip(r);
  waiting_.emplace_back([r](Painter& p) { p.push_clip(r); });
}

void OverlayPainter::pop_clip() {
  if (depth_ == 0) return target_.pop_clip();
  waiting_.emplace_back([](Painter& p) { p.pop_clip(); });
}

void OverlayPainter::fill_rect(const Rect& r, ImU32 colour, float radius) {
  if (depth_ == 0) return target_.fill_rect(r, colour, radius);
  waiting_.emplace_back([=](Painter& p) { p.fill_rect(r, colour, radius); });
}

void OverlayPainter::stroke_rect(const Rect& r, ImU32 colour, float width, float radius) {
  if (depth_ == 0) return target_.stroke_rect(r, colour, width, radius);
  waiting_.emplace_back([=](Painter& p) { p.stroke_rect(r, colour, width, radius); });
}

void OverlayPainter::line(ImVec2 from, ImVec2 to, ImU32 colour, float width) {
  if (depth_ == 0) return target_.line(from, to, colour, width);
  waiting_.emplace_back([=](Painter& p) { p.line(from, to, colour, width); });
}

void OverlayPainter::fill_polygon(std::span<const ImVec2> points, ImU32 colour) {
  if (depth_ == 0) return target_.fill_polygon(points, colour);
  // A span does not own its points, so they are copied into the closure.
  waiting_.emplace_back([kept = std::vector<ImVec2>(points.begin(), points.end()), colour](Painter& p) {
    p.fill_polygon(kept, colour);
  });
}

void OverlayPainter::image(const Rect& r, ImTextureID texture) {
  if (depth_ == 0) return target_.image(r, texture);
  waiting_.emplace_back([=](Painter& p) { p.image(r, texture); });
}

void OverlayPainter::tinted_image(const Rect& r, ImTextureID texture, ImU32 tint) {
  if (depth_ == 0) return target_.tinted_image(r, texture, tint);
  waiting_.emplace_back([=](Painter& p) { p.tinted_image(r, texture, tint); });
}

void OverlayPainter::text(ImVec2 at, std::string_view t, ImU32 colour) {
  if (depth_ == 0) return target_.text(at, t, colour);
  // A string_view does not own its characters, so the closure keeps a string; the two methods
  // below do the same.
  waiting_.emplace_back([at, kept = std::string(t), colour](Painter& p) { p.text(at, kept, colour); });
}

void OverlayPainter::sized_text(ImVec2 at, std::string_view t, ImU32 colour, float size) {
  if (depth_ == 0) return target_.sized_text(at, t, colour, size);
  waiting_.emplace_back([at, kept = std::string(t), colour, size](Painter& p) { p.sized_text(at, kept, colour, size); });
}

void OverlayPainter::semibold_text(ImVec2 at, std::string_view t, ImU32 colour, float size) {
  if (depth_ == 0) return target_.semibold_text(at, t, colour, size);
  waiting_.emplace_back(
      [at, kept = std::string(t), colour, size](Painter& p) { p.semibold_text(at, kept, colour, size); });
}

// ---------------------------------------------------------------- frame

Ui::Ui(Painter& p, const UiInput& in, UiMemory& mem, UiPalette pal)
    : overlay_painter_(p), painter(overlay_painter_), input(in), memory(mem), palette(pal) {
  // Restarts the stillness clock whenever the pointer differs from the last position seen. An
  // unmoved pointer keeps its old start time across frames.
  if (input.pointer.x != memory.last_pointer.x || input.pointer.y != memory.last_pointer.y) {
    memory.last_pointer = input.pointer;
    memory.pointer_still_since = input.time;
  }
}

// An overlay left waiting by a frame that was not ended is still drawn.
Ui::~Ui() { overlay_painter_.flush(); }

// Works on the scoped id, which must stay the same from frame to frame, because the press and
// hover state in UiMemory is found by it. Press is handled before release, so a press and release
// within one frame still count as a click.
Response Ui::sense(std::string_view raw_id, const Rect& r) {
  const std::string key = scoped(raw_id);
  const std::string_view id = key;
  Response out;
  out.rect = r;
  out.hovered = input.pointer_known && contains(r, input.pointer);
  // While the pointer is on the occluder, only controls wholly inside it can be hovered. This
  // keeps a press on an open list from also reaching the button drawn beneath it.
  if (out.hovered && occluder && contains(*occluder, input.pointer) &&
      !(r.min.x >= occluder->min.x && r.max.x <= occluder->max.x && r.min.y >= occluder->min.y &&
        r.max.y <= occluder->max.y))
    out.hovered = false;
  if (out.hovered) pointer_on_item_ = true;
  if (out.hovered && input.primary_pressed) memory.active = std::string(id);
  const bool active = !memory.active.empty() && memory.active == id;
  // Held does not need the pointer to be over the control: after sliding off, the control stays
  // held until the button goes up, but the release then gives no click.
  out.held = active && input.primary_down;
  if (active && input.primary_released) {
    out.clicked = out.hovered;
    memory.active.clear();
  }
  // The secondary button has no press tracking, so releasing it over the control is enough.
  out.secondary_clicked = out.hovered && input.secondary_released;
  // The hover clock restarts only when the hovered id changes, so the tooltip delay runs on while
  // the pointer moves about within one control.
  if (out.hovered && memory.hover_id != id) {
    memory.hover_id = std::string(id);
    memory.hover_since = input.time;
  }
  return out;
}

// Advances the cursor by the width plus the gap: a 24 wide item with a gap of 2 moves it by 26.
// The tallest item so far sets the height that next_row uses.
Response Ui::item(std::string_view id, ImVec2 size) {
  const Rect r{cursor, {cursor.x + size.x, cursor.y + size.y}};
  cursor.x += size.x + gap;
  row_height = std::max(row_height, size.y);
  return sense(id, r);
}

// Returns to the left origin and moves down: a row 22 high with a gap of 2 and no extra moves 24.
// The height is reset so a tall row does not affect the next one.
void Ui::next_row(float extra) {
  cursor.x = origin.x;
  cursor.y += row_height + gap + extra;
  row_height = 0;
}

void Ui::offer_hint(const Response& r, HintLines h) {
  if (r.hovered) hint_ = std::make_pair(r.rect, std::move(h));
}

void Ui::paint_hint() {
  if (!hint_ || menu_open()) return;
  // hover_since is the start of hovering on the current control, set in sense.
  if (input.time - memory.hover_since < kTooltipDelay) return;
  const auto& [anchor, lines] = *hint_;
  float width = painter.text_size(lines.title).x;
  for (const auto& b : lines.body) width = std::max(width, painter.text_size(b).x);
  // Adds 6 on each side and caps the panel at kHintWidth. Lines are not wrapped, so the clip below
  // cuts off longer text.
  width = std::min(width + 12, kHintWidth);
  const float line_h = painter.text_size("Ag").y + 2;
  // One title line plus the body lines, with 4 above and below. With text 14 high, line_h is 16,
  // and two body lines give 16 * 3 + 8 = 56.
  const float height = line_h * float(1 + lines.body.size()) + 8;
  const Rect panel{{anchor.min.x, anchor.max.y + 4}, {anchor.min.x + width, anchor.max.y + 4 + height}};
  painter.fill_rect(panel, palette.popup_fill, 3);
  painter.stroke_rect(panel, palette.popup_border, 1, 3);
  painter.push_clip(panel);
  float y = panel.min.y + 4;
  painter.text({panel.min.x + 6, y}, lines.title, palette.text);
  for (const auto& b : lines.body) {
    y += line_h;
    painter.text({panel.min.x + 6, y}, b, palette.text_disabled);
  }
  painter.pop_clip();
}

void Ui::end_frame() {
  if (input.primary_pressed && !memory.open_menu.empty()) {
    // A press on the menu's anchor does not count as outside. If it did, pressing a split button's
    // arrow would close the menu here and the release would open it again, so the arrow could
    // never close it.
    const bool inside = (menu_rect && contains(*menu_rect, input.pointer)) ||
                        contains(memory.open_menu_anchor, input.pointer);
    if (!inside) memory.open_menu.clear();
  }
  if (input.escape) memory.open_menu.clear();
  // Covers a release that the pressed control did not sense itself, for instance because it was no
  // longer drawn. A stale id would otherwise stay active into the next press.
  if (input.primary_released) memory.active.clear();
  // Forgetting the hovered id makes the tooltip delay start afresh when the pointer comes back to
  // the same control.
  if (!pointer_on_item_) memory.hover_id.clear();
  // The flush comes before the hint so that the hint panel lies over the overlay's drawing.
  overlay_painter_.flush();
  paint_hint();
}

// ---------------------------------------------------------------- hints

std::string platform_shortcut(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    // substr shortens its count near the end of the text, so a tail under four characters is
    // compared without reading past it. Other text is copied byte by byte, which leaves UTF-8
    // intact.
    if (text.substr(at, 4) == "Mod+") {
      out += "Ctrl+";
      at += 4;
    } else {
      out += text[at++];
    }
  }
  return out;
}

std::string shortcut_text(const Editor& editor, std::string_view id) {
  const auto keys = editor.session->keys_for_command(id);
  return keys.empty() ? std::string() : platform_shortcut(keys.front());
}

namespace {

// Marks that show a title's closing brackets already hold a shortcut; hint_content then does not
// add a second one.
constexpr std::string_view kModifierMarks[] = {"⌘", "⌃", "⌥", "⇧", "Ctrl+", "Alt+", "Shift+", "Mod+"};

// The first character in upper case (full Unicode mapping of that one
// character), the rest unchanged.
std::string upper_first(std::string_view text) {
  if (text.empty()) return {};
  UChar32 c = 0;
  std::int32_t at = 0;
  // Advances `at` past the first character and sets `c` negative for malformed UTF-8, in which
  // case the text is returned unchanged.
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), at, std::int32_t(text.size()), c);
  if (c < 0) return std::string(text);
  // Maps one code point to one code point, so "ß" stays as it is. The result can differ in byte
  // length ("ı" takes two bytes, "I" one), so the string is rebuilt instead of overwritten in
  // place.
  const UChar32 up = u_toupper(c);
  char buf[4];
  std::int32_t n = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<std::uint8_t*>(buf), n, 4, up, error);
  if (error) return std::string(text);
  return std::string(buf, std::size_t(n)) + std::string(text.substr(std::size_t(at)));
}

}  // namespace

// An absent `reason` means the command can run and adds no line. A reason that is present but
// empty means it cannot run for no stated cause, and gives the general sentence.
HintLines hint_content(std::string_view title, std::string_view shortcut, std::string_view description,
                       const std::optional<std::string>& reason) {
  HintLines out;
  out.title = std::string(title);
  if (!shortcut.empty()) {
    bool names_shortcut = false;
    if (title.ends_with(")")) {
      if (const auto open = title.rfind(" ("); open != std::string_view::npos) {
        // Takes the text between " (" and the final bracket. For "Bold (Ctrl+B)", 13 characters
        // with `open` at 4, that is 6 characters from position 6: "Ctrl+B". A title such as "Paste
        // (text)" holds no mark and still gets its shortcut.
        const std::string_view inner = title.substr(open + 2, title.size() - open - 3);
        names_shortcut = std::any_of(std::begin(kModifierMarks), std::end(kModifierMarks),
                                     [&](std::string_view m) { return inner.find(m) != std::string_view::npos; });
      }
    }
    if (!names_shortcut) out.title += " (" + std::string(shortcut) + ")";
  }
  if (!description.empty()) out.body.emplace_back(description);
  if (reason) out.body.push_back(reason->empty() ? std::string(tr("Not available right now")) : upper_first(*reason));
  return out;
}

HintLines command_hint_lines(const Editor& editor, std::string_view title, std::string_view id) {
  const CommandSpec* spec = editor.session->commands()->find(id);
  const std::string description = spec ? tr_path(spec->location) : std::string();
  std::optional<std::string> reason;
  // The lack of a document is tested first, as it explains more than the command's own answer. A
  // command that is unknown, has no check or gives no cause ends with an empty reason, which
  // hint_content turns into the general sentence.
  if (!editor.command_enabled(id)) {
    if (editor.no_document_open() && !allowed_without_document(id))
      reason = std::string(tr("Open a document first"));
    else if (spec && spec->available) {
      const auto why = spec->available(*editor.session);
      reason = why ? std::string(*why) : std::string();
    } else {
      reason = std::string();
    }
  }
  return hint_content(title, shortcut_text(editor, id), description, reason);
}

// ---------------------------------------------------------------- buttons

void button_background(Ui& ui, const Rect& r, const Response& response, bool checked) {
  // Held wins over checked, and checked over hovered, so only one fill is painted. The checked
  // outline is separate and stays visible while the button is held.
  if (response.held)
    ui.painter.fill_rect(r, ui.palette.pressed_fill, 4);
  else if (checked)
    ui.painter.fill_rect(r, ui.palette.checked_fill, 4);
  else if (response.hovered)
    ui.painter.fill_rect(r, ui.palette.hover_fill, 4);
  if (checked)
    ui.painter.stroke_rect({{r.min.x + 0.5f, r.min.y + 0.5f}, {r.max.x - 0.5f, r.max.y - 0.5f}},
                           scale_colour(ui.palette.accent, 0.5f), 1, 4);
}

namespace {

// A click on a command control: the command runs through the editor's door
// and, unless it is one of the editor's own "ui." commands (a dialog
// opener), typing goes back to the document.
void run_from_control(Editor& editor, std::string_view command, const JsonValue& args) {
  (void)editor.run_command(command, args);
  if (!(command.size() >= 3 && command.starts_with("ui."))) editor.canvas.focus_request = true;
}

// Only records which menu is open and where it is anchored; nothing is painted here. Enabled state
// is not tested, so a disabled command's control opens its menu too.
void open_command_menu(Ui& ui, const Response& r, std::string_view command) {
  if (!r.secondary_clicked) return;
  ui.memory.open_menu = "cmdmenu:" + std::string(command);
  ui.memory.open_menu_anchor = r.rect;
}

}  // namespace

Response command_button(Ui& ui, Editor& editor, std::string_view icon, std::string_view label,
                        std::string_view hint_title, std::string_view command, const JsonValue& args, bool checked) {
  const std::string_view title = tr(hint_title);
  const std::string_view shown = label.empty() ? std::string_view() : tr(label);
  // A 24 wide icon column, then the label and 6 of space: a label 30 wide gives 60, and no label
  // gives 24.
  const float width = shown.empty() ? 24.f : 24.f + ui.painter.text_size(shown).x + 6.f;
  // The title is part of the id, so two buttons running one command with different arguments keep
  // separate press and hover state as long as their titles differ.
  const std::string id = "btn:" + std::string(command) + ":" + std::string(hint_title);
  Response r = ui.item(id, {width, 22});
  const bool enabled = editor.command_enabled(command);
  if (enabled) button_background(ui, r.rect, r, checked);
  else if (checked) button_background(ui, r.rect, Response{r.rect}, true);
  const ImU32 ink = enabled ? ui.palette.icon : ui.palette.text_disabled;
  const ImU32 accent = enabled ? ui.palette.accent : ui.palette.text_disabled;
  const float cy = (r.rect.min.y + r.rect.max.y) / 2;
  paint_command_icon(ui.painter, {{r.rect.min.x + 3.5f, cy - 8.5f}, {r.rect.min.x + 20.5f, cy + 8.5f}}, icon, ink,
                     accent);
  if (!shown.empty()) {
    const float th = ui.painter.text_size(shown).y;
    ui.painter.text({r.rect.min.x + 24, cy - th / 2}, shown, enabled ? ui.palette.text : ui.palette.text_disabled);
  }
  ui.offer_hint(r, command_hint_lines(editor, title, command));
  open_command_menu(ui, r, command);
  // The enabled test guards only the command. The returned Response still reports a click on a
  // disabled button, so a caller acting on it must check for itself.
  if (r.clicked && enabled) run_from_control(editor, command, args);
  return r;
}

SplitAnswer split_color_button(Ui& ui, Editor& editor, std::string_view icon, std::string_view hint_title,
                               std::string_view command, const JsonValue& args, bool checked,
                               std::optional<ImU32> bar) {
  SplitAnswer out;
  const std::string_view title = tr(hint_title);
  const std::string id = "split:" + std::string(command);
  // Scoped by hand because it is compared with memory directly. The item calls take the unscoped
  // id, since sense adds the scope itself.
  const std::string menu_id = ui.scoped(id);
  const float gap = ui.gap;
  // With no gap the two parts touch: the main part covers x to x + 24 and the arrow x + 24 to x +
  // 35. The gap is restored before the second item, so it still separates the arrow from the next
  // control.
  ui.gap = 0;
  out.main = ui.item(id, {24, 22});
  ui.gap = gap;
  Response drop = ui.item(id + ":menu", {11, 22});
  const bool enabled = editor.command_enabled(command);
  const Rect& m = out.main.rect;
  if (enabled) button_background(ui, m, out.main, checked);
  const ImU32 ink = enabled ? ui.palette.icon : ui.palette.text_disabled;
  const ImU32 accent = enabled ? ui.palette.accent : ui.palette.text_disabled;
  const float cx = (m.min.x + m.max.x) / 2, cy = (m.min.y + m.max.y) / 2;
  paint_command_icon(ui.painter, {{cx - 8.5f, cy - 8.5f}, {cx + 8.5f, cy + 8.5f}}, icon, ink, accent);
  if (enabled && drop.held) ui.painter.fill_rect(drop.rect, ui.palette.pressed_fill, 4);
  else if (enabled && drop.hovered) ui.painter.fill_rect(drop.rect, ui.palette.hover_fill, 4);
  // Painted after the icon so that the colour strip, 3 high, lies over its lower part.
  if (bar)
    ui.painter.fill_rect({{m.min.x + 4, m.max.y - 5}, {m.max.x - 4, m.max.y - 2}},
                         enabled ? *bar : ui.palette.text_disabled, 0);
  const float dx = (drop.rect.min.x + drop.rect.max.x) / 2, dy = (drop.rect.min.y + drop.rect.max.y) / 2;
  paint_command_icon(ui.painter, {{dx - 5, dy - 5}, {dx + 5, dy + 5}}, "dropdown", ink, accent);
  ui.offer_hint(out.main, command_hint_lines(editor, title, command));
  ui.offer_hint(drop, {tr_fill(tr("{name} options"), {{"name", title}}), {}});
  open_command_menu(ui, out.main, command);
  if (out.main.clicked && enabled) run_from_control(editor, command, args);
  if (drop.clicked && enabled) {
    if (ui.memory.open_menu == menu_id) ui.memory.open_menu.clear();
    else {
      ui.memory.open_menu = menu_id;
      // The remembered anchor is the arrow alone, the part whose press end_frame must leave to the
      // toggle above.
      ui.memory.open_menu_anchor = drop.rect;
    }
  }
  // Read after the click is handled, so a menu opened by this click is reported in the same frame.
  // If the command becomes disabled, the menu is reported closed even while its id is still in
  // memory.
  out.menu_open = enabled && ui.memory.open_menu == menu_id;
  // The arrow and the main part are equally tall, so this is a zero-height strip along the bottom
  // of both, from the main part's left edge to the arrow's right.
  out.menu_anchor = {{m.min.x, m.max.y}, {drop.rect.max.x, drop.rect.max.y}};
  return out;
}

Response icon_button(Ui& ui, std::string_view icon, std::string_view tooltip) {
  // The icon and tooltip form the id, so two such buttons with the same pair in one scope would
  // share press and hover state. The tooltip is shown as passed, without translation.
  Response r = ui.item("icon:" + std::string(icon) + ":" + std::string(tooltip), {22, 22});
  if (r.held) ui.painter.fill_rect(r.rect, ui.palette.pressed_fill, 4);
  else if (r.hovered) ui.painter.fill_rect(r.rect, ui.palette.hover_fill, 4);
  const float cx = (r.rect.min.x + r.rect.max.x) / 2, cy = (r.rect.min.y + r.rect.max.y) / 2;
  paint_command_icon(ui.painter, {{cx - 7, cy - 7}, {cx + 7, cy + 7}}, icon, ui.palette.icon, ui.palette.accent);
  ui.offer_hint(r, {std::string(tooltip), {}});
  return r;
}

bool menu_item(Ui& ui, std::string_view id, std::string_view text, std::string_view shortcut, bool enabled,
               float width, std::optional<bool> tick) {
  static constexpr std::string_view kTick = "\u2713";
  // Rows are placed directly instead of through item: the cursor moves down by exactly 22, so rows
  // touch and the pointer finds no gap between them. A disabled row is still sensed but neither
  // lights up nor reports a choice.
  const Rect r{ui.cursor, {ui.cursor.x + width, ui.cursor.y + 22}};
  ui.cursor.y += 22;
  Response resp = ui.sense("menu:" + std::string(id), r);
  if (enabled && resp.hovered) ui.painter.fill_rect(r, ui.palette.hover_fill, 3);
  const float th = ui.painter.text_size(text).y;
  const ImU32 colour = enabled ? ui.palette.text : ui.palette.text_disabled;
  float x = r.min.x + 8;
  if (tick) {
    // The tick keeps its column when hidden.
    if (*tick) ui.painter.text({x, r.min.y + (22 - ui.painter.text_size(kTick).y) / 2}, kTick, colour);
    // The column is as wide as the tick plus 6: with a tick 8 wide, the text starts 22 from the
    // row's left edge instead of 8.
    x += ui.painter.text_size(kTick).x + 6;
  }
  ui.painter.text({x, r.min.y + (22 - th) / 2}, text, colour);
  if (!shortcut.empty()) {
    const ImVec2 s = ui.painter.text_size(shortcut);
    // Aligned to the right with a margin of 8: in a row 220 wide, a shortcut 40 wide starts at
    // 172.
    ui.painter.text({r.max.x - 8 - s.x, r.min.y + (22 - s.y) / 2}, shortcut, ui.palette.text_disabled);
  }
  return enabled && resp.clicked;
}

// ---------------------------------------------------------------- ribbon menu

std::vector<std::string> ribbon_customize_menu_labels(const Editor& editor) {
  std::vector<std::string> out;
  if (!editor.quick_access_toolbar) out.emplace_back("Show Quick Access Toolbar");
  out.emplace_back("Customize the Ribbon…");
  out.emplace_back("Customize Quick Access Toolbar…");
  return out;
}

void open_customize_dialog(Editor& editor, int tab) {
  // Any `tab` other than 0 opens the Quick Access Toolbar page.
  editor.dialog = open_dialog(tab == 0 ? "customizeRibbon" : "customizeQuickAccess", editor);
}

// Expects the untranslated label; text that matches none of the three does nothing.
void run_ribbon_customize_item(Editor& editor, std::string_view label) {
  if (label == "Show Quick Access Toolbar")
    (void)editor.run_command("ui.quickAccessToolbar", JsonValue{{"value", true}});
  else if (label == "Customize the Ribbon…")
    open_customize_dialog(editor, 0);
  else if (label == "Customize Quick Access Toolbar…")
    open_customize_dialog(editor, 1);
}

bool ribbon_customize_menu_items(Ui& ui, Editor& editor) {
  // The loop walks its own list of labels, so an action that shows the toolbar cannot alter it
  // midway. Rows after the chosen one are not drawn in that frame.
  for (const std::string& label : ribbon_customize_menu_labels(editor))
    if (menu_item(ui, label, tr(label))) {
      run_ribbon_customize_item(editor, label);
      // Cleared after the action, so the menu ends up closed whatever the action did to open_menu.
      ui.memory.open_menu.clear();
      return true;
    }
  return false;
}

}  // namespace tavix::word::ui
