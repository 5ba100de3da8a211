// Variations of a written part for the readers' refusal tests: the part
// with one piece of its text replaced.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tavix::docx_test {

// `text` with the first `from` replaced by `to`; a failure of the test
// when `from` is not there.
inline std::string replaced_once(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace tavix::docx_test
