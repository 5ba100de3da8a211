// Macros (defined, recorded, run, listed) and Repeat.
#include "word/engine/tests/tools_fixture.h"

#include "word/engine/detail/tools_commands.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace tools_test;

TEST(Macros, DefineDeleteRunAndList) {
  struct Case {
    std::string_view name, args, result;
  };
  // A call answers with the listing of the macros, unless it runs one: then it answers with the
  // name and the step count. A name left out or not a string becomes `Macro`, and steps left out
  // or not an array become an empty list.
  const Case cases[] = {
      {"define and run in one call", R"({"define": {"name": "A", "steps": [{"command": "select.extend"}]}, "run": "A"})",
       R"({"ran": "A", "steps": 1})"},
      {"an empty definition is named Macro", R"({"define": {"steps": []}})", R"({"Macro": []})"},
      {"a definition that is not an object", R"({"define": 5})", R"({"Macro": []})"},
      {"null defines too", R"({"define": null})", R"({"Macro": []})"},
      {"steps without a text command are dropped; params default to {}",
       R"({"define": {"name": "B", "steps": [{"command": 5}, {"params": {}}, 7, {"command": "caret.left"},
                                             {"command": "text.insert", "params": [1, "x"]}]}})",
       R"({"B": [{"command": "caret.left", "params": {}}, {"command": "text.insert", "params": [1, "x"]}]})"},
      {"a name that is not a string", R"({"define": {"name": 3, "steps": "no"}})", R"({"Macro": []})"},
      {"the empty name is a name", R"({"define": {"name": ""}})", R"({"": []})"},
      {"listing only", R"({})", R"({})"},
      {"deleting a name that is not there", R"({"delete": "nothing"})", R"({})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(Document::from_plain_text("Uno due tre."));
    auto r = s.execute("tools.macros", J(c.args));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, J(c.result));
  }
  // Definitions replace; delete and define act before the listing of the same call.
  Session s;
  ASSERT_TRUE(s.execute("tools.macros", J(R"({"define": {"name": "b", "steps": [{"command": "caret.left"}]}})")));
  ASSERT_TRUE(s.execute("tools.macros", J(R"({"define": {"name": "a"}})")));
  // Defining `b` again without steps replaces its caret.left step with an empty list; the two
  // definitions aren't merged.
  auto both = s.execute("tools.macros", J(R"({"define": {"name": "b"}})"));
  ASSERT_TRUE(both);
  EXPECT_EQ(*both, J(R"({"a": [], "b": []})"));
  auto one = s.execute("tools.macros", J(R"({"delete": "a"})"));
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, J(R"({"b": []})"));
  // Running a name that is not there fails, but what came before stays.
  auto missing = s.execute("tools.macros", J(R"({"define": {"name": "c"}, "run": "C"})"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "bad parameters: no macro `C`");
  // Names keep their case, so `C` isn't `c`, and the definition made by the failing call isn't
  // taken back.
  EXPECT_TRUE(s.macros().contains("c"));
}

TEST(Macros, RunStopsAtTheFirstFailingStep) {
  Session s(Document::from_plain_text(""));
  // Defining a macro doesn't check that its commands exist: `no.such` is stored and fails only
  // when the run reaches it.
  ASSERT_TRUE(s.execute("tools.macros", J(R"({"define": {"name": "m", "steps": [
      {"command": "text.insert", "params": {"text": "a"}},
      {"command": "format.bold"},
      {"command": "no.such"},
      {"command": "text.insert", "params": {"text": "b"}}]}})")));
  auto r = s.execute("tools.macros", J(R"({"run": "m"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "unknown command `no.such`");
  EXPECT_EQ(body_text(s), "a");
  // Each step that ran is its own undo step.
  ASSERT_EQ(s.undo().size(), 2u);
  EXPECT_EQ(s.undo()[0]->label, "Typing");
  EXPECT_EQ(s.undo()[1]->label, "Bold");
  // A run that failed halfway isn't rolled back. It has to be undone one step at a time, first
  // Bold and then the typing.
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(body_text(s), "");
}

TEST(Macros, RunsAtMostTenThousandStepsAndNeverAMacro) {
  auto s = session_with_stand_ins("x");
  JsonValue steps = JsonValue::array();
  // Five steps over the limit, using a command whose calls counter_calls() counts, so the cap can
  // be told apart from the reported number.
  for (int i = 0; i < 10005; ++i) steps.push_back(JsonValue{{"command", "test.count"}});
  ASSERT_TRUE(s->execute("tools.macros", JsonValue{{"define", JsonValue{{"name", "long"}, {"steps", steps}}}}));
  auto r = s->execute("tools.macros", J(R"({"run": "long"})"));
  ASSERT_TRUE(r);
  // `steps` reports the length of the macro, 10005, not how many steps ran; the run stops quietly
  // at 10000 without an error.
  EXPECT_EQ(*r, J(R"({"ran": "long", "steps": 10005})"));
  EXPECT_EQ(counter_calls(), 10000u);
  // A tools.macros step is skipped (a macro that runs itself ends), and counted.
  counter_calls() = 0;
  ASSERT_TRUE(s->execute("tools.macros", J(R"({"define": {"name": "self", "steps": [
      {"command": "test.count"}, {"command": "tools.macros", "params": {"run": "self"}},
      {"command": "tools.macros", "params": {"delete": "self"}}, {"command": "test.count"}]}})")));
  auto self = s->execute("tools.macros", J(R"({"run": "self"})"));
  ASSERT_TRUE(self);
  EXPECT_EQ(*self, J(R"({"ran": "self", "steps": 4})"));
  EXPECT_EQ(counter_calls(), 2u);
  // The step that would delete the macro is skipped like the one that would run it, so the macro
  // is still there.
  EXPECT_TRUE(s->macros().contains("self"));
}

TEST(Macros, RunningAMacroWhileRecordingRecordsItsSteps) {
  Session s(Document::from_plain_text("Uno due"));
  ASSERT_TRUE(s.execute("tools.macros", J(R"({"define": {"name": "inner", "steps": [
      {"command": "caret.right"}, {"command": "text.insert", "params": {"text": "z"}}]}})")));
  auto start = s.execute("tools.recordMacro", J(R"({"name": "outer"})"));
  ASSERT_TRUE(start);
  EXPECT_EQ(*start, J(R"({"recording": true, "name": "outer"})"));
  // The recording takes in the steps that `inner` runs, not the tools.macros call, so `outer`
  // doesn't depend on `inner` still being there later.
  ASSERT_TRUE(s.execute("tools.macros", J(R"({"run": "inner"})")));
  // edit.undo isn't recorded: the three saved steps are the two from `inner` and the caret.left
  // below. The insert undone here therefore stays in the recorded macro.
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
  // The same command starts and stops a recording. The name given at the start holds, and one
  // given at the stop is ignored.
  auto stop = s.execute("tools.recordMacro", J(R"({"name": "ignored"})"));
  ASSERT_TRUE(stop);
  EXPECT_EQ(*stop, J(R"({"recording": false, "saved": "outer", "steps": 3})"));
  EXPECT_EQ(s.state().macros["outer"], (std::vector<MacroStep>{{"caret.right", JsonValue::object()},
                                                        {"text.insert", J(R"({"text": "z"})")},
                                                        {"caret.left", JsonValue::object()}}));
  EXPECT_FALSE(s.macro_recording());
}

TEST(Macros, RecordingWithoutANameAndAgain) {
  Session s(Document::from_plain_text("abc"));
  ASSERT_TRUE(s.execute("tools.recordMacro", J(R"({"name": 4})")));
  ASSERT_TRUE(s.execute("caret.right", JsonValue::object()));
  ASSERT_TRUE(s.execute("tools.recordMacro", JsonValue::object()));
  // Counts the entry before reading it, because operator[] on a map would create an empty macro
  // under a name that isn't there.
  ASSERT_EQ(s.macros().count("Macro1"), 1u);
  EXPECT_EQ(s.state().macros["Macro1"].size(), 1u);
  ASSERT_TRUE(s.execute("tools.recordMacro", JsonValue()));
  // The unnamed recording takes Macro1 again instead of the next number, so its zero steps replace
  // the one saved before.
  auto stop = s.execute("tools.recordMacro", JsonValue());
  ASSERT_TRUE(stop);
  EXPECT_EQ(*stop, J(R"({"recording": false, "saved": "Macro1", "steps": 0})"));
  EXPECT_TRUE(s.state().macros["Macro1"].empty());
}

TEST(Repeat, RunsTheSlotAgain) {
  Session s(Document::from_plain_text(""));
  auto nothing = s.execute("edit.repeat", JsonValue::object());
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().display(), "nothing to repeat");
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text": "ab"})")));
  ASSERT_TRUE(s.execute("edit.repeat", JsonValue::object()));
  EXPECT_EQ(body_text(s), "abab");
  // Undo leaves the slot alone: repeat after undo repeats the undone command.
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(body_text(s), "");
  ASSERT_TRUE(s.execute("edit.repeat", JsonValue::object()));
  EXPECT_EQ(body_text(s), "ab");
  // Neither edit.undo nor edit.repeat takes the slot for itself; it still holds the insert, so
  // repeat can be called again and again.
  ASSERT_EQ(s.repeat_slot(), (MacroStep{"text.insert", J(R"({"text": "ab"})")}));
  // A repeated command that fails returns its error and keeps the slot.
  s.state().repeat_slot = MacroStep{"format.size", J(R"({"size": "huge"})")};
  auto bad = s.execute("edit.repeat", JsonValue::object());
  // Runs the same command directly to compare the two errors: repeat passes on the command's own
  // error without wrapping it.
  auto direct = s.execute("format.size", J(R"({"size": "huge"})"));
  ASSERT_FALSE(bad);
  ASSERT_FALSE(direct);
  EXPECT_EQ(bad.error(), direct.error());
  EXPECT_EQ(s.repeat_slot(), (MacroStep{"format.size", J(R"({"size": "huge"})")}));
}

TEST(Macros, NoRecordedStepOrRepeatKeepsAPassword) {
  // The copy itself: a password goes at every depth, under any name that
  // says so, with its typed-again copy and any other text equal to it;
  // values that hold no password stay whole.
  const struct {
    const char* args;
    const char* kept;
  } cases[] = {
      {R"({"path": "/tmp/a.docx", "password": "x"})", R"({"path": "/tmp/a.docx"})"},
      {R"({"options": {"password": "x"}})", R"({"options": {}})"},
      {R"({"mode": "readOnly", "password": "Lun4", "confirm": "Lun4"})", R"({"mode": "readOnly"})"},
      {R"({"openPassword": "a1", "PASSWORD_TO_MODIFY": "b2", "path": "p"})", R"({"path": "p"})"},
      {R"({"password": "Lun4", "again": "Lun4", "list": ["Lun4", "n"], "n": 1})", R"({"list": ["n"], "n": 1})"},
      {R"({"steps": [{"command": "file.open", "args": {"path": "p", "password": "z9"}}]})",
       R"({"steps": [{"command": "file.open", "args": {"path": "p"}}]})"},
      {R"({"password": "", "text": ""})", R"({"text": ""})"},
      {R"(["password"])", R"(["password"])"},
      {"null", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(recorded_arguments(J(c.args)), J(c.kept)) << c.args;

  Session s(Document::from_plain_text("Uno due"));
  ASSERT_TRUE(s.execute("tools.recordMacro", J(R"({"name": "chiuso"})")));
  ASSERT_TRUE(s.execute("review.restrict", J(R"({"mode": "readOnly", "password": "Riserv4to"})")));
  // The slot holds the command without the password key, so a repeat would run it with the mode
  // alone.
  EXPECT_EQ(s.repeat_slot(), (MacroStep{"review.restrict", J(R"({"mode": "readOnly"})")}));
  ASSERT_TRUE(s.execute("review.restrict", J(R"({"stop": true, "password": "Riserv4to"})")));
  ASSERT_TRUE(s.execute("file.encrypt", J(R"({"password": "Riserv4to"})")));
  // A script that passes the password typed again, or under a name of its
  // own beside the one the command reads, leaves no copy either.
  ASSERT_TRUE(s.execute("review.restrict", J(R"({"mode": "comments", "password": "Riserv4to", "confirm": "Riserv4to"})")));
  EXPECT_EQ(s.repeat_slot(), (MacroStep{"review.restrict", J(R"({"mode": "comments"})")}));
  ASSERT_TRUE(s.execute("review.restrict", J(R"({"stop": true, "password": "Riserv4to", "newPassword": "Altr0"})")));
  ASSERT_TRUE(s.execute("tools.recordMacro", JsonValue::object()));
  auto listed = s.execute("tools.macros", JsonValue::object());
  ASSERT_TRUE(listed);
  // Searches the whole dumped listing, so a copy would be found at whatever depth and under
  // whatever key it sat.
  EXPECT_EQ(listed->dump().find("Riserv4to"), std::string::npos) << listed->dump();
  EXPECT_EQ(listed->dump().find("Altr0"), std::string::npos) << listed->dump();
  EXPECT_EQ(s.repeat_slot()->args.dump().find("Riserv4to"), std::string::npos);
}

TEST(Macros, StepParsing) {
  EXPECT_EQ(tools_cmd::parse_macro_step(J(R"({"command": "caret.left"})")),
            (MacroStep{"caret.left", JsonValue::object()}));
  // A `params` of null is kept as null; only when the key is absent do the parameters become an
  // empty object.
  EXPECT_EQ(tools_cmd::parse_macro_step(J(R"({"command": "x", "params": null})")), (MacroStep{"x", JsonValue()}));
  EXPECT_EQ(tools_cmd::parse_macro_step(J(R"({"command": ["x"]})")), std::nullopt);
  EXPECT_EQ(tools_cmd::parse_macro_step(J(R"("caret.left")")), std::nullopt);
}

}  // namespace
}  // namespace tavix::word
