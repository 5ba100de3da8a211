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
// readers) and must not be changed on a record that carries a tree.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/core/ref.h"
#include "sheet/core/shared.h"
#include "sheet/model/formula_language.h"

namespace tavix {

class Formula : public Counted {
public:
  // The formula text without the leading "=".
  std::string text;
  // For a cell of a multi-cell array formula, the range the formula covers.
  std::optional<RangeRef> array;

  Formula() = default;

  // Typed input: one leading "=" is removed (a second stays), the rest is
  // parsed. Parsed: the printed text and the tree. Not parsed: the text as
  // given, no tree. Never fails.
  static Formula parse_input(std::string_view input);

  // A record for a tree the caller built (a rewrite): the printed text and
  // the tree. A null tree gives an empty text and no tree.
  static Formula from_tree(std::unique_ptr<FormulaTree> tree);

  // A record as read from a file: the text as given, no tree.
  static Formula from_text(std::string text, std::optional<RangeRef> array = std::nullopt);

  // A private tree the caller may change: a deep copy of the cached tree, or
  // a fresh parse of `text`; null when the text does not parse.
  std::unique_ptr<FormulaTree> parsed() const;

  // A tree for reading: the cached tree with one more reference, or a fresh
  // parse that is not kept in the record; null when the text does not parse.
  Shared<FormulaTree> shared_tree() const;

  // The cached tree, or null.
  const FormulaTree* cached_tree() const noexcept { return tree_.get(); }

  // The equality of stored cells: the same text, the same presence of a
  // cached tree, structurally equal trees, the same array range.
  friend bool operator==(const Formula& a, const Formula& b);

private:
  Shared<FormulaTree> tree_;
};

}  // namespace tavix
