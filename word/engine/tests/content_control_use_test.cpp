// Using content controls: the check box, list entries, dates, removal,
// finding the target control, and a check box's state through DOCX.
#include <gtest/gtest.h>

#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/engine/tests/content_control_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace controls_test;

// Follows one box through its states, checking the reply, the stored flag and the symbol in the
// text, since all three have to move together. A new box starts unchecked, so the first toggle
// gives true.
TEST(ContentControlUse, ToggleCheckBox) {
  auto s = with_new("developer.checkBox");
  auto r = run(*s, "developer.toggleCheckBox");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (JsonValue{{"checked", true}}));
  EXPECT_EQ(marked(*s, 0), "x[\u2612]y");
  EXPECT_TRUE(std::get<ControlKind::CheckBox>(control_no(*s).kind.v).checked);
  r = run(*s, "developer.toggleCheckBox");
  EXPECT_EQ(*r, (JsonValue{{"checked", false}}));
  EXPECT_EQ(marked(*s, 0), "x[\u2610]y");
  // An explicit value writes the symbol again.
  r = run(*s, "developer.toggleCheckBox", JsonValue{{"value", false}});
  EXPECT_EQ(*r, (JsonValue{{"checked", false}}));
  EXPECT_EQ(marked(*s, 0), "x[\u2610]y");
  // Undo takes a toggle back.
  ASSERT_TRUE(run(*s, "developer.toggleCheckBox"));
  // The box was unchecked before the last toggle, so a single undo has to bring the empty symbol
  // back.
  ASSERT_TRUE(run(*s, "edit.undo"));
  EXPECT_EQ(marked(*s, 0), "x[\u2610]y");
}

TEST(ContentControlUse, CheckBoxFontsFollowTheState) {
  auto s = with_new("developer.checkBox");
  // Offset 1 is where the start marker sits, right after x. The font is written straight into the
  // stored control, so the pointer must be checked before use.
  ContentControl* c = s->state().document.control_start_at_mut(at(0, 1));
  ASSERT_NE(c, nullptr);
  std::get<ControlKind::CheckBox>(c->kind.v).checked_font = "Wingdings";
  ASSERT_TRUE(run(*s, "developer.toggleCheckBox"));
  // The symbol is three bytes in UTF-8 and fills offsets 4 to 6, so 5 lies within it.
  EXPECT_EQ(s->document().paragraph_at(at(0, 0))->char_props_at(5).font, "Wingdings");
  // No unchecked font: the symbol keeps the content's font.
  ASSERT_TRUE(run(*s, "developer.toggleCheckBox"));
  EXPECT_EQ(s->document().paragraph_at(at(0, 0))->char_props_at(5).font, "Wingdings");
  EXPECT_EQ(marked(*s, 0), "x[\u2610]y");
}

// The reply, the shown text, the stored last_value and the caret must agree on the chosen entry. A
// failed choice must leave the prompt in place.
TEST(ContentControlUse, ChooseItem) {
  struct Case {
    JsonValue args;
    std::string display;  // empty: fails
    std::string value;
    std::string error;
  };
  // A fractional index is cut down, so 1.9 picks entry 1. A negative index is passed over and the
  // text decides, but one past the end is an error. A value is compared with the entry's value, so
  // b finds B while B finds nothing; x matches by display text because its own value is empty. An
  // index given as a string counts as not given.
  const std::vector<Case> cases = {
      {JsonValue{{"index", 1.9}}, "B", "b", ""},
      {JsonValue{{"index", -1}, {"text", "B"}}, "B", "b", ""},
      {JsonValue{{"index", 5}}, "", "", "no such entry"},
      {JsonValue{{"value", "x"}}, "x", "x", ""},
      {JsonValue{{"value", "b"}}, "B", "b", ""},
      {JsonValue{{"value", "B"}}, "", "", "no such entry"},
      {JsonValue{{"text", "nope"}}, "", "", "no such entry"},
      {JsonValue{{"index", "1"}}, "", "", "give index, value or text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // The three items cover the forms an entry can take: a bare string, a display with a different
    // value, and a display with an empty value.
    auto s = with_new("developer.comboBox",
                      JsonValue::parse(R"({"items": ["A", {"display": "B", "value": "b"}, {"display": "x", "value": ""}]})"));
    const auto r = run(*s, "developer.chooseItem", c.args);
    if (c.display.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().kind(), SessionError::Kind::bad_params);
      EXPECT_EQ(r.error().message(), c.error);
      EXPECT_EQ(marked(*s, 0), "x[Pick an option.]y");
      continue;
    }
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, (JsonValue{{"display", c.display}, {"value", c.value}}));
    EXPECT_EQ(marked(*s, 0), "x[" + c.display + "]y");
    const ContentControl cc = control_no(*s);
    EXPECT_EQ(std::get<ControlKind::ComboBox>(cc.kind.v).last_value, c.value);
    EXPECT_FALSE(cc.showing_placeholder);
    // The chosen text is not in the placeholder style, and the caret is after the control.
    EXPECT_FALSE(s->document().paragraph_at(at(0, 0))->char_props_at(5).style.has_value());
    // The caret offset is 1 for x, 3 for each of the two markers and the length of the display
    // text: 8 for B.
    EXPECT_EQ(s->selection(), Selection::collapsed_at(at(0, 7 + c.display.size())));
  }
}

TEST(ContentControlUse, SetDate) {
  auto s = with_new("developer.datePicker");
  // The spaces around the date are dropped before it is read.
  auto r = run(*s, "developer.setDate", JsonValue{{"date", " 2024-03-05 "}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (JsonValue{{"date", "2024-03-05"}, {"text", "3/5/2024"}}));
  EXPECT_EQ(marked(*s, 0), "x[3/5/2024]y");
  // The stored form is a full timestamp at midnight UTC, unlike the plain day in the reply.
  EXPECT_EQ(std::get<ControlKind::Date>(control_no(*s).kind.v).full_date, "2024-03-05T00:00:00Z");
  EXPECT_FALSE(control_no(*s).showing_placeholder);
  // The text 3/5/2024 is 8 bytes long, so the position after the end marker is 7 + 8 = 15.
  EXPECT_EQ(s->selection(), Selection::collapsed_at(at(0, 15)));
  // The weekday of a day before 1970, in a picture that names it.
  ASSERT_TRUE(run(*s, "developer.properties", JsonValue{{"at", pos_to_json(at(0, 4))}, {"format", "dddd d MMMM yyyy"}}));
  // This day is 165 days before 1970-01-01, a Thursday. 165 is 23 weeks and 4 days, and four days
  // back from Thursday is Sunday. In C++ the remainder of a negative day count is negative, which
  // is the case this date exercises.
  r = run(*s, "developer.setDate", JsonValue{{"at", pos_to_json(at(0, 4))}, {"date", "1969-07-20"}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["text"], "Sunday 20 July 1969");
  // A day that doesn't exist (2023 is no leap year), a number instead of a string and a missing
  // date all give the same message.
  for (const JsonValue& bad : {JsonValue{{"date", "2023-02-29"}}, JsonValue{{"date", 20240305}}, JsonValue::object()}) {
    SCOPED_TRACE(bad.dump());
    JsonValue args{{"at", pos_to_json(at(0, 4))}};
    // Merging keeps the position, so the control is still found and the error can come from the
    // date alone.
    args.update(bad);
    const auto e = run(*s, "developer.setDate", args);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().message(), "date: YYYY-MM-DD");
  }
}

// A control of the wrong kind gives not_available, as if no suitable control were there. A locked
// control of the right kind is found, but the change is refused with failed and a notice for the
// user.
TEST(ContentControlUse, ValueCommandsOnTheWrongKindOrALockedControl) {
  struct Case {
    std::string kind_cmd;
    std::string use_cmd;
    JsonValue args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"developer.richText", "developer.toggleCheckBox", JsonValue::object(), "the selection isn't in a check box"},
      {"developer.checkBox", "developer.chooseItem", JsonValue{{"index", 0}},
       "the selection isn't in a combo box or drop-down list"},
      {"developer.dropDown", "developer.setDate", JsonValue{{"date", "2024-01-01"}},
       "the selection isn't in a date picker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use_cmd);
    auto s = with_new(c.kind_cmd);
    const auto r = run(*s, c.use_cmd, c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), SessionError::Kind::not_available);
    EXPECT_EQ(r.error().message(), c.message);
  }
  auto s = with_new("developer.checkBox");
  ASSERT_TRUE(run(*s, "developer.properties", JsonValue{{"lockEdit", true}}));
  const auto r = run(*s, "developer.toggleCheckBox");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), SessionError::Kind::failed);
  EXPECT_EQ(s->notice(), "The contents of this content control can't be edited.");
  EXPECT_EQ(marked(*s, 0), "x[\u2610]y");
}

// An explicit name is looked up in the whole body, while a position has to touch the control. The
// caret is moved to offset 0, outside the control, so that the lookups by name can't succeed
// through it.
TEST(ContentControlUse, FindingTheTarget) {
  auto s = session_with({"ab"});
  s->state().selection = Selection::collapsed_at(at(0, 1));
  ASSERT_TRUE(run(*s, "developer.checkBox", JsonValue{{"title", "Agree"}, {"tag", "agree"}}));
  s->state().selection = Selection::collapsed_at(at(0, 0));
  // By tag and by title, from anywhere.
  EXPECT_TRUE(run(*s, "developer.toggleCheckBox", JsonValue{{"control", "agree"}}));
  EXPECT_TRUE(run(*s, "developer.toggleCheckBox", JsonValue{{"control", "Agree"}}));
  auto r = run(*s, "developer.control", JsonValue{{"control", "nobody"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), SessionError::Kind::failed);
  EXPECT_EQ(r.error().message(), "no content control is called nobody");
  // Just before the start marker, just after the end marker, inside; not elsewhere.
  struct Case {
    std::uint64_t off;
    bool found;
  };
  // In this paragraph a is byte 0, the start marker 1 to 3, the symbol 4 to 6, the end marker 7 to
  // 9 and b byte 10. Offsets 1 and 10 touch the control from outside; 0 and 11 are one character
  // further away.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{4, true}, Case{7, true}, Case{10, true}, Case{11, false}}) {
    SCOPED_TRACE(c.off);
    r = run(*s, "developer.control", JsonValue{{"at", pos_to_json(at(0, c.off))}});
    EXPECT_EQ(r.has_value(), c.found);
    if (!c.found) EXPECT_EQ(r.error().message(), "the selection isn't in a content control");
  }
  // An "at" that is no position falls back to the caret.
  s->state().selection = Selection::collapsed_at(at(0, 4));
  EXPECT_TRUE(run(*s, "developer.control", JsonValue{{"at", "here"}}));
}

TEST(ContentControlUse, RemoveControl) {
  // A placeholder goes with the control; real content stays.
  auto s = with_new("developer.richText");
  auto r = run(*s, "developer.removeControl");
  ASSERT_TRUE(r);
  EXPECT_EQ(marked(*s, 0), "xy");
  // With the markers and the prompt gone, the caret lands between x and y.
  EXPECT_EQ(s->selection(), Selection::collapsed_at(at(0, 1)));

  auto w = session_with({"hello"});
  w->state().selection = {at(0, 1), at(0, 4)};
  ASSERT_TRUE(run(*w, "developer.richText"));
  ASSERT_TRUE(run(*w, "developer.removeControl"));
  EXPECT_EQ(marked(*w, 0), "hello");

  // A block control's paragraphs stay; a nested control inside stays.
  auto b = session_with({"ab", "cd"});
  b->state().selection = {at(0, 0), at(1, 2)};
  ASSERT_TRUE(run(*b, "developer.richText"));
  b->state().selection = Selection::collapsed_at(at(1, 1));
  ASSERT_TRUE(run(*b, "developer.checkBox"));
  // The position is in the first paragraph, outside the nested check box, so the outer control is
  // the one removed.
  ASSERT_TRUE(run(*b, "developer.removeControl", JsonValue{{"at", pos_to_json(at(0, 3))}}));
  EXPECT_EQ(marked(*b, 0), "ab");
  EXPECT_EQ(marked(*b, 1), "c[\u2610]d");

  // Delete-locked controls stay; content-locked ones can go.
  auto l = with_new("developer.checkBox");
  // The lock is then swapped on the same control, which shows that the refusal comes from
  // lockDelete and not from the kind.
  ASSERT_TRUE(run(*l, "developer.properties", JsonValue{{"lockDelete", true}}));
  r = run(*l, "developer.removeControl");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "This content control can't be deleted.");
  EXPECT_EQ(l->notice(), "This content control can't be deleted.");
  ASSERT_TRUE(run(*l, "developer.properties", JsonValue{{"lockDelete", false}, {"lockEdit", true}}));
  ASSERT_TRUE(run(*l, "developer.removeControl"));
  // The box's symbol stays behind as ordinary text.
  EXPECT_EQ(marked(*l, 0), "x\u2610y");
}

TEST(ContentControlUse, CheckBoxStateSurvivesDocxSaveAndReopen) {
  // Both states are saved, because a reader that always fell back to unchecked would pass with the
  // unchecked box alone.
  for (const bool toggles : {false, true}) {
    SCOPED_TRACE(toggles);
    auto s = with_new("developer.checkBox", JsonValue{{"tag", "ok"}});
    if (toggles) ASSERT_TRUE(run(*s, "developer.toggleCheckBox"));
    auto bytes = write_docx(s->document(), DocxKind::Docx);
    ASSERT_TRUE(bytes);
    auto back = open_docx(*bytes);
    ASSERT_TRUE(back);
    Session reopened(std::move(*back));
    const auto controls = reopened.document().story_controls(StoryRef::body());
    // The checks below index the first control, so the test must stop here if none was read back.
    ASSERT_EQ(controls.size(), 1u);
    const auto* box = std::get_if<ControlKind::CheckBox>(&controls[0].control.kind.v);
    ASSERT_NE(box, nullptr);
    // The flag and the symbol are checked separately: a file could keep the right text and lose
    // the state, or the other way round.
    EXPECT_EQ(box->checked, toggles);
    EXPECT_EQ(reopened.document().control_text(controls[0]), toggles ? "\u2612" : "\u2610");
    // And it toggles again after the reopen.
    auto r = run(reopened, "developer.toggleCheckBox", JsonValue{{"control", "ok"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (JsonValue{{"checked", !toggles}}));
  }
}

TEST(ContentControlUse, DateSurvivesDocxSaveAndReopen) {
  auto s = with_new("developer.datePicker", JsonValue{{"tag", "when"}});
  // The tag is used before the save and after it, so the lookup below also proves that the tag was
  // kept.
  ASSERT_TRUE(run(*s, "developer.setDate", JsonValue{{"date", "2024-03-05"}, {"control", "when"}}));
  auto bytes = write_docx(s->document(), DocxKind::Docx);
  ASSERT_TRUE(bytes);
  auto back = open_docx(*bytes);
  ASSERT_TRUE(back);
  Session reopened(std::move(*back));
  const auto d = run(reopened, "developer.control", JsonValue{{"control", "when"}});
  ASSERT_TRUE(d);
  // The date, its text and its format are three separate properties, and each has to come back. If
  // the format were lost, the text could still look right until the next date was set.
  EXPECT_EQ((*d)["date"], "2024-03-05");
  EXPECT_EQ((*d)["text"], "3/5/2024");
  EXPECT_EQ((*d)["format"], "M/d/yyyy");
}

}  // namespace
}  // namespace tavix::word
