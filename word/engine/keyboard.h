// Keyboard shortcuts: the chord notation, the built-in shortcuts of the
// command table and the session's keyboard customisation.
//
// A chord is modifier names and one key name joined by "+". Its normal form
// lists the modifiers in the order Mod, Ctrl, Alt, Shift, each at most
// once, then the key: a named key ("PageDown", "Enter", ...), a function
// key "F1" to "F24", or one character in its upper-case form ("K", "=",
// "+"). A command record's shortcut field holds zero or more chords joined
// by " / ", not necessarily in normal form; every comparison here is
// between normal chords.
//
// Lookup order of a key press: a chord assigned by the user (when its
// command still exists), else nothing when the user switched the chord's
// built-in binding off, else the first command in table order whose field
// lists the chord. Nothing is cached: the built-in shortcuts are read from
// the table on every query.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/command.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// The chord in normal form, or none when the text is no chord.
std::optional<std::string> normalize_chord(std::string_view text);

// The chords of a shortcut field, as written (split at " / ").
std::vector<std::string_view> shortcut_chords(std::string_view field);

// The first command in table order whose shortcut field lists the normal
// chord; chords of a field that do not normalise are passed over.
const CommandSpec* builtin_command_for_chord(const CommandTable& table, std::string_view chord);

// The user's changes to the built-in shortcuts. Invariant: every key of
// `assigned` and every member of `removed` is a normal chord.
struct KeyboardCustomization {
  std::map<std::string, std::string> assigned;  // chord -> command id
  std::set<std::string> removed;                // built-in bindings switched off

  bool empty() const { return assigned.empty() && removed.empty(); }

  // The command a key press runs, or null (see the top of this file).
  const CommandSpec* command_for_key(const CommandTable& table, std::string_view chord) const;
  // The normal chords that run the command: its built-in ones still in
  // force, in the order of its field, then the assigned ones in ascending
  // chord order. Empty for an id the table does not hold.
  std::vector<std::string> keys_for_command(const CommandTable& table, std::string_view id) const;

  // Gives the chord to the command; the command that ran it before, when
  // another one. Fails with the message for an unknown id or a text that
  // is no chord, changing nothing.
  std::expected<std::optional<std::string>, std::string> assign(const CommandTable& table, std::string_view id,
                                                                std::string_view chord);
  // Takes the chord from the command: true when the chord ran it. Fails
  // only for a text that is no chord.
  std::expected<bool, std::string> remove(const CommandTable& table, std::string_view id, std::string_view chord);
  // Back to the built-in shortcuts only.
  void reset();

  // {"assigned": {chord: id, ...}, "removed": [chord, ...]}.
  JsonValue to_json() const;
};

}  // namespace tavix::word
