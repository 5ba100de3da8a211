// Chord notation, the built-in shortcut lookup, the session's keyboard
// customisation and tools.customizeKeyboard.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "ribbon_fixture.h"
#include "word/engine/keyboard.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using testing::CustomizeSession;
using test::J;

// Each row pairs an input with its normal form. Modifiers come out in the fixed order Mod, Ctrl,
// Alt, Shift whatever order they were typed in, repeats collapse into one, and named keys and
// letters get a fixed case. A null normal form means that the text must yield no chord at all.
TEST(Keyboard, NormalizeChord) {
  struct Case {
    const char* text;
    const char* normal;  // null: no chord
  };
  const Case cases[] = {
      {"shift+mod+f8", "Mod+Shift+F8"},
      {" alt+pagedown ", "Alt+PageDown"},
      {"Mod++", "Mod++"},
      {"++", "+"},
      {"Mod+Shift+a", "Mod+Shift+A"},
      {"Mod+Shift+Alt+V", "Mod+Alt+Shift+V"},
      {"ctrl+alt+shift+mod+x", "Mod+Ctrl+Alt+Shift+X"},
      {"Mod+Mod+k", "Mod+K"},
      {"Mod++Shift+k", "Mod+Shift+K"},  // empty modifier pieces are skipped
      {"f05", "F5"},
      {"F24", "F24"},
      {"F+7", nullptr},  // split at its last "+": the modifier F is unknown
      {"Alt+f0000000000000000000000001", "Alt+F1"},
      {"escape", "Escape"},
      {"SHIFT+pageup", "Shift+PageUp"},
      {"Ctrl+space", "Ctrl+Space"},
      {"\u00a0Mod+k\u3000", "Mod+K"},
      {"Alt+\u00e9", "Alt+\u00c9"},
      {"Mod+\u00df", "Mod+SS"},
      {"f", "F"},
      {"Mod+=", "Mod+="},
      {"Mod+[", "Mod+["},
      {"Cmd+K", nullptr},
      {"Hyper+X", nullptr},
      {"Mod+", nullptr},
      {"+", "+"},  // the normal form of "++" reads back
      {"", nullptr},
      {"   ", nullptr},
      {"F25", nullptr},
      {"F0", nullptr},
      {"F+", nullptr},
      {"F-1", nullptr},
      {"F1a", nullptr},
      {"Mod+Shift", nullptr},
      {"Mod + K", nullptr},
      {"Mod+ab", nullptr},
      {"Mod+\x01", nullptr},
      {"Mod+\xc2\x85", nullptr},  // U+0085 is white space and a control character
      {"Mod+\xff", nullptr},
      {"Mod+e\u0301", nullptr},  // two characters
      {"Mod+PageDownX", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::string> got = normalize_chord(c.text);
    if (c.normal) {
      // ASSERT rather than EXPECT, because the next line dereferences the optional. A failure here
      // ends the whole test, so later rows are not tried.
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, c.normal);
    } else {
      // The streamed `*got` is evaluated only when the expectation fails, which is exactly when
      // there is a value to read.
      EXPECT_FALSE(got) << *got;
    }
  }
}

TEST(Keyboard, ChordLengthLimit) {
  // 48 bytes after trimming are allowed, 49 are not.
  const std::string mods = "Mod+Mod+Mod+Mod+Mod+Mod+Mod+Mod+Mod+Mod+Mod+";  // 44 bytes
  // 44 bytes of modifiers plus the 4 of "Home" make exactly 48, and the eleven repeats collapse to
  // a single Mod.
  EXPECT_EQ(normalize_chord(mods + "Home"), "Mod+Home");
  // The four blanks bring the raw text to 52 bytes, so this passes only if the length is measured
  // after trimming.
  EXPECT_EQ(normalize_chord("  " + mods + "Home  "), "Mod+Home");
  // The extra "+" makes 49 bytes. An empty modifier piece would otherwise be skipped, so the
  // length alone is what rejects this text.
  EXPECT_FALSE(normalize_chord(mods + "+Home"));
}

TEST(Keyboard, ShortcutFieldsAndBuiltinLookup) {
  const auto table = testing::customize_test_table();
  EXPECT_EQ(shortcut_chords(""), std::vector<std::string_view>{});
  EXPECT_EQ(shortcut_chords("Mod+G / F3 / Shift+F4"), (std::vector<std::string_view>{"Mod+G", "F3", "Shift+F4"}));
  // The separator is a slash with blanks around it. A bare slash can therefore be a key itself,
  // and "Mod+/" stays whole.
  EXPECT_EQ(shortcut_chords("Mod+/ / F3"), (std::vector<std::string_view>{"Mod+/", "F3"}));

  // The command a chord runs ("" for none): the one the built-in table names.
  CustomizeSession s;
  // Looks a chord up through the session and cross-checks the answer against a direct lookup in
  // the built-in table. The two must agree as long as nothing is customised. The session takes the
  // chord as typed, while the table lookup is handed the normal form.
  const auto command_of = [&](const std::string& chord) -> std::string {
    const CommandSpec* spec = s.command_for_key(chord);
    // This return must come before the check below: for a text such as "Hyper+A" normalize_chord
    // gives no value to dereference.
    if (!spec) return "";
    EXPECT_EQ(builtin_command_for_chord(*table, *normalize_chord(chord))->name, spec->name) << chord;
    return std::string(spec->name);
  };
  expect_results<std::string, std::string>(command_of, {
      {"mod+g", "edit.findNext"},
      {"F3", "edit.findNext"},
      {"Shift+F4", "edit.findNext"},
      {"Mod+PageDown", "edit.findNext"},
      {"Mod+Alt+Shift+S", "para.style"},  // the field is not in normal form
      {"Mod+Alt+A", "review.accent"},     // after a chord of the field that is no chord
      {"Mod+Shift+Z", "edit.redo"},
      {"Mod+Q", ""},
      {"Hyper+A", ""},
  });
  // The chords keep the order of the shortcut field. Sorted order would put F3 ahead of Mod+G.
  EXPECT_EQ(s.keys_for_command("edit.findNext"),
            (std::vector<std::string>{"Mod+G", "F3", "Shift+F4", "Mod+PageDown"}));
  EXPECT_EQ(s.keys_for_command("para.style"), std::vector<std::string>{"Mod+Alt+Shift+S"});
  EXPECT_EQ(s.keys_for_command("review.accent"), std::vector<std::string>{"Mod+Alt+A"});
  EXPECT_EQ(s.keys_for_command("no.such"), std::vector<std::string>{});
}

TEST(Keyboard, FirstCommandInTableOrderWins) {
  CustomizeSession s;
  // Both commands claim Mod+K, the second in another spelling, so the clash shows only once the
  // chords are normalised.
  s.state().commands = std::make_shared<const CommandTable>(std::vector<CommandSpec>{
      {"a.one", "One", "", "Mod+K"}, {"a.two", "Two", "", "mod+k / F9"}});
  EXPECT_EQ(s.command_for_key("Mod+K")->name, "a.one");
  EXPECT_EQ(s.keys_for_command("a.two"), (std::vector<std::string>{"Mod+K", "F9"}));  // nothing customised
  // Once anything is customised, a chord that runs another command is not listed.
  s.state().keyboard.removed.insert("F12");
  // Mod+K runs a.one, so a.two keeps only F9.
  EXPECT_EQ(s.keys_for_command("a.two"), std::vector<std::string>{"F9"});
}

// The worked sequence: reassign, give back, remove.
TEST(Keyboard, AssignGiveBackAndRemove) {
  CustomizeSession s;
  // Mod+G is a built-in chord of edit.findNext. Taking it away needs two records: the new
  // assignment, and an entry in `removed` that keeps the built-in binding from applying.
  auto r = s.execute("tools.customizeKeyboard", J(R"({"assign": {"command": "edit.find", "key": "Mod+G"}})"));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["replaced"], "edit.findNext");
  EXPECT_EQ((*r)["custom"], J(R"({"assigned": {"Mod+G": "edit.find"}, "removed": ["Mod+G"]})"));
  EXPECT_EQ(s.keys_for_command("edit.findNext"), (std::vector<std::string>{"F3", "Shift+F4", "Mod+PageDown"}));
  EXPECT_EQ(s.keys_for_command("edit.find"), (std::vector<std::string>{"Mod+F", "Mod+G"}));
  EXPECT_EQ(s.command_for_key("Mod+G")->name, "edit.find");
  // Changing the keyboard adds no undo step, and a call that carries an action does not ask for
  // the dialog either.
  EXPECT_TRUE(s.undo().empty());
  EXPECT_TRUE(s.ui_requests().empty());

  // Assigning a chord to the command that has it built in erases both records instead of storing
  // an assignment equal to the default. The customisation is then empty again, as line-by-line
  // comparison of `custom` shows.
  r = s.execute("tools.customizeKeyboard", J(R"({"assign": {"command": "edit.findNext", "key": "mod+g"}})"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["replaced"], "edit.find");
  EXPECT_EQ((*r)["custom"], J(R"({"assigned": {}, "removed": []})"));
  EXPECT_TRUE(s.keyboard().empty());

  // Removing a built-in chord leaves just an entry in `removed`, since there is no assignment to
  // erase.
  r = s.execute("tools.customizeKeyboard", J(R"({"remove": {"command": "edit.findNext", "key": "F3"}})"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["removed"], true);
  EXPECT_EQ(s.command_for_key("F3"), nullptr);
  EXPECT_EQ((*r)["custom"], J(R"({"assigned": {}, "removed": ["F3"]})"));
  r = s.execute("tools.customizeKeyboard", J(R"({"remove": {"command": "edit.findNext", "key": "F3"}})"));
  ASSERT_TRUE(r);
  // The second removal finds that F3 no longer runs the command. It reports false and is not an
  // error.
  EXPECT_EQ((*r)["removed"], false);
  // Giving the removed key back restores the built-in binding.
  r = s.execute("tools.customizeKeyboard", J(R"({"assign": {"command": "edit.findNext", "key": "F3"}})"));
  ASSERT_TRUE(r);
  // F3 ran nothing at this point, so there is no command to name as replaced.
  EXPECT_EQ((*r)["replaced"], nullptr);
  EXPECT_TRUE(s.keyboard().empty());
}

TEST(Keyboard, KeysThatAreNoBuiltinShortcut) {
  CustomizeSession s;
  KeyboardCustomization& k = s.state().keyboard;
  const CommandTable& t = *s.commands();
  // These calls go straight to the customisation, without the tool's JSON layer. `value()` unwraps
  // the successful result, and the nullopt inside it says that the key ran no command before.
  EXPECT_EQ(k.assign(t, "format.bold", "Alt+F2").value(), std::nullopt);
  EXPECT_EQ(k.assign(t, "format.bold", "Alt+F1").value(), std::nullopt);
  // Built-in chords first, then the assigned ones in ascending chord order.
  EXPECT_EQ(s.keys_for_command("format.bold"), (std::vector<std::string>{"Mod+B", "Alt+F1", "Alt+F2"}));
  // Moving an assigned chord to another command names the one it had.
  EXPECT_EQ(k.assign(t, "view.zoom", "alt+f2").value(), "format.bold");
  // Alt+F2 is not a built-in chord, so moving it between commands has no default to suppress.
  EXPECT_TRUE(k.removed.empty());
  // Removing an assigned chord that is no built-in one leaves `removed` alone.
  EXPECT_EQ(k.remove(t, "view.zoom", "Alt+F2"), true);
  // Alt+F2 was moved away from format.bold above, so this removal matches nothing. It returns
  // false and leaves the map as it was, as does the unknown command below.
  EXPECT_EQ(k.remove(t, "format.bold", "Alt+F2"), false);
  EXPECT_EQ(k.remove(t, "no.such", "Alt+F1"), false);
  EXPECT_EQ(k.assigned, (std::map<std::string, std::string>{{"Alt+F1", "format.bold"}}));
  EXPECT_TRUE(k.removed.empty());
  EXPECT_EQ(s.command_for_key("Alt+F2"), nullptr);
}

TEST(Keyboard, AssignmentOfAMissingCommandIsPassedOver) {
  CustomizeSession s;
  // Written straight into the map to get an entry whose command is not in the table. The lookup
  // skips such an entry and falls through to the built-in binding.
  s.state().keyboard.assigned["Mod+B"] = "gone.command";
  EXPECT_EQ(s.command_for_key("Mod+B")->name, "format.bold");
  // With the built-in binding suppressed as well, the chord has nothing left to fall back on.
  s.state().keyboard.removed.insert("Mod+B");
  EXPECT_EQ(s.command_for_key("Mod+B"), nullptr);
  EXPECT_EQ(s.keys_for_command("format.bold"), std::vector<std::string>{});
}

TEST(Keyboard, Queries) {
  CustomizeSession s;
  auto r = s.execute("tools.customizeKeyboard", J(R"({"key": "ctrl+alt+shift+mod+x"})"));
  ASSERT_TRUE(r);
  // A query by key returns the chord in normal form and a null `assignedTo` when it runs nothing.
  // The `keys` list appears only when a command is asked for, as in the next call.
  EXPECT_EQ(*r, J(R"({"assignedTo": null, "key": "Mod+Ctrl+Alt+Shift+X", "custom": {"assigned": {}, "removed": []}})"));
  r = s.execute("tools.customizeKeyboard", J(R"({"key": "shift+f4", "command": "edit.findNext"})"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["assignedTo"], "edit.findNext");
  EXPECT_EQ((*r)["key"], "Shift+F4");
  EXPECT_EQ((*r)["keys"], J(R"(["Mod+G", "F3", "Shift+F4", "Mod+PageDown"])"));
  EXPECT_TRUE(s.ui_requests().empty());

  // With no action and no query in the arguments, the tool asks the user interface to open its
  // dialog and still returns the current customisation.
  r = s.execute("tools.customizeKeyboard", JsonValue::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, J(R"({"custom": {"assigned": {}, "removed": []}})"));
  EXPECT_EQ(s.ui_requests(), std::vector<JsonValue>{J(R"({"open": "customizeKeyboard"})")});
  // Members of other types are no action.
  s.state().ui_requests.clear();
  r = s.execute("tools.customizeKeyboard", J(R"({"key": 5, "command": true, "reset": "yes"})"));
  ASSERT_TRUE(r);
  // The wrongly typed members are ignored rather than reported, so this call acts like the one
  // with an empty object and makes one dialog request.
  EXPECT_EQ(s.ui_requests().size(), 1u);
}

TEST(Keyboard, Errors) {
  struct Case {
    const char* args;
    const char* error;
  };
  // Messages quote the key as it was passed, blanks included, and the one for `remove` leaves out
  // the examples. Inside `assign` and `remove` a wrongly typed member counts as missing and is an
  // error, unlike at the top level. `assign` set to true fails in the same way.
  const Case cases[] = {
      {R"({"key": "Hyper+X"})", "bad parameters: `Hyper+X` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)"},
      {R"({"command": "no.such"})", "bad parameters: unknown command `no.such`"},
      {R"({"assign": {"key": "F2"}})", "bad parameters: `command` (string) is required"},
      {R"({"assign": {"command": "edit.find", "key": 2}})", "bad parameters: `key` (string) is required"},
      {R"({"assign": true})", "bad parameters: `command` (string) is required"},
      {R"({"assign": {"command": "no.such", "key": "F2"}})", "bad parameters: unknown command `no.such`"},
      {R"({"assign": {"command": "edit.find", "key": " Mod+"}})",
       "bad parameters: ` Mod+` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)"},
      {R"({"remove": {"command": "edit.find", "key": "Cmd+F"}})", "bad parameters: `Cmd+F` isn't a key"},
      {R"({"remove": {"command": 1, "key": "F2"}})", "bad parameters: `command` (string) is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    CustomizeSession s;
    // One existing assignment serves as the baseline, so the size check below would notice an
    // added entry as well as a lost one.
    s.state().keyboard.assigned["Alt+F9"] = "view.zoom";
    auto r = s.execute("tools.customizeKeyboard", J(c.args));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    EXPECT_EQ(s.keyboard().assigned.size(), 1u);  // nothing changed
    EXPECT_TRUE(s.ui_requests().empty());
  }
}

// The tool works through reset, then assign, then the query, and does not roll back when a later
// step fails.
TEST(Keyboard, StepsBeforeAnErrorStayDone) {
  CustomizeSession s;
  s.state().keyboard.assigned["Alt+F9"] = "view.zoom";
  auto r = s.execute("tools.customizeKeyboard", J(R"({"reset": true, "assign": {"command": "no.such", "key": "F2"}})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: unknown command `no.such`");
  // The seeded Alt+F9 is gone although the call returned an error: the reset ran before the
  // command was looked up.
  EXPECT_TRUE(s.keyboard().empty());
  // An assignment stays when the query after it fails.
  r = s.execute("tools.customizeKeyboard", J(R"({"assign": {"command": "view.zoom", "key": "F2"}, "key": "Cmd+K"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(s.command_for_key("F2")->name, "view.zoom");
}

// Every built-in chord of the engine's own table normalises, and none is
// listed by two commands.
TEST(Keyboard, BuiltinShortcutsOfTheCommandTable) {
  const CommandTable table = build_command_table();
  // Maps each chord in normal form to the command that first lists it, so different spellings of
  // one chord meet at the same entry.
  std::map<std::string, std::string> owner;
  for (const CommandSpec& spec : table.commands()) {
    for (std::string_view written : shortcut_chords(spec.shortcut)) {
      SCOPED_TRACE(std::string(spec.name) + ": " + std::string(written));
      const std::optional<std::string> chord = normalize_chord(written);
      ASSERT_TRUE(chord);
      const auto [it, fresh] = owner.emplace(*chord, spec.name);
      // `emplace` leaves an existing entry alone, so `it` points at the earlier owner. A command
      // may list one chord twice, but two commands may not share it.
      EXPECT_TRUE(fresh || it->second == spec.name) << "also " << it->second;
    }
  }
  // An uncustomised session must resolve each collected chord to the owner found above, which ties
  // its lookup to the table's shortcut fields.
  Session s;
  for (const auto& [chord, id] : owner) {
    SCOPED_TRACE(chord);
    ASSERT_NE(s.command_for_key(chord), nullptr);
    EXPECT_EQ(s.command_for_key(chord)->name, id);
  }
}

}  // namespace
}  // namespace tavix::word
