// The names and root relationships of kept parts during one XLSX save.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace tavix {

// One per package written, empty at the start of each save, shared by
// every owner's kept parts so that no name or number is handed out twice
// within a package.
struct KeptNameRegistry {
  // (relationship type, target, external), waiting for `_rels/.rels`.
  std::vector<std::tuple<std::string, std::string, bool>> queued_root_relationships;
  std::unordered_set<std::string> used_names;  // ASCII lower-cased
  uint32_t counter = 0;                        // raised before each use, saturating
};

}  // namespace tavix
