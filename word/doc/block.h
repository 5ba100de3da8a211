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
#include <variant>
#include <vector>

#include "sheet/core/shared.h"
#include "word/doc/block_fwd.h"
#include "word/doc/boxed.h"
#include "word/doc/para.h"
#include "word/doc/table.h"

namespace tavix::word {

struct Block : tavix::Counted {
  // A table is boxed so that a paragraph block, by far the most common,
  // does not pay for the table's size.
  std::variant<Paragraph, Boxed<Table>> value;

  Block() = default;
  explicit Block(Paragraph p) : value(std::move(p)) {}
  explicit Block(Table t) : value(Boxed<Table>::make(std::move(t))) {}

  bool is_para() const { return value.index() == 0; }
  bool is_table() const { return value.index() == 1; }
  Paragraph* para() { return std::get_if<Paragraph>(&value); }
  const Paragraph* para() const { return std::get_if<Paragraph>(&value); }
  Table* table() {
    auto* t = std::get_if<Boxed<Table>>(&value);
    return t ? t->get() : nullptr;
  }
  const Table* table() const {
    auto* t = std::get_if<Boxed<Table>>(&value);
    return t ? t->get() : nullptr;
  }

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

  // Calls `fn(const Paragraph&)` for every paragraph of the block in reading
  // order (rows, cells, blocks; nested tables where they stand). Uses an
  // explicit stack, so nesting depth costs no recursion.
  template <class Fn> static void for_each_paragraph(const Block& block, Fn&& fn);

  // The changing twin: makes every block handle inside the tables private
  // before handing out their paragraphs. Making `block` itself private is
  // the caller's task.
  template <class Fn> static void for_each_paragraph_mut(Block& block, Fn&& fn);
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
