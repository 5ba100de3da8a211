#include "sheet/engine/cmd/insert_objects.h"

namespace tavix {

std::vector<CommandRecord> insert_object_records() { return {}; }

}  // namespace tavix
