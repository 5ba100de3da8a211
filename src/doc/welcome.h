// The welcome document: the built-in default example, a bathroom
// renovation quote with formatted text, two workbook blocks on its first
// page (one with text beside it), formulas linking four sheets, and a
// second page whose table reads the first page's totals.
#pragma once

#include "src/doc/document.h"

namespace tavix::doc {

// Built afresh on every call; it starts unchanged, with nothing to undo.
CompositeDocument build_welcome_document();

}  // namespace tavix::doc
