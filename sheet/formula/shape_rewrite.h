// Rewriting formula records shape by shape.
//
// Records that share a shape (sheet/model/formula_shapes.h) stand for trees
// that differ only in where their relative references point. A rewrite
// that does the same to each of them is done once, on the shape, and the
// records go on sharing what it gives; where the cells of one group come
// out differently (rows inserted between some formulas and what they read),
// the group splits into one shape per different outcome, and no further.
//
// Two kinds of rewrite go by shape:
//  - one that never looks at where a reference points (a sheet renamed or
//    deleted): each shape is rewritten once and every record keeps its
//    anchor;
//  - one that takes each reference on its own (a structural edit): a
//    record's references are run through the rule from the shape and the
//    record's anchor, without building its tree, and the records whose
//    references come out alike, taken relative to their cells, share one
//    rewritten shape anchored at their cells.
// Either gives every record exactly the tree and the text that rewriting
// its own tree and printing it would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/formula/function_ref.h"
#include "sheet/formula/tree.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

// A rule for one reference as its formula holds it (rows and columns where
// they point): rewrites it in place, or answers false where #REF! takes its
// place. It must give the same answer for the same reference every time.
using ReferenceRule = FunctionRef<bool(Reference& ref)>;

// A rewrite of a whole tree, taken over and given back.
using TreeRewrite = FunctionRef<FormulaExpr(FormulaExpr expr)>;

class ShapeRewriter {
public:
  // A rewrite that changes nothing depending on where a formula stands or
  // where its references point: only sheet prefixes, names and the like.
  static ShapeRewriter whole_shape(TreeRewrite rewrite) { return ShapeRewriter(rewrite, std::nullopt); }
  // A rewrite that is `rule` applied to every Ref node of a tree.
  static ShapeRewriter by_reference(ReferenceRule rule) { return ShapeRewriter(std::nullopt, rule); }

  enum class Outcome : uint8_t {
    NotShared,  // the record keeps no shape: the caller rewrites its tree
    Unchanged,  // the rewrite leaves the record's tree as it is
    Rewritten,  // the new record is in `out`
  };

  // The record `f`, held by the cell at `at`, through the rewrite. A new
  // record has the printed text of its tree and `f`'s array range.
  Outcome rewrite(const Formula& f, CellRef at, Formula& out);

private:
  ShapeRewriter(std::optional<TreeRewrite> whole, std::optional<ReferenceRule> rule) : whole_(whole), rule_(rule) {}

  // One outcome of a shape under a rule: the references of a record, each
  // after the rule and taken relative to the record's cell (none where
  // #REF! took its place), and the shape such records now share.
  struct Split {
    std::vector<std::optional<Reference>> refs;
    Shared<FormulaTree> shape;
    uint32_t uses = 0;
  };
  struct Known {
    Shared<FormulaTree> shape;  // keeps the key alive while records change
    bool tried = false;         // whole_shape: `rewritten` is known
    Shared<FormulaTree> rewritten;  // whole_shape: null when unchanged
    uint32_t uses = 0;              // whole_shape: records given `rewritten`
    std::vector<const Reference*> refs;  // by_reference: the shape's references
    std::vector<Split> splits;
  };

  Known& known(const FormulaTree* shape);
  // The record anchored at `at` holding `shape`, its text printed; from the
  // shape's text test when the shape is `repeated` (the test pays off only
  // for a shape that many records hold).
  Formula record(const Shared<FormulaTree>& shape, CellRef at, const Formula& f, bool repeated);

  std::optional<TreeRewrite> whole_;
  std::optional<ReferenceRule> rule_;
  std::unordered_map<const FormulaTree*, Known> known_;
  Known* last_ = nullptr;  // neighbours mostly share their shape
  FormulaShapes shapes_;
  std::vector<std::optional<Reference>> refs_;  // the record at hand
};

}  // namespace tavix
