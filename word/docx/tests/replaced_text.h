// Variations of a written part for the readers' refusal tests: the part
// with one piece of its text replaced.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::docx_test {

// `text` with the first `from` replaced by `to`; a failure of the test
// when `from` is not there.
inline std::string replaced_once(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// One variation of `text` for each (from, to) replacement, in order.
inline std::vector<std::string> each_replaced(
    const std::string& text, std::initializer_list<std::pair<std::string_view, std::string_view>> replacements) {
  std::vector<std::string> out;
  for (const auto& [from, to] : replacements) out.push_back(replaced_once(text, from, to));
  return out;
}

}  // namespace tavix::docx_test
