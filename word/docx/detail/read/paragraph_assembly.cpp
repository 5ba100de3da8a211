/*
 * Adds runs and inline objects to a paragraph, merging neighbouring runs of equal formatting.
 */
#include "word/docx/detail/read/paragraph_assembly.h"

#include <utility>

namespace tavix {

void push_run(ParagraphBuilder& builder, std::uint64_t len, const word::CharProps& props) {
  if (!builder.runs.empty() && *builder.runs.back().props == props) {
    builder.runs.back().len += len;
    return;
  }
  builder.runs.push_back(word::Run{len, word::Cow<word::CharProps>(props)});
}

void push_inline_object(ParagraphBuilder& builder, word::InlineObject object, const word::CharProps& props) {
  builder.text += word::OBJECT_MARKER;
  builder.objects.push_back(std::move(object));
  // Run lengths count bytes, and U+FFFC takes three in UTF-8: EF BF BC.
  push_run(builder, 3, props);
}

}  // namespace tavix
