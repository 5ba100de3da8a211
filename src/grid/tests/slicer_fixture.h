// A table and a slicer on it for the slicer tests of the grid and of the
// exports.
#pragma once

#include <cstdint>
#include <string>

#include "sheet/model/sheet.h"

namespace tavix::grid::testing {

// The table `name` (id 1) with a header row over A1:A6, its one column
// `column`, and a slicer (id 2) on that column captioned with its name, at
// `anchor` with `columns` columns of buttons. The cells are the caller's.
inline void add_table_and_slicer(Sheet& s, const std::string& name, const std::string& column, const Anchor& anchor,
                                 uint32_t columns) {
  s.tables.push_back(Table{.id = 1,
                           .name = name,
                           .range = RangeRef::from_corners(0, 0, 5, 0),
                           .header_row = true,
                           .columns = {TableColumn{.name = column}}});
  s.slicers.push_back(
      Slicer{.id = 2, .table = name, .column = column, .caption = column, .anchor = anchor, .columns = columns});
}

}  // namespace tavix::grid::testing
