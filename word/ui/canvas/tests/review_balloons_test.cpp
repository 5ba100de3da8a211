// The markup column's queries and the gathering of balloons.
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/ui/canvas/review_balloons.h"

namespace tavix::word::ui {
namespace {

// The offset counts into the paragraph's text, so a result of text.find can be passed on
// unchanged; block 1 is the second paragraph.
Pos balloon_at(std::uint32_t block, std::uint64_t off) { return Pos::body_start_of_block(block, off); }

// Takes the place of the translation lookup that balloon_label and display_author call. The keys
// are the Italian source texts, and a key that is not listed comes back unchanged, so a new label
// shows up in Italian until it gets a row here.
std::string balloon_english(std::string_view italian) {
  if (italian == "Formattato") return "Formatted";
  if (italian == "Eliminato") return "Deleted";
  if (italian == "Spostato da") return "Moved from";
  if (italian == "Spostato a") return "Moved to";
  if (italian == "Autore") return "Author";
  return std::string(italian);
}

// ASSERT_TRUE returns only from this helper: after a failed selection the caller goes on, with the
// failure recorded.
void balloon_select(Session& s, const Pos& a, const Pos& b) {
  ASSERT_TRUE(s.execute("select.range", JsonValue{{"anchor", pos_to_json(a)}, {"focus", pos_to_json(b)}}));
}

// "alpha beta gamma": a comment with a reply on "alpha", "beta" made bold
// and "gamma" deleted with tracking on; a second paragraph moved in.
std::unique_ptr<Session> balloon_session() {
  Document doc = Document::from_plain_text("alpha beta gamma\nmoved");
  // The p.ins = 0 on the next line refers to this revision by its index, so it has to stay the
  // first in the list.
  doc.revisions.push_back(Revision{RevisionKind::insert, "Mo", "2026-01-01T00:00:00Z", std::string("move1")});
  EXPECT_TRUE(Block::make_private(doc.body[1]).para()->format_range(0, 5, [](CharProps& p) { p.ins = 0; }));
  auto s = std::make_unique<Session>(std::move(doc));
  s->set_user_name("Ann");
  // review.newComment is given only a text and comments on the current selection, so "alpha"
  // (offsets 0 to 5) must be selected first.
  balloon_select(*s, balloon_at(0, 0), balloon_at(0, 5));
  auto id = s->execute("review.newComment", JsonValue::parse(R"({"text": "look"})"));
  EXPECT_TRUE(id);
  EXPECT_TRUE(s->execute("review.reply", JsonValue{{"id", (*id)["id"]}, {"text", "ok"}}));
  // Tracking goes on before the bold and the deletion, because only then are they recorded as
  // revisions that the queries can find.
  EXPECT_TRUE(s->execute("review.trackChanges", JsonValue::parse(R"({"value": true})")));
  // Both offsets are looked up before the next command runs, so p is not read again once the
  // document changes. Bold leaves the text as it is, so the offset of "gamma" still holds for the
  // deletion.
  const Paragraph* p = s->document().paragraph_at(balloon_at(0, 0));
  const std::uint64_t beta = p->text.find("beta"), gamma = p->text.find("gamma");
  balloon_select(*s, balloon_at(0, beta), balloon_at(0, beta + 4));
  EXPECT_TRUE(s->execute("format.bold", JsonValue::object()));
  balloon_select(*s, balloon_at(0, gamma), balloon_at(0, gamma + 5));
  EXPECT_TRUE(s->execute("text.delete", JsonValue::object()));
  return s;
}

TEST(ReviewBalloons, QueriesOfTheChanges) {
  auto s = balloon_session();
  const auto formats = formatting_revisions(*s);
  ASSERT_EQ(formats.size(), 1u);
  EXPECT_EQ(formats[0].author, "Ann");
  EXPECT_FALSE(formats[0].changes.empty());
  const auto moves = move_revisions(*s);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].author, "Mo");
  // False stands for the receiving end of a move, the one gathered below as moved_to.
  EXPECT_FALSE(moves[0].source);
  EXPECT_EQ(moves[0].at, balloon_at(1, 0));
  const auto deletions = deletion_revisions(*s);
  ASSERT_EQ(deletions.size(), 1u);
  EXPECT_EQ(deletions[0].text, "gamma");
  EXPECT_EQ(deletions[0].author, "Ann");
}

TEST(ReviewBalloons, GatheredInTheirOrder) {
  auto s = balloon_session();
  // The arguments after the session are the floating mode, the one comment to show in that mode,
  // and whether deletions are wanted.
  const auto all = gather_balloons(*s, false, std::nullopt, true);
  std::vector<BalloonKind> kinds;
  for (const auto& e : all) kinds.push_back(e.kind);
  // The reply is shown in its parent's balloon: one comment balloon.
  EXPECT_EQ(kinds, (std::vector<BalloonKind>{BalloonKind::comment, BalloonKind::formatted, BalloonKind::moved_to,
                                             BalloonKind::deleted}));
  // rfind with position 0 tests for a prefix; the description of the change after the colon is
  // left open.
  EXPECT_EQ(balloon_label(all[1], balloon_english).rfind("Formatted: ", 0), 0u);
  EXPECT_EQ(balloon_label(all[2], balloon_english), "Moved to");
  EXPECT_EQ(balloon_label(all[3], balloon_english), "Deleted: gamma");
  // Deletions only when asked; comments, formatting and moves follow the markup options.
  EXPECT_EQ(gather_balloons(*s, false, std::nullopt, false).size(), 3u);
  ASSERT_TRUE(s->execute("review.trackingOptions",
                         JsonValue{{"comments", false}, {"formatting", false}, {"insertionsDeletions", false}}));
  EXPECT_TRUE(gather_balloons(*s, false, std::nullopt, true).size() == 1u);  // deletions as the caller decided
}

TEST(ReviewBalloons, FloatingModeShowsTheCurrentCommentOnly) {
  auto s = balloon_session();
  s->set_view_switch(&ViewState::show_markup, true);
  s->set_view_switch(&ViewState::comments_pane, false);  // a new comment opens the pane
  ASSERT_TRUE(s->execute("review.trackingOptions", JsonValue{{"commentDisplay", "selected"}}));
  // This is the case that holds. Each of the next three checks changes one condition of it: a
  // nonzero second argument, the flag set, the comments pane open.
  EXPECT_TRUE(floating_comment_mode(*s, 0, false));
  EXPECT_FALSE(floating_comment_mode(*s, 216, false));
  EXPECT_FALSE(floating_comment_mode(*s, 0, true));
  s->set_view_switch(&ViewState::comments_pane, true);
  EXPECT_FALSE(floating_comment_mode(*s, 0, false));
  s->set_view_switch(&ViewState::comments_pane, false);
  // The caret outside every comment: no balloon; inside: that comment's.
  s->set_selection(Selection::collapsed_at(balloon_at(1, 2)));
  auto none = current_balloon_comment(*s, std::nullopt);
  EXPECT_FALSE(none);
  // Of the session's four balloons, the comment drops out because none is current and the deletion
  // because the last argument is false, which leaves two.
  EXPECT_TRUE(gather_balloons(*s, true, none, false).size() == 2u);  // formatting and the move, no comment
  // Offset 3 lies inside "alpha", the range 0 to 5 that carries the comment.
  s->set_selection(Selection::collapsed_at(balloon_at(0, 3)));
  const auto current = current_balloon_comment(*s, std::nullopt);
  ASSERT_TRUE(current);
  const auto shown = gather_balloons(*s, true, current, false);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].kind, BalloonKind::comment);
  EXPECT_EQ(shown[0].comment, *current);
  EXPECT_EQ(current_balloon_comment(*s, 99u), 99u);  // the comment being edited wins
}

TEST(ReviewBalloons, DeletionsNeedTheRevisionBalloons) {
  auto s = balloon_session();
  s->set_view_switch(&ViewState::show_markup, true);
  s->set_view_switch(&ViewState::comments_pane, false);
  ASSERT_TRUE(s->execute("review.trackingOptions", JsonValue{{"balloons", "revisions"}}));
  EXPECT_TRUE(deletion_balloons_shown(*s, false));
  EXPECT_FALSE(deletion_balloons_shown(*s, true));
  ASSERT_TRUE(s->execute("review.trackingOptions", JsonValue{{"balloons", "commentsAndFormatting"}}));
  EXPECT_FALSE(deletion_balloons_shown(*s, false));
  // Back to the setting that showed the deletions, so that the last result can come from the Draft
  // view alone.
  ASSERT_TRUE(s->execute("review.trackingOptions", JsonValue{{"balloons", "revisions"}}));
  s->set_view_mode(ViewMode::Draft, false);
  EXPECT_FALSE(deletion_balloons_shown(*s, false));
}

TEST(ReviewBalloons, AuthorsAndLabels) {
  // An empty name is replaced by the callback's text for "Autore"; a name that is given is shown
  // as it stands.
  EXPECT_EQ(display_author("", balloon_english), "Author");
  EXPECT_EQ(display_author("Bea", balloon_english), "Bea");
  // Without a text or changes the label is the bare word, with no colon after it.
  BalloonEntry bare{BalloonKind::formatted, 0, "x", "", {}};
  EXPECT_EQ(balloon_label(bare, balloon_english), "Formatted");
  BalloonEntry from{BalloonKind::moved_from, 0, "x", "", {}};
  EXPECT_EQ(balloon_label(from, balloon_english), "Moved from");
}

}  // namespace
}  // namespace tavix::word::ui
