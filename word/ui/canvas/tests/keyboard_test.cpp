/*
 * Drives the canvas's keyboard handling with made-up batches of input events and checks the text,
 * undo history, clipboard and editor state that result. A call of handle_canvas_keys stands for
 * one frame: it takes the events in order, and beside them the modifiers held in that frame. State
 * such as the Alt code digits lives in editor->keys and carries over from one call to the next, so
 * how events are split into calls matters to several tests. The tests that set a text with make
 * and then type or delete count on the caret standing at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "word/ui/canvas/keyboard.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;

KeyPress press(Key key, Modifiers mods = {}, bool repeat = false) { return KeyPress{key, true, repeat, mods}; }
KeyPress release(Key key, Modifiers mods = {}) { return KeyPress{key, false, false, mods}; }
Modifiers alt() { return {.alt = true}; }
Modifiers shift() { return {.shift = true}; }
Modifiers ctrl() { return Modifiers::ctrl_key(); }

// Ctrl together with the primary flag is written "Mod", while Ctrl alone stays "Ctrl". The last
// argument says whether Shift is named: with false, the same modifiers give "Mod+Left" instead of
// "Mod+Shift+Left".
TEST(ShortcutText, Pieces) {
  EXPECT_EQ(shortcut_text({.ctrl = true, .shift = true, .primary = true}, "Left", true), "Mod+Shift+Left");
  EXPECT_EQ(shortcut_text({.ctrl = true, .shift = true, .primary = true}, "Left", false), "Mod+Left");
  EXPECT_EQ(shortcut_text(alt(), "F4", true), "Alt+F4");
  EXPECT_EQ(shortcut_text({}, "F7", true), "F7");
  EXPECT_EQ(shortcut_text({.ctrl = true}, "A", true), "Ctrl+A");
  EXPECT_EQ(key_name(Key::Equals), "=");
  EXPECT_EQ(key_name(Key::D7), "7");
  EXPECT_EQ(key_name(Key::Q), "Q");
  EXPECT_EQ(key_name(Key::F12), "F12");
  EXPECT_EQ(key_name(Key::PageDown), "PageDown");
  // Keys that cannot be the last part of a written shortcut have no name, and the result is
  // nullopt rather than an empty string.
  EXPECT_EQ(key_name(Key::Paste), std::nullopt);
  EXPECT_EQ(key_name(Key::AltLeft), std::nullopt);
}

TEST_F(EditorFixture, TypedTextAndControlCharacters) {
  // The tab arrives as text here, not as a key press, and is dropped; so is the empty text, and
  // the typing around them still joins up.
  handle_canvas_keys(*editor, {TextInput{"Ciao"}, TextInput{"\t"}, TextInput{""}, TextInput{" mondo"}}, {});
  EXPECT_EQ(body(), "Ciao mondo");
  // Text with Ctrl held is a shortcut's echo, never typing.
  handle_canvas_keys(*editor, {TextInput{"b"}}, ctrl());
  EXPECT_EQ(body(), "Ciao mondo");
}

TEST_F(EditorFixture, AChordActsOnceInTheDocumentsHistory) {
  make("Ciao");
  // With all the text selected, Ctrl+B formats it and so makes an undo step that the depth can
  // show.
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  auto depth = session().undo_depth();
  // The press, its text and the release come in one batch, yet the depth grows by one only and no
  // "b" replaces the selection.
  handle_canvas_keys(*editor, {press(Key::B, ctrl()), TextInput{"b"}, release(Key::B, ctrl())}, ctrl());
  EXPECT_EQ(session().undo_depth(), depth + 1);
  EXPECT_TRUE(session().caret_char_props().bold.value_or(false));
  EXPECT_EQ(body(), "Ciao");
  handle_canvas_keys(*editor, {press(Key::Z, ctrl())}, ctrl());
  EXPECT_EQ(session().undo_depth(), depth);
}

TEST_F(EditorFixture, ShiftWithACaretMotionExtendsTheSelection) {
  make("Ciao");
  // No command is bound to this chord, so the selection below has to come from the plain Left
  // motion with Shift extending it.
  ASSERT_FALSE(session().command_for_key("Shift+Left"));
  handle_canvas_keys(*editor, {press(Key::Left, shift()), press(Key::Left, shift())}, shift());
  EXPECT_EQ(session().selection_text(), "ao");
  handle_canvas_keys(*editor, {press(Key::Left)}, {});
  EXPECT_TRUE(session().selection().collapsed());
  // The Left before this collapsed the selection "ao" to its start, between "i" and "a". Backspace
  // with Shift held still deletes backwards, so it takes the "i" and leaves "Cao".
  handle_canvas_keys(*editor, {press(Key::Backspace, shift())}, shift());
  EXPECT_EQ(body(), "Cao");
}

// Backspaces pressed one after another, each in a frame of its own, are
// taken back by one Ctrl+Z, as the Deletes after them are by another.
TEST_F(EditorFixture, RepeatedBackspacesAreOneUndo) {
  make("Ciao mondo bello");
  // Six presses take " bello", its space included: "Ciao mondo bello" has 16 characters and "Ciao
  // mondo" 10.
  for (int i = 0; i < 6; ++i) handle_canvas_keys(*editor, {press(Key::Backspace)}, {});
  EXPECT_EQ(body(), "Ciao mondo");
  // Moving the caret ends the run of Backspaces; the five Deletes that follow take "Ciao " and
  // form a run of their own, undone first.
  handle_canvas_keys(*editor, {press(Key::Home)}, {});
  for (int i = 0; i < 5; ++i) handle_canvas_keys(*editor, {press(Key::Delete)}, {});
  EXPECT_EQ(body(), "mondo");
  handle_canvas_keys(*editor, {press(Key::Z, ctrl())}, ctrl());
  EXPECT_EQ(body(), "Ciao mondo");
  handle_canvas_keys(*editor, {press(Key::Z, ctrl())}, ctrl());
  EXPECT_EQ(body(), "Ciao mondo bello");
}

TEST_F(EditorFixture, AltCodeTypesOneCharacter) {
  make("x");
  auto mods = alt();
  // The digits come from the key presses alone, and the code is typed when Alt is let go. The
  // texts "2" and "3" that come with Alt held are not typed, and the repeated press of 3 is not
  // counted: the code stays 0233, not 02333.
  handle_canvas_keys(*editor,
                     {press(Key::D0, mods), press(Key::D2, mods), TextInput{"2"}, press(Key::D3, mods), TextInput{"3"}, press(Key::D3, mods),
                      press(Key::D3, mods, true), release(Key::AltLeft, mods), TextInput{"\xC3\xA9"}},
                     mods);
  EXPECT_EQ(body(), "x\xC3\xA9");  // é (0233 in the ANSI page), typed once; the platform's echo dropped
  EXPECT_TRUE(editor->keys.alt_code_digits.empty());
}

// Without a leading zero the code is read in a DOS code page: 233 is Ú in 850 and Θ in 437. The
// British case wants Ú like the Italian one, so the country counts and not just the language.
TEST_F(EditorFixture, AltCodeReadsTheDesktopsDosCodePage) {
  // The editor hands the desktop's locale to the engine when it starts: an
  // Italian desktop reads Alt+233 in code page 850, an American one in 437.
  struct Case {
    const char* lang;
    const char* want;
  };
  const Case cases[] = {{"it_IT.UTF-8", "\xC3\x9A"}, {"en_US.UTF-8", "\xCE\x98"}, {"en_GB.UTF-8", "\xC3\x9A"}};
  // The environment belongs to the whole process, so it is put back at the end for the tests that
  // run after this one. The optional keeps a variable that was not set apart from one set to an
  // empty value.
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    // The other variables take precedence over LANG, so a value left in one of them would hide the
    // locale of the case.
    unsetenv(name);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    setenv("LANG", c.lang, 1);
    // Must come after setenv, so that the editor starts under the locale of this case.
    make("x");
    auto mods = alt();
    handle_canvas_keys(*editor, {press(Key::D2, mods), press(Key::D3, mods), press(Key::D3, mods), release(Key::AltLeft, mods)},
                       mods);
    EXPECT_EQ(body(), std::string("x") + c.want);
  }
  for (const auto& [name, value] : saved)
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  // Sets the editor up once more, now under the restored environment, so the last case's locale
  // does not stay with it.
  make();
}

TEST_F(EditorFixture, AltCodeKeepsEightDigitsAndShiftClearsThem) {
  // Nine presses in nine frames: the digits gather across calls, and the count stops at eight.
  for (int i = 0; i < 9; ++i) handle_canvas_keys(*editor, {press(Key::D1, alt())}, alt());
  EXPECT_EQ(editor->keys.alt_code_digits, "11111111");
  // The digit pressed with Shift is not gathered either, or the string would hold a single "1"
  // instead of being empty.
  handle_canvas_keys(*editor, {press(Key::D1, {.alt = true, .shift = true})}, {.alt = true, .shift = true});
  EXPECT_TRUE(editor->keys.alt_code_digits.empty());
  // Losing the window's focus forgets the digits too.
  handle_canvas_keys(*editor, {press(Key::D6, alt()), WindowFocus{false}}, alt());
  EXPECT_TRUE(editor->keys.alt_code_digits.empty());
}

TEST_F(EditorFixture, PasteEventsChooseThePasteCommand) {
  make("ab");
  // The key press and the paste event are two signs of one paste, and the text must go in once:
  // "abXY", not "abXYXY".
  handle_canvas_keys(*editor, {press(Key::V, ctrl()), PasteInput{"XY"}, release(Key::V, ctrl())}, ctrl());
  EXPECT_EQ(body(), "abXY");
  EXPECT_FALSE(editor->keys.paste_event_seen);
  auto depth = session().undo_depth();
  // No key press comes with this event; the modifiers held in the frame are what choose the plain
  // text command.
  handle_canvas_keys(*editor, {PasteInput{"Z"}}, {.alt = true, .shift = true, .primary = true});
  EXPECT_EQ(body(), "abXYZ");  // plain text paste
  EXPECT_EQ(session().undo_depth(), depth + 1);
}

TEST_F(EditorFixture, CopyAndCutReachTheClipboard) {
  make("Ciao mondo");
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  handle_canvas_keys(*editor, {CopyInput{}}, ctrl());
  ASSERT_EQ(clipboard.written.size(), 1u);
  EXPECT_EQ(clipboard.written[0].text, "Ciao mondo");
  // Shift+Delete cuts. The copy before it left the selection in place, so the whole text goes,
  // with a second write to the clipboard.
  handle_canvas_keys(*editor, {press(Key::Delete, shift())}, shift());
  EXPECT_EQ(body(), "");
  EXPECT_EQ(clipboard.written.size(), 2u);
}

TEST_F(EditorFixture, AltShortcutSwallowsTheNextText) {
  // Alt+Q opens the command search; the character the platform types with it is dropped.
  handle_canvas_keys(*editor, {press(Key::Q, alt()), TextInput{"q"}}, alt());
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "commands");
  EXPECT_EQ(body(), "");
}

TEST_F(EditorFixture, KeysTypedWhileFramesLagAreKeptAfterAltShortcutsAndCodes) {
  // While frames lag, the window hands a plain key over as its text alone,
  // with no press or release. After a shortcut's key is let go, or a frame
  // after an Alt code's character, such text is typed: it is not the
  // shortcut's text nor the platform's echo of the code.
  handle_canvas_keys(*editor, {press(Key::Q, alt())}, alt());
  ASSERT_TRUE(editor->dialog);
  // Closes the command search so that the text sent next goes to the document.
  editor->dialog.reset();
  handle_canvas_keys(*editor, {release(Key::Q, alt()), release(Key::AltLeft, {})}, {});
  handle_canvas_keys(*editor, {TextInput{"ab"}}, {});
  EXPECT_EQ(body(), "ab");
  auto mods = alt();
  handle_canvas_keys(*editor,
                     {press(Key::D0, mods), release(Key::D0, mods), press(Key::D2, mods), release(Key::D2, mods),
                      press(Key::D3, mods), release(Key::D3, mods), press(Key::D3, mods), release(Key::D3, mods),
                      release(Key::AltLeft, mods)},
                     mods);
  EXPECT_EQ(body(), "ab\xC3\xA9");
  // A frame with no events separates the code's character from the same character typed next.
  // Without it the second é could not be told from the platform's echo, which is dropped.
  handle_canvas_keys(*editor, {}, {});
  handle_canvas_keys(*editor, {TextInput{"\xC3\xA9"}}, {});
  EXPECT_EQ(body(), "ab\xC3\xA9\xC3\xA9");
}

TEST_F(EditorFixture, ShiftF10AsksForTheContextMenu) {
  handle_canvas_keys(*editor, {press(Key::F10, shift())}, shift());
  EXPECT_TRUE(editor->canvas.context_menu_request);
}

TEST_F(EditorFixture, InputMethodCompositionAndCommit) {
  // Text still being composed is kept in ime_preedit and stays out of the document until a commit,
  // which also empties it.
  handle_canvas_keys(*editor, {ImePreedit{"ni"}}, {});
  EXPECT_EQ(editor->keys.ime_preedit, "ni");
  EXPECT_EQ(body(), "");
  handle_canvas_keys(*editor, {ImeCommit{"\xE4\xBD\xA0"}}, {});
  EXPECT_EQ(editor->keys.ime_preedit, "");
  EXPECT_EQ(body(), "\xE4\xBD\xA0");
  // The deletion is carried out before the commit that follows it. A count of 1 before the caret
  // removes the whole character, though it takes three bytes in UTF-8, so only the new one is
  // left.
  handle_canvas_keys(*editor, {ImeDeleteSurrounding{1, 0}, ImeCommit{"\xE5\xA5\xBD"}}, {});
  EXPECT_EQ(body(), "\xE5\xA5\xBD");
}

}  // namespace
}  // namespace tavix::word::ui
