// A block of a story or of a table cell: a paragraph or a table, always held
// through a shared handle (`SharedBlock`, word/doc/block_fwd.h).
//
// Copy-on-write: a block that more than one handle can reach is never changed
// in place. Every change goes through `Block::make_private`, which copies the
// block into a new handle when another holder still sees it. Copying a table
// copies its rows and cells while the blocks inside the cells stay shared, so
// a copy costs one count increment per handle in the copied lists.
#pragma once

#include <cstdint>
#include <utility>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory/shared.h"
#include "word/doc/block_fwd.h"
#include "word/doc/boxed.h"
#include "word/doc/para.h"
#include "word/doc/table.h"

namespace tavix::word {

struct Block : tavix::Counted {
  // A paragraph or a boxed table, told apart by a one-byte tag that sits in
  // the padding after the count: a paragraph block, by far the most common,
  // pays neither for the table's size nor for a variant's index word.
  Block() : kind_(Kind::Para) { ::new (&para_) Paragraph(); }
  explicit Block(Paragraph p) : kind_(Kind::Para) { ::new (&para_) Paragraph(std::move(p)); }
  explicit Block(Table t);
  Block(const Block& o) : tavix::Counted(o), kind_(o.kind_) { construct_from(o); }
  Block(Block&& o) noexcept : kind_(o.kind_) { construct_from(std::move(o)); }
  ~Block() { destroy(); }
  Block& operator=(const Block& o) {
    if (this != &o) {
      Block copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  Block& operator=(Block&& o) noexcept {
    if (this != &o) {
      destroy();
      kind_ = o.kind_;
      construct_from(std::move(o));
    }
    return *this;
  }

  bool is_para() const { return kind_ == Kind::Para; }
  bool is_table() const { return kind_ == Kind::Table; }
  Paragraph* para() { return is_para() ? &para_ : nullptr; }
  const Paragraph* para() const { return is_para() ? &para_ : nullptr; }
  Table* table() { return is_table() ? table_.get() : nullptr; }
  const Table* table() const { return is_table() ? table_.get() : nullptr; }

  // Blocks come from a pool of equal slots: a document holds very many of
  // them, and the pool saves the allocator's per-chunk header and rounding.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // Moves a block value into a new handle, held once.
  static SharedBlock into_shared(Block block);
  static SharedBlock shared(Paragraph p) { return into_shared(Block(std::move(p))); }
  static SharedBlock shared(Table t) { return into_shared(Block(std::move(t))); }

  // The block behind the handle, ready to change: the handle is replaced by
  // a deep copy first when another handle shares the block. Never fails.
  // The handle must not be empty.
  static Block& make_private(SharedBlock& handle) { return handle.make_mut(); }
  static Block& make_mut(SharedBlock& handle) { return handle.make_mut(); }

  // True when the block holds a table nested so deep that a table at the
  // nesting limit (16) still has a cell.
  static bool nests_too_deep(const Block& block, std::uint32_t depth);

  // Style references (the paragraph's style, its mark's and its runs'), in
  // the paragraphs of the block and of its tables down to the nesting limit,
  // where a table at `depth` 16 is not searched. Ids compare byte for byte.
  // Whether a reference names `id`:
  static bool uses_style(const Block& block, std::string_view id, std::uint32_t depth);
  // Renames the references to `id` (or, without a replacement, removes
  // them); gives the number of paragraphs changed, each with its runs
  // merged where they became equal and a fresh revision. Blocks inside
  // tables are made private only when they use the style, so unchanged
  // cells stay shared with other copies.
  static std::size_t replace_style(Block& block, std::string_view id, const std::optional<std::string>& replacement,
                                   std::uint32_t depth);

  // Calls `fn(const Paragraph&)` for every paragraph of the block in reading
  // order (rows, cells, blocks; nested tables where they stand). Uses an
  // explicit stack, so nesting depth costs no recursion.
  template <class Fn> static void for_each_paragraph(const Block& block, Fn&& fn);

  // The changing twin: makes every block handle inside the tables private
  // before handing out their paragraphs. Making `block` itself private is
  // the caller's task.
  template <class Fn> static void for_each_paragraph_mut(Block& block, Fn&& fn);

private:
  enum class Kind : std::uint8_t { Para, Table };
  void construct_from(const Block& o) {
    if (o.is_para()) ::new (&para_) Paragraph(o.para_);
    else ::new (&table_) Boxed<Table>(o.table_);
  }
  void construct_from(Block&& o) noexcept {
    if (o.is_para()) ::new (&para_) Paragraph(std::move(o.para_));
    else ::new (&table_) Boxed<Table>(std::move(o.table_));
  }
  void destroy() noexcept {
    if (is_para()) para_.~Paragraph();
    else table_.~Boxed<Table>();
  }

  Kind kind_;
  union {
    Paragraph para_;
    Boxed<Table> table_;
  };
};

template <class Fn> void Block::for_each_paragraph(const Block& block, Fn&& fn) {
  if (const Paragraph* p = block.para()) {
    fn(*p);
    return;
  }
  std::vector<const Block*> stack{&block};
  while (!stack.empty()) {
    const Block* b = stack.back();
    stack.pop_back();
    if (const Paragraph* p = b->para()) {
      fn(*p);
      continue;
    }
    const Table& t = *b->table();
    for (auto row = t.rows.rbegin(); row != t.rows.rend(); ++row) {
      for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell) {
        for (auto h = cell->blocks.rbegin(); h != cell->blocks.rend(); ++h) stack.push_back(h->get());
      }
    }
  }
}

template <class Fn> void Block::for_each_paragraph_mut(Block& block, Fn&& fn) {
  if (Paragraph* p = block.para()) {
    fn(*p);
    return;
  }
  std::vector<Block*> stack{&block};
  while (!stack.empty()) {
    Block* b = stack.back();
    stack.pop_back();
    if (Paragraph* p = b->para()) {
      fn(*p);
      continue;
    }
    Table& t = *b->table();
    for (auto row = t.rows.rbegin(); row != t.rows.rend(); ++row) {
      for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell) {
        for (auto h = cell->blocks.rbegin(); h != cell->blocks.rend(); ++h) stack.push_back(&make_private(*h));
      }
    }
  }
}

}  // namespace tavix::word
