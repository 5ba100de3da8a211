// The ZIP package reader: any bytes open or fail with a package error, and
// the parts reachable from the package relationships read within their caps
// and the package budget, or fail with an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sheet/xlsx/package.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto package = ZipPackage::open(bytes);
  if (!package) {
    fuzz::check(package.error().kind == SpreadsheetFileErrorKind::InvalidZip ||
                    package.error().kind == SpreadsheetFileErrorKind::TooLarge,
                "open failed with another kind", package.error().detail);
    return 0;
  }
  constexpr uint64_t cap = 1 << 20;
  for (std::string_view name : {"[Content_Types].xml", "xl/workbook.xml", "content.xml", "mimetype"}) {
    const auto part = package->read_part(name, cap);
    if (part && *part) fuzz::check((*part)->size() <= cap, "part above its cap", name);
  }
  std::vector<std::string> sources{""};
  for (std::size_t i = 0; i < sources.size() && i < 8; ++i) {
    const auto rels = read_relationships_part(*package, sources[i]);
    if (!rels) continue;
    for (const RelationshipRecord& r : *rels) {
      if (r.external) continue;
      fuzz::check(!r.target.starts_with('/'), "resolved target is absolute", r.target);
      const std::string wrapped = "/" + r.target + "/";
      fuzz::check(wrapped.find("/../") == std::string::npos && wrapped.find("/./") == std::string::npos,
                  "resolved target keeps a dot segment", r.target);
      (void)package->read_xml_part(r.target);
      sources.push_back(r.target);
    }
  }
  fuzz::check(package->expanded_bytes() <= kMaxPackageBytes, "package budget exceeded");
  return 0;
}
