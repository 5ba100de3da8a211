// The dynamic array catalogue: empty until its module lands.
#include <vector>

#include "sheet/functions/registry.h"

namespace tavix {

std::vector<FunctionSpec> dynamic_array_catalogue() { return {}; }

}  // namespace tavix
