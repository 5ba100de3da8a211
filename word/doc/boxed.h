// Owned and shared holders for records that other modules of the model
// define (drawings, content controls, text effects, equation nodes).
//
// Both holders copy, destroy and compare their record through a small table
// of functions captured where the record's type is complete (`make`), so a
// record that holds one compiles with the held type only declared. That
// keeps the paragraph and property headers free of the drawing and equation
// headers, and keeps copy and comparison deep where the model asks for it.
//
//  - Boxed<T>: owned; a copy is a deep copy; empty means "unset". One
//    pointer: the table of functions sits in the allocation before the
//    record.
//  - SharedBox<T>: shared by reference; a copy shares the record; equality
//    still compares the records field by field (two empty holders are equal).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstring>
#include <new>
#include <memory>
#include <utility>

namespace tavix::word {

template <class T>
struct BoxOps {
  T* (*clone)(const T&);
  void (*destroy)(T*);
  bool (*equal)(const T&, const T&);
};

template <class T>
const BoxOps<T>* box_ops();

namespace detail {

// A boxed record's allocation: the record's function table, then the record
// (aligned). The holder keeps only the record's address and finds the table
// just before it, so a Boxed<T> costs one pointer.
template <class T>
constexpr std::size_t box_header() {
  return alignof(T) > sizeof(void*) ? alignof(T) : sizeof(void*);
}

template <class T, class... A>
T* box_new(A&&... a) {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  constexpr std::size_t h = box_header<T>();
  char* raw = static_cast<char*>(::operator new(h + sizeof(T)));
  T* p;
  try {
    p = ::new (static_cast<void*>(raw + h)) T(std::forward<A>(a)...);
  } catch (...) {
    ::operator delete(raw);
    throw;
  }
  const BoxOps<T>* ops = box_ops<T>();
  std::memcpy(raw + h - sizeof ops, &ops, sizeof ops);
  return p;
}

template <class T>
void box_delete(T* p) noexcept {
  p->~T();
  ::operator delete(reinterpret_cast<char*>(p) - box_header<T>());
}

}  // namespace detail

template <class T>
const BoxOps<T>* box_ops() {
  static const BoxOps<T> ops{
      [](const T& v) -> T* { return detail::box_new<T>(v); },
      [](T* p) { detail::box_delete(p); },
      [](const T& a, const T& b) -> bool {
        if constexpr (std::equality_comparable<T>) return a == b;
        else return &a == &b;  // records without == (a boxed table) compare by identity
      },
  };
  return &ops;
}

template <class T>
class Boxed {
public:
  Boxed() noexcept = default;
  Boxed(const Boxed& o) : p_(o.p_ ? o.ops()->clone(*o.p_) : nullptr) {}
  Boxed(Boxed&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~Boxed() { reset(); }
  Boxed& operator=(const Boxed& o) {
    if (this != &o) { Boxed t(o); swap(t); }
    return *this;
  }
  Boxed& operator=(Boxed&& o) noexcept {
    if (this != &o) { reset(); p_ = std::exchange(o.p_, nullptr); }
    return *this;
  }

  // Needs the complete type.
  template <class... A>
  static Boxed make(A&&... a) {
    Boxed b;
    b.p_ = detail::box_new<T>(std::forward<A>(a)...);
    return b;
  }

  void reset() noexcept {
    if (p_) ops()->destroy(p_);
    p_ = nullptr;
  }
  void swap(Boxed& o) noexcept { std::swap(p_, o.p_); }

  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool has_value() const noexcept { return p_ != nullptr; }
  T* get() noexcept { return p_; }
  const T* get() const noexcept { return p_; }
  T& operator*() noexcept { return *p_; }
  const T& operator*() const noexcept { return *p_; }
  T* operator->() noexcept { return p_; }
  const T* operator->() const noexcept { return p_; }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (!a.p_ || !b.p_) return a.p_ == b.p_;
    return a.ops()->equal(*a.p_, *b.p_);
  }

private:
  const BoxOps<T>* ops() const noexcept {
    const BoxOps<T>* o;
    std::memcpy(&o, reinterpret_cast<const char*>(p_) - sizeof o, sizeof o);
    return o;
  }

  T* p_ = nullptr;
};

template <class T>
class SharedBox {
public:
  SharedBox() noexcept = default;

  // Needs the complete type.
  template <class... A>
  static SharedBox make(A&&... a) {
    SharedBox b;
    b.p_ = std::make_shared<T>(std::forward<A>(a)...);
    b.ops_ = box_ops<T>();
    return b;
  }

  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool has_value() const noexcept { return p_ != nullptr; }
  const T* get() const noexcept { return p_.get(); }
  const T& operator*() const noexcept { return *p_; }
  const T* operator->() const noexcept { return p_.get(); }
  // The record for writing: copied first when another holder shares it.
  T& make_mut() {
    if (p_.use_count() > 1) p_.reset(ops_->clone(*p_), ops_->destroy);
    return *p_;
  }
  long use_count() const noexcept { return p_.use_count(); }
  void reset() noexcept { p_.reset(); }

  friend bool operator==(const SharedBox& a, const SharedBox& b) {
    if (!a.p_ || !b.p_) return a.p_ == b.p_;
    return a.p_ == b.p_ || a.ops_->equal(*a.p_, *b.p_);
  }

private:
  std::shared_ptr<T> p_;
  const BoxOps<T>* ops_ = nullptr;
};

}  // namespace tavix::word
