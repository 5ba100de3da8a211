#include "bench/doc_icons.h"

#include <cstdio>
#include <string>

#include "word/ui/icons/icons.h"

namespace tavix::bench {

namespace {

// The name as a JSON string; icon names are ASCII words, but a quote or a
// control character would still come out valid.
std::string json_text(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (static_cast<unsigned char>(ch) < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(ch)));
      out += buffer;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace

int doc_icons_command(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: tavix-bench doc-icons\n");
    return 2;
  }
  std::size_t drawn = 0, names = 0;
  for (const std::string& name : word::ui::editor_icon_names()) {
    const bool has = word::ui::has_command_icon(name);
    drawn += has ? 1 : 0;
    ++names;
    std::printf("{\"name\": %s, \"drawn\": %s}\n", json_text(name).c_str(), has ? "true" : "false");
  }
  std::printf("{\"names\": %zu, \"drawn\": %zu, \"fallback\": %zu}\n", names, drawn, names - drawn);
  return 0;
}

}  // namespace tavix::bench
