// The text of the layout fingerprint: the style sheet, the numbering, the
// default tab stop and the footnote number format in the compact document
// JSON form, as one JSON array (empty when a record cannot be written).
// `layout_fingerprint` (pages.h) hashes it with the options of the run.
#pragma once

#include "word/doc/document.h"

#include <string>

namespace tavix::word::layout {

std::string layout_fingerprint_text(const Document& doc);

}  // namespace tavix::word::layout
