// The module catalogues in their joining order, and the catalogues of the
// modules that are not built yet: each is empty until its module lands and
// defines it in its own file (remove it from here then). The math module
// defines math_catalogue() in its own file.
#include <vector>

#include "sheet/functions/registry.h"

namespace tavix {

std::vector<FunctionSpec> statistical_catalogue() { return {}; }
std::vector<FunctionSpec> forecast_catalogue() { return {}; }
std::vector<FunctionSpec> text_catalogue() { return {}; }
std::vector<FunctionSpec> date_catalogue() { return {}; }
std::vector<FunctionSpec> lookup_catalogue() { return {}; }
std::vector<FunctionSpec> dynamic_array_catalogue() { return {}; }
std::vector<FunctionSpec> financial_catalogue() { return {}; }
std::vector<FunctionSpec> information_catalogue() { return {}; }
std::vector<FunctionSpec> engineering_catalogue() { return {}; }
std::vector<FunctionSpec> database_catalogue() { return {}; }

std::span<const CatalogueFn> module_catalogues() noexcept {
  // mathematical, statistical, forecast, text, date and time,
  // lookup, dynamic arrays, financial, information and logical,
  // engineering, database.
  static constexpr CatalogueFn kCatalogues[] = {
      math_catalogue,        statistical_catalogue,   forecast_catalogue,
      text_catalogue,        date_catalogue,          lookup_catalogue,
      dynamic_array_catalogue, financial_catalogue,   information_catalogue,
      engineering_catalogue, database_catalogue,
  };
  return kCatalogues;
}

FunctionRegistry build_function_registry() {
  return FunctionRegistry::from_catalogues(module_catalogues());
}

const FunctionRegistry& FunctionRegistry::global() {
  // A function-local static: concurrent first callers wait for one build.
  static const FunctionRegistry registry = build_function_registry();
  return registry;
}

}  // namespace tavix
