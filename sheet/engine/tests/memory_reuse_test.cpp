// Preparing the heap for a large build of small blocks: whatever the size
// asked for, blocks already handed out keep their contents, and blocks
// handed out afterwards are usable whole (the preparation gives its memory
// back to the heap, never to the system under a live block).
#include "sheet/engine/memory_reuse.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tavix {
namespace {

TEST(MemoryReuse, PreparingKeepsLiveBlocksAndLeavesTheHeapUsable) {
  keep_freed_memory_for_reuse();  // as the program sets its heap up at start
  const std::size_t sizes[] = {0, 1, std::size_t(5) << 20, std::size_t(64) << 20,
                               std::numeric_limits<std::size_t>::max()};
  for (const std::size_t bytes : sizes) {
    SCOPED_TRACE(bytes);
    // Small blocks around the heap's top, the way a result list is built.
    std::vector<std::unique_ptr<std::string>> before;
    for (int i = 0; i < 2000; ++i) before.push_back(std::make_unique<std::string>(40, char('a' + i % 26)));
    prepare_heap_for_small_blocks(bytes);
    std::vector<std::unique_ptr<std::string>> after;
    for (int i = 0; i < 200000; ++i) after.push_back(std::make_unique<std::string>(20, char('A' + i % 26)));
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(*before[std::size_t(i)], std::string(40, char('a' + i % 26)));
    for (int i = 0; i < 200000; i += 997) ASSERT_EQ(*after[std::size_t(i)], std::string(20, char('A' + i % 26)));
  }
}

}  // namespace
}  // namespace tavix
