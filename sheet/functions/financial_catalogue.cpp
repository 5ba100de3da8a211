// The financial catalogue: empty until its module lands.
#include <vector>

#include "sheet/functions/registry.h"

namespace tavix {

std::vector<FunctionSpec> financial_catalogue() { return {}; }

}  // namespace tavix
