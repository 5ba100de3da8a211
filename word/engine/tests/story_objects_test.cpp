#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/story_objects.h"

namespace tavix::word {
namespace {

Pos body_at(std::uint32_t block, std::uint64_t off) { return Pos{StoryRef::body(), IndexPath{block}, off}; }

// Three paragraphs, the middle one without objects: a field and a bookmark
// end in the first (the end placed first, at the later offset), a note
// reference in the last.
Document three_paragraphs() {
  Document doc = Document::from_plain_text("alpha\nplain\nomega");
  InlineObject::Field field;
  field.instr = "PAGE";
  EXPECT_TRUE(doc.insert_object(body_at(0, 5), InlineObject(InlineObject::BookmarkEnd{"Mark"}), CharProps{}));
  EXPECT_TRUE(doc.insert_object(body_at(0, 1), InlineObject(std::move(field)), CharProps{}));
  EXPECT_TRUE(doc.insert_object(body_at(2, 2), InlineObject(InlineObject::NoteRef{NoteKind::Footnote, 7, ""}), CharProps{}));
  return doc;
}

TEST(StoryObjects, EveryObjectInReadingOrderWithItsMarker) {
  const Document doc = three_paragraphs();
  std::vector<std::pair<Pos, std::string>> seen;
  const bool stopped = visit_story_objects(doc, StoryRef::body(), [&](const Paragraph& p, const Pos& at, const InlineObject& o) {
    EXPECT_EQ(p.object_at(static_cast<std::size_t>(at.off)), &o) << "the object stands at its marker";
    const std::string kind = o.is<InlineObject::Field>()         ? "field"
                             : o.is<InlineObject::BookmarkEnd>() ? "bookmarkEnd"
                             : o.is<InlineObject::NoteRef>()     ? "noteRef"
                                                                 : "other";
    seen.emplace_back(at, kind);
  });
  EXPECT_FALSE(stopped);
  // The bookmark end moved 3 bytes on when the field's marker went in before it.
  EXPECT_EQ(seen, (std::vector<std::pair<Pos, std::string>>{
                      {body_at(0, 1), "field"}, {body_at(0, 8), "bookmarkEnd"}, {body_at(2, 2), "noteRef"}}));
}

TEST(StoryObjects, AVisitThatAnswersTrueEndsTheWalk) {
  const Document doc = three_paragraphs();
  std::vector<Pos> visited;
  const bool stopped = visit_story_objects(doc, StoryRef::body(), [&](const Paragraph&, const Pos& at, const InlineObject& o) {
    visited.push_back(at);
    return o.is<InlineObject::BookmarkEnd>();
  });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(visited, (std::vector<Pos>{body_at(0, 1), body_at(0, 8)}));
  // A story with no objects is walked to its end.
  const Document plain = Document::from_plain_text("no\nobjects");
  EXPECT_FALSE(visit_story_objects(plain, StoryRef::body(), [](const Paragraph&, const Pos&, const InlineObject&) { return true; }));
}

}  // namespace
}  // namespace tavix::word
