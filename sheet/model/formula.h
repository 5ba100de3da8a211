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
// are small (detail/formula_fields.h): a text of a filled column stays in the
// record, an array range lives out of it.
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
  // The anchor's row sits in the room after the reference count and its
  // column in the room after `text` (see is_anchored): a record is then
  // 48 bytes, and a million formula cells hold a million.
  uint32_t anchor_row_ = 0;

public:
  // The formula text without the leading "=".
  ShortText text;

private:
  uint16_t anchor_col_ = 0;

public:
  // For a cell of a multi-cell array formula, the range the formula covers.
  OptionalRange array;

  Formula() = default;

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

  // The equality of stored cells: the same text, the same presence of a
  // tree, structurally equal trees (an anchored record's as the tree it
  // stands for), the same array range.
  friend bool operator==(const Formula& a, const Formula& b);

  // Builds a filled-down record in its block (file_formula.h).
  friend Shared<Formula> shared_formula_from_file(std::string_view text, CellRef at, FormulaShapes* shapes);
  friend Shared<Formula> quoted_formula_from_file(std::string_view rest, CellRef at, FormulaShapes* shapes,
                                                  std::size_t& length);

private:
  // An anchored record whose text is copied straight into place.
  Formula(std::string_view text, CellRef anchor, Shared<FormulaTree>&& shape)
      : anchor_row_(anchor.row), text(text), anchor_col_(uint16_t(anchor.col)), tree_(std::move(shape)) {}
  // The same with `readable` bytes readable from the text's start, taking
  // over a count raised on `shape` before.
  Formula(std::string_view text, std::size_t readable, CellRef anchor, const FormulaTree* shape)
      : anchor_row_(anchor.row),
        text(text, readable),
        anchor_col_(uint16_t(anchor.col)),
        tree_(Shared<FormulaTree>::adopt(const_cast<FormulaTree*>(shape))) {}

  // A record is anchored exactly when its anchor is not A1: a shape
  // anchored at A1 is the absolute tree, kept as such. The anchor lives in
  // the record, which saves every cell of a shared group a block of its own.
  bool is_anchored() const noexcept { return anchor_row_ != 0 || anchor_col_ != 0; }
  CellRef anchor() const noexcept { return CellRef{anchor_row_, anchor_col_}; }
  // The absolute tree of an anchored record, built now; null when no move
  // is installed.
  std::unique_ptr<FormulaTree> absolute() const;

  Shared<FormulaTree> tree_;
};

}  // namespace tavix
