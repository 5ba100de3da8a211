// What the worksheet writers collect about pictures held in cells, for the
// cell-picture parts written once per package after the worksheets.
#pragma once

namespace tavix {

struct CellPictureState {
  bool operator==(const CellPictureState&) const = default;
};

}  // namespace tavix
