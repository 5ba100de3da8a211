/*
 * Turns written key chords into one normal form and resolves them to commands, through a user's
 * changes laid over the shortcuts in the command table. Chords are stored and compared in that
 * form, so "shift+mod+k" and "Mod+Shift+K" are the same key. A lookup tries the user's assignments
 * first, then the switched-off chords, then the built-in shortcuts. Assigning and removing keep
 * those two sets in step, so a built-in shortcut neither returns by accident nor is stored as a
 * change when it is merely restored.
 */
#include "word/engine/keyboard.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "common/text/ascii.h"
#include "common/text/utf8.h"
#include "word/engine/detail/ribbon_text.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// These spellings are the normal form: input matches in any ASCII case, and the name is returned
// as written here, so "pageup" gives "PageUp".
constexpr std::array<std::string_view, 15> kNamedKeys = {"Left",  "Right", "Up",        "Down",   "Home",
                                                         "End",   "PageUp", "PageDown", "Enter",  "Tab",
                                                         "Backspace", "Delete", "Escape", "Space", "Insert"};

// Covers both control ranges and the delete character between them. Such keys have no printable
// form, so they are refused as single characters.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// The key part of a chord in its normal form, or none.
std::optional<std::string> normalize_key(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const utf8::Decoded first = utf8::decode(key, 0);
  // True when the whole key is one character. Letters become upper case, and digits and signs stay
  // as they are. Longer text goes on to the named keys and then the function keys.
  if (first.valid && first.length == key.size()) {
    if (is_control(first.code) || is_unicode_space(first.code)) return std::nullopt;
    // Every key press asks for the built-in chords of the whole table: the
    // common ASCII keys skip the case mapping library.
    if (first.code < 0x80) {
      return std::string(1, first.code >= 'a' && first.code <= 'z' ? static_cast<char>(first.code - 32) : key[0]);
    }
    return unicode_upper(key);
  }
  if (key.size() <= 15) {
    for (std::string_view name : kNamedKeys) {
      if (ascii::iequal(key, name)) return std::string(name);
    }
  }
  if (key[0] != 'F' && key[0] != 'f') return std::nullopt;
  std::string_view digits = key.substr(1);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Function keys run from F1 to F24. "F05" becomes "F5", while "F0", "F25" and a number too large
  // for 64 bits are refused.
  if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > 24) return std::nullopt;
  return "F" + std::to_string(n);
}

}  // namespace

// Accepts modifiers in any order and case, and writes them as Mod, Ctrl, Alt, Shift, then the key.
// Feeding the result back in gives the same text, which lets stored chords be compared as plain
// strings.
std::optional<std::string> normalize_chord(std::string_view text) {
  text = trim_unicode_space(text);
  if (text.empty() || text.size() > 48) return std::nullopt;
  std::string_view mods;
  std::string_view key = text;
  // "+" alone is the plus key: the normal form of "++" must read back.
  if (text == "+") {
    key = "+";
  } else if (text.ends_with("++")) {
    // The last plus is the key here and the one before it the separator: "Ctrl++" gives the
    // modifier "Ctrl" and the key "+".
    key = "+";
    mods = text.substr(0, text.size() - 2);
  } else if (const std::size_t plus = text.rfind('+'); plus != std::string_view::npos) {
    // The key is what follows the last plus. For "Mod+" that is empty, and normalize_key refuses
    // it.
    key = text.substr(plus + 1);
    mods = text.substr(0, plus);
  }
  // Flags make repeats harmless: "Ctrl+Ctrl+A" becomes "Ctrl+A". An unknown modifier refuses the
  // whole chord.
  bool mod = false, ctrl = false, alt = false, shift = false;
  while (!mods.empty()) {
    const std::size_t plus = mods.find('+');
    const std::string_view piece = mods.substr(0, plus);
    mods = plus == std::string_view::npos ? std::string_view() : mods.substr(plus + 1);
    if (piece.empty()) continue;
    if (ascii::iequal(piece, "mod")) mod = true;
    else if (ascii::iequal(piece, "ctrl")) ctrl = true;
    else if (ascii::iequal(piece, "alt")) alt = true;
    else if (ascii::iequal(piece, "shift")) shift = true;
    else return std::nullopt;
  }
  std::optional<std::string> name = normalize_key(key);
  if (!name) return std::nullopt;
  std::string out;
  if (mod) out += "Mod+";
  if (ctrl) out += "Ctrl+";
  if (alt) out += "Alt+";
  if (shift) out += "Shift+";
  out += *name;
  return out;
}

// The results are views into field, so its text must outlive them. The separator includes its
// spaces, so a chord such as "Ctrl+/" isn't cut. An empty field gives no chords, not one empty
// chord.
std::vector<std::string_view> shortcut_chords(std::string_view field) {
  std::vector<std::string_view> out;
  if (field.empty()) return out;
  constexpr std::string_view kSeparator = " / ";
  for (;;) {
    const std::size_t at = field.find(kSeparator);
    out.push_back(field.substr(0, at));
    if (at == std::string_view::npos) break;
    field.remove_prefix(at + kSeparator.size());
  }
  return out;
}

// The chord must already be in normal form, since only the table's side is normalised here. If two
// commands share a chord, the first in table order wins. A shortcut that can't be read matches
// nothing.
const CommandSpec* builtin_command_for_chord(const CommandTable& table, std::string_view chord) {
  for (const CommandSpec& spec : table.commands()) {
    for (std::string_view written : shortcut_chords(spec.shortcut)) {
      if (normalize_chord(written) == chord) return &spec;
    }
  }
  return nullptr;
}

const CommandSpec* KeyboardCustomization::command_for_key(const CommandTable& table, std::string_view chord) const {
  const std::optional<std::string> normal = normalize_chord(chord);
  if (!normal) return nullptr;
  if (auto it = assigned.find(*normal); it != assigned.end()) {
    // An assignment to a command the table doesn't hold is passed over, and the lookup goes on as
    // if it weren't there.
    if (const CommandSpec* spec = table.find(it->second)) return spec;
  }
  if (removed.contains(*normal)) return nullptr;
  return builtin_command_for_chord(table, *normal);
}

// Lists the command's built-in chords first, then the assigned ones, without repeats.
std::vector<std::string> KeyboardCustomization::keys_for_command(const CommandTable& table, std::string_view id) const {
  std::vector<std::string> out;
  const CommandSpec* spec = table.find(id);
  if (!spec) return out;
  auto listed = [&](const std::string& chord) { return std::find(out.begin(), out.end(), chord) != out.end(); };
  for (std::string_view written : shortcut_chords(spec->shortcut)) {
    std::optional<std::string> chord = normalize_chord(written);
    if (!chord || listed(*chord)) continue;
    // With changes present, a built-in chord is listed only if it still leads to this command. It
    // may have been switched off or given to another.
    if (!empty() && command_for_key(table, *chord) != spec) continue;
    out.push_back(std::move(*chord));
  }
  for (const auto& [chord, command] : assigned) {
    if (command == id && !listed(chord)) out.push_back(chord);
  }
  return out;
}

// Returns the name of the command that loses the chord, or none if it was free or already belonged
// to this one. The error is text for the user.
std::expected<std::optional<std::string>, std::string> KeyboardCustomization::assign(const CommandTable& table,
                                                                                     std::string_view id,
                                                                                     std::string_view chord) {
  const CommandSpec* spec = table.find(id);
  if (!spec) return std::unexpected("unknown command `" + std::string(id) + "`");
  std::optional<std::string> normal = normalize_chord(chord);
  if (!normal) return std::unexpected("`" + std::string(chord) + "` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)");
  std::optional<std::string> replaced;
  // Must run before the sets change, as it asks who holds the chord now.
  if (const CommandSpec* before = command_for_key(table, *normal); before && before != spec) {
    replaced = std::string(before->name);
  }
  const CommandSpec* builtin = builtin_command_for_chord(table, *normal);
  // Giving a chord back to its built-in command clears both entries, so nothing is stored for a
  // key that behaves as it does by default.
  if (builtin == spec) {
    assigned.erase(*normal);
    removed.erase(*normal);
  } else {
    // Switching the built-in off as well keeps it off even if the assigned command is later
    // missing from the table.
    if (builtin) removed.insert(*normal);
    assigned[*normal] = std::string(id);
  }
  return replaced;
}

std::expected<bool, std::string> KeyboardCustomization::remove(const CommandTable& table, std::string_view id,
                                                               std::string_view chord) {
  std::optional<std::string> normal = normalize_chord(chord);
  if (!normal) return std::unexpected("`" + std::string(chord) + "` isn't a key");
  const CommandSpec* current = command_for_key(table, *normal);
  // Returns false and changes nothing when the chord now leads to another command or to none.
  if (!current || current->name != id) return false;
  assigned.erase(*normal);
  // Without this, erasing the assignment would bring back the built-in command behind the same
  // chord.
  if (builtin_command_for_chord(table, *normal)) removed.insert(*normal);
  return true;
}

void KeyboardCustomization::reset() {
  assigned.clear();
  removed.clear();
}

// Both members are written even when empty, and the chords go out in their normal form.
JsonValue KeyboardCustomization::to_json() const {
  JsonValue keys = JsonValue::object();
  for (const auto& [chord, id] : assigned) keys[chord] = id;
  JsonValue off = JsonValue::array();
  for (const std::string& chord : removed) off.push_back(chord);
  return JsonValue{{"assigned", std::move(keys)}, {"removed", std::move(off)}};
}

// Joins the session's own customization with its command table, so callers needn't hold either.
const CommandSpec* Session::command_for_key(std::string_view chord) const {
  return state().keyboard.command_for_key(*state().commands, chord);
}

std::vector<std::string> Session::keys_for_command(std::string_view id) const {
  return state().keyboard.keys_for_command(*state().commands, id);
}

}  // namespace tavix::word
