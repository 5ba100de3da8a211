// The small comparison rules the editing engine's commands sort and match
// by: AutoCorrect entries, the permission check on the current user, the issues of the accessibility
// check, and the formatting changes with their authors. Every sort here is stable: elements that compare equal keep their
// order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "word/json/doc_json.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// AutoCorrect entries (text replaced, replacement): by the lower-case form
// of the replaced text, then by the text itself, byte by byte.
using AutoCorrectEntry = std::pair<std::string, std::string>;
bool autocorrect_entry_less(std::string_view a, std::string_view b);
void sort_autocorrect_entries(std::vector<AutoCorrectEntry>& entries);

// Table rows (table_sort_less) and recipient rows (recipient_sort_less)
// sort by the rules in word/engine/detail/support.h.

// Whether the permission names let the user in: "everyone", or the user's
// name trimmed, ASCII letters compared without case. The protection checks
// ask it with a range's names (region_belongs_to in protection.cpp).
bool permission_names_match(std::span<const std::string> names, std::string_view user);

// Issues of the accessibility check: errors, then warnings, then the rest,
// each group in the order found.
void sort_accessibility_issues(std::vector<JsonValue>& issues);

// The formatting changes of a revision list, in list order: each with its
// index in the list and the name of its author.
struct FormatChangeEntry {
  std::uint32_t revision = 0;
  std::string author;
  friend bool operator==(const FormatChangeEntry&, const FormatChangeEntry&) = default;
};
std::vector<FormatChangeEntry> format_change_entries(std::span<const Revision> revisions);

}  // namespace tavix::word
