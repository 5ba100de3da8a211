/*
 * Compares double_quoted with a table of texts, from the empty one to one made only of a quote.
 */
#include "common/text/double_quoted.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(DoubleQuoted, EachQuoteInsideIsWrittenTwice) {
  struct Case {
    const char* text;
    const char* quoted;
  };
  // A lone quote gives four, the enclosing pair around the doubled one; single quotes stay single.
  const Case cases[] = {
      {"", "\"\""},
      {"Totale", "\"Totale\""},
      {"a\"b", "\"a\"\"b\""},
      {"\"", "\"\"\"\""},
      {"'x' \"\"", "\"'x' \"\"\"\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(double_quoted(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace tavix
