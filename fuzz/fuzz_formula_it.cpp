// Italian formula text: any text converts both ways without a crash; an
// engine formula shown in Italian reads back as the same engine formula
// (apart from the documented cases of a function named like an Italian
// table name, of a name or function called VERO or FALSO, and of a TEXT
// code holding the letters the Italian code words use).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/ascii.h"
#include "fuzz/fuzz_check.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/walk.h"
#include "src/formula_it/formula_it.h"

using namespace tavix;

namespace {

bool is_italian_logical(std::string_view word) { return ascii::iequal(word, "VERO") || ascii::iequal(word, "FALSO"); }

bool names_an_italian_function(const FormulaExpr& tree) {
  bool found = false;
  for (const std::string_view name : function_names(tree)) {
    if (is_italian_logical(name)) found = true;
    for (const FunctionNamePair& p : function_name_pairs()) {
      if (name == p.italian && name != p.english) found = true;
    }
  }
  for_each_node(tree, [&](const FormulaExpr& node) {
    if (node.is(ExprKind::Name) && is_italian_logical(node.as_name())) found = true;
  });
  return found;
}

// TEXT's format code is shown in Italian words, where "a" is the year and
// "g" the day: an English code holding those letters of its own (no part of
// AM/PM), or a year right before "/P", reads back as the Italian words say,
// the documented exception.
bool text_code_with_italian_letters(const FormulaExpr& tree, std::string_view stored) {
  bool text = false;
  for (const std::string_view name : function_names(tree))
    if (name == "TEXT" || name == "_xlfn.TEXT") text = true;
  if (!text) return false;
  bool inside = false;
  for (size_t i = 0; i < stored.size(); ++i) {
    const char c = stored[i];
    if (c == '"') inside = !inside;
    else if (inside && (c == 'a' || c == 'A' || c == 'g' || c == 'G')) return true;
    // A year right before "/P" ("YY/PM") is an "A/P" marker in Italian words.
    else if (inside && c == '/' && i + 1 < stored.size() && (stored[i + 1] == 'p' || stored[i + 1] == 'P')) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  const std::string english = from_interface_formula(typed, true);
  (void)to_interface_formula(typed, true);
  auto tree = parse_formula(english);
  if (!tree || names_an_italian_function(*tree)) return 0;
  const std::string stored = "=" + formula_to_text(*tree);
  if (text_code_with_italian_letters(*tree, stored)) return 0;
  const std::string shown = to_interface_formula(stored, true);
  const std::string back = from_interface_formula(shown, true);
  fuzz::check(back == stored, "Italian form does not read back", stored, shown + " -> " + back);
  return 0;
}
