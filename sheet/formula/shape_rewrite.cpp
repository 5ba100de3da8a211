#include "sheet/formula/shape_rewrite.h"

#include <utility>

#include "sheet/formula/language.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/walk.h"

namespace tavix {

namespace {

// A shape whose records come out in more ways than this is split no
// further: each further outcome gets a shape of its own, unshared, rather
// than a longer search for every record.
constexpr std::size_t kMaxSplits = 32;

// The shapes remembered at once. A sheet whose every formula has a shape of
// its own (absolute rows that change from row to row) must not keep a
// record of each: past this many, what is remembered is dropped, which
// costs only the sharing of later records with earlier ones.
constexpr std::size_t kMaxKnown = 4096;

}  // namespace

ShapeRewriter::Known& ShapeRewriter::known(const FormulaTree* shape) {
  if (last_ != nullptr && last_->shape.get() == shape) return *last_;
  if (known_.size() >= kMaxKnown && known_.find(shape) == known_.end()) {
    known_.clear();
    shapes_ = FormulaShapes();
  }
  auto [it, fresh] = known_.try_emplace(shape);
  Known& k = it->second;
  if (fresh) {
    // Trees are counted in place: one more handle on the record's shape.
    k.shape = Shared<FormulaTree>(const_cast<FormulaTree*>(shape));
    if (rule_) {
      if (const FormulaExpr* root = formula_expr(shape)) {
        for_each_node(*root, [&](const FormulaExpr& node) {
          if (node.is(ExprKind::Ref)) k.refs.push_back(&node.as_ref());
        });
      }
    }
  }
  last_ = &k;
  return k;
}

Formula ShapeRewriter::record(const Shared<FormulaTree>& shape, CellRef at, const Formula& f, bool repeated) {
  std::optional<Formula> out = repeated ? shapes_.copied(shape, at, at) : std::nullopt;
  if (!out) {
    // A shape met once, or one without a text test: its tree printed where
    // it stands.
    const FormulaExpr* root = formula_expr(shape.get());
    const std::string text =
        root != nullptr ? formula_to_text(shift_references_wrapping(FormulaExpr(*root), at.row, at.col)) : std::string();
    out = Formula::anchored(shape, at, text, std::nullopt);
  }
  out->array = f.array;
  return std::move(*out);
}

ShapeRewriter::Outcome ShapeRewriter::rewrite(const Formula& f, CellRef at, Formula& out) {
  CellRef anchor;
  const FormulaTree* shape = f.shape(anchor);
  if (shape == nullptr || formula_expr(shape) == nullptr) return Outcome::NotShared;
  Known& k = known(shape);

  if (whole_) {
    if (!k.tried) {
      k.tried = true;
      std::unique_ptr<FormulaTree> tree = shape->clone();
      auto* parsed = dynamic_cast<ParsedFormula*>(tree.get());
      parsed->expr() = (*whole_)(std::move(parsed->expr()));
      if (!tree->equals(*shape)) k.rewritten = Shared<FormulaTree>(tree.release());
    }
    if (!k.rewritten) return Outcome::Unchanged;
    // Nothing moved: the record keeps its anchor.
    out = record(k.rewritten, anchor, f, ++k.uses > 1);
    return Outcome::Rewritten;
  }

  // Each reference where the record's tree has it, through the rule, then
  // taken relative to the cell.
  refs_.clear();
  bool changed = false;
  for (const Reference* ref : k.refs) {
    Reference r = *ref;
    shift_reference_wrapping(r, anchor.row, anchor.col);
    const Reference before = r;
    if (!(*rule_)(r)) {
      changed = true;
      refs_.emplace_back();
      continue;
    }
    changed = changed || !(r == before);
    shift_reference_wrapping(r, -int64_t(at.row), -int64_t(at.col));
    refs_.emplace_back(std::move(r));
  }
  if (!changed) return Outcome::Unchanged;

  for (Split& s : k.splits) {
    if (s.refs == refs_) {
      out = record(s.shape, at, f, ++s.uses > 1);
      return Outcome::Rewritten;
    }
  }
  // A new outcome: the record's own tree rewritten and taken relative to
  // the cell is the shape of every record that comes out alike.
  std::unique_ptr<FormulaTree> tree = f.parsed();
  auto* parsed = dynamic_cast<ParsedFormula*>(tree.get());
  if (parsed == nullptr) return Outcome::NotShared;
  parsed->expr() = rewrite_references(std::move(parsed->expr()), [&](FormulaExpr& node) {
    if (node.is(ExprKind::Ref) && !(*rule_)(node.as_ref())) node = FormulaExpr::error(CellError::Ref);
  });
  parsed->expr() = shift_references_wrapping(std::move(parsed->expr()), -int64_t(at.row), -int64_t(at.col));
  // The usual case: the cells moved with what they read, and the shape
  // stays the one the group had.
  Shared<FormulaTree> result = tree->equals(*shape) ? k.shape : Shared<FormulaTree>(tree.release());
  if (k.splits.size() < kMaxSplits) k.splits.push_back(Split{refs_, result, 1});
  out = record(result, at, f, false);
  return Outcome::Rewritten;
}

}  // namespace tavix
