// Large blocks of memory filled once (a file read whole, a part inflated, the
// cell store's slabs) backed by huge pages.
#pragma once

#include <cstddef>

namespace tavix {

// Advises the whole 2 MiB pages inside a block not yet written as huge
// pages: its first writes then fault once per 2 MiB instead of once per
// 4 KiB, which on a virtual machine costs more than filling the block.
// Blocks smaller than that are left as they are.
void advise_huge_block(void* data, std::size_t size) noexcept;

// Faults in the whole pages inside a block for writing, as its first writes
// would, without changing a byte of it: a thread can take that cost off
// the one about to fill the block. Advice only: a kernel that cannot do it
// leaves the pages to the writes.
void populate_block(void* data, std::size_t size) noexcept;

// The same for reading: maps in the pages that hold `size` bytes at
// `data` (a file mapped, say), so their first reads take no fault.
void populate_read(const void* data, std::size_t size) noexcept;

}  // namespace tavix
