/*
 * Swaps unusable bytes one for one, so only an empty name changes length.
 */
#include "src/doc/file_names.h"

namespace tavix::doc {

std::string sanitize_file_name(std::string_view name) {
  if (name.empty()) return "-";
  if (name == "." || name == "..") return std::string(name.size(), '-');
  std::string out(name);
  for (char& c : out) {
    // Where char is signed, UTF-8 bytes would be negative and pass the < 0x20 test.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '-';
  }
  return out;
}

}  // namespace tavix::doc
