// The Word blocks of the composite document's PDF. The PDF's package marks
// the place of each Word block among other blocks with a bookmark
// (word_block_mark); once the package is read back, each mark gives way to
// the block's own document, with its styles, lists, pictures and tracked
// changes, so the PDF shows the block as its page does: a flowing block in
// the document's page setup, a block shown as pages in its own sections
// with its page setup, headers and footers, the document's pages resuming
// after it as they were.
#pragma once

#include <expected>

#include "src/doc/document.h"
#include "word/doc/document.h"

namespace tavix::exports {

// Replaces every marked Word block of `package` (read back from the
// document's marked package). The message of the first block that holds
// no document, with nothing changed before it is found.
std::expected<void, doc::DocError> merge_word_blocks(word::Document& package, const doc::CompositeDocument& document);

// Why a block holds no document: protected by a password, or damaged.
doc::DocError unreadable_word_block_error(const doc::WordBlock& block);

}  // namespace tavix::exports
