#include "common/memory/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace tavix {

void advise_huge_block([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  // Only the aligned whole pages inside the block: the advice must not reach
  // memory the block does not own. Advice only: a kernel without huge pages
  // ignores it.
  const auto first = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void populate_block([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) noexcept {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t kPage = 4096;
  const auto first = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kPage - 1);
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

void populate_read([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t size) noexcept {
#ifdef MADV_POPULATE_READ
  constexpr std::uintptr_t kPage = 4096;
  // Every page that holds one of the bytes is mapped already: the whole
  // pages around them may be asked for.
  const auto first = reinterpret_cast<std::uintptr_t>(data) & ~(kPage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + size + kPage - 1) & ~(kPage - 1);
  if (size > 0) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_READ);
#endif
}

}  // namespace tavix
