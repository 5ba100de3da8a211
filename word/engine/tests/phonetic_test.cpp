/*
 * Runs the `format.phonetic` command through a real session and checks the reply, the paragraph
 * and the selection it leaves. The `Guide` fixture loads plain text, makes the first paragraph 12
 * pt and selects a range; `ok` and `fails` then send JSON arguments and hand back either the reply
 * or the error text. Offsets are UTF-8 byte offsets, and a guide stands in the text as one
 * three-byte marker with the base text kept in the object. Several tests therefore count on the
 * selection that one command leaves for the next.
 */
#include <gtest/gtest.h>

#include "word/engine/detail/phonetic.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;

// A session over one paragraph of 12 pt text, `from`..`to` selected.
struct Guide {
  Session s;
  // Without `to` the selection runs to the end of the first paragraph. The 12 pt size is set
  // explicitly because the expected default guide size of 6 is half of it.
  explicit Guide(std::string_view text, std::uint64_t from = 0, std::optional<std::uint64_t> to = std::nullopt) {
    s.load_document(Document::from_plain_text(text));
    auto p = s.state().document.paragraph_at_or_err(Pos::body_start_of_block(0, 0));
    EXPECT_TRUE(p);
    (*p)->format_range(0, (*p)->text.size(), [](CharProps& c) { c.size = 12.0f; });
    select(from, to.value_or((*p)->text.size()));
  }
  void select(std::uint64_t from, std::uint64_t to) {
    s.state().selection = Selection{Pos::body_start_of_block(0, from), Pos::body_start_of_block(0, to)};
  }
  const Paragraph& para() const { return *s.document().paragraph_at(Pos::body_start_of_block(0, 0)); }
  // Null when no object sits at `off`, so a test has to check the result before reading fields
  // from it.
  const InlineObject::Ruby* ruby(std::uint64_t off = 0) const {
    const InlineObject* o = para().object_at(off);
    return o ? o->as<InlineObject::Ruby>() : nullptr;
  }
  std::expected<JsonValue, SessionError> run(std::string_view args) { return s.execute("format.phonetic", J(args)); }
  // A failing command is recorded with its arguments and error, and an empty value is returned, so
  // the test goes on to its remaining checks.
  JsonValue ok(std::string_view args) {
    auto r = run(args);
    EXPECT_TRUE(r) << args << ": " << (r ? "" : r.error().display());
    return r ? *r : JsonValue();
  }
  // An unexpected success comes back as "(succeeded)", which matches none of the wanted messages
  // and so shows up plainly in the comparison.
  std::string fails(std::string_view args) {
    auto r = run(args);
    return r ? std::string("(succeeded)") : r.error().display();
  }
};

TEST(PhoneticGuide, NewGuideOverTheSelection) {
  // Bytes 0 to 6 cover exactly the two leading characters, three bytes each in UTF-8.
  Guide g("\u6F22\u5B57 text", 0, 6);
  const JsonValue v = g.ok(R"({"ruby": "  kan ji  "})");
  EXPECT_EQ(v, J(R"({"base": "\u6F22\u5B57", "ruby": "kan ji", "align": "center", "size": 6.0, "offset": 0.0,
                     "existing": true})"));
  const InlineObject::Ruby* r = g.ruby();
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(r->size, 6.0f);
  // With the 0.2 of raise per point of guide size tested further down, 10.8 is 9.6 for the 12 pt
  // base plus 0.2 * 6.
  EXPECT_FLOAT_EQ(r->raise, 10.8f);
  EXPECT_FLOAT_EQ(r->base_size, 12.0f);
  // The six base bytes are gone from the paragraph and the three-byte object marker U+FFFC stands
  // for them, which is why the selection below ends at 3.
  EXPECT_EQ(g.para().text, "\xEF\xBF\xBC text");
  EXPECT_EQ(g.s.selection(), (Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 3)}));
  EXPECT_EQ(g.para().char_props_at(3).size, 12.0f);  // the marker keeps the base text's look
  // One undo step takes it back.
  ASSERT_TRUE(g.s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(g.para().text, "\u6F22\u5B57 text");
}

TEST(PhoneticGuide, SizesAndOffsetsAreClamped) {
  Guide g("abc");
  // Both numbers lie far outside the accepted range: the size stops at 1584, and the large
  // negative offset cannot push the raise below 0.
  JsonValue v = g.ok(R"({"ruby": "x", "size": 3000, "offset": -5000, "align": "right"})");
  const InlineObject::Ruby* r = g.ruby();
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(r->size, 1584.0f);
  EXPECT_FLOAT_EQ(r->raise, 0.0f);
  EXPECT_EQ(r->align, RubyAlign::Right);
  // Changing only the size keeps the offset: the raise grows by a fifth of
  // the change.
  Guide h("abc");
  h.ok(R"({"ruby": "x", "offset": 2})");
  const float raise = h.ruby()->raise;
  // This finds the guide made by the call before because that call left its marker selected. The
  // size goes from the default 6 to 8, so the raise grows by 0.2 * 2 = 0.4.
  v = h.ok(R"({"ruby": "y", "size": 8})");
  EXPECT_FLOAT_EQ(h.ruby()->raise, raise + 0.2f * 2.0f);
  EXPECT_EQ(v["offset"], 2.0);
  EXPECT_EQ(v["ruby"], "y");
  EXPECT_EQ(v["size"], 8.0);
}

TEST(PhoneticGuide, WhichGuideTheSelectionDesignates) {
  Guide g("ab cd");
  g.select(0, 2);
  g.ok(R"({"ruby": "x"})");  // text now: marker, " cd"
  struct Case {
    std::uint64_t from, to;
    bool designated;
  };
  // The marker fills bytes 0 to 3. A caret at either edge or a selection of exactly the marker
  // designates the guide; a range that reaches byte 4 takes in the following space and does not.
  const Case cases[] = {{0, 0, true}, {3, 3, true}, {0, 3, true}, {4, 4, false}, {3, 4, false}, {0, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
    g.select(c.from, c.to);
    EXPECT_EQ(phonetic_guide_at_selection(g.s).has_value(), c.designated);
  }
  g.select(3, 3);
  // Empty arguments change nothing: they report the guide's state and ask for the dialog. The one
  // request counted below also shows that setting a guide earlier asked for none.
  const JsonValue state = g.ok("{}");
  EXPECT_EQ(state["existing"], true);
  EXPECT_EQ(state["base"], "ab");
  ASSERT_EQ(g.s.ui_requests().size(), 1u);
  EXPECT_EQ(g.s.ui_requests()[0], J(R"({"open": "phonetic"})"));
}

TEST(PhoneticGuide, RemovingAGuidePutsTheTextBack) {
  // A text of spaces is trimmed to nothing, so it must remove the guide just as null does.
  for (std::string_view removal : {R"({"ruby": null})", R"({"ruby": "   "})"}) {
    SCOPED_TRACE(removal);
    Guide g("ab cd");
    g.select(0, 2);
    g.ok(R"({"ruby": "x"})");
    // A caret in front of the marker is enough to remove the guide. Afterwards the restored text
    // is selected, 0 to 2, not just the caret position.
    g.select(0, 0);
    const JsonValue v = g.ok(removal);
    EXPECT_EQ(g.para().text, "ab cd");
    EXPECT_TRUE(g.para().objects.empty());
    EXPECT_EQ(g.s.selection(), (Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 2)}));
    EXPECT_EQ(v["existing"], false);
    EXPECT_EQ(v["base"], "ab");
  }
}

TEST(PhoneticGuide, Failures) {
  struct Case {
    std::string text;
    std::uint64_t from, to;
    std::string args, want;
  };
  // The rows pair a selection with arguments that must be refused. Removal needs an existing guide
  // even when text is selected, 256 characters is one over the limit, and alignment names are
  // case-sensitive.
  const Case cases[] = {
      {"abc", 1, 1, R"({"ruby": null})", "no phonetic guide at the selection"},
      {"abc", 0, 3, R"({"ruby": "  "})", "no phonetic guide at the selection"},
      {"abc", 1, 1, R"({"ruby": "x"})", "select the text, within one paragraph, to set a phonetic guide over"},
      {"a\tb", 0, 3, R"({"ruby": "x"})", "a phonetic guide goes over plain text (no objects, tabs or breaks)"},
      {std::string(256, 'a'), 0, 256, R"({"ruby": "x"})", "a phonetic guide covers at most 255 characters"},
      {"abc", 0, 3, R"({"ruby": 5})", "bad parameters: `ruby` must be a string or null"},
      {"abc", 0, 3, R"({"ruby": "x", "align": "Center"})", "bad parameters: unknown alignment `Center`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " over " + c.text);
    Guide g(c.text, c.from, c.to);
    EXPECT_EQ(g.fails(c.args), c.want);
    EXPECT_EQ(g.para().text, c.text);
    // A refused command must not leave an undo step that would undo nothing.
    EXPECT_TRUE(g.s.undo().empty());
  }
  // Across two paragraphs.
  Guide g("ab\ncd");
  // Set directly because `select` places both ends in the first paragraph.
  g.s.state().selection = Selection{Pos::body_start_of_block(0, 1), Pos::body_start_of_block(1, 1)};
  EXPECT_EQ(g.fails(R"({"ruby": "x"})"), "select the text, within one paragraph, to set a phonetic guide over");
  // Other types of align, size and offset count as not given.
  Guide h("abc");
  const JsonValue v = h.ok(R"({"ruby": "x", "align": 3, "size": "big", "offset": null})");
  EXPECT_EQ(v["align"], "center");
  EXPECT_EQ(v["size"], 6.0);
}

TEST(PhoneticGuide, GuideTextIsCleanedAndCut) {
  Guide g("abc");
  // The control character is dropped before the text is cut to 255. Cutting first would leave only
  // 254 of the letters.
  const std::string long_text = "\u0001" + std::string(300, 'r');
  g.ok(JsonValue{{"ruby", long_text}}.dump());
  ASSERT_NE(g.ruby(), nullptr);
  EXPECT_EQ(g.ruby()->ruby, std::string(255, 'r'));
  // The state without a guide: the selection's text, a half-size guide.
  Guide h("hello", 1, 4);
  const JsonValue state = h.ok("{}");
  EXPECT_EQ(state, J(R"({"base": "ell", "ruby": "", "align": "center", "size": 6.0, "offset": 0.0, "existing": false})"));
}

}  // namespace
}  // namespace tavix::word
