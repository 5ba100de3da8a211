// The formula language as the workbook model sees it.
//
// Parsing, printing and rewriting formula text belong to the formula layer,
// which sits above this library: the model must not include its headers.
// So the model asks for exactly what it needs through this small interface,
// and the formula layer implements it and installs it once at start-up:
//
//   - FormulaTree: a parsed formula, opaque here. The model only deep-copies
//     a tree (Formula::parsed hands out a private tree), compares two trees
//     structurally (CellStore::changed_cells, the LAMBDA respelling) and
//     keeps trees behind Shared<> in the Formula record's cache.
//   - FormulaLanguage: parse text into a tree, print a tree in the canonical
//     spelling, and rebuild a tree bottom-up renaming function calls (the
//     respelling of calls to LAMBDA names).
//
// With no language installed, every parse fails: a Formula then keeps its
// text and carries no tree, exactly as for text that does not parse. Trees
// exist only when a language made them, so printing a tree with no language
// installed cannot happen in a running program; it then gives "".
//
// Threads: the language is installed once before any worker starts and is
// read with acquire ordering; an installed language must stay alive and be
// usable from any thread (it holds no mutable state).
#pragma once

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/memory/shared.h"

namespace tavix {

// A parsed formula tree. The formula layer derives its tree from this class;
// the model never looks inside.
class FormulaTree : public Counted {
public:
  // What the model keeps with a tree, made once and deleted with it: the
  // text test a shape's records make their texts with (formula_shapes.h).
  class Attachment {
  public:
    virtual ~Attachment() = default;
  };

  virtual ~FormulaTree() { delete attachment_.load(std::memory_order_acquire); }

  // A deep copy that shares nothing a later rebuild could change.
  virtual std::unique_ptr<FormulaTree> clone() const = 0;

  // Structural equality: same shape, same node kinds, equal payloads
  // (numbers as floating-point values, texts and names by their bytes,
  // references with the same sheet, coordinates and absolute markers).
  // Trees of different implementations are never equal. Never fails.
  virtual bool equals(const FormulaTree& other) const = 0;

  // The attachment, or null.
  const Attachment* attachment() const noexcept { return attachment_.load(std::memory_order_acquire); }
  // Attaches `a` unless one is attached already, and gives the one that
  // stays; safe when threads attach at once (the loser's is deleted).
  const Attachment* attach(std::unique_ptr<Attachment> a) const noexcept {
    Attachment* expected = nullptr;
    if (attachment_.compare_exchange_strong(expected, a.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
      return a.release();
    }
    return expected;
  }

protected:
  FormulaTree() = default;
  // A copy has no attachment of its own yet.
  FormulaTree(const FormulaTree& o) : Counted(o) {}
  FormulaTree& operator=(const FormulaTree&) { return *this; }

private:
  mutable std::atomic<Attachment*> attachment_{nullptr};
};

// A rule for renaming function calls: given the called name, the new name,
// or nothing to leave the call as it is.
using CallRenameRule = std::function<std::optional<std::string>(std::string_view name)>;

class FormulaLanguage {
public:
  virtual ~FormulaLanguage() = default;

  // Formula text without the leading "=" into a tree, or the parser's
  // message. Only reads; bad input gives the message, never a crash.
  virtual std::expected<std::unique_ptr<FormulaTree>, std::string> parse(std::string_view text) const = 0;

  // The tree printed in the canonical spelling, without the leading "=";
  // function names as they stand in the call nodes.
  virtual std::string print(const FormulaTree& tree) const = 0;

  // Rebuilds the tree bottom-up: every node's children first, then the
  // node; for each function-call node `rule` is asked once with the call's
  // name and, when it gives a name, the call takes it (arguments kept).
  // No other node kind changes.
  virtual std::unique_ptr<FormulaTree> rename_calls(std::unique_ptr<FormulaTree> tree,
                                                    const CallRenameRule& rule) const = 0;
};

// Installs the language the model uses from now on (nullptr: none). The
// language is not owned and must outlive every later use.
void install_formula_language(const FormulaLanguage* language) noexcept;
// The installed language, or nullptr.
const FormulaLanguage* formula_language() noexcept;

// Helpers over the installed language, usable when none is installed.
// A parse error; with no language, a message saying so.
std::expected<std::unique_ptr<FormulaTree>, std::string> parse_formula_text(std::string_view text);
// The printed tree; "" with no language.
std::string print_formula_tree(const FormulaTree& tree);
// Structural equality of two optional trees: both absent, or both present
// and equal (the same block is equal without a walk).
bool formula_trees_equal(const FormulaTree* a, const FormulaTree* b);

}  // namespace tavix
