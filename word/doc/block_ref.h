// The handle by which table cells hold their blocks (see block_fwd.h).
#pragma once

#include "word/doc/block_fwd.h"

namespace tavix::word {

using BlockRef = SharedBlock;

}  // namespace tavix::word
