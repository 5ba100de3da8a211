// The index paths of a walk into table cells. Internal to the model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "word/doc/edit_error.h"
#include "word/doc/table.h"

namespace tavix::word::detail {

// An index as a path element (the largest one for an index past it).
inline std::uint32_t path_index(std::size_t i) {
  return i > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(i);
}

// Calls `visit(blocks)` for the blocks of each cell of `t` in order, with
// the row's and the cell's index at the end of `path` meanwhile.
template <class Visit>
void visit_cells(const Table& t, IndexPath& path, Visit&& visit) {
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    for (std::size_t c = 0; c < t.rows[r].cells.size(); ++c) {
      path.push_back(path_index(r));
      path.push_back(path_index(c));
      visit(t.rows[r].cells[c].blocks);
      path.resize(path.size() - 2);
    }
  }
}

}  // namespace tavix::word::detail
