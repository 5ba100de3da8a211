// A pool of fixed-size records for the many small blocks of the models
// (the sheet model's formula records and cell blocks, the nodes of formula
// trees): a million formula cells hold a million of each, which one heap
// allocation apiece would make a million calls and a million malloc
// headers.
//
// Each thread keeps a batch of free records, one more whole batch set
// aside, and a run of never-used ones, so a record costs a pop or a bump
// without a lock; the runs come from blocks of 2 MiB (after a small first
// one), and a thread that fills a third batch hands one back to the shared
// list in one step, where others take it whole. A record may be released
// on any thread. Blocks are never returned to the system: a record freed is a
// record the next workbook reuses. A thread that ends hands its records
// back to the shared list.
//
// Sanitized builds take the blocks from the heap and keep a list of them,
// so LeakSanitizer reaches every block and reads the aligned pointers the
// live records hold (a record itself may be reached only through a packed,
// unaligned pointer). A free record is cleared and poisoned but for its
// links, so a use after its release is still caught and its old contents
// keep nothing alive.
//
// There is one pool per record size; a type that takes its records from a
// pool allocates and releases them in one library.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <vector>

#include "common/memory/ahead_list.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "common/memory/huge_pages.h"

namespace tavix {

template <std::size_t kRecordBytes>
class RecordPool {
  static_assert(kRecordBytes >= 3 * sizeof(void*) && kRecordBytes % alignof(void*) == 0);

public:
  // A record of kRecordBytes, aligned as a pointer is; throws bad_alloc when
  // the system has no memory left.
  static void* allocate() {
    Local& t = t_local;
    if (Free* r = t.free) {
      t.free = r->next;
      --t.free_count;
      unpoison(r);
      return r;
    }
    // Records set aside go before never-used ones, which would touch fresh
    // pages.
    if (!t.full && t.next != t.end) {
      void* r = t.next;
      t.next += kRecordBytes;
      return r;
    }
    return allocate_refilled();
  }

  // For the operator new and delete of a type of kRecordBytes: its records
  // from the pool, a block of any other size (a derived type's) from the
  // heap.
  static void* allocate(std::size_t size) { return size == kRecordBytes ? allocate() : ::operator new(size); }
  static void release(void* p, std::size_t size) noexcept {
    if (size == kRecordBytes) {
      release(p);
    } else {
      ::operator delete(p);
    }
  }

  // Takes back a record `allocate` gave, on any thread.
  static void release(void* p) noexcept {
    if (!p) return;
    auto* r = static_cast<Free*>(p);
    clear_and_poison(r);
    Local& t = t_local;
    if (t.gone || !t.free) [[unlikely]] {
      release_first(r);
      return;
    }
    r->next = t.free;
    t.free = r;
    if (++t.free_count == kBatch) [[unlikely]] set_aside(t);
  }

  // Makes sure that at least `records` never-used records follow the part
  // of the pool handed out so far, mapping blocks for them now, and gives
  // the memory not yet given by an earlier call, in the order it will be
  // handed out: another thread can fault it in (populate_block) while this
  // one fills the records before it. False when the system has no memory
  // left for a block (what was made stays).
  static bool blocks_ahead(std::size_t records, std::vector<std::span<char>>& out) {
    Common& s = common();
    const std::lock_guard lock(s.mutex);
    std::size_t have = std::size_t(s.end - s.next) / kRecordBytes + s.ahead.unused() * kBlockRecords;
    if (s.next != s.end && s.shown != s.end) {
      out.emplace_back(s.next, std::size_t(s.end - s.next));
      s.shown = s.end;
    }
    // Blocks made ahead before and given back since (trim_ahead) are given
    // again.
    s.ahead.give_unshown([&](char* block) { out.emplace_back(block, kBlockRecords * kRecordBytes); });
    for (; have < records; have += kBlockRecords) {
      char* block = new_block(s, kBlockBytes);
      if (!block) return false;
      try {
        s.ahead.add(block);
        out.emplace_back(block, kBlockRecords * kRecordBytes);
      } catch (...) {
        // Not kept: the block is lost to the pool, which costs address
        // space only, since nothing wrote to it.
        return false;
      }
    }
    return true;
  }

  // Gives the pages of blocks made ahead and not begun back to the
  // system; the blocks stay the pool's and fault in again when used.
  static void trim_ahead() noexcept {
    Common& s = common();
    const std::lock_guard lock(s.mutex);
    // The heap's blocks of sanitized builds keep their pages; either way
    // the next blocks_ahead gives them again.
    s.ahead.give_back([]([[maybe_unused]] char* block) {
#if !defined(__SANITIZE_ADDRESS__)
      (void)::madvise(block, kBlockBytes, MADV_DONTNEED);
#endif
    });
  }

private:
  static constexpr std::size_t kBatch = 256;
  // A block is one huge page, aligned to it: a million records then cost
  // the kernel some 16 page faults instead of 8,000.
  static constexpr std::size_t kBlockBytes = std::size_t(2) << 20;
  static constexpr std::size_t kBlockRecords = kBlockBytes / kRecordBytes / kBatch * kBatch;
  static_assert(kBlockRecords >= kBatch);
  // A pool's first block is a few batches of ordinary pages: a pool that
  // hands out a handful of records (the texts of a column's first
  // formulas) then costs a page or two, not a huge page zeroed whole. The
  // blocks after it are huge pages.
  static constexpr std::size_t kFirstBlockRecords = 4 * kBatch;
  static constexpr std::size_t kFirstBlockBytes = kFirstBlockRecords * kRecordBytes;
  static_assert(kFirstBlockRecords <= kBlockRecords && kFirstBlockBytes % 4096 == 0);

  // A free record. Free records travel in batches, lists linked through
  // `next`; the first record of a batch on the shared list also links the
  // next batch and says how many records its own holds, so a batch moves
  // between a thread and the shared list in one step, whatever its size.
  struct Free {
    Free* next;
    Free* next_batch;
    std::size_t batch_count;
  };
  struct Common {
    std::mutex mutex;
    Free* batches = nullptr;
    char* next = nullptr;  // the never-used part of the newest block
    char* end = nullptr;
    bool started = false;  // the first block was made
    AheadList<char*> ahead;  // blocks made ahead (blocks_ahead)
    char* shown = nullptr;  // `end` once blocks_ahead gave the newest block's rest
    std::vector<char*> blocks;  // sanitized builds: every block, for LeakSanitizer
  };
  struct Local {
    Free* free = nullptr;  // the batch being used, free_count records
    std::size_t free_count = 0;
    Free* full = nullptr;  // a whole batch set aside, or null
    char* next = nullptr;  // a run of never-used records
    char* end = nullptr;
    bool gone = false;  // the thread is ending: releases go to the shared list
  };
  // Hands a thread's records back to the shared list when the thread ends.
  struct Exit {
    ~Exit() {
      Local& t = t_local;
      t.gone = true;
      Common& s = common();
      const std::lock_guard lock(s.mutex);
      if (t.next != t.end) {
        // The never-used run becomes a batch.
        Free* run = nullptr;
        std::size_t count = 0;
        for (; t.next != t.end; t.next += kRecordBytes, ++count) {
          auto* r = reinterpret_cast<Free*>(t.next);
          r->next = run;
          run = r;
        }
        push_batch(s, run, count);
      }
      push_batch(s, t.free, t.free_count);
      push_batch(s, t.full, kBatch);
      t.free = t.full = nullptr;
      t.free_count = 0;
    }
  };

  // Never destroyed: records may still be released by static destructors.
  static Common& common() {
    static Common* const s = new Common;
    return *s;
  }
  static inline constinit thread_local Local t_local;
  static inline thread_local Exit t_exit;

  // Puts the batch of `count` records at `head` (none when null) on the
  // shared list. Called with the shared lock held.
  static void push_batch(Common& s, Free* head, std::size_t count) noexcept {
    if (!head) return;
    head->next_batch = s.batches;
    head->batch_count = count;
    s.batches = head;
  }

  // allocate once the thread's batch and run ran out.
  [[gnu::noinline]] static void* allocate_refilled() {
    Local& t = t_local;
    for (;;) {
      if (t.free) {
        Free* r = t.free;
        t.free = r->next;
        --t.free_count;
        unpoison(r);
        return r;
      }
      if (t.full) {
        t.free = t.full;
        t.free_count = kBatch;
        t.full = nullptr;
        continue;
      }
      if (t.next != t.end) {
        void* r = t.next;
        t.next += kRecordBytes;
        return r;
      }
      if (!refill(t)) throw std::bad_alloc();
    }
  }

  // release of a record that starts the thread's batch, or of one released
  // while the thread ends.
  [[gnu::noinline]] static void release_first(Free* r) noexcept {
    Local& t = t_local;
    if (t.gone) {
      r->next = nullptr;
      Common& s = common();
      const std::lock_guard lock(s.mutex);
      push_batch(s, r, 1);
      return;
    }
    (void)&t_exit;  // a thread that only releases hands them back too
    r->next = nullptr;
    t.free = r;
    t.free_count = 1;
  }

  // The thread's batch is whole: it is set aside, and the one set aside
  // before, if any, goes to the shared list, so a thread keeps at most two
  // batches and a release or an allocation between them moves no batch.
  [[gnu::noinline]] static void set_aside(Local& t) noexcept {
    if (t.full) {
      Common& s = common();
      const std::lock_guard lock(s.mutex);
      push_batch(s, t.full, kBatch);
    }
    t.full = t.free;
    t.free = nullptr;
    t.free_count = 0;
  }

#if defined(__SANITIZE_ADDRESS__)
  static void unpoison(void* r) noexcept { ASAN_UNPOISON_MEMORY_REGION(r, kRecordBytes); }
  static void clear_and_poison(Free* r) noexcept {
    std::memset(static_cast<void*>(r), 0, kRecordBytes);
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(r) + sizeof(Free), kRecordBytes - sizeof(Free));
  }
#else
  static void unpoison(void*) noexcept {}
  static void clear_and_poison(Free*) noexcept {}
#endif

  // A fresh block of `bytes`: kBlockBytes advised to be backed by a huge
  // page, or the first block's ordinary pages; null when the system has no
  // memory left. Called with the shared lock held.
  static char* new_block(Common& s, std::size_t bytes) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    char* block = static_cast<char*>(::operator new(bytes, std::nothrow));
    if (!block) return nullptr;
    try {
      s.blocks.push_back(block);
    } catch (...) {
      ::operator delete(block);
      return nullptr;
    }
    return block;
#else
    (void)s;
    if (bytes != kBlockBytes) {
      void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
    void* p = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kBlockBytes - 1) & ~std::uintptr_t(kBlockBytes - 1);
    // The unaligned head and tail go back at once; what stays is the block.
    if (aligned > start) (void)::munmap(p, aligned - start);
    if (const std::uintptr_t tail = start + 2 * kBlockBytes - (aligned + kBlockBytes); tail > 0) {
      (void)::munmap(reinterpret_cast<void*>(aligned + kBlockBytes), tail);
    }
    advise_huge_block(reinterpret_cast<void*>(aligned), kBlockBytes);
    return reinterpret_cast<char*>(aligned);
#endif
  }

  // Gives the thread a batch of free records or a fresh run; false when the
  // system has no memory left.
  static bool refill(Local& t) {
    (void)&t_exit;  // registers the hand-back at thread exit
    Common& s = common();
    const std::lock_guard lock(s.mutex);
    if (Free* batch = s.batches) {
      s.batches = batch->next_batch;
      t.free = batch;
      t.free_count = batch->batch_count;
      return true;
    }
    if (s.next == s.end) {
      if (s.ahead.unused() > 0) {
        char* block = s.ahead.take();
        s.started = true;
        s.next = block;
        s.end = s.shown = block + kBlockRecords * kRecordBytes;
      } else {
        const std::size_t records = s.started ? kBlockRecords : kFirstBlockRecords;
        char* block = new_block(s, s.started ? kBlockBytes : kFirstBlockBytes);
        if (!block) return false;
        s.started = true;
        s.next = s.shown = block;
        s.end = block + records * kRecordBytes;
      }
    }
    t.next = s.next;
    t.end = s.next + kBatch * kRecordBytes;
    s.next = t.end;
    return true;
  }
};

}  // namespace tavix
