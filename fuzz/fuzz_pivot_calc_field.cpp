// Calculated-field formulas: compiling any text either fails with one of the
// compiler's messages or gives a tree whose every name is one of its
// variables; evaluating the compiled field over fixed sums never crashes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/formula_language.h"
#include "fuzz/fuzz_check.h"
#include "sheet/engine/pivot_report.h"
#include "sheet/formula/walk.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::install_formula_language_once();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> fields = {"Sales", "Cost", "Unit Price", "Qty"};
  const std::vector<PivotCalcField> calc = {{"Profit", text}, {"Double", "Profit * 2"}};
  const CalcFieldSet set = compile_calc_fields(calc, fields);
  if (set.compiled[0]) {
    const CompiledCalcField& f = *set.compiled[0];
    for_each_node(f.expr, [&](const FormulaExpr& e) {
      if (!e.is(ExprKind::Name)) return;
      const std::string_view n = e.as_name();
      fuzz::check(n.starts_with("__pcf"), "a name that is no field variable", n);
    });
  }
  static const Workbook workbook;
  for (std::size_t i = 0; i < set.names.size(); ++i) {
    (void)evaluate_calc_field(workbook, set, i, [](std::string_view) { return Value::number(3); });
  }
  return 0;
}
