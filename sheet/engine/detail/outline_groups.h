// The groups that the outline levels of a sheet's rows (or columns) form:
// for every level, the maximal runs of adjacent lines whose level is at
// least that level, and whether every line of such a run is hidden.
// The outline has no structure of its own; the commands that group, hide
// and show detail derive it from the line records each time.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sheet/model/page_setup.h"

namespace tavix {

struct OutlineGroup {
  uint32_t first = 0;
  uint32_t last = 0;
  uint8_t level = 1;      // 1..7
  bool collapsed = false;  // every member hidden
  friend bool operator==(const OutlineGroup&, const OutlineGroup&) = default;
};

// One pass in index order. Groups come in the order they close: at each
// closing point deeper groups before shallower ones. Levels above 7 count
// as 7; lines of level 0 take no part and break runs like a missing line.
std::vector<OutlineGroup> outline_groups(const std::map<uint32_t, LineInfo>& lines);

}  // namespace tavix
