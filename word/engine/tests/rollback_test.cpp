// A failing command changes nothing: the document (its JSON form byte for
// byte), both undo lists and the selection are as they were, for every
// registered modifying command.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {
namespace {

using test::J;

// A session with three paragraphs, some history and a selection inside the
// second paragraph.
void prepare(Session& s) {
  // Builds a session whose undo and redo lists are both non-empty. Typing and new paragraphs make
  // separate steps, so the five edits leave five steps, and the undo moves the last of them, the
  // typing of "third", to the redo list. The third paragraph stays, but empty. ASSERT_TRUE leaves
  // its function with a plain return, so this helper has to return void.
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"first words here"})")));
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"second [para]"})")));
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"third"})")));
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  // Offsets 2 to 5 of "second [para]" select "con". The selection is neither empty nor at a
  // paragraph's edge, and its three half-width characters are one too many for format.enclose,
  // which two rows of BadArgumentsChangeNothing rely on.
  ASSERT_TRUE(s.execute("select.range",
                        J(R"({"anchor":{"story":"body","path":[1],"off":2},"focus":{"story":"body","path":[1],"off":5}})")));
}

// Arguments under which each command does real work before it is refused.
JsonValue working_args(std::string_view id) {
  if (id == "text.insert") return J(R"({"text":"xyz"})");
  if (id == "text.typeCode") return J(R"({"code":"65"})");
  if (id == "format.font") return J(R"({"name":"Arial"})");
  if (id == "format.size") return J(R"({"size":14})");
  if (id == "format.color") return J(R"({"color":"FF0000"})");
  if (id == "format.highlight") return J(R"({"color":"red"})");
  if (id == "format.shading") return J(R"({"color":"00FF00"})");
  if (id == "format.changeCase") return J(R"({"mode":"upper"})");
  if (id == "format.spacing" || id == "format.position") return J(R"({"points":2})");
  if (id == "format.scale") return J(R"({"percent":150})");
  if (id == "format.charStyle") return J(R"({"style":"Strong"})");
  if (id == "format.set") return J(R"({"props":{"bold":true}})");
  if (id == "format.enclose") return J(R"({"shape":"circle"})");
  if (id == "file.privacyOptions") return J(R"({"removeDateTime":true})");
  if (id == "document.setText") return J(R"({"text":"new text"})");
  // A command without a line above runs with an empty object. If it needs an argument it is then
  // refused for the missing one before it does its work, and the test still passes without having
  // tried the rollback. A new modifying command with a required argument therefore needs its own
  // line here.
  return JsonValue::object();
}

// Holds copies, not references, so it keeps the old values while later commands change the
// session. The undo and redo lists are kept as handles, which lets a comparison see a replaced
// step as well as a different count.
struct Snapshot {
  std::string json;
  std::vector<UndoHandle> undo, redo;
  Selection selection;
};

Snapshot snapshot(const Session& s) {
  auto json = document_to_json(s.document());
  // A document that cannot be written gives an empty string here instead of ending the test, so
  // both sides of a comparison go through the same conversion.
  return {json ? *json : std::string(), s.undo(), s.redo(), s.selection()};
}

// Uses EXPECT rather than ASSERT, so one run reports each part that differs. The notice is left
// out on purpose of the comparison, because a refused command is expected to set it; the callers
// check it themselves where it matters.
void expect_unchanged(const Session& s, const Snapshot& before) {
  const Snapshot now = snapshot(s);
  EXPECT_EQ(now.json, before.json);
  EXPECT_EQ(now.undo, before.undo);
  EXPECT_EQ(now.redo, before.redo);
  EXPECT_EQ(now.selection, before.selection);
}

// Forces a refusal at the latest point. Each modifying command gets a fresh prepared session, runs
// with arguments it can work on, and is then turned down by the check that follows its work, so
// whatever it changed must be rolled back.
TEST(Rollback, EveryModifyingCommandRefusedAfterItsWork) {
  std::size_t checked = 0;
  const CommandTable table = build_command_table();
  for (const CommandSpec& spec : table.commands()) {
    // Commands that do not modify never reach the two protection hooks, as caret.left shows in the
    // session tests, so they could not be refused this way.
    if (!spec.modifies) continue;
    SCOPED_TRACE(std::string(spec.name));
    Session s;
    prepare(s);
    const Snapshot before = snapshot(s);
    // The hooks go in only after prepare, whose own inserts would otherwise be refused too. This
    // verdict lets the command run and has the check of the editable regions made afterwards; that
    // check, set below, says no.
    s.state().hooks.protection_precheck = [](Session&, std::string_view, const JsonValue&)
        -> std::expected<ProtectionVerdict, SessionError> { return ProtectionVerdict{true}; };
    s.state().hooks.editable_regions_postcheck = [](const Document&, const Document&, std::string_view) { return false; };
    auto r = s.execute(spec.name, working_args(spec.name));
    // ASSERT ends the whole test at the first command that gets through, while the EXPECT checks
    // below let the loop go on to the next command.
    ASSERT_FALSE(r);
    expect_unchanged(s, before);
    EXPECT_TRUE(check_document(s.document()) == std::nullopt);
    ++checked;
  }
  // Without a lower bound the test would pass on an empty or shrunken command table. New commands
  // only raise the count; taking modifying commands away can bring it under 58 and means changing
  // this number.
  EXPECT_GE(checked, 58u);
}

TEST(Rollback, BadArgumentsChangeNothing) {
  // A refusal is also the session's notice, and leaves the session as it was.
  const auto refused = [](std::string_view id, std::string_view args) -> std::string {
    SCOPED_TRACE(std::string(id) + " " + std::string(args));
    Session s;
    prepare(s);
    const Snapshot before = snapshot(s);
    auto r = s.execute(id, J(args));
    // Runs before the outcome is looked at, so a command that wrongly succeeds is also reported
    // for what it changed.
    expect_unchanged(s, before);
    // No row expects this text, so an accepted command fails its row. The return also has to come
    // before r.error(), which may not be read when r holds a value.
    if (r) return "(succeeded)";
    EXPECT_EQ(s.notice(), r.error().display());
    return r.error().display();
  };
  // Each row is a command id, its arguments and the exact text of the refusal, run on a session of
  // its own. The text shows which check answered first: `{"anchor":{"block":0}}` has a good anchor
  // and so fails on the absent focus, while `{"anchor":3}` already fails on the anchor. Rows
  // without a "bad parameters" prefix are refused for the state of the session or document, such
  // as the three selected characters for format.enclose, not for the form of the arguments.
  expect_calls<std::string_view, std::string_view, std::string_view>(refused, {
      {"text.insert", "{}", "bad parameters: `text` (string) is required"},
      {"text.insert", R"({"text":null})", "bad parameters: `text` (string) is required"},
      {"text.insert", R"({"text":["a"]})", "bad parameters: `text` (string) is required"},
      {"text.typeCode", "{}", "bad parameters: `code` (string) is required"},
      {"select.range", R"({"anchor":3})", "bad parameters: bad `anchor`"},
      {"select.range", R"({"anchor":{"block":0}})", "bad parameters: bad `focus`"},
      {"select.dragUnit", R"({"unit":"Word"})", "bad parameters: `unit` must be word, sentence, line, paragraph or document"},
      {"select.text", R"({"text":""})", "bad parameters: `text` is empty"},
      {"select.text", R"({"text":"zzz"})", "`zzz` not found"},
      {"caret.set", R"({"page":-1,"x":0,"y":0})", "bad parameters: `pos` or `page`/`x`/`y` required"},
      {"caret.set", R"({"pos":"here"})", "bad parameters: bad `pos`"},
      {"file.rename", R"({"name":"a/b"})", "bad parameters: Enter a valid document name (up to 200 characters, without path separators)."},
      {"file.save", R"({"path":"/tmp/x.pdf","password":"pw"})", "bad parameters: only Word documents (.docx, .docm, .dotx, .dotm) can be saved with a password"},
      {"file.save", R"({"path":"/tmp/x.docx","password":""})", "bad parameters: `password` must be a non-empty string (file.encrypt removes a password)"},
      {"file.save", R"({"path":"/tmp/x.docx","format":"flatopc"})", R"(bad parameters: `format` is "wordml2003" or "flatopc", and only for an .xml file)"},
      {"file.encrypt", "{}", "bad parameters: `password` must be a string, or null to remove the password"},
      {"format.font", "{}", "bad parameters: `name` or `eastAsia` (string) is required"},
      {"format.font", R"({"name":"   "})", "bad parameters: bad font name `name`"},
      {"format.font", R"({"name":"Arial","eastAsia":5})", "bad parameters: bad font name `eastAsia`"},
      {"format.size", R"({"size":"12"})", "bad parameters: `size` (number) is required"},
      {"format.size", R"({"size":0.5})", "bad parameters: size must be between 1 and 1638"},
      {"format.size", R"({"size":2000})", "bad parameters: size must be between 1 and 1638"},
      {"format.spacing", "{}", "bad parameters: `points` (number) is required"},
      {"format.position", R"({"points":true})", "bad parameters: `points` (number) is required"},
      {"format.scale", R"({"percent":null})", "bad parameters: `percent` (number) is required"},
      {"format.color", "{}", "bad parameters: `color` (string) is required"},
      {"format.color", R"({"color":"red"})", "bad parameters: color must be RRGGBB or auto"},
      {"format.highlight", R"({"color":"mauve"})", "bad parameters: unknown highlight colour `mauve`"},
      {"format.charStyle", R"({"style":7})", "bad parameters: `style` (string) is required"},
      {"format.charStyle", R"({"style":"No Such"})", "bad parameters: no style `No Such`"},
      {"format.set", "{}", "bad parameters: invalid type: null, expected struct CharProps"},
      {"format.enclose", "{}", "bad parameters: `shape` is required: circle, square, triangle, diamond, or null to remove"},
      {"format.enclose", R"({"shape":3})", "bad parameters: shape: circle|square|triangle|diamond|null"},
      {"format.enclose", R"({"shape":"circle","style":"tiny"})", "bad parameters: style: shrink|enlarge"},
      {"format.enclose", R"({"shape":"circle","text":"abc"})", "bad parameters: text: one full-width character or up to two half-width characters"},
      {"format.enclose", R"({"shape":"circle"})", "select one full-width character or up to two half-width characters"},
      {"format.enclose", R"({"shape":null})", "select one full-width character or up to two half-width characters"},
      {"font.remove", R"({"family":"  "})", "bad parameters: family is required"},
      {"font.add", R"({"data":"!!!"})", "bad parameters: bad base64 data"},
      {"font.add", R"({"url":"https://example.com/f.ttf","data":"AAAA"})", R"(adding a font from a link isn't available yet: download the font file and add it with {"path"} or {"data"})"},
      {"file.privacyOptions", R"({"removePersonalInfo":"yes"})", "bad parameters: give removePersonalInfo or removeDateTime (file.privacy reads them)"},
      {"document.setText", "{}", "bad parameters: `text` (string) is required"},
      {"document.paragraph", R"({"path":[99]})", "bad parameters: no paragraph there"},
      {"document.text", R"({"story":"head"})", "bad parameters: bad `story`"},
  });
}

// Every registered command under arguments of the wrong shape: whatever it
// answers, a failure leaves the session as it was and a success keeps the
// document sound.
TEST(Rollback, WrongShapedArgumentsOnEveryCommand) {
  // The first three shapes are not objects at all, the fourth gives known keys values of the wrong
  // type, and the fifth has numbers out of range. 1e40 fits a double but neither a float (up to
  // about 3.4e38) nor a 64-bit integer, so a command that converts before it checks the range
  // would show up here.
  const JsonValue shapes[] = {
      JsonValue(),
      JsonValue::array({1, 2}),
      J(R"("text")"),
      J(R"({"text":5,"size":"big","color":[1],"points":"x","percent":{},"style":3,"props":7,"shape":"star","mode":4,"name":"","code":12,"path":-1,"story":"nowhere","anchor":1,"focus":"x","pos":null})"),
      J(R"({"size":-1e40,"points":1e40,"percent":-5,"value":"yes","occurrence":-2,"page":1e30,"x":0,"y":0})"),
  };
  const CommandTable table = build_command_table();
  for (const CommandSpec& spec : table.commands()) {
    const std::string_view id = spec.name;
    // Files and the process-wide font list are tested on their own.
    if (id.starts_with("file.") || id.starts_with("font.")) continue;
    for (const JsonValue& args : shapes) {
      SCOPED_TRACE(std::string(id) + " " + args.dump());
      Session s;
      prepare(s);
      const Snapshot before = snapshot(s);
      // An unavailable command changes nothing, the notice text included.
      const bool unavailable = spec.available && spec.available(s).has_value();
      // Availability was asked before this call because the command may change the state it
      // depends on. A command with no `available` function counts as available.
      auto r = s.execute(id, args);
      if (!r) {
        expect_unchanged(s, before);
        // prepare leaves no notice behind, so an unavailable command must still show an empty one,
        // while any other refusal must have put its own text there.
        EXPECT_EQ(s.notice(), unavailable ? std::string() : r.error().display());
      }
      // Checked on success as well, since some commands ignore their arguments or accept part of
      // these shapes.
      EXPECT_TRUE(check_document(s.document()) == std::nullopt);
    }
  }
}

}  // namespace
}  // namespace tavix::word
