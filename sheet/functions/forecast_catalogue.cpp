// The forecast catalogue: empty until its module lands.
#include <vector>

#include "sheet/functions/registry.h"

namespace tavix {

std::vector<FunctionSpec> forecast_catalogue() { return {}; }

}  // namespace tavix
