// A Word block on the page that flows as text (a block shown as pages draws
// its page pictures instead, src/frame/word_pages_view.h): its body's
// paragraphs as read-only text in a thin frame, or "Documento Word non
// leggibile." when its bytes do not open.
#pragma once

#include <cstddef>

#include "src/app/app.h"
#include "src/paint/painter.h"

namespace tavix {

// The lines the block at `block_index` shows: read from its document the
// first time and after each change, kept in `app.word_block_texts`. None for a block that is not a
// Word block.
const std::expected<std::vector<std::string>, DocxError>* word_block_lines(Application& app, std::size_t block_index);

// Draws the Word block at `block_index` at the cursor, `width` wide, and
// takes its height from the window's layout. Drawing goes to `painter` when
// one is given (tests record it), else to the current window's draw list.
// Does nothing for a block that is not a Word block.
void word_block_view(Application& app, std::size_t block_index, float width, paint::Painter* painter = nullptr);

}  // namespace tavix
