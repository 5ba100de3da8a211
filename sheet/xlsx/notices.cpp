#include "sheet/xlsx/notices.h"

#include <algorithm>

namespace tavix {
namespace {

// Linear scan, lengths first: the list is bounded, and callers may push the
// same notice once per affected cell.
bool stored(const Notices& list, std::string_view text) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) {
    return s.size() == text.size() && std::string_view(s) == text;
  });
}

}  // namespace

void push_notice(Notices& list, std::string_view text) {
  if (list.size() >= kMaxNotices || stored(list, text)) return;
  list.emplace_back(text);
}

void push_notice(Notices& list, std::string&& text) {
  if (list.size() >= kMaxNotices || stored(list, text)) return;
  list.push_back(std::move(text));
}

}  // namespace tavix
