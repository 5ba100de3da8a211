// Copy-on-write holders for formatting records and document-wide tables.
//
// A long document repeats a handful of formattings over and over, and an
// undo snapshot must not copy what it does not change. So runs, paragraphs
// and the document hold these records through 8-byte counted handles:
//
//  - Cow<T>: always holds a value; the empty handle stands for the default
//    record `T{}` and allocates nothing. Reading is `*h`, `h->field` or the
//    implicit conversion to `const T&`; writing is `h.mut().field = v`
//    (copies the record first when another handle shares it), or assigning
//    a whole record `h = record`. Equality compares the records, so a record
//    holding a NaN stays unequal to itself, as the records themselves are.
//  - CowOptional<T>: the same, but the empty handle means "absent", as in
//    std::optional (`has_value`, `*h`, `h->field`, `reset`, `= record`,
//    `h.mut().field = v`).
//
// Interning: `intern()` swaps a handle that is the only one holding its
// record for a process-wide pooled handle holding an equal record (or puts
// it in the pool), and empties a handle holding the default record. Equal
// formatting therefore costs one record however many runs carry it. The
// pool keeps a record alive only while some handle outside it holds it
// (records no handle uses are dropped whenever the pool has doubled). Only
// types with a `cow_hash(const T&)` found by lookup can be interned.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/memory/shared.h"
#include "word/doc/detail/counted_value.h"

namespace tavix::word {

namespace detail {

template <class T>
using CowNode = CountedValue<T>;

template <class T>
class CowPool {
public:
  using Handle = tavix::Shared<CowNode<T>>;

  static CowPool& instance() {
    // Never destroyed: handles in static records may outlive any order of
    // static destruction.
    static CowPool* pool = new CowPool();
    return *pool;
  }

  // A pooled handle whose record equals `h`'s (which must be non-empty).
  Handle intern(Handle h) {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto it = set_.find(h);
    if (it != set_.end()) return *it;
    if (set_.size() >= prune_at_) prune();
    set_.insert(h);
    return h;
  }

private:
  struct Hash {
    std::size_t operator()(const Handle& h) const { return cow_hash(h->value); }
  };
  struct Equal {
    bool operator()(const Handle& a, const Handle& b) const { return a->value == b->value; }
  };

  void prune() {
    for (auto it = set_.begin(); it != set_.end();) {
      if (it->get()->use_count() == 1) it = set_.erase(it);
      else ++it;
    }
    prune_at_ = std::max<std::size_t>(1024, set_.size() * 2);
  }

  std::mutex mutex_;
  std::unordered_set<Handle, Hash, Equal> set_;
  std::size_t prune_at_ = 1024;
};

}  // namespace detail

template <class T>
class Cow {
public:
  Cow() noexcept = default;
  Cow(const T& v) : p_(tavix::Shared<Node>::make(v)) {}            // NOLINT: a record converts
  Cow(T&& v) : p_(tavix::Shared<Node>::make(std::move(v))) {}       // NOLINT
  Cow& operator=(const T& v) {
    if (p_.unique()) p_.make_mut().value = v;
    else p_ = tavix::Shared<Node>::make(v);
    return *this;
  }
  Cow& operator=(T&& v) {
    if (p_.unique()) p_.make_mut().value = std::move(v);
    else p_ = tavix::Shared<Node>::make(std::move(v));
    return *this;
  }

  const T& get() const noexcept { return p_ ? p_->value : default_value(); }
  const T& operator*() const noexcept { return get(); }
  const T* operator->() const noexcept { return &get(); }
  operator const T&() const noexcept { return get(); }  // NOLINT: reading is implicit

  // The record for writing, private to this handle.
  T& mut() {
    if (!p_) p_ = tavix::Shared<Node>::make();
    return p_.make_mut().value;
  }

  // True when both handles hold the very same record.
  bool same_record(const Cow& o) const noexcept { return p_ == o.p_; }
  // True when this handle stores nothing (the default record).
  bool is_empty_handle() const noexcept { return !p_; }
  std::uint32_t use_count() const noexcept { return p_ ? p_->use_count() : 0; }

  void intern() {
    if (!p_ || !p_.unique()) return;
    if (p_->value == default_value()) {
      p_.reset();
      return;
    }
    p_ = detail::CowPool<T>::instance().intern(std::move(p_));
  }

  friend bool operator==(const Cow& a, const Cow& b) {
    if (!a.p_ && !b.p_) return true;
    return a.get() == b.get();
  }
  friend bool operator==(const Cow& a, const T& b) { return a.get() == b; }

  static const T& default_value() {
    static const T* value = new T();
    return *value;
  }

private:
  using Node = detail::CowNode<T>;
  tavix::Shared<Node> p_;
};

template <class T>
class CowOptional {
public:
  CowOptional() noexcept = default;
  CowOptional(std::nullopt_t) noexcept {}                         // NOLINT
  CowOptional(const T& v) : p_(tavix::Shared<Node>::make(v)) {}                  // NOLINT
  CowOptional(T&& v) : p_(tavix::Shared<Node>::make(std::move(v))) {}            // NOLINT
  CowOptional(const std::optional<T>& v) { if (v) p_ = tavix::Shared<Node>::make(*v); }  // NOLINT
  CowOptional& operator=(std::nullopt_t) noexcept {
    p_.reset();
    return *this;
  }
  CowOptional& operator=(const T& v) {
    p_ = tavix::Shared<Node>::make(v);
    return *this;
  }
  CowOptional& operator=(T&& v) {
    p_ = tavix::Shared<Node>::make(std::move(v));
    return *this;
  }

  bool has_value() const noexcept { return static_cast<bool>(p_); }
  explicit operator bool() const noexcept { return has_value(); }
  const T& operator*() const noexcept { return p_->value; }
  const T* operator->() const noexcept { return &p_->value; }
  const T& value() const noexcept { return p_->value; }
  void reset() noexcept { p_.reset(); }
  template <class... A>
  T& emplace(A&&... a) {
    p_ = tavix::Shared<Node>::make(T(std::forward<A>(a)...));
    return p_.make_mut().value;
  }
  // The record for writing, private to this handle; the handle must hold one.
  T& mut() { return p_.make_mut().value; }
  std::optional<T> to_optional() const { return p_ ? std::optional<T>(p_->value) : std::nullopt; }

  friend bool operator==(const CowOptional& a, const CowOptional& b) {
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return a.p_->value == b.p_->value;
  }
  friend bool operator==(const CowOptional& a, std::nullopt_t) { return !a.p_; }

private:
  using Node = detail::CowNode<T>;
  tavix::Shared<Node> p_;
};

}  // namespace tavix::word
