// Private: the explicit stack the printer, the walks and the rewrite use in
// place of recursion (DESIGN §8).
//
// A formula's tree can be as deep as its text is long (`1+1+...` with
// 200,000 terms is a left spine 200,000 nodes deep), so no walk may follow
// the tree's depth on the thread's stack. Most formulas are shallow, though,
// and a walk runs once per formula for a million formulas: the first
// entries live inside the object, and only a deep tree moves the stack to
// the heap. Push, pop and peek are a bounds check and an index, the same
// wherever the entries live.
//
// Invariant: `data_` points at `inline_` or at `heap_` and holds `size_`
// entries, with room for `capacity_`.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace tavix::detail {

template <class T, std::size_t N>
class NodeStack {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(N > 0);

public:
  NodeStack() noexcept = default;
  // `data_` may point into the object itself.
  NodeStack(const NodeStack&) = delete;
  NodeStack& operator=(const NodeStack&) = delete;

  bool empty() const noexcept { return size_ == 0; }

  void push(const T& v) {
    if (size_ == capacity_) grow();
    data_[size_++] = v;
  }

  // The entry `depth` places below the top (0: the one pop() would return
  // next), or null when the stack holds fewer entries.
  const T* peek(std::size_t depth = 0) const noexcept {
    return depth < size_ ? &data_[size_ - 1 - depth] : nullptr;
  }

  // Requires !empty().
  T pop() noexcept { return data_[--size_]; }

private:
  // Out of line: only a deep tree gets here.
  [[gnu::noinline]] void grow() {
    const std::size_t capacity = capacity_ * 2;
    auto bigger = std::make_unique_for_overwrite<T[]>(capacity);
    std::copy(data_, data_ + size_, bigger.get());
    heap_ = std::move(bigger);
    data_ = heap_.get();
    capacity_ = capacity;
  }

  std::array<T, N> inline_;
  T* data_ = inline_.data();
  std::size_t size_ = 0;
  std::size_t capacity_ = N;
  std::unique_ptr<T[]> heap_;
};

}  // namespace tavix::detail
