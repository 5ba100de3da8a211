#include "sheet/engine/detail/outline_groups.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tavix {

namespace {

constexpr uint8_t kMaxOutlineLevel = 7;

struct OpenRun {
  uint32_t first = 0;
  bool collapsed = false;
};

}  // namespace

std::vector<OutlineGroup> outline_groups(const std::map<uint32_t, LineInfo>& lines) {
  std::vector<OutlineGroup> groups;
  std::array<std::optional<OpenRun>, kMaxOutlineLevel + 1> open;  // index = level; 0 unused
  std::optional<uint32_t> prev;

  // Closes the runs of levels `deepest` down to `shallowest`, ending at prev.
  const auto close = [&](uint8_t deepest, uint8_t shallowest) {
    for (uint8_t level = deepest; level >= shallowest; --level) {
      if (!open[level]) continue;
      groups.push_back(OutlineGroup{open[level]->first, *prev, level, open[level]->collapsed});
      open[level].reset();
    }
  };

  for (const auto& [index, line] : lines) {
    const uint8_t level = std::min(line.outline, kMaxOutlineLevel);
    if (level == 0) continue;
    if (prev) {
      // A gap (also when prev is the largest index, so prev + 1 wraps).
      if (*prev == UINT32_MAX || index != *prev + 1) {
        close(kMaxOutlineLevel, 1);
      } else if (level < kMaxOutlineLevel) {
        close(kMaxOutlineLevel, static_cast<uint8_t>(level + 1));
      }
    }
    for (uint8_t l = 1; l <= level; ++l) {
      if (open[l]) {
        open[l]->collapsed = open[l]->collapsed && line.hidden;
      } else {
        open[l] = OpenRun{index, line.hidden};
      }
    }
    prev = index;
  }
  if (prev) close(kMaxOutlineLevel, 1);
  return groups;
}

}  // namespace tavix
