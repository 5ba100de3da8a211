// The formula layer installed as the model's formula language.
#include "sheet/formula/language.h"

#include <typeinfo>
#include <vector>

#include "sheet/formula/children.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/shape_text.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

std::unique_ptr<FormulaTree> ParsedFormula::clone() const { return std::make_unique<ParsedFormula>(expr_); }

bool ParsedFormula::equals(const FormulaTree& other) const {
  if (this == &other) return true;
  const auto* o = dynamic_cast<const ParsedFormula*>(&other);
  return o && expr_ == o->expr_;
}

std::unique_ptr<FormulaTree> make_formula_tree(FormulaExpr expr) {
  return std::make_unique<ParsedFormula>(std::move(expr));
}

const FormulaExpr* formula_expr(const FormulaTree* tree) noexcept {
  // ParsedFormula is final: its exact type is the only one to match, which
  // a comparison of type records answers without the hierarchy walk of a
  // dynamic_cast (every formula of a recalculation comes through here).
  if (!tree || typeid(*tree) != typeid(ParsedFormula)) return nullptr;
  return &static_cast<const ParsedFormula*>(tree)->expr();
}

void rename_function_calls(FormulaExpr& root, const CallRenameRule& rule) {
  // A pre-order walk that takes children in reverse written order, read
  // backwards, is the post-order in written order: every node after its
  // children, left subtrees before right ones.
  std::vector<FormulaExpr*> order;
  std::vector<FormulaExpr*> todo{&root};
  while (!todo.empty()) {
    FormulaExpr* e = todo.back();
    todo.pop_back();
    if (e->is(ExprKind::Function)) order.push_back(e);
    detail::for_each_child(*e, [&](FormulaExpr& c) { todo.push_back(&c); });
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    FunctionNode& f = (*it)->as_function();
    if (auto renamed = rule(f.name.view())) f.name = SharedText(std::move(*renamed));
  }
}

std::expected<std::unique_ptr<FormulaTree>, std::string> DefaultFormulaLanguage::parse(std::string_view text) const {
  auto e = parse_formula(text);
  // The text form of a parse error is its message alone.
  if (!e) return std::unexpected(std::move(e.error().message));
  return make_formula_tree(std::move(*e));
}

std::string DefaultFormulaLanguage::print(const FormulaTree& tree) const {
  const FormulaExpr* e = formula_expr(&tree);
  return e ? formula_to_text(*e) : std::string();
}

std::unique_ptr<FormulaTree> DefaultFormulaLanguage::rename_calls(std::unique_ptr<FormulaTree> tree,
                                                                  const CallRenameRule& rule) const {
  if (auto* p = dynamic_cast<ParsedFormula*>(tree.get())) rename_function_calls(p->expr(), rule);
  return tree;
}

const FormulaLanguage& default_formula_language() noexcept {
  static const DefaultFormulaLanguage language;
  return language;
}

namespace {

// The move of formula shapes (sheet/model/formula_shapes.h): the wrapping
// shift, done in place on the caller's tree.
std::unique_ptr<FormulaTree> shift_shape(std::unique_ptr<FormulaTree> tree, int64_t drow, int64_t dcol) {
  auto* p = dynamic_cast<ParsedFormula*>(tree.get());
  if (p == nullptr) return nullptr;
  p->expr() = shift_references_wrapping(std::move(p->expr()), drow, dcol);
  return tree;
}

}  // namespace

void install_default_formula_language() noexcept {
  install_formula_language(&default_formula_language());
  install_shape_shift(&shift_shape);
  install_shape_text(&make_shape_text);
}

}  // namespace tavix
