#include "sheet/model/formula_language.h"

#include <atomic>

namespace tavix {

namespace {
// Constant-initialised, so a language installed from a static initialiser of
// another translation unit is never overwritten by this one's.
constinit std::atomic<const FormulaLanguage*> g_language{nullptr};
}  // namespace

void install_formula_language(const FormulaLanguage* language) noexcept {
  g_language.store(language, std::memory_order_release);
}

const FormulaLanguage* formula_language() noexcept {
  return g_language.load(std::memory_order_acquire);
}

std::expected<std::unique_ptr<FormulaTree>, std::string> parse_formula_text(std::string_view text) {
  const FormulaLanguage* lang = formula_language();
  if (!lang) return std::unexpected(std::string("no formula language is installed"));
  auto tree = lang->parse(text);
  // A language that reports success without a tree is treated as a failed
  // parse, so callers may rely on a present tree.
  if (tree && !*tree) return std::unexpected(std::string("the formula language gave no tree"));
  return tree;
}

std::string print_formula_tree(const FormulaTree& tree) {
  const FormulaLanguage* lang = formula_language();
  return lang ? lang->print(tree) : std::string();
}

bool formula_trees_equal(const FormulaTree* a, const FormulaTree* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return a->equals(*b);
}

}  // namespace tavix
