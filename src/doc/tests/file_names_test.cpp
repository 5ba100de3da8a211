#include "src/doc/file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix::doc {
namespace {

TEST(FileNames, ReservedAndControlCharactersBecomeHyphens) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Q1/Q2: \"rev\"", "Q1-Q2- -rev-"},
      {"A/B: C", "A-B- C"},
      {"a\\b*c?d<e>f|g", "a-b-c-d-e-f-g"},
      {"Pagina 2", "Pagina 2"},
      {"Perché è così €", "Perché è così €"},
      {std::string("a\0b\tc\nd\x7f", 8), "a-b-c-d-"},
      {"", "-"},
      {".", "-"},
      {"..", "--"},
      {"...", "..."},
      {".nascosto", ".nascosto"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_file_name(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace tavix::doc
