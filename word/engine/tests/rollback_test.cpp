// A failing command changes nothing: the document (its JSON form byte for
// byte), both undo lists and the selection are as they were, for every
// registered modifying command.
#include <gtest/gtest.h>

#include "word/engine/session.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {
namespace {

JsonValue J(std::string_view text) { return JsonValue::parse(text); }

// A session with three paragraphs, some history and a selection inside the
// second paragraph.
void prepare(Session& s) {
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"first words here"})")));
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"second [para]"})")));
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"third"})")));
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  ASSERT_TRUE(s.execute("select.range",
                        J(R"({"anchor":{"story":"body","path":[1],"off":2},"focus":{"story":"body","path":[1],"off":5}})")));
}

// Arguments under which each command does real work before it is refused.
JsonValue working_args(std::string_view id) {
  if (id == "text.insert") return J(R"({"text":"xyz"})");
  if (id == "text.typeCode") return J(R"({"code":"65"})");
  return JsonValue::object();
}

struct Snapshot {
  std::string json;
  std::vector<UndoHandle> undo, redo;
  Selection selection;
};

Snapshot snapshot(const Session& s) {
  auto json = document_to_json(s.document);
  return {json ? *json : std::string(), s.undo, s.redo, s.selection};
}

void expect_unchanged(const Session& s, const Snapshot& before) {
  const Snapshot now = snapshot(s);
  EXPECT_EQ(now.json, before.json);
  EXPECT_EQ(now.undo, before.undo);
  EXPECT_EQ(now.redo, before.redo);
  EXPECT_EQ(now.selection, before.selection);
}

TEST(Rollback, EveryModifyingCommandRefusedAfterItsWork) {
  std::size_t checked = 0;
  const CommandTable table = build_command_table();
  for (const CommandSpec& spec : table.commands()) {
    if (!spec.modifies) continue;
    SCOPED_TRACE(std::string(spec.name));
    Session s;
    prepare(s);
    const Snapshot before = snapshot(s);
    s.hooks.protection_precheck = [](Session&, std::string_view, const JsonValue&)
        -> std::expected<ProtectionVerdict, SessionError> { return ProtectionVerdict{true}; };
    s.hooks.editable_regions_postcheck = [](const Document&, std::string_view) { return false; };
    auto r = s.execute(spec.name, working_args(spec.name));
    ASSERT_FALSE(r);
    expect_unchanged(s, before);
    EXPECT_TRUE(check_document(s.document) == std::nullopt);
    ++checked;
  }
  EXPECT_GE(checked, 21u);
}

TEST(Rollback, BadArgumentsChangeNothing) {
  struct Case {
    std::string_view id;
    std::string_view args;
    std::string_view error;
  };
  const Case cases[] = {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.args));
    Session s;
    prepare(s);
    const Snapshot before = snapshot(s);
    auto r = s.execute(c.id, J(c.args));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    EXPECT_EQ(s.notice, c.error);
    expect_unchanged(s, before);
  }
}

}  // namespace
}  // namespace tavix::word
