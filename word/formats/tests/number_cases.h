// Tables of texts and the numbers the readers' unit parsers make of them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

namespace tavix::formats::test {

// A text and the number read from it, or none when it is refused.
struct NumberCase {
  std::string text;
  std::optional<float> value;
};

// Every case through `parse`: refused where none is expected, else within
// `tolerance` of the number.
template <class Parse>
void expect_numbers(std::span<const NumberCase> cases, Parse parse, double tolerance) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<float> got = parse(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (got) EXPECT_NEAR(*got, *c.value, tolerance);
  }
}

}  // namespace tavix::formats::test
