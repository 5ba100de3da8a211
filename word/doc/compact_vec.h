// Small sequence containers for the lists that nearly every paragraph, cell
// and row carries but that usually hold nothing or one element.
//
// A long document is mostly paragraphs, and a paragraph's size decides the
// size of its block allocation; a std::vector costs 24 bytes even when
// empty. These containers keep the std::vector interface that the model and
// its readers use (iterators are plain pointers; insert, erase, assign,
// resize, reserve, conversion to and from std::vector), so code written
// against a vector compiles unchanged:
//
//  - ThinVec<T>: 8 bytes, one pointer to a heap block holding the size, the
//    capacity and the elements; an empty list allocates nothing.
//  - RunList (word/doc/para.h) builds on the same interface with one element
//    held in place.
//
// Growth is tight for short lists (they are the common case and live long)
// and geometric beyond, so appending stays amortised constant time. Like
// std::vector, an operation that grows the list invalidates its iterators.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tavix::word {

namespace detail {

// The capacity to grow to when `needed` elements must fit in `cap`.
inline std::size_t compact_growth(std::size_t cap, std::size_t needed) {
  if (needed > 0x3fffffffu) throw std::length_error("list too long");
  return std::min<std::size_t>(0x3fffffffu, std::max(needed, cap + cap / 2));
}

// The std::vector interface over a storage `D` that provides: data(),
// size(), capacity(), grow_(n) (capacity at least n, elements kept) and
// set_size_(n) (after elements [0, n) have been constructed or destroyed).
template <class D, class T>
class VecOps {
public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  iterator begin() noexcept { return self().data(); }
  iterator end() noexcept { return self().data() + self().size(); }
  const_iterator begin() const noexcept { return self().data(); }
  const_iterator end() const noexcept { return self().data() + self().size(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  bool empty() const noexcept { return self().size() == 0; }
  T& operator[](std::size_t i) noexcept { return self().data()[i]; }
  const T& operator[](std::size_t i) const noexcept { return self().data()[i]; }
  T& at(std::size_t i) {
    if (i >= self().size()) throw std::out_of_range("list index out of range");
    return self().data()[i];
  }
  const T& at(std::size_t i) const {
    if (i >= self().size()) throw std::out_of_range("list index out of range");
    return self().data()[i];
  }
  T& front() noexcept { return self().data()[0]; }
  const T& front() const noexcept { return self().data()[0]; }
  T& back() noexcept { return self().data()[self().size() - 1]; }
  const T& back() const noexcept { return self().data()[self().size() - 1]; }

  void reserve(std::size_t n) {
    if (n > self().capacity()) self().grow_(n);
  }

  template <class... A>
  T& emplace_back(A&&... a) {
    const std::size_t n = self().size();
    if (n == self().capacity()) {
      // The argument may be an element of this list: build it before the
      // elements move.
      T tmp(std::forward<A>(a)...);
      self().grow_(compact_growth(n, n + 1));
      ::new (static_cast<void*>(self().data() + n)) T(std::move(tmp));
    } else {
      ::new (static_cast<void*>(self().data() + n)) T(std::forward<A>(a)...);
    }
    self().set_size_(n + 1);
    return self().data()[n];
  }
  void push_back(const T& v) { emplace_back(v); }
  void push_back(T&& v) { emplace_back(std::move(v)); }
  void pop_back() noexcept {
    const std::size_t n = self().size();
    std::destroy_at(self().data() + n - 1);
    self().set_size_(n - 1);
  }

  template <class... A>
  iterator emplace(const_iterator pos, A&&... a) {
    const std::size_t i = static_cast<std::size_t>(pos - begin());
    const std::size_t n = self().size();
    if (i == n) {
      emplace_back(std::forward<A>(a)...);
      return begin() + i;
    }
    T tmp(std::forward<A>(a)...);
    if (n == self().capacity()) self().grow_(compact_growth(n, n + 1));
    T* d = self().data();
    ::new (static_cast<void*>(d + n)) T(std::move(d[n - 1]));
    std::move_backward(d + i, d + n - 1, d + n);
    d[i] = std::move(tmp);
    self().set_size_(n + 1);
    return d + i;
  }
  iterator insert(const_iterator pos, const T& v) { return emplace(pos, v); }
  iterator insert(const_iterator pos, T&& v) { return emplace(pos, std::move(v)); }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  iterator insert(const_iterator pos, It first, It last) {
    const std::size_t i = static_cast<std::size_t>(pos - begin());
    // Rare: build the result afresh (the range may also point into this list).
    std::vector<T> middle(first, last);
    D out;
    out.grow_(self().size() + middle.size());
    for (std::size_t k = 0; k < i; ++k) out.emplace_back(std::move((*this)[k]));
    for (T& v : middle) out.emplace_back(std::move(v));
    for (std::size_t k = i; k < self().size(); ++k) out.emplace_back(std::move((*this)[k]));
    self().swap(out);
    return begin() + i;
  }
  iterator insert(const_iterator pos, std::initializer_list<T> list) { return insert(pos, list.begin(), list.end()); }

  iterator erase(const_iterator first, const_iterator last) {
    const std::size_t i = static_cast<std::size_t>(first - begin());
    const std::size_t k = static_cast<std::size_t>(last - first);
    if (k == 0) return begin() + i;
    const std::size_t n = self().size();
    T* d = self().data();
    std::move(d + i + k, d + n, d + i);
    std::destroy(d + n - k, d + n);
    self().set_size_(n - k);
    return begin() + i;
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

  void clear() noexcept {
    const std::size_t n = self().size();
    std::destroy(self().data(), self().data() + n);
    self().set_size_(0);
  }
  void resize(std::size_t n) {
    if (n < self().size()) erase(begin() + n, end());
    else {
      reserve(n);
      while (self().size() < n) emplace_back();
    }
  }
  void resize(std::size_t n, const T& v) {
    if (n < self().size()) erase(begin() + n, end());
    else {
      reserve(n);
      while (self().size() < n) emplace_back(v);
    }
  }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  void assign(It first, It last) {
    D out;
    for (; first != last; ++first) out.emplace_back(*first);
    self().swap(out);
  }
  void assign(std::size_t n, const T& v) {
    D out;
    out.resize(n, v);
    self().swap(out);
  }
  void assign(std::initializer_list<T> list) { assign(list.begin(), list.end()); }

  // Gives back spare capacity (a list that grew while being built).
  void shrink_to_fit() {
    if (self().capacity() <= self().size()) return;
    D out;
    out.grow_(self().size());
    for (T& v : *this) out.emplace_back(std::move(v));
    self().swap(out);
  }

  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }  // NOLINT: vector-compatible
  std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }

  friend bool operator==(const D& a, const D& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

protected:
  void copy_from(const D& o) {
    self().grow_(o.size());
    for (const T& v : o) emplace_back(v);
  }
  template <class It>
  void append_range(It first, It last) {
    for (; first != last; ++first) emplace_back(*first);
  }

private:
  D& self() noexcept { return static_cast<D&>(*this); }
  const D& self() const noexcept { return static_cast<const D&>(*this); }
};

}  // namespace detail

template <class T>
class ThinVec : public detail::VecOps<ThinVec<T>, T> {
  using Base = detail::VecOps<ThinVec<T>, T>;
  friend Base;

public:
  ThinVec() noexcept = default;
  ThinVec(const ThinVec& o) : Base() { this->copy_from(o); }
  ThinVec(ThinVec&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  ThinVec(std::initializer_list<T> list) { this->append_range(list.begin(), list.end()); }
  ThinVec(const std::vector<T>& v) { this->append_range(v.begin(), v.end()); }  // NOLINT
  ThinVec(std::vector<T>&& v) {  // NOLINT
    grow_(v.size());
    for (T& x : v) this->emplace_back(std::move(x));
  }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  ThinVec(It first, It last) { this->append_range(first, last); }
  ~ThinVec() { release(); }

  ThinVec& operator=(const ThinVec& o) {
    if (this != &o) { ThinVec t(o); swap(t); }
    return *this;
  }
  ThinVec& operator=(ThinVec&& o) noexcept {
    if (this != &o) { release(); h_ = std::exchange(o.h_, nullptr); }
    return *this;
  }
  ThinVec& operator=(std::initializer_list<T> list) { this->assign(list); return *this; }
  ThinVec& operator=(const std::vector<T>& v) { ThinVec t(v); swap(t); return *this; }
  ThinVec& operator=(std::vector<T>&& v) { ThinVec t(std::move(v)); swap(t); return *this; }

  T* data() noexcept { return h_ ? elems(h_) : nullptr; }
  const T* data() const noexcept { return h_ ? elems(h_) : nullptr; }
  std::size_t size() const noexcept { return h_ ? h_->size : 0; }
  std::size_t capacity() const noexcept { return h_ ? h_->cap : 0; }
  void swap(ThinVec& o) noexcept { std::swap(h_, o.h_); }

private:
  struct Head {
    std::uint32_t size;
    std::uint32_t cap;
  };
  static_assert(alignof(T) <= 16);
  static constexpr std::size_t kOffset = (sizeof(Head) + alignof(T) - 1) / alignof(T) * alignof(T);

  static T* elems(Head* h) noexcept { return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(h) + kOffset)); }
  static const T* elems(const Head* h) noexcept {
    return std::launder(reinterpret_cast<const T*>(reinterpret_cast<const char*>(h) + kOffset));
  }

  void grow_(std::size_t n) {
    if (n <= capacity()) return;
    if (n > 0x3fffffffu) throw std::length_error("list too long");
    void* raw = ::operator new(kOffset + n * sizeof(T));
    Head* h = ::new (raw) Head{0, static_cast<std::uint32_t>(n)};
    if (h_) {
      T* from = elems(h_);
      T* to = elems(h);
      for (std::uint32_t i = 0; i < h_->size; ++i) {
        ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
        std::destroy_at(from + i);
      }
      h->size = h_->size;
      ::operator delete(h_);
    }
    h_ = h;
  }
  void set_size_(std::size_t n) noexcept {
    if (h_) h_->size = static_cast<std::uint32_t>(n);
  }
  void release() noexcept {
    if (!h_) return;
    std::destroy(elems(h_), elems(h_) + h_->size);
    ::operator delete(h_);
    h_ = nullptr;
  }

  Head* h_ = nullptr;
};

}  // namespace tavix::word
