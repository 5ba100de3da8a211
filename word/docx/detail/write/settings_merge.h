// The settings part of a document kept from the file it was read from and
// merged on save with the part the writer makes itself: settings the
// writer decides come from its part, the rest survive byte for byte from
// the kept one. Everything works on the raw text by offsets; no tree.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

struct SettingsChild {
  std::string name;
  std::size_t start = 0;
  std::size_t end = 0;
};

struct SettingsOutline {
  std::size_t content_start = 0;
  std::size_t close_start = 0;
  std::vector<SettingsChild> children;
};

std::optional<SettingsOutline> scan_settings(std::string_view text);
bool settings_needs_keeping(std::string_view bytes);
std::optional<std::string> merge_settings(std::string_view stored, std::string_view written);
std::optional<std::string> merge_compat(std::string_view stored, std::string_view written);
// 0..97 by the order of settings, 98 for any other name.
std::size_t settings_rank(std::string_view name);

}  // namespace tavix
