// A pool of fixed-size records for the many small blocks of the models
// (the sheet model's formula records and cell blocks, the nodes of formula
// trees): a million formula cells hold a million of each, which one heap
// allocation apiece would make a million calls and a million malloc
// headers.
//
// Each thread keeps a short list of free records and a run of never-used
// ones, so a record costs a pop or a bump without a lock; the runs come from
// blocks of 2 MiB, and a thread whose list grows long hands a batch back to
// the shared list, where others take it. A record may be released on any
// thread. Blocks are never returned to the system: a record freed is a
// record the next workbook reuses. A thread that ends hands its records
// back to the shared list.
//
// Sanitized builds take the blocks from the heap and keep a list of them,
// so LeakSanitizer reaches every block and reads the aligned pointers the
// live records hold (a record itself may be reached only through a packed,
// unaligned pointer). A free record is cleared and poisoned but for its
// link, so a use after its release is still caught and its old contents
// keep nothing alive.
//
// There is one pool per record size; a type that takes its records from a
// pool allocates and releases them in one library.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "common/memory/huge_pages.h"

namespace tavix {

template <std::size_t kRecordBytes>
class RecordPool {
  static_assert(kRecordBytes >= sizeof(void*) && kRecordBytes % alignof(void*) == 0);

public:
  // A record of kRecordBytes, aligned as a pointer is; throws bad_alloc when
  // the system has no memory left.
  static void* allocate() {
    Local& t = t_local;
    for (;;) {
      if (t.free) {
        Free* r = t.free;
        t.free = r->next;
        --t.free_count;
        unpoison(r);
        return r;
      }
      if (t.next != t.end) {
        void* r = t.next;
        t.next += kRecordBytes;
        return r;
      }
      if (!refill(t)) throw std::bad_alloc();
    }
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
    if (t.gone) {
      Common& s = common();
      const std::lock_guard lock(s.mutex);
      push(s.free, s.free_count, r);
      return;
    }
    if (!t.free) (void)&t_exit;  // a thread that only releases hands them back too
    push(t.free, t.free_count, r);
    if (t.free_count > 2 * kBatch) {
      Common& s = common();
      const std::lock_guard lock(s.mutex);
      move_records(t.free, t.free_count, s.free, s.free_count, kBatch);
    }
  }

private:
  static constexpr std::size_t kBatch = 256;
  // A block is one huge page, aligned to it: a million records then cost
  // the kernel some 16 page faults instead of 8,000.
  static constexpr std::size_t kBlockBytes = std::size_t(2) << 20;
  static constexpr std::size_t kBlockRecords = kBlockBytes / kRecordBytes / kBatch * kBatch;
  static_assert(kBlockRecords >= kBatch);

  struct Free {
    Free* next;
  };
  struct Common {
    std::mutex mutex;
    Free* free = nullptr;
    std::size_t free_count = 0;
    char* next = nullptr;  // the never-used part of the newest block
    char* end = nullptr;
    std::vector<char*> blocks;  // sanitized builds: every block, for LeakSanitizer
  };
  struct Local {
    Free* free = nullptr;
    std::size_t free_count = 0;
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
      for (; t.next != t.end; t.next += kRecordBytes) push(s.free, s.free_count, reinterpret_cast<Free*>(t.next));
      move_records(t.free, t.free_count, s.free, s.free_count, t.free_count);
    }
  };

  // Never destroyed: records may still be released by static destructors.
  static Common& common() {
    static Common* const s = new Common;
    return *s;
  }
  static inline constinit thread_local Local t_local;
  static inline thread_local Exit t_exit;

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

  static void push(Free*& list, std::size_t& count, Free* r) noexcept {
    r->next = list;
    list = r;
    ++count;
  }
  // Moves up to `n` records from the front of `from` onto `to`.
  static void move_records(Free*& from, std::size_t& from_count, Free*& to, std::size_t& to_count,
                           std::size_t n) noexcept {
    while (n-- > 0 && from) {
      Free* r = from;
      from = r->next;
      --from_count;
      push(to, to_count, r);
    }
  }

  // A fresh block of kBlockBytes, advised to be backed by a huge page; null
  // when the system has no memory left. Called with the shared lock held.
  static char* new_block(Common& s) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    char* block = static_cast<char*>(::operator new(kBlockBytes, std::nothrow));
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
    if (s.free) {
      move_records(s.free, s.free_count, t.free, t.free_count, kBatch);
      return true;
    }
    if (s.next == s.end) {
      char* block = new_block(s);
      if (!block) return false;
      s.next = block;
      s.end = block + kBlockRecords * kRecordBytes;
    }
    t.next = s.next;
    t.end = s.next + kBatch * kRecordBytes;
    s.next = t.end;
    return true;
  }
};

}  // namespace tavix
