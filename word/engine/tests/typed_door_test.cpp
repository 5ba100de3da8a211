// The typed door: each call leaves the session exactly as its JSON command
// does, keeps what the dispatcher keeps of a command (macro steps, Repeat,
// the protected document's refusal) and says what typed text did.
#include <gtest/gtest.h>

#include "word/engine/detail/session_state.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/tests/body_text.h"
#include "word/engine/tests/test_json.h"
#include "word/engine/typed_door.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {
namespace {

using test::at;
using test::J;

// What a command may change, as one comparable value.
JsonValue session_picture(const Session& s) {
  // Undo steps are compared by label and number; what they changed shows through the document
  // value, which the tests compare again after an undo.
  JsonValue undo = JsonValue::array();
  for (const auto& step : s.undo()) undo.push_back(step->label);
  return JsonValue{{"document", document_to_json(s.document()).value_or("unwritable")},
                   {"anchor", pos_to_json(s.selection().anchor)},
                   {"focus", pos_to_json(s.selection().focus)},
                   {"undo", std::move(undo)},
                   {"typingRun", s.typing_run()},
                   {"modified", s.modified()},
                   {"changes", s.change_counter()}};
}

// Types `keys` one call each into two sessions of `text`: one through the
// door, one through `text.insert`.
struct TypedPair {
  // Both sessions start from equal documents and receive the same keys, so a difference between
  // them can come only from the route the text took.
  Session door, json;
  std::vector<TypingOutcome> outcomes;
  TypedPair(std::string_view text, std::vector<std::string> keys, bool raw = false)
      : door(Document::from_plain_text(text)), json(Document::from_plain_text(text)) {
    for (const std::string& key : keys) {
      auto typed = type_text(door, TextInsertArgs{key, raw});
      // Checks here are non-fatal, since a constructor can't return through a fatal assertion. A
      // failed key adds no outcome, so a test notices it by comparing the number of outcomes with
      // the number of keys.
      EXPECT_TRUE(typed) << typed.error().display();
      if (typed) outcomes.push_back(*typed);
      JsonValue args{{"text", key}};
      // The parameter is left out when false, so the plain cases also check that the command's
      // default agrees with the door's false.
      if (raw) args["raw"] = true;
      auto ran = json.execute("text.insert", args);
      EXPECT_TRUE(ran) << ran.error().display();
    }
  }
};

// Compares whole sessions after the last key, then the outcome of that key alone. In the hyphen
// case the space after "b" triggers the change, so its outcome is auto-formatted and not typed. In
// the list cases the label leaves the text, which is why the expected body is empty. A typographic
// quote, in contrast, still counts as typed text.
TEST(TypedDoor, TypingLeavesTheSessionAsTextInsertDoesAndSaysWhatItDid) {
  struct Case {
    std::string_view name, text;
    std::vector<std::string> keys;
    bool raw;
    std::string_view body;
    bool typed, auto_formatted, list_begun;  // of the last key
  };
  const Case cases[] = {
      {"letters join one Typing step", "", {"a", "b", "c"}, false, "abc", true, false, false},
      {"a list label and a space begin a list", "", {"1", ".", " "}, false, "", false, true, true},
      {"a bullet label begins a list", "", {"*", " "}, false, "", false, true, true},
      {"spaced hyphens become an en dash", "", {"a", " ", "-", " ", "b", " "}, false, "A \u2013 b ", false, true,
       false},
      {"a straight quote is typographic", "", {"\""}, false, "\u201C", true, false, false},
      {"raw text keeps its quote and its label", "", {"1", ".", " ", "\""}, true, "1. \"", true, false, false},
      {"a longer text goes in whole", "Testo.", {"nuovo "}, false, "nuovo Testo.", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypedPair pair(c.text, c.keys, c.raw);
    ASSERT_EQ(pair.outcomes.size(), c.keys.size());
    EXPECT_EQ(session_picture(pair.door), session_picture(pair.json));
    EXPECT_EQ(test::paragraphs(pair.door).front(), c.body);
    const TypingOutcome& last = pair.outcomes.back();
    EXPECT_EQ(last.typed, c.typed);
    EXPECT_EQ(last.auto_formatted, c.auto_formatted);
    EXPECT_EQ(last.list_begun, c.list_begun);
    // Undo takes both back the same way.
    ASSERT_TRUE(pair.door.execute("edit.undo", JsonValue::object()));
    ASSERT_TRUE(pair.json.execute("edit.undo", JsonValue::object()));
    EXPECT_EQ(session_picture(pair.door), session_picture(pair.json));
  }
}

// Records a macro entirely through typed calls and expects the list of JSON commands that would
// have done the same. Raw text is marked as raw in its step, while ordinary text has no such
// parameter, so a recorded step is as short as the command needs.
TEST(TypedDoor, MacrosAndRepeatKeepTypedTextAsItsCommand) {
  Session s(Document::from_plain_text(""));
  ASSERT_TRUE(s.execute("tools.recordMacro", J(R"({"name": "M"})")));
  ASSERT_TRUE(type_text(s, TextInsertArgs{"ab"}));
  ASSERT_TRUE(type_text(s, TextInsertArgs{"\"", true}));
  ASSERT_TRUE(move_caret(s, CaretMove::left, true));
  ASSERT_TRUE(set_caret(s, at(0, 1)));
  ASSERT_TRUE(select_range(s, at(0, 0), at(0, 2)));
  // Called without a name while recording, the command ends the recording. The macro list is read
  // after that, so neither call appears among the expected steps.
  ASSERT_TRUE(s.execute("tools.recordMacro", JsonValue::object()));
  auto listed = s.execute("tools.macros", JsonValue::object());
  ASSERT_TRUE(listed) << listed.error().display();
  JsonValue want = J(R"([{"command": "text.insert", "params": {"text": "ab"}},
                          {"command": "text.insert", "params": {"text": "\"", "raw": true}},
                          {"command": "caret.left", "params": {"extend": true}}])");
  // These steps carry positions, so they are built with the same converter the commands'
  // parameters use instead of being written out as text.
  want.push_back(JsonValue{{"command", "caret.set"}, {"params", {{"pos", pos_to_json(at(0, 1))}}}});
  want.push_back(JsonValue{{"command", "select.range"},
                           {"params", {{"anchor", pos_to_json(at(0, 0))}, {"focus", pos_to_json(at(0, 2))}}}});
  EXPECT_EQ((*listed)["M"], want);
  // Repeat types the newest text again; the slot reads as its command.
  ASSERT_TRUE(set_caret(s, at(0, 3)));
  // The recorded calls also took effect, leaving ab" with "ab" selected. The caret was moved to
  // offset 3 first; otherwise "xy" would replace that selection instead of following the quote.
  ASSERT_TRUE(type_text(s, TextInsertArgs{"xy"}));
  ASSERT_EQ(s.repeat_slot(), (MacroStep{"text.insert", J(R"({"text": "xy"})")}));
  ASSERT_TRUE(s.execute("edit.repeat", JsonValue::object()));
  EXPECT_EQ(test::paragraphs(s).front(), "ab\"xyxy");
}

TEST(TypedDoor, CaretMovesAndSelectionsMatchTheirCommands) {
  const std::string text = "Prima riga del testo.\nSeconda riga, più lunga della prima.\nTerza.";
  // The loop casts numbers to moves, so it relies on the values running from 0 without gaps and on
  // page_down being the last. A move added after page_down would not be tested until this bound
  // changes.
  for (std::size_t m = 0; m <= static_cast<std::size_t>(CaretMove::page_down); ++m) {
    const CaretMove move = static_cast<CaretMove>(m);
    // The id must lead back to the same move, because the JSON side below is called by that id.
    ASSERT_EQ(caret_move_named(caret_move_id(move)), move);
    for (bool extend : {false, true}) {
      SCOPED_TRACE(std::string(caret_move_id(move)) + (extend ? " extend" : ""));
      Session door(Document::from_plain_text(text)), json(Document::from_plain_text(text));
      // Starting from a range in the middle paragraph gives moves room in both directions and
      // makes extending differ from collapsing.
      for (Session* s : {&door, &json}) s->set_selection(Selection{at(1, 3), at(1, 8)});
      ASSERT_TRUE(move_caret(door, move, extend));
      ASSERT_TRUE(json.execute(caret_move_id(move), extend ? J(R"({"extend": true})") : JsonValue::object()));
      EXPECT_EQ(session_picture(door), session_picture(json));
    }
  }
  // A name that begins with "caret." isn't enough: commands that are no plain moves must not be
  // taken for one.
  EXPECT_FALSE(caret_move_named("caret.set"));
  EXPECT_FALSE(caret_move_named("caret.pastCitation"));

  // These two sessions live through the remaining steps, so each call starts where the one before
  // ended: the extending call runs from (1, 4) to (2, 2).
  Session door(Document::from_plain_text(text)), json(Document::from_plain_text(text));
  ASSERT_TRUE(set_caret(door, at(1, 4), false));
  ASSERT_TRUE(json.execute("caret.set", JsonValue{{"pos", pos_to_json(at(1, 4))}}));
  EXPECT_EQ(session_picture(door), session_picture(json));
  ASSERT_TRUE(set_caret(door, at(2, 2), true));
  ASSERT_TRUE(json.execute("caret.set", JsonValue{{"pos", pos_to_json(at(2, 2))}, {"extend", true}}));
  EXPECT_EQ(session_picture(door), session_picture(json));
  // Positions past the text are clamped as the command clamps them.
  ASSERT_TRUE(select_range(door, at(0, 99), at(2, 1)));
  ASSERT_TRUE(json.execute("select.range", JsonValue{{"anchor", pos_to_json(at(0, 99))}, {"focus", pos_to_json(at(2, 1))}}));
  EXPECT_EQ(session_picture(door), session_picture(json));
  // Agreement alone would also hold if both routes clamped wrongly, so the result is checked by
  // number: "Prima riga del testo." has 21 bytes, and offset 99 comes down to 21.
  EXPECT_EQ(door.selection().anchor, at(0, 21));
}

// Covers edits within a word, across paragraph borders, over a selection and with tracked changes.
// The offsets follow from the text: "Prima riga." ends at 11, so Delete at (0, 11) first joins the
// second paragraph and the second press takes its "S". The third paragraph is empty.
TEST(TypedDoor, EditKeysLeaveTheSessionAsTheirCommandsDo) {
  struct Case {
    std::string_view name, text;
    Selection selection;
    bool track_changes;
    std::vector<EditKey> keys;
  };
  const std::string text = "Prima riga.\nSeconda riga.\n\nQuarta.";
  const Case cases[] = {
      {"Backspaces in a word join one step", text, Selection::collapsed_at(at(1, 7)), false,
       {EditKey::backspace, EditKey::backspace, EditKey::backspace}},
      {"Backspace at a paragraph's start joins it to the one before", text, Selection::collapsed_at(at(1, 0)), false,
       {EditKey::backspace}},
      {"Delete at a paragraph's end joins the next", text, Selection::collapsed_at(at(0, 11)), false,
       {EditKey::delete_forward, EditKey::delete_forward}},
      {"a selection goes as a whole", text, Selection{at(0, 2), at(1, 4)}, false, {EditKey::delete_forward}},
      {"Enter in the middle and at the end", text, Selection::collapsed_at(at(1, 3)), false,
       {EditKey::new_paragraph, EditKey::new_paragraph}},
      {"Enter with a selection replaces it", text, Selection{at(0, 1), at(0, 5)}, false, {EditKey::new_paragraph}},
      {"tracked deletions", text, Selection::collapsed_at(at(1, 0)), true,
       {EditKey::backspace, EditKey::delete_forward, EditKey::new_paragraph}},
      {"the start of the document", text, Selection::collapsed_at(at(0, 0)), false, {EditKey::backspace}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session door(Document::from_plain_text(c.text)), json(Document::from_plain_text(c.text));
    for (Session* s : {&door, &json}) {
      // Tracking is turned on through its command in both sessions, so whatever that command adds
      // to the history is the same on both sides.
      if (c.track_changes) ASSERT_TRUE(s->execute("review.trackChanges", J(R"({"value": true})")));
      s->set_selection(c.selection);
    }
    for (EditKey key : c.keys) {
      ASSERT_EQ(edit_key_named(edit_key_id(key)), key);
      auto pressed = press_edit_key(door, key);
      ASSERT_TRUE(pressed) << pressed.error().display();
      ASSERT_TRUE(json.execute(edit_key_id(key), JsonValue::object()));
      // Comparing after every key shows the first press at which the routes part, which the final
      // state might hide.
      EXPECT_EQ(session_picture(door), session_picture(json));
    }
    // Undo must succeed in each case, the Backspace at the very start of the document included,
    // where no text stands before the caret.
    ASSERT_TRUE(door.execute("edit.undo", JsonValue::object()));
    ASSERT_TRUE(json.execute("edit.undo", JsonValue::object()));
    EXPECT_EQ(session_picture(door), session_picture(json));
  }
  // Commands that insert text or delete by word are not edit keys, so their ids must give no key.
  EXPECT_FALSE(edit_key_named("text.insert"));
  EXPECT_FALSE(edit_key_named("text.deleteWordBack"));
}

TEST(TypedDoor, EditKeysAreRecordedAndRefusedAsTheirCommands) {
  Session s(Document::from_plain_text("abc"));
  s.set_selection(Selection::collapsed_at(at(0, 3)));
  ASSERT_TRUE(s.execute("tools.recordMacro", J(R"({"name": "M"})")));
  ASSERT_TRUE(press_edit_key(s, EditKey::backspace));
  ASSERT_TRUE(press_edit_key(s, EditKey::new_paragraph));
  ASSERT_TRUE(s.execute("tools.recordMacro", JsonValue::object()));
  auto listed = s.execute("tools.macros", JsonValue::object());
  ASSERT_TRUE(listed) << listed.error().display();
  // Edit keys take no parameters, yet a recorded step holds an empty object for them, as the
  // command run with an empty object would.
  EXPECT_EQ((*listed)["M"], J(R"([{"command": "text.backspace", "params": {}},
                                   {"command": "text.newParagraph", "params": {}}])"));

  Session locked(Document::from_plain_text("Testo."));
  ASSERT_TRUE(locked.execute("review.restrict", J(R"({"mode": "readOnly"})")));
  // Taken after the restriction, so that command's own effect isn't counted as a change made by a
  // refused key.
  const JsonValue before = session_picture(locked);
  for (EditKey key : {EditKey::backspace, EditKey::delete_forward, EditKey::new_paragraph}) {
    SCOPED_TRACE(std::string(edit_key_id(key)));
    auto pressed = press_edit_key(locked, key);
    auto command = locked.execute(edit_key_id(key), JsonValue::object());
    // Both results are checked as failures before their errors are read, since a successful result
    // holds no error to compare.
    ASSERT_FALSE(pressed);
    ASSERT_FALSE(command);
    EXPECT_EQ(pressed.error(), command.error());
  }
  // Six refused calls must leave no trace, neither in the text nor in the undo labels, the
  // selection or the change counter.
  EXPECT_EQ(session_picture(locked), before);
}

TEST(TypedDoor, AProtectedDocumentRefusesTypedTextAsItRefusesTheCommand) {
  Session s(Document::from_plain_text("Testo."));
  ASSERT_TRUE(s.execute("review.restrict", J(R"({"mode": "readOnly"})")));
  // The same session can serve both calls because a refusal changes nothing; this picture,
  // compared at the end, proves it.
  const JsonValue before = session_picture(s);
  auto typed = type_text(s, TextInsertArgs{"x"});
  auto command = s.execute("text.insert", J(R"({"text": "x"})"));
  ASSERT_FALSE(typed);
  ASSERT_FALSE(command);
  EXPECT_EQ(typed.error(), command.error());
  EXPECT_EQ(session_picture(s), before);
}

TEST(TypedDoor, ACopiedBodyRunsTheBodyItWasMadeFor) {
  int runs = 0;
  // Counts its runs through a captured reference and outlives both typed runs below, so the count
  // shows whether the copy reached this very body.
  auto body = [&](Session&) -> CommandResult {
    ++runs;
    return JsonValue();
  };
  std::optional<TypedRun> kept;
  {
    TypedRun first(body);
    kept.emplace(first);  // copied as the dispatcher's arguments copy it
  }
  Session s;
  // The first object is gone by now, while the body still exists. A copy that wrapped the first
  // object instead of taking over its target would call through a destroyed object here.
  ASSERT_TRUE((*kept)(s));
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tavix::word
