// Shared, copy-on-write containers for the document-wide tables that every
// undo snapshot would otherwise copy: the part map, the comments, the
// revisions, the bibliography sources, the glossary and the rows of a table.
//
// `SharedMap<K, V>` and `SharedVec<T>` keep their std::map / std::vector
// behind one counted handle (8 bytes). Copying a document copies the
// handle. Every const member reads the shared container; every non-const
// member first makes the container private to this handle (copying it when
// another handle shares it) and then acts on it, so the familiar container
// calls keep working: `doc.revisions.push_back(r)`, `doc.parts[id]`,
// `for (auto& [id, part] : doc.parts)`.
//
// Rule for callers: a reference or iterator obtained through a non-const
// member is valid for writing only until the holder is copied; copy the
// document first, then take references into the copy you change. (The
// editing engine takes its copies before a command runs.) Reading through
// a const document never copies.
//
// `get()` (const) and `mut()` give the container itself where a function
// wants a `const std::map&` / `std::vector&`; the const form also converts
// implicitly.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "common/memory/shared.h"
#include "word/doc/detail/counted_value.h"

namespace tavix::word {

namespace detail {

template <class C>
using SharedBox = CountedValue<C>;

template <class C>
class SharedContainer {
public:
  SharedContainer() = default;
  SharedContainer(const C& c) { if (!c.empty()) p_ = tavix::Shared<Box>::make(c); }  // NOLINT: converts
  SharedContainer(C&& c) { if (!c.empty()) p_ = tavix::Shared<Box>::make(std::move(c)); }  // NOLINT
  SharedContainer& operator=(const C& c) {
    mut() = c;
    return *this;
  }
  SharedContainer& operator=(C&& c) {
    mut() = std::move(c);
    return *this;
  }

  const C& get() const noexcept { return p_ ? p_->value : empty_value(); }
  operator const C&() const noexcept { return get(); }  // NOLINT: reading is implicit
  // The container for writing, private to this handle.
  C& mut() {
    if (!p_) p_ = tavix::Shared<Box>::make();
    return p_.make_mut().value;
  }
  // Whether two handles hold the very same container (an undo step shares it).
  bool shares_with(const SharedContainer& o) const noexcept { return p_.get() == o.p_.get(); }

  std::size_t size() const noexcept { return get().size(); }
  bool empty() const noexcept { return get().empty(); }
  auto begin() const noexcept { return get().begin(); }
  auto end() const noexcept { return get().end(); }
  auto cbegin() const noexcept { return get().begin(); }
  auto cend() const noexcept { return get().end(); }
  auto rbegin() const noexcept { return get().rbegin(); }
  auto rend() const noexcept { return get().rend(); }
  auto begin() { return mut().begin(); }
  auto end() { return mut().end(); }
  auto rbegin() { return mut().rbegin(); }
  auto rend() { return mut().rend(); }
  void clear() {
    if (p_ && !p_.unique()) p_ = {};
    else if (p_) p_.make_mut().value.clear();
  }
  template <class... A> auto insert(A&&... a) { return mut().insert(std::forward<A>(a)...); }
  template <class... A> auto emplace(A&&... a) { return mut().emplace(std::forward<A>(a)...); }
  template <class... A> auto erase(A&&... a) { return mut().erase(std::forward<A>(a)...); }
  void swap(SharedContainer& o) noexcept { std::swap(p_, o.p_); }

  friend bool operator==(const SharedContainer& a, const SharedContainer& b) {
    return a.shares_with(b) || a.get() == b.get();
  }
  friend bool operator==(const SharedContainer& a, const C& b) { return a.get() == b; }

private:
  using Box = SharedBox<C>;
  static const C& empty_value() {
    static const C* e = new C();
    return *e;
  }
  tavix::Shared<Box> p_;
};

}  // namespace detail

template <class K, class V>
class SharedMap : public detail::SharedContainer<std::map<K, V>> {
  using Base = detail::SharedContainer<std::map<K, V>>;

public:
  using map_type = std::map<K, V>;
  using key_type = K;
  using mapped_type = V;
  using value_type = typename map_type::value_type;
  using iterator = typename map_type::iterator;
  using const_iterator = typename map_type::const_iterator;
  using Base::Base;
  using Base::operator=;
  SharedMap(std::initializer_list<value_type> list) : Base(map_type(list)) {}

  V& operator[](const K& k) { return this->mut()[k]; }
  V& at(const K& k) { return this->mut().at(k); }
  const V& at(const K& k) const { return this->get().at(k); }
  const_iterator find(const K& k) const { return this->get().find(k); }
  iterator find(const K& k) { return this->mut().find(k); }
  const_iterator lower_bound(const K& k) const { return this->get().lower_bound(k); }
  iterator lower_bound(const K& k) { return this->mut().lower_bound(k); }
  const_iterator upper_bound(const K& k) const { return this->get().upper_bound(k); }
  iterator upper_bound(const K& k) { return this->mut().upper_bound(k); }
  std::size_t count(const K& k) const { return this->get().count(k); }
  bool contains(const K& k) const { return this->get().contains(k); }
  template <class... A> auto try_emplace(A&&... a) { return this->mut().try_emplace(std::forward<A>(a)...); }
  template <class... A> auto insert_or_assign(A&&... a) { return this->mut().insert_or_assign(std::forward<A>(a)...); }
};

template <class T>
class SharedVec : public detail::SharedContainer<std::vector<T>> {
  using Base = detail::SharedContainer<std::vector<T>>;

public:
  using vector_type = std::vector<T>;
  using value_type = T;
  using iterator = typename vector_type::iterator;
  using const_iterator = typename vector_type::const_iterator;
  using size_type = std::size_t;
  using Base::Base;
  using Base::operator=;
  SharedVec(std::initializer_list<T> list) : Base(vector_type(list)) {}

  const T& operator[](std::size_t i) const { return this->get()[i]; }
  T& operator[](std::size_t i) { return this->mut()[i]; }
  const T& at(std::size_t i) const { return this->get().at(i); }
  T& at(std::size_t i) { return this->mut().at(i); }
  const T& front() const { return this->get().front(); }
  T& front() { return this->mut().front(); }
  const T& back() const { return this->get().back(); }
  T& back() { return this->mut().back(); }
  const T* data() const { return this->get().data(); }
  T* data() { return this->mut().data(); }
  void push_back(const T& v) { this->mut().push_back(v); }
  void push_back(T&& v) { this->mut().push_back(std::move(v)); }
  template <class... A> T& emplace_back(A&&... a) { return this->mut().emplace_back(std::forward<A>(a)...); }
  void pop_back() { this->mut().pop_back(); }
  void reserve(std::size_t n) { this->mut().reserve(n); }
  template <class... A> void resize(A&&... a) { this->mut().resize(std::forward<A>(a)...); }
  template <class... A> void assign(A&&... a) { this->mut().assign(std::forward<A>(a)...); }
};

}  // namespace tavix::word

