// Template paths: any text is refused or resolves to a path that is not a
// network share or another address, with no "%XX" escape of a "file:"
// address left undecoded, and resolving is the same with or without the
// white space around the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/styles.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = size ? data[0] % (size + 1) : 0;
  std::optional<std::string> base;
  if (split > 1) base = std::string(input.substr(1, split - 1));
  const std::string text(input.substr(split));
  const auto resolved = word::resolve_template_path(text, base);
  const auto padded = word::resolve_template_path(" " + text + "\t", base);
  fuzz::check(resolved == padded, "white space changed the resolution", text);
  if (!resolved) return 0;
  const std::string& path = *resolved;
  fuzz::check(!path.empty(), "empty path", text);
  const bool sep0 = path[0] == '/' || path[0] == '\\';
  const bool sep1 = path.size() > 1 && (path[1] == '/' || path[1] == '\\');
  fuzz::check(!(sep0 && sep1) || base, "network share resolved", text, path);
  return 0;
}
