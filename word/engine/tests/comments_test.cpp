// Comments: creating, replying, editing, resolving, deleting with the
// replies, moving between them and listing them.
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/body_text.h"
#include "word/engine/tests/review_fixture.h"
#include "word/engine/tests/test_json.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {
namespace {

using test::at;

void caret(Session& s, const Pos& p) { test::select_between(s, p, p); }

using test::J;


// The ids of the comment markers of a paragraph, in text order, with 's' or 'e'.
std::string markers(const Session& s, std::uint32_t para) {
  std::string out;
  const Paragraph* p = s.document().paragraph_at(at(para, 0));
  for (const InlineObject& o : p->objects) {
    if (const auto* cs = o.as<InlineObject::CommentStart>()) out += "s" + std::to_string(cs->id);
    if (const auto* ce = o.as<InlineObject::CommentEnd>()) out += "e" + std::to_string(ce->id);
  }
  return out;
}

TEST(Comments, NewCommentAnchorsTheWordAtTheCaret) {
  Session s;
  test::type_paragraphs(s, {"alpha beta ", ""});
  caret(s, at(0, 8));
  auto r = s.execute("review.newComment", J(R"({"text":"check this"})"));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["id"], 0);
  EXPECT_TRUE(s.view().comments_pane);
  const Paragraph* p = s.document().paragraph_at(at(0, 0));
  // The word without its trailing space sits between the markers.
  EXPECT_EQ(p->text, "alpha \xEF\xBF\xBC" "beta\xEF\xBF\xBC ");
  auto list = s.execute("review.comments", JsonValue::object());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0]["text"], "check this");
  EXPECT_EQ((*list)[0]["author"], "Pennavelo User");
  EXPECT_EQ((*list)[0]["parent"], nullptr);
  EXPECT_EQ((*list)[0]["anchor"], pos_to_json(at(0, 6)));
  EXPECT_EQ(s.document().comments.find(0)->second.initials, "PU");
  // An empty paragraph gets two adjacent markers.
  caret(s, at(1, 0));
  ASSERT_TRUE(s.execute("review.newComment", JsonValue::object()));
  EXPECT_EQ(markers(s, 1), "s1e1");
  EXPECT_EQ(s.document().paragraph_at(at(1, 0))->text.size(), 6u);
}

// A selected word with the space after it (as a double click selects it)
// is commented without the space (issue 138); a selection of spaces only
// keeps them.
TEST(Comments, NewCommentOnASelectionLeavesItsTrailingSpaceOut) {
  struct Case {
    const char* name;
    std::uint64_t from, to;
    const char* text;
  };
  const Case cases[] = {
      {"word and its space", 6, 11, "alpha \xEF\xBF\xBC" "beta\xEF\xBF\xBC gamma"},
      {"backwards", 11, 6, "alpha \xEF\xBF\xBC" "beta\xEF\xBF\xBC gamma"},
      {"no space", 6, 10, "alpha \xEF\xBF\xBC" "beta\xEF\xBF\xBC gamma"},
      {"spaces only", 5, 6, "alpha\xEF\xBF\xBC \xEF\xBF\xBC" "beta gamma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    test::type_paragraphs(s, {"alpha beta gamma"});
    test::select_between(s, at(0, c.from), at(0, c.to));
    ASSERT_TRUE(s.execute("review.newComment", J(R"({"text":"x"})")));
    EXPECT_EQ(s.document().paragraph_at(at(0, 0))->text, c.text);
  }
}

TEST(Comments, IdsFollowTheLargestInUse) {
  Session s;
  test::type_paragraphs(s, {"one two three"});
  auto first = s.execute("review.newComment", J(R"({"text":"a"})"));
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["id"], 0);
  s.state().document.comments[1] = Comment{};
  s.state().document.comments[5] = Comment{};
  auto next = s.next_comment_id();
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, 6u);
  s.state().document.comments[UINT32_MAX] = Comment{};
  EXPECT_EQ(*s.next_comment_id(), 2u);
}

TEST(Comments, RepliesEditsAndResolution) {
  Session s;
  test::type_paragraphs(s, {"some text"});
  ASSERT_TRUE(s.execute("review.newComment", J(R"({"text":"first"})")));
  const std::size_t parts = s.document().parts.size();
  auto missing = s.execute("review.reply", J(R"({"id":7,"text":"x"})"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "no such comment");
  EXPECT_EQ(s.document().parts.size(), parts);
  struct Bad {
    std::string_view id, args, message;
  };
  const Bad bad[] = {
      {"review.reply", R"({"text":"x"})", "bad parameters: `id` required"},
      {"review.reply", R"({"id":0})", "bad parameters: `text` (string) is required"},
      {"review.editComment", R"({"id":4294967296,"text":"x"})", "bad parameters: `id` required"},
      {"review.editComment", R"({"id":9,"text":"x"})", "no such comment"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.args);
    auto r = s.execute(b.id, J(b.args));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), b.message);
  }
  auto reply = s.execute("review.reply", J(R"({"id":0,"text":"answer"})"));
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["id"], 1);
  EXPECT_EQ(s.document().comments.find(1)->second.parent, 0u);
  // Three lines with CR LF give three paragraphs; a final line feed an empty one.
  ASSERT_TRUE(s.execute("review.editComment", J(R"({"id":0,"text":"a\r\nb\r\nc"})")));
  const std::uint32_t body = s.document().comments.find(0)->second.part;
  EXPECT_EQ(s.document().story_text(StoryRef::of_part(body)), "a\nb\nc");
  EXPECT_EQ(s.document().story(StoryRef::of_part(body))->size(), 3u);
  ASSERT_TRUE(s.execute("review.editComment", J(R"({"id":0,"text":"a\n"})")));
  EXPECT_EQ(s.document().story(StoryRef::of_part(body))->size(), 2u);
  // Resolving twice without a value leaves it as it was.
  caret(s, at(0, 4));
  ASSERT_TRUE(s.execute("review.resolveComment", JsonValue::object()));
  EXPECT_TRUE(s.document().comments.find(0)->second.resolved);
  ASSERT_TRUE(s.execute("review.resolveComment", JsonValue::object()));
  EXPECT_FALSE(s.document().comments.find(0)->second.resolved);
  ASSERT_TRUE(s.execute("review.resolveComment", J(R"({"id":1,"value":true})")));
  EXPECT_TRUE(s.document().comments.find(1)->second.resolved);
  // Under read-only protection replies and edits are unavailable.
  s.state().document.settings.protection = "readOnly";
  auto refused = s.execute("review.reply", J(R"({"id":0,"text":"x"})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "not available: review.reply: the document is protected");
}

TEST(Comments, DeleteTakesTheRepliesAlong) {
  Session s;
  test::type_paragraphs(s, {"alpha beta gamma"});
  caret(s, at(0, 2));
  ASSERT_TRUE(s.execute("review.newComment", J(R"({"text":"c0"})")));
  caret(s, at(0, 14));
  ASSERT_TRUE(s.execute("review.newComment", J(R"({"text":"c1"})")));
  ASSERT_TRUE(s.execute("review.reply", J(R"({"id":0,"text":"r2"})")));
  ASSERT_TRUE(s.execute("review.reply", J(R"({"id":2,"text":"r3"})")));
  const std::size_t parts = s.document().parts.size();
  auto r = s.execute("review.deleteComment", J(R"({"id":0})"));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["deleted"], J("[0,2,3]"));
  EXPECT_EQ(markers(s, 0), "s1e1");
  EXPECT_EQ(s.document().comments.size(), 1u);
  EXPECT_EQ(s.document().parts.size(), parts - 3);
  // No comment marker in the caret's paragraph.
  ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  caret(s, at(1, 0));
  auto none = s.execute("review.deleteComment", JsonValue::object());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "no comment here");
  auto all = s.execute("review.deleteComment", J(R"({"all":true})"));
  ASSERT_TRUE(all);
  EXPECT_EQ((*all)["deleted"], J("[1]"));
  EXPECT_TRUE(s.document().comments.empty());
  EXPECT_EQ(s.document().paragraph_at(at(0, 0))->text, "alpha beta gamma");
}

TEST(Comments, NextPreviousAndTheCommentAtTheCaret) {
  Session s;
  test::type_paragraphs(s, {"one two three", "four"});
  // With no anchored comments the selection does not move.
  caret(s, at(0, 1));
  auto still = s.execute("review.nextComment", JsonValue::object());
  ASSERT_TRUE(still);
  EXPECT_EQ(s.selection().focus, at(0, 1));
  ASSERT_TRUE(s.execute("select.range", J(R"({"anchor":{"story":"body","path":[0],"off":0},
                                              "focus":{"story":"body","path":[0],"off":13}})")));
  ASSERT_TRUE(s.execute("review.newComment", J(R"({"text":"outer"})")));
  caret(s, at(0, 8));  // inside "two" (after the outer start marker)
  ASSERT_TRUE(s.execute("review.newComment", J(R"({"text":"inner"})")));
  caret(s, at(0, 11));  // inside "two", now after the inner start marker at 7
  EXPECT_EQ(s.open_comment_at_caret(), 1u);
  caret(s, at(1, 2));
  EXPECT_EQ(s.open_comment_at_caret(), std::nullopt);
  // Starts at 0 (comment 0) and 7 (comment 1); next from the end wraps.
  ASSERT_TRUE(s.execute("review.nextComment", JsonValue::object()));
  EXPECT_EQ(s.selection().focus, at(0, 0));
  ASSERT_TRUE(s.execute("review.nextComment", JsonValue::object()));
  EXPECT_EQ(s.selection().focus, at(0, 7));
  ASSERT_TRUE(s.execute("review.previousComment", JsonValue::object()));
  EXPECT_EQ(s.selection().focus, at(0, 0));
  ASSERT_TRUE(s.execute("review.previousComment", JsonValue::object()));
  EXPECT_EQ(s.selection().focus, at(0, 7));
}

TEST(Comments, CommentsOutsideTheBodyAreListedLastWithoutAnchor) {
  Session s;
  test::type_paragraphs(s, {"text"});
  ASSERT_TRUE(s.execute("review.newComment", J(R"({"text":"in body"})")));
  Comment loose;
  loose.author = "Other";
  s.state().document.comments[0].author = "Me";
  s.state().document.comments[9] = loose;
  // Comment 0 is anchored, so comment 9 (no marker) follows it.
  auto list = s.execute("review.comments", JsonValue::object());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]["id"], 0);
  EXPECT_EQ((*list)[1]["id"], 9);
  EXPECT_EQ((*list)[1]["anchor"], nullptr);
}

// A comment marked by its reference alone (no range start), as
// writer-features.docx holds one, is listed with its place and reached by
// Next Comment.
TEST(Comments, ACommentMarkedByItsReferenceAloneHasItsPlace) {
  Session s;
  ASSERT_TRUE(s.execute("file.open", JsonValue{{"path", std::string(TAVIX_DOCX_FIXTURES) + "/writer-features.docx"}}));
  auto list = s.execute("review.comments", JsonValue::object());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  ASSERT_TRUE((*list)[0]["anchor"].is_object()) << list->dump();
  caret(s, at(0, 0));
  ASSERT_TRUE(s.execute("review.nextComment", JsonValue::object()));
  EXPECT_NE(s.selection().focus, at(0, 0));
  EXPECT_EQ(s.comment_at_caret(), (*list)[0]["id"].get<std::uint32_t>());
}

}  // namespace
}  // namespace tavix::word
