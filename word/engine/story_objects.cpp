/*
 * Finds where a named bookmark of the body ends by walking its inline objects and stopping at the
 * first matching marker.
 */
#include "word/engine/story_objects.h"

namespace tavix::word {

std::optional<Pos> body_bookmark_end(const Document& doc, std::string_view name) {
  std::optional<Pos> found;
  visit_story_objects(doc, StoryRef::body(), [&](const Paragraph&, const Pos& at, const InlineObject& o) {
    if (const auto* e = o.as<InlineObject::BookmarkEnd>(); e && e->name == name) found = at;
    return found.has_value();
  });
  return found;
}

}  // namespace tavix::word
