#include "sheet/model/sheet_name.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

constexpr std::string_view kBlank = "A sheet name can't be blank.";
constexpr std::string_view kLong = "A sheet name can't be longer than 31 characters.";
constexpr std::string_view kChars = "A sheet name can't contain any of these characters: : \\ / ? * [ ]";
constexpr std::string_view kApostrophe = "A sheet name can't begin or end with an apostrophe.";
constexpr std::string_view kHistory = "\"History\" is a reserved name.";
constexpr std::string_view kTaken = "That name is already taken. Try a different one.";

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(SheetName, RulesInOrder) {
  const std::vector<std::string_view> none;
  const auto f = [&](const auto& name) { return validate_sheet_name(none, name, false, 0); };
  expect_results<std::string, std::optional<std::string_view>>(f, {
      {"", kBlank},
      {"   ", std::nullopt},
      {repeat("a", 31), std::nullopt},
      {repeat("a", 32), kLong},
      {repeat("a", 31) + "[", kLong},          // length is checked before characters
      {repeat("\u00e9", 31), std::nullopt},    // 62 bytes, 31 characters
      {repeat("\u00e9", 32), kLong},
      {repeat("\U0001F600", 31), std::nullopt},
      {"a:b", kChars}, {"a\\b", kChars}, {"a/b", kChars}, {"a?b", kChars},
      {"*", kChars},   {"[x", kChars},   {"x]", kChars},
      {"'a[b", kChars},                         // characters before apostrophes
      {"'Sheet", kApostrophe}, {"Sheet'", kApostrophe}, {"'", kApostrophe},
      {"Bob's Sheet", std::nullopt},
      {"History", kHistory}, {"HISTORY", kHistory}, {"history", kHistory},
      {"History2", std::nullopt}, {"Histories", std::nullopt}, {" History", std::nullopt},
      {"\xFF\xFE", std::nullopt},               // invalid UTF-8 is counted, not refused
  });
}

// A typed name may hold no control character (U+0000..U+001F, the last of
// them included) nor U+FFFE and U+FFFF, and the refusal says which it met.
TEST(SheetName, TypedNamesRefuseControlCharacters) {
  const std::vector<std::string_view> none;
  constexpr std::string_view kControl = "A sheet name can't contain control characters, such as a tab or a line break.";
  constexpr std::string_view kNon = "A sheet name can't contain the characters U+FFFE and U+FFFF.";
  const auto f = [&](const auto& name) { return validate_typed_sheet_name(none, name, false, 0); };
  expect_results<std::string, std::optional<std::string_view>>(f, {
      {std::string("a\0b", 3), kControl}, {"a\x01", kControl}, {"a\tb", kControl}, {"a\nb", kControl},
      {"a\rb", kControl},                {"a\x1E", kControl}, {"a\x1F", kControl}, {"\x1F", kControl},
      {"a b", std::nullopt},              {"a\x7F", std::nullopt},
      {"x\xEF\xBF\xBE", kNon},            {"x\xEF\xBF\xBFy", kNon},
      {"a:b", kChars},                    {"a:\x1F", kControl},  // the control character is named first
      {repeat("a", 40) + "\x1F", kLong},
  });
}

TEST(SheetName, TakenNamesAndKeepOwn) {
  const std::vector<std::string_view> names{"Sheet1", "Data", "\u00c9t\u00e9"};
  EXPECT_EQ(validate_sheet_name(names, "data", false, 0), kTaken);
  EXPECT_EQ(validate_sheet_name(names, "DATA", true, 1), std::nullopt);  // renaming Data itself
  EXPECT_EQ(validate_sheet_name(names, "Data", true, 1), std::nullopt);
  EXPECT_EQ(validate_sheet_name(names, "data", true, 0), kTaken);        // renaming Sheet1 to data
  EXPECT_EQ(validate_sheet_name(names, "data", true, 7), kTaken);        // own index out of range
  // Only ASCII letters fold.
  EXPECT_EQ(validate_sheet_name(names, "\u00e9t\u00e9", false, 0), std::nullopt);
  EXPECT_EQ(validate_sheet_name(names, "\u00c9T\u00e9", false, 0), kTaken);

  // With a duplicate stored name, keep_own compares only the first match.
  const std::vector<std::string_view> dup{"A", "a"};
  EXPECT_EQ(validate_sheet_name(dup, "A", true, 0), std::nullopt);
  EXPECT_EQ(validate_sheet_name(dup, "A", true, 1), kTaken);
}

TEST(SheetName, UnusedName) {
  struct Case {
    std::vector<std::string_view> names;
    std::string_view next;
  };
  const Case cases[] = {
      {{}, "Sheet1"},
      {{"Sheet1"}, "Sheet2"},
      {{"Sheet1", "SHEET2", "Sheet4"}, "Sheet3"},
      {{"Data", "Sheet01"}, "Sheet1"},  // no leading zeros: Sheet01 is not Sheet1
      {{"sheet1", "Sheet2", "Sheet3", "Sheet4", "Sheet5", "Sheet6", "Sheet7", "Sheet8", "Sheet9"}, "Sheet10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next);
    EXPECT_EQ(unused_sheet_name(c.names), c.next);
  }
}

}  // namespace
}  // namespace tavix
