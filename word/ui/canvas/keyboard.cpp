#include "word/ui/canvas/keyboard.h"

#include <array>

#include "word/engine/params.h"
#include "word/engine/text_helpers.h"
#include "word/ui/detail/clipboard.h"
#include "word/ui/objects/crop_view.h"
#include "word/ui/objects/object_smart_art.h"
#include "word/ui/objects/object_view.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/editor.h"
#include "word/ui/ink/ink_canvas.h"

namespace tavix::word::ui {

namespace {

bool control_character(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    auto [c, len] = tavix::word::utf8_at(text, at);
    if (len == 0) break;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    at += len;
  }
  return false;
}

bool only_alt(const Modifiers& m) { return m.alt && !m.ctrl && !m.shift && !m.mac_command && !m.primary; }
bool is_alt_key(Key key) { return key == Key::AltLeft || key == Key::AltRight; }
bool is_modifier_key(Key key) {
  return is_alt_key(key) || key == Key::ShiftKey || key == Key::ControlKey || key == Key::SuperKey;
}

}  // namespace

bool is_digit_key(Key key) { return key >= Key::D0 && key <= Key::D9; }

std::optional<std::string_view> key_name(Key key) {
  static constexpr std::array<std::string_view, 16> editing = {
      "", "Down", "Left", "Right", "Up", "Escape", "Tab", "Backspace", "Enter", "Space", "Insert", "Delete", "Home",
      "End", "PageUp", "PageDown"};
  auto k = static_cast<std::size_t>(key);
  if (key >= Key::Down && key <= Key::PageDown) return editing[k];
  switch (key) {
    case Key::Comma: return ",";
    case Key::OpenBracket: return "[";
    case Key::CloseBracket: return "]";
    case Key::Minus: return "-";
    case Key::Period: return ".";
    case Key::Equals: return "=";
    default: break;
  }
  static constexpr std::string_view digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static constexpr std::string_view letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                                 "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static constexpr std::string_view functions[] = {"F1", "F2", "F3", "F4", "F5", "F6",
                                                   "F7", "F8", "F9", "F10", "F11", "F12"};
  if (is_digit_key(key)) return digits[k - static_cast<std::size_t>(Key::D0)];
  if (key >= Key::A && key <= Key::Z) return letters[k - static_cast<std::size_t>(Key::A)];
  if (key >= Key::F1 && key <= Key::F12) return functions[k - static_cast<std::size_t>(Key::F1)];
  return std::nullopt;
}

std::string shortcut_text(const Modifiers& m, std::string_view name, bool include_shift) {
  std::string out;
  if (m.primary) out += "Mod+";
  if ((m.primary && m.ctrl && m.mac_command) || (m.ctrl && !m.primary)) out += "Ctrl+";
  if (m.alt) out += "Alt+";
  if (m.shift && include_shift) out += "Shift+";
  out += name;
  return out;
}

namespace {

// The command a chord is bound to, run as a key press runs it.
bool run_bound_command(Editor& editor, const std::string& chord) {
  const auto* spec = editor.session->command_for_key(chord);
  if (spec == nullptr) return false;
  if (auto move = tavix::word::caret_move_named(spec->name)) (void)editor.move_caret(*move, false);
  else if (auto edit = tavix::word::edit_key_named(spec->name)) (void)editor.press_edit_key(*edit);
  else (void)editor.run_command(spec->name, JsonValue::object());
  return true;
}

}  // namespace

bool run_symbol_shortcut(Editor& editor, std::string_view symbol, const Modifiers& left, const Modifiers& held) {
  if (symbol.empty()) return false;
  if (run_bound_command(editor, shortcut_text(left, symbol, true))) return true;
  Modifiers shifted = left;
  shifted.shift = true;
  if (symbol == "+" && run_bound_command(editor, shortcut_text(shifted, "=", true))) return true;
  return held.shift && !left.shift && run_bound_command(editor, shortcut_text(shifted, symbol, true));
}

bool run_shortcut(Editor& editor, Key key, const Modifiers& mods) {
  if (key == Key::Q && only_alt(mods)) {
    (void)editor.run_command("ui.dialog", JsonValue{{"name", "commands"}});
    return true;
  }
  // Ctrl+G opens Go To, as word processors have it (F3 finds the next match).
  if (key == Key::G && mods.primary && !mods.shift && !mods.alt) {
    (void)editor.run_command("edit.findReplace", JsonValue{{"tab", "goto"}});
    return true;
  }
  auto name = key_name(key);
  if (!name) return false;
  if (run_bound_command(editor, shortcut_text(mods, *name, true))) return true;
  if (mods.shift) {
    if (const auto* spec = editor.session->command_for_key(shortcut_text(mods, *name, false))) {
      if (auto move = tavix::word::caret_move_named(spec->name)) {
        (void)editor.move_caret(*move, true);
        return true;
      }
      if (spec->name.starts_with("caret.")) {
        (void)editor.run_command(spec->name, JsonValue{{"extend", true}});
        return true;
      }
      if (spec->name == "text.backspace") {
        (void)editor.press_edit_key(tavix::word::EditKey::backspace);
        return true;
      }
    }
  }
  return false;
}

void type_text(Editor& editor, std::string_view text) {
  auto& keys = editor.keys;
  Session& session = *editor.session;
  std::optional<tavix::word::CharProps> kept = std::move(keys.typing_format);
  keys.typing_format.reset();
  const tavix::word::TextInsertArgs typed{std::string(text)};
  std::expected<tavix::word::TypingOutcome, std::string> outcome;
  if (!kept) {
    outcome = editor.type_text(typed);
  } else {
    // The format chosen at the caret goes with the text, in the step that
    // chose it.
    session.join_next_undo_step();
    session.set_typing_format(*kept);
    bool overtype = session.options().overtype;
    session.set_overtype(false);
    outcome = editor.type_text(typed);
    session.set_overtype(overtype);
    if (outcome && outcome->typed) session.continue_typing_run();
  }
  if (outcome && outcome->auto_formatted) keys.autoformat_notice = true;
}

namespace {

// Typed or composed text goes to a selected SmartArt graphic's item, else
// into a selected shape's text box, else to the caret.
void offer_typed_text(Editor& editor, std::string_view text) {
  if (smart_art_type_text(editor, text)) return;
  (void)enter_selected_text_box(editor);
  type_text(editor, text);
}

// The input method replaces text around the caret: the characters are
// selected and deleted, and their format goes to the text it commits next.
void ime_delete_surrounding(Editor& editor, std::uint32_t before, std::uint32_t after) {
  Session& session = *editor.session;
  if (!session.selection().collapsed() || session.equation_edit()) return;
  const auto* paragraph = session.document().paragraph_at(session.selection().focus);
  if (!paragraph) return;
  const std::string& text = paragraph->text;
  std::size_t caret = session.selection().focus.off;
  if (caret > text.size() || !tavix::word::utf8_boundary(text, caret)) return;
  std::size_t start = caret, end = caret;
  for (std::uint32_t i = 0; i < before && start > 0; ++i) start = tavix::word::utf8_prev(text, start);
  for (std::uint32_t i = 0; i < after && end < text.size(); ++i) end += tavix::word::utf8_at(text, end).second;
  if (start == end) return;
  bool run = session.typing_run();
  auto props = session.caret_char_props();
  auto saved = session.selection();
  tavix::word::Selection typed{saved.focus, saved.focus};
  typed.anchor.off = start;
  typed.focus.off = end;
  session.set_selection(typed);
  if (run) session.join_next_undo_step();
  if (editor.press_edit_key(tavix::word::EditKey::backspace)) editor.keys.typing_format = props;
  else session.set_selection(saved);
}

// Reading view: Copy, Escape back to the print layout, the page turns.
void handle_reading_keys(Editor& editor, const std::vector<KeyEvent>& events) {
  Session& session = *editor.session;
  for (const auto& event : events) {
    if (std::holds_alternative<CopyInput>(event)) {
      std::string text = session.selection_text();
      if (!text.empty() && editor.host.clipboard) {
        ClipboardData data;
        data.text = text;
        editor.host.clipboard->write(data);
      }
    } else if (const auto* press = std::get_if<KeyPress>(&event); press && press->pressed) {
      if (press->key == Key::Escape) {
        (void)editor.run_command("view.printLayout", JsonValue::object());
        return;
      }
      // The page turns take the keys alone: Shift+Right and the like do nothing here.
      if (press->mods != Modifiers{}) continue;
      if (press->key == Key::Left || press->key == Key::PageUp) turn_read_page(editor, -1);
      else if (press->key == Key::Right || press->key == Key::PageDown) turn_read_page(editor, +1);
    }
  }
}

// A key event while an equation is being edited: typing goes into it and
// the arrows, Tab, Escape and the deleting keys move and edit inside it.
// True when the event was the equation's.
bool equation_key_event(Editor& editor, const KeyEvent& event, const KeyPress* press, const Modifiers& now) {
  auto& keys = editor.keys;
  if (const auto* paste = std::get_if<PasteInput>(&event)) {
    (void)editor.run_command("equation.type", JsonValue{{"text", paste->text}});
    return true;
  }
  if (const auto* text = std::get_if<TextInput>(&event)) {
    if (!now.primary && !now.ctrl && !text->text.empty() && !control_character(text->text))
      (void)editor.run_command("equation.type", JsonValue{{"text", text->text}});
    return true;
  }
  if (const auto* commit = std::get_if<ImeCommit>(&event)) {
    keys.ime_preedit.clear();
    if (!commit->text.empty()) (void)editor.run_command("equation.type", JsonValue{{"text", commit->text}});
    return true;
  }
  if (press && press->pressed && !press->mods.alt && !press->mods.ctrl && !press->mods.primary) {
    std::optional<std::pair<const char*, JsonValue>> command;
    switch (press->key) {
      case Key::Down: command = {{"equation.move", JsonValue{{"dir", "down"}}}}; break;
      case Key::Left: command = {{"equation.move", JsonValue{{"dir", "left"}}}}; break;
      case Key::Right: command = {{"equation.move", JsonValue{{"dir", "right"}}}}; break;
      case Key::Up: command = {{"equation.move", JsonValue{{"dir", "up"}}}}; break;
      case Key::Home: command = {{"equation.move", JsonValue{{"dir", "home"}}}}; break;
      case Key::End: command = {{"equation.move", JsonValue{{"dir", "end"}}}}; break;
      case Key::Tab:
        command = {{"equation.move", JsonValue{{"dir", press->mods.shift ? "prev" : "next"}}}};
        break;
      case Key::Escape: command = {{"equation.exit", JsonValue::object()}}; break;
      case Key::Backspace: command = {{"equation.backspace", JsonValue::object()}}; break;
      case Key::Enter: command = {{"equation.enter", JsonValue::object()}}; break;
      case Key::Delete: command = {{"equation.delete", JsonValue::object()}}; break;
      default: break;
    }
    if (command) {
      (void)editor.run_command(command->first, std::move(command->second));
      return true;
    }
  }
  return false;
}

}  // namespace

void handle_canvas_keys(Editor& editor, const std::vector<KeyEvent>& events, const Modifiers& now) {
  auto& keys = editor.keys;
  Session& session = *editor.session;
  if (session.view().read_mode) {
    handle_reading_keys(editor, events);
    return;
  }
  keys.typing_format.reset();
  if (now.primary) keys.shortcut_modifiers = now;
  // The platform's echo of an Alt code's character comes with the release
  // of Alt, in its frame or the next: later text is typed. (A key typed
  // while frames lag reaches here as its text alone, with no press that
  // would clear the echo.)
  if (keys.typed_code_echo && keys.typed_code_echo_frames++ >= 1) keys.typed_code_echo.reset();

  for (const auto& event : events) {
    // Bookkeeping before any handling.
    if (const auto* text = std::get_if<TextInput>(&event)) {
      if (keys.swallow_next_text) {
        keys.swallow_next_text = false;
        continue;
      }
      if (keys.typed_code_echo) {
        std::string echo = std::move(*keys.typed_code_echo);
        keys.typed_code_echo.reset();
        if (text->text == echo) continue;
      }
    }
    const auto* press = std::get_if<KeyPress>(&event);
    if (press && press->pressed && is_alt_key(press->key) && !press->repeat) editor.chrome.alt_chord = false;
    // The text a shortcut's key types comes before that key is let go:
    // text after the release is typed (it may come without a press of its
    // own, as the text of a key typed while frames lag).
    if (press && !press->pressed && !is_modifier_key(press->key)) keys.swallow_next_text = false;
    if (press && press->pressed) {
      if (press->key == Key::V || press->key == Key::Paste) keys.paste_key_down = true;
      else if (!is_modifier_key(press->key))
        keys.shortcut_modifiers = press->mods.primary ? std::optional<Modifiers>(press->mods) : std::nullopt;
      keys.swallow_next_text = false;
      keys.typed_code_echo.reset();
      keys.typing_format.reset();
    }
    if (const auto* change = std::get_if<ModifiersChange>(&event); change && change->mods.primary)
      keys.shortcut_modifiers = change->mods;
    if (const auto* focus = std::get_if<WindowFocus>(&event)) {
      keys.paste_key_down = false;
      keys.shortcut_modifiers.reset();
      if (!focus->gained) keys.alt_code_digits.clear();
    }

    // Alt codes.
    if (!session.equation_edit()) {
      if (press && press->pressed) {
        if (only_alt(press->mods) && is_digit_key(press->key)) {
          if (!press->repeat && keys.alt_code_digits.size() < 8) keys.alt_code_digits += *key_name(press->key);
          keys.swallow_next_text = true;
          continue;
        }
        keys.alt_code_digits.clear();
      }
      const auto* change = std::get_if<ModifiersChange>(&event);
      bool alt_up = (press && !press->pressed && is_alt_key(press->key)) || (change && !change->mods.alt);
      if (alt_up && !keys.alt_code_digits.empty()) {
        std::string digits = std::move(keys.alt_code_digits);
        keys.alt_code_digits.clear();
        (void)enter_selected_text_box(editor);
        auto result = editor.run_command("text.typeCode", JsonValue{{"code", digits}});
        if (result && result->is_object() && result->contains("char") && (*result)["char"].is_string()) {
          keys.typed_code_echo = (*result)["char"].get<std::string>();
          keys.typed_code_echo_frames = 0;
        }
      }
    }

    // Paste bookkeeping.
    if (const auto* paste = std::get_if<PasteInput>(&event)) {
      keys.paste_event_seen = true;
      // Picture files copied in a file manager are inserted as pictures.
      if (!session.equation_edit() && !now.alt && is_picture_file_list(paste->text))
        if (auto done = paste_picture_files(editor, paste->text)) continue;
    }
    if (press && !press->pressed && (press->key == Key::V || press->key == Key::Paste)) {
      bool down = keys.paste_key_down;
      keys.paste_key_down = false;
      Modifiers counted = press->mods;
      if (!down && !press->mods.primary) {
        if (keys.shortcut_modifiers) counted = *keys.shortcut_modifiers;
        else counted.primary = false;
      }
      keys.shortcut_modifiers.reset();
      if (keys.paste_event_seen) {
        keys.paste_event_seen = false;
        continue;
      }
      // With no text on the clipboard the window sends no paste event; a
      // clipboard holding only a picture is the host's, which this window
      // does not offer, so the release does nothing more.
      continue;
    }

    // Equation editing.
    if (session.equation_edit() && equation_key_event(editor, event, press, now)) continue;

    // Editing.
    if (std::holds_alternative<CopyInput>(event)) {
      (void)editor.run_command("edit.copy", JsonValue::object());
    } else if (std::holds_alternative<CutInput>(event)) {
      (void)editor.run_command("edit.cut", JsonValue::object());
    } else if (const auto* paste = std::get_if<PasteInput>(&event)) {
      const char* id = now.alt && now.shift ? "edit.pasteText" : now.alt ? "edit.pasteSpecial" : "edit.paste";
      (void)editor.run_command(id, JsonValue{{"text", paste->text}});
    } else if (const auto* text = std::get_if<TextInput>(&event)) {
      if (now.ctrl || now.primary || text->text.empty() || control_character(text->text)) continue;
      offer_typed_text(editor, text->text);
    } else if (const auto* preedit = std::get_if<ImePreedit>(&event)) {
      keys.ime_preedit = preedit->text;
    } else if (const auto* commit = std::get_if<ImeCommit>(&event)) {
      keys.ime_preedit.clear();
      if (!commit->text.empty()) offer_typed_text(editor, commit->text);
    } else if (const auto* surrounding = std::get_if<ImeDeleteSurrounding>(&event)) {
      ime_delete_surrounding(editor, surrounding->before, surrounding->after);
    } else if (press && press->pressed) {
      const Modifiers& m = press->mods;
      if (m == Modifiers{} && ink_view_key(editor, press->key)) continue;
      if (press->key == Key::Escape && session.format_painter_held()) {
        session.drop_format_painter();
        continue;
      }
      if (press->key == Key::Insert && m == Modifiers{}) {
        if (session.options().insert_key_overtype) (void)editor.run_command("text.overtype", JsonValue::object());
        continue;
      }
      if (press->key == Key::F10 && m.shift && !m.alt && !m.primary && !m.ctrl) {
        editor.canvas.context_menu_request = true;
        continue;
      }
      // Escape leaves focus mode and full screen, the chrome coming back.
      if (press->key == Key::Escape && m == Modifiers{} && (session.view().focus_mode || session.view().full_screen)) {
        if (session.view().focus_mode) (void)editor.run_command("view.focus", JsonValue{{"value", false}});
        if (session.view().full_screen) (void)editor.run_command("view.fullScreen", JsonValue{{"value", false}});
        continue;
      }
      if (press->key == Key::Escape && m == Modifiers{})
        if (const auto box = text_box_of_focus(editor)) {
          // Escape in a text box selects the box (its anchoring character),
          // as one level out.
          Pos from = *box;
          from.off -= 3;
          (void)editor.run_command("select.range", JsonValue{{"anchor", tavix::word::pos_to_json(from)},
                                                             {"focus", tavix::word::pos_to_json(*box)}});
          continue;
        }
      if (press->key == Key::Escape && session.selection().collapsed() && !session.selection().focus.story.is_body()) {
        (void)editor.run_command("insert.closeHeader", JsonValue::object());
        continue;
      }
      if (press->key == Key::Delete && m.shift && !m.alt && !m.ctrl && !m.mac_command && !m.primary) {
        if (!session.selection().collapsed()) (void)editor.run_command("edit.cut", JsonValue::object());
        continue;
      }
      if (crop_key(editor, press->key)) continue;  // Escape or Enter ends cropping on the page
      if (handle_object_key(editor, press->key, m)) continue;  // nudging a selected object
      bool handled = run_symbol_shortcut(editor, press->symbol, press->symbol_mods, m) ||
                     run_shortcut(editor, press->key, m);
      keys.swallow_next_text = handled && m.alt;
      // The chord was a shortcut, not the way into the key tips: they end,
      // and letting Alt go does not bring them (typing goes on where the
      // shortcut left the caret, into an equation after Alt+=).
      if (handled && m.alt) {
        editor.chrome.alt_chord = true;
        editor.chrome.keytip_phase = 0;
        editor.chrome.keytip_typed.clear();
      }
    }
  }
}

std::optional<Pos> text_box_of_focus(const Editor& editor) {
  const Session& s = *editor.session;
  const StoryRef focus = s.selection().focus.story;
  if (focus.is_body()) return std::nullopt;
  const auto part = s.document().parts.find(focus.part);
  if (part == s.document().parts.end() || part->second.kind != tavix::word::PartKind::textBox) return std::nullopt;
  std::optional<Pos> anchor = s.document().text_box_anchor(focus.part);
  if (!anchor || anchor->off < 3) return std::nullopt;
  return anchor;
}

}  // namespace tavix::word::ui
