// Shared<T>: an intrusive, atomically counted pointer to an immutable-once-
// shared object, with copy-on-write.
//
// Sheets, cell bands, formulas, parsed trees and parsed formats are shared
// between undo snapshots, the engine and the document. A writer calls
// `make_mut()`, which copies the object only when another owner can see it.
//
// Invariants:
//  - `count` is the number of Shared<T> handles that point at the object.
//  - An object whose count is above 1 is never written.
//  - `unique()` loads the count with acquire ordering, so writes made by a
//    thread that dropped the last other handle are visible before we write.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace tavix {

// Base of every object held by Shared<T>. Copying a counted object gives the
// copy a fresh count of zero (the handle that takes it raises it to one).
class Counted {
public:
  Counted() noexcept = default;
  Counted(const Counted&) noexcept {}
  Counted& operator=(const Counted&) noexcept { return *this; }

  uint32_t use_count() const noexcept { return count_.load(std::memory_order_acquire); }

private:
  template <class T> friend class Shared;
  mutable std::atomic<uint32_t> count_{0};
};

template <class T>
class Shared {
public:
  Shared() noexcept = default;
  explicit Shared(T* p) noexcept : p_(p) { acquire(); }
  Shared(const Shared& o) noexcept : p_(o.p_) { acquire(); }
  Shared(Shared&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~Shared() {
    if (p_) release();  // a handle moved from costs no call
  }

  Shared& operator=(const Shared& o) noexcept {
    if (p_ != o.p_) { Shared(o).swap(*this); }
    return *this;
  }
  Shared& operator=(Shared&& o) noexcept {
    if (this != &o) { release(); p_ = std::exchange(o.p_, nullptr); }
    return *this;
  }

  template <class... A>
  static Shared make(A&&... a) { return Shared(new T(std::forward<A>(a)...)); }

  // The first handle on `p`, an object nobody else can see yet (count 0):
  // the count is set to one, with no atomic read-modify-write.
  static Shared adopt_new(T* p) noexcept {
    Shared s;
    s.p_ = p;
    if (p) p->count_.store(1, std::memory_order_relaxed);
    return s;
  }
  // A handle taking over one count raised before by `add_counts`: builders
  // of many handles on one object (a file's formulas sharing one tree) pay
  // one atomic step for a batch instead of one each.
  static Shared adopt(T* p) noexcept {
    Shared s;
    s.p_ = p;
    return s;
  }
  // Raises the count by `n`, for `n` handles `adopt` makes later.
  void add_counts(uint32_t n) const noexcept {
    if (p_) p_->count_.fetch_add(n, std::memory_order_relaxed);
  }
  // Gives back `n` counts raised by `add_counts` and not taken by `adopt`.
  // This handle keeps its own count, so the object stays.
  void drop_counts(uint32_t n) const noexcept {
    if (p_) p_->count_.fetch_sub(n, std::memory_order_release);
  }

  void swap(Shared& o) noexcept { std::swap(p_, o.p_); }
  void reset() noexcept { release(); p_ = nullptr; }

  const T* get() const noexcept { return p_; }
  const T& operator*() const noexcept { return *p_; }
  const T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  bool unique() const noexcept {
    return p_ && p_->count_.load(std::memory_order_acquire) == 1;
  }

  // The object for writing: copied first when another handle shares it.
  // The handle must not be empty.
  T& make_mut() {
    if (!unique()) { *this = Shared(new T(*p_)); }
    return *p_;
  }

  friend bool operator==(const Shared& a, const Shared& b) noexcept { return a.p_ == b.p_; }

private:
  void acquire() noexcept {
    if (p_) p_->count_.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept {
    if (p_ && p_->count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p_;
  }

  T* p_ = nullptr;
};

}  // namespace tavix
