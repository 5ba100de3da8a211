/*
 * Orders AutoCorrect entries and accessibility issues, and matches a user against permission
 * names. Both sorts work in place: entries go by `autocorrect_entry_less` on the replaced text
 * alone, issues by a rank taken from their "kind".
 */
#include "word/engine/command_orderings.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>

#include "common/text/ascii.h"
#include "word/engine/detail/ribbon_text.h"

namespace tavix::word {

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

int compare_bytes(std::string_view a, std::string_view b) { return sign(a.compare(b)); }

}  // namespace

bool autocorrect_entry_less(std::string_view a, std::string_view b) {
  // Case is ignored first, so "apple" comes before "Bat". Only when the lower-case forms tie do
  // the bytes decide, which puts "The" before "the" and leaves no two different texts equal.
  const int lower = compare_bytes(unicode_lower(a), unicode_lower(b));
  if (lower != 0) return lower < 0;
  return a < b;
}

void sort_autocorrect_entries(std::vector<AutoCorrectEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const AutoCorrectEntry& a, const AutoCorrectEntry& b) { return autocorrect_entry_less(a.first, b.first); });
}

bool permission_names_match(std::span<const std::string> names, std::string_view user) {
  // Only the user's name is trimmed; the listed names are compared as they stand. " Ann "
  // therefore matches "ann".
  const std::string_view trimmed = trim_white_space(user);
  for (const std::string& name : names) {
    if (ascii::iequal(name, "everyone") || ascii::iequal(name, trimmed)) return true;
  }
  return false;
}

void sort_accessibility_issues(std::vector<JsonValue>& issues) {
  if (issues.size() < 2) return;
  const auto rank = [](const JsonValue& issue) {
    // An issue that is no object, or has no text at "kind", ranks with the rest instead of raising
    // an error in the middle of the sort.
    if (!issue.is_object()) return 2;
    const auto kind = issue.find("kind");
    if (kind == issue.end() || !kind->is_string()) return 2;
    const auto& s = kind->get_ref<const std::string&>();
    return s == "error" ? 0 : s == "warning" ? 1 : 2;
  };
  std::stable_sort(issues.begin(), issues.end(),
                   [&](const JsonValue& a, const JsonValue& b) { return rank(a) < rank(b); });
}

}  // namespace tavix::word
