/*
 * Pushes repeated, surplus and differently cased notices and checks the list's size: duplicates
 * add nothing, growth stops at 1000, and case tells two notices apart.
 */
#include "sheet/xlsx/notices.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(Notices, DuplicatesAndTheCapAreDropped) {
  Notices list;
  for (int i = 0; i < 10'000; ++i) push_notice(list, std::string_view("same"));
  EXPECT_EQ(list.size(), 1u);

  list.clear();
  for (int i = 0; i < 1001; ++i) push_notice(list, "n" + std::to_string(i));
  ASSERT_EQ(list.size(), 1000u);
  // Once full, the list keeps its earliest entries; n1000 is the one dropped.
  EXPECT_EQ(list.back(), "n999");
  push_notice(list, std::string_view("n5"));
  EXPECT_EQ(list.size(), 1000u);

  Notices cased;
  push_notice(cased, std::string_view("Sheet"));
  push_notice(cased, std::string_view("sheet"));
  EXPECT_EQ(cased.size(), 2u);
}

}  // namespace
}  // namespace tavix
