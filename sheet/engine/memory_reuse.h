// How the program's heap treats memory that large edits free.
#pragma once

#include <cstddef>

namespace tavix {

// Set once at program start, before any thread is started. A command over a
// million cells allocates and frees hundreds of megabytes of small blocks
// (cell bands, formula texts, result lists); by default the C library gives
// the freed top of the heap and every large block back to the system, so the
// next such command pays again for fresh, zero-filled pages, which costs far
// more than the command's own work. Here freed memory up to 256 MB stays with
// the process for reuse, and blocks below 32 MB come from the heap instead
// of separate mappings. The heaps of helper threads (laying out and printing
// pages on every core) start 16 MB large: glibc otherwise grows such a heap a
// page at a time, and each step takes the process's memory-map lock, which
// stalls the page faults of every other thread. Without glibc this does
// nothing.
void keep_freed_memory_for_reuse() noexcept;

// Before a build of very many small blocks whose total is known (the list of
// every match of a search: hundreds of thousands of small JSON objects).
// When the heap must grow for it, the heap is grown here at once, by about
// `bytes` (at most 210 MB), and the new part is advised as huge pages: its
// first writes then fault once per 2 MiB instead of once per 4 KiB, which on
// a virtual machine costs more than building the blocks. Memory the heap
// already holds is left as it is, so a second build reuses the first one's.
// Does nothing below 8 MB, before `keep_freed_memory_for_reuse` (whose
// thresholds it relies on) or without glibc's heap (sanitizer builds).
void prepare_heap_for_small_blocks(std::size_t bytes) noexcept;

}  // namespace tavix
