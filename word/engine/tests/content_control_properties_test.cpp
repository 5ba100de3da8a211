// A content control's properties, its description and design mode.
#include <gtest/gtest.h>

#include <set>

#include "word/engine/tests/content_control_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace controls_test;

// Without a value the command flips design mode, so the first two replies must differ; with a
// value it sets it. Comparing the replies with each other avoids assuming which state a new
// session starts in.
TEST(ContentControlProperties, DesignModeFlipsOrIsSet) {
  auto s = session_with({""});
  const auto a = run(*s, "developer.designMode");
  const auto b = run(*s, "developer.designMode");
  ASSERT_TRUE(a && b);
  EXPECT_NE((*a)["designMode"], (*b)["designMode"]);
  // Two passes tell setting from flipping: if the value were ignored, one of the two replies would
  // be false.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(*run(*s, "developer.designMode", JsonValue{{"value", true}}), (JsonValue{{"designMode", true}}));
  EXPECT_TRUE(s->view().design_mode);
  // Design mode belongs to the view, so four runs of the command leave nothing to undo.
  EXPECT_EQ(s->undo_depth(), 0u);
}

// Both booleans are folded into one stored ControlLock. The steps run on the same control and
// build on each other: lockEdit after lockDelete gives SdtContentLocked, and clearing lockDelete
// then leaves ContentLocked. Reordering the table changes the expected values.
TEST(ContentControlProperties, LockSteps) {
  auto s = with_new("developer.plainText");
  struct Step {
    JsonValue args;
    ControlLock want;
  };
  // The last step passes a string where a boolean belongs: the command still succeeds and the lock
  // stays as it was. The middle steps also show that a locked control accepts changes to its
  // properties.
  const std::vector<Step> steps = {
      {JsonValue{{"lockDelete", true}}, ControlLock::SdtLocked},
      {JsonValue{{"lockEdit", true}}, ControlLock::SdtContentLocked},
      {JsonValue{{"lockDelete", false}}, ControlLock::ContentLocked},
      {JsonValue{{"lockEdit", false}}, ControlLock::Unlocked},
      {JsonValue{{"lockEdit", "yes"}}, ControlLock::Unlocked},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.args.dump());
    const auto r = run(*s, "developer.properties", st.args);
    ASSERT_TRUE(r);
    EXPECT_EQ(control_no(*s).lock, st.want);
    // The expected reply is derived from the lock: SdtContentLocked sets both flags, SdtLocked and
    // ContentLocked one each, Unlocked neither.
    const bool del = st.want == ControlLock::SdtLocked || st.want == ControlLock::SdtContentLocked;
    const bool edit = st.want == ControlLock::ContentLocked || st.want == ControlLock::SdtContentLocked;
    EXPECT_EQ((*r)["lockDelete"], del);
    EXPECT_EQ((*r)["lockEdit"], edit);
  }
}

TEST(ContentControlProperties, PlaceholderText) {
  auto s = with_new("developer.richText");
  // A new control still shows its prompt, so a new placeholder replaces the visible text as well
  // as the stored one.
  auto r = run(*s, "developer.properties", JsonValue{{"placeholder", "Name"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(marked(*s, 0), "x[Name]y");
  EXPECT_EQ((*r)["placeholder"], "Name");
  // The prompt doesn't count as content: text is empty although the paragraph holds Name between
  // the markers.
  EXPECT_EQ((*r)["text"], "");
  EXPECT_EQ((*r)["showingPlaceholder"], true);
  // Offsets count bytes: x is byte 0, the start marker takes 1 to 3 and the prompt starts at 4, so
  // 5 falls inside it.
  EXPECT_EQ(s->document().paragraph_at(at(0, 0))->char_props_at(5).style, "PlaceholderText");
  // Blank placeholders are ignored.
  ASSERT_TRUE(run(*s, "developer.properties", JsonValue{{"placeholder", " \t "}}));
  EXPECT_EQ(control_no(*s).placeholder_text, "Name");

  // With real content only the stored text changes.
  auto w = session_with({"hello"});
  // Offsets 1 to 4 of hello cover ell, which the new control wraps, so it has real content and no
  // prompt on show.
  w->state().selection = {at(0, 1), at(0, 4)};
  ASSERT_TRUE(run(*w, "developer.plainText"));
  r = run(*w, "developer.properties", JsonValue{{"placeholder", "Name"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(marked(*w, 0), "h[ell]o");
  EXPECT_EQ((*r)["text"], "ell");
  EXPECT_EQ(control_no(*w).placeholder_text, "Name");
}

TEST(ContentControlProperties, CheckBoxSymbols) {
  // Starting checked puts the checked symbol on show, so a new checkedSymbol is visible at once
  // and a new uncheckedSymbol is not.
  auto s = with_new("developer.checkBox", JsonValue{{"checked", true}});
  struct Step {
    JsonValue args;
    std::string shown;
  };
  // Two characters, a tab and U+FFFC (Unicode's object replacement character) are each passed over
  // without an error, so X stays. The title step shows that an unrelated property leaves the
  // content alone.
  const std::vector<Step> steps = {
      {JsonValue{{"checkedSymbol", "X"}}, "x[X]y"},
      {JsonValue{{"checkedSymbol", "XY"}}, "x[X]y"},
      {JsonValue{{"checkedSymbol", "\t"}}, "x[X]y"},
      {JsonValue{{"checkedSymbol", "\uFFFC"}}, "x[X]y"},
      {JsonValue{{"title", "T"}}, "x[X]y"},
      {JsonValue{{"uncheckedSymbol", "o"}}, "x[X]y"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.args.dump());
    const auto r = run(*s, "developer.properties", st.args);
    ASSERT_TRUE(r);
    EXPECT_EQ(marked(*s, 0), st.shown);
  }
  // The toggle brings out the unchecked symbol stored by the last step, which had no visible
  // effect until now.
  const auto r = run(*s, "developer.toggleCheckBox");
  ASSERT_TRUE(r);
  EXPECT_EQ(marked(*s, 0), "x[o]y");
  const auto d = run(*s, "developer.control");
  EXPECT_EQ((*d)["checkedSymbol"], "X");
  EXPECT_EQ((*d)["uncheckedSymbol"], "o");
  EXPECT_EQ((*d)["checked"], false);
  EXPECT_EQ((*d)["title"], "T");
}

TEST(ContentControlProperties, DateFormat) {
  auto s = with_new("developer.datePicker", JsonValue{{"date", "2024-03-05"}});
  auto r = run(*s, "developer.properties", JsonValue{{"format", "d MMMM yyyy"}});
  ASSERT_TRUE(r);
  // The shown text is redone in the new format, while the reply keeps the date itself as
  // YYYY-MM-DD.
  EXPECT_EQ(marked(*s, 0), "x[5 March 2024]y");
  EXPECT_EQ((*r)["format"], "d MMMM yyyy");
  EXPECT_EQ((*r)["date"], "2024-03-05");
  // Still showing "Pick a date.": only the format changes.
  auto p = with_new("developer.datePicker");
  r = run(*p, "developer.properties", JsonValue{{"format", "d MMMM yyyy"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(marked(*p, 0), "x[Pick a date.]y");
  EXPECT_EQ((*r)["format"], "d MMMM yyyy");
  EXPECT_EQ((*r)["date"], "");
}

TEST(ContentControlProperties, ListItemsReplaceTheListOnly) {
  auto s = with_new("developer.dropDown", JsonValue{{"items", JsonValue::array({"A", "B"})}});
  // The index counts from 0, so 1 picks B.
  ASSERT_TRUE(run(*s, "developer.chooseItem", JsonValue{{"index", 1}}));
  const auto r = run(*s, "developer.properties", JsonValue{{"items", JsonValue::array({"C"})}});
  ASSERT_TRUE(r);
  // B is no longer in the list, yet the shown text and the recorded value both keep it: new items
  // don't cancel an earlier choice.
  EXPECT_EQ(marked(*s, 0), "x[B]y");
  EXPECT_EQ((*r)["items"], JsonValue::parse(R"([{"display": "C", "value": "C"}])"));
  EXPECT_EQ((*r)["value"], "B");
}

// An item given with an empty value is described with its display text as
// the value (the value the control records when the item is chosen).
TEST(ContentControlProperties, AnItemWithAnEmptyValueIsDescribedByItsDisplayText) {
  auto s = with_new("developer.comboBox", JsonValue{{"items", JsonValue::array({"A"})}});
  // A bare string stands for an item whose display and value are the same, so D comes back as a
  // full object.
  const auto r = run(*s, "developer.properties",
                     JsonValue{{"items", JsonValue::parse(R"([{"display": "C", "value": ""}, "D"])")}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["items"], JsonValue::parse(R"([{"display": "C", "value": "C"}, {"display": "D", "value": "D"}])"));
}

// Whole key sets are compared, so a missing key and an extra one both fail. A key added to the
// description must also go into common, or into own_keys of the kinds that carry it.
TEST(ContentControlProperties, DescriptionKeysByKind) {
  struct Case {
    std::string id;
    std::string type;
    std::vector<std::string> own_keys;
  };
  const std::vector<Case> cases = {
      {"developer.richText", "richText", {}},
      {"developer.plainText", "plainText", {"multiLine"}},
      {"developer.checkBox", "checkBox", {"checked", "checkedSymbol", "uncheckedSymbol"}},
      {"developer.comboBox", "comboBox", {"items", "value"}},
      {"developer.dropDown", "dropDown", {"items", "value"}},
      {"developer.datePicker", "date", {"date", "format"}},
      {"developer.picture", "picture", {}},
      {"developer.buildingBlock", "buildingBlock", {}},
      {"developer.repeatingSection", "repeatingSection", {}},
  };
  const std::vector<std::string> common = {"type", "title", "tag", "id", "lockDelete", "lockEdit", "temporary",
                                           "block", "showingPlaceholder", "placeholder", "text", "start", "end"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // With a session per case the control is the first one made there, which lets the id below be
    // one fixed number.
    auto s = session_with({""});
    ASSERT_TRUE(run(*s, c.id, JsonValue{{"title", "T"}, {"tag", "g"}}));
    // Looking the control up by its tag keeps the result independent of where the insertion left
    // the caret.
    const auto d = run(*s, "developer.control", JsonValue{{"control", "g"}});
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)["type"], c.type);
    std::set<std::string> want(common.begin(), common.end());
    want.insert(c.own_keys.begin(), c.own_keys.end());
    std::set<std::string> got;
    for (const auto& [k, v] : d->items()) got.insert(k);
    EXPECT_EQ(got, want);
    EXPECT_EQ((*d)["id"], 1'000'000);
    EXPECT_EQ((*d)["start"], pos_to_json(at(0, 0)));
  }
}

TEST(ContentControlProperties, TemporaryAndMultiLine) {
  auto s = with_new("developer.plainText");
  // Both properties go in one call, and neither may crowd out the other.
  const auto r = run(*s, "developer.properties", JsonValue{{"temporary", true}, {"multiLine", true}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["temporary"], true);
  EXPECT_EQ((*r)["multiLine"], true);
  EXPECT_TRUE(control_no(*s).temporary);
}

}  // namespace
}  // namespace tavix::word
