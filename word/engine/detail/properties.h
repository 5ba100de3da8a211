// The file family's properties, info, user name and page export commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "word/engine/command.h"

namespace tavix::word {

inline constexpr std::size_t kMaxUserNameChars = 255;
inline constexpr std::size_t kMaxCustomPropertyNameChars = 255;
inline constexpr std::size_t kMaxCustomPropertyValueBytes = 1048576;

// A user name as the session stores it: trimmed, control characters
// dropped, at most 255 characters; empty when nothing is left.
std::string clean_user_name(std::string_view name);

// file.exportPng (between file.exportPdf and file.printMarkup).
void register_page_export_command(std::vector<CommandSpec>& out);
// file.properties, file.info, file.setAuthor (after file.close).
void register_properties_commands(std::vector<CommandSpec>& out);

}  // namespace tavix::word
