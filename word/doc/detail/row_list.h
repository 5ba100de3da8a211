// The rows of a table, each behind its own counted handle.
//
// A table is one block, and a command that changes one cell makes the whole
// table block private to the document it edits (the undo step keeps the
// old one). With the rows held by value, that copy was every row and every
// cell of the table: typing in a long table cost an undo step the size of
// the table. Here a table copy copies one handle (8 bytes) per row, and a
// row is copied only when it is changed while another table still sees it.
//
// The interface is std::vector's, so the model, its readers and writers
// keep their loops: const access reads the shared row; non-const access
// (operator[], front, back, iterators) first makes that row private to this
// list. The rule of the other shared containers holds: a `Row&` obtained
// through a non-const member is valid for writing only until the list is
// copied, and like std::vector, inserting or erasing invalidates it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/memory/shared.h"
#include "word/doc/cow.h"

namespace tavix::word {

namespace detail {

// A row's node is the counted record node of the copy-on-write handles.
template <class R>
using RowNode = CowNode<R>;

template <class R, bool Const>
class RowIter {
  using Handle = tavix::Shared<RowNode<R>>;
  using HandlePtr = std::conditional_t<Const, const Handle*, Handle*>;

public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = R;
  using difference_type = std::ptrdiff_t;
  using reference = std::conditional_t<Const, const R&, R&>;
  using pointer = std::conditional_t<Const, const R*, R*>;

  RowIter() noexcept = default;
  explicit RowIter(HandlePtr p) noexcept : p_(p) {}
  template <bool C = Const, class = std::enable_if_t<C>>
  RowIter(const RowIter<R, false>& o) noexcept : p_(o.handle()) {}  // NOLINT: mutable to const

  reference operator*() const {
    if constexpr (Const) return p_->get()->value;
    else return p_->make_mut().value;
  }
  pointer operator->() const { return &**this; }
  reference operator[](difference_type n) const { return *(*this + n); }

  RowIter& operator++() noexcept { ++p_; return *this; }
  RowIter operator++(int) noexcept { RowIter t = *this; ++p_; return t; }
  RowIter& operator--() noexcept { --p_; return *this; }
  RowIter operator--(int) noexcept { RowIter t = *this; --p_; return t; }
  RowIter& operator+=(difference_type n) noexcept { p_ += n; return *this; }
  RowIter& operator-=(difference_type n) noexcept { p_ -= n; return *this; }
  friend RowIter operator+(RowIter a, difference_type n) noexcept { return a += n; }
  friend RowIter operator+(difference_type n, RowIter a) noexcept { return a += n; }
  friend RowIter operator-(RowIter a, difference_type n) noexcept { return a -= n; }
  friend difference_type operator-(const RowIter& a, const RowIter& b) noexcept { return a.p_ - b.p_; }
  friend bool operator==(const RowIter& a, const RowIter& b) noexcept { return a.p_ == b.p_; }
  friend auto operator<=>(const RowIter& a, const RowIter& b) noexcept { return a.p_ <=> b.p_; }

  HandlePtr handle() const noexcept { return p_; }

private:
  HandlePtr p_ = nullptr;
};

}  // namespace detail

template <class R>
class SharedRows {
  using Node = detail::RowNode<R>;
  using Handle = tavix::Shared<Node>;

public:
  using value_type = R;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = R&;
  using const_reference = const R&;
  using iterator = detail::RowIter<R, false>;
  using const_iterator = detail::RowIter<R, true>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  SharedRows() = default;
  SharedRows(std::initializer_list<R> list) { for (const R& r : list) push_back(r); }
  SharedRows(const std::vector<R>& rows) { for (const R& r : rows) push_back(r); }  // NOLINT: vector-compatible
  SharedRows(std::vector<R>&& rows) {  // NOLINT: vector-compatible
    rows_.reserve(rows.size());
    for (R& r : rows) push_back(std::move(r));
  }

  std::size_t size() const noexcept { return rows_.size(); }
  bool empty() const noexcept { return rows_.empty(); }
  void reserve(std::size_t n) { rows_.reserve(n); }
  void clear() noexcept { rows_.clear(); }

  const R& operator[](std::size_t i) const noexcept { return rows_[i].get()->value; }
  R& operator[](std::size_t i) { return rows_[i].make_mut().value; }
  const R& at(std::size_t i) const { return rows_.at(i).get()->value; }
  R& at(std::size_t i) { return rows_.at(i).make_mut().value; }
  const R& front() const noexcept { return (*this)[0]; }
  R& front() { return (*this)[0]; }
  const R& back() const noexcept { return (*this)[size() - 1]; }
  R& back() { return (*this)[size() - 1]; }

  iterator begin() noexcept { return iterator(rows_.data()); }
  iterator end() noexcept { return iterator(rows_.data() + rows_.size()); }
  const_iterator begin() const noexcept { return const_iterator(rows_.data()); }
  const_iterator end() const noexcept { return const_iterator(rows_.data() + rows_.size()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  void push_back(const R& r) { rows_.push_back(Handle::make(r)); }
  void push_back(R&& r) { rows_.push_back(Handle::make(std::move(r))); }
  template <class... A>
  R& emplace_back(A&&... a) {
    rows_.push_back(Handle::make(R(std::forward<A>(a)...)));
    return rows_.back().make_mut().value;
  }
  void pop_back() { rows_.pop_back(); }

  iterator insert(const_iterator pos, const R& r) { return insert_handle(pos, Handle::make(r)); }
  iterator insert(const_iterator pos, R&& r) { return insert_handle(pos, Handle::make(std::move(r))); }
  template <class... A>
  iterator emplace(const_iterator pos, A&&... a) {
    return insert_handle(pos, Handle::make(R(std::forward<A>(a)...)));
  }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  iterator insert(const_iterator pos, It first, It last) {
    const std::size_t i = index_of(pos);
    std::vector<Handle> middle;
    for (; first != last; ++first) middle.push_back(Handle::make(R(*first)));
    rows_.insert(rows_.begin() + static_cast<difference_type>(i), std::make_move_iterator(middle.begin()),
                 std::make_move_iterator(middle.end()));
    return begin() + static_cast<difference_type>(i);
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    const std::size_t i = index_of(first);
    rows_.erase(rows_.begin() + static_cast<difference_type>(i),
                rows_.begin() + static_cast<difference_type>(index_of(last)));
    return begin() + static_cast<difference_type>(i);
  }
  void resize(std::size_t n) {
    if (n < rows_.size()) rows_.resize(n);
    while (rows_.size() < n) rows_.push_back(Handle::make());
  }
  void resize(std::size_t n, const R& r) {
    if (n < rows_.size()) rows_.resize(n);
    while (rows_.size() < n) rows_.push_back(Handle::make(r));
  }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  void assign(It first, It last) {
    std::vector<Handle> out;
    for (; first != last; ++first) out.push_back(Handle::make(R(*first)));
    rows_ = std::move(out);
  }
  void swap(SharedRows& o) noexcept { rows_.swap(o.rows_); }
  void shrink_to_fit() { rows_.shrink_to_fit(); }
  // Removes the rows `pred` holds for, reading them without copying.
  template <class P>
  friend std::size_t erase_if(SharedRows& list, P pred) {
    return std::erase_if(list.rows_, [&](const Handle& h) { return pred(std::as_const(h.get()->value)); });
  }

  // Whether row `i` is the very record another list's row `j` holds (an
  // undo step shares it).
  bool shares_row(std::size_t i, const SharedRows& o, std::size_t j) const noexcept {
    return rows_[i].get() == o.rows_[j].get();
  }
  std::vector<R> to_vector() const { return std::vector<R>(begin(), end()); }
  operator std::vector<R>() const { return to_vector(); }  // NOLINT: vector-compatible

private:
  std::size_t index_of(const_iterator it) const noexcept {
    return static_cast<std::size_t>(it.handle() - rows_.data());
  }
  iterator insert_handle(const_iterator pos, Handle h) {
    const std::size_t i = index_of(pos);
    rows_.insert(rows_.begin() + static_cast<difference_type>(i), std::move(h));
    return begin() + static_cast<difference_type>(i);
  }

  std::vector<Handle> rows_;
};

}  // namespace tavix::word
