// What the worksheet writers collect about pictures held in cells, for the
// cell-picture parts written once per package after the worksheets.
#pragma once

#include <memory>
#include <vector>

namespace tavix {

struct CellPicture;

struct CellPictureState {
  // Every distinct picture placed in a cell, in the order first met; a
  // picture's 1-based position is the `vm` number its cells carry.
  std::vector<std::shared_ptr<const CellPicture>> pictures;

  bool operator==(const CellPictureState&) const = default;
};

}  // namespace tavix
