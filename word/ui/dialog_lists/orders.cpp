/*
 * Orders list entries by plain byte comparison, on lower-cased copies of the text where case is to
 * be ignored. The name comparison, the name sort and the named-entry comparison take their keys
 * from one lowering routine, so a sorted list also passes the matching comparison. No state is
 * kept, and the sorts rearrange the caller's vector in place.
 */
#include "word/ui/dialog_lists/orders.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "word/engine/text_helpers.h"

namespace tavix::word::ui {

std::string lower_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    auto [c, len] = tavix::word::utf8_at(text, at);
    // A zero length would leave `at` where it is and loop forever, so the result ends here,
    // without the rest of the text.
    if (len == 0) break;
    if (c < 0x80) out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
    else out += tavix::word::full_case_map(c, false);
    at += len;
  }
  return out;
}

bool text_less_ignoring_case(std::string_view a, std::string_view b) { return lower_case(a) < lower_case(b); }

bool named_entry_less(const NamedEntry& a, const NamedEntry& b) {
  const std::string la = lower_case(a.primary), lb = lower_case(b.primary);
  if (la != lb) return la < lb;
  return a.secondary < b.secondary;
}

void sort_file_browser_entries(std::vector<FileBrowserEntry>& entries) {
  // Entries that tie agree in all three fields, so an unstable sort is enough.
  std::sort(entries.begin(), entries.end(), [](const FileBrowserEntry& a, const FileBrowserEntry& b) {
    return std::tie(a.kind, a.name, a.number) < std::tie(b.kind, b.name, b.number);
  });
}

void sort_names_ignoring_case(std::vector<std::string>& names) {
  // The order of `text_less_ignoring_case`, each name lower-cased once
  // instead of at every comparison (a thousand font names).
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  // `std::move` is only a cast: `n` is still whole when `lower_case` reads it, whichever argument
  // is evaluated first.
  for (std::string& n : names) keyed.emplace_back(lower_case(n), std::move(n));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) names[i] = std::move(keyed[i].second);
}

void sort_named_entries(std::vector<NamedEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), named_entry_less);
}

}  // namespace tavix::word::ui
