// The blocks a pool made ahead of use (record blocks, band slabs), for a
// reader whose memory other threads fault in before it gets there.
//
// They are taken in the order they were made. Each is given once to
// whoever faults it in; those not taken yet can give their pages back and
// are then given again. The owner keeps the list under its own lock.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tavix {

template <class T> class AheadList {
public:
  // How many were made and not taken yet.
  std::size_t unused() const noexcept { return items_.size() - used_; }

  // The oldest one not taken yet; only when unused() > 0.
  T take() noexcept {
    const T item = items_[used_++];
    shown_ = std::max(shown_, used_);
    if (used_ == items_.size()) {
      items_.clear();
      used_ = shown_ = 0;
    }
    return item;
  }

  // One made now, and given out by its maker. May throw (no memory).
  void add(T item) {
    items_.push_back(item);
    shown_ = items_.size();
  }

  // Calls f with each one not taken and not given out since it was made or
  // gave its pages back, which then counts as given out.
  template <class F> void give_unshown(F&& f) {
    for (; shown_ < items_.size(); ++shown_) f(items_[shown_]);
  }

  // Calls f with each one not taken (to give its pages back); all of them
  // are to be given out again.
  template <class F> void give_back(F&& f) {
    for (std::size_t i = used_; i < items_.size(); ++i) f(items_[i]);
    shown_ = used_;
  }

private:
  std::vector<T> items_;
  std::size_t used_ = 0;
  std::size_t shown_ = 0;  // given out up to here
};

}  // namespace tavix
