// How the program's heap treats memory that large edits free.
#pragma once

namespace tavix {

// Set once at program start, before any thread is started. A command over a
// million cells allocates and frees hundreds of megabytes of small blocks
// (cell bands, formula texts, result lists); by default the C library gives
// the freed top of the heap and every large block back to the system, so the
// next such command pays again for fresh, zero-filled pages, which costs far
// more than the command's own work. Here freed memory up to 256 MB stays with
// the process for reuse, and blocks below 32 MB come from the heap instead
// of separate mappings. Without glibc this does nothing.
void keep_freed_memory_for_reuse() noexcept;

}  // namespace tavix
