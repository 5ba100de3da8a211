/*
 * Turns document text into a single file name component, replacing path separators, wildcards,
 * other reserved punctuation and control characters with dashes.
 */
#include "src/export/file_names.h"

namespace tavix::exports {

std::string sanitize_file_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        out.push_back('-');
        break;
      default:
        // Bytes from 0x80 up pass unchanged, so UTF-8 letters survive.
        out.push_back(c < 0x20 || c == 0x7F ? '-' : ch);
        break;
    }
  }
  if (out.empty() || out == ".") return "-";
  if (out == "..") return "--";
  return out;
}

}  // namespace tavix::exports
