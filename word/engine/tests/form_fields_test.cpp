// Filling in legacy form fields: a file as Word writes it, read, changed
// through the session, saved and read back.
#include "word/engine/form_fields.h"

#include <gtest/gtest.h>

#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/engine/params.h"
#include "word/engine/tests/form_field_fixture.h"

namespace tavix::word {
namespace {


// An unreadable file is recorded as a failure and replaced by an empty document. The tests then
// stop at their check for three markers.
Session read_session(const std::string& bytes) {
  auto doc = open_docx(bytes);
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().detail);
  return Session(doc ? std::move(*doc) : Document());
}

// The markers of the first paragraph's form fields, in order.
std::vector<Pos> field_markers(const Document& doc) {
  std::vector<Pos> out;
  const Paragraph* p = doc.paragraph_at(Pos{StoryRef::body(), IndexPath{0}, 0});
  if (!p) return out;
  // The offsets cover inline objects of any kind; form_field_at picks out those that are form
  // fields.
  for (const std::size_t off : p->object_offsets()) {
    const Pos at{StoryRef::body(), IndexPath{0}, off};
    if (form_field_at(doc, at)) out.push_back(at);
  }
  return out;
}

// Gives null when there is no paragraph, no object or another kind of object at the position. The
// pointer leads into the document, so a test that wants to compare across a command copies the
// strings first.
const InlineObject::Field* field_object(const Document& doc, const Pos& at) {
  const Paragraph* p = doc.paragraph_at(at);
  const InlineObject* o = p ? p->object_at(static_cast<std::size_t>(at.off)) : nullptr;
  return o ? o->as<InlineObject::Field>() : nullptr;
}

// Takes `more` by value, so adding the position doesn't change the caller's JSON. The form field
// commands go through their own entry point here, whereas undo and protection go through
// Session::execute.
CommandResult run(Session& s, std::string_view id, const Pos& at, JsonValue more = JsonValue::object()) {
  more["at"] = pos_to_json(at);
  return run_form_field_command(s, id, more);
}

std::string saved(const Session& s) {
  auto bytes = write_docx(s.document(), DocxKind::Docx);
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : std::string();
}

TEST(FormFieldCommands, TheThreeKindsFillInSaveAndReadBack) {
  Session s = read_session(test::form_docx());
  const std::vector<Pos> at = field_markers(s.document());
  ASSERT_EQ(at.size(), 3u);
  // Steps are counted from here, so it doesn't matter whether opening the file left any.
  const std::size_t depth = s.undo().size();

  auto r = run(s, "formField.toggle", at[0]);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, (JsonValue{{"checked", true}}));
  r = run(s, "formField.choose", at[1], JsonValue{{"index", 2}});
  ASSERT_TRUE(r) << r.error().display();
  r = run(s, "formField.setText", at[2], JsonValue{{"text", "Ada"}});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(s.undo().size(), depth + 3);  // one step each

  Session back = read_session(saved(s));
  // Positions are looked up again in the file read back; those of the first session are not
  // assumed to hold.
  const std::vector<Pos> again = field_markers(back.document());
  ASSERT_EQ(again.size(), 3u);
  const auto box = form_field_at(back.document(), again[0]);
  ASSERT_TRUE(box);
  EXPECT_TRUE(std::get<LegacyFormField::CheckBox>(box->v).checked);
  EXPECT_EQ(std::get<LegacyFormField::CheckBox>(box->v).name, "Agree");
  const auto list = form_field_at(back.document(), again[1]);
  ASSERT_TRUE(list);
  EXPECT_EQ(std::get<LegacyFormField::DropDown>(list->v).selected, 2u);
  EXPECT_EQ(std::get<LegacyFormField::DropDown>(list->v).entries.size(), 3u);
  // Choosing index 2 also sets the field's shown result to that entry's text, the third of Red,
  // Green, Blue.
  EXPECT_EQ(field_object(back.document(), again[1])->result, "Blue");
  EXPECT_EQ(field_object(back.document(), again[2])->result, "Ada");
  // The fixture writes the instruction with a blank on each side; reading trims them.
  EXPECT_EQ(field_object(back.document(), again[2])->instr, "FORMTEXT");

  // Unticked again and back to the first entry, the reread file agrees too.
  ASSERT_TRUE(run(back, "formField.toggle", again[0]));
  ASSERT_TRUE(run(back, "formField.choose", again[1], JsonValue{{"index", 0}}));
  Session third = read_session(saved(back));
  const std::vector<Pos> last = field_markers(third.document());
  ASSERT_EQ(last.size(), 3u);
  EXPECT_FALSE(std::get<LegacyFormField::CheckBox>(form_field_at(third.document(), last[0])->v).checked);
  EXPECT_EQ(std::get<LegacyFormField::DropDown>(form_field_at(third.document(), last[1])->v).selected, 0u);
}

// The box is changed first and the text second, so the first undo restores the text and must leave
// the box changed. The second one restores the box.
TEST(FormFieldCommands, UndoPutsEachChangeBack) {
  Session s = read_session(test::form_docx());
  const std::vector<Pos> at = field_markers(s.document());
  ASSERT_EQ(at.size(), 3u);
  // Copies of the strings, since the commands below change the fields they come from.
  const std::string before_box = field_object(s.document(), at[0])->form;
  const std::string before_text = field_object(s.document(), at[2])->result;
  ASSERT_TRUE(run(s, "formField.toggle", at[0]));
  ASSERT_TRUE(run(s, "formField.setText", at[2], JsonValue{{"text", "Bob"}}));
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(field_object(s.document(), at[2])->result, before_text);
  EXPECT_NE(field_object(s.document(), at[0])->form, before_box);
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(field_object(s.document(), at[0])->form, before_box);
  // Not kept for Repeat: the public table does not know them.
  EXPECT_FALSE(s.repeat_slot() && s.repeat_slot()->id.starts_with("formField."));
}

TEST(FormFieldCommands, WrongFieldsAndBadArgumentsChangeNothing) {
  Session s = read_session(test::form_docx());
  const std::vector<Pos> at = field_markers(s.document());
  ASSERT_EQ(at.size(), 3u);
  // Offset 0 is the start of "Agree ", where no field stands.
  const Pos text_start{StoryRef::body(), IndexPath{0}, 0};
  struct Case {
    std::string_view id;
    Pos at;
    JsonValue more;
    std::string_view error;
  };
  // The bad values lie just past a limit: index 3 with entries 0 to 2, nine characters where 8
  // fit, and 65,537 bytes against 65,536. That last text is also too long for the field, and the
  // expected message shows that the byte limit is checked first.
  const std::vector<Case> cases = {
      {"formField.toggle", at[1], JsonValue::object(), "not available: formField.toggle: this form field isn't a check box"},
      {"formField.toggle", text_start, JsonValue::object(), "not available: formField.toggle: there is no form field here"},
      {"formField.choose", at[0], JsonValue{{"index", 0}}, "not available: formField.choose: this form field isn't a drop-down list"},
      {"formField.choose", at[1], JsonValue{{"index", 3}}, "bad parameters: no such entry"},
      {"formField.choose", at[1], JsonValue{{"index", -1}}, "bad parameters: `index` must be a count"},
      {"formField.setText", at[0], JsonValue{{"text", "x"}}, "not available: formField.setText: this form field isn't a text input"},
      {"formField.setText", at[2], JsonValue{{"text", "nine char"}}, "bad parameters: this field takes at most 8 characters"},
      {"formField.setText", at[2], JsonValue{{"text", "two\nlines"}}, "bad parameters: a form field's text is one line"},
      {"formField.setText", at[2], JsonValue{{"text", std::string(65'537, 'a')}}, "bad parameters: `text` is longer than 65,536 bytes"},
  };
  // Kept to compare the fields with after all the failed commands.
  const Document before = s.document();
  const std::size_t depth = s.undo().size();
  for (const Case& c : cases) {
    // Cut to 40 bytes because one case carries a text of 65,537.
    SCOPED_TRACE(std::string(c.id) + " " + c.more.dump().substr(0, 40));
    const auto r = run(s, c.id, c.at, c.more);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
  }
  // A refused command must not leave an undo step either.
  EXPECT_EQ(s.undo().size(), depth);
  EXPECT_TRUE(s.document().body.size() == before.body.size());
  EXPECT_EQ(field_object(s.document(), at[2])->result, field_object(before, at[2])->result);
  EXPECT_EQ(field_object(s.document(), at[0])->form, field_object(before, at[0])->form);
  // Eight characters fit (counted as characters, not bytes).
  EXPECT_TRUE(run(s, "formField.setText", at[2], JsonValue{{"text", "àèìòùàèì"}}));
}

TEST(FormFieldData, CheckedAndResultAreRewrittenInPlace) {
  struct Case {
    std::string_view xml;
    bool checked;
    std::string_view want;
  };
  // Ticked is written as a bare w:checked and unticked as w:val="0", which is needed where the
  // default is 1. An existing w:checked is replaced, also as an open and close pair with single
  // quotes, and an empty w:checkBox is opened up to hold it. Everything around it stays, and data
  // without a check box comes back as it was.
  const std::vector<Case> boxes = {
      {"<w:checkBox><w:sizeAuto/></w:checkBox>", true, "<w:checkBox><w:sizeAuto/><w:checked/></w:checkBox>"},
      {"<w:checkBox><w:default w:val=\"1\"/></w:checkBox>", false,
       "<w:checkBox><w:default w:val=\"1\"/><w:checked w:val=\"0\"/></w:checkBox>"},
      {"<w:checkBox><w:checked/></w:checkBox>", false, "<w:checkBox><w:checked w:val=\"0\"/></w:checkBox>"},
      {"<w:checkBox><w:checked w:val='0'></w:checked></w:checkBox>", true, "<w:checkBox><w:checked/></w:checkBox>"},
      {"<w:name w:val=\"a\"/><w:checkBox/>", true, "<w:name w:val=\"a\"/><w:checkBox><w:checked/></w:checkBox>"},
      {"<w:textInput/>", true, "<w:textInput/>"},
  };
  for (const Case& c : boxes) {
    SCOPED_TRACE(c.xml);
    const std::string out = form_data_with_checked(c.xml, c.checked);
    EXPECT_EQ(out, c.want);
    // Just the text input comes back unchanged, and it has no check box to read. The others are
    // parsed again, so the new data must also mean the state asked for.
    if (out != c.xml) {
      const auto read = parse_legacy_form_field(out);
      ASSERT_TRUE(read);
      EXPECT_EQ(std::get<LegacyFormField::CheckBox>(read->v).checked, c.checked);
    }
  }
  const std::string list = "<w:ddList><w:listEntry w:val=\"a\"/><w:listEntry w:val=\"b\"/></w:ddList>";
  // The result goes in front of the entries, the order the file format sets for w:ddList.
  EXPECT_EQ(form_data_with_result(list, 1),
            "<w:ddList><w:result w:val=\"1\"/><w:listEntry w:val=\"a\"/><w:listEntry w:val=\"b\"/></w:ddList>");
  // A second call replaces the first result and doesn't add another. Index 0 is written out as
  // well.
  EXPECT_EQ(form_data_with_result(form_data_with_result(list, 1), 0),
            "<w:ddList><w:result w:val=\"0\"/><w:listEntry w:val=\"a\"/><w:listEntry w:val=\"b\"/></w:ddList>");
  // Without entries there is nothing to select, so the data stays as it is.
  EXPECT_EQ(form_data_with_result("<w:ddList/>", 0), "<w:ddList/>");
}

TEST(FormFieldCommands, ProtectionDecidesAsForAnyEdit) {
  Session s = read_session(test::form_docx());
  const std::vector<Pos> at = field_markers(s.document());
  ASSERT_EQ(at.size(), 3u);
  // Read only, no region for the user: refused before it runs.
  ASSERT_TRUE(s.execute("review.restrict", JsonValue{{"mode", "readOnly"}}));
  auto r = run(s, "formField.toggle", at[0]);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "not available: formField.toggle: the document is protected (read only)");
  // Besides the error, the document itself must show that the toggle did not run.
  EXPECT_FALSE(std::get<LegacyFormField::CheckBox>(form_field_at(s.document(), at[0])->v).checked);
  // Filling in forms: the legacy fields fill in and toggle, and the text
  // around them stays as it was.
  ASSERT_TRUE(s.execute("review.restrict", JsonValue{{"stop", true}}));
  // The read-only restriction is lifted first and the forms one set after it, so what follows is
  // decided by the forms mode alone.
  ASSERT_TRUE(s.execute("review.restrict", JsonValue{{"mode", "forms"}}));
  EXPECT_TRUE(run(s, "formField.setText", at[2], JsonValue{{"text", "x"}}));
  EXPECT_TRUE(run(s, "formField.toggle", at[0]));
  EXPECT_TRUE(std::get<LegacyFormField::CheckBox>(form_field_at(s.document(), at[0])->v).checked);
  // An ordinary edit is still refused in forms mode, with the same "read only" wording as before.
  r = s.execute("text.insert", JsonValue{{"text", "no"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "not available: text.insert: the document is protected (read only)");
  // Unprotected, it runs.
  ASSERT_TRUE(s.execute("review.restrict", JsonValue{{"stop", true}}));
  EXPECT_TRUE(run(s, "formField.toggle", at[0]));
}

}  // namespace
}  // namespace tavix::word
