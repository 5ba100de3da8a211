/*
 * Drives the AutoCorrect options command, `tools_autocorrect`, with JSON arguments and checks both
 * the state it answers with and what it stores. `options()` is for calls that must succeed and
 * passes on that state, `failure()` turns a refusal into its message, and `entry()` looks up one
 * replacement in the state. Two views are compared: the answer, where built-in and user items
 * stand in one list, and `s.autocorrect()`, which holds the user's own additions and deletions.
 * Calls on one Session build on each other, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/tools_front.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;

// A refusal is recorded with its arguments but does not stop the test; the caller then gets a
// default JsonValue to go on with.
JsonValue options(Session& s, std::string_view args) {
  auto r = tools_autocorrect(s, J(args));
  EXPECT_TRUE(r) << args << ": " << (r ? "" : r.error().display());
  return r ? *r : JsonValue();
}

// An unexpected success comes back as "(succeeded)", which equals none of the expected messages,
// so the comparison fails with readable text.
std::string failure(Session& s, std::string_view args) {
  auto r = tools_autocorrect(s, J(args));
  return r ? std::string("(succeeded)") : r.error().display();
}

// The result points into `state`, so it must not be used after that value is reassigned or
// destroyed.
const JsonValue* entry(const JsonValue& state, std::string_view from) {
  for (const JsonValue& e : state["entries"]) {
    if (e["from"] == from) return &e;
  }
  return nullptr;
}

TEST(AutoCorrectOptions, FullStateOfANewSession) {
  Session s;
  const JsonValue v = options(s, "{}");
  for (std::string_view k : {"enabled", "replaceText", "twoInitialCaps", "capSentences", "capCells", "capDays",
                             "capsLock", "smartQuotes", "fractions", "ordinals", "dashes", "links", "bullets",
                             "numbering", "borderLines", "autoAddFirstLetter", "autoAddInitialCaps"}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(v[std::string(k)], true);
  }
  ASSERT_EQ(v["entries"].size(), 42u);
  for (const JsonValue& e : v["entries"]) EXPECT_EQ(e["builtIn"], true);
  // Sorted by the lower-cased from, ties by bytes.
  EXPECT_EQ(v["entries"][0]["from"], "(c)");
  EXPECT_EQ(v["user"], JsonValue::array());
  ASSERT_EQ(v["exceptions"].size(), 24u);
  EXPECT_EQ(v["exceptions"].front(), "a.m.");
  EXPECT_EQ(v["exceptions"].back(), "vs.");
  EXPECT_EQ(v["initialCapsExceptions"],
            J(R"(["CDs", "IDs", "PCs", "TVs", "DJs", "GBs", "KBs", "MBs", "TBs", "VMs"])"));
  EXPECT_TRUE(s.ui_requests().empty());
}

TEST(AutoCorrectOptions, AddReplaceAndDeleteEntries) {
  Session s;
  JsonValue v = options(s, R"({"add": {"from": "teh", "to": "ten"}})");
  ASSERT_NE(entry(v, "teh"), nullptr);
  EXPECT_EQ((*entry(v, "teh"))["to"], "ten");
  EXPECT_EQ((*entry(v, "teh"))["builtIn"], false);
  EXPECT_EQ(v["user"], J(R"([["teh", "ten"]])"));
  // "teh" is also a built-in entry, so the user's one takes its place in the list: still 42, not
  // 43.
  EXPECT_EQ(v["entries"].size(), 42u);

  Session t;
  // The first delete hides the built-in entry; the second finds nothing left to delete and is
  // refused.
  options(t, R"({"delete": "teh"})");
  EXPECT_EQ(failure(t, R"({"delete": "teh"})"), "bad parameters: no AutoCorrect entry \"teh\"");
  v = options(t, R"({"add": {"from": "teh", "to": "the"}})");
  ASSERT_NE(entry(v, "teh"), nullptr);
  EXPECT_EQ((*entry(v, "teh"))["builtIn"], false);
  // Adding the entry also takes "teh" off the deleted list.
  EXPECT_TRUE(t.autocorrect().deleted.empty());
  // Deleting the user's entry of a built-in from hides the built-in too.
  v = options(t, R"({"delete": "teh"})");
  EXPECT_EQ(entry(v, "teh"), nullptr);
  EXPECT_EQ(failure(t, R"({"delete": "a\"b\\c"})"), R"(bad parameters: no AutoCorrect entry "a\"b\\c")");
}

TEST(AutoCorrectOptions, EntryLimits) {
  Session s;
  const std::string limits = "bad parameters: an entry replaces 1\u2013255 characters (one line) with at most 2000";
  // The long inputs are one past each limit, 256 and 2001 characters. A `from` of blanks counts as
  // empty, and a line break is refused on either side.
  expect_results<std::string, std::string>([&](const std::string& args) { return failure(s, args); }, {
      {R"({"add": {"from": "   ", "to": "x"}})", limits},
      {R"({"add": {"from": "a\nb", "to": "x"}})", limits},
      {R"({"add": {"from": "ab", "to": "x\ry"}})", limits},
      {R"({"add": {"from": ")" + std::string(256, 'a') + R"(", "to": "x"}})", limits},
      {R"({"add": {"from": "ab", "to": ")" + std::string(2001, 'x') + R"("}})", limits},
      {R"({"add": {"from": "ab"}})", R"(bad parameters: `add` is {"from": string, "to": string})"},
      {R"({"add": "ab"})", R"(bad parameters: `add` is {"from": string, "to": string})"},
  });
  // Exactly 255 characters pass, and so does an empty `to`. The size of 1 also shows that the
  // refused calls above stored nothing.
  options(s, R"({"add": {"from": ")" + std::string(255, 'a') + R"(", "to": ""}})");
  EXPECT_EQ(s.autocorrect().entries.size(), 1u);
}

TEST(AutoCorrectOptions, TooManyEntries) {
  Session s;
  // Filled directly in the state, which skips the command's checks and reaches the limit of 10000
  // quickly.
  for (int i = 0; i < 10000; ++i) s.state().autocorrect.entries.emplace_back("w" + std::to_string(i), "x");
  EXPECT_EQ(failure(s, R"({"add": {"from": "new", "to": "x"}})"), "bad parameters: too many AutoCorrect entries");
  // Replacing an entry adds none, so it works even at the limit. The new pair goes to the end:
  // "w5" moves from index 5 to the back.
  options(s, R"({"add": {"from": "w5", "to": "y"}})");
  EXPECT_EQ(s.autocorrect().entries.size(), 10000u);
  EXPECT_EQ(s.autocorrect().entries.back(), (std::pair<std::string, std::string>{"w5", "y"}));
}

TEST(AutoCorrectOptions, FirstLetterExceptions) {
  Session s;
  JsonValue v = options(s, R"({"deleteException": "e.g."})");
  EXPECT_EQ(std::count(v["exceptions"].begin(), v["exceptions"].end(), "e.g."), 0);
  // The input is trimmed and lower-cased, so " E.G. " restores the removed built-in "e.g." and the
  // user's own list stays empty.
  v = options(s, R"({"addException": " E.G. "})");
  EXPECT_EQ(std::count(v["exceptions"].begin(), v["exceptions"].end(), "e.g."), 1);
  EXPECT_TRUE(s.autocorrect().exceptions.empty());

  options(s, R"({"deleteException": "approx."})");
  v = options(s, R"({"addException": " Approx. "})");
  EXPECT_TRUE(s.autocorrect().exceptions.empty());
  EXPECT_EQ(std::count(v["exceptions"].begin(), v["exceptions"].end(), "approx."), 1);

  v = options(s, R"({"addException": "Abbr."})");
  EXPECT_EQ(s.autocorrect().exceptions, std::vector<std::string>{"abbr."});
  // The 24 built-in exceptions plus "abbr.".
  EXPECT_EQ(v["exceptions"].size(), 25u);
  EXPECT_EQ(failure(s, R"({"addException": "two words"})"),
            R"(bad parameters: an exception is one abbreviation, like "approx.")");
  EXPECT_EQ(failure(s, R"({"addException": "   "})"),
            R"(bad parameters: an exception is one abbreviation, like "approx.")");
}

TEST(AutoCorrectOptions, InitialCapsExceptions) {
  Session s;
  JsonValue v = options(s, R"({"addInitialCapsException": "IDs"})");
  EXPECT_EQ(v["initialCapsExceptions"].size(), 10u);
  // Deleting a built-in one succeeds but the list keeps its ten items, unlike the first-letter
  // exceptions, where a built-in can be removed.
  v = options(s, R"({"deleteInitialCapsException": "IDs"})");
  EXPECT_EQ(v["initialCapsExceptions"].size(), 10u);
  // Trimmed, but the case is kept, as the capitals are what the exception is about.
  v = options(s, R"({"addInitialCapsException": " PDFs "})");
  EXPECT_EQ(v["initialCapsExceptions"].back(), "PDFs");
  v = options(s, R"({"deleteInitialCapsException": "PDFs"})");
  EXPECT_EQ(v["initialCapsExceptions"].size(), 10u);
  EXPECT_EQ(failure(s, R"({"addInitialCapsException": "a b"})"),
            R"(bad parameters: an INitial CAps exception is one word, like "IDs")");
}

TEST(AutoCorrectOptions, SwitchesTakeOnlyBooleansAndEarlierStepsStay) {
  Session s;
  // A value that is not a boolean is passed over without an error, and the switch keeps its
  // setting.
  EXPECT_EQ(options(s, R"({"capSentences": "no"})")["capSentences"], true);
  EXPECT_EQ(options(s, R"({"capSentences": false})")["capSentences"], false);
  EXPECT_FALSE(s.autocorrect().cap_sentences);
  // The switch and the addition made before the failing step stay.
  EXPECT_NE(failure(s, R"({"links": false, "add": {"from": "zz", "to": "z"}, "delete": "nothing"})"), "(succeeded)");
  EXPECT_FALSE(s.autocorrect().links);
  EXPECT_EQ(s.autocorrect().entries.size(), 1u);
}

}  // namespace
}  // namespace tavix::word
