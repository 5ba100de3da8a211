#include "sheet/engine/memory_reuse.h"

#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "common/memory/huge_pages.h"
#endif

namespace tavix {

#if defined(__GLIBC__)
namespace {

// The preparation relies on both thresholds below: without them its blocks
// would be separate mappings, whose release moves glibc's own thresholds.
std::atomic<bool> heap_set_up{false};

}  // namespace
#endif

void keep_freed_memory_for_reuse() noexcept {
#if defined(__GLIBC__)
  heap_set_up.store(true, std::memory_order_relaxed);
  // Both fixed values also end glibc's own adjustment of them, which would
  // otherwise start from 128 KB and rise only as large blocks are freed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // Room made once when a thread's heap is made (and kept at the main heap's
  // top): pages of it never written are never resident.
  mallopt(M_TOP_PAD, 16 << 20);
#endif
}

void prepare_heap_for_small_blocks([[maybe_unused]] std::size_t bytes) noexcept {
  // A sanitizer's allocator keeps its own memory: nothing to prepare.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  // Blocks just below the mapping threshold set above, so they come from the
  // heap's top; the whole grown top stays below the trim threshold, so
  // freeing the blocks gives it back to the heap, not to the system.
  constexpr std::size_t kBlock = std::size_t(30) << 20;
  // A small build faults in few pages either way.
  if (bytes < (std::size_t(8) << 20) || !heap_set_up.load(std::memory_order_relaxed)) return;
  std::array<void*, 7> held{};
  std::size_t count = 0;
  void* const before = ::sbrk(0);
  for (std::size_t got = 0; got < bytes && count < held.size(); got += kBlock) {
    void* block = std::malloc(kBlock);
    if (block == nullptr) break;
    held[count++] = block;
  }
  void* const after = ::sbrk(0);
  // Only what the heap added now: never written yet but for the block
  // headers, so no page of it is resident at a small size. Memory that is
  // not the heap's (a sanitizer's allocator, blocks handed out as mappings)
  // leaves the break where it was.
  const auto low = reinterpret_cast<std::uintptr_t>(before);
  const auto high = reinterpret_cast<std::uintptr_t>(after);
  if (before != reinterpret_cast<void*>(-1) && high > low) advise_huge_block(before, high - low);
  while (count > 0) std::free(held[--count]);
#endif
}

}  // namespace tavix
