// Block construction and the pool that block handles allocate from.
#include "word/doc/block.h"

#include <mutex>

namespace tavix::word {

Block::Block(Table t) : kind_(Kind::Table) {
  // A table becomes part of a document here and usually keeps its shape for
  // a long time: give back the spare capacity its lists grew while built.
  t.rows.shrink_to_fit();
  for (Row& r : t.rows) r.cells.shrink_to_fit();
  ::new (&table_) Boxed<Table>(Boxed<Table>::make(std::move(t)));
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the address checker must see every block's own allocation
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = true;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Fixed slots of sizeof(Block) bytes carved from 2 MiB slabs. A freed slot
// goes on a free list and is reused by the next block; slabs are kept for
// the life of the process, so memory freed by closing a document serves the
// blocks of the next one. The slabs are large enough for the allocator to
// map them apart from its heap: small slabs kept for good amid the heap stop
// it from reusing the room of large short-lived buffers (the block lists an
// undo snapshot copies), and each such copy then maps and faults in fresh
// pages, which made taking a snapshot four times slower.
class BlockPool {
public:
  static BlockPool& instance() {
    static BlockPool* pool = new BlockPool();  // never destroyed: blocks may outlive static destruction
    return *pool;
  }

  void* take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (free_) {
      Slot* s = free_;
      free_ = s->next;
      return s;
    }
    if (next_ == end_) {
      next_ = static_cast<char*>(::operator new(kSlab));
      end_ = next_ + kSlab / kSlot * kSlot;
    }
    void* p = next_;
    next_ += kSlot;
    return p;
  }

  void give(void* p) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    Slot* s = static_cast<Slot*>(p);
    s->next = free_;
    free_ = s;
  }

  static constexpr std::size_t kSlot = (sizeof(Block) + alignof(Block) - 1) / alignof(Block) * alignof(Block);

private:
  struct Slot {
    Slot* next;
  };
  static constexpr std::size_t kSlab = 2 * 1024 * 1024;

  std::mutex mutex_;
  Slot* free_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace

void* Block::operator new(std::size_t size) {
  if (!kPooled || size != BlockPool::kSlot) return ::operator new(size);
  return BlockPool::instance().take();
}

void Block::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kPooled || size != BlockPool::kSlot) {
    ::operator delete(p);
    return;
  }
  BlockPool::instance().give(p);
}

}  // namespace tavix::word
