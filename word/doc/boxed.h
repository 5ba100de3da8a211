// Owned and shared holders for records that other modules of the model
// define (drawings, content controls, text effects, equation nodes).
//
// Both holders copy, destroy and compare their record through a small table
// of functions captured where the record's type is complete (`make`), so a
// record that holds one compiles with the held type only declared. That
// keeps the paragraph and property headers free of the drawing and equation
// headers, and keeps copy and comparison deep where the model asks for it.
//
//  - Boxed<T>: owned; a copy is a deep copy; empty means "unset".
//  - SharedBox<T>: shared by reference; a copy shares the record; equality
//    still compares the records field by field (two empty holders are equal).
#pragma once

#include <concepts>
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
const BoxOps<T>* box_ops() {
  static const BoxOps<T> ops{
      [](const T& v) -> T* { return new T(v); },
      [](T* p) { delete p; },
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
  Boxed(const Boxed& o) : p_(o.p_ ? o.ops_->clone(*o.p_) : nullptr), ops_(o.ops_) {}
  Boxed(Boxed&& o) noexcept : p_(std::exchange(o.p_, nullptr)), ops_(o.ops_) {}
  ~Boxed() { reset(); }
  Boxed& operator=(const Boxed& o) {
    if (this != &o) { Boxed t(o); swap(t); }
    return *this;
  }
  Boxed& operator=(Boxed&& o) noexcept {
    if (this != &o) { reset(); p_ = std::exchange(o.p_, nullptr); ops_ = o.ops_; }
    return *this;
  }

  // Needs the complete type.
  template <class... A>
  static Boxed make(A&&... a) {
    Boxed b;
    b.p_ = new T(std::forward<A>(a)...);
    b.ops_ = box_ops<T>();
    return b;
  }

  void reset() noexcept {
    if (p_) ops_->destroy(p_);
    p_ = nullptr;
  }
  void swap(Boxed& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(ops_, o.ops_);
  }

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
    return a.ops_->equal(*a.p_, *b.p_);
  }

private:
  T* p_ = nullptr;
  const BoxOps<T>* ops_ = nullptr;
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
