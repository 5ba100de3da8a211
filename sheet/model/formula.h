// The formula record of a cell.
//
// A formula cell keeps its formula as text plus, when the text parsed, the
// parsed tree, so the recalculation and the structural edits do not parse the
// same text again and again. The tree is shared between every cell, sheet
// copy and undo snapshot that holds the record, so it is never changed: a new
// tree makes a new record (`from_tree`), and callers that want to rewrite a
// tree get a private deep copy (`parsed`).
//
// Invariant: when the cached tree is present, `text` is that tree printed by
// the installed formula language. When it is absent, `text` is whatever was
// given (text that did not parse, or text read from a file).
//
// Records are held by cells through Shared<Formula> and are immutable once
// shared; `text` and `array` are plain fields for the builders (file
// readers) and must not be changed on a record that carries a tree. Both
// are small (detail/formula_fields.h): the record of a filled-down formula
// keeps no text, which is made from its shape when read, an array range
// lives out of the record.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/core/ref.h"
#include "common/memory/shared.h"
#include "sheet/model/detail/formula_fields.h"
#include "sheet/model/formula_language.h"

namespace tavix {

class FormulaShapes;

class Formula : public Counted {
public:
  // For a cell of a multi-cell array formula, the range the formula covers.
  OptionalRange array;

private:
  // The parsed tree, or an anchored record's shape (is_anchored).
  Shared<FormulaTree> tree_;

public:
  // The formula text without the leading "=". An anchored record's anchor
  // lives in it (ShortText): a record is then 32 bytes, and a million
  // formula cells hold a million.
  ShortText text;

  Formula() = default;
  // A copy's text made from the shape stays so; a moved record keeps its
  // anchor and its text's form.
  Formula(const Formula& o)
      : Counted(o), array(o.array), tree_(o.tree_), text(ShortText::record_copy(o.text, o.tree_.get())) {}
  Formula(Formula&& o) noexcept
      : array(std::move(o.array)), tree_(std::move(o.tree_)), text(o.text, ShortText::Taken{}) {}
  Formula& operator=(const Formula& o) {
    if (this != &o) *this = Formula(o);
    return *this;
  }
  Formula& operator=(Formula&& o) noexcept {
    if (this != &o) {
      array = std::move(o.array);
      tree_ = std::move(o.tree_);
      text.take(o.text);
    }
    return *this;
  }
  ~Formula() = default;

  // Records live in blocks of many, handed out and taken back by a pool
  // (formula.cpp): a million formula cells hold a million records, which
  // one allocation each would make 80 bytes apiece and a million calls.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // Typed input: one leading "=" is removed (a second stays), the rest is
  // parsed. Parsed: the printed text and the tree. Not parsed: the text as
  // given, no tree. Never fails.
  static Formula parse_input(std::string_view input);

  // A record for a tree the caller built (a rewrite): the printed text and
  // the tree. A null tree gives an empty text and no tree.
  static Formula from_tree(std::unique_ptr<FormulaTree> tree);

  // A record as read from a file: the text as given, no tree.
  static Formula from_text(std::string text, std::optional<RangeRef> array = std::nullopt);

  // An anchored record (formula_shapes.h): its tree is `shape` moved by
  // `anchor`; `text` and `array` as given. At A1 the shape is the tree
  // itself and the record an ordinary one.
  static Formula anchored(Shared<FormulaTree> shape, CellRef anchor, std::string text,
                          std::optional<RangeRef> array);

  // A private tree the caller may change: a deep copy of the cached tree
  // (an anchored record's shape moved by its anchor), or a fresh parse of
  // `text`; null when the text does not parse.
  std::unique_ptr<FormulaTree> parsed() const;

  // A tree for reading: the cached tree with one more reference, an
  // anchored record's tree built for this caller, or a fresh parse that is
  // not kept in the record; null when the text does not parse.
  Shared<FormulaTree> shared_tree() const;

  // The cached tree, or null: no tree, or an anchored record, whose tree
  // is only built on demand (shared_tree, parsed).
  const FormulaTree* cached_tree() const noexcept { return is_anchored() ? nullptr : tree_.get(); }

  // An anchored record's shape and anchor; null (and A1) for any other.
  const FormulaTree* shape(CellRef& anchor) const noexcept {
    anchor = this->anchor();
    return is_anchored() ? tree_.get() : nullptr;
  }

  // Whether the record is `shape` anchored at `at` (not A1), with no array
  // range: what shape() gives, without its two looks at the anchor.
  bool holds_shape_at(const FormulaTree* shape, CellRef at) const noexcept {
    const CellRef mine = anchor();
    return tree_.get() == shape && mine.row == at.row && mine.col == at.col && (at.row | at.col) != 0 &&
           !array.has_value();
  }

  // The equality of stored cells: the same text, the same presence of a
  // tree, structurally equal trees (an anchored record's as the tree it
  // stands for), the same array range.
  friend bool operator==(const Formula& a, const Formula& b);

  // Builds a filled-down record in its block (file_formula.h).
  friend Shared<Formula> shared_formula_from_file(std::string_view text, CellRef at, FormulaShapes* shapes);
  friend Shared<Formula> quoted_formula_from_file(std::string_view rest, CellRef at, FormulaShapes* shapes,
                                                  std::size_t& length);

  // An anchored record whose text is the text a text test of `shape`
  // (formula_shapes.h) passes at `anchor`, made from the shape when read:
  // for a text such a test passed, which the record need not keep.
  static Formula shaped(Shared<FormulaTree> shape, CellRef anchor, std::optional<RangeRef> array);

private:
  // The same, built in place.
  Formula(CellRef anchor, Shared<FormulaTree>&& shape) : tree_(std::move(shape)), text(tree_.get(), anchor) {}
  // The same taking over a count raised on `shape` before.
  Formula(CellRef anchor, const FormulaTree* shape)
      : tree_(Shared<FormulaTree>::adopt(const_cast<FormulaTree*>(shape))), text(shape, anchor) {}

  // A record is anchored exactly when its anchor is not A1: a shape
  // anchored at A1 is the absolute tree, kept as such. The anchor lives in
  // the record, which saves every cell of a shared group a block of its own.
  bool is_anchored() const noexcept {
    const CellRef at = text.anchor();
    return at.row != 0 || at.col != 0;
  }
  CellRef anchor() const noexcept { return text.anchor(); }
  // The absolute tree of an anchored record, built now; null when no move
  // is installed.
  std::unique_ptr<FormulaTree> absolute() const;
};

}  // namespace tavix
