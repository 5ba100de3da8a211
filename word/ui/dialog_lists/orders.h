// The orders of the editor's sorted lists (the file browser, names and
// named entries), the same in every build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::word::ui {

// Full Unicode lower-case mapping of both texts, then bytes; a prefix first.
bool text_less_ignoring_case(std::string_view a, std::string_view b);

struct NamedEntry {
  std::string primary;
  std::string secondary;
};
// The primaries ignoring case, then the secondaries byte by byte.
bool named_entry_less(const NamedEntry& a, const NamedEntry& b);

struct FileBrowserEntry {
  std::uint8_t kind = 0;
  std::string name;
  std::uint64_t number = 0;
};
// By kind, then name byte by byte (case matters), then number.
void sort_file_browser_entries(std::vector<FileBrowserEntry>& entries);

// Stable sorts with the rules above.
void sort_names_ignoring_case(std::vector<std::string>& names);
void sort_named_entries(std::vector<NamedEntry>& entries);

// The full Unicode lower-case mapping of a text.
std::string lower_case(std::string_view text);

}  // namespace tavix::word::ui
