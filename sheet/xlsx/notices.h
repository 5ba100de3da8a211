// The notices of one file read or write: short sentences for the user about
// content that could not be carried over exactly. Distinct texts only, in
// the order first reported, at most 1000.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavix {

inline constexpr size_t kMaxNotices = 1000;

using Notices = std::vector<std::string>;

// Appends `text` unless the list is full or already holds it (byte for byte).
void push_notice(Notices& list, std::string_view text);
void push_notice(Notices& list, std::string&& text);

}  // namespace tavix
