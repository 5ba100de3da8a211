#include "sheet/model/formula.h"

namespace tavix {

Formula Formula::parse_input(std::string_view input) {
  if (!input.empty() && input.front() == '=') input.remove_prefix(1);
  auto tree = parse_formula_text(input);
  if (!tree) return from_text(std::string(input));
  return from_tree(std::move(*tree));
}

Formula Formula::from_tree(std::unique_ptr<FormulaTree> tree) {
  Formula f;
  if (!tree) return f;
  f.text = print_formula_tree(*tree);
  f.tree_ = Shared<FormulaTree>(tree.release());
  return f;
}

Formula Formula::from_text(std::string text, std::optional<RangeRef> array) {
  Formula f;
  f.text = std::move(text);
  f.array = array;
  return f;
}

std::unique_ptr<FormulaTree> Formula::parsed() const {
  if (tree_) return tree_->clone();
  auto tree = parse_formula_text(text);
  if (!tree) return nullptr;
  return std::move(*tree);
}

Shared<FormulaTree> Formula::shared_tree() const {
  if (tree_) return tree_;
  auto tree = parse_formula_text(text);
  if (!tree) return {};
  return Shared<FormulaTree>(tree->release());
}

bool operator==(const Formula& a, const Formula& b) {
  if (&a == &b) return true;
  return a.text == b.text && a.array == b.array && formula_trees_equal(a.tree_.get(), b.tree_.get());
}

}  // namespace tavix
