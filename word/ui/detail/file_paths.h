// File paths as the editor compares them (the AutoSave target, Save As).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix::word::ui {

// Paths compared component by component.
bool same_file_path(std::string_view a, std::string_view b);
std::optional<std::string> keep_unless_same_path(std::optional<std::string> candidate,
                                                 const std::optional<std::string>& other);

}  // namespace tavix::word::ui
