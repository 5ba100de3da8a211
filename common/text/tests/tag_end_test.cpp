// The end of a tag: quoted values may hold '>' of either quote kind.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/text/tag_end.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

TEST(QuotedTagEnd, SkipsQuotedValues) {
  constexpr auto npos = std::string_view::npos;
  const auto f = [&](const auto& text, const auto& from) { return quoted_tag_end(text, from); };
  expect_calls<std::string_view, std::size_t, std::size_t>(f, {
      {"<a>", 1, 2},
      {"<a b=\"x>y\">", 1, 10},
      {"<a b='x>y'>", 1, 10},
      {"<a b=\"it's\">", 1, 11},        // the other quote inside a value is plain text
      {"<a b='say \"hi\"'/>", 1, 16},
      {"<a b=\"x>", 1, npos},            // an unclosed quote runs to the end
      {"<a b", 1, npos},
      {"", 0, npos},
      {"<a><b>", 3, 5},                  // the scan starts at `from`
      {"<a>", 3, npos},
  });
  static_assert(quoted_tag_end("<a b='>'>", 1) == 8);
}

// A document type declaration, scanned from after its "<!".
TEST(DeclarationEnd, SkipsQuotedTextAndTheInternalSubset) {
  constexpr auto npos = std::string_view::npos;
  const auto end_of = [](std::string_view declaration) { return declaration_end(declaration, 2); };
  expect_calls<std::string_view, std::size_t>(end_of, {
      {"<!DOCTYPE a>", 11},
      {"<!DOCTYPE a SYSTEM \"x>y\">", 24},
      {"<!DOCTYPE a [<!ENTITY e 'a>b'>]>", 31},
      {"<!DOCTYPE a [<!-- ]> \" -->]>", 27},     // a comment in the subset is text
      {"<!DOCTYPE a <!-- x --> >", 21},         // outside the subset a comment is not one
      {"<!DOCTYPE a ]]>", 14},                  // a stray ']' does not go below zero
      {"<!DOCTYPE a [<!-- open", npos},
      {"<!DOCTYPE a [ <!ENTITY x \"y\">", npos},
      {"<!DOCTYPE a \"open>", npos},
      {"<!", npos},
  });
  static_assert(declaration_end("<!DOCTYPE a [<!ENTITY e '>'>]>x", 2) == 29);
}

}  // namespace
}  // namespace tavix
