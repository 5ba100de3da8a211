// The Word package reader: any bytes open or fail with an error, never a
// crash; relationships and content types of every part read; the parts of
// an opened package written again read back byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "word/docx/detail/package/manifest.h"
#include "word/docx/package.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)parse_part_manifest(input);
  PackageWarnings warnings;
  PackageLimits limits;
  limits.max_part = 1u << 22;  // the fuzzer's memory, not the reader's bounds
  limits.max_total = 1u << 23;
  auto package = Package::open(input, &warnings, limits);
  if (!package) return 0;
  const ContentTypes types = read_content_types(*package, &warnings);
  std::vector<std::pair<std::string, std::string>> parts;
  std::size_t parsed = 0;
  for (const auto& [name, bytes] : package->parts()) {
    (void)types.lookup(name);
    for (const Relationship& r : package->relationships(name, &warnings)) (void)package->find_part(r.target);
    if (parsed++ < 4) (void)package->read_xml_part(name);
    parts.emplace_back(name, *bytes);
  }
  (void)package->relationships("");
  const auto written = write_package(parts);
  fuzz::check(written.has_value(), "the parts of a package do not write", written ? "" : written.error().text());
  auto back = Package::open(*written);
  fuzz::check(back.has_value(), "a written package does not open", back ? "" : back.error().text());
  fuzz::check(back->parts().size() == parts.size(), "a written package lost parts");
  for (const auto& [name, bytes] : parts) {
    const PartBytes got = back->find_part(name);
    fuzz::check(got && *got == bytes, "a written part reads back otherwise", name);
  }
  return 0;
}
