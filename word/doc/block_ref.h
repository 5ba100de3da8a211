// The handle by which story and cell block lists hold their blocks.
//
// A block is a paragraph or a table; the document core defines `Block`
// (a tavix::Counted record holding one of the two) beside the document.
// Tables hold their cells' content through the same handle, so this header
// only names it: a copy of a table shares its cells' blocks, and a block is
// copied when it is about to be changed through a shared handle.
#pragma once

#include "sheet/core/shared.h"

#include <vector>

namespace tavix::word {

struct Block;
using BlockRef = tavix::Shared<Block>;
using BlockList = std::vector<BlockRef>;

}  // namespace tavix::word
