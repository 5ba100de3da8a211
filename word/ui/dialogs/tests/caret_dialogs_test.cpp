// The footnote options and content-control properties dialogs' starting
// states: read from the engine's answers, defaults where they say nothing.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/params.h"
#include "word/ui/dialogs/detail/caret_dialogs.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/editor.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

// Each case puts one value under footnote.numStart and leaves the endnote object out, so the
// endnote number must stay at its default of 1 whatever the footnote holds.
TEST(NoteOptionsState, StartingNumbersAndMissingValues) {
  struct Case {
    JsonValue start;
    std::uint32_t expected;
  };
  // Whole numbers are held to 1 to 32767: 0 and -5 rise to 1, and 40000 falls to 32767. Anything
  // that is not a whole number gives the default 1 without rounding or parsing, so 2.5 does not
  // become 2, "7" does not become 7, and true and null are not read as numbers.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{250, 250}, Case{32767, 32767}, Case{40000, 32767},
                        Case{-5, 1}, Case{2.5, 1}, Case{"7", 1}, Case{JsonValue(), 1}, Case{true, 1}}) {
    SCOPED_TRACE(c.start.dump());
    const NoteOptionsDialog d = note_options_from_answer(JsonValue{{"footnote", {{"numStart", c.start}}}});
    EXPECT_EQ(d.footnote_num_start, c.expected);
    EXPECT_EQ(d.endnote_num_start, 1u);
  }
  // Texts count only as strings, the empty one included; a missing object
  // gives its defaults.
  const NoteOptionsDialog d = note_options_from_answer(
      JsonValue{{"footnote", {{"pos", "beneathText"}, {"numFmt", ""}, {"numRestart", 3}}}});
  // The three members take different paths: pos is a string and is kept, the empty numFmt is still
  // a string and replaces the default, and numRestart is the number 3, so it falls back to
  // "continuous".
  EXPECT_EQ(d.footnote_pos, "beneathText");
  EXPECT_EQ(d.footnote_num_fmt, "");
  EXPECT_EQ(d.footnote_num_restart, "continuous");
  EXPECT_EQ(d.endnote_pos, "docEnd");
  EXPECT_EQ(d.endnote_num_fmt, "lowerRoman");
  EXPECT_EQ(d.endnote_num_restart, "continuous");
  EXPECT_EQ(note_options_from_answer(JsonValue()), NoteOptionsDialog{});
  // A string or an array where an object belongs counts as a missing object, so the whole state
  // equals a default one.
  EXPECT_EQ(note_options_from_answer(JsonValue{{"footnote", "x"}, {"endnote", JsonValue::array()}}), NoteOptionsDialog{});
  EXPECT_TRUE(NoteOptionsDialog{}.custom_mark.empty());
  EXPECT_FALSE(NoteOptionsDialog{}.use_custom_mark);
  EXPECT_TRUE(NoteOptionsDialog{}.whole_document);
}

TEST(ControlPropertiesState, ReadsTheAnswerKeyByKey) {
  // The answer mixes well-typed members with a number for the tag, a string for lockEdit and a
  // number for multiLine. One bad member must not spoil the ones beside it.
  const JsonValue answer = {{"type", "dropDown"},
                            {"title", "Colore"},
                            {"tag", 5},
                            {"placeholder", "Pick an option."},
                            {"items", {{{"display", "A"}, {"value", "a"}}, {{"display", "B"}}, "C"}},
                            {"lockDelete", true},
                            {"lockEdit", "true"},
                            {"multiLine", 1},
                            {"start", {{"story", "body"}, {"path", {3, 1}}, {"off", 12}, {"extra", 1}}}};
  const ControlPropertiesDialog d = control_properties_from_answer(answer);
  EXPECT_EQ(d.control_type, "dropDown");
  EXPECT_EQ(d.title, "Colore");
  // The number 5 is not turned into the text "5"; a tag of the wrong type reads as empty.
  EXPECT_EQ(d.tag, "");
  EXPECT_EQ(d.placeholder, "Pick an option.");
  using Items = std::vector<std::pair<std::string, std::string>>;
  // Each element of the list gives one pair, even a malformed one: {"display": "B"} gets an empty
  // value, and the bare string "C" becomes a pair of empty texts instead of being dropped, so
  // later items would keep their positions.
  EXPECT_EQ(d.items, (Items{{"A", "a"}, {"B", ""}, {"", ""}}));
  EXPECT_TRUE(d.lock_delete);
  // Flags are true only for a JSON true. The string "true" and the number 1 read as false, as does
  // the absent temporary.
  EXPECT_FALSE(d.lock_edit);
  EXPECT_FALSE(d.multi_line);
  EXPECT_FALSE(d.temporary);
  // The start is rebuilt from its story, path and off, so the "extra" member does not come
  // through.
  EXPECT_EQ(d.start, (JsonValue{{"story", "body"}, {"path", {3, 1}}, {"off", 12}}));
  // A plain-text answer has no items.
  EXPECT_TRUE(control_properties_from_answer(JsonValue{{"type", "plainText"}, {"multiLine", true}}).items.empty());
}

// The dialogs' states as the forms read them: every field under its name.
TEST(CaretDialogJson, EveryFieldUnderItsName) {
  // The footnote and endnote values differ in each pair, so a field written under the other note's
  // key would fail the comparison below.
  NoteOptionsDialog n = note_options_from_answer(
      {{"footnote", {{"pos", "beneathText"}, {"numFmt", "upperLetter"}, {"numRestart", "eachPage"}, {"numStart", 3}}},
       {"endnote", {{"pos", "sectEnd"}, {"numFmt", "decimal"}, {"numRestart", "eachSect"}, {"numStart", 7}}}});
  // These three are not among the members given in the answer, so the test sets them by hand, away
  // from their defaults.
  n.custom_mark = "*";
  n.use_custom_mark = true;
  n.whole_document = false;
  // The whole object is compared, so a missing, misspelt or additional key fails as well as a
  // wrong value.
  EXPECT_EQ(note_options_json(n), (JsonValue{{"footnotePos", "beneathText"},
                                             {"endnotePos", "sectEnd"},
                                             {"footnoteNumFmt", "upperLetter"},
                                             {"endnoteNumFmt", "decimal"},
                                             {"footnoteNumRestart", "eachPage"},
                                             {"endnoteNumRestart", "eachSect"},
                                             {"customMark", "*"},
                                             {"footnoteNumStart", 3u},
                                             {"endnoteNumStart", 7u},
                                             {"useCustomMark", true},
                                             {"wholeDocument", false}}));

  // A control's answer comes back as it was, every key in its place.
  const JsonValue answer{{"type", "dropDown"},
                         {"title", "Colore"},
                         {"tag", "c1"},
                         {"placeholder", "Scegli"},
                         {"items", {{{"display", "Rosso"}, {"value", "r"}}, {{"display", "Blu"}, {"value", ""}}}},
                         {"format", "dd/MM/yyyy"},
                         {"checkedSymbol", "x"},
                         {"uncheckedSymbol", "o"},
                         {"start", {{"story", "body"}, {"path", {0}}, {"off", 2}}},
                         {"lockDelete", true},
                         {"lockEdit", false},
                         {"temporary", true},
                         {"multiLine", false}};
  // This is a round trip through both functions. The item "Blu" carries an explicit empty value
  // because a missing one is read as "" and would be written back as a member the answer did not
  // have.
  const ControlPropertiesDialog c = control_properties_from_answer(answer);
  EXPECT_EQ(c.title, "Colore");
  EXPECT_EQ(c.unchecked_symbol, "o");
  EXPECT_TRUE(c.temporary);
  EXPECT_EQ(control_properties_json(c), answer);
}

// A start is accepted as an object or as a three-element array of story, path and offset, and both
// come out in the object form. A shape that fails any check gives null as a whole, never a partly
// filled position.
TEST(ControlPropertiesState, StartPositions) {
  // A story may also be an object naming a part by number; it must come back unchanged.
  const JsonValue part_pos = {{"story", {{"part", 4}}}, {"path", {0}}, {"off", 3}};
  expect_results<JsonValue, JsonValue>(
      [&](const JsonValue& start) {
        return control_properties_from_answer(JsonValue{{"start", start}, {"title", "t"}}).start;
      },
      {
      {part_pos, part_pos},
      {JsonValue::array({"body", {2}, 6}), {{"story", "body"}, {"path", {2}}, {"off", 6}}},
      {JsonValue::array({"body", {2}}), JsonValue()},                                 // two elements
      {{{"story", "body"}, {"path", {2}}}, JsonValue()},                              // no offset
      {{{"story", "footer"}, {"path", {2}}, {"off", 0}}, JsonValue()},                // unknown story
      {{{"story", "body"}, {"path", {-1}}, {"off", 0}}, JsonValue()},                 // negative index
      {{{"story", "body"}, {"path", "0"}, {"off", 0}}, JsonValue()},                  // path not an array
      {"body", JsonValue()},
      {JsonValue(), JsonValue()},
  });
}

using test::EditorFixture;

// The commands run here without arguments open dialogs, while the same names executed on the
// session with arguments act on the document. The test uses the second way to prepare what the
// first must show.
TEST_F(EditorFixture, TheCommandsOpenTheirDialogsFromTheCaret) {
  make("ab");
  Session& s = *editor->session;
  // The notes dialog: the document's own options, and no undo step.
  ASSERT_TRUE(s.execute("references.noteOptions", JsonValue{{"kind", "endnote"}, {"numFmt", "upperLetter"}, {"numStart", 4}}));
  // The depth is read after the preparing command, so the comparison further down measures only
  // what opening the dialog adds.
  const auto depth = s.undo_depth();
  EXPECT_EQ(editor->run_command("references.noteOptions"), (JsonValue{{"pending", "noteOptions"}}));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "noteOptions");
  EXPECT_EQ(editor->dialog->state["endnoteNumFmt"], "upperLetter");
  EXPECT_EQ(editor->dialog->state["endnoteNumStart"], 4);
  // The preparing command named only the endnotes, so the footnote side still shows its default
  // position.
  EXPECT_EQ(editor->dialog->state["footnotePos"], "pageBottom");
  EXPECT_EQ(s.undo_depth(), depth);

  // No control at the caret: no dialog, and the status line says why.
  editor->dialog.reset();
  // The answer is the same pending object whether or not a dialog opens, so a caller must look at
  // editor->dialog to know; the status text gives the reason when it is empty.
  EXPECT_EQ(editor->run_command("developer.properties"), (JsonValue{{"pending", "controlProperties"}}));
  EXPECT_FALSE(editor->dialog);
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "Put the caret in a content control first.");

  // In a check box.
  ASSERT_TRUE(s.execute("developer.checkBox", JsonValue{{"title", "Fatto"}, {"checked", true}}));
  // The control's own start in the document is kept to compare with the one the dialog holds,
  // which must be this position in its JSON form and not merely the caret's.
  const Pos start = s.document().story_controls(StoryRef::body()).at(0).start;
  EXPECT_EQ(editor->run_command("developer.properties"), (JsonValue{{"pending", "controlProperties"}}));
  ASSERT_TRUE(editor->dialog);
  const JsonValue& st = editor->dialog->state;
  EXPECT_EQ(st["type"], "checkBox");
  EXPECT_EQ(st["title"], "Fatto");
  // The command that made the check box named no symbols, so these are the ones it gets by itself:
  // a ballot box with an X for checked and an empty one for unchecked.
  EXPECT_EQ(st["checkedSymbol"], "\u2612");
  EXPECT_EQ(st["uncheckedSymbol"], "\u2610");
  EXPECT_EQ(st["start"], pos_to_json(start));
  // A control without choices still has an items member, an empty array and not null.
  EXPECT_EQ(st["items"], JsonValue::array());
  EXPECT_EQ(st["lockEdit"], false);
}

}  // namespace
}  // namespace tavix::word::ui
