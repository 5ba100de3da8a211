// The formula layer as the workbook model's formula language
// (sheet/model/formula_language.h).
//
// The model keeps trees behind the opaque FormulaTree; here a FormulaTree is
// a ParsedFormula holding one FormulaExpr. The program installs the language
// once at start-up, before any worker starts:
//
//   tavix::install_default_formula_language();
//
// after which Formula::parse_input, Formula::from_tree and the rest of the
// model parse with parse_formula and print with
// formula_to_text.
#pragma once

#include <memory>

#include "sheet/formula/tree.h"
#include "sheet/model/formula_language.h"

namespace tavix {

// A model tree holding one formula tree. Copy, release and equality are the
// tree's own, none of which recurses (tree.h).
class ParsedFormula final : public FormulaTree {
public:
  explicit ParsedFormula(FormulaExpr expr) noexcept : expr_(std::move(expr)) {}

  const FormulaExpr& expr() const noexcept { return expr_; }
  // For the holder of a private tree (Formula::parsed gives one).
  FormulaExpr& expr() noexcept { return expr_; }

  std::unique_ptr<FormulaTree> clone() const override;
  // Equal to another ParsedFormula with a structurally equal tree; never
  // equal to a tree of another implementation.
  bool equals(const FormulaTree& other) const override;

private:
  FormulaExpr expr_;
};

std::unique_ptr<FormulaTree> make_formula_tree(FormulaExpr expr);
// The formula tree inside a model tree, or nullptr when `tree` is null or
// was not made by this layer.
const FormulaExpr* formula_expr(const FormulaTree* tree) noexcept;

// Renames Function nodes bottom-up (children before their parent, in
// written order): `rule` is asked once per Function node with its name and,
// when it gives a name, the node takes it with its arguments kept. Other
// nodes are left as they are. Iterative.
void rename_function_calls(FormulaExpr& root, const CallRenameRule& rule);

class DefaultFormulaLanguage final : public FormulaLanguage {
public:
  std::expected<std::unique_ptr<FormulaTree>, std::string> parse(std::string_view text) const override;
  std::string print(const FormulaTree& tree) const override;
  std::unique_ptr<FormulaTree> rename_calls(std::unique_ptr<FormulaTree> tree,
                                            const CallRenameRule& rule) const override;
};

// The one instance; it holds no state and lives for the whole program.
const FormulaLanguage& default_formula_language() noexcept;
// Installs default_formula_language() as the model's formula language.
void install_default_formula_language() noexcept;

}  // namespace tavix
