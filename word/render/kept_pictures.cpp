// Which page pictures a scrolling view keeps.
#include <algorithm>

#include "word/render/render.h"

namespace tavix::word::render {

std::vector<std::size_t> pictures_to_drop(std::span<const KeptPicture> kept, std::size_t first, std::size_t last,
                                          std::uint64_t budget) {
  if (last < first) std::swap(first, last);
  // How far a page lies from the view, and whether it comes after it.
  auto distance = [&](std::size_t page) -> std::size_t {
    if (page < first) return first - page;
    if (page > last) return page - last;
    return 0;
  };
  std::vector<KeptPicture> order(kept.begin(), kept.end());
  std::stable_sort(order.begin(), order.end(), [&](const KeptPicture& a, const KeptPicture& b) {
    const std::size_t da = distance(a.page), db = distance(b.page);
    if (da != db) return da < db;
    return (a.page > last) > (b.page > last);  // at equal distance, the page after the view first
  });
  std::vector<std::size_t> drop;
  std::uint64_t used = 0;
  bool full = false;
  for (const KeptPicture& k : order) {
    if (distance(k.page) == 0) {
      used += k.bytes;
      continue;
    }
    // Once one picture does not fit, the farther ones go too: what stays is
    // the unbroken run of pages around the view.
    if (!full && k.bytes <= budget && used <= budget - k.bytes) {
      used += k.bytes;
      continue;
    }
    full = true;
    drop.push_back(k.page);
  }
  std::sort(drop.begin(), drop.end());
  return drop;
}

}  // namespace tavix::word::render
