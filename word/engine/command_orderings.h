// The small comparison rules the editing engine's commands sort and match
// by: AutoCorrect entries, table-sort keys, mail-merge recipients, the
// permission check on the current user, the issues of the accessibility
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

// The key a table sort gives one row: a number, or a text key of three
// parts compared in turn.
struct TableSortText {
  std::vector<std::uint32_t> primary;
  std::vector<std::uint16_t> secondary;
  std::string text;
  friend bool operator==(const TableSortText&, const TableSortText&) = default;
};
using TableSortKey = std::variant<double, TableSortText>;

// Ascending: numbers first, in the total order of floats; text keys part by
// part, a prefix first. Negative: a before b.
int compare_table_sort_keys(const TableSortKey& a, const TableSortKey& b);
// The permutation that sorts `keys` (stable; descending is the exact
// reverse of the ascending comparison).
std::vector<std::size_t> table_sort_order(std::span<const TableSortKey> keys, bool descending);

// One rule of a recipient sort: a column and its direction.
struct RecipientSortRule {
  std::size_t column = 0;
  bool descending = false;
};
// Two recipient values: trimmed, numbers (finite decimals) first by value,
// then the rest by their lower-case forms.
int compare_recipient_values(std::string_view a, std::string_view b);
// The permutation that sorts the rows by the rules in priority order; a
// row without a column holds the empty text there.
std::vector<std::size_t> recipient_sort_order(std::span<const std::vector<std::string>> rows,
                                              std::span<const RecipientSortRule> rules);

// Whether the permission names let the user in: "everyone", or the user's
// name trimmed, ASCII letters compared without case.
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
