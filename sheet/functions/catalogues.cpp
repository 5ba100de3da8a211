// The module catalogues in their joining order. Each module defines its
// catalogue in its own file.
#include <vector>

#include "sheet/functions/registry.h"

namespace tavix {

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
