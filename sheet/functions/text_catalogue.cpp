// The text catalogue: empty until its module lands.
#include <vector>

#include "sheet/functions/registry.h"

namespace tavix {

std::vector<FunctionSpec> text_catalogue() { return {}; }

}  // namespace tavix
