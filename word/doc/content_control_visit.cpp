// Visiting every content control of a story.
#include "word/doc/detail/controls.h"
#include "word/doc/document.h"

namespace tavix::word {

void Document::visit_controls(StoryRef s, const std::function<void(const ContentControl&)>& fn) const {
  if (const BlockList* list = story(s)) for_each_content_control(*list, fn);
}

}  // namespace tavix::word
