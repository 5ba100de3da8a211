/*
 * Runs one frame of the editor window: it splits the window's input between the canvas and the
 * chrome, draws the canvas, then draws the chrome over it and reports what is shown. Keys follow
 * the focus that input_focus works out from the editor, and the pointer follows position. Menu
 * geometry is only known once the chrome has been drawn, so each frame tests the pointer against
 * the menu rectangle the frame before left in editor.chrome.last_menu.
 */
#include "word/ui/detail/window_frame.h"

#include "word/ui/canvas/review_view.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/interface_font.h"
#include "word/ui/canvas/menus.h"
#include "word/ui/mini_toolbar.h"
#include "word/ui/ribbon/ribbon_view.h"
#include "word/ui/canvas/ruler_view.h"
#include "word/ui/status_bar.h"
#include "word/ui/panes/panes.h"
#include "word/ui/file_dialogs/file_browser.h"

namespace tavix::word::ui {

// Strips modifiers from the front, in whatever order they come, until a bare key name is left:
// "Ctrl+Shift+K" loses "Ctrl+", then "Shift+", and "K" is looked up. An unknown modifier or key
// gives nullopt, and matching is case-sensitive.
std::optional<KeyPress> parse_key_chord(std::string_view text) {
  KeyPress press;
  while (true) {
    const std::size_t plus = text.find('+');
    // A plus in last place is the key itself, not a separator, so "Ctrl++" leaves "+" to look up.
    if (plus == std::string_view::npos || plus + 1 == text.size()) break;
    const std::string_view mod = text.substr(0, plus);
    if (mod == "Ctrl" || mod == "Mod") press.mods.ctrl = press.mods.primary = true;
    else if (mod == "Shift") press.mods.shift = true;
    else if (mod == "Alt") press.mods.alt = true;
    else return std::nullopt;
    text.remove_prefix(plus + 1);
  }
  // Relies on the order of the Key enum: a key declared before Down or after F12 is not found
  // here.
  for (int k = int(Key::Down); k <= int(Key::F12); ++k) {
    const auto name = key_name(Key(k));
    if (name && *name == text) {
      press.key = Key(k);
      return press;
    }
  }
  if (text == "Esc") {
    press.key = Key::Escape;
    return press;
  }
  return std::nullopt;
}

// The first match wins: a dialog's focused field, the dialog itself, another chrome field, the
// pane search, a comment box, and last the canvas.
std::string input_focus(const Editor& editor) {
  if (editor.dialog) return editor.chrome.focused_field.empty() ? editor.dialog->name() : editor.chrome.focused_field;
  if (!editor.chrome.focused_field.empty()) return editor.chrome.focused_field;
  if (editor.panes.search_focus) return "navSearch";
  if (comment_box_has_focus(editor)) return "comment";
  return "canvas";
}

// A comment box counts with the canvas here, because its keys travel in canvas.keys.
bool chrome_has_keys(const Editor& editor) {
  const std::string focus = input_focus(editor);
  return focus != "canvas" && focus != "comment";
}

// An open backstage suspends the immersive view, which brings the ribbon and status bar back.
bool immersive_view(const Editor& editor) {
  const auto& view = editor.session->view();
  return (view.focus_mode || view.full_screen) && !editor.backstage_open;
}

namespace {

// A letter, digit or function key pressed with Ctrl or Alt, as the keyboard
// dialog writes a shortcut ("Ctrl+Shift+K"), the way the window hands it;
// empty for any other key.
std::string chord_text(const KeyPress& k) {
  std::string key;
  // Offset from the first key of a run, so A to Z, D0 to D9 and F1 to F12 must each stay
  // contiguous in Key; F5 is 4 past F1 and becomes "F5".
  const auto at = [&](Key first) { return int(k.key) - int(first); };
  if (k.key >= Key::A && k.key <= Key::Z) key = std::string(1, char('A' + at(Key::A)));
  else if (k.key >= Key::D0 && k.key <= Key::D9) key = std::string(1, char('0' + at(Key::D0)));
  else if (k.key >= Key::F1 && k.key <= Key::F12) key = "F" + std::to_string(at(Key::F1) + 1);
  if (key.empty()) return {};
  return std::string(k.mods.ctrl ? "Ctrl+" : "") + (k.mods.alt ? "Alt+" : "") + (k.mods.shift ? "Shift+" : "") + key;
}

}  // namespace

WindowFrameReport run_window_frame(Editor& editor, Painter& painter, PageTextureCache& cache, const Rect& screen,
                                   const WindowInput& input, double time, std::uint64_t frame) {
  // The chrome takes the keys while a dialog, one of its fields or a pane's
  // search box has them; else the canvas (and a comment box on it) does.
  const bool chrome_keys = chrome_has_keys(editor);
  const bool immersive = immersive_view(editor);
  // Zero height lets the canvas rectangle start at the top of the screen; the status bar's height
  // is dropped in the same way below.
  const float ribbon_h = immersive ? 0 : editor_ribbon_height(editor, painter);
  CanvasFrame canvas;
  canvas.rect = {screen.min.x, screen.min.y + ribbon_h, screen.max.x, screen.max.y - (immersive ? 0 : kStatusBarHeight)};
  canvas.time = time;
  canvas.frame = frame;
  canvas.wheel.since_previous = 1.0f / 60;
  UiInput ui_input;
  ui_input.time = time;
  ui_input.frame = frame;
  ui_input.alt_tapped = input.alt_tapped;
  const bool keytips = editor.chrome.keytip_phase != 0;
  // While key tips show, typed text goes to the chrome and is held back from the canvas below, or
  // the letters would also land in the document.
  if (keytips && !chrome_keys) ui_input.typed = input.text;
  if (chrome_keys) {
    ui_input.typed = input.text;
    // Letters typed into a field bring the interface faces they need, as
    // the page's do.
    (void)add_interface_fallbacks_for(input.text);
    for (const KeyPress& k : input.keys) {
      ui_input.enter = ui_input.enter || k.key == Key::Enter;
      ui_input.escape = ui_input.escape || k.key == Key::Escape;
      ui_input.backspace = ui_input.backspace || k.key == Key::Backspace;
      ui_input.tab = ui_input.tab || k.key == Key::Tab;
      ui_input.shift = ui_input.shift || k.mods.shift;
      // Only the first chord of a frame is kept. Keys that chord_text can't name return empty and
      // leave room for a later one.
      if (k.pressed && (k.mods.ctrl || k.mods.alt) && ui_input.chord.empty()) ui_input.chord = chord_text(k);
      // The arrows without modifiers step the dialog's lists.
      if (k.pressed && k.mods == Modifiers{}) {
        // Arrows are counted, not flagged, so two Down presses within one frame move two steps.
        ui_input.arrow_down += k.key == Key::Down ? 1 : 0;
        ui_input.arrow_up += k.key == Key::Up ? 1 : 0;
        ui_input.home = ui_input.home || k.key == Key::Home;
        ui_input.end = ui_input.end || k.key == Key::End;
        ui_input.del = ui_input.del || k.key == Key::Delete;
      }
    }
  } else {
    for (const KeyPress& k : input.keys) canvas.keys.push_back(k);
    if (!input.text.empty() && !keytips) canvas.keys.push_back(TextInput{input.text});
  }
  if (input.pointer) {
    ui_input.pointer = *input.pointer;
    ui_input.pointer_known = true;
    ui_input.primary_pressed = input.press;
    ui_input.primary_released = input.release;
    // A press counts as down at once, even if the window doesn't report the button as held yet.
    ui_input.primary_down = input.held || input.press;
    // The chrome's menus and dialogs are over the canvas; elsewhere it feels the pointer.
    const bool over_chrome = editor.dialog || (editor.chrome.last_menu && contains(*editor.chrome.last_menu, *input.pointer));
    if (!over_chrome && canvas.rect.contains(input.pointer->x, input.pointer->y)) {
      canvas.pointer.pos = std::pair{input.pointer->x, input.pointer->y};
      canvas.pointer.pressed = input.press;
      canvas.pointer.released = input.release;
      canvas.pointer.down = input.held || input.press;
      // Each release is a single click; this path never reports a double click.
      canvas.pointer.click_count = input.release ? 1 : 0;
      canvas.pointer.time = time;
    }
  }
  editor.canvas.has_focus = true;
  (void)show_ruled_canvas(editor, painter, cache, canvas);
  cache.wait_idle();
  cache.collect();
  // The chrome over the window, in the window's order.
  Ui ui(painter, ui_input, editor.chrome);
  ui.clipboard = editor.host.clipboard;
  ui.occluder = editor.chrome.last_menu;
  if (!immersive) {
    draw_editor_ribbon(ui, editor, {screen.min, {screen.max.x, screen.min.y + ribbon_h}});
    draw_editor_status_bar(ui, editor, {{screen.min.x, screen.max.y - kStatusBarHeight}, screen.max});
  }
  if (editor.backstage_open) draw_backstage(ui, editor, {{screen.min.x, screen.min.y + ribbon_h}, screen.max});
  draw_canvas_context_menu(ui, editor);
  draw_editor_panes(ui, editor);
  if (editor.dialog || editor.file_browser) draw_dialog(ui, editor, screen);
  ui.end_frame();
  // Stored after end_frame for the next frame's pointer test and occluder.
  editor.chrome.last_menu = ui.menu_rect;
  WindowFrameReport report;
  // Read after drawing, so a dialog the chrome closed in this frame is no longer reported, and the
  // focus may differ from the one that routed the keys.
  if (editor.dialog) report.dialog = editor.dialog->name();
  report.panes = editor.panes.drawn;
  if (comment_box_has_focus(editor)) report.panes.emplace_back("comment");
  report.focus = input_focus(editor);
  return report;
}

}  // namespace tavix::word::ui
