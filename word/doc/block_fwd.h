// The block handle, declared apart from the block itself so that a table
// cell (which holds a list of blocks) can name it before `Block` is complete.
//
// `Block` is a paragraph or a table (word/doc/block.h). Every block list of
// the model (the body, a part, a table cell) holds shared handles, so that a
// copy of a document or of a table copies one counted pointer per block and
// nothing below it; a block is copied only when a holder changes it while
// another handle still sees it (`make_private`).
#pragma once

#include <vector>

#include "common/memory/shared.h"

namespace tavix::word {

struct Block;

// An atomically counted handle to one immutable-once-shared block (8 bytes).
using SharedBlock = tavix::Shared<Block>;

// The block list of a story or of a table cell, in reading order.
using BlockList = std::vector<SharedBlock>;

}  // namespace tavix::word
