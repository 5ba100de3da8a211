// What the worksheet writers collect about pictures held in cells, for the
// cell-picture parts written once per package after the worksheets.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tavix {

struct CellPicture;

struct CellPictureState {
  // Every distinct picture placed in a cell, in the order first met; a
  // picture's 1-based position is the `vm` number its cells carry.
  std::vector<std::shared_ptr<const CellPicture>> pictures;
  // The number of each picture object in `pictures`, found without a walk
  // of the list: a sheet may hold a hundred thousand of them.
  std::unordered_map<const CellPicture*, uint32_t> numbers;

  bool operator==(const CellPictureState&) const = default;
};

}  // namespace tavix
