// The inline objects of a story (fields, bookmarks, note references,
// drawings) with the positions of their markers, in reading order: the walk
// that finds a note's reference, a bookmark's end or every index entry.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "word/doc/document.h"

namespace tavix::word {

// Calls `visit(paragraph, position, object)` for each inline object of the
// story's paragraphs in reading order. A visit that returns a bool ends the
// walk by returning true; the result says whether one did. Paragraphs
// without objects are passed over without reading their text.
template <class Visit>
bool visit_story_objects(const Document& doc, StoryRef story, Visit&& visit) {
  for (const IndexPath& path : doc.paragraph_paths(story)) {
    const Paragraph* p = doc.paragraph_at_path(story, path);
    if (!p || p->objects.empty()) continue;
    const std::vector<std::size_t> offsets = p->object_offsets();
    for (std::size_t k = 0; k < p->objects.size() && k < offsets.size(); ++k) {
      const Pos at{story, path, offsets[k]};
      if constexpr (std::is_void_v<std::invoke_result_t<Visit&, const Paragraph&, const Pos&, const InlineObject&>>) {
        visit(*p, at, p->objects[k]);
      } else if (visit(*p, at, p->objects[k])) {
        return true;
      }
    }
  }
  return false;
}

// The first end marker of the body's bookmark `name`, in reading order.
std::optional<Pos> body_bookmark_end(const Document& doc, std::string_view name);

}  // namespace tavix::word
