#include "sheet/xlsx/detail/compound_probe.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {
namespace {

// The names of the streams directly under the root storage. The children
// of a storage form a tree through the left and right links of each entry;
// every entry is visited at most once, so a looping tree ends.
std::vector<std::u16string> root_stream_names(std::span<const uint8_t> bytes) {
  std::vector<std::u16string> names;
  const std::optional<std::vector<ProbedEntry>> entries = probe_compound_directory(bytes);
  if (!entries || entries->empty() || (*entries)[0].type != uint8_t(CompoundEntryType::Root)) return names;
  std::vector<bool> seen(entries->size(), false);
  std::vector<uint32_t> stack{(*entries)[0].child};
  while (!stack.empty()) {
    const uint32_t id = stack.back();
    stack.pop_back();
    if (id >= entries->size() || seen[id]) continue;
    seen[id] = true;
    const ProbedEntry& e = (*entries)[id];
    if (e.type == uint8_t(CompoundEntryType::Stream)) names.push_back(e.name);
    stack.push_back(e.left);
    stack.push_back(e.right);
  }
  return names;
}

bool holds(const std::vector<std::u16string>& names, std::string_view ascii) {
  return std::any_of(names.begin(), names.end(), [&](const std::u16string& n) { return u16_name_equals_ascii(n, ascii); });
}

}  // namespace

bool has_workbook_stream(std::span<const uint8_t> bytes) {
  const std::vector<std::u16string> names = root_stream_names(bytes);
  return holds(names, "Workbook") || holds(names, "Book");
}

bool is_encrypted_ooxml(std::span<const uint8_t> bytes) {
  const std::vector<std::u16string> names = root_stream_names(bytes);
  return holds(names, "EncryptionInfo") && holds(names, "EncryptedPackage");
}

}  // namespace tavix
