// Inserting content controls: ids, the inline and block modes, each kind's
// initial content, argument cleaning, locks and the nesting bound.
#include <gtest/gtest.h>

#include <algorithm>

#include "word/engine/detail/controls.h"
#include "word/engine/tests/content_control_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace controls_test;

// A new id starts at 1,000,000 plus the number of distinct ids in use, so the second control gets
// 1,000,001.
TEST(ContentControlInsert, IdsStartAtAMillionAndSkipTakenOnes) {
  auto s = session_with({""});
  ASSERT_TRUE(run(*s, "developer.richText"));
  EXPECT_EQ(control_no(*s, 0).id, 1'000'000);
  s->state().selection = Selection::collapsed_at(at(0, 0));
  ASSERT_TRUE(run(*s, "developer.plainText"));
  const auto ids = [&] {
    std::vector<std::int64_t> out;
    // A control without an id would show up as -1 and fail the comparison.
    for (const ControlRange& c : s->document().story_controls(StoryRef::body())) out.push_back(c.control.id.value_or(-1));
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{1'000'001, 1'000'000}));

  // Ids 5 and 7 taken: two distinct ids, so the next is 1,000,002.
  auto t = session_with({"ab"});
  // Offset 1 is filled before offset 0, so the second pair of markers does not shift the place of
  // the first.
  for (const auto& [off, id] : std::vector<std::pair<std::uint64_t, std::int64_t>>{{1, 5}, {0, 7}}) {
    ContentControl c = ContentControl::make(ControlKind{ControlKind::RichText{}});
    c.id = id;
    // The end marker goes in first. The start marker, put in at the same offset, then pushes it to
    // the right, which leaves them in the proper order.
    ASSERT_TRUE(t->state().document.insert_object(at(0, off), InlineObject::ControlEnd{}, CharProps{}));
    ASSERT_TRUE(t->state().document.insert_object(at(0, off), InlineObject::ControlStart{Boxed<ContentControl>::make(c)},
                                          CharProps{}));
  }
  // The caret goes to the end of the text, outside both controls, so the check box is the third
  // one listed.
  t->state().selection = Selection::collapsed_at(at(0, t->state().document.paragraph_at(at(0, 0))->text.size()));
  ASSERT_TRUE(run(*t, "developer.checkBox"));
  EXPECT_EQ(control_no(*t, 2).id, 1'000'002);
}

TEST(ContentControlInsert, CollapsedRichTextShowsThePlaceholder) {
  auto s = session_with({"ab"});
  s->state().selection = Selection::collapsed_at(at(0, 1));
  ASSERT_TRUE(run(*s, "developer.richText"));
  EXPECT_EQ(marked(*s, 0), "a[Type here.]b");
  const ContentControl c = control_no(*s);
  EXPECT_TRUE(c.showing_placeholder);
  EXPECT_FALSE(c.block);
  // The letter "a" takes one byte and the start marker three, so offset 4 is the beginning of the
  // placeholder.
  EXPECT_EQ(s->selection(), Selection::collapsed_at(at(0, 4)));
  const Paragraph* p = s->document().paragraph_at(at(0, 0));
  // Offset 5 lies within the placeholder and offset 0 on the "a" before it: the style covers the
  // prompt and does not spread to the text around it.
  EXPECT_EQ(p->char_props_at(5).style, "PlaceholderText");
  EXPECT_FALSE(p->char_props_at(0).style.has_value());
  // The runs refer to the style by its id, so the document must hold a style under that id.
  ASSERT_NE(s->document().styles->get("PlaceholderText"), nullptr);
  EXPECT_EQ(s->document().styles->get("PlaceholderText")->name, "Placeholder Text");
}

// Kind and selection together decide whether existing text is wrapped or replaced, and whether the
// control is inline or block. Rich text over a whole paragraph gives a block control, over a part
// an inline one. The table states both flags along with the text, since the text alone would not
// show them.
TEST(ContentControlInsert, ModesBySelectionAndKind) {
  struct Case {
    const char* what;
    std::string id;
    std::vector<std::string> paras;
    Selection sel;
    std::vector<std::string> want;  // the paragraphs afterwards
    bool block;
    bool placeholder;
  };
  // Rich text from the middle of "ab" to the middle of "cd" grows to both whole paragraphs. Plain
  // text cannot span them: the selected "b" and "c" are replaced, and the rest joins into one
  // paragraph. One selection runs backwards, from 3 to 1, and must act like 1 to 3. The picture
  // has no prompt text but still counts as showing its placeholder.
  const std::vector<Case> cases = {
      {"rich text, whole paragraph", "developer.richText", {"hello"}, {at(0, 0), at(0, 5)}, {"[hello]"}, true, false},
      {"rich text, part of a paragraph", "developer.richText", {"hello"}, {at(0, 1), at(0, 3)}, {"h[el]lo"}, false,
       false},
      {"plain text wraps a part", "developer.plainText", {"hello"}, {at(0, 3), at(0, 1)}, {"h[el]lo"}, false, false},
      {"rich text over two paragraphs", "developer.richText", {"ab", "cd"}, {at(0, 1), at(1, 1)}, {"[ab", "cd]"},
       true, false},
      {"plain text over two paragraphs", "developer.plainText", {"ab", "cd"}, {at(0, 1), at(1, 1)},
       {"a[Type here.]d"}, false, true},
      {"building block, empty paragraph", "developer.buildingBlock", {""}, {at(0, 0), at(0, 0)}, {"[Type here.]"},
       true, true},
      {"building block, non-empty paragraph", "developer.buildingBlock", {"xy"}, {at(0, 1), at(0, 1)}, {"[xy]"},
       true, false},
      {"check box replaces the selection", "developer.checkBox", {"hello"}, {at(0, 1), at(0, 4)}, {"h[\u2610]o"},
       false, false},
      {"drop-down over a part", "developer.dropDown", {"hello"}, {at(0, 1), at(0, 4)}, {"h[Pick an option.]o"},
       false, true},
      {"picture, collapsed", "developer.picture", {"ab"}, {at(0, 1), at(0, 1)}, {"a[]b"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = session_with(c.paras);
    s->state().selection = c.sel;
    ASSERT_TRUE(run(*s, c.id));
    std::vector<std::string> got;
    // Every paragraph of the body is collected, so a missing or extra one fails the comparison as
    // well.
    for (std::uint32_t i = 0; i < s->document().body.size(); ++i) got.push_back(marked(*s, i));
    EXPECT_EQ(got, c.want);
    const ContentControl cc = control_no(*s);
    EXPECT_EQ(cc.block, c.block);
    EXPECT_EQ(cc.showing_placeholder, c.placeholder);
  }
}

TEST(ContentControlInsert, WrappingSelectsTheContentAndBlockPutsTheCaretInside) {
  auto s = session_with({"hello"});
  s->state().selection = {at(0, 1), at(0, 3)};
  ASSERT_TRUE(run(*s, "developer.richText"));
  // The start marker shifts the wrapped text by three bytes, so the old range 1 to 3 becomes 4 to
  // 6 and still covers "el".
  EXPECT_EQ(s->selection(), (Selection{at(0, 4), at(0, 6)}));

  auto b = session_with({"hello"});
  b->state().selection = {at(0, 0), at(0, 5)};
  ASSERT_TRUE(run(*b, "developer.richText"));
  // A block control leaves a bare caret right behind its start marker, at offset 3, instead of
  // selecting the content.
  EXPECT_EQ(b->selection(), Selection::collapsed_at(at(0, 3)));
}

TEST(ContentControlInsert, RepeatingSectionInAnEmptyParagraph) {
  auto s = session_with({""});
  ASSERT_TRUE(run(*s, "developer.repeatingSection"));
  EXPECT_EQ(marked(*s, 0), "[[]]");
  // Two starts and two ends at three bytes each make 12, so the paragraph holds nothing else.
  EXPECT_EQ(s->document().paragraph_at(at(0, 0))->text.size(), 12u);
  auto all = s->document().story_controls(StoryRef::body());
  ASSERT_EQ(all.size(), 2u);
  // The story lists inner controls first. Sorting by level puts the section before its item, which
  // the checks below rely on.
  std::sort(all.begin(), all.end(), [](const ControlRange& a, const ControlRange& b) { return a.level < b.level; });
  EXPECT_TRUE(std::holds_alternative<ControlKind::RepeatingSection>(all[0].control.kind.v));
  EXPECT_TRUE(std::holds_alternative<ControlKind::RepeatingSectionItem>(all[1].control.kind.v));
  // The command creates both controls, and the item takes the id after the section's.
  EXPECT_EQ(*all[1].control.id, *all[0].control.id + 1);
  EXPECT_TRUE(all[0].control.block && all[1].control.block);
  EXPECT_FALSE(all[0].control.showing_placeholder);
  // Offset 6 is behind both start markers, so typing goes into the item.
  EXPECT_EQ(s->selection(), Selection::collapsed_at(at(0, 6)));
}

TEST(ContentControlInsert, KindArguments) {
  auto s = session_with({""});
  ASSERT_TRUE(run(*s, "developer.checkBox", JsonValue{{"checked", true}}));
  // The symbol shown has to agree with the stored state: U+2612 for checked, where a box made
  // without the argument shows U+2610.
  EXPECT_EQ(marked(*s, 0), "[\u2612]");
  auto box = std::get<ControlKind::CheckBox>(control_no(*s).kind.v);
  EXPECT_TRUE(box.checked);
  EXPECT_EQ(box.checked_char, U'\u2612');
  EXPECT_EQ(box.unchecked_char, U'\u2610');

  auto d = session_with({""});
  ASSERT_TRUE(run(*d, "developer.dropDown",
                  JsonValue::parse(R"({"items": ["A", {"display": "B", "value": "b"}, {"display": ""}, 5]})")));
  const auto drop = std::get<ControlKind::DropDown>(control_no(*d).kind.v);
  // A plain string serves as both display text and value. The entry with an empty display and the
  // number 5 are dropped without failing the call.
  EXPECT_EQ(drop.items, (std::vector<ListItem>{{"A", "A"}, {"B", "b"}}));

  struct DateCase {
    JsonValue args;
    std::string shown;
    std::string full_date;
    std::string format;
  };
  // Without a date the control shows its prompt and stores an empty one. A format of blanks falls
  // back to M/d/yyyy, and spaces around a date are trimmed. February 29 is accepted here because
  // 2024 is a leap year.
  const std::vector<DateCase> dates = {
      {JsonValue{{"date", "2024-02-29"}}, "[2/29/2024]", "2024-02-29T00:00:00Z", "M/d/yyyy"},
      {JsonValue::object(), "[Pick a date.]", "", "M/d/yyyy"},
      {JsonValue{{"format", "   "}}, "[Pick a date.]", "", "M/d/yyyy"},
      {JsonValue{{"format", "yyyy-MM-dd"}, {"date", " 2024-03-05 "}}, "[2024-03-05]", "2024-03-05T00:00:00Z",
       "yyyy-MM-dd"},
  };
  for (const DateCase& c : dates) {
    SCOPED_TRACE(c.args.dump());
    auto p = session_with({""});
    ASSERT_TRUE(run(*p, "developer.datePicker", c.args));
    EXPECT_EQ(marked(*p, 0), c.shown);
    const auto date = std::get<ControlKind::Date>(control_no(*p).kind.v);
    // The stored date has one fixed form, at midnight, however the format displays it.
    EXPECT_EQ(date.full_date, c.full_date);
    EXPECT_EQ(date.format, c.format);
    EXPECT_EQ(date.lid, "en-US");
    EXPECT_EQ(date.calendar, "gregorian");
    EXPECT_EQ(date.store_as, "dateTime");
  }
}

TEST(ContentControlInsert, BadDatesAndBadPlacesChangeNothing) {
  struct Case {
    std::string id;
    JsonValue args;
    SessionError::Kind kind;
    std::string message;
  };
  // Each date breaks a different rule: February 29 in a year that is not a leap year, a month 13,
  // a year 0, and month and day without leading zeros.
  const std::vector<Case> cases = {
      {"developer.datePicker", JsonValue{{"date", "2023-02-29"}}, SessionError::Kind::bad_params, "date: YYYY-MM-DD"},
      {"developer.datePicker", JsonValue{{"date", "2024-13-01"}}, SessionError::Kind::bad_params, "date: YYYY-MM-DD"},
      {"developer.datePicker", JsonValue{{"date", "0000-01-01"}}, SessionError::Kind::bad_params, "date: YYYY-MM-DD"},
      {"developer.datePicker", JsonValue{{"date", "2024-3-5"}}, SessionError::Kind::bad_params, "date: YYYY-MM-DD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto s = session_with({"ab"});
    const auto r = run(*s, c.id, c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), c.kind);
    EXPECT_EQ(r.error().message(), c.message);
    // The date is refused before anything is inserted, so no markers are left in the text.
    EXPECT_EQ(marked(*s, 0), "ab");
  }
  auto s = session_with({"ab"});
  // Index 7 points past the single paragraph of this document, so there is no place to insert at.
  s->state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {7}, 0});
  const auto r = run(*s, "developer.richText");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "no paragraph at the selection");
}

TEST(ContentControlInsert, TitleAndTagAreCleanedAndCut) {
  auto s = session_with({""});
  ASSERT_TRUE(run(*s, "developer.richText", JsonValue{{"title", "a\tb\nc\u0085d\uFFFCe"}, {"tag", std::string(1500, 'x')}}));
  // The tab, the line feed, U+0085 and U+FFFC are removed, not replaced by spaces. U+FFFC is also
  // the character that stands for objects in paragraph text.
  EXPECT_EQ(control_no(*s).title, "abcde");
  EXPECT_EQ(control_no(*s).tag, std::string(1024, 'x'));
  // Characters, not bytes, are counted.
  std::string wide;
  for (int i = 0; i < 1100; ++i) wide += "\u00e9";
  // 1100 characters are cut to 1024, and each "é" takes two bytes, which gives 2048. A limit
  // counted in bytes would have given 1024.
  EXPECT_EQ(clean_control_text(wide).size(), 2048u);
  // Wrong types are ignored.
  auto t = session_with({""});
  ASSERT_TRUE(run(*t, "developer.richText", JsonValue{{"title", 5}, {"tag", true}}));
  EXPECT_EQ(control_no(*t).title, "");
}

// Two of the four locks forbid editing the contents, and those must stop an insertion at a caret
// inside the control. A lock against deletion alone does not.
TEST(ContentControlInsert, LocksOfTheControlAroundTheCaret) {
  for (const auto& [lock, allowed] : std::vector<std::pair<ControlLock, bool>>{
           {ControlLock::ContentLocked, false},
           {ControlLock::SdtContentLocked, false},
           {ControlLock::SdtLocked, true},
           {ControlLock::Unlocked, true}}) {
    SCOPED_TRACE(static_cast<int>(lock));
    auto s = session_with({"abc"});
    s->state().selection = {at(0, 0), at(0, 3)};
    ASSERT_TRUE(run(*s, "developer.richText"));
    // The lock is set through two switches: both on gives SdtContentLocked, only the edit switch
    // gives ContentLocked, and only the delete switch gives SdtLocked.
    ASSERT_TRUE(run(*s, "developer.properties",
                    JsonValue{{"lockDelete", lock == ControlLock::SdtLocked || lock == ControlLock::SdtContentLocked},
                              {"lockEdit", lock == ControlLock::ContentLocked || lock == ControlLock::SdtContentLocked}}));
    // Three bytes of marker and the "a" put the caret at offset 4, inside the control and before
    // "bc".
    s->state().selection = Selection::collapsed_at(at(0, 4));
    const auto r = run(*s, "developer.checkBox");
    EXPECT_EQ(r.has_value(), allowed);
    if (!allowed) {
      EXPECT_EQ(r.error().message(), "The contents of this content control can't be edited.");
      // The refusal is also left as the session's notice, with the same wording as the error.
      EXPECT_EQ(s->notice(), "The contents of this content control can't be edited.");
      EXPECT_EQ(marked(*s, 0), "[abc]");
    } else {
      EXPECT_EQ(marked(*s, 0), "[a[\u2610]bc]");
    }
  }
}

TEST(ContentControlInsert, CaretBeforeABlockControlGoesInside) {
  auto s = session_with({"abc"});
  s->state().selection = {at(0, 0), at(0, 3)};
  ASSERT_TRUE(run(*s, "developer.richText"));
  // Offset 0 is in front of the start marker. The new control still lands inside the block
  // control, so the block control keeps enclosing its whole paragraph.
  s->state().selection = Selection::collapsed_at(at(0, 0));
  ASSERT_TRUE(run(*s, "developer.plainText"));
  EXPECT_EQ(marked(*s, 0), "[[Type here.]abc]");
  const auto all = s->document().story_controls(StoryRef::body());
  ASSERT_EQ(all.size(), 2u);
  // Inner controls are listed first.
  EXPECT_TRUE(std::holds_alternative<ControlKind::Text>(all[0].control.kind.v));
  // Levels count from 0 at the outermost control, so the plain text control inside it has level 1.
  EXPECT_EQ(all[0].level, 1u);
}

TEST(ContentControlInsert, NestingIsBounded) {
  auto s = session_with({""});
  // The selection is not touched between the calls: every insertion leaves the caret inside the
  // new control, so each pass goes one level deeper until the limit is reached.
  for (std::uint32_t i = 0; i < kMaxControlNesting; ++i) {
    ASSERT_TRUE(run(*s, "developer.plainText")) << i;
  }
  const std::string before = marked(*s, 0);
  const auto r = run(*s, "developer.plainText");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), kControlNestedTooDeep);
  // The refused call must not leave a lone marker behind or remove the placeholder at the caret.
  EXPECT_EQ(marked(*s, 0), before);
}

}  // namespace
}  // namespace tavix::word
