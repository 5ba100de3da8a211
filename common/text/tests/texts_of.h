// The texts one member of each element holds, in order, for tests that
// compare a whole list of names at once:
// `texts_of(tabs, &RibbonTab::name)`.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavix {

template <class Range, class Member>
std::vector<std::string> texts_of(const Range& items, Member member) {
  std::vector<std::string> out;
  for (const auto& item : items) out.emplace_back(std::invoke(member, item));
  return out;
}

}  // namespace tavix
