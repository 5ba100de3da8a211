// The ZIP package reader: any bytes open or fail with a package error, and
// the parts reachable from the package relationships read within their caps
// and the package budget, or fail with an error, never a crash. And the
// package writer's archive: the input cut into parts, some of them put
// together from shared runs, reads back byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "sheet/xlsx/package.h"
#include "sheet/xlsx/writers/package_writer.h"

using namespace tavix;

namespace {

void write_and_read_back(std::string_view input) {
  // Larger inputs skip the round trip and still go through the reader.
  if (input.size() > (1u << 16)) return;
  std::vector<std::pair<std::string, std::string>> parts;
  std::unordered_map<std::string, SplicedText> spliced;
  std::vector<std::shared_ptr<const std::string>> runs;
  std::size_t start = 0;
  // Running to i == size closes the last piece, which has no newline after it: "a\nb" gives "a"
  // and "b", and empty input gives one empty part. Whatever follows the 32nd part is left out.
  for (std::size_t i = 0; i <= input.size() && parts.size() < 32; ++i) {
    if (i < input.size() && input[i] != '\n') continue;
    std::string text(input.substr(start, i - start));
    start = i + 1;
    std::string name = "p" + std::to_string(parts.size());
    const std::size_t n = parts.size();
    // The first two texts double as the shared runs. Splicing starts at n = 2, so runs is never
    // empty when its size is the divisor below.
    if (n < 2) runs.push_back(std::make_shared<const std::string>(text));
    if (n % 3 == 2 && !text.empty()) {
      // Runs at offsets taken from the text's own bytes, in order.
      SplicedText t;
      std::vector<std::size_t> at;
      // The modulus is the size plus one, so a run may also land right at the end. "abc" (97, 98,
      // 99) gives 97 % 4 = 1, then 2 and 3.
      for (std::size_t k = 0; k < std::min<std::size_t>(text.size(), 4); ++k)
        at.push_back(static_cast<unsigned char>(text[k]) % (text.size() + 1));
      std::sort(at.begin(), at.end());
      for (std::size_t k = 0; k < at.size(); ++k) t.runs.emplace_back(at[k], runs[k % runs.size()]);
      t.text = std::move(text);
      // The name is copied here and moved only on the next line. The part itself is listed with
      // empty bytes, and its content is found through this map.
      spliced.emplace(name, std::move(t));
      parts.emplace_back(std::move(name), std::string());
    } else {
      parts.emplace_back(std::move(name), std::move(text));
    }
  }
  const auto archive = zip_package_parts("<Types/>", parts, spliced);
  fuzz::check(archive.has_value(), "the writer fails on distinct names");
  auto package = ZipPackage::open_view(*archive);
  fuzz::check(package.has_value(), "a written archive does not open", package ? "" : package.error().detail);
  for (const auto& [name, bytes] : parts) {
    const auto found = spliced.find(name);
    // The expected bytes of a spliced part come from joining its text and runs, since its entry in
    // parts is empty.
    const std::string whole = found == spliced.end() ? bytes : found->second.joined();
    const auto back = package->read_part(name);
    // Two layers are tested: the read must not fail, and the part must be present.
    fuzz::check(back.has_value() && back->has_value(), "a written part does not read back", name);
    fuzz::check(**back == whole, "a written part reads back otherwise", name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  write_and_read_back(bytes);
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
    // A failed read or an absent part is accepted; only a part that was returned is measured.
    if (part && *part) fuzz::check((*part)->size() <= cap, "part above its cap", name);
  }
  // A work list: the empty source asks for the package's own relationships, and each internal
  // target found is queued as a further source.
  std::vector<std::string> sources{""};
  // Goes by index because push_back below may reallocate the vector. Targets are queued without a
  // check for repeats, so the limit of 8 is what ends a cycle of relationships.
  for (std::size_t i = 0; i < sources.size() && i < 8; ++i) {
    const auto rels = read_relationships_part(*package, sources[i]);
    if (!rels) continue;
    for (const RelationshipRecord& r : *rels) {
      if (r.external) continue;
      fuzz::check(!r.target.starts_with('/'), "resolved target is absolute", r.target);
      // The added slashes let one search find a dot segment at either end too: "../a" becomes
      // "/../a/", while "a..b" does not match.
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
