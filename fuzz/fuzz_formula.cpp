// Formula text: whatever the parser accepts prints as text that parses,
// printing that parse gives the same text (print -> parse -> print is
// stable), and the second parse evaluates, in the same cell of a sample
// workbook, to the value of the first.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/engine_fixture.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/model_equal.h"
#include "sheet/calc/side_eval.h"
#include "sheet/core/value.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/walk.h"

using namespace tavix;

namespace {

// Numbers of more than 15 significant digits come back rounded, and the
// clock moves between two evaluations: those formulas are only printed.
bool comparable(const FormulaExpr& tree) {
  bool ok = true;
  for_each_node(tree, [&](const FormulaExpr& e) {
    if (e.is(ExprKind::Number) && std::isfinite(e.as_number())) {
      const std::string t = format_general_number(e.as_number());
      auto back = parse_formula(t);
      if (!back || !back->is(ExprKind::Number) || back->as_number() != e.as_number()) ok = false;
    }
    if (e.is(ExprKind::Function)) {
      const std::string_view n = e.as_function().name.view();
      if (n == "NOW" || n == "TODAY") ok = false;
    }
  });
  return ok;
}

const Workbook& workbook() {
  static EngineState* state = [] {
    auto* s = new EngineState;
    fuzz::open_sample(*s);
    return s;
  }();
  return *state->active_window()->workbook;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto first = parse_formula(text);
  if (!first) return 0;
  const std::string printed = formula_to_text(*first);
  auto second = parse_formula(printed);
  if (!second) fuzz::fail("printed text does not parse", text, printed + " : " + second.error().message);
  const std::string again = formula_to_text(*second);
  fuzz::check(again == printed, "print -> parse -> print not stable", printed, again);
  if (size > 400 || !comparable(*first)) return 0;
  const Value a = evaluate_in_cell(workbook(), 0, 9, 9, *first);
  const Value b = evaluate_in_cell(workbook(), 0, 9, 9, *second);
  fuzz::check(fuzz::same_value(a, b), "printed formula evaluates differently", std::string(text) + " = " + a.display_text(),
              printed + " = " + b.display_text());
  return 0;
}
