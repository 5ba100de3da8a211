// The file addresses the desktop portal answers with: any text is either
// refused or decoded to an absolute local path without a NUL, never longer
// than the address, and a path written back as an address decodes to the
// same path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "src/filedialog/file_dialog.h"

using namespace tavix;

namespace {

std::string as_uri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '%' || b < 0x21 || b >= 0x7F) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view uri(reinterpret_cast<const char*>(data), size);
  const auto path = filedialog::path_from_file_uri(uri);
  if (!path) return 0;
  fuzz::check(!path->empty() && path->front() == '/', "decoded path is not absolute", uri, *path);
  fuzz::check(path->find('\0') == std::string::npos, "decoded path holds a NUL", uri, *path);
  fuzz::check(path->size() <= uri.size(), "decoded path longer than its address", uri, *path);
  const auto again = filedialog::path_from_file_uri(as_uri(*path));
  fuzz::check(again && *again == *path, "path does not survive as an address", *path, again ? *again : "(none)");
  return 0;
}
