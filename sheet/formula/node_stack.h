// Private: the explicit stack the printer, the walks and the rewrite use in
// place of recursion (DESIGN §8).
//
// A formula's tree can be as deep as its text is long (`1+1+...` with
// 200,000 terms is a left spine 200,000 nodes deep), so no walk may follow
// the tree's depth on the thread's stack. Most formulas are shallow, though,
// and a walk runs once per formula for a million formulas: the first
// entries live inside the object, and only a deep tree spills to the heap.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace tavix::detail {

template <class T, std::size_t N>
class NodeStack {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  bool empty() const noexcept { return size_ == 0 && spill_.empty(); }

  void push(const T& v) {
    // Once entries sit on the heap they are the top of the stack, so new
    // entries follow them there until the heap part drains again.
    if (size_ < N && spill_.empty()) {
      inline_[size_++] = v;
    } else {
      spill_.push_back(v);
    }
  }

  // The entry `depth` places below the top (0: the one pop() would return
  // next), or null when the stack holds fewer entries.
  const T* peek(std::size_t depth = 0) const noexcept {
    if (depth < spill_.size()) return &spill_[spill_.size() - 1 - depth];
    depth -= spill_.size();
    return depth < size_ ? &inline_[size_ - 1 - depth] : nullptr;
  }

  T pop() noexcept {
    if (!spill_.empty()) {
      T v = spill_.back();
      spill_.pop_back();
      return v;
    }
    return inline_[--size_];
  }

private:
  std::array<T, N> inline_;
  std::size_t size_ = 0;
  std::vector<T> spill_;
};

}  // namespace tavix::detail
