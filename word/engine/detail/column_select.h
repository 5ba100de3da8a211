// The rows of a column (block) selection on the laid-out pages.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/layout/pages.h"

namespace tavix::word {

// At most this many rows in a block; the rest of a taller block is left out.
inline constexpr std::size_t kMaxBlockRows = 100000;

// One row per laid-out line from the line holding the earlier of `a` and `b`
// to the line holding the later one, in reading order: the text of that
// line between page x `x0` and `x1` (x0 <= x1). None when the positions lie
// in different stories or an x is not finite; at most `limit` rows.
std::vector<std::pair<Pos, Pos>> block_rows(const layout::DocumentLayout& laid, const Pos& a, const Pos& b, float x0,
                                            float x1, std::size_t limit = kMaxBlockRows);

}  // namespace tavix::word
