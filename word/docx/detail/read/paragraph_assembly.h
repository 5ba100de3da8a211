// The paragraph under construction while the DOCX reader walks the runs of
// a "w:p": its text, runs and inline objects, assembled in place in the
// model's paragraph. Invariant kept by the reader: the run lengths add up
// to the text's length, and the text holds one U+FFFC per object, in order.
#pragma once

#include <cstdint>

#include "word/doc/para.h"

namespace tavix {

using ParagraphBuilder = word::Paragraph;

// The caller has appended `len` bytes to `text`; they join the last run
// when its formatting is equal, else start a new run.
void push_run(ParagraphBuilder& builder, std::uint64_t len, const word::CharProps& props);
// Appends U+FFFC, the object and a run of 3 bytes.
void push_inline_object(ParagraphBuilder& builder, word::InlineObject object, const word::CharProps& props);

}  // namespace tavix
