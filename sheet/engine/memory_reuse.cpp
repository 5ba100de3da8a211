#include "sheet/engine/memory_reuse.h"

#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tavix {

void keep_freed_memory_for_reuse() noexcept {
#if defined(__GLIBC__)
  // Both fixed values also end glibc's own adjustment of them, which would
  // otherwise start from 128 KB and rise only as large blocks are freed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace tavix
