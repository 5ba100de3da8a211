// The comments section of HTML, Markdown and plain-text exports: threads,
// anchors, limits and the three forms.
#include <gtest/gtest.h>

#include "word/formats/comments/comments_section.h"
#include "word/formats/entry_points.h"

namespace tavix::formats {
namespace {

using word::Block;
using word::InlineObject;

// A document with one paragraph per given string, to which tests add comments and then the markers
// of their ranges. A marker takes up three bytes in the paragraph's text, so each insertion shifts
// the offsets behind it. The tests therefore insert from the end of a paragraph backwards, or add
// the shift by hand.
struct Doc {
  word::Document doc;

  explicit Doc(const std::vector<std::string>& paragraphs) {
    doc.body = word::StoryBlocks{};
    for (const auto& t : paragraphs) doc.body.push_back(Block::shared(word::Paragraph::from_text(t, {})));
  }
  // Adds a comment whose text is a part of its own in the document, tied to it by the part id.
  // Without markers from start() and end() the comment has no range; with a parent it is a reply.
  void comment(std::uint32_t id, std::string author, std::string text = "nota",
               std::optional<std::uint32_t> parent = std::nullopt) {
    word::Comment c;
    c.author = std::move(author);
    c.parent = parent;
    c.part = doc.add_part_id(word::PartKind::comment, word::BlockList{Block::shared(word::Paragraph::from_text(text, {}))});
    doc.comments[id] = c;
  }
  void start(std::uint32_t block, std::size_t off, std::uint32_t id) {
    // The body holds shared blocks, so the block is made private before its paragraph changes. A
    // failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(Block::make_private(doc.body[block]).para()->insert_object(off, InlineObject(InlineObject::CommentStart{id}), {}));
  }
  void end(std::uint32_t block, std::size_t off, std::uint32_t id) {
    ASSERT_TRUE(Block::make_private(doc.body[block]).para()->insert_object(off, InlineObject(InlineObject::CommentEnd{id}), {}));
  }
};

TEST(CommentsSection, AnchorsThreadsAndOrder) {
  Doc d({"Primo  paragrafo\tqui", "secondo"});
  d.comment(1, "  Ada  ", "testo\n\nlungo   qui");
  d.comment(2, " ", "dentro");
  d.comment(3, "Bo", "senza intervallo");
  d.comment(4, "Cy", "risposta", 1);
  d.comment(5, "Di", "risposta alla risposta", 4);
  // Comment 2 nested inside comment 1, which runs into the next paragraph.
  d.end(1, 3, 1);             // "sec|ondo"
  d.start(0, 0, 1);           // "|Primo"
  // In the plain text "paragrafo" spans bytes 7 to 16; the three bytes of comment 1's start marker
  // make that 10 to 19. The end goes in first, so that the start at 10 does not move it.
  d.end(0, 19, 2);            // before "\tqui" (offsets shifted by the first marker)
  d.start(0, 10, 2);          // before "paragrafo"
  const auto entries = collect_comments(d.doc);
  // Five comments give three entries, because 4 and 5 are replies.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].author, "Ada");
  // Runs of spaces, the tab and the step to the next paragraph each become one space.
  EXPECT_EQ(entries[0].anchor, "Primo paragrafo qui sec");
  EXPECT_EQ(entries[0].text, "testo lungo qui");
  // Replies are flattened: comment 5 answers 4, which answers 1, so both stand under comment 1 in
  // order.
  EXPECT_EQ(entries[0].replies, (std::vector<CommentReply>{{"Cy", "risposta"}, {"Di", "risposta alla risposta"}}));
  // An author of blanks only is replaced by a default name.
  EXPECT_EQ(entries[1].author, "Author");
  EXPECT_EQ(entries[1].anchor, "paragrafo");  // a range nested in another gathers its own text
  EXPECT_EQ(entries[2].author, "Bo");
  EXPECT_EQ(entries[2].anchor, "");  // no range: listed last, without an anchor
}

TEST(CommentsSection, ReplyEntriesSkipIdsWithoutAComment) {
  Doc d({"testo"});
  d.comment(9, "  ", "una   risposta ");
  EXPECT_TRUE(comment_reply_entries(nullptr, d.doc).empty());
  const std::vector<std::uint32_t> ids{7, 9};
  // Id 7 has no comment and is passed over; id 9 gets the default author and collapsed spaces.
  EXPECT_EQ(comment_reply_entries(&ids, d.doc), (std::vector<CommentReply>{{"Author", "una risposta"}}));
}

TEST(CommentsSection, LimitsOnAnchorsRangesThreadsAndReplies) {
  Doc d({std::string(250, 'x')});
  d.comment(1, "A");
  d.end(0, 250, 1);
  d.start(0, 0, 1);
  auto entries = collect_comments(d.doc);
  ASSERT_EQ(entries.size(), 1u);
  // The anchor is cut to 200 characters, and the ellipsis comes on top of them.
  EXPECT_EQ(entries[0].anchor, std::string(200, 'x') + "…");

  // 65 ranges open at once: the 65th is listed in its place without an anchor.
  Doc open({"abc"});
  for (std::uint32_t id = 1; id <= 65; ++id) open.comment(id, "A");
  // Each start goes in at offset 0, so counting down leaves the marker of id 1 first in the text.
  // No range is ever closed, yet the anchors run to the end of the text.
  for (std::uint32_t id = 65; id >= 1; --id) open.start(0, 0, id);
  entries = collect_comments(open.doc);
  ASSERT_EQ(entries.size(), 65u);
  EXPECT_EQ(entries[0].anchor, "abc");
  EXPECT_EQ(entries[63].anchor, "abc");
  EXPECT_EQ(entries[64].anchor, "");

  Doc many({"x"});
  for (std::uint32_t id = 1; id <= 5'001; ++id) many.comment(id, "A");
  EXPECT_EQ(collect_comments(many.doc).size(), 5'000u);

  Doc thread({"x"});
  thread.comment(1, "A");
  // Ids 2 to 202 make 201 replies, one over the limit of 200, so the last one kept is that of id
  // 201.
  for (std::uint32_t id = 2; id <= 202; ++id) thread.comment(id, "R", "r" + std::to_string(id), 1);
  entries = collect_comments(thread.doc);
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_EQ(entries[0].replies.size(), 200u);
  EXPECT_EQ(entries[0].replies.back().text, "r201");
}

TEST(CommentsSection, TheThreeForms) {
  Doc d({"a b"});
  d.comment(1, "ann_a", "1 < 2 & *x*");
  d.comment(2, "Re", "ok", 1);
  d.end(0, 3, 1);
  d.start(0, 0, 1);
  // Markdown escapes the underscore, the asterisks, `<` and `&`; plain text escapes nothing and
  // ends its lines with CR LF.
  EXPECT_EQ(append_comments_section("T", "md", d.doc),
            "T\n\n## Comments\n\n1. **ann\\_a** on “a b”: 1 \\< 2 \\& \\*x\\*\n    - **Re**: ok\n");
  EXPECT_EQ(append_comments_section("T", "txt", d.doc),
            "T\r\n\r\nComments\r\n\r\n[1] ann_a on “a b”: 1 < 2 & *x*\r\n    Re: ok\r\n");
  const std::string section =
      "<section class=\"comments\">\n<h2>Comments</h2>\n<ol>\n<li id=\"comment-1\"><p><strong>ann_a</strong> on "
      "<q>a b</q>: 1 &lt; 2 &amp; *x*</p><ul><li><strong>Re</strong>: ok</li></ul></li>\n</ol>\n</section>\n";
  // With two closing body tags the section goes in before the last one; with none, as in the next
  // case, it goes at the end.
  EXPECT_EQ(append_comments_section("<body></body><body>x</body>", "html", d.doc),
            "<body></body><body>x" + section + "</body>");
  EXPECT_EQ(append_comments_section("<p>x</p>", "xhtml", d.doc), "<p>x</p>" + section);
  // The byte FF is not valid UTF-8, and such a page comes back unchanged, as do formats without a
  // form of the section and documents without comments.
  EXPECT_EQ(append_comments_section("\xFF<body></body>", "htm", d.doc), "\xFF<body></body>");
  EXPECT_EQ(append_comments_section("T", "rtf", d.doc), "T");
  Doc none({"a"});
  EXPECT_EQ(append_comments_section("T", "md", none.doc), "T");
}

TEST(CommentsSection, ExportsAskingForCommentsEndWithThem) {
  Doc d({"testo"});
  d.comment(1, "Ada", "vista");
  d.end(0, 5, 1);
  d.start(0, 0, 1);
  // An extension may carry its dot and be in capitals. The word "vista" stands only in the
  // comment, so finding it shows that the section was written.
  for (const char* ext : {"md", ".HTML", "txt"}) {
    SCOPED_TRACE(ext);
    auto with = export_by_extension(ext, d.doc, true);
    auto without = export_by_extension(ext, d.doc, false);
    ASSERT_TRUE(with && *with && without && *without);
    EXPECT_NE((**with).find("vista"), std::string::npos);
    EXPECT_EQ((**without).find("vista"), std::string::npos);
  }
}

}  // namespace
}  // namespace tavix::formats
